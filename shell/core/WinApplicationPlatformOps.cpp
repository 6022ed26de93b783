// The platform operations of the application that the full shell fills in: dialogs, file
// questions, full-screen mode, web pages. Until then each says it is missing and does nothing.
#include "foundation/base/Log.h"
#include "shell/core/WinApplication.h"

namespace marqo {

namespace {

void missing(const char* operation) {
    logError(std::string(operation) + ": not available in this build");
}

}  // namespace

void WinApplication::platformConstruct() {}

void WinApplication::platformBuildFullScreenWindow() {}

std::shared_ptr<ViewGL> WinApplication::platformFullScreenView() {
    return {};
}

void WinApplication::platformSetFullScreenView(const std::shared_ptr<ViewGL>&) {
    missing("setCurrentView (full screen)");
}

void WinApplication::platformShowUnsavedDialog(std::function<bool()>, std::function<void()>) {
    missing("runAfterDocSaved (unsaved-changes dialog)");
}

void WinApplication::showErrorMessage(const std::wstring&, const std::wstring&) {
    missing("showErrorMessage");
}

Application::FilePath WinApplication::askTabFile() {
    missing("askTabFile");
    return {};
}

Application::FilePath WinApplication::askBackingTrackFile() {
    missing("askBackingTrackFile");
    return {};
}

Application::FilePath WinApplication::askDocumentFile() {
    missing("askDocumentFile");
    return {};
}

Application::FilePath WinApplication::askSaveAsFile(const std::wstring&) {
    missing("askSaveAsFile");
    return {};
}

Application::FilePath WinApplication::askCoverImageFile() {
    missing("askCoverImageFile");
    return {};
}

void WinApplication::chooseLibraryFolder() {
    missing("chooseLibraryFolder");
}

void WinApplication::importToLibrary() {
    missing("importToLibrary");
}

void WinApplication::importToLibraryAlt() {
    missing("importToLibraryAlt");
}

void WinApplication::showAbout() {
    missing("showAbout");
}

void WinApplication::showFFmpegSettings() {
    missing("showFFmpegSettings");
}

void WinApplication::showFFmpegProgress(const std::shared_ptr<AudioConverter>&) {
    missing("showFFmpegProgress");
}

void WinApplication::showDocInfo(const DocInfo&, std::function<void(const DocInfo&)>) {
    missing("showDocInfo");
}

void WinApplication::showUpgradeDialog(bool, const std::string&, const std::string&) {
    missing("showUpgradeDialog");
}

void WinApplication::openUrl(const std::string&) {
    missing("openUrl");
}

void WinApplication::toggleFullScreen() {
    missing("toggleFullScreen");
}

}  // namespace marqo

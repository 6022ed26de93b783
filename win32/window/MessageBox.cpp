/*
 * Shows a message box as a modal GTK dialog and returns the id of the answer. The low four bits of
 * `type` choose the buttons and the next four the icon. Button ids double as GTK response codes,
 * so a click comes back unchanged, while a response that matches no button becomes a fallback
 * answer.
 */
#include <string>
#include <vector>

#include "win32/window/TextConversion.h"
#include "win32/window/WindowInternal.h"

namespace nimbwin {

namespace {

struct ButtonSpec {
    const char* label;
    int id;
};

GtkMessageType messageType(UINT type) {
    switch (type & 0xF0) {
        case MB_ICONERROR:
            return GTK_MESSAGE_ERROR;
        case MB_ICONQUESTION:
            return GTK_MESSAGE_QUESTION;
        case MB_ICONWARNING:
            return GTK_MESSAGE_WARNING;
        case MB_ICONINFORMATION:
            return GTK_MESSAGE_INFO;
        default:
            return GTK_MESSAGE_OTHER;
    }
}

}  // namespace

// A GtkMessageDialog run modally in a nested loop (posted messages and timers still run);
// closing it answers as Cancel, or No, or OK, whichever of them it offers.
int runMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    std::vector<ButtonSpec> buttons;
    switch (type & 0xF) {
        case MB_OKCANCEL:
            buttons = {{"_OK", IDOK}, {"_Cancel", IDCANCEL}};
            break;
        case MB_ABORTRETRYIGNORE:
            buttons = {{"_Abort", IDABORT}, {"_Retry", IDRETRY}, {"_Ignore", IDIGNORE}};
            break;
        case MB_YESNOCANCEL:
            buttons = {{"_Yes", IDYES}, {"_No", IDNO}, {"_Cancel", IDCANCEL}};
            break;
        case MB_YESNO:
            buttons = {{"_Yes", IDYES}, {"_No", IDNO}};
            break;
        case MB_RETRYCANCEL:
            buttons = {{"_Retry", IDRETRY}, {"_Cancel", IDCANCEL}};
            break;
        default:
            buttons = {{"_OK", IDOK}};
            break;
    }
    // Starts as the first button, which covers a box with OK alone. In the loop the last match
    // wins: Yes, No, Cancel ends at Cancel, and Abort, Retry, Ignore ends at Ignore.
    int closeAnswer = buttons.front().id;
    for (const ButtonSpec& b : buttons) {
        if (b.id == IDCANCEL || b.id == IDNO || b.id == IDIGNORE) closeAnswer = b.id;
    }
    // The text is an argument of "%s", so a percent sign in it is shown and not read as a format.
    GtkWidget* dialog = gtk_message_dialog_new(toplevelOf(owner), GTK_DIALOG_MODAL, messageType(type),
                                               GTK_BUTTONS_NONE, "%s", wideToUtf8(text).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), wideToUtf8(caption).c_str());
    for (const ButtonSpec& b : buttons) gtk_dialog_add_button(GTK_DIALOG(dialog), b.label, b.id);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), buttons.front().id);
    // Lets a posted quit find and close the dialog while its nested loop runs. `endQuestion` has
    // to come before the destroy, or the list would hold a dead widget.
    beginQuestion(dialog);
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    endQuestion(dialog);
    gtk_widget_destroy(dialog);
    for (const ButtonSpec& b : buttons) {
        if (b.id == response) return response;
    }
    return closeAnswer;
}

int messageBox(const std::wstring& text, const std::wstring& caption, UINT type) {
    return runMessageBox(nullptr, text, caption, type);
}

}  // namespace nimbwin

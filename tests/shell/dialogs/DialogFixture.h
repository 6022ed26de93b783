#pragma once
// The fixture of the shell's dialog tests: a display, a shown owner window, and the test
// application (over the repository's assets) whose context the dialogs use and whose queues
// the test thread pumps.
//
// Thread safety: UI thread only (the test's main thread).

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/support/app/TestApplication.h"
#include "tests/win32/window/WindowTestFixture.h"
#include "win32/dialogs/Dialog.h"
#include "win32/window/Controls.h"

namespace marqo::testing {

class DialogFixture : public nimbwin::testing::WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        app = std::make_unique<TestApplication>(options());
        owner = shownTopLevel();
    }
    void TearDown() override {
        if (IsSkipped()) return;
        owner.reset();
        WindowTest::TearDown();
        app.reset();
    }

    virtual TestApplication::Options options() { return {}; }

    // A real click: GTK's "clicked" signal of the button, through the dialog's dispatch.
    static void click(const nimbui::Dialog& dialog, const std::string& id) {
        gtk_button_clicked(GTK_BUTTON(dialog.getButton(id)->handle));
    }
    // The window manager's close request to the dialog's window.
    static void closeBox(const nimbui::Dialog& dialog) { sendDelete(dialog.window->handle); }
    static std::wstring textOf(const nimbui::Dialog& dialog, const std::string& id) {
        return dialog.getControl(id)->native->getTextW();
    }

    // Runs GTK's loop and the test application's queues 0 and 1 until `done` holds.
    bool pumpAll(const std::function<bool()>& done, int timeoutMs = 3000) {
        return pumpUntil(
            [&] {
                app->pumpOnce();
                return done();
            },
            timeoutMs);
    }
    void pumpAllFor(int ms) {
        pumpAll([] { return false; }, ms);
    }

    // Answers the next message box with its first button, from inside its nested loop, and
    // keeps its text in `seen` (which must outlive the box).
    static void answerNextMessageBox(std::string* seen) {
        g_timeout_add(
            20,
            [](gpointer data) -> gboolean {
                GtkWidget* box = findToplevelOfType(GTK_TYPE_MESSAGE_DIALOG);
                if (box == nullptr) return G_SOURCE_CONTINUE;
                gchar* text = nullptr;
                g_object_get(box, "text", &text, nullptr);
                *static_cast<std::string*>(data) = text != nullptr ? text : "";
                g_free(text);
                gtk_dialog_response(GTK_DIALOG(box), nimbwin::IDOK);
                return G_SOURCE_REMOVE;
            },
            seen);
    }

    std::unique_ptr<TestApplication> app;
    std::shared_ptr<nimbwin::Window> owner;
};

}  // namespace marqo::testing

/*
 * Checks dialogs built from JSON descriptions, first the reading alone and then real windows.
 * Dialog::Create turns the parsed description into fields and a set of widgets keyed by id; show()
 * then makes the window and its native controls over an owner, which stays disabled until the
 * dialog closes. Window events are handled only when the test pumps them, so checks after a close
 * or a resize come after a pump. The tests also cover scaling by DPI, lookups by kind and the
 * handling of the close box.
 */
#include "win32/dialogs/Dialog.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/json/Parser.h"
#include "foundation/layout/LayoutErrors.h"
#include "tests/win32/window/WindowTestFixture.h"
#include "win32/window/Controls.h"
#include "win32/window/Font.h"

namespace nimbui {
namespace {

using marqo::testing::pumpEvents;
using marqo::testing::sendDelete;
using nimbwin::testing::WindowTest;

nimbjson::json parse(const std::string& text) {
    return nimbjson::Parser(text).parse();
}

// Reads the description from the source tree, so the tests see the same JSON files that are kept
// there.
nimbjson::json shipped(const std::string& name) {
    std::ifstream in(std::filesystem::path(SV_SOURCE_DIR) / "assets/ui" / name);
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    return nimbjson::Parser(source).parse();
}

// The description reading needs no window.
TEST(DialogDescription, DefaultsAndValues) {
    // Fractions are cut off, not rounded: 300.7 becomes 300. Only width and height are given, so
    // the rest shows the defaults: resizing and the window menu are on, maximize and minimize are
    // off, and the minimum sizes are unset rather than zero.
    auto plain = Dialog::Create(parse(R"({"width": 300.7, "height": 200})"), nullptr, nullptr);
    EXPECT_EQ(plain->width, 300);
    EXPECT_EQ(plain->height, 200);
    EXPECT_TRUE(plain->resize);
    EXPECT_FALSE(plain->maximize);
    EXPECT_FALSE(plain->minimize);
    EXPECT_TRUE(plain->windowMenu);
    EXPECT_EQ(plain->title, "");
    EXPECT_FALSE(plain->minWidth);
    EXPECT_TRUE(plain->widgets.empty());
    EXPECT_EQ(plain->scale, 1.0);

    auto full = Dialog::Create(parse(R"({"width": 1, "height": 2, "resize": false, "maximize": true,
        "minimize": true, "windowMenu": false, "title": "t", "minWidth": 5, "minHeight": 6})"),
                               nullptr, nullptr);
    EXPECT_FALSE(full->resize);
    EXPECT_TRUE(full->maximize);
    EXPECT_TRUE(full->minimize);
    EXPECT_FALSE(full->windowMenu);
    EXPECT_EQ(full->title, "t");
    EXPECT_EQ(full->minWidth, 5);
    EXPECT_EQ(full->minHeight, 6);
}

TEST(DialogDescription, LaterControlOfTheSameIdReplacesTheEarlier) {
    auto dialog = Dialog::Create(parse(R"({"width": 100, "height": 100, "ctrls": [
        {"id": "a", "type": "button", "text": "first"},
        {"id": "a", "type": "edit"}]})"),
                                 nullptr, nullptr);
    ASSERT_EQ(dialog->widgets.size(), 1u);
    EXPECT_EQ(dialog->getControl("a")->type, ControlType::edit);
    // The later entry replaces the whole control and isn't merged with the earlier one, so "first"
    // does not survive as its text.
    EXPECT_EQ(dialog->getControl("a")->text, L"");
}

TEST(DialogDescription, ControlFields) {
    // An unknown style key such as "other" is ignored. An unknown value such as "centre" is
    // ignored too and leaves the alignment unset, so neither makes Create fail.
    auto dialog = Dialog::Create(parse(R"({"width": 100, "height": 100, "ctrls": [
        {"id": "t", "type": "text", "text": "caption", "left": 3,
         "style": {"align": "right", "font-weight-factor": 2, "font-height-factor": 1.5, "other": 1}},
        {"id": "c", "type": "text", "style": {"align": "centre"}},
        {"id": "i", "type": "image-png", "file": "a/b.png"}]})"),
                                 nullptr, nullptr);
    auto text = dialog->getControl("t");
    EXPECT_EQ(text->text, L"caption");
    EXPECT_EQ(text->style.align, TextAlign::right);
    EXPECT_EQ(text->style.fontWeightFactor, 2.0);
    EXPECT_EQ(text->style.fontHeightFactor, 1.5);
    // An edge named in the description fills its slot in the anchors, which are indexed by edge.
    EXPECT_TRUE(text->anchors[static_cast<int>(nimblayout::Edge::left)].has_value());
    EXPECT_FALSE(dialog->getControl("c")->style.align.has_value());
    EXPECT_EQ(dialog->getControl("i")->file, L"a/b.png");
}

TEST(DialogDescription, Errors) {
    struct Case {
        const char* text;
        // Null stands for a std::out_of_range, which a missing required key raises; its text isn't
        // compared because it belongs to the standard library.
        const char* what;  // the start of what()
    };
    // A missing key, a value of the wrong type and an unknown control type fail in different ways.
    // Wrong scalar types are reported by nimbjson, wrong shapes of ctrls, its entries or style by
    // nimblayout.
    const Case cases[] = {
        {R"({"height": 100})", nullptr},
        {R"({"width": 100, "height": "100"})", "nimbjson::InvalidType"},
        {R"({"width": 100, "height": 100, "ctrls": {}})", "nimblayout::InvalidType"},
        {R"({"width": 100, "height": 100, "ctrls": [3]})", "nimblayout::InvalidType"},
        {R"({"width": 100, "height": 100, "ctrls": [{"type": "edit"}]})", nullptr},
        {R"({"width": 100, "height": 100, "ctrls": [{"id": "x"}]})", nullptr},
        {R"({"width": 100, "height": 100, "ctrls": [{"id": "x", "type": "edit", "style": 1}]})",
         "nimblayout::InvalidType"},
        {R"({"width": 100, "height": 100, "ctrls": [{"id": "x", "type": "edit", "text": 1}]})",
         "nimbjson::InvalidType"},
        {R"({"width": 100, "height": 100, "ctrls": [{"id": "x", "type": "slider"}]})",
         "nimblayout::InvalidValue control type slider"},
    };
    for (const Case& c : cases) {
        try {
            Dialog::Create(parse(c.text), nullptr, nullptr);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const std::out_of_range&) {
            EXPECT_EQ(c.what, nullptr) << c.text;
        } catch (const std::exception& e) {
            ASSERT_NE(c.what, nullptr) << c.text << ": " << e.what();
            // rfind with position 0 can match only at the start, so this is a prefix test and any
            // detail after the prefix is free to change.
            EXPECT_EQ(std::string(e.what()).rfind(c.what, 0), 0u) << e.what();
        }
    }
}

class DialogWindowTest : public WindowTest {
  protected:
    void TearDown() override {
        // The resolution belongs to the default screen, which all tests in the process share; -1
        // puts it back to GDK's default so that later tests don't inherit 144 DPI. Without a
        // display there is no screen to reset.
        if (nimbwin::hasDisplay()) setResolution(-1);
        WindowTest::TearDown();
    }
    static void setResolution(double dpi) { gdk_screen_set_resolution(gdk_screen_get_default(), dpi); }
};

TEST_F(DialogWindowTest, EveryShippedDescriptionShowsWithItsControls) {
    // A guide here is an entry that takes part in the layout but has no native control. The two
    // images of the about dialog fall in this group.
    enum Kind { button, edit, text, guide };
    const std::map<std::string, std::vector<std::pair<std::string, Kind>>> expected = {
        {"about.json",
         {{"ok-button", button},
          {"appname-text", text},
          {"appversion-text", text},
          {"info-text", edit},
          {"splash-image", guide},
          {"logo-image", guide}}},
        {"DocInfo.json",
         {{"edit-title", edit},
          {"edit-subtitle", edit},
          {"edit-artist", edit},
          {"edit-album", edit},
          {"edit-words", edit},
          {"edit-music", edit},
          {"edit-wordsandmusic", edit},
          {"edit-copyright", edit},
          {"edit-tabbedby", edit},
          {"edit-instructions", edit},
          {"edit-notices", edit},
          {"button-ok", button},
          {"button-cancel", button}}},
        {"ffmpeg-settings.json",
         {{"edit-path", edit},
          {"edit-parameters", edit},
          {"button-ok", button},
          {"button-cancel", button},
          {"button-search", button},
          {"button-reset-parameters", button}}},
        {"ffmpeg-progress.json", {{"log", edit}, {"button-ok", button}}},
        {"unsaved.json", {{"save-button", button}, {"drop-button", button}, {"cancel-button", button}}},
        {"upgrade.json",
         {{"message-text", text},
          {"upgrade-button", button},
          {"skip-button", button},
          {"cancel-button", button}}},
    };
    // One owner serves all the dialogs in turn, so each must enable it again when it closes.
    auto owner = shownTopLevel();
    for (const auto& [file, controls] : expected) {
        SCOPED_TRACE(file);
        auto dialog = Dialog::Create(shipped(file), nullptr, nullptr);
        // Showing comes before the lookups because the native controls and the final positions
        // exist only from then on.
        dialog->show(owner);
        ASSERT_TRUE(dialog->window);
        for (const auto& [id, kind] : controls) {
            SCOPED_TRACE(id);
            switch (kind) {
                case button:
                    EXPECT_TRUE(dialog->getButton(id));
                    break;
                case edit:
                    EXPECT_TRUE(dialog->getEdit(id));
                    break;
                case text:
                    EXPECT_TRUE(dialog->getStaticText(id));
                    break;
                case guide:
                    // The entry itself must be found, since getControl throws for an unknown id;
                    // only its native control is absent.
                    EXPECT_FALSE(dialog->getControl(id)->native);
                    break;
            }
            // Every control lies inside the window's client area.
            auto control = dialog->getControl(id);
            // Control edges are relative to the client area, so they are compared with 0 and its
            // width and height, not with screen positions.
            const nimbwin::Rect client = dialog->window->getClientRect();
            EXPECT_GE(control->left, 0);
            EXPECT_LE(control->right, client.width());
            EXPECT_GE(control->top, 0);
            EXPECT_LE(control->bottom, client.height());
        }
        // The multi-line edits of the song information.
        if (file == "DocInfo.json") {
            EXPECT_EQ(dialog->getControl("edit-notices")->type, ControlType::editMultiline);
            EXPECT_EQ(dialog->getControl("edit-title")->type, ControlType::edit);
        }
        dialog->close();
        // Lets the events that the close caused run before the state of dialog and owner is
        // checked.
        pumpEvents();
        EXPECT_FALSE(dialog->window);
        EXPECT_TRUE(owner->isEnabled());
    }
}

TEST_F(DialogWindowTest, ControlsAreCreatedAndTabbedInIdOrder) {
    auto owner = shownTopLevel();
    std::vector<std::string> created;
    auto dialog = Dialog::Create(
        parse(R"({"width": 300, "height": 200, "ctrls": [
        {"id": "c", "type": "button", "text": "c"},
        {"id": "a", "type": "edit"},
        {"id": "g", "type": "guide"},
        {"id": "b", "type": "text", "text": "b"}]})"),
        [&](Dialog& d) {
            // Children are listed in the order of their creation, and each is traced back to its
            // id through its native control. The guide has none, so it matches no child and is
            // missing from the result. The ids were given as c, a, g, b, so a, b, c can't come
            // from the order in the description.
            for (auto& child : d.window->children) {
                for (auto& [id, widget] : d.widgets) {
                    auto control = std::dynamic_pointer_cast<Control>(widget);
                    if (control->native == child) created.push_back(id);
                }
            }
        },
        nullptr);
    dialog->show(owner);
    EXPECT_EQ(created, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(DialogWindowTest, At144DpiSizesAnchorsAndFontsScaleByOneAndAHalf) {
    const char* description = R"({"width": 400, "height": 300, "minWidth": 200, "ctrls": [
        {"id": "b", "type": "button", "text": "x", "left": 10, "top": 20, "width": 100, "height": 30},
        {"id": "big", "type": "button", "text": "x", "left": 10, "top": 60, "width": 100, "height": 30,
         "style": {"font-height-factor": 2}}]})";
    // Keeps the font of each pass, because the two can be compared only after both dialogs have
    // been shown.
    std::map<double, nimbwin::FontDesc> fonts;
    for (double dpi : {96.0, 144.0}) {
        SCOPED_TRACE(dpi);
        // The resolution is set before the owner is made, and the dialog takes its scale from that
        // environment when it is shown.
        setResolution(dpi);
        auto owner = shownTopLevel();
        ASSERT_EQ(owner->getDpi(), int(dpi));
        auto dialog = Dialog::Create(parse(description), nullptr, nullptr);
        dialog->show(owner);
        ASSERT_TRUE(dialog->window);
        // 96 DPI is the base: 96 / 96 = 1 and 144 / 96 = 1.5. A width of 400 then becomes 600, a
        // left edge of 10 becomes 15 and the minimum width of 200 becomes 300.
        const double scale = dpi / 96;
        EXPECT_EQ(dialog->scale, scale);
        EXPECT_EQ(dialog->window->getWindowRect().width(), int(400 * scale));
        EXPECT_EQ(dialog->window->getWindowRect().height(), int(300 * scale));
        auto b = dialog->getControl("b");
        EXPECT_EQ(b->left, int(10 * scale));
        EXPECT_EQ(b->top, int(20 * scale));
        EXPECT_EQ(b->right - b->left, int(100 * scale));
        EXPECT_EQ(dialog->window->minWidth, int(200 * scale));
        EXPECT_FALSE(dialog->window->minHeight);  // minWidth alone bounds only the width
        ASSERT_TRUE(dialog->getButton("b")->font);
        ASSERT_TRUE(dialog->getButton("big")->font);
        fonts[dpi] = dialog->getButton("b")->font->desc();
        // The style's height factor works on top of the DPI scale, so the ratio of 2 between the
        // two buttons holds in both passes.
        EXPECT_EQ(dialog->getButton("big")->font->desc().height, 2 * fonts[dpi].height);
        dialog->close();
        // The owner goes before the next pass, which makes a new one at the other resolution.
        owner->destroy();
        pumpEvents();
    }
    // Two heights of zero would satisfy the comparison below without any scaling, so zero is ruled
    // out first.
    EXPECT_NE(fonts[96].height, 0);
    EXPECT_EQ(fonts[144].height, int(fonts[96].height * 1.5));
}

TEST_F(DialogWindowTest, TextAlignment) {
    auto owner = shownTopLevel();
    auto dialog = Dialog::Create(parse(R"({"width": 300, "height": 200, "ctrls": [
        {"id": "l", "type": "text", "text": "x", "style": {"align": "left"}},
        {"id": "r", "type": "text", "text": "x", "style": {"align": "right"}},
        {"id": "c", "type": "text", "text": "x", "style": {"align": "center"}},
        {"id": "e", "type": "text", "text": "x", "style": {"align": "centre"}},
        {"id": "n", "type": "text", "text": "x"}]})"),
                                 nullptr, nullptr);
    dialog->show(owner);
    const std::pair<const char*, nimbwin::DWORD> cases[] = {{"l", 0}, {"r", 2}, {"c", 1}, {"e", 0}, {"n", 0}};
    // The low two bits of a static control's style hold its alignment: 0 left, 1 centre, 2 right.
    // The misspelt "centre" and the missing style both end up at 0, the left default.
    for (const auto& [id, align] : cases) EXPECT_EQ(dialog->getStaticText(id)->style() & 3u, align) << id;
}

// The text of a description becomes the caption of buttons and static texts, but edits ignore it,
// whether they are single-line or multi-line and read-only. Their content has to be set after the
// dialog is shown.
TEST_F(DialogWindowTest, EditsStartEmptyAndCaptionsAreShown) {
    auto owner = shownTopLevel();
    auto dialog = Dialog::Create(parse(R"({"width": 300, "height": 200, "title": "The title", "ctrls": [
        {"id": "e", "type": "edit", "text": "not shown"},
        {"id": "m", "type": "edit-multiline-readonly", "text": "not shown"},
        {"id": "b", "type": "button", "text": "Press"},
        {"id": "t", "type": "text", "text": "Read"}]})"),
                                 nullptr, nullptr);
    dialog->show(owner);
    EXPECT_EQ(dialog->window->getTextW(), L"The title");
    EXPECT_EQ(dialog->getEdit("e")->getTextW(), L"");
    EXPECT_EQ(dialog->getEdit("m")->getTextW(), L"");
    EXPECT_EQ(dialog->getButton("b")->getTextW(), L"Press");
    EXPECT_EQ(dialog->getStaticText("t")->getTextW(), L"Read");
}

TEST_F(DialogWindowTest, LookupsOfTheWrongKindNameTheKindAndId) {
    auto owner = shownTopLevel();
    auto dialog = Dialog::Create(parse(R"({"width": 300, "height": 200, "ctrls": [
        {"id": "e", "type": "edit"}, {"id": "g", "type": "guide"}]})"),
                                 nullptr, nullptr);
    dialog->show(owner);
    struct Case {
        std::function<void()> lookup;
        const char* what;
    };
    // An id that exists with another kind names the wanted kind and the id; an id that doesn't
    // exist names only the id. A guide counts as the wrong kind for an edit.
    const Case cases[] = {
        {[&] { dialog->getButton("e"); }, "nimblayout::ObjectNotFound Button: e"},
        {[&] { dialog->getStaticText("e"); }, "nimblayout::ObjectNotFound StaticText: e"},
        {[&] { dialog->getEdit("g"); }, "nimblayout::ObjectNotFound Edit: g"},
        {[&] { dialog->getEdit("missing"); }, "nimblayout::ObjectNotFound missing"},
    };
    for (const Case& c : cases) {
        try {
            c.lookup();
            ADD_FAILURE() << c.what;
        } catch (const nimblayout::ObjectNotFound& e) {
            EXPECT_STREQ(e.what(), c.what);
        }
    }
}

TEST_F(DialogWindowTest, CloseBoxRunsOnCloseAndLeavesTheWindow) {
    auto owner = shownTopLevel();
    int closes = 0;
    auto dialog =
        Dialog::Create(parse(R"({"width": 300, "height": 200, "ctrls": [{"id": "e", "type": "edit"}]})"),
                       nullptr, [&] { ++closes; });
    dialog->show(owner);
    ASSERT_TRUE(dialog->window);
    marqo::testing::waitShown(dialog->window->handle);
    // The owner is disabled while the dialog is open, which is what makes the dialog modal.
    EXPECT_FALSE(owner->isEnabled());

    // Sends the window the same delete event that its close box would; nothing happens until the
    // events are pumped.
    sendDelete(dialog->window->handle);
    pumpEvents();

    EXPECT_EQ(closes, 1);
    // Window, controls and the disabled owner all remain as they were, so a handler can still read
    // the edits or decide to keep the dialog open.
    ASSERT_TRUE(dialog->window);
    EXPECT_TRUE(dialog->getEdit("e"));
    EXPECT_FALSE(owner->isEnabled());
}

TEST_F(DialogWindowTest, CloseBoxWithoutOnCloseAndCloseEmptyTheDialog) {
    // Without a handler, the close box and close() must leave the same end state, so one body
    // checks both ways.
    for (bool closeBox : {true, false}) {
        SCOPED_TRACE(closeBox ? "close box" : "close()");
        auto owner = shownTopLevel();
        auto dialog =
            Dialog::Create(parse(R"({"width": 300, "height": 200, "ctrls": [{"id": "e", "type": "edit"}]})"),
                           nullptr, nullptr);
        dialog->show(owner);
        ASSERT_TRUE(dialog->window);
        // A weak pointer watches the native edit without owning it; a shared one would keep it
        // alive and the expiry check below would fail.
        std::weak_ptr<nimbwin::WindowBase> edit = dialog->getControl("e")->native;
        marqo::testing::waitShown(dialog->window->handle);

        if (closeBox) {
            sendDelete(dialog->window->handle);
        } else {
            dialog->close();
        }
        pumpEvents();

        EXPECT_FALSE(dialog->window);
        // Closing drops the widgets as well as the window, so a lookup by id afterwards throws as
        // if the id had never existed. Values have to be read before the close.
        EXPECT_TRUE(dialog->widgets.empty());
        EXPECT_TRUE(edit.expired());
        EXPECT_THROW(dialog->getControl("e"), nimblayout::ObjectNotFound);
        EXPECT_TRUE(owner->isEnabled());
        owner->destroy();
    }
}

TEST_F(DialogWindowTest, SizeChangesLayOutAgain) {
    // The owner is 800 by 600, larger than the size that the dialog is given below.
    auto owner = shownTopLevel({50, 50, 850, 650});
    // The button hangs from the right edge: its right side lies 10 before the client's right side,
    // and its left side follows from the width of 50.
    auto dialog = Dialog::Create(parse(R"({"width": 300, "height": 200, "ctrls": [
        {"id": "b", "type": "button", "text": "x", "right": {"relative": "right", "offset": -10},
         "width": 50, "top": 0, "height": 20}]})"),
                                 nullptr, nullptr);
    dialog->show(owner);
    marqo::testing::waitShown(dialog->window->handle);
    // The rectangle runs from 100 to 600, which makes the window 500 wide instead of 300.
    dialog->window->setRect({100, 100, 600, 400}, true);
    // The new size arrives through events, so the test pumps until the dialog has taken it over.
    // The limit of 400 lies between the old width of 300 and the new one, so the old size can't
    // pass.
    ASSERT_TRUE(marqo::testing::pumpUntil([&] { return dialog->width > 400; }));
    const nimbwin::Rect client = dialog->window->getClientRect();
    // Compared with the actual client width and not a fixed number, so the check doesn't depend on
    // window borders.
    EXPECT_EQ(dialog->getControl("b")->right, client.width() - 10);
}

}  // namespace
}  // namespace nimbui

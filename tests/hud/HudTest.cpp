// The HUD: widgets from the configuration, visibility conditions, pointer routing between handles
// and widgets, buttons and their commands, the text widgets' rebuilds, a widget that fails, and
// what a button looks like.

#include "hud/Hud.h"

#include <gtest/gtest.h>

#include <fstream>
#include <typeinfo>

#include "audio/PlaybackPosController.h"
#include "document/model/Document.h"
#include "document/model/Track.h"
#include "engine/scene/Node.h"
#include "foundation/base/TextConversion.h"
#include "foundation/json/JsonErrors.h"
#include "foundation/json/Parser.h"
#include "foundation/layout/LayoutErrors.h"
#include "hud/HudButton.h"
#include "hud/HudGuide.h"
#include "hud/HudLyricsView.h"
#include "hud/HudPlaybackSpeed.h"
#include "hud/HudTrackName.h"
#include "hud/HudTrackPreview.h"
#include "tests/hud/HudTestAssets.h"
#include "tests/hud/RecordingCommand.h"
#include "tests/views/FlatSceneView.h"
#include "tests/views/FrameTest.h"

namespace marqo {
namespace {

using testing::FrameHarness;
using testing::Rgba;

// ---- visibility ----

HudContext state(bool fullScreen, bool playing, bool userActive, int32_t view) {
    HudContext c;
    c.fullScreen = fullScreen;
    c.playing = playing;
    c.userActive = userActive;
    c.view = view;
    // Both modes stay off in every context built here, which is why the last case of the table
    // below, asking for both to be false, is visible.
    c.runUpModeEnabled = false;
    c.repeatModeEnabled = false;
    return c;
}

// Wraps the fragment in an otherwise empty item, because VisibilityCondition::parse takes the
// whole widget item and finds "visibility" in it.
bool shows(const std::string& visibilityJson, const HudContext& c) {
    nimbjson::json item = nimbjson::Parser(R"({"visibility": )" + visibilityJson + "}").parse();
    return isVisible(VisibilityCondition::parse(item), c);
}

// Runs a table of condition lists against contexts. An empty list, an empty object and an unknown
// key demand nothing, so they show the widget. For twoForms with full screen, playing and no user
// activity, the first object fails on userActive and the second on fullScreen, so the widget is
// hidden.
TEST(HudVisibility, ConditionsJoinByAndWithinAnObjectAndByOrAcrossThem) {
    const std::string twoForms = R"([{"playing": true, "userActive": true}, {"fullScreen": false}])";
    struct Case {
        std::string visibility;
        HudContext context;
        bool visible;
    } cases[] = {
        {"[]", state(true, true, false, 3), true},
        {"[{}]", state(true, true, false, 3), true},
        {R"([{"unknown": 1}])", state(true, true, false, 3), true},
        {twoForms, state(true, true, true, 3), true},    // first form
        {twoForms, state(true, true, false, 3), false},  // neither
        {twoForms, state(true, false, true, 3), false},
        {twoForms, state(false, false, false, 3), true},  // second form
        {R"([{"view": "marqo3d"}])", state(false, false, false, 3), true},
        {R"([{"view": "marqo3d"}])", state(false, false, false, 4), false},
        {R"([{"view": "Marqo3d"}])", state(false, false, false, 3), false},  // letter case: view 0
        {R"([{"view": "Marqo3d"}])", state(false, false, false, 0), true},
        {R"([{"repeatModeEnabled": false, "runUpModeEnabled": false}])", state(true, true, true, 5), true},
    };
    for (const Case& c : cases) EXPECT_EQ(shows(c.visibility, c.context), c.visible) << c.visibility;
    // The same rule as "[]", without the parser: no conditions at all means visible.
    EXPECT_TRUE(isVisible({}, state(false, false, false, 0)));
}

// An unmatched name, the empty one included, gives 0 and raises no error. That is why the
// "Marqo3d" condition in the table above matches only the context whose view is 0.
TEST(HudVisibility, ViewNamesAreExact) {
    const std::pair<const char*, int32_t> names[] = {{"library", 1},  {"overview", 2}, {"marqo3d", 3},
                                                     {"marqo25d", 4}, {"marqo2d", 5},  {"progress", 6},
                                                     {"Library", 0},  {"", 0}};
    for (const auto& [text, number] : names) EXPECT_EQ(VisibilityCondition::viewNumber(text), number) << text;
}

// ---- configuration errors: a context over a temporary asset folder, no drawing ----

enum class Raised { Nothing, OutOfRange, JsonType, LayoutType };

// The outcome of one buildFrom call, kept as plain values because the Hud itself is gone when the
// call returns. widgetTypes is filled only after build has returned, so it stays empty when build
// throws.
struct BuiltHud {
    Raised raised = Raised::Nothing;
    std::map<std::string, std::string> widgetTypes;  // id -> class
};

// Writes hudJson into a fresh asset folder, builds a Hud from it and reports either the kind of
// exception or the class of each widget. The folder exists only during the call.
BuiltHud buildFrom(const std::string& hudJson) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running side by side out of each other's folder. Calls
    // within one process share the name, so they have to run one after another.
    const fs::path root = fs::temp_directory_path() / ("sv-hud-config-" + std::to_string(::getpid()));
    // Clears what an interrupted run may have left, so that the configuration read is the one
    // written below.
    fs::remove_all(root);
    fs::create_directories(root / "assets/config");
    // Without copy options this takes the files directly inside i18n but not its subfolders. The
    // parent folder has to exist already, which the line above sees to.
    fs::copy(FrameHarness::shippedAssets() / "i18n", root / "assets/i18n");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // context is created.
    std::ofstream(root / "assets/config/hud.json") << hudJson;
    BuiltHud out;
    {
        // Declared first in the block and so destroyed last: it still captures while the Hud and
        // the context are torn down.
        testing::LogCapture quiet;
        auto context = std::make_shared<AppContext>(
            std::make_shared<brisel::AssetManager>(wideFromUtf8((root / "assets").string())),
            root / "config.json");
        Hud hud(context, DrawingStats::create(500));
        try {
            // Empty playback controllers will do here, since the widgets are only created and
            // never updated or drawn.
            hud.build(brisel::Node::createRoot(), {}, {});
            for (const auto& [id, widget] : hud.layout.widgets) {
                const auto& w = *widget;
                // typeid on a reference to a polymorphic object names the object's own class, so a
                // button is recorded as HudButton although the map holds pointers to a common
                // base.
                out.widgetTypes[id] = typeid(w).name();
            }
        } catch (const std::out_of_range&) {
            // The two InvalidType classes come from different libraries and are told apart by
            // separate handlers. An exception of another kind is not caught here and leaves the
            // function.
            out.raised = Raised::OutOfRange;
        } catch (const nimbjson::InvalidType&) {
            out.raised = Raised::JsonType;
        } catch (const nimblayout::InvalidType&) {
            out.raised = Raised::LayoutType;
        }
    }
    // Runs after the inner block, when the Hud and the context that were using the folder have
    // been destroyed.
    fs::remove_all(root);
    return out;
}

// Pastes items in unchecked, so a case can also put something other than an array in the place of
// the list.
std::string widgets(const std::string& items) {
    return R"({"marqoHud": {"widgets": )" + items + "}}";
}

// A missing "type" or "id" is an out_of_range, a value of the wrong JSON type is the parser's
// InvalidType, and a fractional anchor is the layout library's. A missing "widgets" list counts as
// a wrong type, not as a missing key.
TEST(HudConfiguration, ErrorsLeaveBuild) {
    struct Case {
        const char* name;
        std::string json;
        Raised raised;
    } cases[] = {
        {"missing type", widgets(R"([{"id": "x"}])"), Raised::OutOfRange},
        {"missing id", widgets(R"([{"type": "guide"}])"), Raised::OutOfRange},
        {"no widget list", R"({"marqoHud": {}})", Raised::JsonType},
        {"list not an array", widgets(R"({"a": 1})"), Raised::JsonType},
        {"type not a string", widgets(R"([{"type": 5, "id": "x"}])"), Raised::JsonType},
        {"id not a string", widgets(R"([{"type": "guide", "id": 7}])"), Raised::JsonType},
        {"visibility not an array", widgets(R"([{"type": "guide", "id": "x", "visibility": {}}])"),
         Raised::JsonType},
        {"condition not an object", widgets(R"([{"type": "guide", "id": "x", "visibility": [true]}])"),
         Raised::JsonType},
        {"flag not a bool", widgets(R"([{"type": "guide", "id": "x", "visibility": [{"playing": 1}]}])"),
         Raised::JsonType},
        {"view not a string", widgets(R"([{"type": "guide", "id": "x", "visibility": [{"view": 3}]}])"),
         Raised::JsonType},
        {"z not a number", widgets(R"([{"type": "guide", "id": "x", "z": "1"}])"), Raised::JsonType},
        {"icon not a string", widgets(R"([{"type": "button", "id": "x", "icon": 1}])"), Raised::JsonType},
        {"fractional anchor", widgets(R"([{"type": "guide", "id": "x", "left": 1.5}])"), Raised::LayoutType},
    };
    for (const Case& c : cases) EXPECT_EQ(buildFrom(c.json).raised, c.raised) << c.name;
}

TEST(HudConfiguration, UnknownTypesAreSkippedAndALaterIdReplacesAnEarlierOne) {
    // Seven items give five widgets: "Button" with a capital is no known type, and the two items
    // named "twice" share one entry, which the later button wins.
    BuiltHud built = buildFrom(widgets(R"([
        {"type": "Button", "id": "case"},
        {"type": "lyricsWidget", "id": "lyrics"},
        {"type": "trackPreviewWidget", "id": "preview"},
        {"type": "guide", "id": "twice"},
        {"type": "button", "id": "twice"},
        {"type": "playbackSpeedWidget", "id": "speed"},
        {"type": "trackNameWidget", "id": "name"}])"));
    EXPECT_EQ(built.raised, Raised::Nothing);
    // Comparing whole maps also shows that "case" left no entry behind.
    EXPECT_EQ(built.widgetTypes,
              (std::map<std::string, std::string>{{"twice", typeid(HudButton).name()},
                                                  {"speed", typeid(HudPlaybackSpeed).name()},
                                                  {"name", typeid(HudTrackName).name()},
                                                  {"preview", typeid(HudTrackPreview).name()},
                                                  {"lyrics", typeid(HudLyricsView).name()}}));
}

// ---- a HUD drawn over a flat scene ----

const char* const kWidgets = R"([
  {"type": "button", "id": "btn", "left": 100, "top": 50, "width": 40, "height": 40,
   "icon": "test.icon", "cmd": "Record one two"},
  {"type": "button", "id": "B", "left": 200, "top": 100, "width": 40, "height": 40, "icon": "test.icon",
   "cmd": "Record B"},
  {"type": "button", "id": "a", "left": 210, "top": 110, "width": 40, "height": 40, "icon": "test.icon",
   "cmd": "Record a"},
  {"type": "button", "id": "nocmd", "left": 10, "top": 150, "width": 30, "height": 30},
  {"type": "button", "id": "whilePlaying", "left": 260, "top": 10, "width": 30, "height": 30,
   "cmd": "Record hidden", "visibility": [{"playing": true}]},
  {"type": "guide", "id": "guide", "left": 0, "top": 0, "width": 10, "height": 10},
  {"type": "trackNameWidget", "id": "track", "left": 150, "top": 5, "right": 250, "height": 20},
  {"type": "playbackSpeedWidget", "id": "speed", "left": 150, "top": 170, "right": 250, "height": 20}
])";

// Builds a Hud over a flat view from widgetList() and lays it out at 320 x 200. Tests call the
// pointer methods directly, then pumpUi() to run posted commands and frame() to bring changed
// states into the scene.
class HudTest : public testing::FrameTest {
  protected:
    FrameHarness::Options options() const override {
        FrameHarness::Options o;
        o.testAssets = testing::hudTestAssets(widgetList());
        return o;
    }
    // Virtual so that a derived fixture can swap the widgets and keep the whole set-up.
    virtual std::string widgetList() const { return kWidgets; }

    void SetUp() override {
        FrameTest::SetUp();
        // Without a usable harness nothing more is created, and view, hud and command stay null.
        if (!harness || !harness->ready()) return;
        view = std::make_shared<testing::FlatSceneView>(harness->context, "test");
        harness->show(view);
        // The command records the lines it is run with. listenerCalls is shared with the listener,
        // so a test can count refreshes of the command states apart from commands that ran.
        command = testing::RecordingCommand::install(*harness->context, listenerCalls);
        hud = std::make_unique<Hud>(harness->context, view->stats);
        hud->build(view->root, PlaybackPosController::create(true), PlaybackPosController::create(false));
        hud->attachWidgetRoot();
        // Turns the anchors into pixel rectangles, which the coordinates in the tests rely on.
        // "btn" covers x 100 to 140 and y 50 to 90, so a press at 120,70 hits its centre.
        hud->relayout(320, 200);
    }
    void releaseScene() override {
        // The Hud goes before the view, whose root and stats it was built with.
        hud.reset();
        view.reset();
    }

    // Updates the widgets before drawing, so a state set by a pointer event reaches the nodes and
    // the pixels only with the next call.
    void frame() {
        hud->update(0, view->animator);
        harness->frame(*view);
    }
    std::shared_ptr<HudButton> button(const std::string& id) {
        // The cast is unchecked: id has to name an item configured as a button.
        return std::static_pointer_cast<HudButton>(hud->widget(id));
    }
    // Reads the horizontal scale from the scene node, unlike button()->scale(), which answers
    // without a frame. The node has to exist, so call it only after frame() has built a visible
    // button.
    float drawnScale(const std::string& id) { return button(id)->scaleNode.lock()->getLocalMatrix().m[0]; }

    std::shared_ptr<testing::FlatSceneView> view;
    std::unique_ptr<Hud> hud;
    std::shared_ptr<testing::RecordingCommand> command;
    std::shared_ptr<int> listenerCalls = std::make_shared<int>(0);
};

// The 8 px corners leave x 108 to 132 and y 58 to 82 for the icon. The probes stay a pixel inside
// each region, hence 109 to 131 and 59 to 81.
TEST_F(HudTest, AButtonShowsItsBackgroundAroundTheIconOverTheCentral24Pixels) {
    frame();
    // 40 x 40 at (100, 50); the background sprite is 16 px wide: 8 px corners, a 24 x 24 icon.
    EXPECT_TRUE(harness->allNear(109, 59, 131, 81, testing::kTestIcon, 3));
    EXPECT_TRUE(harness->allNear(101, 51, 107, 89, testing::kTestBackground, 3));
    EXPECT_TRUE(harness->allNear(133, 51, 139, 89, testing::kTestBackground, 3));
    EXPECT_TRUE(harness->allNear(109, 51, 131, 57, testing::kTestBackground, 3));
    EXPECT_TRUE(harness->allNear(90, 40, 99, 99, Rgba{0, 0, 0, 255}));
    // The button shown only while playing is hidden, and so cannot be pressed.
    EXPECT_TRUE(harness->allNear(261, 11, 289, 39, Rgba{0, 0, 0, 255}));
    // 275,25 is the centre of that 30 x 30 button at 260,10, so the press is refused because the
    // button is hidden, not because it missed.
    EXPECT_FALSE(hud->onMouseLeftDown(275, 25));
}

TEST_F(HudTest, AClickRunsTheCommandOnceWhenTheUiQueueIsPumped) {
    frame();
    EXPECT_TRUE(hud->onMouseLeftDown(120, 70));
    EXPECT_FLOAT_EQ(button("btn")->scale(), 0.9f);
    hud->onMouseLeftUp(120, 70);
    EXPECT_TRUE(command->lines->empty());  // posted, not run
    harness->pumpUi();
    EXPECT_EQ(*command->lines, std::vector<std::string>{"Record one two"});
    // The second pump shows that the posted command was used up by the first.
    harness->pumpUi();
    EXPECT_EQ(command->lines->size(), 1u);
    frame();
    // The pointer is still over the button, yet a completed click leaves it at normal size, not at
    // the hovered 1.1.
    EXPECT_FLOAT_EQ(drawnScale("btn"), 1.0f);
}

// The posted command must not depend on the button, the Hud or the view, since all of them are
// released before the queue is pumped.
TEST_F(HudTest, AClickStillRunsAfterTheButtonsViewWasDropped) {
    frame();
    hud->onMouseLeftDown(120, 70);
    hud->onMouseLeftUp(120, 70);
    hud.reset();
    view.reset();
    harness->pumpUi();
    EXPECT_EQ(*command->lines, std::vector<std::string>{"Record one two"});
}

TEST_F(HudTest, LeavingThePressedButtonCancelsTheClick) {
    frame();
    hud->onMouseLeftDown(120, 70);
    EXPECT_TRUE(hud->onMouseMove(10, 10));  // only the pressed button gets moves
    EXPECT_EQ(button("btn")->state, HudButton::kNormal);
    hud->onMouseLeftUp(10, 10);
    harness->pumpUi();
    EXPECT_TRUE(command->lines->empty());
    frame();
    EXPECT_FLOAT_EQ(drawnScale("btn"), 1.0f);

    // Second round: coming back before the release does not revive the click. The button ends up
    // hovered, at scale 1.1, and no command is posted.
    hud->onMouseLeftDown(120, 70);
    hud->onMouseMove(10, 10);
    hud->onMouseMove(121, 71);  // back on it: hovered
    hud->onMouseLeftUp(121, 71);
    harness->pumpUi();
    EXPECT_TRUE(command->lines->empty());
    frame();
    EXPECT_FLOAT_EQ(drawnScale("btn"), 1.1f);
    EXPECT_FALSE(hud->onMouseMove(5, 5));  // nothing pressed: every widget gets it
    EXPECT_EQ(button("btn")->state, HudButton::kNormal);
}

// 20,160 lies inside "nocmd". Besides running nothing, a missing "cmd" must not be reported as an
// error.
TEST_F(HudTest, ButtonWithoutCommandRunsAndLogsNothing) {
    frame();
    hud->onMouseLeftDown(20, 160);
    hud->onMouseLeftUp(20, 160);
    harness->pumpUi();
    EXPECT_TRUE(command->lines->empty());
    EXPECT_TRUE(harness->errorLines().empty());
    EXPECT_EQ(*listenerCalls, 1);  // the release refreshed the command states only
}

// "B" and "a" overlap from 210 to 240 across and 110 to 140 down, so 220,120 is inside both. Only
// the first match gets the press; the other keeps its normal state.
TEST_F(HudTest, OverlappingWidgetsGoToTheIdThatSortsFirst) {
    frame();
    EXPECT_TRUE(hud->onMouseLeftDown(220, 120));  // inside "B" and "a": "B" < "a" in byte order
    EXPECT_EQ(button("B")->state, HudButton::kPressed);
    EXPECT_EQ(button("a")->state, HudButton::kNormal);
    hud->onMouseLeftUp(220, 120);
    harness->pumpUi();
    EXPECT_EQ(*command->lines, std::vector<std::string>{"Record B"});
}

TEST_F(HudTest, AHandleOverAWidgetTakesThePressAndTheWidgetGetsNothing) {
    frame();
    // The callbacks hold a reference to this local list, so the handle may fire only while the
    // test body runs.
    std::vector<std::string> events;
    auto handle = Draggable::create(
        harness->context, hud->widgetRoot, 120, 70, 10, 10, true, 0.5f,
        [&](auto&) { events.push_back("start"); },
        [&](auto&, int, int, int tx, int ty) {
            events.push_back("drag " + std::to_string(tx) + "," + std::to_string(ty));
        },
        [&](auto&) { events.push_back("end"); });
    hud->draggables.add(handle);
    EXPECT_TRUE(hud->onMouseLeftDown(121, 71));
    EXPECT_EQ(hud->activeDrag, handle);
    EXPECT_TRUE(hud->onMouseMove(130, 75));
    hud->onMouseLeftUp(130, 75);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "drag 130,75", "end"}));
    // The move to 130,75 is over "btn" as well, so the unchanged state shows that neither the
    // press nor the move was passed on.
    EXPECT_EQ(button("btn")->state, HudButton::kNormal);
    harness->pumpUi();
    EXPECT_TRUE(command->lines->empty());
    EXPECT_FALSE(hud->activeDrag);
}

TEST_F(HudTest, APressOutsideEverythingIsNotTakenAndStillRefreshesCommandStates) {
    frame();
    // 300,190 lies right of every widget, the nearest of which ends at x 290.
    EXPECT_FALSE(hud->onMouseLeftDown(300, 190));
    hud->onMouseLeftUp(300, 190);
    EXPECT_EQ(*listenerCalls, 1);
    EXPECT_FALSE(hud->onMouseMove(120, 70));  // hover feedback reaches every widget
    EXPECT_EQ(button("btn")->state, HudButton::kHovered);
}

TEST_F(HudTest, ResizingRebuildsEveryButtonAtItsNewSizeOnTheNextFrame) {
    frame();
    // Rebuilding is seen by comparing nodes. Holding the old one alive means a new node cannot get
    // the same address and pass for it.
    auto before = button("btn")->node.lock();
    hud->relayout(640, 400);
    frame();
    EXPECT_EQ(button("btn")->node.lock(), before);  // pixel anchors: same size, kept
    auto guideRelative = button("btn");
    guideRelative->anchors[static_cast<int>(nimblayout::Edge::width)] =
        nimblayout::Anchor{{}, {}, 0, 1.0, 60};
    // The size is the same as before, so the rebuild comes from the changed width anchor alone: 40
    // becomes 60. The new anchor takes effect only through a relayout.
    hud->relayout(640, 400);
    frame();
    EXPECT_NE(button("btn")->node.lock(), before);
    EXPECT_EQ(button("btn")->builtWidth, 60);
}

// Node identity shows the rebuilds: choosing the same track again keeps the node, another track
// replaces it.
TEST_F(HudTest, TheTrackNameIsRebuiltOnlyWhenAnotherTrackIsChosen) {
    frame();
    EXPECT_TRUE(hud->widget("track")->node.expired());  // no track: nothing shown
    auto document = Document::create();
    auto first = Track::create(document, {});
    first->name = "Lead";
    auto second = Track::create(document, {});
    second->name = "Rhythm";
    hud->setTrack(first);
    frame();
    auto shown = hud->widget("track")->node.lock();
    ASSERT_TRUE(shown);
    // Asks only for some near-white pixels in the widget's rectangle, so the check does not depend
    // on the shapes of the letters.
    EXPECT_GT(harness->countNear(150, 5, 250, 25, Rgba{255, 255, 255, 255}, 40), 0);
    hud->setTrack(first);
    frame();
    EXPECT_EQ(hud->widget("track")->node.lock(), shown);
    hud->setTrack(second);
    frame();
    EXPECT_NE(hud->widget("track")->node.lock(), shown);
}

// Updates this one widget directly and draws no frame. The other widgets therefore build nothing,
// which the final count of a single child under widgetRoot relies on.
TEST_F(HudTest, TheSpeedTextIsRebuiltOncePerChange) {
    auto speed = std::static_pointer_cast<HudPlaybackSpeed>(hud->widget("speed"));
    HudContext c;
    c.root = hud->widgetRoot;
    c.speedPercent = 100;
    speed->update(c);
    auto at100 = speed->node.lock();
    ASSERT_TRUE(at100);
    // 250 is the configured right edge, where the text node is placed.
    EXPECT_EQ(testing::worldPosition(at100).x, 250);
    speed->update(c);
    EXPECT_EQ(speed->node.lock(), at100);
    c.speedPercent = 110;
    speed->update(c);
    auto at110 = speed->node.lock();
    EXPECT_NE(at110, at100);
    EXPECT_EQ(speed->shownSpeed, 110);
    speed->update(c);
    EXPECT_EQ(speed->node.lock(), at110);
    EXPECT_EQ(hud->widgetRoot->getChildren().size(), 1u);  // the old text left the scene
}

class HudBrokenWidgetTest : public HudTest {
  protected:
    // "missing.icon" has no entry in the test materials. "good" takes the place of "btn", so the
    // same icon probe fits it.
    std::string widgetList() const override {
        return R"([
          {"type": "button", "id": "broken", "left": 10, "top": 10, "width": 40, "height": 40, "icon": "missing.icon"},
          {"type": "button", "id": "good", "left": 100, "top": 50, "width": 40, "height": 40, "icon": "test.icon"}])";
    }
};

TEST_F(HudBrokenWidgetTest, AWidgetWithAMissingMaterialIsLoggedOnceAndHiddenWhileTheRestDraws) {
    allowErrorLines = true;
    // Several frames are needed to show that the failure is logged once and not again with each
    // update.
    for (int i = 0; i < 3; ++i) frame();
    int widgetLines = 0;
    for (const std::string& line : harness->errorLines())
        if (line.find("\"broken\"") != std::string::npos) ++widgetLines;
    EXPECT_EQ(widgetLines, 1);
    // The node still exists after the failure but is invisible, so the lock is expected to
    // succeed.
    EXPECT_FALSE(hud->widget("broken")->node.lock()->isVisible());
    // The probe reaches 5 px beyond the 40 x 40 widget at 10,10, so a background left from a
    // half-finished build would show up.
    EXPECT_TRUE(harness->allNear(5, 5, 55, 55, Rgba{0, 0, 0, 255}));
    EXPECT_TRUE(harness->allNear(109, 59, 131, 81, testing::kTestIcon, 3));
    // 30,30 is the centre of the broken button: once hidden, it takes no presses either.
    EXPECT_FALSE(hud->onMouseLeftDown(30, 30));
}

}  // namespace
}  // namespace marqo

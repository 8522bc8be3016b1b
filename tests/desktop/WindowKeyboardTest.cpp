#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/scenes/App.h"
#include "desktop/Window.h"
#include "driver/ScriptRunner.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/device/Device.h"
#include "engine/store/Log.h"
#include "engine/store/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "support/TempHome.h"
#include "tests/desktop/AppWindow.h"

namespace {

using Engine::Object;

// Every control of the app outside an overlay that reacts while the overlay is shown and holds
// the input: a button clicked, a toggle, field, slider or dropdown changed.
class BehindWatch {
public:
    BehindWatch(Engine::Runtime& rt, Object& overlayObject) : rt_(rt), overlayObject_(overlayObject) {
        overlay_ = overlayObject.GetComponent<Engine::Overlay>();
        auto watch = [this](auto& event, Object& who) {
            subs_.push_back(event.SubscribeScoped([this, w = Engine::Ref<Object>(who)](auto&&...) {
                if (w) Note(*w);
            }));
        };
        for (auto* b : rt.FindObjectsOfType<Engine::Button>(true)) watch(b->onClick, b->object());
        for (auto* t : rt.FindObjectsOfType<Engine::Toggle>(true)) watch(t->onValueChanged, t->object());
        for (auto* f : rt.FindObjectsOfType<Engine::InputField>(true)) watch(f->onValueChanged, f->object());
        for (auto* s : rt.FindObjectsOfType<Engine::Slider>(true)) watch(s->onValueChanged, s->object());
        for (auto* d : rt.FindObjectsOfType<Engine::Dropdown>(true)) watch(d->onValueChanged, d->object());
    }
    bool Holding() const { return overlay_ && overlay_->isActiveAndEnabled(); }
    // Whether the overlay held the input when the key now handled was pressed.
    void Arm() { armed_ = Holding(); }
    void Disarm() { armed_ = false; }
    const std::vector<std::string>& reached() const { return reached_; }

private:
    // Inside the overlay, or drawn over it (a warning its buttons showed), a control may react.
    void Note(Object& who) {
        if (!armed_ || &who == overlayObject_.get() || who.IsChildOf(*overlayObject_)) return;
        const Engine::UIFrame frame = Engine::EventSystem::Of(rt_)->BuildFrame();
        const Engine::UIElement* mine = frame.Find(overlayObject_.get());
        const Engine::UIElement* theirs = frame.Find(&who);
        if (mine && theirs && theirs > mine) return;
        if (!mine)
            for (const Object* o = &who; o; o = o->parent())
                if (o->GetComponent<Engine::Overlay>()) return;
        reached_.push_back(who.path());
    }
    bool armed_ = false;
    Engine::Runtime& rt_;
    Engine::Ref<Object> overlayObject_;
    Engine::Ref<Engine::Overlay> overlay_;
    std::vector<Engine::Subscription> subs_;
    std::vector<std::string> reached_;
};

// The app in a window on a virtual display, driven by the keys SDL would deliver.
class WindowKeys : public TestSupport::AppWindowTest {
protected:
    static void Push(SDL_Keycode sym, SDL_Scancode sc, Uint16 mod = KMOD_NONE) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.scancode = sc;
            e.key.keysym.sym = sym;
            e.key.keysym.mod = mod;
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            SDL_PushEvent(&e);
        }
    }
    static void PushOne(Uint32 type, SDL_Keycode sym, SDL_Scancode sc, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = sym;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&e);
    }
    // A key held down as the keyboard delivers it: the press, its repeats every 1/30 s (between
    // which `meanwhile` may press other keys), the release.
    void HoldKey(SDL_Keycode sym, SDL_Scancode sc, double seconds, const std::function<void()>& meanwhile = {}) {
        PushOne(SDL_KEYDOWN, sym, sc);
        Run(1.0 / 30, false);
        for (double t = 1.0 / 30; t < seconds; t += 1.0 / 30) {
            if (meanwhile && t >= seconds / 2 && t < seconds / 2 + 1.0 / 30) meanwhile();
            PushOne(SDL_KEYDOWN, sym, sc, true);
            Run(1.0 / 30, false);
        }
        PushOne(SDL_KEYUP, sym, sc);
        Run(1.0 / 30, false);
    }
    // Tabs until the focus is on the control, or false after 60.
    bool TabTo(const std::string& path) {
        for (int i = 0; i < 60 && Focus() != path; ++i) {
            Tab();
            Run(1.0 / 60, false);
        }
        return Focus() == path;
    }
    static void Tab(Uint16 mod = KMOD_NONE) { Push(SDLK_TAB, SDL_SCANCODE_TAB, mod); }
    static void Enter() { Push(SDLK_RETURN, SDL_SCANCODE_RETURN); }
    static void Space() { Push(SDLK_SPACE, SDL_SCANCODE_SPACE); }
    static void Escape() { Push(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE); }
    bool Shown(const std::string& path) {
        Object* o = runtime_.FindObject(path);
        return o && o->activeInHierarchy();
    }
    Engine::EventSystem& Events() { return *Engine::EventSystem::Of(runtime_); }
    std::string Focus() {
        Object* o = Events().selectedObject();
        return o ? o->path() : "nothing";
    }
    // Steps of the script driver, for getting to a screen (not what is tested here).
    void Script(const std::string& steps) {
        Driver::Options options;
        options.home = home_.path();
        options.afterFrame = [this] { window_->Present(runtime_); };
        const Driver::Result r = Driver::RunScript(runtime_, steps, options);
        ASSERT_TRUE(r.ok) << r.message;
    }

    // Every number of Tabs from 1 to 40 (every fifth a Shift-Tab), then Space, the arrows and
    // Enter, one key a frame, all while the overlay is shown: nothing outside it reacts, and the
    // focus never leaves it. A panel's own buttons are made to do nothing first (what they do is
    // tested elsewhere), so it stays shown whatever they are pressed with.
    void NothingBehind(const std::string& path, const std::string& open, bool inertButtons = true) {
        if (!open.empty()) Script(open);
        Object& overlay = Find(path);
        if (inertButtons)
            for (auto* b : runtime_.FindObjectsOfType<Engine::Button>(true))
                if (b->object().IsChildOf(overlay)) b->onClick.Clear();
        BehindWatch watch(runtime_, overlay);
        const int scene = runtime_.activeScene()->buildIndex();
        auto key = [&](auto press) {
            watch.Arm();
            press();
            Run(1.0 / 60, false);
            watch.Disarm();
        };
        for (int tabs = 1; tabs <= 40; ++tabs) {
            ASSERT_TRUE(watch.Holding()) << path << " is not shown after " << tabs - 1 << " rounds";
            for (int i = 0; i < tabs; ++i) key([i] { Tab(i % 5 == 4 ? KMOD_LSHIFT : KMOD_NONE); });
            ASSERT_NE(Events().selectedObject(), nullptr) << path << ": " << tabs << " Tabs found nothing to focus";
            ASSERT_TRUE(Events().InInputScope(*Events().selectedObject()))
                << path << " after " << tabs << " Tabs: " << Focus();
            key(Space);
            for (auto arrow : {SDLK_UP, SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT})
                key([arrow] { Push(arrow, SDL_GetScancodeFromKey(arrow)); });
            key(Enter);
            ASSERT_TRUE(watch.reached().empty())
                << path << " after " << tabs << " Tabs: " << watch.reached().front() << " reacted behind it";
            ASSERT_EQ(runtime_.activeScene()->buildIndex(), scene) << path << " after " << tabs << " Tabs";
        }
        window_->Present(runtime_);
        // Closed for what comes next.
        Find(path).SetActive(false);
        Run(0.2, false);
    }
};

const char* kToLogin =
    "tap Start/Splash/ContinuePanel\n"
    "wait 2\n"
    "tap SetUpGuide/Panel/Card/CloseButton\n"
    "wait 0.4\n"
    "type Login/Panel/PinInput \"1234\"\n"
    "expect Login/Panel/Heading text \"Login\"\n";

TEST_F(WindowKeys, FromTheLoginScreenNoNumberOfTabsReachesWhatIsBehind) {
    Script(kToLogin);
    ASSERT_TRUE(Shown("Login"));
    NothingBehind("Login", "", false);
    EXPECT_FALSE(Shown("SettingsCanvas"));
    EXPECT_FALSE(Shown("TaskCanvas"));
}

TEST_F(WindowKeys, BehindEveryModalPanelNothingIsReached) {
    // The chart list with one chart, then each screen's panels in turn, each opened as a parent
    // opens it.
    Script(std::string(kToLogin) +
           "type Login/Panel/PinInput \"1234\"\n"
           "tap ProfileCanvas/Page/NewChartButton\n"
           "type ProfileCanvas/Page/CreateChartPanel/Card/NameInput \"Mia\"\n"
           "tap ProfileCanvas/Page/CreateChartPanel/Card/ChooseIconButton\nwait 0.5\n"
           "tap ProfileCanvas/Page/ChartIconPanel/Card/GridView/Grid/Cat/Frame\nwait 0.5\n"
           "tap ProfileCanvas/Page/CreateChartPanel/Card/ConfirmButton\n"
           "wait 1\n");
    // The New week panel on each of its pages: its actions (Reset Stars ... Hold to Delete Charts),
    // then the choice of charts (whose Next the first sweep made inert).
    NothingBehind("ProfileCanvas/Page/EditChartsPanel",
                  "tap ProfileCanvas/Page/NewWeekButton\nwait 0.5\n"
                  "toggle ProfileCanvas/Page/EditChartsPanel/Card/ChoosePage/ListView/List/EditChart1\n"
                  "tap ProfileCanvas/Page/EditChartsPanel/Card/ChoosePage/NextButton\nwait 0.3\n"
                  "expect ProfileCanvas/Page/EditChartsPanel/Card/ActionsPage shown");
    NothingBehind("ProfileCanvas/Page/EditChartsPanel",
                  "tap ProfileCanvas/Page/NewWeekButton\nwait 0.5\n"
                  "expect ProfileCanvas/Page/EditChartsPanel/Card/ChoosePage shown");
    // The creation hides the New week button until its own Close, which the sweep made inert.
    NothingBehind("ProfileCanvas/Page/CreateChartPanel", "tap ProfileCanvas/Page/NewChartButton\nwait 0.5");
    // Last on the list: a tooltip hides the list's buttons until its OK, which the sweep made inert.
    NothingBehind("InfoCanvas/InfoPanel", "tap ProfileCanvas/Page/InfoButton\nwait 0.5");
    Script("tap text:\"Mia\"\nwait 1\n");
    for (const char* button : {"RenameButton", "ColourButton", "IconButton", "GoalButton"}) {
        const std::string open = std::string("tap StarChartCanvas/TopBar/") + button + "\nwait 0.5";
        Script(open);
        Object* top = Events().TopmostOverlay();
        ASSERT_NE(top, nullptr) << button << " opened no panel";
        const std::string panel = top->path();
        Find(panel).SetActive(false);
        NothingBehind(panel, open);
    }
    NothingBehind("ProfileSettingsCanvas/TasksPanel", "tap StarChartCanvas/TasksButton\nwait 0.5");
    Script(
        "tap StarChartCanvas/TopBar/BackButton\nwait 0.5\n"
        "tap NavBar/Bar/ToggleButton\nwait 0.4\n"
        "tap NavBar/Bar/SettingsButton\nwait 0.5\n");
    NothingBehind("SettingsCanvas/ReminderPanel", "tap SettingsCanvas/Page/RemindersButton\nwait 0.5");
    NothingBehind("SettingsCanvas/FamilySharingPanel", "tap SettingsCanvas/Page/FamilySharingButton\nwait 0.5");
    NothingBehind("SettingsCanvas/ResetPanel", "hold SettingsCanvas/Page/ResetButton 2.2\nwait 0.5");
}

// What asks for a long press (a task taken off the chart, all data deleted) is held with Enter
// or Space for the same time, the keys arriving as the keyboard sends them (with their repeats):
// a key tapped or let go too soon, or the focus moved away meanwhile, does nothing but say how.
TEST_F(WindowKeys, HoldButtonsAreHeldWithEnterOrSpaceForTheirWholeTime) {
    Script(std::string(kToLogin) +
           "type Login/Panel/PinInput \"1234\"\n"
           "tap ProfileCanvas/Page/NewChartButton\n"
           "type ProfileCanvas/Page/CreateChartPanel/Card/NameInput \"Mia\"\n"
           "tap ProfileCanvas/Page/CreateChartPanel/Card/ChooseIconButton\nwait 0.5\n"
           "tap ProfileCanvas/Page/ChartIconPanel/Card/GridView/Grid/Cat/Frame\nwait 0.5\n"
           "tap ProfileCanvas/Page/CreateChartPanel/Card/ConfirmButton\nwait 1\n"
           "tap text:\"Mia\"\nwait 1\n"
           "tap StarChartCanvas/TasksButton\nwait 0.8\n"
           "tap \"ProfileSettingsCanvas/TasksPanel/Card/TaskDrawerView/TaskDrawer/Play nicely/AddButton\"\nwait 1\n"
           "expect-file data/1/data.json json /addedTasksList/0/taskName \"Play nicely\"\n");
    const std::string row = "StarChartCanvas/GridArea/GridView/Grid/Row1";
    const std::string remove = row + "/TaskTile/Tile/RemoveButton";
    ASSERT_TRUE(Shown(remove));
    ASSERT_TRUE(TabTo(remove)) << "Tab never reaches the task's remove mark: " << Focus();
    Space();
    Run(0.3, false);
    EXPECT_TRUE(Shown(row + "/TaskTile/Tile/HoldHint")) << "a tapped Space says how the mark is used";
    Run(1.5, false);
    HoldKey(SDLK_SPACE, SDL_SCANCODE_SPACE, 0.6);
    HoldKey(SDLK_RETURN, SDL_SCANCODE_RETURN, 1.6, [] { Tab(); });
    Run(0.5, false);
    ASSERT_TRUE(Shown(row)) << "the task went with Space let go too soon or the focus moved away";
    ASSERT_TRUE(TabTo(remove));
    HoldKey(SDLK_SPACE, SDL_SCANCODE_SPACE, 1.3);
    Run(0.5);
    EXPECT_FALSE(Shown(row)) << "Space held for the hold's time leaves the task on the chart";

    Script(
        "tap StarChartCanvas/TopBar/BackButton\nwait 0.5\n"
        "tap NavBar/Bar/ToggleButton\nwait 0.4\n"
        "tap NavBar/Bar/SettingsButton\nwait 0.5\n");
    ASSERT_TRUE(TabTo("SettingsCanvas/Page/ResetButton")) << Focus();
    Enter();
    HoldKey(SDLK_RETURN, SDL_SCANCODE_RETURN, 1.0);
    Run(0.5, false);
    EXPECT_FALSE(Shown("SettingsCanvas/ResetPanel")) << "asked after Enter held for 1 s of its 1.5 s";
    HoldKey(SDLK_RETURN, SDL_SCANCODE_RETURN, 1.8);
    Run(0.6);
    EXPECT_TRUE(Shown("SettingsCanvas/ResetPanel")) << "Enter held for 1.8 s does not ask to delete everything";
}

// A parent's first start with the keyboard alone, in the window: the end-to-end script that the
// headless app and the browser run too, here with the window's own drawing and text metrics.
TEST_F(WindowKeys, AFirstStartWithTheKeyboardAlone) {
    std::ifstream in(std::string(LARKSPUR_SOURCE_DIR) + "/tests/e2e/keyboard-journey.lark");
    ASSERT_TRUE(in) << "tests/e2e/keyboard-journey.lark";
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> pointer;
    for (const char* step :
         {"\ntap ", "\nhold ", "\ntype ", "\ntoggle ", "\nslide ", "\nchoose ", "\ndrag ", "\nscroll"})
        if (text.find(step) != std::string::npos) pointer.emplace_back(step + 1);
    EXPECT_TRUE(pointer.empty()) << "the journey uses the pointer: " << pointer.front();
    Driver::Options options;
    options.home = home_.path();
    options.afterFrame = [this] { window_->Present(runtime_); };
    const auto shots = std::filesystem::temp_directory_path() / ("larkspur-keys-" + std::to_string(getpid()));
    std::filesystem::create_directories(shots);
    options.screenshot = [&](const std::filesystem::path& file) {
        return window_->Screenshot(runtime_, file.is_absolute() ? file : shots / file);
    };
    const Driver::Result r = Driver::RunScript(runtime_, text, options);
    EXPECT_TRUE(r.ok) << r.message;
    std::filesystem::remove_all(shots);
}

// The desktop's own keys: Escape and Enter answer the question on top, F11 switches full screen,
// Ctrl+Q and Ctrl+W quit as the close button does, saving.
class DesktopKeys : public WindowKeys {
protected:
    void AnswerSwitchAndQuitWith(SDL_Keycode quitKey) {
        Script(std::string(kToLogin) + "type Login/Panel/PinInput \"1234\"\n");
        Escape();
        Run(0.6);
        ASSERT_TRUE(Shown("InfoCanvas/InfoPanel/Card/CloseAppButton")) << "the close question";
        Escape();
        Run(0.6);
        EXPECT_FALSE(Shown("InfoCanvas/InfoPanel")) << "a second Escape answers no";
        Escape();
        Run(0.6);
        ASSERT_TRUE(Shown("InfoCanvas/InfoPanel/Card/CloseAppButton"));
        Enter();
        Run(0.6);
        EXPECT_FALSE(Shown("InfoCanvas/InfoPanel")) << "Enter, with nothing focused, presses OK, the default";
        EXPECT_FALSE(runtime_.hasQuit());

        Push(SDLK_F11, SDL_SCANCODE_F11);
        Run(0.3);
        EXPECT_TRUE(window_->fullScreen());
        Push(SDLK_F11, SDL_SCANCODE_F11);
        Run(0.3);
        EXPECT_FALSE(window_->fullScreen());

        // A plain Q types nothing and quits nothing.
        Push(quitKey, SDL_GetScancodeFromKey(quitKey));
        Run(0.2);
        EXPECT_FALSE(runtime_.hasQuit());
        Engine::Log::Capture log;
        Push(quitKey, SDL_GetScancodeFromKey(quitKey), KMOD_LCTRL);
        Run(0.5);
        EXPECT_TRUE(runtime_.hasQuit()) << SDL_GetKeyName(quitKey);
        EXPECT_TRUE(log.Contains("Saved app")) << "quitting saves";
    }
};

TEST_F(DesktopKeys, EscapeAndEnterAnswerTheQuestionF11SwitchesFullScreenCtrlQQuitsSaving) {
    AnswerSwitchAndQuitWith(SDLK_q);
}

TEST_F(DesktopKeys, CtrlWClosesTheWindowAsItsCloseButtonDoes) { AnswerSwitchAndQuitWith(SDLK_w); }

}  // namespace

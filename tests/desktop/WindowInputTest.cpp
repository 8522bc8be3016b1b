/*
 * Drives the app's real window with SDL events pushed onto the queue, then checks scene objects,
 * window state, captured pixels and frame counts. The fixture turns an object's place on screen
 * into mouse events, and a key into a press and a release. The app sees these only when frames are
 * run afterwards, so a test pushes input, runs for a while, then checks. Nearly every test first
 * goes through ToMainScene, since the splash, the guide and the PIN panel stand before the main
 * scene.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "app/scenes/App.h"
#include "app/vibration/VibrationHandler.h"
#include "desktop/FrameLoop.h"
#include "desktop/PngImage.h"
#include "desktop/Window.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/device/Device.h"
#include "engine/device/NotificationScheduler.h"
#include "engine/store/Log.h"
#include "engine/store/Settings.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "support/TempHome.h"
#include "tests/desktop/AppWindow.h"

namespace {

// The app in a window, clicked and typed into.
class WindowInput : public TestSupport::AppWindowTest {
protected:
    // The window's own real-time loop for this many seconds of real time.
    void RunLoop(double seconds) {
        // The steady clock keeps the length right even if the system time is changed. The callback
        // is what ends the loop, by turning true once the end has passed.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        Desktop::FrameLoop::Run(runtime_, *window_, [end] { return std::chrono::steady_clock::now() >= end; });
    }
    // A left click at an object's centre, in window coordinates (top-left origin).
    void Click(const std::string& path) {
        const Engine::Vector2 c = Engine::EventSystem::Of(runtime_)->ScreenCenter(Find(path));
        for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            // ScreenCenter counts y up from the bottom while SDL counts it down from the top, so y
            // is flipped within the 960-high window: a centre at y 900 is clicked at 60.
            const int x = static_cast<int>(c.x), y = static_cast<int>(960 - c.y);
            if (type == SDL_MOUSEMOTION) {
                e.motion.x = x;
                e.motion.y = y;
                e.motion.windowID = SDL_GetWindowID(window_->sdlWindow());
            } else {
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                e.button.clicks = 1;
                e.button.x = x;
                e.button.y = y;
                e.button.windowID = SDL_GetWindowID(window_->sdlWindow());
            }
            // Motion, press and release are all queued before any frame runs, in the order a real
            // mouse would send them.
            SDL_PushEvent(&e);
        }
        Run(0.1);
    }
    // Queues the press and the release but runs no frames, so the caller must. These are key
    // events only: no SDL_TEXTINPUT comes with them, which is why characters go through Type.
    void Key(SDL_Scancode sc, SDL_Keycode sym) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.scancode = sc;
            e.key.keysym.sym = sym;
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            SDL_PushEvent(&e);
        }
    }
    // Past the splash, the first start's set-up guide and the parent's PIN (made, then entered),
    // all by clicks and keys.
    void ToMainScene() {
        Click("Start/Splash/ContinuePanel");
        Run(2);
        ASSERT_NE(runtime_.FindObject("ProfileCanvas/Page/Title"), nullptr);
        // The guide is closed only if it exists and is active; otherwise the click would land on
        // whatever lies at that place.
        if (Engine::Object* guide = runtime_.FindObject("SetUpGuide/Panel/Card/CloseButton");
            guide && guide->activeInHierarchy()) {
            Click("SetUpGuide/Panel/Card/CloseButton");
            Run(0.4);
        }
        // At most two rounds, stopping early once the PIN field is missing or inactive.
        for (int i = 0; i < 2; ++i) {
            Engine::Object* pin = runtime_.FindObject("Login/Panel/PinInput");
            if (!pin || !pin->activeInHierarchy()) break;
            Click("Login/Panel/PinInput");
            Type("1234");
            Key(SDL_SCANCODE_RETURN, SDLK_RETURN);
            Run(0.5);
        }
        Engine::Object* login = runtime_.FindObject("Login/Panel");
        ASSERT_TRUE(!login || !login->activeInHierarchy()) << "the PIN was not taken";
    }
};

class WindowOnAndroid : public WindowInput {
protected:
    void ChooseDevice() override { Engine::Device::UseSimulatedAndroid(); }
};

// How many pixels differ between two pictures of the same size.
long Differing(const Desktop::PngImage& a, const Desktop::PngImage& b) {
    long n = 0;
    // The loops follow the size of a, so b must be at least as large. Each unequal pair of pixels
    // adds 1.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
    return n;
}

}  // namespace

TEST_F(WindowOnAndroid, AVibrationShakesTheWindowForItsLength) {
    ToMainScene();
    const Desktop::PngImage still = window_->Capture(runtime_);
    // With an empty picture Differing would count nothing, and the final comparison with 0 would
    // prove nothing.
    ASSERT_GT(still.width(), 0);
    ASSERT_TRUE(Larkspur::Vibration::VibrationHandler::Instance);
    Larkspur::Vibration::VibrationHandler::Instance->VibrateLong();
    // A single frame is stepped by hand, so the picture is taken a sixtieth of a second on, while
    // the shake is still running.
    window_->PumpEvents(runtime_);
    runtime_.Frame(1.0f / 60);
    const double now = runtime_.time().time;
    const Desktop::PngImage shaken = window_->Capture(runtime_);
    EXPECT_TRUE(window_->shake().active(now));
    EXPECT_GT(Differing(still, shaken), 1000);
    Run(Desktop::WindowShake::kMaxSeconds + 0.1);
    EXPECT_FALSE(window_->shake().active(runtime_.time().time));
    // An exact 0 needs the scene itself to be at rest: anything else moving would count as a
    // difference.
    EXPECT_EQ(Differing(still, window_->Capture(runtime_)), 0);
}

TEST_F(WindowOnAndroid, AReminderFallingDueShowsAsABannerAtTheTop) {
    ToMainScene();
    Engine::ScheduledNotification due;
    due.notification.title = "Star time!";
    due.notification.text = "Give today's stars";
    // The event is raised directly, so nothing has to be scheduled or waited for.
    Engine::NotificationScheduler::OnNotificationDue.Raise(due);
    Run(0.5);
    EXPECT_TRUE(window_->banner().visible(runtime_.time().time));
    EXPECT_EQ(window_->banner().title(), "Star time!");
    // The card covers the top of the screen: white (the cards' step off it) right of its text,
    // where the paper was.
    const Desktop::PngImage shot = window_->Capture(runtime_);
    if (const char* keep = std::getenv("LARKSPUR_KEEP_SHOTS")) shot.Write(std::string(keep) + "/banner.png");
    long white = 0, all = 0;
    // In a 540x960 picture this samples rows 28 to 95 and columns 324 to 485, 11016 pixels, of
    // which more than 9914 must be white. The mask drops the two lowest bits of each byte, so
    // values from 252 to 255 pass as white.
    for (int y = shot.height() * 3 / 100; y < shot.height() * 10 / 100; ++y)
        for (int x = shot.width() * 60 / 100; x < shot.width() * 90 / 100; ++x, ++all)
            white += (shot.Pixel(x, y) & 0xFCFCFCFCu) == 0xFCFCFCFCu;
    EXPECT_GT(white, all * 9 / 10);
    // Half a second has already run since the banner was raised, so this ends past its full time.
    Run(Desktop::Banner::kSeconds);
    EXPECT_FALSE(window_->banner().visible(runtime_.time().time));
}

TEST_F(WindowInput, AClickInTheWindowIsATapWhereItLands) {
    EXPECT_TRUE(Find("Start/Splash/ContinuePanel").activeInHierarchy());
    ToMainScene();
    Click("ProfileCanvas/Page/NewChartButton");
    EXPECT_TRUE(Find("ProfileCanvas/Page/CreateChartPanel").activeInHierarchy());
}

TEST_F(WindowInput, TypedTextWithAccentsAndEmojiGoesIntoTheFocusedFieldAndBackspaceTakesOneCharacter) {
    ToMainScene();
    Click("ProfileCanvas/Page/NewChartButton");
    Click("ProfileCanvas/Page/CreateChartPanel/Card/NameInput");
    auto* field = Find("ProfileCanvas/Page/CreateChartPanel/Card/NameInput").GetComponent<Engine::InputField>();
    ASSERT_TRUE(field && field->isFocused());
    EXPECT_TRUE(SDL_IsTextInputActive());
    Type("Zo\xC3\xAB ");
    Type("\xF0\x9F\x8C\x9F!");
    Run(0.1);
    EXPECT_EQ(field->text(), "Zo\xC3\xAB \xF0\x9F\x8C\x9F!");
    // The two presses take the one-byte "!" and then the four-byte emoji, leaving 5 of the 10
    // bytes. Deleting byte by byte would leave a broken UTF-8 sequence instead.
    Key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
    Key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
    Run(0.1);
    EXPECT_EQ(field->text(), "Zo\xC3\xAB ");
}

TEST_F(WindowInput, EscapeAndTheAndroidBackKeyAreTheBackKey) {
    ToMainScene();
    for (auto [sc, sym] :
         {std::pair{SDL_SCANCODE_ESCAPE, SDLK_ESCAPE}, std::pair{SDL_SCANCODE_AC_BACK, SDLK_AC_BACK}}) {
        Key(sc, sym);
        Run(0.6);
        // The main scene asks before closing.
        EXPECT_TRUE(Find("InfoCanvas/InfoPanel/Card/CloseAppButton").activeInHierarchy()) << SDL_GetScancodeName(sc);
        // The panel must be closed again, or the second key would find it already open and prove
        // nothing.
        Click("InfoCanvas/InfoPanel/Card/OkButton");
        Run(0.6);
        EXPECT_FALSE(Find("InfoCanvas/InfoPanel").activeInHierarchy());
    }
}

TEST_F(WindowInput, ClosingTheWindowQuitsTheAppAndSavesItsSettings) {
    ToMainScene();
    Engine::Settings::SetInt("windowTest", 7);
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    Run(0.1);
    EXPECT_TRUE(runtime_.hasQuit());
    // Reloading first makes the check about what was saved on quitting, not about the value set
    // above.
    Engine::Settings::Reload();
    EXPECT_EQ(Engine::Settings::GetInt("windowTest", 0), 7);
}

TEST_F(WindowInput, AStillScreenIsNotDrawnAgainWhileAnAnimationIsDrawnEveryFrame) {
    // The splash's prompt pulses: drawn at the display's rate.
    std::uint64_t shown = window_->presentedFrames();
    RunLoop(1.0);
    // A low floor for one second, so a slow machine passes, yet well above the 3 frames allowed to
    // a resting screen.
    EXPECT_GE(window_->presentedFrames() - shown, 20u) << "the splash's pulse is not drawn";

    ToMainScene();
    RunLoop(0.5);  // what the last taps started settles
    shown = window_->presentedFrames();
    // Frames run and frames presented are counted apart: the app may wake and run a frame without
    // drawing anything.
    const std::uint64_t frames = runtime_.time().frameCount;
    RunLoop(1.0);
    EXPECT_EQ(window_->presentedFrames(), shown) << "the still chart list was drawn again";
    // The app woke only for its once-a-second reminder check, if at all.
    EXPECT_LE(runtime_.time().frameCount - frames, 3u);

    // A change scheduled for later is drawn when it comes due, and the screen rests again.
    Engine::Object& title = Find("ProfileCanvas/Page/Title");
    auto* text = title.GetComponentInChildren<Engine::Text>(true);
    ASSERT_NE(text, nullptr);
    // Due 0.3 seconds into the one-second loop, which leaves time both to draw the change and to
    // show that drawing stops again.
    text->Invoke(0.3, [text] { text->text = "Later"; });
    RunLoop(1.0);
    EXPECT_EQ(text->text, "Later");
    // The count still starts from before the resting second, which added nothing, so these one to
    // three frames belong to the delayed change.
    EXPECT_GE(window_->presentedFrames() - shown, 1u) << "the delayed change was not drawn";
    EXPECT_LE(window_->presentedFrames() - shown, 3u);

    // An animation is drawn every frame while it runs.
    shown = window_->presentedFrames();
    // One turn lasts as long as the loop below, so the tween is set to repeat and does not come to
    // rest while frames are counted.
    Engine::Tweens::Rotate(title, 360, 1.0f).SetLoops(-1);
    RunLoop(1.0);
    EXPECT_GE(window_->presentedFrames() - shown, 20u) << "a running tween was not drawn";
}

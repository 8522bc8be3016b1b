#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/scenes/Theme.h"
#include "desktop/PngImage.h"
#include "support/TempHome.h"
#include "tests/desktop/VirtualDisplay.h"

using Desktop::PngImage;
using Engine::Color;
namespace Theme = Larkspur::Scenes;

namespace {

const std::string kApp = std::string(LARKSPUR_BINARY_DIR) + "/larkspur";

// A part of a screenshot (fractions of its size, from the top-left) and how much of it should
// be close to a colour.
struct Region {
    const char* what;
    float left, top, right, bottom;
    Color color;
    float atLeast = 0;  // share of the region's pixels within the tolerance of the colour
    float atMost = 1;
    int tolerance = 40;  // per channel, 0..255
    // When set, the colour is read from the screenshot at this point (fractions) instead: for
    // colours the data picks, like a task's.
    float sampleX = -1, sampleY = -1;
};

// Steps up to a screenshot, and what the screenshot must show.
struct Shot {
    const char* name;
    const char* steps;
    std::vector<Region> regions;
};

Color Sample(const PngImage& image, float fx, float fy) {
    const std::uint32_t p = image.Pixel(static_cast<int>(fx * image.width()), static_cast<int>(fy * image.height()));
    return {((p >> 24) & 0xFF) / 255.0f, ((p >> 16) & 0xFF) / 255.0f, ((p >> 8) & 0xFF) / 255.0f, 1};
}

float ShareNear(const PngImage& image, Region r) {
    if (r.sampleX >= 0) r.color = Sample(image, r.sampleX, r.sampleY);
    const int x0 = static_cast<int>(r.left * image.width()), x1 = static_cast<int>(r.right * image.width());
    const int y0 = static_cast<int>(r.top * image.height()), y1 = static_cast<int>(r.bottom * image.height());
    auto channel = [](float v) { return static_cast<int>(std::lround(v * 255)); };
    const int cr = channel(r.color.r), cg = channel(r.color.g), cb = channel(r.color.b);
    long near = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t p = image.Pixel(x, y);
            const int pr = (p >> 24) & 0xFF, pg = (p >> 16) & 0xFF, pb = (p >> 8) & 0xFF;
            ++all;
            if (std::abs(pr - cr) <= r.tolerance && std::abs(pg - cg) <= r.tolerance &&
                std::abs(pb - cb) <= r.tolerance)
                ++near;
        }
    return all ? static_cast<float>(near) / static_cast<float>(all) : 0;
}

int RunCommand(const std::string& command) {
    const int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The app's screens in the window, from the start with one chart of three tasks on disk, in the
// order a script reaches them. Another screen is one more entry.
const std::vector<Shot>& Shots() {
    using T = Theme::Theme;
    static const std::vector<Shot> shots = {
        {"splash",
         "wait 0.4\n",
         {
             {"the star badge", 0.42f, 0.36f, 0.58f, 0.45f, T::star, 0.85f, 1, 50},
             {"the title's letters", 0.22f, 0.545f, 0.78f, 0.605f, T::ink, 0.08f, 0.6f},
             {"the paper around the title", 0.22f, 0.545f, 0.78f, 0.605f, T::background, 0.35f, 0.95f, 8},
             {"the continue prompt", 0.28f, 0.795f, 0.72f, 0.845f, T::primary, 0.06f, 0.6f},
             {"the empty top of the splash", 0.05f, 0.03f, 0.95f, 0.22f, T::background, 0.99f, 1, 4},
         }},
        // Past the first start's set-up guide: the PIN screen, asking for the new PIN again.
        {"pin",
         "tap Start/Splash/ContinuePanel\nwait 2\nexpect ProfileCanvas/Page/Title text \"My Star Charts\"\n"
         "tap SetUpGuide/Panel/Card/CloseButton\nwait 0.4\n"
         "type Login/Panel/PinInput \"1234\"\nwait 0.2\n",
         {
             {"the heading's letters", 0.42f, 0.275f, 0.58f, 0.305f, T::ink, 0.1f, 0.6f},
             {"the line saying what to do", 0.26f, 0.328f, 0.74f, 0.347f, T::ink, 0.04f, 0.5f},
             {"the PIN field", 0.24f, 0.375f, 0.64f, 0.418f, T::surfaceAlt, 0.5f, 1, 12},
             {"the Unlock button", 0.25f, 0.44f, 0.75f, 0.483f, T::primary, 0.6f, 1, 30},
         }},
        {"main",
         "type Login/Panel/PinInput \"1234\"\nwait 0.2\n",
         {
             {"the title's letters", 0.3f, 0.022f, 0.7f, 0.056f, T::ink, 0.06f, 0.6f},
             {"the paper around the title", 0.3f, 0.022f, 0.7f, 0.056f, T::background, 0.35f, 0.95f, 8},
             {"the information button", 0.905f, 0.02f, 0.98f, 0.06f, T::secondary, 0.6f, 1, 30},
             {"the paper above the title", 0.3f, 0.0f, 0.7f, 0.018f, T::background, 0.97f, 1, 4},
             {"the new-chart button", 0.2f, 0.935f, 0.8f, 0.99f, T::primary, 0.6f, 1, 30},
             {"no splash left over", 0.28f, 0.795f, 0.72f, 0.845f, T::primary, 0, 0.001f},
         }},
        {"info",
         "tap ProfileCanvas/Page/InfoButton\nwait 0.6\n",
         {
             // The message runs across the card (it used to wrap at a fifth of it).
             {"the message's first line, right half", 0.5f, 0.458f, 0.85f, 0.48f, T::ink, 0.04f, 0.6f},
             {"the message's rows, left", 0.1f, 0.458f, 0.45f, 0.505f, T::ink, 0.04f, 0.6f},
             {"the card behind the message", 0.1f, 0.52f, 0.5f, 0.535f, T::surface, 0.9f, 1, 8},
             {"the OK button", 0.53f, 0.55f, 0.9f, 0.59f, T::secondary, 0.6f, 1, 30},
             {"no paper outside the card", 0.1f, 0.7f, 0.9f, 0.85f, T::background, 0, 0.02f, 8},
         }},
        // Row 2 is "Tidy my room"; its Wednesday cell sits at about (317, 260) of 540 by 960, and
        // the left edge of its task tile shows the task's colour (a given star is gold).
        {"chart",
         "tap InfoCanvas/InfoPanel/Card/OkButton\nwait 0.5\n"
         "tap name:ProfileButton\nwait 0.5\nexpect StarChartCanvas shown\n",
         {
             {"the chart's title", 0.53f, 0.012f, 0.83f, 0.036f, T::ink, 0.06f, 0.6f},
             {"an empty star cell", 0.555f, 0.255f, 0.62f, 0.285f, {}, 0, 0.05f, 40, 0.03f, 0.27f},
         }},
        {"star-falling",
         "tap StarChartCanvas/GridArea/GridView/Grid/Row2/Star3\nwait 0.3\n",
         {
             {"the cell waiting for its star", 0.555f, 0.255f, 0.62f, 0.285f, {}, 0, 0.05f, 40, 0.03f, 0.27f},
         }},
        {"star-given",
         "wait 3\n",
         {
             {"the cell filled in gold", 0.555f, 0.255f, 0.62f, 0.285f, T::star, 0.3f, 1, 60},
             {"its neighbour still empty", 0.465f, 0.255f, 0.53f, 0.285f, {}, 0, 0.05f, 40, 0.03f, 0.27f},
         }},
        {"reminders",
         "tap StarChartCanvas/TopBar/BackButton\nwait 0.5\n"
         "tap NavBar/Bar/ToggleButton\nwait 0.4\ntap NavBar/Bar/SettingsButton\nwait 0.5\n"
         "tap SettingsCanvas/Page/RemindersButton\nwait 0.5\n"
         "tap SettingsCanvas/ReminderPanel/Card/DayDropdown\nwait 0.3\n",
         {
             // The open list over the sliders: solid rows of the week, the chosen one marked (the
             // card taller by the line of where reminders come from and "Add to my calendar").
             {"the chosen day's row", 0.4f, 0.366f, 0.75f, 0.406f, T::surfaceAlt, 0.6f, 1, 12},
             {"the list's rows", 0.6f, 0.451f, 0.75f, 0.691f, T::surface, 0.95f, 1, 8},
             {"the days' names", 0.4f, 0.421f, 0.55f, 0.701f, T::ink, 0.03f, 0.5f},
             {"no slider drawn over the list", 0.4f, 0.421f, 0.75f, 0.701f, T::secondary, 0, 0.001f},
         }},
    };
    return shots;
}

}  // namespace

TEST(WindowScript, TheScreensShowWhatTheLayoutPlacesWhereItPlacesIt) {
    TestSupport::VirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "Xvfb is not installed (or would not start): the window cannot be tested";
    TestSupport::TempHome home;
    std::filesystem::copy(std::string(LARKSPUR_SOURCE_DIR) + "/tests/e2e/charts.home", home.path() / "app",
                          std::filesystem::copy_options::recursive);
    const auto shots = home.path() / "shots";
    std::string script = "# the app in the window, screen by screen\n";
    for (const Shot& s : Shots()) script += std::string(s.steps) + "screenshot " + (shots / s.name).string() + ".png\n";
    script += "quit\n";
    const auto scriptFile = home.path() / "window.lark";
    std::ofstream(scriptFile) << script;
    const auto log = home.path() / "run.log";
    const int rc = RunCommand("DISPLAY=" + display.display() + " SDL_AUDIODRIVER=dummy " + kApp + " --script " +
                              scriptFile.string() + " --home " + (home.path() / "app").string() + " > " + log.string() +
                              " 2>&1");
    ASSERT_EQ(rc, 0) << ReadFile(log);
    // A healthy run says nothing on the terminal: the log is in its file.
    EXPECT_EQ(ReadFile(log), "");
    // LARKSPUR_KEEP_SHOTS=DIR keeps the screenshots for a look.
    if (const char* keep = std::getenv("LARKSPUR_KEEP_SHOTS"))
        std::filesystem::copy(
            shots, keep, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    for (const Shot& s : Shots()) {
        std::string error;
        auto image = PngImage::Read(shots / (std::string(s.name) + ".png"), &error);
        ASSERT_TRUE(image) << s.name << ": " << error;
        // Portrait at the logical aspect, at any density.
        EXPECT_NEAR(static_cast<float>(image->height()) / static_cast<float>(image->width()), 960.0f / 540.0f, 0.01f);
        for (const Region& r : s.regions) {
            const float share = ShareNear(*image, r);
            EXPECT_GE(share, r.atLeast) << s.name << ": " << r.what;
            EXPECT_LE(share, r.atMost) << s.name << ": " << r.what;
        }
    }
}

TEST(WindowScript, WithoutADisplayTheAppSaysSoAndPointsToHeadless) {
    TestSupport::TempHome home;
    const auto log = home.path() / "run.log";
    const int rc = RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + kApp + " --home " +
                              (home.path() / "app").string() + " > " + log.string() + " 2>&1");
    EXPECT_EQ(rc, 1);
    const std::string out = ReadFile(log);
    EXPECT_NE(out.find("no display"), std::string::npos) << out;
    EXPECT_NE(out.find("--headless"), std::string::npos) << out;
}

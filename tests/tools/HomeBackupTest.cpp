// The whole home as one file on the desktop: larkspur-data export and import, and Settings'
// "Export the home" (into the documents folder) and "Import a home" (through the desktop's file
// chooser) in the app. A damaged or foreign file, or a home the app holds, changes nothing.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/store/HomeLock.h"
#include "support/Spawn.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

const std::string kTool = std::string(LARKSPUR_BINARY_DIR) + "/tools/larkspur-data";
const std::string kApp = std::string(LARKSPUR_BINARY_DIR) + "/larkspur";

using Ran = TestSupport::ShellRun;
using TestSupport::Shell;

using TestSupport::Quoted;

using TestSupport::ReadBytes;

// Creates the parent folders and replaces an existing file. The stream is a temporary, so the
// bytes are flushed and the file closed before the caller starts a program that reads it.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Every file of a home, path to content (the log and the lock apart, which every run writes).
std::map<std::string, std::string> Files(const fs::path& home) {
    // Sorted by path, so two snapshots compare equal whatever order the directory is walked in.
    std::map<std::string, std::string> files;
    // The directory iterator throws on a missing path; a home that is not there counts as having
    // no files.
    if (!fs::exists(home)) return files;
    for (const auto& e : fs::recursive_directory_iterator(home))
        if (e.is_regular_file() && e.path().filename() != "Player.log" && e.path().filename() != "larkspur.lock")
            files[e.path().lexically_relative(home).string()] = ReadBytes(e.path());
    return files;
}

class HomeBackup : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test changes its own copy, and the sample home in the source tree stays as it is.
        // The recursive option is needed to bring the data folders along.
        fs::copy(fs::path(LARKSPUR_SOURCE_DIR) / "tests/e2e/charts.home", home.path(), fs::copy_options::recursive);
    }

    // The home is a parameter because one test imports into a second home.
    Ran Tool(const fs::path& on, const std::string& args) const {
        return Shell(Quoted(kTool) + " --home " + Quoted(on) + " " + args + " </dev/null");
    }

    // An archive of the home as export makes it.
    std::string Archive() const {
        // The archive file stays in the home, so a test that compares snapshots must take the
        // first one after calling this.
        const fs::path file = home.path() / "archive.json";
        EXPECT_EQ(Tool(home.path(), "export " + Quoted(file)).status, 0);
        return ReadBytes(file);
    }

    TestSupport::TempHome home;
};

TEST_F(HomeBackup, ExportAndImportCarryTheWholeHomeToAnotherOne) {
    const fs::path file = home.path() / "out" / "backup.json";
    fs::create_directories(file.parent_path());
    const Ran exported = Tool(home.path(), "export " + Quoted(file));
    ASSERT_EQ(exported.status, 0) << exported.out;
    EXPECT_EQ(exported.out, fs::absolute(file).string() + "\n");
    // By now the first export lies inside the home, so equal bytes also show that it was not
    // picked up into the archive.
    EXPECT_EQ(Tool(home.path(), "export -").out, ReadBytes(file)) << "export - writes the same archive";

    // Into a home that does not exist yet (a new computer): it is made.
    const fs::path other = home.path() / "other";
    const Ran imported = Tool(other, "import " + Quoted(file));
    ASSERT_EQ(imported.status, 0) << imported.out;
    // Compared byte for byte: an import that parsed and rewrote the JSON with other spacing would
    // fail.
    for (const char* f : {"data/1/data.json", "data/manage/data.json", "settings.json"})
        EXPECT_EQ(ReadBytes(other / f), ReadBytes(home.path() / f)) << f;
    EXPECT_EQ(Tool(other, "list").out, Tool(home.path(), "list").out);
    // The backup beside each save file, as a save leaves one.
    EXPECT_EQ(ReadBytes(other / "data/1/data.json.bak"), ReadBytes(home.path() / "data/1/data.json"));
}

TEST_F(HomeBackup, ADamagedOrForeignFileChangesNothing) {
    const std::string archive = Archive();
    nlohmann::json renamed = nlohmann::json::parse(archive);
    // Each entry under "files" is a string holding a file's text, so a chart is JSON inside a JSON
    // string.
    const std::string chart = renamed["files"]["data/1/data.json"];
    // Changes one entry in a copy of the good archive, so a refusal can only come from that entry.
    auto with = [&](const std::string& name, const nlohmann::json& value) {
        nlohmann::json a = renamed;
        a["files"][name] = value;
        return a.dump();
    };
    // The cases go from unreadable as a whole, through a wrong or missing format mark, to a
    // well-formed archive with a single bad entry.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut short", archive.substr(0, archive.size() / 2)},
        {"not JSON at all", "%PDF-1.4 a printed chart"},
        {"another program's JSON", R"({"files": {"data/1/data.json": "{}"}, "version": 3})"},
        {"a later version",
         [&] {
             // Only the version number differs from the good archive, and the lambda is called on
             // the spot to give the string.
             nlohmann::json a = renamed;
             a["larkspurHome"] = 2;
             return a.dump();
         }()},
        {"a damaged chart", with("data/1/data.json", chart.substr(0, chart.size() / 3))},
        {"a name outside the home", with("data/1/../../../evil.json", chart)},
        {"a chart that is not text", with("data/2/data.json", 42)},
        {"no charts", R"({"larkspurHome": 1, "files": {"settings.json": "{}"}})"},
    };
    // Taken once for all cases: each must leave the home equal to this, so no case can lean on
    // what an earlier one did.
    const auto before = Files(home.path());
    for (const auto& c : cases) {
        // Placed beside the home, not in it, so the import file does not count as a change. For a
        // home at /tmp/x it is /tmp/x-import.json.
        const fs::path file = home.path().parent_path() / (home.path().filename().string() + "-import.json");
        WriteBytes(file, c.bytes);
        const Ran run = Tool(home.path(), "import " + Quoted(file));
        fs::remove(file);
        EXPECT_EQ(run.status, 1) << c.what << ": " << run.out;
        EXPECT_NE(run.out.find("Nothing was changed."), std::string::npos) << c.what << ": " << run.out;
        // EXPECT_TRUE on the comparison keeps a failure from printing the contents of both homes.
        EXPECT_TRUE(Files(home.path()) == before) << c.what << " changed the home";
    }
    // From the home, data/1 followed by three steps up ends in the home's parent, so this is where
    // the outside name would have landed.
    EXPECT_FALSE(fs::exists(home.path().parent_path() / "evil.json"));
    EXPECT_EQ(Tool(home.path(), "import " + Quoted(home.path() / "missing.json")).status, 1);
}

TEST_F(HomeBackup, ImportLeavesAHomeTheAppHoldsAsItIs) {
    nlohmann::json a = nlohmann::json::parse(Archive());
    std::string chart = a["files"]["data/1/data.json"];
    // 5 is the length of "Mia" with its quotes. If the chart lacked the name, replace would throw
    // on the npos position and the test would fail here.
    chart.replace(chart.find("\"Mia\""), 5, "\"Noa\"");
    a["files"]["data/1/data.json"] = chart;
    const fs::path file = home.path() / "noa.json";
    WriteBytes(file, a.dump());
    // noa.json lies in the home too, so the snapshot has to follow its writing.
    const auto before = Files(home.path());
    {
        // The test process takes the lock in the app's place; the tool runs as another process and
        // finds it held until the block ends.
        auto held = Engine::HomeLock::Acquire(home.path());
        ASSERT_TRUE(held.lock.held()) << held.error;
        const Ran run = Tool(home.path(), "import " + Quoted(file));
        // A held home has its own status, 3, apart from the 1 for an archive that is refused.
        EXPECT_EQ(run.status, 3) << run.out;
        EXPECT_TRUE(Files(home.path()) == before) << "the import changed a home the app holds";
    }
    // The same command on the same file now succeeds, which shows that the lock alone caused the
    // refusal.
    const Ran run = Tool(home.path(), "import " + Quoted(file));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(ReadBytes(home.path() / "data/1/data.json").find("\"Noa\""), std::string::npos);
}

// The app's Settings: the export lands in Documents/Larkspur under the day's date and the parent
// is told where; the import asks the desktop's file chooser (here a zenity that answers with a
// file, as a person's choice comes back) and the app starts again on the chosen home.
TEST_F(HomeBackup, SettingsExportsIntoTheDocumentsFolderAndImportsTheFileChosen) {
    const fs::path user = home.path() / "user", bin = home.path() / "bin";
    fs::create_directories(user);
    nlohmann::json a = nlohmann::json::parse(Archive());
    std::string chart = a["files"]["data/1/data.json"];
    // The changed name tells the two homes apart later: "Mia" is the state before the import,
    // "Noa" the one after.
    chart.replace(chart.find("\"Mia\""), 5, "\"Noa\"");
    a["files"]["data/1/data.json"] = chart;
    const fs::path chosen = user / "Downloads" / "larkspur-home.json";
    WriteBytes(chosen, a.dump());
    WriteBytes(bin / "zenity", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (home.path() / "zenity-args").string() +
                                   "'\necho '" + chosen.string() + "'\n");
    // Without the execute permission the PATH search would pass over the script.
    fs::permissions(bin / "zenity", fs::perms::owner_all);
    const fs::path script = home.path() / "backup.lark";
    // The export is tapped before the import, and the checks at the end rely on that order. The
    // splash expected after the import is the app starting again.
    WriteBytes(script,
               "wait 0.5\ntap Start/Splash/ContinuePanel\nwait 2\ntap SetUpGuide/Panel/Card/CloseButton\nwait 0.4\n"
               "type Login/Panel/PinInput \"1234\"\ntype Login/Panel/PinInput \"1234\"\n"
               "tap NavBar/Bar/ToggleButton\nwait 0.4\ntap NavBar/Bar/SettingsButton\nwait 0.3\n"
               "tap SettingsCanvas/Page/ExportButton\nwait 0.5\n"
               "expect InfoCanvas/InfoPanel/Card/Header text \"Export the home\"\n"
               "tap InfoCanvas/InfoPanel/Card/OkButton\nwait 0.5\n"
               "tap SettingsCanvas/Page/ImportButton\nwait 1\nexpect Start/Splash shown\nquit\n");
    // HOME and the config folder point into the test's own directory, so the export cannot reach
    // the real documents folder. bin comes first in PATH so that its zenity is found before an
    // installed one, and the shell expands "$PATH" for the rest.
    const std::string env = "HOME=" + Quoted(user) + " XDG_CONFIG_HOME=" + Quoted(user / ".config") +
                            " PATH=" + Quoted(bin) + ":\"$PATH\" ";
    const Ran run = Shell(env + Quoted(kApp) + " --headless --home " + Quoted(home.path()) + " --script " +
                          Quoted(script) + " </dev/null");
    ASSERT_EQ(run.status, 0) << run.out;

    std::vector<fs::path> exported;
    // A missing folder leaves the list empty, so the size check reports it instead of the iterator
    // throwing.
    if (fs::exists(user / "Documents" / "Larkspur"))
        for (const auto& e : fs::directory_iterator(user / "Documents" / "Larkspur")) exported.push_back(e.path());
    ASSERT_EQ(exported.size(), 1u) << "one archive in Documents/Larkspur";
    const std::string name = exported[0].filename().string();
    // Only the start is compared, since the rest of the name depends on the day of the run.
    EXPECT_EQ(name.rfind("larkspur-home ", 0), 0u) << name;
    const std::string exportedChart = nlohmann::json::parse(ReadBytes(exported[0]))["files"]["data/1/data.json"];
    EXPECT_NE(exportedChart.find("\"Mia\""), std::string::npos) << "the export holds the chart as it was";
    EXPECT_NE(ReadBytes(home.path() / "data/1/data.json").find("\"Noa\""), std::string::npos)
        << "the chosen home was not imported";
    EXPECT_NE(ReadBytes(home.path() / "zenity-args").find("--file-selection"), std::string::npos);
}

}  // namespace

/*
 * Runs the larkspur-data tool against a home on disk and checks its exit status, both output
 * streams and the bytes it leaves behind. The fixture saves records through the app's own
 * FileDataHandler, then damages some of the files, so each test starts with the same mix of good,
 * broken, empty and missing saves. A test may change that home further before it calls Tool, which
 * hands back status, out and err. Expected rows are built from the same stamp and counts the
 * fixture saved, so a change in SetUp has to be carried into the tests.
 */
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PackedDate.h"
#include "app/persistence/PersistenceConfig.h"
#include "engine/store/HomeLock.h"
#include "engine/store/RecordSerializer.h"
#include "support/TempHome.h"
#include "tests/tools/DataToolTest.h"

namespace {

namespace fs = std::filesystem;
using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::DataPersistence::PackedDate;
using Larkspur::DataPersistence::PersistenceConfig;
using Larkspur::Tasks::Task;

using TestSupport::ReadBytes;
using TestSupport::ToolRun;

// The stream is a temporary, so it is flushed and closed before the function returns and a tool
// started next sees the complete bytes. Whatever the file held before is replaced, and an empty
// string leaves a file of length zero.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A final newline adds no empty entry, so "a\nb\n" gives two lines and empty text gives none; a
// blank line in the middle is kept.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A family's home as the app leaves it, plus the damage a tool must cope with.
class LarkspurData : public TestSupport::DataToolTest {
protected:
    // Each save comes before its damage, since a later Save would write a good file again. The row
    // counts differ from what a damaged file could give: the 2 rows of Ben can only be read from
    // the backup.
    void SetUp() override {
        handler.Save(Record("manage", "manage", 0, 17), "manage");
        handler.Save(Record("1", "Ann", 3, 0), "1");
        handler.Save(Record("2", "Ben", 2, 0), "2");
        WriteBytes(SaveFile("2"), "{\"profileName\": ");  // damaged, good backup
        handler.Save(Record("3", "Cas", 1, 0), "3");
        WriteBytes(SaveFile("3"), "");  // empty save file, good backup
        handler.Save(Record("4", "Dot", 1, 0), "4");
        fs::remove(SaveFile("4"));  // only the backup is left
        WriteBytes(home.data() / "Player.log", "[info] started\n");
    }

    // The tasks are default-constructed, because only their number matters: rows and catalogue
    // come back as the last two columns of the listing, so (3, 0) is printed as "3\t0".
    AppData Record(const std::string& id, const std::string& name, int rows, int catalogue) {
        AppData data;
        data.profileId = id;
        data.profileName = name;
        data.lastUpdated = stamp;
        data.addedTasksList = std::make_shared<std::vector<Task>>(rows);
        data.createdTasksList = std::make_shared<std::vector<Task>>(catalogue);
        return data;
    }

    fs::path SaveFile(const std::string& id) const { return home.data() / id / PersistenceConfig::kSaveFileName; }
    // The suffix is added to the string, as joining it with / would make it a file inside a
    // directory named after the save file.
    fs::path Backup(const std::string& id) const { return fs::path(SaveFile(id).string() + ".bak"); }
};

TEST_F(LarkspurData, WhereNamesTheHomeTheDataDirectoryAndTheSaveFile) {
    const ToolRun run = Tool("where");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "home=" + home.path().string() + "\ndata=" + home.data().string() +
                           "\nfile=" + std::string(PersistenceConfig::kSaveFileName) + "\n");
}

// Listing loads each record, so the damaged, empty and missing saves are restored from their
// backups and still exit with 0. Those rows show the backup's values, and the warnings go to
// standard error, apart from the rows.
TEST_F(LarkspurData, ListShowsTheProfilesTheAppWouldLoadInListingOrder) {
    const ToolRun run = Tool("list");
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> expected;
    const std::string when = PackedDate::Format(stamp);
    // Directory order is not specified, so the expected rows are collected by walking the same
    // directory. Player.log lies there too and matches no id, so a row for it would make the
    // comparison fail.
    for (const auto& e : fs::directory_iterator(home.data())) {
        const std::string id = e.path().filename().string();
        if (id == "manage") expected.push_back("manage\tmanage\t" + when + "\t0\t17");
        if (id == "1") expected.push_back("1\tAnn\t" + when + "\t3\t0");
        if (id == "2") expected.push_back("2\tBen\t" + when + "\t2\t0");  // rolled back
        if (id == "3") expected.push_back("3\tCas\t" + when + "\t1\t0");  // empty: rolled back
        if (id == "4") expected.push_back("4\tDot\t" + when + "\t1\t0");  // missing: rolled back
    }
    EXPECT_EQ(Lines(run.out), expected);
    EXPECT_NE(run.err.find("[warning] Had to roll back to backup file at: " + Backup("2").string()), std::string::npos)
        << run.err;
    for (const char* id : {"3", "4"})
        EXPECT_NE(run.err.find("[warning] Had to roll back to backup file at: " + Backup(id).string()),
                  std::string::npos)
            << run.err;
}

TEST_F(LarkspurData, ShowRollsBackADamagedFileAndPrintsTheBackupsRecord) {
    // Read before the tool runs, so that both the printed record and the restored save file are
    // compared with the backup as it was.
    const std::string backup = ReadBytes(Backup("2"));
    const ToolRun run = Tool("show 2");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, backup + "\n");
    EXPECT_EQ(ReadBytes(SaveFile("2")), backup);
    EXPECT_NE(run.err.find("[warning] Failed to load data file. Attempting to roll back."), std::string::npos);
    EXPECT_NE(run.err.find("[warning] Had to roll back to backup file at: "), std::string::npos);

    // An intact record goes through the same command without a word on standard error, which shows
    // that the warnings above belong to the roll back.
    const ToolRun good = Tool("show 1");
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.out, ReadBytes(SaveFile("1")) + "\n");
    EXPECT_EQ(good.err, "");
}

TEST_F(LarkspurData, ShowOfWhatDoesNotLoadFails) {
    // An empty save file and a directory of nothing, neither with a backup to roll back to.
    fs::remove(Backup("3"));
    fs::remove(Backup("4"));
    // Profile 9 has no directory at all, and "../data" is a path instead of a plain id. In each
    // case standard output must stay empty, so a caller that reads it gets no partial record.
    for (const char* id : {"3", "4", "9", "../data"}) {
        const ToolRun run = Tool(std::string("show '") + id + "'");
        EXPECT_EQ(run.status, 1) << id;
        EXPECT_EQ(run.out, "") << id;
        EXPECT_NE(run.err.find(std::string("No record could be loaded for profile: ") + id), std::string::npos)
            << run.err;
    }
}

TEST_F(LarkspurData, CheckReportsEveryFileThatDoesNotReadAndChangesNothing) {
    const std::string damaged = ReadBytes(SaveFile("2"));
    const ToolRun run = Tool("check");
    EXPECT_EQ(run.status, 1);
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    // The path must open the line and be followed by a tab, so a longer path that merely begins
    // the same way does not count. Only part of the reason is compared.
    auto reported = [&](const fs::path& file, const std::string& why) {
        for (const auto& l : lines)
            if (l.rfind(file.string() + "\t", 0) == 0 && l.find(why) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(reported(SaveFile("2"), "parse error")) << run.out;
    EXPECT_TRUE(reported(SaveFile("3"), "empty")) << run.out;
    EXPECT_TRUE(reported(SaveFile("4"), "missing")) << run.out;
    // The backup of 2 is good, yet the damaged bytes are still there: check reports and does not
    // roll back.
    EXPECT_EQ(ReadBytes(SaveFile("2")), damaged);

    // The whole directories go, since one left without its save file would be reported as missing,
    // as 4 was.
    fs::remove_all(home.data() / "2");
    fs::remove_all(home.data() / "3");
    fs::remove_all(home.data() / "4");
    const ToolRun clean = Tool("check");
    EXPECT_EQ(clean.status, 0) << clean.out;
    EXPECT_EQ(clean.out, "");
}

// Ids, names and directory names come from files: printed with their control characters
// escaped, a name holding a newline cannot forge a line of the listing.
TEST_F(LarkspurData, IdsAndNamesArePrintedEscapedAndDirectoriesThatAreNoProfileAreReportedNotListed) {
    fs::remove_all(home.data() / "2");
    fs::remove_all(home.data() / "3");
    fs::remove_all(home.data() / "4");
    // Printed raw, this name would end the line after "Eve" and begin another that looks like a
    // row for profile 9.
    handler.Save(Record("5", "Eve\n9\tMallory\t2024-03-15 12:00:00\t0\t0", 1, 0), "5");
    handler.Save(Record("6",
                        "\x1b]0;owned\x07"
                        "Fay",
                        1, 0),
                 "6");
    // A good save file is copied in, so the name alone can be the reason for leaving this
    // directory out. The link named 8 likewise leads to a record that would load if it were
    // followed.
    const std::string oddName = "7\n[error] forged";
    fs::create_directories(home.data() / oddName);
    fs::copy_file(SaveFile("1"), home.data() / oddName / PersistenceConfig::kSaveFileName);
    const fs::path outside = home.path() / "elsewhere";
    fs::create_directories(outside);
    fs::copy_file(SaveFile("1"), outside / PersistenceConfig::kSaveFileName);
    fs::create_directory_symlink(outside, home.data() / "8");

    const ToolRun list = Tool("list");
    EXPECT_EQ(list.status, 0) << list.err;
    std::vector<std::string> ids;
    for (const std::string& line : Lines(list.out)) {
        ids.push_back(line.substr(0, line.find('\t')));
        // Five columns make four tabs; a raw tab inside a name would raise the count.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 4) << line;
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "5", "6", "manage"})) << list.out;
    // The doubled backslashes stand for a printed backslash and letter, while the last \t is the
    // real tab that ends the name column.
    EXPECT_NE(list.out.find("5\tEve\\n9\\tMallory\\t2024-03-15 12:00:00\\t0\\t0\t"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("6\t\\x1b]0;owned\\x07Fay\t"), std::string::npos) << list.out;
    EXPECT_NE(list.err.find("its name is not a profile id: 7\\n[error] forged"), std::string::npos) << list.err;
    EXPECT_EQ(list.err.find("\n[error] forged"), std::string::npos) << list.err;

    // The status is 1 although the remaining records read well, because the two skipped
    // directories are findings too.
    const ToolRun check = Tool("check");
    EXPECT_EQ(check.status, 1);
    std::vector<std::string> reported = Lines(check.out);
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported, (std::vector<std::string>{(home.data() / "7\\n[error] forged").string() +
                                                      "\tthe name is not a profile id; the app skips this directory",
                                                  (home.data() / "8").string() + "\ta symbolic link, not followed"}))
        << check.out;
    const ToolRun show = Tool("show 5");
    EXPECT_EQ(show.out.find("Eve\n"), std::string::npos) << "show writes the record as JSON, which escapes it";
    EXPECT_NE(show.out.find("Eve\\n9"), std::string::npos) << show.out;
}

TEST_F(LarkspurData, CommandsThatMayWriteWaitForNoAppHoldingTheHome) {
    // The test process itself takes the lock, playing the part of a running app. The tool must
    // then stop with 3 before it prints or restores anything.
    auto held = Engine::HomeLock::Acquire(home.path());
    ASSERT_TRUE(held.lock.held()) << held.error;
    const std::string damaged = ReadBytes(SaveFile("2"));
    for (const char* command : {"list", "show 2"}) {
        const ToolRun run = Tool(command);
        EXPECT_EQ(run.status, 3) << command;
        EXPECT_EQ(run.out, "") << command;
        EXPECT_EQ(run.err, "larkspur-data: Larkspur is already running on this home: " + home.path().string() + "\n")
            << command;
    }
    EXPECT_EQ(ReadBytes(SaveFile("2")), damaged) << "nothing was rolled back under the app";
    // Reading only: no lock needed.
    EXPECT_EQ(Tool("check").status, 1);
    EXPECT_EQ(Tool("where").status, 0);

    // With the lock released the same command succeeds and the file changes, so the lock alone had
    // held it back.
    held.lock.Release();
    EXPECT_EQ(Tool("show 2").status, 0);
    EXPECT_NE(ReadBytes(SaveFile("2")), damaged);
}

// Status 2 marks a command line that was not understood, and the usage goes to standard error.
TEST_F(LarkspurData, UnknownCommandsPrintTheUsage) {
    const ToolRun run = Tool("frobnicate");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage: larkspur-data"), std::string::npos);
}

}  // namespace

/*
 * Checks that HomeArchive::Export turns a home directory into one JSON text and that Import either
 * restores this text into another home or refuses it and leaves that home as it was. Each test
 * works in its own TempHome directories, which SeedCharts fills from the charts.home fixture. Data
 * goes from the files of one home through the archive string into a second home, and the files are
 * then compared byte for byte. The tests on damaged input start from a good archive and change one
 * thing in it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/persistence/FileDataHandler.h"
#include "app/persistence/HomeArchive.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::DataPersistence::HomeArchive;

// Binary mode keeps line endings as they are, so comparisons are exact. A file that cannot be
// opened reads as an empty string, the same as an empty file.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// An output stream does not create directories, so the parents come first. The temporary stream
// closes at the end of its statement, so the text is in the file when this returns.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Every file of a home, by its path inside it.
std::map<std::string, std::string> Snapshot(const fs::path& home) {
    std::map<std::string, std::string> files;
    // Directories themselves are not recorded, so two homes that differ only in an empty directory
    // have equal snapshots.
    for (const auto& e : fs::recursive_directory_iterator(home))
        if (e.is_regular_file()) files[fs::relative(e.path(), home).string()] = Read(e.path());
    return files;
}

// A home of one chart of three tasks, its settings and a log.
void SeedCharts(const fs::path& home) {
    fs::copy(std::string(LARKSPUR_SOURCE_DIR) + "/tests/e2e/charts.home", home, fs::copy_options::recursive);
    // The log is written on top of the fixture so that the tests can see the export leave it out.
    Write(home / "data" / "Player.log", "[info] an earlier start\n");
}

TEST(HomeArchive, AHomeExportedAndImportedElsewhereReadsTheSame) {
    TestSupport::TempHome from;
    SeedCharts(from.path());
    const std::string archive = HomeArchive::Export(from.path()).value();

    TestSupport::TempHome to;
    // What the other device had before is replaced, its log kept.
    Write(to.data() / "7" / "data.json", Read(from.data() / "1" / "data.json"));
    Write(to.data() / "Player.log", "[info] the other device\n");
    const auto imported = HomeArchive::Import(archive, to.path());
    ASSERT_TRUE(imported) << imported.reason();

    // Goes through the exported home only, so a file that exists only in the receiving home, such
    // as a backup, does not fail here. The log is skipped because each home keeps its own.
    for (const auto& [name, text] : Snapshot(from.path())) {
        if (name == "data/Player.log") continue;
        EXPECT_EQ(Read(to.path() / name), text) << name;
    }
    EXPECT_FALSE(fs::exists(to.data() / "7")) << "a chart the archive does not hold stayed";
    EXPECT_EQ(Read(to.data() / "Player.log"), "[info] the other device\n");
    // A finished import must leave no data.import entry behind in the home.
    EXPECT_FALSE(fs::exists(to.path() / "data.import"));
    // Each chart reads with the app's own reader, and has a backup as a save leaves one.
    FileDataHandler reader(to.data(), "data.json", false);
    auto chart = reader.Load("1", false);
    ASSERT_TRUE(chart);
    EXPECT_EQ(Read(to.data() / "1" / "data.json.bak"), Read(to.data() / "1" / "data.json"));
    // The archive lists the home's own files only.
    const auto parsed = nlohmann::json::parse(archive);
    EXPECT_EQ(parsed["larkspurHome"], 1);
    EXPECT_FALSE(parsed["files"].contains("data/Player.log"));
    EXPECT_TRUE(parsed["files"].contains("settings.json"));
}

// A profile directory, or the data directory, that is a link to charts elsewhere is not exported.
TEST(HomeArchive, WhatALinkInTheHomePointsAtIsNotExported) {
    TestSupport::TempHome from, elsewhere;
    SeedCharts(from.path());
    SeedCharts(elsewhere.path());
    // The link leads to a real, readable chart under a name the seeded home does not use. If
    // data/8/data.json were in the archive, it could only have come through the link.
    fs::create_directory_symlink(elsewhere.data() / "1", from.data() / "8");
    EXPECT_FALSE(nlohmann::json::parse(HomeArchive::Export(from.path()).value())["files"].contains("data/8/data.json"));
    // Removing a link removes the link and not what it points at. The data directory must then go
    // completely, because the next link takes its name.
    fs::remove(from.data() / "8");
    fs::remove_all(from.data());
    fs::create_directory_symlink(elsewhere.data(), from.data());
    EXPECT_FALSE(nlohmann::json::parse(HomeArchive::Export(from.path()).value())["files"].contains("data/1/data.json"));
}

TEST(HomeArchive, ADamagedOrForeignFileChangesNothing) {
    TestSupport::TempHome from;
    SeedCharts(from.path());
    const auto good = nlohmann::json::parse(HomeArchive::Export(from.path()).value());
    // Copies the good archive and sets one entry, which replaces a file of that name or adds a new
    // one. The value is JSON rather than a string so that a case can also put a number where text
    // belongs.
    auto with = [&](const std::string& name, nlohmann::json value) {
        auto a = good;
        a["files"][name] = std::move(value);
        return a.dump();
    };
    auto settingsOnly = [&] {
        auto a = good;
        // A list holding one pair whose first part is a string becomes an object with that one
        // key, so the settings are the only file left.
        a["files"] = {{"settings.json", good["files"]["settings.json"]}};
        return a.dump();
    };
    const std::string chart = good["files"]["data/1/data.json"];
    auto versioned = good;
    versioned["larkspurHome"] = 2;
    // Each case differs from the good archive in one respect, so a refusal points at that respect.
    // The damaged second chart comes with an intact first one: an import that wrote charts as it
    // checked them would already have changed the home.
    const struct {
        const char* what;
        std::string archive;
    } cases[] = {
        {"not JSON", "this is not a home"},
        {"cut short", good.dump().substr(0, good.dump().size() / 2)},
        {"another version", versioned.dump()},
        {"a chart cut short", with("data/1/data.json", chart.substr(0, chart.size() / 2))},
        {"a chart of the wrong shape", with("data/1/data.json", "[1, 2, 3]")},
        {"a second chart damaged", with("data/2/data.json", "{\"profileId\": ")},
        {"a name outside the home", with("data/../../outside.json", chart)},
        {"a name that is no profile file", with("data/1/notes.txt", "hello")},
        {"settings that are not an object", with("settings.json", "[]")},
        {"a file that is not text", with("data/1/data.json", 42)},
        {"no save files at all", settingsOnly()},
    };
    for (const auto& c : cases) {
        TestSupport::TempHome to;
        SeedCharts(to.path());
        // The archive was made from the same fixture, so importing it over an untouched copy could
        // write files without any visible difference. This other content for chart 1 makes even a
        // partial import show.
        Write(to.data() / "1" / "data.json", "{\"profileId\": \"1\", \"profileName\": \"Kept\"}");
        const auto before = Snapshot(to.path());
        EXPECT_FALSE(HomeArchive::Import(c.archive, to.path())) << c.what;
        // Compared inside EXPECT_TRUE so that a failure prints the case and not the contents of
        // both homes.
        EXPECT_TRUE(Snapshot(to.path()) == before) << c.what << ": the home changed";
        EXPECT_FALSE(fs::exists(to.path() / "outside.json")) << c.what;
    }
}

}  // namespace

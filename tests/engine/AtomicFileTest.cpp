#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "engine/store/AtomicFile.h"
#include "engine/store/DirectoryHandle.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;
using Engine::AtomicFile;

TEST(AtomicFileDirectory, IdentifiesRegularFilesFromTheOpenDirectoryAsByPath) {
    TestSupport::TempHome home;
    const fs::path dir = home.data();
    fs::create_directories(dir / "1");
    AtomicFile::Write(dir / "1" / "data.json", "{}");
    fs::create_directories(dir / "2" / "data.json");  // a directory where the file would be
    fs::create_symlink(dir / "1" / "data.json", dir / "link.json");

    const AtomicFile::Directory open(dir);
    ASSERT_TRUE(open.isOpen());
    const auto byPath = AtomicFile::Identify(dir / "1" / "data.json");
    ASSERT_TRUE(byPath);
    EXPECT_EQ(open.Identify("1/data.json"), byPath);
    EXPECT_FALSE(open.Identify("3/data.json")) << "missing";
    EXPECT_FALSE(open.Identify("2/data.json")) << "a directory";
    EXPECT_FALSE(open.Identify("link.json")) << "a symbolic link is not followed";

    // A directory that cannot be opened still answers, by path.
    const AtomicFile::Directory missing(dir / "nowhere");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_FALSE(missing.Identify("1/data.json"));
}

namespace {
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

// A directory held open and then swapped for a link to somewhere else (as another program could,
// between a check and the work): the writes (temp file, rename, stale temps removed) and the
// removals done from the handle stay in the directory that was opened; the link's target is left
// as it was. The directory that is a link in the first place is not opened at all.
TEST(DirectoryHandle, WorkFromAnOpenDirectoryStaysThereWhenItsPathBecomesALink) {
    TestSupport::TempHome home;
    const fs::path dir = home.data() / "1", moved = home.data() / "1.moved", outside = home.path() / "outside";
    fs::create_directories(dir / "old");
    fs::create_directories(outside / "old");
    std::ofstream(dir / "old" / "f") << "mine";
    std::ofstream(outside / "old" / "f") << "kept";
    std::ofstream(outside / "data.json") << "kept";
    // A temp file of a process long gone, in each.
    std::ofstream(dir / ".data.json.tmp.999999999.0") << "stale";
    std::ofstream(dir / ".data.json.bak.tmp.999999999.0") << "stale";
    std::ofstream(outside / ".data.json.tmp.999999999.0") << "kept";

    const Engine::DirectoryHandle open = Engine::DirectoryHandle::Open(dir);
    fs::rename(dir, moved);
    fs::create_directory_symlink(outside, dir);

    // Two files written from one handle, as a save writes the file and its backup.
    AtomicFile::Write(open, "data.json", "{\"new\":1}");
    AtomicFile::Write(open, "data.json.bak", "{\"new\":1}");
    open.Remove("old");
    EXPECT_EQ(ReadAll(moved / "data.json"), "{\"new\":1}");
    EXPECT_EQ(ReadAll(moved / "data.json.bak"), "{\"new\":1}");
    EXPECT_FALSE(fs::exists(moved / ".data.json.bak.tmp.999999999.0"));
    EXPECT_FALSE(fs::exists(moved / "old"));
    EXPECT_FALSE(fs::exists(moved / ".data.json.tmp.999999999.0"));
    EXPECT_EQ(ReadAll(outside / "data.json"), "kept");
    EXPECT_EQ(ReadAll(outside / "old" / "f"), "kept");
    EXPECT_EQ(ReadAll(outside / ".data.json.tmp.999999999.0"), "kept");

    EXPECT_THROW(Engine::DirectoryHandle::Open(dir), std::system_error);
    EXPECT_THROW(Engine::DirectoryHandle::Open(home.data()).OpenChild("1"), std::system_error);
    EXPECT_THROW(Engine::DirectoryHandle::Open(home.data()).OpenOrMakeChild("1"), std::system_error);
}

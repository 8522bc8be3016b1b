#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include <sys/stat.h>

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
    ASSERT_TRUE(AtomicFile::Write(dir / "1" / "data.json", "{}"));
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

    const Engine::Result<Engine::DirectoryHandle> handle = Engine::DirectoryHandle::Open(dir);
    ASSERT_TRUE(handle) << handle.reason();
    const Engine::DirectoryHandle& open = *handle;
    fs::rename(dir, moved);
    fs::create_directory_symlink(outside, dir);

    // Two files written from one handle, as a save writes the file and its backup.
    ASSERT_TRUE(AtomicFile::Write(open, "data.json", "{\"new\":1}"));
    ASSERT_TRUE(AtomicFile::Write(open, "data.json.bak", "{\"new\":1}"));
    ASSERT_TRUE(open.Remove("old"));
    EXPECT_EQ(ReadAll(moved / "data.json"), "{\"new\":1}");
    EXPECT_EQ(ReadAll(moved / "data.json.bak"), "{\"new\":1}");
    EXPECT_FALSE(fs::exists(moved / ".data.json.bak.tmp.999999999.0"));
    EXPECT_FALSE(fs::exists(moved / "old"));
    EXPECT_FALSE(fs::exists(moved / ".data.json.tmp.999999999.0"));
    EXPECT_EQ(ReadAll(outside / "data.json"), "kept");
    EXPECT_EQ(ReadAll(outside / "old" / "f"), "kept");
    EXPECT_EQ(ReadAll(outside / ".data.json.tmp.999999999.0"), "kept");

    const Engine::Result<Engine::DirectoryHandle> link = Engine::DirectoryHandle::Open(dir);
    ASSERT_FALSE(link);
    EXPECT_EQ(link.reason().rfind("Could not open the directory " + dir.string() + ": ", 0), 0u) << link.reason();
    EXPECT_TRUE(link.error() == ELOOP || link.error() == ENOTDIR) << link.error();
    const Engine::Result<Engine::DirectoryHandle> data = Engine::DirectoryHandle::Open(home.data());
    ASSERT_TRUE(data);
    EXPECT_FALSE(data->OpenChild("1"));
    EXPECT_FALSE(data->OpenOrMakeChild("1"));
    const Engine::Result<void> gone = data->Remove("nothing here");
    EXPECT_FALSE(gone);
    EXPECT_EQ(gone.error(), ENOENT);
}

// What a read or a write that cannot be done says, and the system's error number it keeps for a
// caller that tells a parent why (a full disk, a read-only folder).
TEST(AtomicFile, AFailedReadOrWriteSaysWhyAndKeepsTheErrorNumber) {
    TestSupport::TempHome home;
    const fs::path& dir = home.path();
    std::ofstream(dir / "big") << std::string(100, 'x');
    fs::create_symlink(dir / "big", dir / "link");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);

    const Engine::Result<void> nowhere = AtomicFile::Write(dir / "missing" / "f.json", "{}");
    ASSERT_FALSE(nowhere);
    EXPECT_EQ(nowhere.error(), ENOENT);
    EXPECT_EQ(nowhere.reason().rfind("Could not create " + (dir / "missing" / ".f.json.tmp.").string(), 0), 0u)
        << nowhere.reason();

    const struct {
        const char* file;
        std::size_t maxSize;
        std::string reason;
    } cases[] = {
        {"big", 10, "The file " + (dir / "big").string() + " is larger than 10 bytes."},
        {"link", 1000, "A symbolic link, not followed: " + (dir / "link").string()},
        {"pipe", 1000, "Not a regular file: " + (dir / "pipe").string()},
        {"none", 1000, "There is no file at " + (dir / "none").string()},
    };
    for (const auto& c : cases) {
        const Engine::Result<std::string> read = AtomicFile::Read(dir / c.file, c.maxSize);
        ASSERT_FALSE(read) << c.file;
        EXPECT_EQ(read.reason(), c.reason);
    }
    // Nothing there is no failure where a file may be missing.
    const Engine::Result<std::optional<std::string>> none = AtomicFile::ReadIfThere(dir / "none", 1000);
    ASSERT_TRUE(none) << none.reason();
    EXPECT_FALSE(*none);
    const Engine::Result<std::optional<std::string>> big = AtomicFile::ReadIfThere(dir / "big", 1000);
    ASSERT_TRUE(big && *big);
    EXPECT_EQ(**big, std::string(100, 'x'));
}

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/store/AtomicFile.h"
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

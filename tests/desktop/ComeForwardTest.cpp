// The socket a second start asks the running window on: it is there only once it listens and is
// the owner's alone, so a second start that finds it is answered, never refused.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "desktop/ComeForward.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

// The first event that names the socket in the home, as the directory's watcher saw it.
struct Appearance {
    uint32_t mask = 0;
    bool seen = false;
};

Appearance FirstAppearance(int watcher) {
    alignas(inotify_event) char buffer[4096];
    const ssize_t n = ::read(watcher, buffer, sizeof buffer);
    for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        if (e->len > 0 && std::string(e->name) == Desktop::ComeForward::kFileName) return {e->mask, true};
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
    return {};
}

TEST(ComeForward, TheSocketAppearsOnlyOnceItListensAndIsTheOwnersAlone) {
    TestSupport::TempHome home;
    ASSERT_TRUE(fs::create_directories(home.path() / "home"));
    const fs::path dir = home.path() / "home";
    const int watcher = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watcher, 0);
    ASSERT_GE(::inotify_add_watch(watcher, dir.c_str(), IN_CREATE | IN_MOVED_TO), 0);

    std::atomic<int> asked{0};
    Desktop::ComeForward door;
    std::string why;
    ASSERT_TRUE(door.Listen(
        dir, [&] { ++asked; }, &why))
        << why;
    // Made under another name and moved into place once listening: a second start that sees the
    // name can never be refused by a socket that does not listen yet.
    const Appearance first = FirstAppearance(watcher);
    ::close(watcher);
    ASSERT_TRUE(first.seen);
    EXPECT_TRUE(first.mask & IN_MOVED_TO) << "the socket was created in place (mask " << first.mask << ")";
    EXPECT_EQ(fs::status(dir / Desktop::ComeForward::kFileName).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / (std::string(Desktop::ComeForward::kFileName) + ".new"))));
    EXPECT_TRUE(Desktop::ComeForward::Ask(dir, std::chrono::seconds(5)));
    EXPECT_EQ(asked.load(), 1);

    door.Stop();
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / Desktop::ComeForward::kFileName)));
    EXPECT_FALSE(Desktop::ComeForward::Ask(dir, std::chrono::seconds(1)));
}

}  // namespace

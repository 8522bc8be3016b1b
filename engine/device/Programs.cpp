/*
 * Runs a desktop program directly and captures the first line it prints, then uses that to find
 * the user's documents folder. FirstLineOf spawns the child with its output on a pipe, reads,
 * reaps it and gives a result only on exit status 0. Documents turns any failure or unusable
 * answer into a folder under the home.
 */
#include "engine/device/Programs.h"

#if !defined(__EMSCRIPTEN__)
#include <spawn.h>
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

extern char** environ;

namespace Engine {

std::optional<std::string> Programs::FirstLineOf(const std::string& program,
                                                 const std::vector<std::string>& arguments) {
#if defined(__EMSCRIPTEN__)
    (void)program;
    (void)arguments;
    return std::nullopt;
#else
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    // These pointers reach into the strings of words, so words must not change until the spawn has
    // returned.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buffer[512];
        ssize_t n = 0;
        // read returns 0 only once no write end is open, hence the parent closing its own copy
        // first.
        while (out.size() < 4096 && (n = ::read(fds[0], buffer, sizeof buffer)) != 0) {
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            out.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fds[0]);
    if (rc != 0) return std::nullopt;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    // "/home/a/Docs\n" gives "/home/a/Docs"; a program that succeeds silently gives an empty
    // string, not nullopt.
    if (const auto end = out.find('\n'); end != std::string::npos) out.resize(end);
    return out;
#endif
}

std::filesystem::path UserFolders::Documents() {
    namespace fs = std::filesystem;
    const char* homeVar = std::getenv("HOME");
    const fs::path home = homeVar && *homeVar ? fs::path(homeVar) : fs::temp_directory_path();
    // xdg-user-dir answers the home itself when no documents folder is set up.
    if (auto answer = Programs::FirstLineOf("xdg-user-dir", {"DOCUMENTS"});
        answer && !answer->empty() && answer->front() == '/') {
        const fs::path dir(*answer);
        std::error_code ec;
        // equivalent is false when a folder does not exist, so the paths are compared as well; a
        // missing documents folder is still returned.
        if (!fs::equivalent(dir, home, ec) && dir != home) return dir;
    }
    return home / "Documents";
}

}  // namespace Engine

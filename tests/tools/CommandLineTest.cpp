/*
 * Starts the two built programs through the shell and checks what they say about themselves:
 * version, help and the report on a bad command line. Each test takes the program's name as its
 * parameter, so it runs once for larkspur and once for larkspur-data, on a temporary home from the
 * fixture. Program does the launching and hands back the exit status, stdout and stderr, which the
 * tests compare as text.
 */
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "engine/Version.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs one of the built programs on a home of its own; no window is opened.
ProgramRun Program(const std::string& name, const std::string& args, const TestSupport::TempHome& home) {
    const fs::path binary = fs::path(LARKSPUR_BINARY_DIR) / (name == "larkspur" ? "larkspur" : "tools/" + name);
    const fs::path errFile = home.path() / "stderr.txt";
    // The environment variable, not --home, sets the home here, which leaves --home free to be
    // tested. The paths are quoted but args is not, so the shell splits it into separate
    // arguments.
    const std::string command = "LARKSPUR_HOME='" + home.path().string() + "' '" + binary.string() + "' " + args +
                                " 2>'" + errFile.string() + "' </dev/null";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    // Stderr goes to a file, so this pipe carries stdout alone and can be drained to its end
    // before pclose waits for the exit.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    const int status = pclose(pipe);
    // A program ended by a signal has no exit status and is given -1, as is one that popen could
    // not start.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile, std::ios::binary);
    run.err.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

class CommandLine : public ::testing::TestWithParam<std::string> {
protected:
    TestSupport::TempHome home;
};

TEST_P(CommandLine, VersionPrintsTheProjectVersionAndTheCommit) {
    const ProgramRun run = Program(GetParam(), "--version", home);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind(GetParam() + " " + Engine::kAppVersion, 0), 0u) << run.out;
    // The commit is expected only when the sources sit in a git checkout.
    if (fs::exists(fs::path(LARKSPUR_SOURCE_DIR) / ".git")) {
        EXPECT_NE(run.out.find(" (commit "), std::string::npos) << run.out;
    }
    EXPECT_EQ(run.out.back(), '\n');
}

TEST_P(CommandLine, HelpEndsWithANewlineAndListsEveryOption) {
    const ProgramRun run = Program(GetParam(), "--help", home);
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.back(), '\n');
    std::vector<std::string> options = {"--home", "--help", "--version"};
    if (GetParam() == "larkspur") options.insert(options.end(), {"--headless", "--script", "--device"});
    for (const auto& option : options) EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

// A bad command line names what is wrong, then the usage, and exits with 2.
TEST_P(CommandLine, ABadArgumentIsNamed) {
    struct Case {
        std::string args;
        std::string message;
    };
    std::vector<Case> cases;
    if (GetParam() == "larkspur") {
        cases.push_back({"--frobnicate", "larkspur: unknown argument: --frobnicate"});
        cases.push_back({"--headless --home", "larkspur: --home needs a value"});
        cases.push_back({"--device ios", "larkspur: --device is desktop or android, not ios"});
    } else {
        cases.push_back({"frobnicate", "larkspur-data: unknown argument: frobnicate"});
        cases.push_back({"list --all", "larkspur-data: unknown argument: --all"});
        cases.push_back({"show", "larkspur-data: show needs a value"});
        cases.push_back({"", "larkspur-data: no command given"});
        cases.push_back({"--home", "larkspur-data: --home needs a value"});
        cases.push_back({"history", "larkspur-data: history needs a value"});
        cases.push_back({"print 1 --frame", "larkspur-data: unknown argument: --frame"});
        cases.push_back({"print 1 --week", "larkspur-data: --week needs a value"});
        cases.push_back({"print --blank", "larkspur-data: print needs a value"});
    }
    for (const auto& c : cases) {
        const ProgramRun run = Program(GetParam(), c.args, home);
        EXPECT_EQ(run.status, 2) << c.args;
        // Searching backwards from position 0 can match only at the start, so the message has to
        // be the whole first line of stderr.
        EXPECT_EQ(run.err.rfind(c.message + "\n", 0), 0u) << c.args << ": " << run.err;
        EXPECT_NE(run.err.find("usage: " + GetParam()), std::string::npos) << c.args;
    }
}

// Googletest allows only letters, digits and underscores in a parameter's name, and larkspur-data
// has a dash.
std::string ProgramName(const ::testing::TestParamInfo<std::string>& info) {
    return info.param == "larkspur" ? "App" : "DataTool";
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandLine, ::testing::Values("larkspur", "larkspur-data"), ProgramName);

}  // namespace

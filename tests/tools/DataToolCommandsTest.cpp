// larkspur-data as a command-line tool: help for every command, JSON a script can parse, a home
// that does not exist said as an error, the password asked for without echo on a terminal, plain
// result lines and the shell completion made from the same table of commands.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PackedDate.h"
#include "app/persistence/PersistenceConfig.h"
#include "app/sync/SyncAccount.h"
#include "support/TempHome.h"
#include "tests/tools/DataToolTest.h"

namespace {

namespace fs = std::filesystem;
using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::DataPersistence::PackedDate;
using Larkspur::DataPersistence::PersistenceConfig;
using Larkspur::Tasks::Task;
using nlohmann::json;

// Used where a test needs the path itself: for execl in the terminal test and as the first
// completion word. The other tests run the tool through the fixture's Tool, which builds the same
// path.
const std::string kTool = std::string(LARKSPUR_BINARY_DIR) + "/tools/larkspur-data";

using TestSupport::ReadBytes;
using TestSupport::ToolRun;

// Whole seconds and a literal Z. It is used with regex_match, which must cover the entire string,
// so a fraction of a second or a +01:00 offset fails. It checks the shape only; a month of 99
// would pass.
const std::regex kIsoUtc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");

class DataToolCommands : public TestSupport::DataToolTest {
protected:
    void SetUp() override {
        // The row counts differ (0, 3, 2) so a test can tell which record an answer came from, and
        // the tab in the last name tests how control characters are written.
        for (const auto& [id, name, rows] :
             {std::tuple{"manage", "manage", 0}, std::tuple{"1", "Ann", 3}, std::tuple{"2", "Ben\tBo", 2}}) {
            AppData data;
            data.profileId = id;
            data.profileName = name;
            // The fixture's fixed instant, 1710504000 seconds after the epoch, which the JSON test
            // expects back as 2024-03-15T12:00:00Z.
            data.lastUpdated = stamp;
            data.addedTasksList = std::make_shared<std::vector<Task>>(rows);
            // id is a const char* here, so it is wrapped in a string to compare the text and not
            // the pointers. The 17 comes back as "catalogue" in the JSON list; the other two get
            // an empty list, not a null one.
            data.createdTasksList = std::make_shared<std::vector<Task>>(std::string(id) == "manage" ? 17 : 0);
            handler.Save(data, id);
        }
    }

    // The commands the tool's help lists.
    std::vector<std::string> ListedCommands() const {
        const ToolRun help = Tool("--help");
        std::vector<std::string> names;
        // 10 is the length of the heading with its newline, so reading starts at the first command
        // line.
        std::istringstream in(help.out.substr(help.out.find("Commands:\n") + 10));
        // The section ends at the first line not indented by two spaces, such as a blank one.
        for (std::string line; std::getline(in, line) && line.rfind("  ", 0) == 0;) {
            if (line[2] == ' ') continue;  // a summary on a line of its own
            // For "  show ID" the next space is at 6, so 4 characters from position 2 give "show".
            // When no space follows, the count is huge and substr takes the rest of the line.
            const std::string name = line.substr(2, line.find(' ', 2) - 2);
            // A command with several forms has a line for each. Only neighbours are compared, so
            // the forms must stand together to count once.
            if (names.empty() || names.back() != name) names.push_back(name);
        }
        return names;
    }
};

TEST_F(DataToolCommands, EveryCommandHasItsHelpWithItsFormsAndTheExitStatuses) {
    const std::vector<std::string> names = ListedCommands();
    // Also guards the loop below: if the help were parsed into an empty list, that loop would
    // check nothing and still pass.
    for (const char* expected : {"where", "list", "show", "check", "history", "print", "sync"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    const std::string toolHelp = Tool("--help").out;
    for (const char* status : {"Exit status:\n", "  1  ", "  2  ", "  3  "})
        EXPECT_NE(toolHelp.find(status), std::string::npos) << status;
    for (const std::string& name : names) {
        for (const char* flag : {"--help", "-h"}) {
            // On a home that is not there too: help needs none.
            const ToolRun run = Tool(name + " " + flag, "--home /nonexistent/larkspur");
            EXPECT_EQ(run.status, 0) << name << " " << flag << ": " << run.err;
            // rfind with position 0 matches only at the start, so the usage line has to open the
            // output.
            EXPECT_EQ(run.out.rfind("usage: larkspur-data [--home DIR] " + name, 0), 0u) << run.out;
            EXPECT_NE(run.out.find("Exit status:\n"), std::string::npos) << name;
            EXPECT_EQ(run.err, "") << name;
        }
    }
    // An operand that looks like a profile is not taken for one when it asks for help.
    EXPECT_EQ(Tool("show --help").err.find("No record"), std::string::npos);
}

TEST_F(DataToolCommands, JsonIsOneDocumentWithTimesInIso8601) {
    const ToolRun list = Tool("list --json");
    ASSERT_EQ(list.status, 0) << list.err;
    const json charts = json::parse(list.out);
    // manage is listed along with the two charts, hence three entries.
    ASSERT_EQ(charts.size(), 3u) << list.out;
    for (const auto& c : charts) {
        EXPECT_TRUE(std::regex_match(c["lastUpdated"].get<std::string>(), kIsoUtc)) << c;
        EXPECT_EQ(c["lastUpdated"], "2024-03-15T12:00:00Z");
        if (c["id"] == "2") {
            EXPECT_EQ(c["name"], "Ben\tBo");  // JSON's own escape, not the lines' one
            EXPECT_EQ(c["rows"], 2);
        }
        if (c["id"] == "manage") {
            EXPECT_EQ(c["catalogue"], 17);
        }
    }

    const ToolRun show = Tool("show 1 --json");
    ASSERT_EQ(show.status, 0) << show.err;
    const json record = json::parse(show.out);
    EXPECT_EQ(record["profileName"], "Ann");
    EXPECT_EQ(record["lastUpdated"], "2024-03-15T12:00:00Z");
    EXPECT_EQ(record["addedTasksList"].size(), 3u);
    // Without --json, the record as the app writes it.
    EXPECT_TRUE(json::parse(Tool("show 1").out)["lastUpdated"].is_number());

    const json fine = json::parse(Tool("check --json").out);
    EXPECT_EQ(fine["ok"], true);
    EXPECT_TRUE(fine["problems"].empty());
    const fs::path damaged = home.data() / "1" / PersistenceConfig::kSaveFileName;
    // The temporary stream closes at the end of this statement, so the cut-off JSON is on disk
    // before the tool runs. This has to come after the check that expects no problems.
    std::ofstream(damaged, std::ios::trunc) << "{\"profileName\": ";
    const ToolRun check = Tool("check --json");
    EXPECT_EQ(check.status, 1);
    const json found = json::parse(check.out);
    EXPECT_EQ(found["ok"], false);
    // An assertion that stops the test, because the lines below index element 0 of a const array,
    // which is undefined when it is empty.
    ASSERT_EQ(found["problems"].size(), 1u) << check.out;
    EXPECT_EQ(found["problems"][0]["path"], damaged.string());
    EXPECT_FALSE(found["problems"][0]["problem"].get<std::string>().empty());

    // No sync has run on this home yet, which is an outcome of its own and not an error.
    EXPECT_EQ(json::parse(Tool("sync --status --json").out)["outcome"], "never");
    EXPECT_EQ(Tool("sync --json").status, 2);
}

// A mistyped --home is said, exit status 1, and nothing is made there.
TEST_F(DataToolCommands, AHomeThatDoesNotExistIsAnError) {
    const fs::path missing = home.path() / "not-here";
    // Each form runs separately, so one that creates the directory is caught by the exists check
    // of its own round.
    for (const std::string args :
         {"list", "list --json", "show 1", "check", "history 1", "print 1 -o -", "sync", "sync --status"}) {
        const ToolRun run = Tool(args, "--home " + Quoted(missing.string()));
        EXPECT_EQ(run.status, 1) << args;
        EXPECT_EQ(run.out, "") << args;
        EXPECT_EQ(run.err, "larkspur-data: there is no home at " + missing.string() +
                               " (name it with --home, or start the app once)\n")
            << args;
        EXPECT_FALSE(fs::exists(missing)) << args;
    }
    // where is the exception: it succeeds even though the home is missing.
    EXPECT_EQ(Tool("where", "--home " + Quoted(missing.string())).status, 0);
}

// The app password typed on a terminal is asked for and not shown; from a pipe it is the first
// line, with no prompt.
TEST_F(DataToolCommands, ConnectAsksForThePasswordWithoutEchoOnATerminal) {
    int terminal = -1;
    // The child gets the new terminal as standard input, output and error, so the tool finds
    // itself on a terminal, and what the parent reads mixes both output streams with anything
    // echoed.
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    // The child must never return into the test framework, or the remaining tests would run twice.
    // If execl fails it leaves with 127, which the exit status check below reports.
    if (child == 0) {
        ::execl(kTool.c_str(), "larkspur-data", "--home", home.path().c_str(), "sync", "--connect",
                "https://dav.example.org/remote.php/dav", "ann", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string seen;
    // Reads what the terminal shows until `text`, for at most half a minute.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Output accumulates in seen, so text that has already arrived is found without another read.
    // The deadline is fixed outside, so all calls share the thirty seconds.
    auto readUntil = [&](const std::string& text) {
        char buffer[256];
        while (seen.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            pollfd p{terminal, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            const ssize_t n = ::read(terminal, buffer, sizeof buffer);
            // On Linux, reading the parent's side fails once the child has closed the terminal, so
            // the end of the child ends up here as well.
            if (n <= 0) return false;
            seen.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    };
    // The child ends with the test, however the test ends.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            // With WNOHANG, 0 means the child is still running. The pid > 0 test matters because
            // kill with -1 would signal every process it may reach.
            if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } reaper{child};
    // The prompt has to appear before anything is typed, since input sent earlier could meet a
    // terminal that still echoes.
    ASSERT_TRUE(readUntil("App password for ann at https://dav.example.org/remote.php/dav: ")) << seen;
    const std::string secret = "s3cret-app-password";
    ASSERT_EQ(::write(terminal, (secret + "\n").c_str(), secret.size() + 1), static_cast<ssize_t>(secret.size() + 1));
    ASSERT_TRUE(readUntil("connected to ")) << seen;
    // The result is ignored on purpose of the flow: this only collects the remaining output, so
    // that the echo check below searches more than the first line of it.
    readUntil("folder Larkspur");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child has been waited for and its pid may be reused, so the reaper must not touch it any
    // more.
    reaper.pid = -1;
    ::close(terminal);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
    EXPECT_EQ(seen.find(secret), std::string::npos) << "the password was echoed: " << seen;
    const auto account = Larkspur::Sync::SyncAccount::Load(home.path());
    // Stops here when nothing was stored, as the next lines dereference the account.
    ASSERT_TRUE(account);
    EXPECT_EQ(account->password, secret);
    EXPECT_EQ(account->user, "ann");

    // With no input given, the fixture connects standard input to /dev/null.
    const ToolRun piped = Tool("sync --connect https://dav.example.org/dav ben");
    EXPECT_EQ(piped.status, 1) << piped.err;  // no line: no password
    EXPECT_EQ(piped.err.find("App password"), std::string::npos);
}

// A sync that cannot reach the server says so in one plain line.
TEST_F(DataToolCommands, SyncResultsArePlainLines) {
    // A loopback port nobody listens on.
    const ToolRun connect = Tool("sync --connect http://127.0.0.1:9/dav ann", "", "pw");
    // Connecting succeeds although nothing answers at that address; only the sync below reports
    // the failure in its exit status.
    ASSERT_EQ(connect.status, 0) << connect.err;
    const ToolRun sync = Tool("sync");
    EXPECT_EQ(sync.status, 1);
    EXPECT_EQ(sync.out, "offline: will sync when the server answers\n");
    // A separate process gives the same line, so the outcome of the last sync must have been kept
    // in the home.
    const ToolRun status = Tool("sync --status");
    EXPECT_EQ(status.out, "offline: will sync when the server answers\n");
    const json report = json::parse(Tool("sync --status --json").out);
    EXPECT_EQ(report["outcome"], "offline");
    EXPECT_TRUE(std::regex_match(report["finishedAt"].get<std::string>(), kIsoUtc)) << report;
}

// The completion script, sourced in bash, offers the commands, a command's options and the
// home's charts.
TEST_F(DataToolCommands, TheBashCompletionOffersCommandsOptionsAndCharts) {
    const fs::path script = home.path() / "completion.bash";
    std::ofstream(script) << Tool("--bash-completion").out;
    auto complete = [&](const std::string& words) {
        // Sets up what bash provides on a Tab press: the words so far and the index of the one
        // being completed, here the last. For "li" there are four words, so COMP_CWORD is 3. The
        // echo joins the offers with spaces.
        const std::string line = "source " + Quoted(script.string()) + "; COMP_WORDS=(" + Quoted(kTool) + " --home " +
                                 Quoted(home.path().string()) + " " + words +
                                 "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _larkspur_data; echo \"${COMPREPLY[*]}\"";
        const fs::path file = home.path() / "complete.sh";
        // Goes through a file because the line already contains single quotes, which would clash
        // with quoting it again for bash -c.
        std::ofstream(file) << line << '\n';
        // Standard error is merged in, so a complaint from bash shows up in the compared text.
        FILE* pipe = popen(("bash " + Quoted(file.string()) + " 2>&1").c_str(), "r");
        std::string out;
        char buffer[1024];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
        return out;
    };
    EXPECT_EQ(complete("li"), "list\n");
    EXPECT_EQ(complete("s"), "show sync\n");
    EXPECT_EQ(complete("print 1 --b"), "--blank\n");
    // The quoted empty word counts as an array element; without it the word being completed would
    // be history itself.
    std::istringstream charts(complete("history ''"));
    std::vector<std::string> offered{std::istream_iterator<std::string>(charts), {}};
    // The order in which charts are offered is not part of the check.
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::string>{"1", "2", "manage"}));
    EXPECT_EQ(complete("sync --st"), "--status\n");
}

}  // namespace

#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace DataTool {

// The exit statuses, the same for every command.
enum Exit : int {
    kDone = 0,     // the command did what it was asked
    kFailed = 1,   // it could not: no such home, a chart that does not load, a damaged file found...
    kUsage = 2,    // the command line was not understood
    kHomeBusy = 3  // the app, or another command that writes, has the home
};

// One option of a command: a flag ("--json") or an option with a value ("-o FILE").
struct Option {
    std::string name;
    std::string value;  // the value's name in the help, empty for a flag
    std::string help;
};

// A command as it was given: its operands, the flags and the options' values.
struct Invocation {
    std::vector<std::string> operands;
    std::set<std::string> flags;
    std::map<std::string, std::string> values;

    bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
    std::optional<std::string> Value(const std::string& option) const;
};

// One way of calling a command, without the program's name ("print ID [--week N]"), and what
// it does in a line for the tool's --help.
struct Form {
    std::string text;
    std::string summary;
};

// One command of the tool. The table of them (Commands()) is what the tool parses, what --help
// and COMMAND --help print and what the shell completion offers: a new command is one more entry.
struct Command {
    std::string name;
    std::vector<Form> forms;
    std::string details;  // what COMMAND --help says beyond the forms and the options
    std::vector<Option> options;
    std::size_t minOperands = 0;
    std::size_t maxOperands = 0;
    // An operand that is a chart's id (completed from the home's charts).
    bool operandIsChart = false;
    int (*run)(const Invocation&) = nullptr;
};

const std::vector<Command>& Commands();

// The tool's whole help, and one command's.
std::string Usage();
std::string CommandHelp(const Command& command);
// The bash completion script, made from the table.
std::string BashCompletion();

// Parses the words after the command's name. On a bad line `error` says what is wrong, as the
// tool prints it.
std::optional<Invocation> Parse(const Command& command, const std::vector<std::string>& words, std::string& error);

// Runs the tool on its arguments (without the program's name); returns the exit status.
int Main(const std::vector<std::string>& args);

}  // namespace DataTool

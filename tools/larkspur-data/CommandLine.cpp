/*
 * Turns the program's arguments into one run of a command, and writes the help and the bash
 * completion. All of it is driven by the table that Commands() returns, so a command or option
 * added there is parsed, described and completed without a change here. Main takes out --home,
 * answers the requests for help, version and completion, finds the command and gives the remaining
 * words to Parse. The home is set just before the command runs, because run receives only the
 * Invocation and no home.
 */
#include "tools/larkspur-data/CommandLine.h"

#include <algorithm>
#include <iostream>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/VersionLine.h"
#include "engine/store/Paths.h"

namespace DataTool {

namespace {

constexpr const char* kProgram = "larkspur-data";

// Appended to the general and to each command's help. Nothing ties these numbers to the values
// returned by Main and the commands, so a change in one has to be made in the other.
constexpr const char* kExitStatus =
    "\nExit status:\n"
    "  0  the command did what it was asked\n"
    "  1  it could not: the home does not exist, a chart could not be loaded, the check found a\n"
    "     file that does not read, the PDF could not be written, the sync did not finish\n"
    "  2  the command line was not understood\n"
    "  3  the app, or another command that writes, has the home\n";

// The result points into the table, which must therefore outlive the parse and the run in Main.
// Names match exactly, without abbreviations; nullptr means there is no such command.
const Command* Find(const std::string& name) {
    for (const Command& c : Commands())
        if (c.name == name) return &c;
    return nullptr;
}

const Option* FindOption(const Command& command, const std::string& name) {
    for (const Option& o : command.options)
        if (o.name == name) return &o;
    return nullptr;
}

// One line for each form of the command; the later ones are indented by seven spaces, the length
// of "usage: ", so that the program names line up.
std::string CommandUsage(const Command& command) {
    std::string text;
    for (std::size_t i = 0; i < command.forms.size(); ++i)
        text += fmt::format("{0}{1} [--home DIR] {2}\n", i == 0 ? "usage: " : "       ", kProgram,
                            command.forms[i].text);
    return text;
}

std::string Quoted(const std::string& word) { return "'" + word + "'"; }

// "  NAME   what it is", the name on a line of its own when it is long, the text wrapped at 79
// columns under itself.
std::string Item(const std::string& name, const std::string& what) {
    // The text begins after kColumn + 2 = 21 characters. A name of up to 17 characters shares its
    // line and keeps at least two spaces after it: "--home DIR" takes 12 with its indent and gets
    // 9 more. A longer name gets its own line, which also keeps the unsigned subtraction below
    // from wrapping round.
    constexpr std::size_t kColumn = 19, kWidth = 79;
    std::string text = "  " + name;
    if (name.size() + 2 > kColumn) text += "\n" + std::string(kColumn + 2, ' ');
    else text += std::string(kColumn + 2 - text.size(), ' ');
    std::size_t column = kColumn + 2;
    std::size_t start = 0;
    while (start < what.size()) {
        std::size_t end = what.find(' ', start);
        if (end == std::string::npos) end = what.size();
        const std::string word = what.substr(start, end - start);
        // A column beyond 21 means the line already holds a word. At column 74 a word of 4 fits,
        // as 74 + 1 + 4 = 79, and one of 5 moves to the next line. A word too long for any line is
        // still written whole, since it is not wrapped when it comes first.
        if (column > kColumn + 2 && column + 1 + word.size() > kWidth) {
            text += "\n" + std::string(kColumn + 2, ' ');
            column = kColumn + 2;
        } else if (column > kColumn + 2) {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
        start = end + 1;
    }
    return text + "\n";
}

}  // namespace

// An absent option gives nullopt, while one written as "--name=" gives an empty string, so callers
// can tell the two apart.
std::optional<std::string> Invocation::Value(const std::string& option) const {
    auto it = values.find(option);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

std::string Usage() {
    std::string text = fmt::format(
        "usage: {0} [--home DIR] COMMAND [OPTION...]\n"
        "       {0} COMMAND --help\n"
        "       {0} --help | --version | --bash-completion\n"
        "\nCommands:\n",
        kProgram);
    // Listed by form instead of by command, so a command with two forms gets two entries, each
    // with its own summary.
    for (const Command& c : Commands())
        for (const Form& f : c.forms) text += Item(f.text, f.summary);
    text += "\nOptions:\n";
    text += Item("--home DIR", "the app's home (default: $LARKSPUR_HOME, else $XDG_DATA_HOME/larkspur)");
    text += Item("--json", "(list, show, history, check, sync --status) one JSON document, times in ISO 8601");
    text += Item("--help, -h", "print this help (after a command: the command's) and exit");
    text += Item("--version", "print the version (and the commit built from) and exit");
    text += Item("--bash-completion", "print the bash completion script and exit");
    text +=
        "\nlist, show, history and print may roll a damaged save file back, so they wait for no app:\n"
        "while the app (or another command that writes) has the home, they stop with exit status 3.\n"
        "A home that does not exist is an error (exit status 1), except for where and sync --connect.\n"
        "Ids, names and paths are printed with control characters escaped.\n";
    text += kExitStatus;
    return text;
}

std::string CommandHelp(const Command& command) {
    std::string text = CommandUsage(command) + "\n" + command.details;
    if (!command.details.empty() && command.details.back() != '\n') text += '\n';
    text += "\nOptions:\n";
    // --help is added to a copy. In the table itself it would appear twice in the completion,
    // which already starts each command's options with it.
    std::vector<Option> options = command.options;
    options.push_back({"--help", "", "print this help and exit"});
    for (const Option& o : options) text += Item(o.value.empty() ? o.name : o.name + " " + o.value, o.help);
    text += kExitStatus;
    return text;
}

// Expects the words after the command name, with --home and --help already dealt with by Main. On
// failure it returns nullopt and fills error; on success error is left alone. Options and operands
// may come in any order.
std::optional<Invocation> Parse(const Command& command, const std::vector<std::string>& words, std::string& error) {
    Invocation in;
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string word = words[i];
        // A lone "-" counts as an operand; anything longer that starts with a dash must be an
        // option of this command.
        if (word.size() > 1 && word[0] == '-') {
            std::optional<std::string> inlineValue;
            // The split is at the first equals sign, so "--name=a=b" has the value "a=b". Words
            // with a single dash are looked up whole.
            if (const auto eq = word.find('='); eq != std::string::npos && word.rfind("--", 0) == 0) {
                inlineValue = word.substr(eq + 1);
                word.resize(eq);
            }
            const Option* option = FindOption(command, word);
            // A flag given a value is refused like an unknown option. The message uses words[i],
            // because word has lost its value by now.
            if (!option || (option->value.empty() && inlineValue)) {
                error = "unknown argument: " + words[i];
                return std::nullopt;
            }
            if (option->value.empty()) {
                in.flags.insert(word);
            } else if (inlineValue) {
                in.values[word] = *inlineValue;
            } else if (i + 1 < words.size()) {
                // The next word is taken as the value even if it starts with a dash, and the index
                // moves past it so that it is not read again as an option or operand.
                in.values[word] = words[++i];
            } else {
                error = word + " needs a value";
                return std::nullopt;
            }
            continue;
        }
        if (in.operands.size() == command.maxOperands) {
            error = "unknown argument: " + word;
            return std::nullopt;
        }
        in.operands.push_back(word);
    }
    // Can only be judged after the loop, since operands may follow the options.
    if (in.operands.size() < command.minOperands) {
        error = command.name + " needs a value";
        return std::nullopt;
    }
    return in;
}

std::string BashCompletion() {
    std::string commands;
    // The trailing space matters: the script puts "--home" directly after this list.
    for (const Command& c : Commands()) commands += c.name + " ";
    std::string cases;
    // The options whose value is a file, a directory or something else (nothing to offer).
    std::set<std::string> files, dirs{"--home"}, others;
    for (const Command& c : Commands()) {
        std::string options = "--help";
        for (const Option& o : c.options) {
            options += " " + o.name;
            // Sorted by the placeholder that the help shows, so FILE and DIR in the table also
            // decide what is completed; other placeholders offer nothing.
            if (!o.value.empty()) (o.value == "FILE" ? files : o.value == "DIR" ? dirs : others).insert(o.name);
        }
        // The script calls the program being completed, with the home typed so far, and keeps the
        // first column of list, which holds the ids. These braces are single because the text is
        // inserted as an argument and not read as a format.
        const std::string charts = c.operandIsChart
                                       ? "$(\"${COMP_WORDS[0]}\" \"${home[@]}\" list 2>/dev/null | cut -f1)"
                                       : "";
        cases += fmt::format("        {0}) if [[ $cur == -* ]]; then words=\"{1}\"; else words=\"{2}\"; fi ;;\n",
                             c.name, options, charts);
    }
    auto alternatives = [](const std::set<std::string>& names) { return fmt::format("{}", fmt::join(names, "|")); };
    std::string valueCases = "        " + alternatives(dirs) + ") COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n";
    // An empty set would leave a case pattern with nothing before its parenthesis, which bash
    // rejects. The directories need no such test, as --home is always among them.
    if (!files.empty())
        valueCases += "        " + alternatives(files) + ") COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n";
    if (!others.empty()) valueCases += "        " + alternatives(others) + ") return ;;\n";
    // Doubled braces come out as single ones in the script. Its loop steps over the value of
    // --home, so a directory is not mistaken for the command, and the first remaining word without
    // a dash is the command. A previous word that takes a value is handled first and returns
    // early.
    return fmt::format(
        "# bash completion for {0}, made from its table of commands ({0} --bash-completion)\n"
        "_larkspur_data() {{\n"
        "    local cur=${{COMP_WORDS[COMP_CWORD]}} prev=${{COMP_WORDS[COMP_CWORD-1]}}\n"
        "    local i command= words= home=()\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        case ${{COMP_WORDS[i]}} in\n"
        "            --home) home=(--home \"${{COMP_WORDS[i+1]}}\"); ((i++)) ;;\n"
        "            --home=*) home=(\"${{COMP_WORDS[i]}}\") ;;\n"
        "            -*) ;;\n"
        "            *) [ -z \"$command\" ] && command=${{COMP_WORDS[i]}} ;;\n"
        "        esac\n"
        "    done\n"
        "    case $prev in\n"
        "{1}"
        "    esac\n"
        "    case $command in\n"
        "        '') words=\"{2}--home --help --version --bash-completion\" ;;\n"
        "{3}"
        "    esac\n"
        "    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
        "}}\n"
        "complete -F _larkspur_data {0}\n",
        kProgram, valueCases, commands, cases);
}

int Main(const std::vector<std::string>& args) {
    const std::optional<std::string> home = Engine::Paths::HomeArgument(args);
    std::vector<std::string> rest;
    // --home is accepted before or after the command, in both spellings, and is removed here so
    // that Parse does not have to know it.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--home") {
            ++i;
            continue;
        }
        if (args[i].rfind("--home=", 0) == 0) continue;
        rest.push_back(args[i]);
    }
    // Complaints go to standard error, with the usage of the command if it is known and the full
    // one otherwise. The result is the exit status, so callers return it directly.
    auto refuse = [](const std::string& message, const Command* command) {
        std::cerr << kProgram << ": " << message << '\n' << (command ? CommandUsage(*command) : Usage());
        if (command) std::cerr << "Try " << Quoted(std::string(kProgram) + " " + command->name + " --help") << ".\n";
        return kUsage;
    };
    // Comes before the test for an empty command line: with "--home" as the sole argument nothing
    // is left in rest, and the message would otherwise be that no command was given.
    if (!args.empty() && args.back() == "--home" && !home) return refuse("--home needs a value", nullptr);
    if (rest.empty()) return refuse("no command given", nullptr);
    if (rest.size() == 1 && (rest[0] == "--help" || rest[0] == "-h")) {
        std::cout << Usage();
        return kDone;
    }
    if (rest.size() == 1 && rest[0] == "--version") {
        std::cout << Engine::VersionLine(kProgram);
        return kDone;
    }
    if (rest.size() == 1 && rest[0] == "--bash-completion") {
        std::cout << BashCompletion();
        return kDone;
    }
    const Command* command = Find(rest[0]);
    if (!command) return refuse("unknown argument: " + rest[0], nullptr);
    const std::vector<std::string> words(rest.begin() + 1, rest.end());
    // Looked for before parsing, so help is printed even when the other words are wrong or a
    // required operand is missing.
    if (std::find_if(words.begin(), words.end(), [](const std::string& w) { return w == "--help" || w == "-h"; }) !=
        words.end()) {
        std::cout << CommandHelp(*command);
        return kDone;
    }
    std::string error;
    const auto invocation = Parse(*command, words, error);
    if (!invocation) return refuse(error, command);
    // Done only once the line has been understood, and before run, so that the command finds its
    // home through Engine::Paths.
    Engine::Paths::SetHome(Engine::Paths::ResolveHome(home));
    return command->run(*invocation);
}

}  // namespace DataTool

#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Input.h"

namespace Driver {

// One word of a step. Quotes are removed; `quoted` tells `choose X 2` (an index) from
// `choose X "2"` (a label) and a bare JSON literal from a quoted string.
struct Token {
    std::string text;
    bool quoted = false;
};

// One step of a script: its keyword, its arguments and where it stood.
struct Step {
    int line = 0;
    std::string source;  // the line as written, without its comment, trimmed
    std::string keyword;
    std::vector<Token> args;
};

struct Script {
    std::vector<Step> steps;
};

struct ParseError {
    int line = 0;
    std::string message;  // "line 3: tapp X: unknown step"
};

// Reads a script: one step per line, `#` at the start of a word begins a comment, arguments
// with blanks are quoted ("..." with \" and \\ inside). Every line is checked before anything
// runs, so a typo on the last line does not cost a whole run.
class ScriptParser {
public:
    struct Result {
        Script script;
        std::optional<ParseError> error;
        bool ok() const { return !error.has_value(); }
    };

    static Result Parse(std::string_view text);

    // Splits one line into words; nullopt and a reason when a quote is left open.
    static std::optional<std::vector<Token>> Tokenize(std::string_view line, std::string& error);

    // Checks a step's arguments against its keyword; empty when it is well formed.
    static std::string Check(const Step& step);

    // How many words of `TARGET STATE [VALUE]` an expectation takes (2 or 3); 0 for an unknown
    // state. Shared by `expect` and `wait-for`.
    static size_t ExpectationLength(const std::vector<Token>& args);

    // The key a `key` step names: back, enter, tab, backspace, up, down, left, right.
    static std::optional<Engine::Key> KeyNamed(std::string_view name);
};

}  // namespace Driver

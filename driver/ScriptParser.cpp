/*
 * Turns script text into checked steps, stopping at the first line that is wrong. Parse cuts the
 * text into lines, Tokenize splits a line into words, and Check looks the keyword up in a table of
 * checkers that judge the count and form of the arguments. What depends on the running app, such
 * as whether a target exists or a slider reaches a value, is left for the run. The runner converts
 * the words again without testing them, so the checks here are what its conversions rest on. There
 * is no shared state beyond two constant tables built on first use.
 */
#include "driver/ScriptParser.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

#include <fmt/format.h>

#include "driver/Target.h"

namespace Driver {

namespace {

// Carriage return counts as a blank, so a file with CRLF line ends gives the same words as one
// with LF: Parse cuts at the line feed and leaves the \r on the line.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Returns a copy; a line of nothing but blanks gives an empty string, as both ends meet.
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

// Where the comment starts (a `#` at the start of a word, outside quotes), or npos.
size_t CommentStart(std::string_view line) {
    bool inQuote = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (inQuote) {
            // Steps over whatever follows the backslash, so an escaped quote does not end the
            // quoting. Tokenize unescapes just \" and \\, but skipping another character changes
            // nothing here.
            if (c == '\\' && i + 1 < line.size()) ++i;
            else if (c == '"') inQuote = false;
        } else if (c == '"') {
            inQuote = true;
        } else if (c == '#' && (i == 0 || IsBlank(line[i - 1]))) {
            return i;
        }
    }
    return std::string_view::npos;
}

// The whole word must be a finite number: `3s` fails because strtod stops before the s, and `inf`,
// `nan` or an overflowing `1e999` fail the isfinite test. A quoted "3" is text, not a number.
std::optional<double> Number(const Token& t) {
    if (t.quoted || t.text.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(t.text.c_str(), &end);
    if (end != t.text.c_str() + t.text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Stricter than Number: from_chars takes no leading plus sign, reports a value too large for long,
// and leaves `2.5` unfinished at the point, so all of these give nullopt. A minus sign is
// accepted, so callers test the range themselves.
std::optional<long> Integer(const Token& t) {
    if (t.quoted) return std::nullopt;
    long v = 0;
    auto [p, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
    if (ec != std::errc() || p != t.text.data() + t.text.size()) return std::nullopt;
    return v;
}

// Keeps just the error text; the parsed target is dropped, and the runner parses the same token
// again when the step is done.
std::string CheckTarget(const Token& t) {
    std::string error;
    if (!Target::Parse(t, error)) return error;
    return {};
}

// Zero is allowed, fractions too; an empty result means the word is good, as with the other
// checks.
std::string CheckSeconds(const Token& t) {
    auto v = Number(t);
    if (!v || *v < 0) return fmt::format("\"{0}\" is not a number of seconds", t.text);
    return {};
}

// Counts the arguments without the keyword, both limits included. Each checker that reads an
// argument by a fixed index has to establish the count first, or the index could run past the end.
std::string CheckArity(const Step& s, size_t least, size_t most, std::string_view usage) {
    if (s.args.size() < least || s.args.size() > most) return fmt::format("usage: {0}", usage);
    return {};
}

constexpr std::string_view kExpectUsage =
    "expect TARGET shown|hidden|missing|interactable|not-interactable|focused|not-focused|whole|full-size|text \"...\"|"
    "value V";

using Checker = std::function<std::string(const Step&)>;

// The keywords here must match the runner's table of handlers: one that is missing here is refused
// while parsing, and one that is missing there passes the check but fails when its turn comes.
const std::map<std::string, Checker, std::less<>>& Checkers() {
    static const std::map<std::string, Checker, std::less<>> checkers = {
        {"wait",
         [](const Step& s) {
             if (auto e = CheckArity(s, 1, 1, "wait SECONDS"); !e.empty()) return e;
             return CheckSeconds(s.args[0]);
         }},
        {"frames",
         [](const Step& s) {
             if (auto e = CheckArity(s, 1, 1, "frames COUNT"); !e.empty()) return e;
             auto n = Integer(s.args[0]);
             if (!n || *n < 0) return fmt::format("\"{0}\" is not a number of frames", s.args[0].text);
             return std::string();
         }},
        {"tap",
         [](const Step& s) {
             if (auto e = CheckArity(s, 1, 1, "tap TARGET"); !e.empty()) return e;
             return CheckTarget(s.args[0]);
         }},
        {"toggle",
         [](const Step& s) {
             if (auto e = CheckArity(s, 1, 1, "toggle TARGET"); !e.empty()) return e;
             return CheckTarget(s.args[0]);
         }},
        {"hold",
         [](const Step& s) {
             if (auto e = CheckArity(s, 2, 3, "hold TARGET SECONDS [FILE.png]"); !e.empty()) return e;
             if (auto e = CheckTarget(s.args[0]); !e.empty()) return e;
             return CheckSeconds(s.args[1]);
         }},
        {"type",
         [](const Step& s) {
             if (auto e = CheckArity(s, 2, 2, "type TARGET \"text\""); !e.empty()) return e;
             return CheckTarget(s.args[0]);
         }},
        {"slide",
         [](const Step& s) {
             if (auto e = CheckArity(s, 2, 2, "slide TARGET VALUE"); !e.empty()) return e;
             if (auto e = CheckTarget(s.args[0]); !e.empty()) return e;
             if (!Number(s.args[1])) return fmt::format("\"{0}\" is not a number", s.args[1].text);
             return std::string();
         }},
        {"choose",
         [](const Step& s) {
             if (auto e = CheckArity(s, 2, 2, "choose TARGET INDEX|\"label\""); !e.empty()) return e;
             if (auto e = CheckTarget(s.args[0]); !e.empty()) return e;
             // An unquoted word is an index from 0. A quoted label, or an index past the last
             // option, can be judged only against the live dropdown, so that is left to the run.
             if (!s.args[1].quoted) {
                 auto n = Integer(s.args[1]);
                 if (!n || *n < 0) return fmt::format("\"{0}\" is not an option index (quote a label)", s.args[1].text);
             }
             return std::string();
         }},
        {"drag",
         [](const Step& s) {
             if (auto e = CheckArity(s, 3, 3, "drag TARGET DX DY"); !e.empty()) return e;
             if (auto e = CheckTarget(s.args[0]); !e.empty()) return e;
             // Arguments 1 and 2 are the two distances; negative ones are fine, as they give the
             // direction.
             for (size_t i = 1; i < 3; ++i)
                 if (!Number(s.args[i])) return fmt::format("\"{0}\" is not a number", s.args[i].text);
             return std::string();
         }},
        {"scroll",
         [](const Step& s) {
             if (auto e = CheckArity(s, 2, 2, "scroll TARGET STEPS"); !e.empty()) return e;
             if (auto e = CheckTarget(s.args[0]); !e.empty()) return e;
             if (!Number(s.args[1])) return fmt::format("\"{0}\" is not a number of wheel steps", s.args[1].text);
             return std::string();
         }},
        {"scroll-to",
         [](const Step& s) {
             if (auto e = CheckArity(s, 1, 1, "scroll-to TARGET"); !e.empty()) return e;
             return CheckTarget(s.args[0]);
         }},
        {"keys-type", [](const Step& s) { return CheckArity(s, 1, 1, "keys-type \"text\""); }},
        {"key",
         [](const Step& s) {
             if (auto e = CheckArity(s, 1, 2,
                                     "key back|enter|space|tab|shift-tab|backspace|up|down|left|right [SECONDS]");
                 !e.empty())
                 return e;
             // The runner dereferences the result of KeyNamed without testing it, so an unknown
             // name has to be stopped here.
             if (!ScriptParser::KeyNamed(s.args[0].text)) return fmt::format("unknown key \"{0}\"", s.args[0].text);
             return s.args.size() == 2 ? CheckSeconds(s.args[1]) : std::string();
         }},
        {"expect",
         [](const Step& s) {
             if (auto e = CheckArity(s, 2, 3, kExpectUsage); !e.empty()) return e;
             if (auto e = CheckTarget(s.args[0]); !e.empty()) return e;
             // The allowed count of 2 to 3 is too loose by itself: `expect X shown 5` has 3 words
             // where 2 are needed, and `expect X text` has 2 where 3 are needed. Both pass
             // CheckArity and are caught by comparing with the exact length.
             const size_t length = ScriptParser::ExpectationLength(s.args);
             if (length == 0) return fmt::format("unknown expectation \"{0}\"", s.args[1].text);
             if (s.args.size() != length) return fmt::format("usage: {0}", kExpectUsage);
             return std::string();
         }},
        {"wait-for",
         [](const Step& s) {
             constexpr std::string_view usage = "wait-for TARGET EXPECTATION [SECONDS]";
             if (auto e = CheckArity(s, 2, 4, usage); !e.empty()) return e;
             if (auto e = CheckTarget(s.args[0]); !e.empty()) return e;
             const size_t length = ScriptParser::ExpectationLength(s.args);
             if (length == 0) return fmt::format("unknown expectation \"{0}\"", s.args[1].text);
             // One word beyond the expectation is the time limit. `wait-for X shown 5` has 3 words
             // for a length of 2, so 5 is seconds; `wait-for X text 5` has 3 for a length of 3, so
             // 5 is the text waited for and the default time applies.
             if (s.args.size() == length) return std::string();
             if (s.args.size() == length + 1) return CheckSeconds(s.args.back());
             return fmt::format("usage: {0}", usage);
         }},
        {"wait-for-log",
         [](const Step& s) {
             if (auto e = CheckArity(s, 1, 2, "wait-for-log \"text\" [SECONDS]"); !e.empty()) return e;
             return s.args.size() == 2 ? CheckSeconds(s.args[1]) : std::string();
         }},
        {"expect-count",
         [](const Step& s) {
             if (auto e = CheckArity(s, 2, 2, "expect-count TARGET COUNT"); !e.empty()) return e;
             if (auto e = CheckTarget(s.args[0]); !e.empty()) return e;
             auto n = Integer(s.args[1]);
             if (!n || *n < 0) return fmt::format("\"{0}\" is not a count", s.args[1].text);
             return std::string();
         }},
        {"expect-log", [](const Step& s) { return CheckArity(s, 1, 1, "expect-log \"text\""); }},
        {"expect-file",
         [](const Step& s) {
             constexpr std::string_view usage = "expect-file PATH exists|missing|contains \"text\"|json POINTER VALUE";
             // The right count depends on the second word, so its presence is tested before it is
             // read; the exact count follows once the word is known.
             if (s.args.size() < 2) return fmt::format("usage: {0}", usage);
             const std::string& what = s.args[1].text;
             size_t want = what == "exists" || what == "missing" ? 2 : what == "contains" ? 3 : what == "json" ? 4 : 0;
             if (want == 0) return fmt::format("unknown file expectation \"{0}\"", what);
             if (s.args.size() != want) return fmt::format("usage: {0}", usage);
             if (s.args[0].text.empty()) return std::string("the file path is empty");
             // An empty pointer is let through, as in JSON Pointer it names the whole document.
             // Faults further in, such as a bad ~ escape, come out when the runner builds the
             // pointer.
             if (what == "json" && !s.args[2].text.empty() && s.args[2].text[0] != '/')
                 return fmt::format("\"{0}\" is not a JSON pointer (it starts with /)", s.args[2].text);
             return std::string();
         }},
        {"dump",
         [](const Step& s) {
             if (auto e = CheckArity(s, 0, 1, "dump [TARGET]"); !e.empty()) return e;
             return s.args.empty() ? std::string() : CheckTarget(s.args[0]);
         }},
        {"screenshot",
         [](const Step& s) {
             if (auto e = CheckArity(s, 1, 1, "screenshot FILE.png"); !e.empty()) return e;
             if (s.args[0].text.empty()) return std::string("the file name is empty");
             return std::string();
         }},
        {"quit", [](const Step& s) { return CheckArity(s, 0, 0, "quit"); }},
        {"audit-layout", [](const Step& s) { return CheckArity(s, 0, 0, "audit-layout"); }},
        {"audit-accessibility", [](const Step& s) { return CheckArity(s, 0, 0, "audit-accessibility"); }},
        {"dump-accessibility", [](const Step& s) { return CheckArity(s, 0, 0, "dump-accessibility"); }},
        {"screen",
         [](const Step& s) {
             if (auto e = CheckArity(s, 2, 2, "screen WIDTH HEIGHT"); !e.empty()) return e;
             for (const auto& a : s.args) {
                 auto n = Integer(a);
                 // Both limits are included, and sides must be whole numbers: 200 and 4000 pass,
                 // 199 and 320.5 do not.
                 if (!n || *n < 200 || *n > 4000)
                     return fmt::format("\"{0}\" is not a screen side (200 to 4000)", a.text);
             }
             return std::string();
         }},
    };
    return checkers;
}

}  // namespace

// The count includes the target in args[0], and it is the count needed, not the count present: `X
// text` gives 3 though it has 2 words. Callers therefore compare it with args.size() before
// reading args[2]. A new state needs an entry here as well as a branch in the runner's Expect,
// which does nothing for a word it does not know.
size_t ScriptParser::ExpectationLength(const std::vector<Token>& args) {
    if (args.size() < 2) return 0;
    const std::string& what = args[1].text;
    if (what == "text" || what == "value") return 3;
    if (what == "shown" || what == "hidden" || what == "missing" || what == "interactable" ||
        what == "not-interactable" || what == "focused" || what == "not-focused" || what == "whole" ||
        what == "full-size")
        return 2;
    return 0;
}

std::optional<Engine::Key> ScriptParser::KeyNamed(std::string_view name) {
    static const std::map<std::string, Engine::Key, std::less<>> keys = {
        {"back", Engine::Key::Back},           {"enter", Engine::Key::Enter}, {"tab", Engine::Key::Tab},
        {"backspace", Engine::Key::Backspace}, {"up", Engine::Key::Up},       {"down", Engine::Key::Down},
        {"left", Engine::Key::Left},           {"right", Engine::Key::Right}, {"space", Engine::Key::Space},
        {"shift-tab", Engine::Key::ShiftTab}};
    auto it = keys.find(name);
    if (it == keys.end()) return std::nullopt;
    return it->second;
}

// A quote may open and close in the middle of a word: `a"b c"d` is the single word `ab cd`, marked
// quoted as a whole. A pair of quotes with nothing inside gives an empty word, which is how a
// script passes an empty text. On failure the words read so far are dropped.
std::optional<std::vector<Token>> ScriptParser::Tokenize(std::string_view line, std::string& error) {
    std::vector<Token> out;
    size_t i = 0;
    const size_t n = line.size();
    while (true) {
        while (i < n && IsBlank(line[i])) ++i;
        // Tested only between words, so a # inside a word or a quote is kept as text.
        if (i >= n || line[i] == '#') break;
        Token t;
        bool inQuote = false;
        for (; i < n; ++i) {
            char c = line[i];
            if (inQuote) {
                // Other backslashes stay as written: "a\n" is a, backslash, n, with no line break
                // made of it.
                if (c == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    t.text += line[++i];
                } else if (c == '"') {
                    inQuote = false;
                } else {
                    t.text += c;
                }
            } else if (c == '"') {
                inQuote = true;
                t.quoted = true;
            } else if (IsBlank(c)) {
                break;
            } else {
                t.text += c;
            }
        }
        if (inQuote) {
            error = "a quote is not closed";
            return std::nullopt;
        }
        out.push_back(std::move(t));
    }
    return out;
}

std::string ScriptParser::Check(const Step& step) {
    auto it = Checkers().find(step.keyword);
    if (it == Checkers().end()) return "unknown step";
    return it->second(step);
}

// On an error the result still holds the steps before the faulty line, so a caller has to test
// ok() before using the script.
ScriptParser::Result ScriptParser::Parse(std::string_view text) {
    Result result;
    int lineNumber = 0;
    size_t pos = 0;
    // The test is <= so that the piece after the last line feed is also taken. For "quit\n", of
    // size 5, the second round starts at 5 with an empty line and sets pos to 6, which ends the
    // loop; empty text gives one blank line and no steps.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        // Without this, end + 1 below would wrap round to 0 on a last line with no line feed, and
        // the loop would start over.
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // A UTF-8 byte order mark would otherwise become part of the first keyword and make it
        // unknown.
        if (lineNumber == 1 && raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);

        size_t comment = CommentStart(raw);
        Step step;
        step.line = lineNumber;
        // With no comment the length is npos, and substr then takes the rest of the line.
        step.source = Trim(raw.substr(0, comment));
        std::string error;
        auto tokens = Tokenize(raw, error);
        if (!tokens) {
            result.error = ParseError{lineNumber, fmt::format("line {0}: {1}: {2}", lineNumber, step.source, error)};
            return result;
        }
        // Blank and comment lines make no step but have been counted already, so later steps keep
        // their true line numbers.
        if (tokens->empty()) continue;
        // A quoted keyword is refused even when the word itself is known, which also rules out an
        // empty keyword.
        if ((*tokens)[0].quoted) {
            result.error = ParseError{
                lineNumber, fmt::format("line {0}: {1}: a step starts with its keyword", lineNumber, step.source)};
            return result;
        }
        step.keyword = (*tokens)[0].text;
        step.args.assign(tokens->begin() + 1, tokens->end());
        if (auto problem = Check(step); !problem.empty()) {
            result.error = ParseError{lineNumber, fmt::format("line {0}: {1}: {2}", lineNumber, step.source, problem)};
            return result;
        }
        result.script.steps.push_back(std::move(step));
    }
    return result;
}

}  // namespace Driver

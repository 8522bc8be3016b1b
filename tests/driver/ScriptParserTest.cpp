/*
 * Checks that a script's text becomes a list of steps, or a single error with its line, without a
 * runtime to run it on. ScriptParser::Parse splits each line into a keyword and arguments and
 * checks them against what the keyword takes; Target::Parse then turns one argument into a path, a
 * name or a text to look for. The tests compare whole messages, so any change of wording in the
 * parser has to be made here too.
 */
#include <gtest/gtest.h>

#include "driver/ScriptParser.h"
#include "driver/Target.h"

using namespace Driver;

namespace {

TEST(ScriptParserTest, QuotesCommentsAndLineNumbers) {
    auto r = ScriptParser::Parse(
        "# a chart for Ada\n"
        "\n"
        "tap text:\"Give Stars!\"   # the big button\n"
        "type Main/Form/Name \"Ada \\\"the star\\\" \\\\ Lovelace\"\n"
        "expect-log \"a # inside quotes\"\n"
        "tap name:Star#3\n"
        "choose Main/Days 2\n"
        "choose Main/Days \"2\"\n"
        "\twait 1.5\r\n");
    // The error is read only when the check fails; a script that parses has none to read.
    ASSERT_TRUE(r.ok()) << r.error->message;
    const auto& steps = r.script.steps;
    ASSERT_EQ(steps.size(), 7u);

    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[0].keyword, "tap");
    // The source is kept as written, quotes included, but without the comment and the spaces
    // before it. Error messages quote it.
    EXPECT_EQ(steps[0].source, "tap text:\"Give Stars!\"");
    ASSERT_EQ(steps[0].args.size(), 1u);
    // A quote may open in the middle of a word: the prefix and the quoted part make one argument,
    // and the quotes themselves are dropped.
    EXPECT_EQ(steps[0].args[0].text, "text:Give Stars!");

    // Inside quotes, a backslash keeps the next quote or backslash as a plain character.
    EXPECT_EQ(steps[1].args[1].text, "Ada \"the star\" \\ Lovelace");
    EXPECT_TRUE(steps[1].args[1].quoted);
    EXPECT_EQ(steps[2].args[0].text, "a # inside quotes");
    EXPECT_EQ(steps[3].args[0].text, "name:Star#3");  // # starts a comment only at the start of a word
    // The same "2" is told apart by this flag: bare it is an option's index, quoted it is an
    // option's label.
    EXPECT_FALSE(steps[4].args[1].quoted);
    EXPECT_TRUE(steps[5].args[1].quoted);
    EXPECT_EQ(steps[6].line, 9);
    // The line starts with a tab and ends with a carriage return; neither may end up in a word.
    EXPECT_EQ(steps[6].args[0].text, "1.5");
}

TEST(ScriptParserTest, TargetsOfEachKind) {
    // A word without a known prefix is a path. The text kind may have an empty value, whereas the
    // name kind is refused without one, as the table of bad lines shows.
    struct Case {
        const char* word;
        Target::Kind kind;
        const char* value;
        const char* described;
    } cases[] = {
        {"Main/ChartList/NewChartButton", Target::Kind::Path, "Main/ChartList/NewChartButton",
         "Main/ChartList/NewChartButton"},
        {"name:Star3", Target::Kind::Name, "Star3", "name:Star3"},
        {"text:Give Stars!", Target::Kind::Text, "Give Stars!", "text:\"Give Stars!\""},
        {"text:", Target::Kind::Text, "", "text:\"\""},
    };
    for (const auto& c : cases) {
        std::string error;
        // The argument is given as the parser leaves it, with its quotes already removed. Describe
        // puts them back for the text kind.
        auto t = Target::Parse({c.word, false}, error);
        ASSERT_TRUE(t) << c.word << ": " << error;
        EXPECT_EQ(t->kind(), c.kind) << c.word;
        EXPECT_EQ(t->value(), c.value);
        EXPECT_EQ(t->Describe(), c.described);
    }
}

TEST(ScriptParserTest, BadLinesAreReportedWithTheirLineBeforeAnythingRuns) {
    // Each message is "line N: the step as written: why". That is why "tap name:" is followed by
    // two colons: one is its own, the other the separator.
    struct Case {
        const char* script;
        int line;
        const char* message;
    } cases[] = {
        {"wait 1\n\ntapp Main/Button", 3, "line 3: tapp Main/Button: unknown step"},
        {"type Main/Field \"open", 1, "line 1: type Main/Field \"open: a quote is not closed"},
        {"tap", 1, "line 1: tap: usage: tap TARGET"},
        {"tap A B", 1, "line 1: tap A B: usage: tap TARGET"},
        {"wait soon", 1, "line 1: wait soon: \"soon\" is not a number of seconds"},
        {"wait -1", 1, "line 1: wait -1: \"-1\" is not a number of seconds"},
        {"frames 2.5", 1, "line 1: frames 2.5: \"2.5\" is not a number of frames"},
        {"hold Main/B long", 1, "line 1: hold Main/B long: \"long\" is not a number of seconds"},
        {"slide Main/S high", 1, "line 1: slide Main/S high: \"high\" is not a number"},
        {"choose Main/D first", 1, "line 1: choose Main/D first: \"first\" is not an option index (quote a label)"},
        {"key escape", 1, "line 1: key escape: unknown key \"escape\""},
        {"expect Main/A visible", 1, "line 1: expect Main/A visible: unknown expectation \"visible\""},
        {"expect Main/A text", 1,
         "line 1: expect Main/A text: usage: expect TARGET shown|hidden|missing|"
         "interactable|not-interactable|focused|not-focused|whole|full-size|text \"...\"|value V"},
        {"expect Main//A shown", 1, "line 1: expect Main//A shown: \"Main//A\" is not a path of object names"},
        {"tap name:", 1, "line 1: tap name:: the name after name: is empty"},
        {"expect-count name:Star seven", 1, "line 1: expect-count name:Star seven: \"seven\" is not a count"},
        {"expect-file data/x.json json addedTasksList 1", 1,
         "line 1: expect-file data/x.json json addedTasksList 1: \"addedTasksList\" is not a JSON pointer (it starts "
         "with /)"},
        {"expect-file data/x.json smells", 1,
         "line 1: expect-file data/x.json smells: unknown file expectation \"smells\""},
        {"quit now", 1, "line 1: quit now: usage: quit"},
        {"wait-for Main/A shown soon", 1, "line 1: wait-for Main/A shown soon: \"soon\" is not a number of seconds"},
        {"wait-for Main/A glows", 1, "line 1: wait-for Main/A glows: unknown expectation \"glows\""},
        {"wait-for Main/A text \"x\" 1 2", 1,
         "line 1: wait-for Main/A text \"x\" 1 2: usage: wait-for TARGET EXPECTATION [SECONDS]"},
        {"\"tap\" Main/A", 1, "line 1: \"tap\" Main/A: a step starts with its keyword"},
    };
    for (const auto& c : cases) {
        auto r = ScriptParser::Parse(c.script);
        ASSERT_FALSE(r.ok()) << c.script;
        EXPECT_EQ(r.error->line, c.line) << c.script;
        EXPECT_EQ(r.error->message, c.message);
    }
}

}  // namespace

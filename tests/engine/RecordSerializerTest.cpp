/*
 * Checks how records turn into JSON text and back, using two small record types that describe
 * themselves through a static Fields() tuple. Written text is compared character for character,
 * while reading goes mostly through ReadBack, which folds the reader's nested result into a plain
 * optional. One table pins which member values survive odd input, and a list holds texts that must
 * be refused whole. The last test sends the same texts through the direct reader and through
 * parse-then-convert and demands equal outcomes.
 */
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/store/RecordSerializer.h"

namespace {

using Engine::RecordSerializer;

struct Item {
    std::string label;
    bool done = false;
    static constexpr auto Fields() {
        return std::tuple{Engine::Field("label", &Item::label), Engine::Field("done", &Item::done)};
    }
};

// The initial values matter: the reading cases expect 0, an empty string, a null list and false
// for a member that is absent or unusable, so changing a default here breaks them.
struct Sample {
    std::int64_t stamp = 0;
    std::string name;
    std::int32_t count = 0;
    std::shared_ptr<std::vector<Item>> items;
    bool flag = false;
    static constexpr auto Fields() {
        using Engine::Field;
        // The first test expects its keys in this order, so moving an entry means moving its line
        // in the expected text too.
        return std::tuple{Field("stamp", &Sample::stamp), Field("name", &Sample::name), Field("count", &Sample::count),
                          Field("items", &Sample::items), Field("flag", &Sample::flag)};
    }
};

TEST(RecordSerializer, WritesMembersInDeclarationOrderIndentedByFourSpaces) {
    Sample s;
    s.stamp = -8585000000000000000;
    s.name = "Zoë \"Z\"";
    s.count = -3;
    s.items = std::make_shared<std::vector<Item>>(std::vector<Item>{{"a", true}});
    EXPECT_EQ(RecordSerializer::ToJson(s),
              "{\n"
              "    \"stamp\": -8585000000000000000,\n"
              "    \"name\": \"Zoë \\\"Z\\\"\",\n"
              "    \"count\": -3,\n"
              "    \"items\": [\n"
              "        {\n"
              "            \"label\": \"a\",\n"
              "            \"done\": true\n"
              "        }\n"
              "    ],\n"
              "    \"flag\": false\n"
              "}");
}

// The record in a text the reader takes (nothing for an empty text).
std::optional<Sample> ReadBack(std::string_view text) {
    // The outer result tells whether the text was accepted, the inner optional whether it held a
    // record. A refusal is recorded as a test failure here, because the nullopt returned below
    // would otherwise look the same as an accepted text without a record.
    Engine::Result<std::optional<Sample>> read = RecordSerializer::Parse<Sample>(text);
    EXPECT_TRUE(read) << read.reason();
    return read ? std::move(read).value() : std::nullopt;
}

TEST(RecordSerializer, WritesNoListAsEmptyArrayAndReadsItBackAsEmptyList) {
    Sample s;
    const std::string text = RecordSerializer::ToJson(s);
    // A null list is written as [], so the round trip does not preserve null: it comes back as a
    // list with no elements.
    EXPECT_NE(text.find("\"items\": []"), std::string::npos);
    auto back = ReadBack(text);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->items);
    EXPECT_TRUE(back->items->empty());
    EXPECT_EQ(back->name, "");
}

// This passes only if the empty text is accepted as "no record"; a refusal would already fail
// inside ReadBack.
TEST(RecordSerializer, EmptyTextGivesNoRecord) { EXPECT_FALSE(ReadBack("")); }

struct ReadCase {
    const char* label;
    const char* json;
    std::int64_t stamp;
    std::string name;
    std::int32_t count;
    int items;  // -1: no list
    bool flag;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. It makes failures show the label in place of the struct's contents.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }

class RecordSerializerRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RecordSerializerRead, MatchesMembersByNameAndKeepsInitialValuesOtherwise) {
    const ReadCase& c = GetParam();
    auto s = ReadBack(c.json);
    ASSERT_TRUE(s) << c.label;
    EXPECT_EQ(s->stamp, c.stamp) << c.label;
    EXPECT_EQ(s->name, c.name) << c.label;
    EXPECT_EQ(s->count, c.count) << c.label;
    // Folds the pointer and the size into one number, so that a null list (-1) and an empty one
    // (0) stay distinct.
    EXPECT_EQ(s->items ? static_cast<int>(s->items->size()) : -1, c.items) << c.label;
    EXPECT_EQ(s->flag, c.flag) << c.label;
}

// A value that does not fit its member is skipped without refusing the text: 2147483648 is one
// above the int32 maximum, so count stays 0, and 2.0 does not count as an integer. In
// list_with_non_object the 3 and the null are dropped and the two objects kept, giving 2 items.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordSerializerRead,
    ::testing::Values(
        ReadCase{"reordered_and_unknown", R"({"flag":true,"zzz":{"deep":[1,2]},"count":7,"name":"n","stamp":5})", 5,
                 "n", 7, -1, true},
        ReadCase{"absent", "{}", 0, "", 0, -1, false},
        ReadCase{"wrong_types", R"({"stamp":"5","name":3,"count":true,"items":{},"flag":1})", 0, "", 0, -1, false},
        ReadCase{"nulls", R"({"stamp":null,"name":null,"items":null})", 0, "", 0, -1, false},
        ReadCase{"int32_out_of_range", R"({"count":2147483648})", 0, "", 0, -1, false},
        ReadCase{"int32_lowest", R"({"count":-2147483648})", 0, "", INT32_MIN, -1, false},
        ReadCase{"int64_lowest", R"({"stamp":-9223372036854775808})", INT64_MIN, "", 0, -1, false},
        ReadCase{"unsigned_above_int64", R"({"stamp":9223372036854775808})", 0, "", 0, -1, false},
        ReadCase{"integer_beyond_64_bits", R"({"stamp":123456789012345678901234567890})", 0, "", 0, -1, false},
        ReadCase{"fraction_for_integer", R"({"count":1.5,"stamp":2.0})", 0, "", 0, -1, false},
        ReadCase{"list_with_non_object", R"({"items":[{"label":"a"},3,null,{}]})", 0, "", 0, 2, false},
        ReadCase{"list_elements_by_name", R"({"items":[{"done":true,"x":1},{}]})", 0, "", 0, 2, false},
        ReadCase{"duplicate_last_wins", R"({"name":"a","name":"b"})", 0, "b", 0, -1, false},
        ReadCase{"free_whitespace", " \n\t{ \"count\" :\r\n 4 } \n", 0, "", 4, -1, false}),
    [](const ::testing::TestParamInfo<ReadCase>& info) {
        std::string name = info.param.label;
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique within the suite. The cast is needed because isalnum is undefined for negative
        // char values.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(RecordSerializer, RejectsWhatIsNotAJsonObject) {
    // Far deeper than the limit and never closed: a reader that recursed once per level without a
    // bound could exhaust the stack here.
    const std::string deep(100000, '[');
    const std::string deepObjects = [] {
        std::string s;
        for (int i = 0; i < 100000; ++i) s += "{\"a\":";
        return s;
    }();
    // The strings with a NUL need an explicit length, since a plain literal would end at the NUL
    // and leave the valid {"a":1}. In the last entry the outer object is a level itself, so
    // kMaxDepth brackets inside it go one too deep. 1e999 refuses the whole text, unlike the
    // overlong integers in the cases above, which only leave their member unset.
    const std::vector<std::string> bad = {
        "x",
        "[]",
        "\"text\"",
        "42",
        "null",
        "{\"a\":1} trailing",
        "{\"a\":1",
        "{\"name\":\"\xff\xfe\"}",      // invalid UTF-8
        "{\"name\":\"\xed\xa0\x80\"}",  // an encoded surrogate half
        "{\"name\":\"\\ud800\"}",       // a lone surrogate escape
        "{\"name\":\"a\nb\"}",          // raw control character
        std::string("{\"a\":1}\0", 8),  // NUL after the object
        std::string("{\"a\":1}\0\x01\x02junk", 13),
        "{\"stamp\":1e999}",
        deep,
        deepObjects,
        "{\"x\":" + std::string(RecordSerializer::kMaxDepth, '[') + std::string(RecordSerializer::kMaxDepth, ']') + "}",
    };
    for (const auto& text : bad) {
        const Engine::Result<std::optional<Sample>> read = RecordSerializer::Parse<Sample>(text);
        EXPECT_FALSE(read) << text.substr(0, 40);
        // A refusal must also say why. The substr keeps the 100000-level texts from flooding the
        // failure message.
        EXPECT_FALSE(read.reason().empty()) << text.substr(0, 40);
    }
    // Nesting up to the limit is fine.
    const std::string atLimit = "{\"x\":" + std::string(RecordSerializer::kMaxDepth - 1, '[') +
                                std::string(RecordSerializer::kMaxDepth - 1, ']') + "}";
    EXPECT_TRUE(ReadBack(atLimit));
}

TEST(RecordSerializer, WritingReplacesInvalidUtf8InsteadOfFailing) {
    Sample s;
    s.name = "a\xff";
    const std::string text = RecordSerializer::ToJson(s);
    // The reader refuses invalid UTF-8, so reading back also proves that the written text is
    // valid. The byte ff returns as ef bf bd, which is U+FFFD, the replacement character.
    auto back = ReadBack(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "a\xef\xbf\xbd");
}

}  // namespace

namespace {

// What a reader makes of a text: the record written out again, or why it refused it.
std::string Outcome(const Engine::Result<std::optional<Sample>>& read) {
    // The reason is part of the string, so two readers that both refuse a text still disagree if
    // their reasons differ.
    if (!read) return "refused: " + read.reason();
    return *read ? Engine::RecordSerializer::ToJson(**read) : "none";
}

TEST(RecordSerializer, FastReaderAgreesWithTheTreeReader) {
    // No expected results are listed, only texts on which two readers could part ways: duplicate
    // keys whose second value has the wrong type, integers on either side of 2^64 - 1, a 1 with
    // 400 zeros that no double can hold, and nesting just within and just beyond the limit.
    const std::vector<std::string> texts = {
        R"({"name":"a","count":1,"stamp":-5,"flag":true,"items":[{"label":"x","done":true}]})",
        R"({"name":"a","name":3})",
        R"({"name":3,"name":"a"})",
        R"({"items":[{"label":"x"}],"items":"no"})",
        R"({"count":-0,"stamp":-0.0})",
        R"({"count":1E2,"stamp":1e-400})",
        R"({"stamp":18446744073709551615})",
        R"({"stamp":18446744073709551616})",
        R"({"stamp":-9223372036854775809})",
        R"({"stamp":123456789012345678901234567890123456789012345678901234567890})",
        "{\"stamp\":1" + std::string(400, '0') + "}",
        R"({"stamp":1e999})",
        R"({"name":"\u0000\ud83d\ude00\u00e9"})",
        R"({"name":"\udc00"})",
        R"({"name":"\ud800\u0041"})",
        R"({"name":"\ud800"})",
        "{\"name\":\"\xc0\xaf\"}",
        "{\"name\":\"\xf4\x90\x80\x80\"}",
        "{\"name\":\"\xef\xbf\xbf\"}",
        "{\"name\":\"\x7f\"}",
        "{\"name\":\"\x1f\"}",
        R"({"name":"\x"})",
        R"({"a":tru})",
        R"({"a":True})",
        R"({"a":01})",
        R"({"a":+1})",
        R"({"a":.5})",
        R"({"a":1.})",
        R"({"a":[1,]})",
        R"({"a":1,})",
        R"({'a':1})",
        "{\"a\":1}\n\n",
        "\xef\xbb\xbf{}",
        "\f{}",
        "{\"a\":\v1}",
        "{} {}",
        "[]",
        "\"x\"",
        "{\"x\":" + std::string(RecordSerializer::kMaxDepth - 1, '[') +
            std::string(RecordSerializer::kMaxDepth - 1, ']') + "}",
        "{\"x\":" + std::string(RecordSerializer::kMaxDepth, '[') + std::string(RecordSerializer::kMaxDepth, ']') + "}",
        "{\"x\":" + std::string(RecordSerializer::kMaxDepth, '{') + "}",
    };
    for (const auto& text : texts) {
        const std::string fast = Outcome(RecordSerializer::Parse<Sample>(text));
        const Engine::Result<RecordSerializer::Json> parsed = RecordSerializer::ParseObject(text);
        // The conversion runs only on a parsed tree; otherwise the parser's reason is carried over
        // into the same result type, so that Outcome can treat both routes alike.
        const std::string tree = Outcome(
            parsed ? Engine::Result<std::optional<Sample>>(RecordSerializer::FromTree<Sample>(*parsed))
                   : Engine::Result<std::optional<Sample>>::Failure(parsed.reason()));
        EXPECT_EQ(fast, tree) << text.substr(0, 60);
    }
}

}  // namespace

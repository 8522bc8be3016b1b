#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"

namespace Engine {

// One member of a record: its JSON name and the field it maps to.
template <typename R, typename M>
struct RecordField {
    std::string_view name;
    M R::*member;
};

template <typename R, typename M>
constexpr RecordField<R, M> Field(std::string_view name, M R::*member) {
    return {name, member};
}

// A record is a plain struct that lists its members, in declaration order, with
//   static constexpr auto Fields() { return std::tuple{Engine::Field("a", &R::a), ...}; }
// Member types: std::string, bool, std::int32_t, std::int64_t, a nested record, and a list of
// records held as std::shared_ptr<std::vector<R>> (an empty pointer is "no list").
template <typename R>
concept Record = requires {
    R::Fields();
};

// A read-only view of one value of a parsed document, valid while the document is being read.
// It hides the parser, so records can be read without the parser's header in every source.
class JsonValue {
public:
    bool IsObject() const;
    bool IsArray() const;
    bool IsNull() const;
    bool GetString(std::string& out) const;
    bool GetBool(bool& out) const;
    // False for anything but an integer that fits 64 signed bits.
    bool GetInteger(std::int64_t& out) const;
    // The number of elements of an array (0 for anything else).
    std::size_t ElementCount() const;

    // f(std::string_view key, const JsonValue& value) for each member, in text order.
    template <typename F>
    void ForEachMember(F&& f) const {
        VisitMembers(&f, [](void* c, std::string_view key, const JsonValue& v) { (*static_cast<F*>(c))(key, v); });
    }
    // f(const JsonValue& element) for each element of an array, in order.
    template <typename F>
    void ForEachElement(F&& f) const {
        VisitElements(&f, [](void* c, std::string_view, const JsonValue& v) { (*static_cast<F*>(c))(v); });
    }

    using Visit = void (*)(void* context, std::string_view key, const JsonValue& value);
    // The parser's own handle, copied in by the parsing code.
    alignas(8) unsigned char handle[16] = {};

private:
    void VisitMembers(void* context, Visit visit) const;
    void VisitElements(void* context, Visit visit) const;
};

// A list element that reading left out because it was not an object: the list's member name,
// the element's place in it (from 0) and what stood there ("null", "a number", ...).
struct SkippedElement {
    std::string list;
    std::size_t index = 0;
    std::string what;
};

// While one is alive, the reads on its thread note in it every list element they leave out, so
// the caller can say so (the rest of the list is kept).
class SkippedElements {
public:
    SkippedElements() : previous_(current) { current = this; }
    ~SkippedElements() { current = previous_; }
    SkippedElements(const SkippedElements&) = delete;
    SkippedElements& operator=(const SkippedElements&) = delete;

    std::vector<SkippedElement> elements;

    static void Note(std::string_view list, std::size_t index, std::string what) {
        if (current) current->elements.push_back({std::string(list), index, std::move(what)});
    }

private:
    SkippedElements* previous_;
    static inline thread_local SkippedElements* current = nullptr;
};

// Plain records to pretty-printed JSON and back. Writing puts every member in declaration
// order; reading matches members by name, drops unknown ones, and leaves a field at its initial
// value when its member is absent or of another type (an integer out of the field's range
// counts as another type). A list keeps its object elements and leaves out the others, noting
// them in a live SkippedElements. Nothing in the text can make reading crash or recurse without bound.
class RecordSerializer {
public:
    using Json = nlohmann::ordered_json;

    static constexpr std::size_t kMaxDepth = 64;
    static constexpr int kIndent = 4;
    // The most elements of a list that reading makes room for before it has read them.
    static constexpr std::size_t kReservedElements = 1024;

    template <Record R>
    static std::string ToJson(const R& record) {
        return ToTree(record).dump(kIndent, ' ', false, Json::error_handler_t::replace);
    }

    // The record in the text; empty text gives no record. Fails, saying why, when the text is
    // not a JSON object (not JSON, not an object, nested too deep). Reads with the fastest parser
    // at hand; the outcome is the same as FromTree(ParseObject()).
    template <Record R>
    [[nodiscard]] static Result<std::optional<R>> Parse(std::string_view text) {
        using Read = Result<std::optional<R>>;
        if (text.empty()) return Read(std::nullopt);
        R record{};
        auto read = [&](const JsonValue& root) { ReadRecord(root, record); };
        const Result<bool> decided = ParseDocument(
            text, &read, [](void* c, std::string_view, const JsonValue& v) { (*static_cast<decltype(read)*>(c))(v); });
        if (!decided) return Read::Failure(decided.reason());
        if (*decided) return Read(std::move(record));
        const Result<Json> tree = ParseObject(text);
        if (!tree) return Read::Failure(tree.reason());
        return Read(FromTree<R>(*tree));
    }

    template <Record R>
    static Json ToTree(const R& record) {
        Json out = Json::object();
        std::apply([&](const auto&... f) { (Write(out[std::string(f.name)], record.*(f.member)), ...); }, R::Fields());
        return out;
    }

    // `object` must be a JSON object.
    template <Record R>
    static R FromTree(const Json& object) {
        R record{};
        std::apply(
            [&](const auto&... f) {
                (
                    [&] {
                        auto it = object.find(f.name);
                        if (it != object.end()) Read(*it, record.*(f.member), f.name);
                    }(),
                    ...);
            },
            R::Fields());
        return record;
    }

    // Parses standard JSON whose top level is an object, at most kMaxDepth levels deep; fails,
    // saying why, for any other text.
    [[nodiscard]] static Result<Json> ParseObject(std::string_view text);

    // The rules shared by every parser: no NUL anywhere (one parser would stop reading there).
    [[nodiscard]] static Result<void> CheckText(std::string_view text);

    // Hands the top-level object of a document read by the fast parser to f(const JsonValue&),
    // for readers of other shapes than records. False when the fast parser cannot decide (or
    // there is none): the caller reads the text with ParseObject, which decides. Fails for a top
    // level that is not an object.
    template <typename F>
    [[nodiscard]] static Result<bool> ReadDocument(std::string_view text, F&& f) {
        return ParseDocument(text, &f, [](void* c, std::string_view, const JsonValue& v) {
            (*static_cast<std::remove_reference_t<F>*>(c))(v);
        });
    }

private:
    // Parses like ParseObject and hands the top-level object to `visit`, or fails saying why.
    // False when the fast parser cannot decide (it refuses integers beyond 64 bits, which the
    // reference reader takes as numbers of another type): then ParseObject decides.
    static Result<bool> ParseDocument(std::string_view text, void* context, JsonValue::Visit visit);

    // The members of a record as a table of names and readers, built once per record type.
    template <Record R>
    struct MemberTable {
        struct Entry {
            std::string_view name;
            void (*read)(const JsonValue&, R&);
        };
        static constexpr std::size_t kSize = std::tuple_size_v<decltype(R::Fields())>;

        static constexpr auto kFields = R::Fields();

        template <std::size_t I>
        static void ReadMember(const JsonValue& value, R& record) {
            ReadView(value, record.*(std::get<I>(kFields).member), std::get<I>(kFields).name);
        }
        template <std::size_t... I>
        static constexpr std::array<Entry, kSize> Make(std::index_sequence<I...>) {
            return {Entry{std::get<I>(kFields).name, &ReadMember<I>}...};
        }
        static constexpr std::array<Entry, kSize> kEntries = Make(std::make_index_sequence<kSize>{});
    };

    template <Record R>
    static void ReadRecord(const JsonValue& object, R& record) {
        const auto& entries = MemberTable<R>::kEntries;
        // Members usually come in declaration order, so the next one is tried first.
        std::size_t next = 0;
        object.ForEachMember([&](std::string_view key, const JsonValue& value) {
            if (next < entries.size() && entries[next].name == key) {
                entries[next++].read(value, record);
                return;
            }
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].name == key) {
                    entries[i].read(value, record);
                    next = i + 1;
                    return;
                }
            }
        });
    }

    // A member decides its field: when a name repeats, the last one counts, also when it is of
    // another type (which puts the field back to its initial value).
    static std::string Describe(const JsonValue& v) {
        std::string text;
        bool flag = false;
        std::int64_t number = 0;
        if (v.IsNull()) return "null";
        if (v.IsArray()) return "a list";
        if (v.GetString(text)) return "a text";
        if (v.GetBool(flag)) return flag ? "true" : "false";
        if (v.GetInteger(number)) return std::to_string(number);
        return "a number";
    }
    static std::string Describe(const Json& v) {
        if (v.is_null()) return "null";
        if (v.is_array()) return "a list";
        if (v.is_string()) return "a text";
        if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
        if (v.is_number_integer()) return v.dump();
        return "a number";
    }

    template <typename M>
    static void ReadView(const JsonValue& in, M& value, std::string_view name = {}) {
        if constexpr (std::is_same_v<M, std::string>) {
            if (!in.GetString(value)) value = M{};
        } else if constexpr (std::is_same_v<M, bool>) {
            if (!in.GetBool(value)) value = M{};
        } else if constexpr (std::is_same_v<M, std::int32_t> || std::is_same_v<M, std::int64_t>) {
            std::int64_t v = 0;
            const bool fits = in.GetInteger(v) && v >= std::numeric_limits<M>::min() &&
                              v <= std::numeric_limits<M>::max();
            value = fits ? static_cast<M>(v) : M{};
        } else if constexpr (SharedList<M>::value) {
            using E = typename SharedList<M>::Element;
            value = M{};
            if (!in.IsArray()) return;
            auto list = std::make_shared<std::vector<E>>();
            // Room for every element at once: a list grown by doubling keeps up to twice the room
            // it needs for as long as the record is held. Bounded, as elements that are left
            // out take no room.
            list->reserve(std::min(in.ElementCount(), kReservedElements));
            std::size_t index = 0;
            in.ForEachElement([&](const JsonValue& element) {
                if (element.IsObject()) {
                    list->emplace_back();
                    ReadRecord(element, list->back());
                } else {
                    SkippedElements::Note(name, index, Describe(element));
                }
                ++index;
            });
            value = std::move(list);
        } else {
            static_assert(Record<M>, "unsupported record member type");
            value = M{};
            if (in.IsObject()) ReadRecord(in, value);
        }
    }

    template <typename T>
    struct SharedList : std::false_type {};
    template <typename E>
    struct SharedList<std::shared_ptr<std::vector<E>>> : std::true_type {
        using Element = E;
    };

    template <typename M>
    static void Write(Json& out, const M& value) {
        if constexpr (std::is_same_v<M, std::string> || std::is_same_v<M, bool> || std::is_same_v<M, std::int32_t> ||
                      std::is_same_v<M, std::int64_t>) {
            out = value;
        } else if constexpr (SharedList<M>::value) {
            out = Json::array();
            if (value)
                for (const auto& element : *value) out.push_back(ToTree(element));
        } else {
            static_assert(Record<M>, "unsupported record member type");
            out = ToTree(value);
        }
    }

    template <typename I>
    static bool ReadInteger(const Json& in, I& value) {
        if (in.is_number_unsigned()) {
            auto v = in.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return false;
            value = static_cast<I>(v);
            return true;
        }
        if (in.is_number_integer()) {
            auto v = in.get<std::int64_t>();
            if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max()) return false;
            value = static_cast<I>(v);
            return true;
        }
        return false;
    }

    template <typename M>
    static void Read(const Json& in, M& value, std::string_view name = {}) {
        if constexpr (std::is_same_v<M, std::string>) {
            if (in.is_string()) value = in.get_ref<const std::string&>();
        } else if constexpr (std::is_same_v<M, bool>) {
            if (in.is_boolean()) value = in.get<bool>();
        } else if constexpr (std::is_same_v<M, std::int32_t> || std::is_same_v<M, std::int64_t>) {
            ReadInteger(in, value);
        } else if constexpr (SharedList<M>::value) {
            using E = typename SharedList<M>::Element;
            if (!in.is_array()) return;
            auto list = std::make_shared<std::vector<E>>();
            list->reserve(in.size());
            std::size_t index = 0;
            for (const auto& element : in) {
                if (element.is_object()) list->push_back(FromTree<E>(element));
                else SkippedElements::Note(name, index, Describe(element));
                ++index;
            }
            value = std::move(list);
        } else {
            static_assert(Record<M>, "unsupported record member type");
            if (in.is_object()) value = FromTree<M>(in);
        }
    }
};

}  // namespace Engine

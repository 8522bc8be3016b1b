#pragma once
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
#include <vector>

#include <nlohmann/json.hpp>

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
concept Record = requires { R::Fields(); };

// The text could not be read as a record: not JSON, not an object, or nested too deep.
class RecordFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Plain records to pretty-printed JSON and back. Writing puts every member in declaration
// order; reading matches members by name, drops unknown ones, and leaves a field at its initial
// value when its member is absent or of another type (an integer out of the field's range
// counts as another type). Nothing in the text can make reading crash or recurse without bound.
class RecordSerializer {
public:
    using Json = nlohmann::ordered_json;

    static constexpr std::size_t kMaxDepth = 64;
    static constexpr int kIndent = 4;

    template <Record R>
    static std::string ToJson(const R& record) {
        return ToTree(record).dump(kIndent, ' ', false, Json::error_handler_t::replace);
    }

    // Empty text gives no record. Throws RecordFormatError when the text is not a JSON object.
    template <Record R>
    static std::optional<R> FromJson(std::string_view text) {
        if (text.empty()) return std::nullopt;
        return FromTree<R>(ParseObject(text));
    }

    template <Record R>
    static Json ToTree(const R& record) {
        Json out = Json::object();
        std::apply([&](const auto&... f) { (Write(out[std::string(f.name)], record.*(f.member)), ...); },
                   R::Fields());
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
                        if (it != object.end()) Read(*it, record.*(f.member));
                    }(),
                    ...);
            },
            R::Fields());
        return record;
    }

    // Parses standard JSON whose top level is an object, at most kMaxDepth levels deep.
    static Json ParseObject(std::string_view text);

private:
    template <typename T>
    struct SharedList : std::false_type {};
    template <typename E>
    struct SharedList<std::shared_ptr<std::vector<E>>> : std::true_type {
        using Element = E;
    };

    template <typename M>
    static void Write(Json& out, const M& value) {
        if constexpr (std::is_same_v<M, std::string> || std::is_same_v<M, bool> ||
                      std::is_same_v<M, std::int32_t> || std::is_same_v<M, std::int64_t>) {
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
    static void Read(const Json& in, M& value) {
        if constexpr (std::is_same_v<M, std::string>) {
            if (in.is_string()) value = in.get_ref<const std::string&>();
        } else if constexpr (std::is_same_v<M, bool>) {
            if (in.is_boolean()) value = in.get<bool>();
        } else if constexpr (std::is_same_v<M, std::int32_t> || std::is_same_v<M, std::int64_t>) {
            ReadInteger(in, value);
        } else if constexpr (SharedList<M>::value) {
            using E = typename SharedList<M>::Element;
            if (!in.is_array()) return;
            for (const auto& element : in)
                if (!element.is_object()) return;  // a list of something else is another type
            auto list = std::make_shared<std::vector<E>>();
            list->reserve(in.size());
            for (const auto& element : in) list->push_back(FromTree<E>(element));
            value = std::move(list);
        } else {
            static_assert(Record<M>, "unsupported record member type");
            if (in.is_object()) value = FromTree<M>(in);
        }
    }
};

}  // namespace Engine

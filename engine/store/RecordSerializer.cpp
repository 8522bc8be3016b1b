#include "engine/store/RecordSerializer.h"

#include <cstring>
#include <memory>
#include <vector>

#include <fmt/format.h>

#if defined(LARKSPUR_HAVE_SIMDJSON)
#include <simdjson.h>
#endif

namespace Engine {
namespace {

using Json = RecordSerializer::Json;

// Builds the tree like the library's own parser, but stops at the first value that would nest
// deeper than the limit, so a hostile file cannot exhaust the stack or the memory later on.
class DepthLimitedBuilder : public nlohmann::json_sax<Json> {
public:
    DepthLimitedBuilder(Json& result, std::size_t maxDepth) : dom_(result, false), maxDepth_(maxDepth) {}

    bool null() override { return dom_.null(); }
    bool boolean(bool v) override { return dom_.boolean(v); }
    bool number_integer(number_integer_t v) override { return dom_.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) override { return dom_.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) override { return dom_.number_float(v, s); }
    bool string(string_t& v) override { return dom_.string(v); }
    bool binary(binary_t& v) override { return dom_.binary(v); }
    bool start_object(std::size_t n) override { return Enter() && dom_.start_object(n); }
    bool key(string_t& v) override { return dom_.key(v); }
    bool end_object() override {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) override { return Enter() && dom_.start_array(n); }
    bool end_array() override {
        --depth_;
        return dom_.end_array();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        error_ = ex.what();
        return false;
    }

    const std::string& Error() const { return error_; }

private:
    bool Enter() {
        if (++depth_ > maxDepth_) {
            error_ = fmt::format("The text nests deeper than {0} levels.", maxDepth_);
            return false;
        }
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::size_t maxDepth_;
    std::size_t depth_ = 0;
    std::string error_;
};

}  // namespace

Result<void> RecordSerializer::CheckText(std::string_view text) {
    // One parser would take a NUL for the end of the text and accept what comes before it.
    if (text.find('\0') != std::string_view::npos) return Result<void>::Failure("The text contains a NUL character.");
    return Result<void>::Done();
}

Result<Json> RecordSerializer::ParseObject(std::string_view text) {
    if (const Result<void> checked = CheckText(text); !checked) return Result<Json>::Failure(checked.reason());
    Json result;
    DepthLimitedBuilder builder(result, kMaxDepth);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true);
    } catch (const std::exception& ex) {
        // The JSON library's own refusal (memory running out), said as it said it.
        return Result<Json>::Failure(ex.what());
    }
    if (!ok) return Result<Json>::Failure(builder.Error().empty() ? "The text is not valid JSON." : builder.Error());
    if (!result.is_object()) return Result<Json>::Failure("The text is not a JSON object.");
    return result;
}

#if defined(LARKSPUR_HAVE_SIMDJSON)

// Reading with simdjson: it validates the whole text (UTF-8, literals, numbers, structure) and
// builds a flat tape, several times faster than building a tree.
namespace {

using Element = simdjson::dom::element;
static_assert(sizeof(Element) <= sizeof(JsonValue::handle) && std::is_trivially_copyable_v<Element>);

Element ElementOf(const JsonValue& v) {
    Element e;
    std::memcpy(static_cast<void*>(&e), v.handle, sizeof(Element));
    return e;
}

JsonValue ViewOf(const Element& e) {
    JsonValue v;
    std::memcpy(v.handle, static_cast<const void*>(&e), sizeof(Element));
    return v;
}

// Documents above this size do not keep their buffers for the next read.
constexpr std::size_t kKeptCapacity = 1 << 20;

// One parser per thread, kept between reads so its buffers are reused; the depth limit is set
// once and kept when the buffers grow.
std::unique_ptr<simdjson::dom::parser>& Parser() {
    thread_local std::unique_ptr<simdjson::dom::parser> parser;
    return parser;
}

}  // namespace

bool JsonValue::IsObject() const { return ElementOf(*this).is_object(); }
bool JsonValue::IsArray() const { return ElementOf(*this).is_array(); }
bool JsonValue::IsNull() const { return ElementOf(*this).is_null(); }

bool JsonValue::GetString(std::string& out) const {
    std::string_view s;
    if (ElementOf(*this).get_string().get(s) != simdjson::SUCCESS) return false;
    out.assign(s);
    return true;
}

bool JsonValue::GetBool(bool& out) const { return ElementOf(*this).get_bool().get(out) == simdjson::SUCCESS; }

std::size_t JsonValue::ElementCount() const {
    simdjson::dom::array array;
    if (ElementOf(*this).get_array().get(array) != simdjson::SUCCESS) return 0;
    return array.size();
}

bool JsonValue::GetInteger(std::int64_t& out) const {
    const Element e = ElementOf(*this);
    if (e.type() != simdjson::dom::element_type::INT64 && e.type() != simdjson::dom::element_type::UINT64) return false;
    return e.get_int64().get(out) == simdjson::SUCCESS;  // an unsigned value above the range fails
}

void JsonValue::VisitMembers(void* context, Visit visit) const {
    simdjson::dom::object object;
    if (ElementOf(*this).get_object().get(object) != simdjson::SUCCESS) return;
    for (const auto field : object) visit(context, field.key, ViewOf(field.value));
}

void JsonValue::VisitElements(void* context, Visit visit) const {
    simdjson::dom::array array;
    if (ElementOf(*this).get_array().get(array) != simdjson::SUCCESS) return;
    for (const Element element : array) visit(context, {}, ViewOf(element));
}

Result<bool> RecordSerializer::ParseDocument(std::string_view text, void* context, JsonValue::Visit visit) {
    if (const Result<void> checked = CheckText(text); !checked) return Result<bool>::Failure(checked.reason());
    auto& parser = Parser();
    if (!parser) {
        parser = std::make_unique<simdjson::dom::parser>();
        if (parser->allocate(64 * 1024, kMaxDepth) != simdjson::SUCCESS) {
            parser.reset();
            return Result<bool>::Failure("Out of memory for reading the text.");
        }
    }
    // A huge document does not keep its buffers for the next read.
    struct Release {
        std::unique_ptr<simdjson::dom::parser>& parser;
        bool large;
        ~Release() {
            if (large) parser.reset();
        }
    } release{parser, text.size() > kKeptCapacity};

    Element root;
    // Whatever the fast parser refuses goes to the reference reader, which gives the verdict and
    // the description of the fault, so both read exactly the same texts.
    // The parser reads a little beyond the end of the text: give it a padded copy, in a buffer
    // kept between reads.
    thread_local std::vector<char> padded;
    if (padded.size() < text.size() + simdjson::SIMDJSON_PADDING)
        padded.resize(text.size() + simdjson::SIMDJSON_PADDING);
    std::memcpy(padded.data(), text.data(), text.size());
    std::memset(padded.data() + text.size(), 0, simdjson::SIMDJSON_PADDING);
    struct ReleasePadded {
        bool large;
        ~ReleasePadded() {
            if (large) std::vector<char>().swap(padded);
        }
    } releasePadded{text.size() > kKeptCapacity};
    if (parser->parse(padded.data(), text.size(), false).get(root) != simdjson::SUCCESS) return false;
    if (!root.is_object()) return Result<bool>::Failure("The text is not a JSON object.");
    visit(context, {}, ViewOf(root));
    return true;
}

#else

// Without simdjson the tree of the reference reader serves.
namespace {

const Json& JsonOf(const JsonValue& v) {
    const Json* j = nullptr;
    std::memcpy(&j, v.handle, sizeof j);
    return *j;
}

JsonValue ViewOf(const Json& j) {
    JsonValue v;
    const Json* p = &j;
    std::memcpy(v.handle, &p, sizeof p);
    return v;
}

}  // namespace

bool JsonValue::IsObject() const { return JsonOf(*this).is_object(); }
bool JsonValue::IsArray() const { return JsonOf(*this).is_array(); }
bool JsonValue::IsNull() const { return JsonOf(*this).is_null(); }

bool JsonValue::GetString(std::string& out) const {
    if (!JsonOf(*this).is_string()) return false;
    out = JsonOf(*this).get_ref<const std::string&>();
    return true;
}

bool JsonValue::GetBool(bool& out) const {
    if (!JsonOf(*this).is_boolean()) return false;
    out = JsonOf(*this).get<bool>();
    return true;
}

std::size_t JsonValue::ElementCount() const { return JsonOf(*this).is_array() ? JsonOf(*this).size() : 0; }

bool JsonValue::GetInteger(std::int64_t& out) const {
    const Json& j = JsonOf(*this);
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
        out = static_cast<std::int64_t>(v);
        return true;
    }
    if (!j.is_number_integer()) return false;
    out = j.get<std::int64_t>();
    return true;
}

void JsonValue::VisitMembers(void* context, Visit visit) const {
    const Json& j = JsonOf(*this);
    if (!j.is_object()) return;
    for (auto it = j.begin(); it != j.end(); ++it) visit(context, it.key(), ViewOf(*it));
}

void JsonValue::VisitElements(void* context, Visit visit) const {
    const Json& j = JsonOf(*this);
    if (!j.is_array()) return;
    for (const auto& element : j) visit(context, {}, ViewOf(element));
}

Result<bool> RecordSerializer::ParseDocument(std::string_view text, void* context, JsonValue::Visit visit) {
    const Result<Json> root = ParseObject(text);
    if (!root) return Result<bool>::Failure(root.reason());
    visit(context, {}, ViewOf(*root));
    return true;
}

#endif

}  // namespace Engine

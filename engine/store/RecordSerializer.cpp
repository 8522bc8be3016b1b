#include "engine/store/RecordSerializer.h"

#include <fmt/format.h>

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

Json RecordSerializer::ParseObject(std::string_view text) {
    // The parser would take a NUL for the end of the text and accept what comes before it.
    if (text.find('\0') != std::string_view::npos) throw RecordFormatError("The text contains a NUL character.");
    Json result;
    DepthLimitedBuilder builder(result, kMaxDepth);
    const bool ok = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true);
    if (!ok) throw RecordFormatError(builder.Error().empty() ? "The text is not valid JSON." : builder.Error());
    if (!result.is_object()) throw RecordFormatError("The text is not a JSON object.");
    return result;
}

}  // namespace Engine

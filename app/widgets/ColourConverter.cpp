/*
 * Reads hexadecimal colour text into float colours and writes colours and hues back as upper-case
 * ids. Reading checks the whole text first, then turns each channel into a byte and divides it by
 * 255. Writing sends each channel through ChannelToByte, so ids from colours and from hues round
 * alike. The only state kept between calls is the random generator behind GenerateRandomColour.
 */
#include "app/widgets/ColourConverter.h"

#include <cmath>
#include <random>

#include <fmt/format.h>

#include "engine/store/Log.h"

namespace Larkspur::Utility {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string ChannelsHex(Engine::Color c, bool withAlpha) {
    std::string text = fmt::format("{:02X}{:02X}{:02X}", ColourConverter::ChannelToByte(c.r),
                                   ColourConverter::ChannelToByte(c.g), ColourConverter::ChannelToByte(c.b));
    if (withAlpha) text += fmt::format("{:02X}", ColourConverter::ChannelToByte(c.a));
    return text;
}

// One generator per thread, seeded on that thread's first call, so concurrent callers share no
// state and need no lock.
std::mt19937& HueSource() {
    thread_local std::mt19937 source{std::random_device{}()};
    return source;
}

}  // namespace

std::optional<Engine::Color> ColourConverter::ParseHtmlColour(std::string_view html) {
    if (html.empty() || html.front() != '#') return std::nullopt;
    std::string_view digits = html.substr(1);
    const size_t n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    // With every digit checked here, HexDigit cannot return -1 in the loop below.
    for (char c : digits)
        if (HexDigit(c) < 0) return std::nullopt;

    const bool shortForm = n <= 4;
    const size_t channels = shortForm ? n : n / 2;
    // Alpha stays 1 when the text has only three channels.
    float values[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < channels; ++i) {
        int byte;
        if (shortForm) {
            const int d = HexDigit(digits[i]);
            // A short digit stands for itself doubled: "8" gives 8 * 16 + 8 = 136, the same as
            // "88".
            byte = d * 16 + d;
        } else {
            byte = HexDigit(digits[2 * i]) * 16 + HexDigit(digits[2 * i + 1]);
        }
        values[i] = static_cast<float>(byte) / 255.0f;
    }
    return Engine::Color{values[0], values[1], values[2], values[3]};
}

int ColourConverter::ChannelToByte(float channel) {
    // NaN fails both range checks below, and converting it to int would be undefined.
    if (std::isnan(channel)) return 0;
    // In float, as the channel is held, so that a product that lands on a half rounds to even.
    const float scaled = channel * 255.0f;
    if (scaled <= 0) return 0;
    if (scaled >= 255) return 255;
    float whole = std::floor(scaled);
    const float fraction = scaled - whole;
    // 0.5 scales to 127.5; 127 is odd, so the half goes up to 128.
    if (fraction > 0.5f || (fraction == 0.5f && std::fmod(whole, 2.0f) != 0)) whole += 1;
    return static_cast<int>(whole);
}

Engine::Color ColourConverter::GetColourFromHex(std::string_view hexColour) const {
    std::string html = "#";
    html += hexColour;
    return ParseHtmlColour(html).value_or(Engine::Color::White());
}

std::string ColourConverter::GetHexFromColour(Engine::Color colour) const { return ChannelsHex(colour, true); }

std::string ColourConverter::HexFromHue(float hue) {
    // Full saturation and value: one channel at 1, one at 0, the third ramps with the hue.
    double h = std::isnan(hue) ? 0.0 : static_cast<double>(hue);
    // Wraps a hue outside 0..1 round the wheel: -0.25 becomes 0.75, then 4.5, which is sector 4
    // with f 0.5, or "8000FF".
    h = (h - std::floor(h)) * 6.0;
    // A tiny negative hue can wrap to exactly 1 and so reach 6; the remainder brings it back to
    // sector 0, red.
    const int sector = static_cast<int>(std::floor(h)) % 6;
    const float f = static_cast<float>(h - std::floor(h));
    const float rising = f, falling = 1.0f - f;
    Engine::Color c;
    switch (sector) {
        case 0: c = {1, rising, 0}; break;
        case 1: c = {falling, 1, 0}; break;
        case 2: c = {0, 1, rising}; break;
        case 3: c = {0, falling, 1}; break;
        case 4: c = {rising, 0, 1}; break;
        default: c = {1, 0, falling}; break;
    }
    return ChannelsHex(c, false);
}

std::string ColourConverter::GenerateRandomColour() const {
    Engine::Log::Info("Generating a random colour");
    std::uniform_real_distribution<float> hue(0.0f, 1.0f);
    return HexFromHue(hue(HueSource()));
}

}  // namespace Larkspur::Utility

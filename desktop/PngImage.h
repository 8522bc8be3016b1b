#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Desktop {

// An RGBA picture in memory that writes itself as a compressed PNG file (8 bits per channel,
// with libpng) and reads PNG files back as RGBA, which is what the screenshot checks need.
class PngImage {
public:
    PngImage() = default;
    PngImage(int width, int height) : width_(width), height_(height), rgba_(std::size_t(width) * height * 4, 0) {}

    int width() const { return width_; }
    int height() const { return height_; }
    std::vector<std::uint8_t>& rgba() { return rgba_; }
    const std::vector<std::uint8_t>& rgba() const { return rgba_; }
    // The pixel at x, y (top-left origin) as 0xRRGGBBAA.
    std::uint32_t Pixel(int x, int y) const;

    // Returns an empty string when the file was written, else why not.
    std::string Write(const std::filesystem::path& file) const;
    // The PNG bytes.
    std::vector<std::uint8_t> Encode() const;
    // Reads a PNG (any colour type libpng reads) as 8-bit RGBA; empty with a reason otherwise.
    static std::optional<PngImage> Read(const std::filesystem::path& file, std::string* error = nullptr);
    static std::optional<PngImage> Decode(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace Desktop

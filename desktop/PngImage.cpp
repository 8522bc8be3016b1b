/*
 * Converts between tightly packed 8-bit RGBA rows and PNG bytes through libpng's simplified
 * png_image interface. Write saves what Encode returns, and Read loads the whole file and hands it
 * to Decode. Failure comes back as a value: no bytes from Encode, a reason from Write, and nullopt
 * from Read and Decode with the reason in error if the caller passed one.
 */
#include "desktop/PngImage.h"

#include <fstream>
#include <iterator>

#include <png.h>

namespace Desktop {

namespace {

// libpng's own words for a damaged chunk, in the words the rest of the app uses.
std::string Reason(const png_image& image) {
    std::string message = image.message;
    if (message.find("CRC") != std::string::npos) return "a chunk's checksum does not match (" + message + ")";
    return message.empty() ? std::string("not a PNG the app can read") : message;
}

}  // namespace

std::uint32_t PngImage::Pixel(int x, int y) const {
    // Four bytes per pixel, row by row: in a picture 10 wide, pixel (3, 2) starts at byte (2 * 10
    // + 3) * 4 = 92. Neither coordinate is checked, so both must lie inside the picture.
    const std::uint8_t* p = rgba_.data() + (std::size_t(y) * width_ + x) * 4;
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::vector<std::uint8_t> PngImage::Encode() const {
    if (width_ <= 0 || height_ <= 0) return {};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = PNG_FORMAT_RGBA;
    // Asked for its size first, then written into a buffer of that size (deflate-compressed).
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed. The row stride of 0 means rows
    // without padding, which is how rgba_ is laid out.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba_.data(), 0, nullptr)) return {};
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba_.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

std::string PngImage::Write(const std::filesystem::path& file) const {
    if (width_ <= 0 || height_ <= 0) return "the picture is empty";
    // Encoding comes before the file is opened, so a failed encode does not truncate a file
    // already there.
    const auto bytes = Encode();
    if (bytes.empty()) return "cannot encode the picture";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write " + file.string();
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the stream is tested again afterwards to catch a
    // write that fails only then.
    out.close();
    if (!out) return "cannot write " + file.string();
    return {};
}

std::optional<PngImage> PngImage::Read(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Decode(bytes, error);
}

std::optional<PngImage> PngImage::Decode(const std::vector<std::uint8_t>& bytes, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        if (error) *error = bytes.empty() ? std::string("the file is empty") : Reason(image);
        png_image_free(&image);
        return std::nullopt;
    }
    // Set between the two read steps: the first has parsed the header, and the second converts
    // palette, grey or 16-bit pixels to this format.
    image.format = PNG_FORMAT_RGBA;
    PngImage out(static_cast<int>(image.width), static_cast<int>(image.height));
    // A successful finish releases libpng's own state, so only the failure paths free the image.
    if (!png_image_finish_read(&image, nullptr, out.rgba_.data(), 0, nullptr)) {
        if (error) *error = Reason(image);
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

}  // namespace Desktop

#include "desktop/PngImage.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace Desktop {

namespace {
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

std::uint32_t Get32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void Chunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
    Put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, PngImage::Crc32(out.data() + start, out.size() - start));
}

std::optional<PngImage> Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return std::nullopt;
}
}  // namespace

std::uint32_t PngImage::Pixel(int x, int y) const {
    const std::uint8_t* p = rgba_.data() + (std::size_t(y) * width_ + x) * 4;
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::uint32_t PngImage::Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t PngImage::Adler32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t a = 1, b = 0;
    for (std::size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

std::vector<std::uint8_t> PngImage::Encode() const {
    // Scanlines with filter type 0 (none) in front of each row.
    const std::size_t rowBytes = std::size_t(width_) * 4;
    std::vector<std::uint8_t> raw;
    raw.reserve((rowBytes + 1) * height_);
    for (int y = 0; y < height_; ++y) {
        raw.push_back(0);
        const auto* row = rgba_.data() + y * rowBytes;
        raw.insert(raw.end(), row, row + rowBytes);
    }
    // A zlib stream of stored blocks of at most 65535 bytes each.
    std::vector<std::uint8_t> z{0x78, 0x01};
    std::size_t pos = 0;
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos), raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < raw.size());
    Put32(z, Adler32(raw.data(), raw.size()));

    std::vector<std::uint8_t> out(std::begin(kSignature), std::end(kSignature));
    std::vector<std::uint8_t> header;
    Put32(header, static_cast<std::uint32_t>(width_));
    Put32(header, static_cast<std::uint32_t>(height_));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

std::string PngImage::Write(const std::filesystem::path& file) const {
    if (width_ <= 0 || height_ <= 0) return "the picture is empty";
    const auto bytes = Encode();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write " + file.string();
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) return "cannot write " + file.string();
    return {};
}

std::optional<PngImage> PngImage::Read(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(error, "cannot open the file");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Decode(bytes, error);
}

std::optional<PngImage> PngImage::Decode(const std::vector<std::uint8_t>& bytes, std::string* error) {
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return Fail(error, "not a PNG file");
    std::size_t pos = 8;
    int width = 0, height = 0, channels = 0;
    std::vector<std::uint8_t> z;
    while (pos + 12 <= bytes.size()) {
        const std::uint32_t length = Get32(&bytes[pos]);
        if (pos + 12 + length > bytes.size()) return Fail(error, "a chunk runs past the end");
        const std::uint8_t* type = &bytes[pos + 4];
        const std::uint8_t* data = &bytes[pos + 8];
        if (Crc32(type, length + 4) != Get32(data + length)) return Fail(error, "a chunk's checksum is wrong");
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length != 13) return Fail(error, "bad header");
            width = static_cast<int>(Get32(data));
            height = static_cast<int>(Get32(data + 4));
            if (data[8] != 8 || (data[9] != 6 && data[9] != 2) || data[12] != 0)
                return Fail(error, "only 8-bit RGB or RGBA without interlacing is read");
            channels = data[9] == 6 ? 4 : 3;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            z.insert(z.end(), data, data + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        pos += 12 + length;
    }
    if (width <= 0 || height <= 0 || z.size() < 6) return Fail(error, "no picture in the file");
    // Stored blocks only.
    std::vector<std::uint8_t> raw;
    std::size_t p = 2;
    for (;;) {
        if (p + 5 > z.size()) return Fail(error, "the data ends early");
        const std::uint8_t head = z[p];
        if ((head & 0x06) != 0) return Fail(error, "compressed data is not read, only stored blocks");
        const std::size_t n = z[p + 1] | (z[p + 2] << 8);
        p += 5;
        if (p + n > z.size()) return Fail(error, "the data ends early");
        raw.insert(raw.end(), z.begin() + static_cast<std::ptrdiff_t>(p), z.begin() + static_cast<std::ptrdiff_t>(p + n));
        p += n;
        if (head & 1) break;
    }
    const std::size_t rowBytes = std::size_t(width) * channels;
    if (raw.size() != (rowBytes + 1) * height) return Fail(error, "the picture's size does not match its data");
    PngImage image(width, height);
    std::vector<std::uint8_t> prev(rowBytes, 0), cur(rowBytes);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t filter = raw[y * (rowBytes + 1)];
        const std::uint8_t* src = &raw[y * (rowBytes + 1) + 1];
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const int a = i >= std::size_t(channels) ? cur[i - channels] : 0;
            const int b = prev[i];
            const int c = i >= std::size_t(channels) ? prev[i - channels] : 0;
            int v = src[i];
            switch (filter) {
                case 0: break;
                case 1: v += a; break;
                case 2: v += b; break;
                case 3: v += (a + b) / 2; break;
                case 4: {
                    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                    v += (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                    break;
                }
                default: return Fail(error, "unknown row filter");
            }
            cur[i] = static_cast<std::uint8_t>(v);
        }
        for (int x = 0; x < width; ++x) {
            std::uint8_t* d = &image.rgba()[(std::size_t(y) * width + x) * 4];
            d[0] = cur[x * channels];
            d[1] = cur[x * channels + 1];
            d[2] = cur[x * channels + 2];
            d[3] = channels == 4 ? cur[x * channels + 3] : 255;
        }
        std::swap(prev, cur);
    }
    return image;
}

}  // namespace Desktop

/*
 * Turns a server's certificate into two texts: a fingerprint to compare, and a pin of its public
 * key for the transport. DerOfPem takes the bytes out of PEM text; Fingerprint hashes all of them
 * with Sha256, while PublicKeyPin walks them with Element and hashes one part. No state is kept
 * between calls. Malformed input gives an empty optional, and no signature, name or date is
 * checked.
 */
#include "dav/Certificate.h"

#include <array>
#include <cstdint>

namespace Larkspur::Sync::Certificate {

namespace {

constexpr std::array<std::uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must stay between 1 and 31, since a shift by 32 is undefined; the calls below use 2 to 25.
std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void Compress(std::array<std::uint32_t, 8>& h, const unsigned char* block) {
    std::array<std::uint32_t, 64> w{};
    // Read high byte first whatever the machine's own order: 61 62 63 80 becomes 0x61626380.
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t{block[4 * i]} << 24) | (std::uint32_t{block[4 * i + 1]} << 16) |
               (std::uint32_t{block[4 * i + 2]} << 8) | std::uint32_t{block[4 * i + 3]};
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::array<std::uint32_t, 8> v = h;
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 = Rotr(v[4], 6) ^ Rotr(v[4], 11) ^ Rotr(v[4], 25);
        const std::uint32_t ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
        const std::uint32_t t1 = v[7] + s1 + ch + kRound[i] + w[i];
        const std::uint32_t s0 = Rotr(v[0], 2) ^ Rotr(v[0], 13) ^ Rotr(v[0], 22);
        const std::uint32_t maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
        const std::uint32_t t2 = s0 + maj;
        // The right side is built from the old values before v is overwritten, so each word moves
        // on one place without temporaries.
        v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
    }
    for (int i = 0; i < 8; ++i) h[i] += v[i];
}

constexpr const char* kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// One DER element: where its contents start and how long they are. False when the bytes do not
// hold a whole element at `at`.
bool Element(const std::string& der, std::size_t at, unsigned char& tag, std::size_t& start, std::size_t& length) {
    if (at + 2 > der.size()) return false;
    tag = static_cast<unsigned char>(der[at]);
    std::size_t len = static_cast<unsigned char>(der[at + 1]);
    std::size_t p = at + 2;
    // With the high bit set, the low seven bits count the length bytes that follow: 82 01 0A means
    // two bytes, 0x010A, so 266. A count of 0 is the indefinite form, which DER does not allow,
    // and more than 4 is refused.
    if (len & 0x80) {
        const std::size_t bytes = len & 0x7F;
        if (bytes == 0 || bytes > 4 || p + bytes > der.size()) return false;
        len = 0;
        for (std::size_t i = 0; i < bytes; ++i) len = (len << 8) | static_cast<unsigned char>(der[p + i]);
        p += bytes;
    }
    // Compared with what is left rather than by adding, so a huge length cannot wrap round; p is
    // never past the end here.
    if (len > der.size() - p) return false;
    start = p;
    length = len;
    return true;
}

}  // namespace

std::string Sha256(const std::string& bytes) {
    std::array<std::uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    const std::size_t whole = bytes.size() / 64 * 64;
    for (std::size_t i = 0; i < whole; i += 64) Compress(h, reinterpret_cast<const unsigned char*>(bytes.data() + i));
    // What is left is 0 to 63 bytes. With 0x80, the zeros and the 8-byte length it fills one block
    // or two: 55 bytes end at 64, 56 bytes need 128.
    std::string tail = bytes.substr(whole);
    tail += static_cast<char>(0x80);
    while (tail.size() % 64 != 56) tail += '\0';
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
    for (int i = 7; i >= 0; --i) tail += static_cast<char>((bits >> (8 * i)) & 0xFF);
    for (std::size_t i = 0; i < tail.size(); i += 64)
        Compress(h, reinterpret_cast<const unsigned char*>(tail.data() + i));
    std::string out;
    for (std::uint32_t word : h)
        for (int i = 3; i >= 0; --i) out += static_cast<char>((word >> (8 * i)) & 0xFF);
    return out;
}

std::string Base64(const std::string& bytes) {
    std::string out;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16) |
                                (std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8) |
                                static_cast<unsigned char>(bytes[i + 2]);
        for (int k = 3; k >= 0; --k) out += kBase64[(v >> (6 * k)) & 63];
    }
    // One byte over gives two letters and "==", two give three and "=": "M" becomes "TQ==", "Ma"
    // becomes "TWE=".
    if (const std::size_t left = bytes.size() - i; left > 0) {
        std::uint32_t v = std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16;
        if (left == 2) v |= std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8;
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += left == 2 ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Collects six bits a letter and writes a byte once eight are there. For "TQ", 19 and 16 make 1232
// in 12 bits; shifted right by 4 that is 77, "M". The bits left over are dropped, and empty text
// gives an empty string, not nothing.
std::optional<std::string> FromBase64(const std::string& text) {
    std::string out;
    std::uint32_t v = 0;
    int bits = 0;
    bool ended = false;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            ended = true;
            continue;
        }
        // After the first '=' only more of them or white space may follow. The search covers 64
        // characters, so a zero byte does not match the alphabet's end.
        const char* at = ended ? nullptr : std::char_traits<char>::find(kBase64, 64, c);
        if (!at) return std::nullopt;
        v = (v << 6) | static_cast<std::uint32_t>(at - kBase64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((v >> bits) & 0xFF);
        }
    }
    return out;
}

std::optional<std::string> DerOfPem(const std::string& pem) {
    static const std::string begin = "-----BEGIN CERTIFICATE-----", end = "-----END CERTIFICATE-----";
    const auto a = pem.find(begin);
    if (a == std::string::npos) return std::nullopt;
    const auto b = pem.find(end, a);
    if (b == std::string::npos) return std::nullopt;
    auto der = FromBase64(pem.substr(a + begin.size(), b - a - begin.size()));
    if (!der || der->empty()) return std::nullopt;
    return der;
}

std::string Fingerprint(const std::string& der) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : Sha256(der)) {
        if (!out.empty()) out += ':';
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

std::optional<std::string> PublicKeyPin(const std::string& der) {
    // Certificate ::= SEQUENCE { tbsCertificate SEQUENCE { [0] version OPTIONAL, serialNumber,
    // signature, issuer, validity, subject, subjectPublicKeyInfo, … }, … }
    unsigned char tag = 0;
    std::size_t start = 0, length = 0;
    if (!Element(der, 0, tag, start, length) || tag != 0x30) return std::nullopt;
    // Element takes its position by value, so start can say where to look and also receive the
    // answer.
    if (!Element(der, start, tag, start, length) || tag != 0x30) return std::nullopt;
    std::size_t at = start;
    const std::size_t end = start + length;
    if (!Element(der, at, tag, start, length) || at >= end) return std::nullopt;
    // Without a version the element just read is already the serial number; at has not moved, and
    // the loop below reads it again.
    if (tag == 0xA0) {  // the version
        at = start + length;
        if (!Element(der, at, tag, start, length)) return std::nullopt;
    }
    // The serial number, the signature's algorithm, the issuer, the validity, the subject.
    for (int skipped = 0; skipped < 5; ++skipped) {
        if (at >= end || !Element(der, at, tag, start, length)) return std::nullopt;
        at = start + length;
    }
    if (at >= end || !Element(der, at, tag, start, length) || tag != 0x30 || start + length > end) return std::nullopt;
    // Cut from at, not start: the pin covers the element's tag and length bytes too, as libcurl
    // hashes the whole subjectPublicKeyInfo.
    return "sha256//" + Base64(Sha256(der.substr(at, start + length - at)));
}

}  // namespace Larkspur::Sync::Certificate

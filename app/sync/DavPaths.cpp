/*
 * Turns file paths into URL paths and a WebDAV multistatus answer into a list of entries.
 * EncodePath serves the outgoing side. ParseMultistatus walks the answer tag by tag in a single
 * pass, without building a tree, and uses the helpers to unescape text, drop namespace prefixes
 * and decode paths. The order of decoding matters: XML entities first, then percent escapes,
 * because the href is a URL wrapped in XML.
 */
#include "app/sync/DavPaths.h"

#include <algorithm>
#include <cctype>

namespace Larkspur::Sync {

namespace {

std::string PercentEncodeSegment(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Bytes are taken as unsigned: a negative char would index outside the hex table and is not
    // allowed in isalnum. A space (0x20) becomes "%20", and a UTF-8 character gets one escape per
    // byte.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string EncodePath(const std::string& path) {
    std::string out, segment;
    for (char c : path) {
        if (c == '/') {
            // Slashes stay as separators and only the text between them is encoded, so "a b/c"
            // gives "a%20b/c". Leading, doubled and trailing slashes survive as empty segments.
            out += PercentEncodeSegment(segment) + '/';
            segment.clear();
        } else {
            segment += c;
        }
    }
    return out + PercentEncodeSegment(segment);
}

namespace {

std::string PercentDecode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // An escape counts only with two hex digits after it, which also means stoi cannot throw;
        // a stray '%' is kept as text. The output is not scanned again, so "%2541" gives "%41",
        // not "A".
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Expects a valid code point; XmlUnescape rules out zero, surrogates and values above 0x10FFFF
// before calling. U+20AC, for example, takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The five named entities and character references (as UTF-8). An '&' that starts none of them
// is kept as it is; an entity is looked for only within the few characters the longest one
// takes, so a text of many '&' costs no more than its length.
std::string XmlUnescape(const std::string& s) {
    constexpr std::size_t kLongestEntity = 10;  // "#x10FFFF" and its ';'
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const std::size_t windowEnd = std::min(s.size(), i + 2 + kLongestEntity);
        const auto found = std::find(s.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                     s.begin() + static_cast<std::ptrdiff_t>(windowEnd), ';');
        const std::size_t semi = static_cast<std::size_t>(found - s.begin());
        // find returns the window's end when it sees no ';', so this means the '&' starts no
        // entity.
        if (semi >= windowEnd) {
            out += s[i];
            continue;
        }
        const std::string name = s.substr(i + 1, semi - i - 1);
        bool known = true;
        if (name == "amp") out += '&';
        else if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits = name.substr(hex ? 2 : 1);
            unsigned long code = 0;
            known = !digits.empty();
            for (char c : digits) {
                const int v = std::isdigit(static_cast<unsigned char>(c))           ? c - '0'
                              : hex && std::isxdigit(static_cast<unsigned char>(c)) ? (std::tolower(c) - 'a' + 10)
                                                                                    : -1;
                if (v < 0) known = false;
                // The window leaves room for at most nine decimal or eight hex digits, so code
                // fits in 32 bits. "#x41" gives 4 * 16 + 1 = 65, 'A'. A bad digit counts as 0
                // here, and known is already false.
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(std::max(v, 0));
            }
            // Not a number, nothing, or no character: kept as it came.
            known = known && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
            if (known) AppendUtf8(out, code);
        } else {
            known = false;
        }
        if (!known) {
            // Only the '&' is copied and the scan goes on right behind it, so an entity inside the
            // rejected stretch is still found: "&foo&amp;" gives "&foo&".
            out += s[i];
            continue;
        }
        // The loop's own step then passes the ';'. Text just written is not read again, so
        // "&amp;lt;" gives "&lt;" and not '<'.
        i = semi;
    }
    return out;
}

// Servers choose their own namespace prefixes, so "D:href" and "href" must compare equal.
std::string LocalName(const std::string& tag) {
    const auto colon = tag.find(':');
    return colon == std::string::npos ? tag : tag.substr(colon + 1);
}

}  // namespace

std::string TrimSpace(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const auto b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Returns paths relative to basePath, in the answer's order. An entry is added only at its closing
// response tag, so an answer that breaks off yields the entries completed before the break and no
// error.
std::vector<DavEntry> ParseMultistatus(const std::string& xml, const std::string& basePath, std::size_t maxEntries) {
    std::vector<DavEntry> entries;
    const std::string decodedBase = PercentDecode(basePath);
    DavEntry current;
    bool inResponse = false, inPropstat = false;
    std::string propstatStatus, propEtag, text, href;
    bool propCollection = false;
    std::size_t i = 0;
    while (i < xml.size()) {
        const auto lt = xml.find('<', i);
        if (lt == std::string::npos) break;
        text += xml.substr(i, lt - i);
        const auto gt = xml.find('>', lt);
        if (gt == std::string::npos) break;
        std::string tag = xml.substr(lt + 1, gt - lt - 1);
        i = gt + 1;
        // Skipped before text is cleared, so a value with an XML comment in its middle is joined
        // again.
        if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
        const bool closing = tag[0] == '/';
        const bool selfClosing = tag.back() == '/';
        if (closing) tag.erase(0, 1);
        if (selfClosing) tag.pop_back();
        // Attributes are cut off before the prefix is, because a declaration such as xmlns:D holds
        // a colon of its own.
        const std::string name = LocalName(TrimSpace(tag.substr(0, tag.find_first_of(" \t\r\n"))));
        if (!closing) {
            if (name == "response") {
                inResponse = true;
                current = DavEntry{};
                href.clear();
            } else if (name == "propstat") {
                inPropstat = true;
                propstatStatus.clear();
                propEtag.clear();
                propCollection = false;
            } else if (name == "collection" && inPropstat) {
                // Noted at the opening tag, since the marker usually comes as an empty element
                // with no closing tag to wait for.
                propCollection = true;
            }
            text.clear();
            continue;
        }
        const std::string value = TrimSpace(XmlUnescape(text));
        text.clear();
        // An href inside a propstat belongs to a property and must not replace the path of the
        // entry.
        if (name == "href" && inResponse && !inPropstat) {
            href = value;
        } else if (name == "getetag" && inPropstat) {
            propEtag = value;
        } else if (name == "status" && inPropstat) {
            propstatStatus = value;
        } else if (name == "propstat") {
            inPropstat = false;
            // The status may follow the properties it applies to, so they are held until the
            // propstat closes. Those under "HTTP/1.1 404 Not Found" are dropped; those under 200
            // go into the entry.
            if (propstatStatus.find(" 200") != std::string::npos) {
                if (!propEtag.empty()) current.etag = propEtag;
                if (propCollection) current.isCollection = true;
            }
        } else if (name == "response") {
            inResponse = false;
            if (entries.size() >= maxEntries) break;  // more than any family's folder holds
            std::string path = PercentDecode(href);
            const auto scheme = path.find("://");
            if (scheme != std::string::npos) {
                const auto slash = path.find('/', scheme + 3);
                path = slash == std::string::npos ? "/" : path.substr(slash);
            }
            // Both sides are decoded, so a server that escapes other characters than basePath does
            // still matches. With the base "/dav/", "/dav/3/data.json" gives "3/data.json" and the
            // folder itself an empty path; entries outside the base are left out.
            if (path.rfind(decodedBase, 0) != 0) continue;
            current.path = path.substr(decodedBase.size());
            entries.push_back(current);
        }
    }
    return entries;
}

}  // namespace Larkspur::Sync

#include "dav/CurlDavClient.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "dav/Certificate.h"
#include "dav/CurlLibrary.h"

namespace Larkspur::Sync {

namespace {

std::string PercentEncodeSegment(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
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

// Each segment of a relative path encoded; the slashes kept.
std::string EncodePath(const std::string& path) {
    std::string out, segment;
    for (char c : path) {
        if (c == '/') {
            out += PercentEncodeSegment(segment) + '/';
            segment.clear();
        } else {
            segment += c;
        }
    }
    return out + PercentEncodeSegment(segment);
}

std::string PercentDecode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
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
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(std::max(v, 0));
            }
            // Not a number, nothing, or no character: kept as it came.
            known = known && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
            if (known) AppendUtf8(out, code);
        } else {
            known = false;
        }
        if (!known) {
            out += s[i];
            continue;
        }
        i = semi;
    }
    return out;
}

std::string Trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const auto b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

std::string LocalName(const std::string& tag) {
    const auto colon = tag.find(':');
    return colon == std::string::npos ? tag : tag.substr(colon + 1);
}

// An answer's body is read up to a limit (a listing that never ends is not kept whole): past it
// the transfer is broken off.
size_t WriteBody(char* data, size_t size, size_t n, void* user) {
    auto* body = static_cast<std::string*>(user);
    if (body->size() + size * n > CurlDavClient::kMaxBody) return 0;
    body->append(data, size * n);
    return size * n;
}

size_t WriteHeader(char* data, size_t size, size_t n, void* user) {
    const std::string line(data, size * n);
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "etag") *static_cast<std::string*>(user) = Trim(line.substr(colon + 1));
    }
    return size * n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return cancel && cancel->load() ? 1 : 0;
}

}  // namespace

struct CurlDavClient::Handle {
    const CurlLibrary* lib = nullptr;
    std::string unavailable;  // why there is no library, when there is none
    CURL* curl = nullptr;
};

CurlDavClient::CurlDavClient(const SyncAccount& account, std::function<void(int)> sleep)
    : handle_(std::make_unique<Handle>()),
      user_(account.user),
      password_(account.password),
      trustedCertificate_(account.trustedCertificate),
      caFile_(account.caFile),
      sleep_(std::move(sleep)) {
    if (const Engine::Result<const CurlLibrary*> lib = CurlLibrary::Get()) handle_->lib = *lib;
    else handle_->unavailable = lib.reason();
    if (handle_->lib) handle_->curl = handle_->lib->easyInit();
    if (!sleep_) sleep_ = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    std::string server = account.server;
    while (!server.empty() && server.back() == '/') server.pop_back();
    std::string folder = account.folder;
    while (!folder.empty() && folder.front() == '/') folder.erase(folder.begin());
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    baseUrl_ = server + "/" + (folder.empty() ? std::string() : EncodePath(folder) + "/");
    const auto scheme = baseUrl_.find("://");
    const auto pathStart = scheme == std::string::npos ? std::string::npos : baseUrl_.find('/', scheme + 3);
    basePath_ = pathStart == std::string::npos ? "/" : baseUrl_.substr(pathStart);
}

CurlDavClient::~CurlDavClient() {
    if (handle_->curl) handle_->lib->easyCleanup(handle_->curl);
}

std::unique_ptr<DavClient> CurlDavClient::ForSync(const SyncAccount& account, const std::atomic<bool>* cancel,
                                                  std::function<void(int)> sleep) {
    auto client = std::make_unique<CurlDavClient>(account, std::move(sleep));
    client->cancel = cancel;
    return client;
}

std::string CurlDavClient::Url(const std::string& path) const { return baseUrl_ + EncodePath(path); }

std::optional<std::string> CurlDavClient::ServerCertificate(std::string& error) {
    const CurlLibrary& curl = *handle_->lib;
    CURL* c = curl.easyInit();
    if (!c) {
        error = "no connection could be set up";
        return std::nullopt;
    }
    curl.easySetopt(c, CURLOPT_URL, baseUrl_.c_str());
    curl.easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
    curl.easySetopt(c, CURLOPT_TIMEOUT_MS, requestTimeoutMs);
    curl.easySetopt(c, CURLOPT_PROTOCOLS_STR, "https");
    // Only the connection is set up: nothing is sent to a server not yet known to be the one.
    curl.easySetopt(c, CURLOPT_CONNECT_ONLY, 1L);
    curl.easySetopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
    curl.easySetopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
    curl.easySetopt(c, CURLOPT_CERTINFO, 1L);
    if (cancel) {
        curl.easySetopt(c, CURLOPT_NOPROGRESS, 0L);
        curl.easySetopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
        curl.easySetopt(c, CURLOPT_XFERINFODATA, static_cast<void*>(const_cast<std::atomic<bool>*>(cancel)));
    }
    std::optional<std::string> der;
    const CURLcode rc = curl.easyPerform(c);
    curl_certinfo* info = nullptr;
    if (rc != CURLE_OK) {
        error = curl.easyStrerror(rc);
    } else if (curl.easyGetinfo(c, CURLINFO_CERTINFO, &info) == CURLE_OK && info && info->num_of_certs > 0) {
        for (const curl_slist* line = info->certinfo[0]; line && !der; line = line->next)
            if (std::string(line->data).rfind("Cert:", 0) == 0) der = Certificate::DerOfPem(line->data);
    }
    if (rc == CURLE_OK && !der) error = "the server showed no certificate";
    curl.easyCleanup(c);
    return der;
}

bool CurlDavClient::Configure(DavResponse& response) {
    if (configured_) return true;
    const CurlLibrary& curl = *handle_->lib;
    CURL* c = handle_->curl;
    curl.easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
    curl.easySetopt(c, CURLOPT_TIMEOUT_MS, requestTimeoutMs);
    curl.easySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easySetopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easySetopt(c, CURLOPT_USERAGENT, "Larkspur");
    if (!user_.empty()) {
        curl.easySetopt(c, CURLOPT_USERNAME, user_.c_str());
        curl.easySetopt(c, CURLOPT_PASSWORD, password_.c_str());
        // The first answer says which the server takes; the handle keeps it for the rest.
        curl.easySetopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
    }
    curl.easySetopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
    curl.easySetopt(c, CURLOPT_HEADERFUNCTION, WriteHeader);
    if (cancel) {
        curl.easySetopt(c, CURLOPT_NOPROGRESS, 0L);
        curl.easySetopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
        curl.easySetopt(c, CURLOPT_XFERINFODATA, static_cast<void*>(const_cast<std::atomic<bool>*>(cancel)));
    }
    if (!caFile_.empty()) curl.easySetopt(c, CURLOPT_CAINFO, caFile_.c_str());
    if (!trustedCertificate_.empty() && baseUrl_.rfind("https://", 0) == 0) {
        std::string why;
        const auto der = ServerCertificate(why);
        if (!der) {
            response.error = why;
            return false;
        }
        const std::string shown = Certificate::Fingerprint(*der);
        const auto pin = Certificate::PublicKeyPin(*der);
        if (shown != trustedCertificate_ || !pin) {
            response.error = "the server's certificate is not the one trusted";
            response.certificate = shown;
            response.certificateChanged = true;
            return false;
        }
        // That certificate and no other: its key is asked for before anything is sent. The
        // names it holds and its authority are the parent's business, who trusted it.
        curl.easySetopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
        curl.easySetopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
        curl.easySetopt(c, CURLOPT_PINNEDPUBLICKEY, pin->c_str());
    }
    configured_ = true;
    return true;
}

DavResponse CurlDavClient::Send(const std::string& method, const std::string& path, const std::string& body,
                                const std::vector<std::string>& headers) {
    DavResponse response;
    if (!handle_->curl) {
        response.error = handle_->lib ? "no connection could be set up" : handle_->unavailable;
        return response;
    }
    const CurlLibrary& curl = *handle_->lib;
    int pause = firstPauseMs;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0) {
            sleep_(pause);
            pause *= 2;
        }
        if (cancel && cancel->load()) {
            response = DavResponse{};
            response.error = "the sync was stopped";
            break;
        }
        response = DavResponse{};
        if (!Configure(response)) {
            if (!response.certificate.empty()) break;
            continue;
        }
        ++requests;
        CURL* c = handle_->curl;
        const std::string url = Url(path);
        curl.easySetopt(c, CURLOPT_URL, url.c_str());
        // What the last request set is undone: a GET has no body, and no method word of its own.
        curl.easySetopt(c, CURLOPT_HTTPGET, 1L);
        curl.easySetopt(c, CURLOPT_CUSTOMREQUEST, method == "GET" ? nullptr : method.c_str());
        if (method == "PUT" || method == "PROPFIND") {
            curl.easySetopt(c, CURLOPT_POSTFIELDS, body.data());
            curl.easySetopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        }
        curl_slist* list = nullptr;
        for (const auto& h : headers) list = curl.slistAppend(list, h.c_str());
        list = curl.slistAppend(list, "Expect:");
        curl.easySetopt(c, CURLOPT_HTTPHEADER, list);
        curl.easySetopt(c, CURLOPT_WRITEDATA, &response.body);
        curl.easySetopt(c, CURLOPT_HEADERDATA, &response.etag);

        const CURLcode rc = curl.easyPerform(c);
        curl.easySetopt(c, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
        curl.slistFreeAll(list);
        if (rc == CURLE_WRITE_ERROR) {
            response.status = 0;
            response.body.clear();
            response.error = "the server's answer is larger than a sync reads";
            break;
        }
        if (rc == CURLE_PEER_FAILED_VERIFICATION || rc == CURLE_SSL_PINNEDPUBKEYNOTMATCH) {
            // Not asked again: the certificate is what it is. What it is, is told.
            response.status = 0;
            response.error = curl.easyStrerror(rc);
            std::string why;
            if (const auto der = ServerCertificate(why)) {
                response.certificate = Certificate::Fingerprint(*der);
                response.certificateChanged = rc == CURLE_SSL_PINNEDPUBKEYNOTMATCH;
            }
            break;
        }
        if (rc != CURLE_OK) {
            response.status = 0;
            response.error = curl.easyStrerror(rc);
            continue;
        }
        long status = 0;
        curl.easyGetinfo(c, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
        // Busy (423: another upload of the file at the same moment): tried again after the pause.
        if (status == 423 || status == 429 || status == 502 || status == 503 || status == 504) continue;
        break;
    }
    return response;
}

DavListing CurlDavClient::Propfind(const std::string& path, Depth depth) {
    static const std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/><d:resourcetype/></d:prop></d:propfind>";
    const char* d = depth == Depth::Zero ? "0" : depth == Depth::One ? "1" : "infinity";
    DavListing listing;
    listing.response = Send("PROPFIND", path, body,
                            {std::string("Depth: ") + d, "Content-Type: application/xml; charset=utf-8"});
    if (listing.response.status == 207) listing.entries = ParseMultistatus(listing.response.body, basePath_);
    return listing;
}

DavResponse CurlDavClient::Get(const std::string& path) { return Send("GET", path, {}, {}); }

DavResponse CurlDavClient::Put(const std::string& path, const std::string& body,
                               const std::optional<std::string>& ifMatch) {
    std::vector<std::string> headers = {"Content-Type: application/json"};
    headers.push_back(ifMatch ? "If-Match: " + *ifMatch : std::string("If-None-Match: *"));
    return Send("PUT", path, body, headers);
}

DavResponse CurlDavClient::Mkcol(const std::string& path) { return Send("MKCOL", path, {}, {}); }

DavResponse CurlDavClient::Delete(const std::string& path) { return Send("DELETE", path, {}, {}); }

std::vector<DavEntry> CurlDavClient::ParseMultistatus(const std::string& xml, const std::string& basePath) {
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
        if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
        const bool closing = tag[0] == '/';
        const bool selfClosing = tag.back() == '/';
        if (closing) tag.erase(0, 1);
        if (selfClosing) tag.pop_back();
        const std::string name = LocalName(Trim(tag.substr(0, tag.find_first_of(" \t\r\n"))));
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
                propCollection = true;
            }
            text.clear();
            continue;
        }
        const std::string value = Trim(XmlUnescape(text));
        text.clear();
        if (name == "href" && inResponse && !inPropstat) {
            href = value;
        } else if (name == "getetag" && inPropstat) {
            propEtag = value;
        } else if (name == "status" && inPropstat) {
            propstatStatus = value;
        } else if (name == "propstat") {
            inPropstat = false;
            if (propstatStatus.find(" 200") != std::string::npos) {
                if (!propEtag.empty()) current.etag = propEtag;
                if (propCollection) current.isCollection = true;
            }
        } else if (name == "response") {
            inResponse = false;
            if (entries.size() >= kMaxEntries) break;  // more than any family's folder holds
            std::string path = PercentDecode(href);
            const auto scheme = path.find("://");
            if (scheme != std::string::npos) {
                const auto slash = path.find('/', scheme + 3);
                path = slash == std::string::npos ? "/" : path.substr(slash);
            }
            if (path.rfind(decodedBase, 0) != 0) continue;
            current.path = path.substr(decodedBase.size());
            entries.push_back(current);
        }
    }
    return entries;
}

}  // namespace Larkspur::Sync

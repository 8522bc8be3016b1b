/*
 * Carries a sync's WebDAV requests over one libcurl handle kept for the client's life, so
 * connections can be reused. The request methods all go through Send, which has Configure set the
 * handle up before the first transfer, then performs, retries and reports. If a certificate was
 * accepted beforehand, ServerCertificate first fetches the one now shown over a separate handle,
 * and only a match pins its key. The handle and configured_ are used without a lock, so a client
 * serves one thread at a time; only cancel is atomic.
 */
#include "dav/CurlDavClient.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "app/sync/DavPaths.h"
#include "dav/Certificate.h"
#include "dav/CurlLibrary.h"

namespace Larkspur::Sync {

namespace {

// An answer's body is read up to a limit (a listing that never ends is not kept whole): past it
// the transfer is broken off.
size_t WriteBody(char* data, size_t size, size_t n, void* user) {
    auto* body = static_cast<std::string*>(user);
    // Returning fewer bytes than offered makes libcurl stop with CURLE_WRITE_ERROR, which Send
    // does not retry. A body of exactly kMaxBody still passes.
    if (body->size() + size * n > CurlDavClient::kMaxBody) return 0;
    body->append(data, size * n);
    return size * n;
}

// libcurl calls this for each header line; user is the etag of the response Send is filling. Names
// are compared in lower case because HTTP ignores their case, and a later ETag replaces an earlier
// one.
size_t WriteHeader(char* data, size_t size, size_t n, void* user) {
    const std::string line(data, size * n);
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "etag") *static_cast<std::string*>(user) = TrimSpace(line.substr(colon + 1));
    }
    return size * n;
}

// A result other than 0 makes libcurl break off the transfer, so a stop takes effect in the middle
// of a long request too.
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
    // A library that cannot be loaded does not fail the constructor: the reason is kept, and Send
    // answers with it.
    if (const Engine::Result<const CurlLibrary*> lib = CurlLibrary::Get()) handle_->lib = *lib;
    else handle_->unavailable = lib.reason();
    if (handle_->lib) handle_->curl = handle_->lib->easyInit();
    if (!sleep_) sleep_ = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    std::string server = account.server;
    while (!server.empty() && server.back() == '/') server.pop_back();
    std::string folder = account.folder;
    while (!folder.empty() && folder.front() == '/') folder.erase(folder.begin());
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    // The base ends in one '/' whatever slashes the account holds, so Url can append a relative
    // path. A server path "/dav/" with the folder "/Home/" gives "/dav/Home/", which is also
    // basePath_.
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
    // Set before the first Send, as Configure installs the progress callback only if cancel is
    // there by then. The flag is not owned and must outlive the client.
    client->cancel = cancel;
    return client;
}

std::string CurlDavClient::Url(const std::string& path) const { return baseUrl_ + EncodePath(path); }

// Gives the DER bytes of the certificate the server shows, or nothing with the reason in error.
// The library must be loaded, which Send checks before coming here. A handle of its own keeps the
// unchecked, connect-only settings away from the one that carries the password.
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
        // Entry 0 is the server's own certificate, with its PEM text in the line named "Cert:".
        // The list belongs to the handle, so it is read before easyCleanup.
        for (const curl_slist* line = info->certinfo[0]; line && !der; line = line->next)
            if (std::string(line->data).rfind("Cert:", 0) == 0) der = Certificate::DerOfPem(line->data);
    }
    if (rc == CURLE_OK && !der) error = "the server showed no certificate";
    curl.easyCleanup(c);
    return der;
}

// Sets once what stays the same for all requests. After false nothing may be sent: a filled
// response.certificate tells Send that trying again is useless, an empty one that the lookup
// itself failed.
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
        // The texts must agree to the letter, so the stored fingerprint has to be in Fingerprint's
        // form: upper-case hex with colons.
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
    // Set last, so a failed certificate lookup leaves it false and the next attempt runs the whole
    // set-up again.
    configured_ = true;
    return true;
}

// Makes up to attempts tries, pausing firstPauseMs before the second and twice that before the
// third. In the loop, continue marks a failure that may pass and break a final answer. After the
// last try its response is returned as it is, so a busy status can reach the caller.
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
        // Each try starts empty: WriteBody appends, so the remains of a broken transfer would
        // otherwise stand before the new body.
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
            // libcurl does not copy these bytes, so body must live until easyPerform returns. The
            // option makes this a POST, but CUSTOMREQUEST puts the method's own word in the
            // request.
            curl.easySetopt(c, CURLOPT_POSTFIELDS, body.data());
            curl.easySetopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        }
        curl_slist* list = nullptr;
        for (const auto& h : headers) list = curl.slistAppend(list, h.c_str());
        // A name with nothing after it removes libcurl's own header, and with it the wait for a
        // "100 Continue" before a larger body.
        list = curl.slistAppend(list, "Expect:");
        curl.easySetopt(c, CURLOPT_HTTPHEADER, list);
        curl.easySetopt(c, CURLOPT_WRITEDATA, &response.body);
        curl.easySetopt(c, CURLOPT_HEADERDATA, &response.etag);

        const CURLcode rc = curl.easyPerform(c);
        // The handle outlives the list, so it must let go of it before the list is freed.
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
            // If this lookup fails too, the transfer's error stands and certificate stays empty.
            // Only a pinned key that did not match counts as a change, not an ordinary failed
            // check.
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
    // Only a 207 answer is parsed; callers must look at response.status to tell a failure from an
    // empty listing.
    if (listing.response.status == 207) listing.entries = ParseMultistatus(listing.response.body, basePath_);
    return listing;
}

DavResponse CurlDavClient::Get(const std::string& path) { return Send("GET", path, {}, {}); }

DavResponse CurlDavClient::Put(const std::string& path, const std::string& body,
                               const std::optional<std::string>& ifMatch) {
    std::vector<std::string> headers = {"Content-Type: application/json"};
    // With an ETag the server replaces just that version; without one it creates the file only if
    // none is there. Otherwise it answers 412, which Send does not retry. The ETag goes out as
    // given, so it must still have its quotes.
    headers.push_back(ifMatch ? "If-Match: " + *ifMatch : std::string("If-None-Match: *"));
    return Send("PUT", path, body, headers);
}

DavResponse CurlDavClient::Mkcol(const std::string& path) { return Send("MKCOL", path, {}, {}); }

DavResponse CurlDavClient::Delete(const std::string& path) { return Send("DELETE", path, {}, {}); }

std::vector<DavEntry> CurlDavClient::ParseMultistatus(const std::string& xml, const std::string& basePath) {
    return Sync::ParseMultistatus(xml, basePath, kMaxEntries);
}

}  // namespace Larkspur::Sync

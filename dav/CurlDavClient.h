#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/sync/DavClient.h"
#include "app/sync/SyncAccount.h"

namespace Larkspur::Sync {

// The WebDAV requests over libcurl, against "<server>/<folder>/". A request that gets no
// answer, or a 423/429/502/503/504, is tried again after a pause that doubles (three tries in all);
// connecting gives up after a few seconds and a request after `requestTimeoutMs`. The password
// goes to curl only; nothing here logs it. One client is one sync: its one handle keeps the
// connection and, once the server has said which way it takes the password, sends it with
// every request from then on (not first without and again after a 401).
//
// The server's certificate is checked against the system's authorities (or the account's
// `caFile`). Where the account trusts a certificate of its own (`trustedCertificate`), the
// client first looks at the certificate the server shows, without sending anything; only when
// its fingerprint is the one trusted are requests sent, each connection held to that
// certificate's public key before a byte goes. A certificate refused either way is told in the
// answer (`DavResponse::certificate`).
class CurlDavClient : public DavClient {
public:
    explicit CurlDavClient(const SyncAccount& account, std::function<void(int)> sleep = {});
    ~CurlDavClient() override;
    CurlDavClient(const CurlDavClient&) = delete;
    CurlDavClient& operator=(const CurlDavClient&) = delete;

    DavListing Propfind(const std::string& path, Depth depth) override;
    DavResponse Get(const std::string& path) override;
    DavResponse Put(const std::string& path, const std::string& body,
                    const std::optional<std::string>& ifMatch) override;
    DavResponse Mkcol(const std::string& path) override;
    DavResponse Delete(const std::string& path) override;

    // The largest answer read (a listing of 10,000 charts is about 4 MB) and the most members of
    // a listing taken.
    static constexpr std::size_t kMaxBody = 64u * 1024u * 1024u;
    static constexpr std::size_t kMaxEntries = 200000;

    long connectTimeoutMs = 4000;
    long requestTimeoutMs = 20000;
    int attempts = 3;
    int firstPauseMs = 250;
    int requests = 0;  // requests sent, tries included
    // When set and raised (the app is closing, sharing was stopped), a request under way is
    // broken off and no further try is made: it ends with no answer.
    const std::atomic<bool>* cancel = nullptr;

    // A client for the app's sync (SyncService::makeClient).
    static std::unique_ptr<DavClient> ForSync(const SyncAccount& account, const std::atomic<bool>* cancel,
                                              std::function<void(int)> sleep);

    // The members of a multistatus answer, their paths made relative to `basePath` (the
    // folder's path on the server, percent-encoded as sent).
    static std::vector<DavEntry> ParseMultistatus(const std::string& xml, const std::string& basePath);

private:
    DavResponse Send(const std::string& method, const std::string& path, const std::string& body,
                     const std::vector<std::string>& headers);
    std::string Url(const std::string& path) const;
    // The options every request of the sync shares, set once on the handle; false (with
    // `response` saying why) when the server's certificate is not the one the account trusts.
    bool Configure(DavResponse& response);
    // The certificate the server shows (its DER bytes), looked at without checking it and
    // without sending a request; nothing when none could be had (`error` says why).
    std::optional<std::string> ServerCertificate(std::string& error);

    struct Handle;
    std::unique_ptr<Handle> handle_;
    std::string baseUrl_;   // ends with "/"
    std::string basePath_;  // the path part of baseUrl_
    std::string user_, password_;
    std::string trustedCertificate_, caFile_;
    bool configured_ = false;
    std::function<void(int)> sleep_;
};

}  // namespace Larkspur::Sync

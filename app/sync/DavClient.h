#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace Larkspur::Sync {

// One answer of the server. `status` is the HTTP status, or 0 when no answer came (the server
// could not be reached, the connection broke, the request timed out); `error` then says why in
// plain words.
struct DavResponse {
    int status = 0;
    std::string error;
    std::string body;
    std::string etag;  // the ETag header, as the server sent it (weak ones keep their "W/")
    // When no answer came because the server's certificate was refused: its SHA-256
    // fingerprint ("AB:CD:…"), and whether it is another than the one trusted for the account.
    std::string certificate;
    bool certificateChanged = false;

    bool Answered() const { return status != 0; }
    bool Ok() const { return status >= 200 && status < 300; }
};

// One member of a PROPFIND listing: its path below the server's address (decoded), its ETag
// (files only) and whether it is a folder.
struct DavEntry {
    std::string path;
    std::string etag;
    bool isCollection = false;
};

struct DavListing {
    DavResponse response;
    std::vector<DavEntry> entries;
};

enum class Depth { Zero, One, Infinity };

// The few WebDAV requests a sync needs, against one folder of one server. Paths are relative to
// the folder and use "/" (for example "3/data.json"). Blocking: called on the sync worker, never
// on the frame loop. Retries of requests that got no answer are the client's business.
class DavClient {
public:
    virtual ~DavClient() = default;
    virtual DavListing Propfind(const std::string& path, Depth depth) = 0;
    virtual DavResponse Get(const std::string& path) = 0;
    // `ifMatch` set: replace only the file with that ETag. Unset: create only (If-None-Match: *).
    virtual DavResponse Put(const std::string& path, const std::string& body,
                            const std::optional<std::string>& ifMatch) = 0;
    virtual DavResponse Mkcol(const std::string& path) = 0;
    virtual DavResponse Delete(const std::string& path) = 0;
};

// Two ETags name the same content when they differ only by the weak mark: a server may call
// an ETag weak while the file is new and strong a moment later.
inline std::string StrongPart(const std::string& etag) { return etag.rfind("W/", 0) == 0 ? etag.substr(2) : etag; }

}  // namespace Larkspur::Sync

#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "app/sync/DavClient.h"

namespace Larkspur::Sync {

// What every WebDAV transport does alike, whatever carries its requests (libcurl on the desktop,
// the browser's fetch in the page).

// A path relative to the folder, each segment percent-encoded; the slashes kept.
std::string EncodePath(const std::string& path);

// Without the spaces, tabs and line ends at either end.
std::string TrimSpace(const std::string& s);

// The members of a multistatus answer, their paths made relative to `basePath` (the folder's
// path on the server, percent-encoded as sent); at most `maxEntries` of them.
std::vector<DavEntry> ParseMultistatus(const std::string& xml, const std::string& basePath, std::size_t maxEntries);

}  // namespace Larkspur::Sync

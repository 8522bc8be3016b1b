#pragma once
#include <string>
#include <string_view>

#include "engine/BuildCommit.h"
#include "engine/Version.h"

namespace Engine {

// What `--version` prints: "larkspur 0.1.0 (commit 1a2b3c4d5e6f)", the commit when known.
inline std::string VersionLine(std::string_view program) {
    std::string line = std::string(program) + " " + kAppVersion;
    if (*kBuildCommit) line += std::string(" (commit ") + kBuildCommit + ")";
    return line + "\n";
}

}  // namespace Engine

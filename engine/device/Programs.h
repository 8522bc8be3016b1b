#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

// Programs of the desktop the app asks something of (xdg-user-dir). They are run directly, never
// through a shell, found on the path; a browser runs none.
class Programs {
public:
    // The first line `program` prints on its standard output when run with `arguments`; nothing
    // when it cannot be run or does not end with status 0. At most 4 KiB of its output is read.
    static std::optional<std::string> FirstLineOf(const std::string& program,
                                                  const std::vector<std::string>& arguments);
};

// The user's folders on this device.
class UserFolders {
public:
    // The documents folder: `xdg-user-dir DOCUMENTS` where it names one (not the home itself),
    // else ~/Documents; with no home, under the temporary folder.
    static std::filesystem::path Documents();
};

}  // namespace Engine

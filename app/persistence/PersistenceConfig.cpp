#include "app/persistence/PersistenceConfig.h"

#include <algorithm>
#include <cstdlib>

#include "engine/store/Log.h"

namespace Larkspur::DataPersistence {

bool PersistenceConfig::IsUsableCodeWord(std::string_view word) {
    // ASCII only, so a scrambled text unit stays in the block of 128 values of the one it replaces.
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

std::string PersistenceConfig::CodeWord() {
    if (const char* env = std::getenv(kCodeWordVariable); env != nullptr && *env != '\0') {
        if (IsUsableCodeWord(env)) return env;
        Engine::Log::Warning("Ignoring {0}: the code word must be printable ASCII. Using the default code word.",
                             kCodeWordVariable);
    }
    return std::string(kDefaultCodeWord);
}

}  // namespace Larkspur::DataPersistence

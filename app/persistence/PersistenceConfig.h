#pragma once
#include <string>
#include <string_view>

namespace Larkspur::DataPersistence {

// The save-data settings that the app and the larkspur-data tool must agree on.
class PersistenceConfig {
public:
    // The name of the save file inside every profile's directory.
    static constexpr std::string_view kSaveFileName = "data.json";
    // Whether the app scrambles its save files.
    static constexpr bool kUseEncryption = false;
    // The scrambling code word of every install; files read only with the word they were
    // written with. LARKSPUR_CODE_WORD overrides it (printable ASCII, not empty).
    static constexpr std::string_view kDefaultCodeWord = "q7Lm!x2Rv#9Tz&4Kp@8Wn%3Hs*6Jd^1";
    static constexpr const char* kCodeWordVariable = "LARKSPUR_CODE_WORD";

    // The code word in force: the environment's when it is usable, else the default.
    static std::string CodeWord();
    static bool IsUsableCodeWord(std::string_view word);
};

}  // namespace Larkspur::DataPersistence

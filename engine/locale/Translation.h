#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace Engine {

// The language of the texts the user sees. The English texts in the code are the source texts;
// a catalogue (<dir>/<language>/LC_MESSAGES/larkspur.mo, made from po/<language>.po) gives each
// its translation, read through gettext.
//
// The language is the user's choice ("en", "es") or, when the choice is empty ("System"), the
// first language the app has in LANGUAGE, LC_ALL, LC_MESSAGES, LANG, in that order, else English.
// LANGUAGE is followed even when no locale is set or the one set is not generated on the machine
// (gettext alone would ignore it then); an explicit "C" or "POSIX" locale means English.
class Translation {
public:
    static constexpr const char* kDomain = "larkspur";

    // The language a choice comes to: "en", or one with a catalogue ("es").
    static std::string Resolve(std::string_view choice);
    // The system's language from the values of LANGUAGE, LC_ALL, LC_MESSAGES and LANG (pure:
    // the environment is read by the caller).
    static std::string FromEnvironment(std::string_view language, std::string_view lcAll, std::string_view lcMessages,
                                       std::string_view lang);
    // Uses the language of this choice from now on ("" for the system's). Texts already on the
    // screen keep theirs; the scenes built after this call are in the new language.
    static void Use(std::string_view choice);
    // The language in use: "en" or "es".
    static const std::string& Current();
    // The browser build's system languages: the browser's, most wanted first ("es-ES:en"), told
    // by the page before the first scene. Elsewhere the environment's are used.
    static void SetBrowserLanguages(std::string_view languages);

    // Where the catalogues are: set by a test or a front end; otherwise found beside the program
    // (<dir of the program>/share/locale in the build tree, <dir>/../share/locale installed),
    // else under the install prefix.
    static void SetCatalogueDirectory(const std::filesystem::path& dir);
    static std::filesystem::path CatalogueDirectory();

    static const char* Text(const char* msgid);
    static const char* Plural(const char* singular, const char* plural, unsigned long n);
    static const char* InContext(const char* context, const char* msgid);
};

// The user's text in the language in use. xgettext finds the texts by these names.
inline const char* Tr(const char* msgid) { return Translation::Text(msgid); }
// The form for a count n ("1 star", "2 stars").
inline const char* TrN(const char* singular, const char* plural, unsigned long n) {
    return Translation::Plural(singular, plural, n);
}
// A short text whose translation depends on where it stands ("Day" as a column of a table).
inline const char* TrC(const char* context, const char* msgid) { return Translation::InContext(context, msgid); }
// Marks a text for the catalogue that is translated later, where it is shown (tables of texts).
constexpr const char* N_(const char* msgid) { return msgid; }
// The same for a text translated later in context (TrC): "Sun" as an icon's name is not the
// day's abbreviation.
constexpr const char* NC_(const char* /*context*/, const char* msgid) { return msgid; }

// A translated format with numbered places ("{0}'s Star Chart"). A translation whose places do
// not fit the arguments falls back to the English format, so a slip in a catalogue shows English
// rather than nothing.
std::string FormatTranslated(const char* translated, const char* source, fmt::format_args args);

template <typename... Args>
std::string TrF(const char* msgid, const Args&... args) {
    return FormatTranslated(Tr(msgid), msgid, fmt::make_format_args(args...));
}
template <typename... Args>
std::string TrNF(const char* singular, const char* plural, unsigned long n, const Args&... args) {
    return FormatTranslated(TrN(singular, plural, n), n == 1 ? singular : plural, fmt::make_format_args(args...));
}

}  // namespace Engine

#include "engine/locale/Translation.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <system_error>

#include "engine/store/Log.h"

#if defined(__EMSCRIPTEN__)
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "engine/locale/MoCatalogue.h"
#else
#include <libintl.h>
#include <locale.h>
#endif

#ifndef LARKSPUR_INSTALL_LOCALEDIR
#define LARKSPUR_INSTALL_LOCALEDIR "/usr/local/share/locale"
#endif

namespace Engine {

namespace fs = std::filesystem;

namespace {

// The languages the app speaks: English, its source texts, and those with a catalogue.
constexpr std::array<std::string_view, 2> kLanguages = {"en", "es"};

struct State {
    std::string current = "en";
    fs::path directory;
    bool directoryChosen = false;
    bool bound = false;
#if defined(__EMSCRIPTEN__)
    // The browser's languages ("es-ES:en"), told by the page.
    std::string browserLanguages;
    // Every catalogue read stays: texts handed out point into it.
    std::map<std::string, std::unique_ptr<MoCatalogue>> catalogues;
    const MoCatalogue* catalogue = nullptr;
#endif
};

State& state() {
    static State s;
    return s;
}

// "es_ES.UTF-8@euro" -> "es"; "C.UTF-8" -> "c".
std::string LanguageCode(std::string_view entry) {
    const auto end = entry.find_first_of("_-.@");
    std::string code(entry.substr(0, end));
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
    return code;
}

bool Speaks(std::string_view code) { return std::find(kLanguages.begin(), kLanguages.end(), code) != kLanguages.end(); }

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The environment's own LANGUAGE, read before the app first sets it.
const std::string& SystemLanguageVariable() {
    static const std::string value = Env("LANGUAGE");
    return value;
}

fs::path ProgramDirectory() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

bool HasCatalogues(const fs::path& dir) {
    std::error_code ec;
    return !dir.empty() &&
           fs::is_regular_file(dir / "es" / "LC_MESSAGES" / (std::string(Translation::kDomain) + ".mo"), ec);
}

#if !defined(__EMSCRIPTEN__)
void Bind() {
    State& s = state();
    if (s.bound) return;
    s.bound = true;
    // LANGUAGE is ignored while the messages locale is "C", which is what a machine without
    // generated locales has: C.UTF-8 is always there and lets it through.
    const char* locale = setlocale(LC_MESSAGES, "");
    if (!locale || std::string_view(locale) == "C" || std::string_view(locale) == "POSIX") {
        setlocale(LC_MESSAGES, "C.UTF-8");
    }
    // The C library's own messages (strerror in the log's lines) stay English.
    bindtextdomain("libc", "/nonexistent");
    const fs::path dir = Translation::CatalogueDirectory();
    bindtextdomain(Translation::kDomain, dir.c_str());
    bind_textdomain_codeset(Translation::kDomain, "UTF-8");
}
#endif

}  // namespace

std::string Translation::FromEnvironment(std::string_view language, std::string_view lcAll, std::string_view lcMessages,
                                         std::string_view lang) {
    const std::string_view locale = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
    if (locale == "C" || locale == "POSIX") return "en";
    while (!language.empty()) {
        const auto colon = language.find(':');
        const std::string code = LanguageCode(language.substr(0, colon));
        if (Speaks(code)) return code;
        language = colon == std::string_view::npos ? std::string_view() : language.substr(colon + 1);
    }
    const std::string code = LanguageCode(locale);
    return Speaks(code) ? code : "en";
}

std::string Translation::Resolve(std::string_view choice) {
    if (Speaks(choice)) return std::string(choice);
#if defined(__EMSCRIPTEN__)
    return FromEnvironment(state().browserLanguages, "", "", "");
#else
    return FromEnvironment(SystemLanguageVariable(), Env("LC_ALL"), Env("LC_MESSAGES"), Env("LANG"));
#endif
}

void Translation::Use(std::string_view choice) {
    SystemLanguageVariable();
    const std::string language = Resolve(choice);
    State& s = state();
    if (language == s.current) return;
    s.current = language;
    if (language == "en") return;  // the source texts themselves
#if defined(__EMSCRIPTEN__)
    auto& kept = s.catalogues[language];
    if (!kept) {
        std::ifstream in(CatalogueDirectory() / language / "LC_MESSAGES" / (std::string(kDomain) + ".mo"),
                         std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        kept = MoCatalogue::Read(bytes.str());
        if (!kept) Log::Warning("No translations found for " + language + "; texts stay English.");
    }
    s.catalogue = kept.get();
#else
    Bind();
    if (!HasCatalogues(CatalogueDirectory())) {
        Log::Warning("No translations found under " + CatalogueDirectory().string() + "; texts stay English.");
    }
    setenv("LANGUAGE", language.c_str(), 1);
    // gettext keeps the translations it found, by locale and not by LANGUAGE: a text domain
    // call forgets them (a setlocale to the same name does not), for a change between two
    // catalogues. English never asks gettext.
    textdomain(textdomain(nullptr));
#endif
}

const std::string& Translation::Current() { return state().current; }

void Translation::SetBrowserLanguages(std::string_view languages) {
#if defined(__EMSCRIPTEN__)
    state().browserLanguages = std::string(languages);
#else
    (void)languages;
#endif
}

void Translation::SetCatalogueDirectory(const fs::path& dir) {
    State& s = state();
    s.directory = dir;
    s.directoryChosen = true;
#if !defined(__EMSCRIPTEN__)
    if (s.bound) {
        bindtextdomain(kDomain, dir.c_str());
        textdomain(textdomain(nullptr));
    }
#endif
}

fs::path Translation::CatalogueDirectory() {
    State& s = state();
#if defined(__EMSCRIPTEN__)
    // The page's file system carries the catalogues (embedded at link time).
    if (!s.directoryChosen) s.directory = "/locale", s.directoryChosen = true;
#endif
    if (!s.directoryChosen) {
        s.directoryChosen = true;
        const fs::path program = ProgramDirectory();
        for (const fs::path& dir : {program / "share" / "locale", program.parent_path() / "share" / "locale",
                                    fs::path(LARKSPUR_INSTALL_LOCALEDIR)}) {
            if (HasCatalogues(dir)) {
                s.directory = dir;
                break;
            }
        }
        if (s.directory.empty()) s.directory = LARKSPUR_INSTALL_LOCALEDIR;
    }
    return s.directory;
}

const char* Translation::Text(const char* msgid) {
    if (state().current == "en") return msgid;
#if defined(__EMSCRIPTEN__)
    const char* found = state().catalogue ? state().catalogue->Find(msgid) : nullptr;
    return found ? found : msgid;
#else
    return dgettext(kDomain, msgid);
#endif
}

const char* Translation::Plural(const char* singular, const char* plural, unsigned long n) {
    if (state().current == "en") return n == 1 ? singular : plural;
#if defined(__EMSCRIPTEN__)
    const char* found = state().catalogue ? state().catalogue->FindPlural(singular, n) : nullptr;
    return found ? found : n == 1 ? singular : plural;
#else
    return dngettext(kDomain, singular, plural, n);
#endif
}

const char* Translation::InContext(const char* context, const char* msgid) {
    if (state().current == "en") return msgid;
#if defined(__EMSCRIPTEN__)
    const char* found = state().catalogue ? state().catalogue->Find(std::string(context) + '\x04' + msgid) : nullptr;
    return found ? found : msgid;
#else
    // A text in context is kept under "context\x04text" in the catalogue.
    const std::string key = std::string(context) + '\x04' + msgid;
    const char* found = dgettext(kDomain, key.c_str());
    return found == key.c_str() || std::string_view(found) == key ? msgid : found;
#endif
}

std::string FormatTranslated(const char* translated, const char* source, fmt::format_args args) {
    try {
        return fmt::vformat(translated, args);
    } catch (const fmt::format_error&) {
        return fmt::vformat(source, args);
    }
}

}  // namespace Engine

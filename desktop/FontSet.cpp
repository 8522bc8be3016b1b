/*
 * Settles which font file serves each face, then opens fonts from those files on demand. The
 * constructor fills paths_ either from the fixed list of packaged files or by asking fontconfig
 * for each family, with DejaVu Sans standing in for missing text faces. Get opens a face at a
 * pixel size and keeps it in open_; Provides asks such a font whether it has a code point and
 * remembers the answer. A face without a file is a normal state: Get returns null for it and
 * Provides false.
 */
#include "desktop/FontSet.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <fontconfig/fontconfig.h>

#include "desktop/SdlLibrary.h"
#include "engine/store/Log.h"

namespace Desktop {

namespace fs = std::filesystem;

namespace {

// A face the app asks fontconfig for by family, and the Debian package that brings it.
struct Wanted {
    const char* family;
    int weight;
    int slant;
    // Named in the warnings, and also what the constructor compares to report each missing package
    // once.
    const char* package;
};

constexpr Wanted kAndika{"Andika", FC_WEIGHT_REGULAR, FC_SLANT_ROMAN, "fonts-sil-andika"};
constexpr Wanted kQuicksand{"Quicksand", FC_WEIGHT_REGULAR, FC_SLANT_ROMAN, "fonts-quicksand"};
constexpr Wanted kEmoji{"Noto Color Emoji", FC_WEIGHT_REGULAR, FC_SLANT_ROMAN, "fonts-noto-color-emoji"};
constexpr Wanted kDejaVu{"DejaVu Sans", FC_WEIGHT_REGULAR, FC_SLANT_ROMAN, "fonts-dejavu-core"};

// Works on its own copy, so the constant keeps its values and the family and package carry over.
Wanted Styled(Wanted w, int weight, int slant) {
    w.weight = weight;
    w.slant = slant;
    return w;
}

bool SameFamily(const FcPattern* match, const char* family) {
    FcChar8* name = nullptr;
    // A font can carry several family names, so each is compared until the index runs past the
    // last one.
    for (int i = 0; Sdl().FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (Sdl().FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
    return false;
}

// The file of the family's face closest to the weight and slant; empty when fontconfig knows no
// face of that family (it would otherwise answer with some other family's).
fs::path Find(const Wanted& w) {
    FcPattern* pattern = Sdl().FcPatternCreate();
    if (!pattern) return {};
    Sdl().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(w.family));
    Sdl().FcPatternAddInteger(pattern, FC_WEIGHT, w.weight);
    Sdl().FcPatternAddInteger(pattern, FC_SLANT, w.slant);
    // Both substitutions have to come before FcFontMatch, which expects a pattern completed by the
    // configuration and the defaults.
    Sdl().FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    Sdl().FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = Sdl().FcFontMatch(nullptr, pattern, &result);
    // The match is a pattern of its own, so the request can go now.
    Sdl().FcPatternDestroy(pattern);
    fs::path file;
    FcChar8* path = nullptr;
    // The path belongs to the match, so it is copied into file before the match is destroyed
    // below.
    if (match && SameFamily(match, w.family) && Sdl().FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    if (match) Sdl().FcPatternDestroy(match);
    return file;
}

// Each face's file as the Debian packages install it (the order of Face): what fontconfig finds
// for the families asked for when those packages are installed, without reading its sixty files
// of configuration at every start.
constexpr const char* kPackagedFiles[] = {
    "/usr/share/fonts/truetype/andika/Andika-Regular.ttf",
    "/usr/share/fonts/truetype/andika/Andika-Bold.ttf",
    "/usr/share/fonts/truetype/andika/Andika-Italic.ttf",
    "/usr/share/fonts/truetype/andika/Andika-BoldItalic.ttf",
    "/usr/share/fonts/truetype/quicksand/Quicksand-Medium.ttf",
    "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf",
    "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};
// The array is indexed by Face, so a face added without its file stops the build.
static_assert(std::size(kPackagedFiles) == static_cast<std::size_t>(FontSet::Face::Count));

// Someone who points fontconfig at other settings expects them to count, so the constructor then
// passes over the fixed paths. A variable set to an empty value counts as unset.
bool FontconfigConfiguredByEnvironment() {
    for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}

// One absent file is enough to send every face through fontconfig. With the error code, a path
// that cannot be examined counts as absent instead of throwing.
bool PackagedFilesThere() {
    std::error_code ec;
    for (const char* file : kPackagedFiles)
        if (!fs::is_regular_file(file, ec)) return false;
    return true;
}

}  // namespace

FontSet::FontSet(Lookup lookup) {
    if (lookup == Lookup::PackagedFilesFirst && !FontconfigConfiguredByEnvironment() && PackagedFilesThere()) {
        for (std::size_t i = 0; i < std::size(kPackagedFiles); ++i) paths_[i] = kPackagedFiles[i];
        return;
    }
    usedFontconfig_ = true;
    if (!Sdl().FcInit()) Engine::Log::Warning("fontconfig could not be started: the app's fonts cannot be found");
    // Looked up before the other faces, because pick hands these files to those that are not
    // found.
    const fs::path fallback = Find(kDejaVu);
    fs::path fallbackBold = Find(Styled(kDejaVu, FC_WEIGHT_BOLD, FC_SLANT_ROMAN));
    if (fallbackBold.empty()) fallbackBold = fallback;
    if (fallback.empty())
        Engine::Log::Warning(fmt::format("The font \"{0}\" is missing (Debian package {1}): texts may not be drawn",
                                         kDejaVu.family, kDejaVu.package));
    std::vector<Wanted> missing;
    // Takes the first candidate that fontconfig finds, else the given replacement, and notes the
    // missing package.
    auto pick = [&](Face face, std::initializer_list<Wanted> candidates, const fs::path& otherwise) {
        fs::path p;
        for (const Wanted& w : candidates)
            if (p = Find(w); !p.empty()) break;
        if (p.empty()) {
            p = otherwise;
            // The plainest family asked for (the last) is the one the message names.
            const Wanted& plain = *(candidates.end() - 1);
            // Compared by package, so four missing Andika faces lead to one warning.
            const auto known = [&](const Wanted& m) { return std::string_view(m.package) == plain.package; };
            if (std::none_of(missing.begin(), missing.end(), known)) missing.push_back(plain);
        }
        paths_[static_cast<int>(face)] = p;
    };
    // Tried ahead of plain Quicksand for headings, since the medium weight may be listed as a
    // family of its own.
    const Wanted quicksandMedium{"Quicksand Medium", FC_WEIGHT_REGULAR, FC_SLANT_ROMAN, kQuicksand.package};
    pick(Face::Body, {kAndika}, fallback);
    pick(Face::BodyBold, {Styled(kAndika, FC_WEIGHT_BOLD, FC_SLANT_ROMAN)}, fallbackBold);
    pick(Face::BodyItalic, {Styled(kAndika, FC_WEIGHT_REGULAR, FC_SLANT_ITALIC)}, fallback);
    pick(Face::BodyBoldItalic, {Styled(kAndika, FC_WEIGHT_BOLD, FC_SLANT_ITALIC)}, fallbackBold);
    pick(Face::Heading, {quicksandMedium, kQuicksand}, fallback);
    pick(Face::HeadingBold, {Styled(kQuicksand, FC_WEIGHT_BOLD, FC_SLANT_ROMAN)}, fallbackBold);
    // No replacement here: the path stays empty, Provides answers false for the emoji face, and
    // the choice of face for a character moves on to the other fonts.
    pick(Face::Emoji, {kEmoji}, {});
    paths_[static_cast<int>(Face::Fallback)] = fallback;
    for (const Wanted& w : missing) {
        if (std::string_view(w.package) == kEmoji.package)
            Engine::Log::Warning(
                fmt::format("The font \"{0}\" is missing (Debian package {1}): icons are drawn with the fallback font",
                            w.family, w.package));
        else
            Engine::Log::Warning(fmt::format("The font \"{0}\" is missing (Debian package {1}): using {2}", w.family,
                                             w.package, fallback.empty() ? std::string("nothing") : fallback.string()));
    }
}

FontSet::~FontSet() = default;

// The role is decided first: emoji ignores both styles and a heading ignores italic, so a bold
// italic heading gets HeadingBold. An unknown role is treated as body text.
FontSet::Face FontSet::FaceFor(const std::string& role, bool bold, bool italic) {
    if (role == "emoji") return Face::Emoji;
    if (role == "heading") return bold ? Face::HeadingBold : Face::Heading;
    if (bold && italic) return Face::BodyBoldItalic;
    if (bold) return Face::BodyBold;
    if (italic) return Face::BodyItalic;
    return Face::Body;
}

TTF_Font* FontSet::Get(Face face, int pixelSize) {
    // Requests for emoji at any size share one open font; FontMetrics scales what it measures.
    if (face == Face::Emoji) pixelSize = kEmojiSize;
    if (pixelSize < 1) pixelSize = 1;
    const auto key = std::make_pair(static_cast<int>(face), pixelSize);
    if (auto it = open_.find(key); it != open_.end()) return it->second.get();
    const fs::path& path = paths_[static_cast<int>(face)];
    FontHandle font(path.empty() ? nullptr : Sdl().TTF_OpenFont(path.c_str(), pixelSize));
    if (!font && !path.empty())
        Engine::Log::Warning("cannot open the font " + path.string() + ": " + Sdl().SDL_GetError());
    if (font) Sdl().TTF_SetFontHinting(font.get(), TTF_HINTING_LIGHT);
    // A null result is stored too, so a font that fails to open is tried and logged once for each
    // size. The returned pointer stays owned by open_.
    return (open_[key] = std::move(font)).get();
}

bool FontSet::Provides(Face face, char32_t cp) {
    const auto key = std::make_pair(static_cast<int>(face), cp);
    if (auto it = provides_.find(key); it != provides_.end()) return it->second;
    // Which characters a font has does not depend on its size, so one size answers for all.
    TTF_Font* font = Get(face, face == Face::Emoji ? kEmojiSize : 24);
    const bool has = font && Sdl().TTF_GlyphIsProvided32(font, static_cast<Uint32>(cp)) != 0;
    provides_[key] = has;
    return has;
}

}  // namespace Desktop

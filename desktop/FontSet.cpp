#include "desktop/FontSet.h"

#include <cstdlib>

#include "engine/store/Log.h"

namespace Desktop {

namespace fs = std::filesystem;

namespace {
fs::path FirstExisting(std::initializer_list<fs::path> candidates) {
    for (const auto& p : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return p;
    }
    return {};
}
}  // namespace


fs::path FontSet::FontDirectory() {
    if (const char* dir = std::getenv("LARKSPUR_FONT_DIR"); dir && *dir) return dir;
    return "/usr/share/fonts/truetype";
}

FontSet::FontSet() {
    const fs::path dir = FontDirectory();
    const fs::path fallback = FirstExisting({dir / "dejavu/DejaVuSans.ttf"});
    const fs::path fallbackBold = FirstExisting({dir / "dejavu/DejaVuSans-Bold.ttf", fallback});
    auto pick = [&](Face face, std::initializer_list<fs::path> candidates, const fs::path& otherwise) {
        fs::path p = FirstExisting(candidates);
        if (p.empty()) {
            p = otherwise;
            if (face != Face::Emoji)
                Engine::Log::Warning("font for " + std::to_string(static_cast<int>(face)) + " not found; using " +
                                     (p.empty() ? std::string("nothing") : p.string()));
        }
        paths_[static_cast<int>(face)] = p;
    };
    pick(Face::Body, {dir / "andika/Andika-Regular.ttf"}, fallback);
    pick(Face::BodyBold, {dir / "andika/Andika-Bold.ttf"}, fallbackBold);
    pick(Face::BodyItalic, {dir / "andika/Andika-Italic.ttf", dir / "andika/Andika-Regular.ttf"}, fallback);
    pick(Face::BodyBoldItalic, {dir / "andika/Andika-BoldItalic.ttf", dir / "andika/Andika-Bold.ttf"}, fallbackBold);
    pick(Face::Heading, {dir / "quicksand/Quicksand-Medium.ttf", dir / "quicksand/Quicksand-Regular.ttf"}, fallback);
    pick(Face::HeadingBold, {dir / "quicksand/Quicksand-Bold.ttf"}, fallbackBold);
    pick(Face::Emoji, {dir / "noto/NotoColorEmoji.ttf"}, {});
    pick(Face::Fallback, {dir / "dejavu/DejaVuSans.ttf"}, fallback);
    if (paths_[static_cast<int>(Face::Emoji)].empty())
        Engine::Log::Warning("the colour emoji font is missing: icons are drawn with the fallback font");
}

FontSet::~FontSet() {
    for (auto& [key, font] : open_)
        if (font) TTF_CloseFont(font);
}

FontSet::Face FontSet::FaceFor(const std::string& role, bool bold, bool italic) {
    if (role == "emoji") return Face::Emoji;
    if (role == "heading") return bold ? Face::HeadingBold : Face::Heading;
    if (bold && italic) return Face::BodyBoldItalic;
    if (bold) return Face::BodyBold;
    if (italic) return Face::BodyItalic;
    return Face::Body;
}

TTF_Font* FontSet::Get(Face face, int pixelSize) {
    if (face == Face::Emoji) pixelSize = kEmojiSize;
    if (pixelSize < 1) pixelSize = 1;
    const auto key = std::make_pair(static_cast<int>(face), pixelSize);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    const fs::path& path = paths_[static_cast<int>(face)];
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pixelSize);
    if (!font && !path.empty())
        Engine::Log::Warning("cannot open the font " + path.string() + ": " + TTF_GetError());
    if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    open_[key] = font;
    return font;
}

bool FontSet::Provides(Face face, char32_t cp) {
    const auto key = std::make_pair(static_cast<int>(face), cp);
    if (auto it = provides_.find(key); it != provides_.end()) return it->second;
    TTF_Font* font = Get(face, face == Face::Emoji ? kEmojiSize : 24);
    const bool has = font && TTF_GlyphIsProvided32(font, static_cast<Uint32>(cp)) != 0;
    provides_[key] = has;
    return has;
}

}  // namespace Desktop

#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include <SDL_ttf.h>

#include "desktop/SdlHandles.h"

namespace Desktop {

// The faces the app is drawn with, opened on demand at each pixel size. Roles map to faces:
// "heading" to a rounded, friendly face (Quicksand), "body" (and no role) to a face made for
// early readers (Andika), "emoji" to the colour emoji font, which is a bitmap font with a single
// size and is scaled by whoever draws it. The faces are the files the Debian font packages
// install, read from where those packages put them; when one of those files is not there, or
// fontconfig is pointed at a configuration of its own (FONTCONFIG_FILE, FONTCONFIG_PATH,
// FONTCONFIG_SYSROOT), every face is found through fontconfig by family name instead. A missing
// face falls back to DejaVu Sans, and the log names the Debian package that brings it.
class FontSet {
public:
    enum class Face { Body, BodyBold, BodyItalic, BodyBoldItalic, Heading, HeadingBold, Emoji, Fallback, Count };
    // Where the faces are looked for: the packages' files first, or fontconfig alone.
    enum class Lookup { PackagedFilesFirst, Fontconfig };

    // The one size the colour emoji font has.
    static constexpr int kEmojiSize = 109;

    explicit FontSet(Lookup lookup = Lookup::PackagedFilesFirst);
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // The face for a text's role and style.
    static Face FaceFor(const std::string& role, bool bold, bool italic);
    // The font at a pixel size (the emoji font only at kEmojiSize); nullptr when it cannot be
    // opened at all.
    TTF_Font* Get(Face face, int pixelSize);
    // Whether a face has a glyph for the code point.
    bool Provides(Face face, char32_t codePoint);
    // The file a face is read from (after fallback); empty when none was found.
    const std::filesystem::path& PathOf(Face face) const { return paths_[static_cast<int>(face)]; }
    // Whether the faces were found through fontconfig (which then holds its configuration until
    // FcFini).
    bool UsedFontconfig() const { return usedFontconfig_; }

private:
    std::filesystem::path paths_[static_cast<int>(Face::Count)];
    bool usedFontconfig_ = false;
    std::map<std::pair<int, int>, FontHandle> open_;  // a null handle: that font cannot be opened
    // Glyph coverage per face, asked once per code point.
    std::map<std::pair<int, char32_t>, bool> provides_;
};

}  // namespace Desktop

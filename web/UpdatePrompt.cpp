// What the page's "Update ready" prompt says and how it looks: the page shows it over the app when
// a new version of the site is installed and waiting (web/page/update.js), with the app's texts
// in the language in use and the colours of the palette in use (the normal one or more contrast).
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "app/scenes/Theme.h"
#include "engine/core/Math.h"
#include "engine/locale/Translation.h"

namespace {

std::string Css(const Engine::Color& c) {
    const auto byte = [](float v) { return static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255)); };
    char out[8];
    std::snprintf(out, sizeof out, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return out;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* larkspur_update_prompt() {
    using Larkspur::Scenes::Theme;
    static std::string out;
    const nlohmann::json j = {
        {"language", Engine::Translation::Current()},
        {"title", Engine::Tr("Update ready")},
        {"text", Engine::Tr("A new version of Larkspur is here. The charts and their stars stay as they are.")},
        {"now", Engine::Tr("Update now")},
        {"later", Engine::Tr("Later")},
        {"surface", Css(Theme::surface)},
        {"ink", Css(Theme::ink)},
        {"primary", Css(Theme::primary)},
        {"onPrimary", Css(Theme::onPrimary)},
        {"secondary", Css(Theme::secondary)},
        {"edge", Css(Theme::inkSoft)},
    };
    out = j.dump();
    return out.c_str();
}

}  // extern "C"

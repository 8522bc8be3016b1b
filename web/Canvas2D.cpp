/*
 * Carries the app's drawing calls from C++ to JavaScript. Each Canvas2D method takes its vectors,
 * rectangles and colours apart into plain numbers and calls an EM_JS function, whose body runs in
 * the page. Nothing is stored on this side, so the page has to set Module.draw before the first
 * call. Text and particles cross as addresses in the program's memory, and the two measuring calls
 * return their answer directly.
 */
#include "web/Canvas2D.h"

#include <emscripten.h>

// Each call hands its numbers to the page's drawer (Module.draw, set by web/page/app.js).
// clang-format off
EM_JS(void, larkspur_begin_frame, (float w, float h, float r, float g, float b), { Module.draw.beginFrame(w, h, r, g, b); });
EM_JS(void, larkspur_end_frame, (), { Module.draw.endFrame(); });
EM_JS(void, larkspur_set_transform, (float a, float b, float c, float d, float e, float f), {
  Module.draw.setTransform(a, b, c, d, e, f);
});
EM_JS(void, larkspur_clip, (float x, float y, float w, float h), { Module.draw.clip(x, y, w, h); });
EM_JS(void, larkspur_no_clip, (), { Module.draw.noClip(); });
EM_JS(void, larkspur_shape, (float x, float y, float w, float h, float radius, int corners, int invert,
                             float r, float g, float b, float a), {
  Module.draw.shape(x, y, w, h, radius, corners, invert, r, g, b, a);
});
// UTF8ToString makes a JavaScript string from at most length bytes, stopping early at a zero byte,
// so the C++ buffer is needed only during the call.
EM_JS(void, larkspur_text, (int face, float size, const char* text, int length, float x, float top, float lineHeight,
                            float r, float g, float b, float a), {
  Module.draw.text(face, size, UTF8ToString(text, length), x, top, lineHeight, r, g, b, a);
});
EM_JS(void, larkspur_emoji, (const char* text, int length, float x, float y, float w, float h,
                             float r, float g, float b, float a, int tint), {
  Module.draw.emoji(UTF8ToString(text, length), x, y, w, h, r, g, b, a, tint);
});
EM_JS(void, larkspur_pattern, (float x, float y, float w, float h, float u, float v, float uw, float vh,
                               float r, float g, float b, float a), {
  Module.draw.pattern(x, y, w, h, u, v, uw, vh, r, g, b, a);
});
// HEAPF32 counts in floats, so the byte address is divided by 4: address 4096 with 10 particles
// gives the 70 floats from index 1024 up to, but not including, 1094. The subarray is a view and
// not a copy, so the page must not rely on it after the call.
EM_JS(void, larkspur_particles, (const float* data, int count), {
  Module.draw.particles(HEAPF32.subarray(data >> 2, (data >> 2) + count * 7), count);
});
EM_JS(float, larkspur_measure_width, (int face, float size, const char* text, int length), {
  return Module.draw.measureWidth(face, size, UTF8ToString(text, length));
});
EM_JS(float, larkspur_line_height, (int face, float size), { return Module.draw.lineHeight(face, size); });
// clang-format on

namespace Web {

// The background's alpha is not passed on.
void Canvas2D::BeginFrame(Engine::Vector2 screen, Engine::Color background) {
    larkspur_begin_frame(screen.x, screen.y, background.r, background.g, background.b);
}
void Canvas2D::EndFrame() { larkspur_end_frame(); }
void Canvas2D::SetTransform(const Engine::Matrix2D& m) { larkspur_set_transform(m.a, m.b, m.c, m.d, m.tx, m.ty); }
void Canvas2D::Clip(const Engine::Rect& c) { larkspur_clip(c.x, c.y, c.width, c.height); }
void Canvas2D::NoClip() { larkspur_no_clip(); }
// The flag crosses as 1 or 0, since EM_JS arguments are numbers.
void Canvas2D::Shape(const Engine::Rect& r, float radius, int corners, bool invert, Engine::Color c) {
    larkspur_shape(r.x, r.y, r.width, r.height, radius, corners, invert ? 1 : 0, c.r, c.g, c.b, c.a);
}
void Canvas2D::Text(int face, float size, const std::string& text, float x, float top, float lineHeight,
                    Engine::Color c) {
    // The length is in bytes and not in characters: a single é in UTF-8 counts as 2.
    larkspur_text(face, size, text.data(), static_cast<int>(text.size()), x, top, lineHeight, c.r, c.g, c.b, c.a);
}
void Canvas2D::Emoji(const std::string& emoji, const Engine::Rect& r, Engine::Color c, bool tint) {
    larkspur_emoji(emoji.data(), static_cast<int>(emoji.size()), r.x, r.y, r.width, r.height, c.r, c.g, c.b, c.a,
                   tint ? 1 : 0);
}
void Canvas2D::Pattern(const Engine::Rect& r, const Engine::Rect& uv, Engine::Color c) {
    larkspur_pattern(r.x, r.y, r.width, r.height, uv.x, uv.y, uv.width, uv.height, c.r, c.g, c.b, c.a);
}
// The count is of particles, not floats: data must hold seven floats for each.
void Canvas2D::Particles(const float* data, int count) { larkspur_particles(data, count); }
float Canvas2D::MeasureWidth(int face, float size, const std::string& text) {
    return larkspur_measure_width(face, size, text.data(), static_cast<int>(text.size()));
}
float Canvas2D::LineHeight(int face, float size) { return larkspur_line_height(face, size); }

}  // namespace Web

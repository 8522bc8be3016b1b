#include "driver/LayoutAudit.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "driver/UiProbe.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/UIFrame.h"
#include "engine/ui/Utf8.h"

namespace Driver {

using Engine::Color;
using Engine::Rect;
using Engine::UIElement;
using Engine::Vector2;

namespace {

// Sizes are compared with a unit of slack: layout rounds, fonts round to pixels.
constexpr float kSlack = 1.0f;
constexpr float kLineRoom = 4.0f;
constexpr float kRoomPadding = 6.0f;

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect Union(const Rect& a, const Rect& b) {
    if (a.width <= 0 && a.height <= 0) return b;
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.width <= outer.x + outer.width + kSlack &&
           inner.y + inner.height <= outer.y + outer.height + kSlack;
}

Color Over(Color top, Color under) {
    const float a = std::clamp(top.a, 0.0f, 1.0f);
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}

Color DrawColour(const Engine::Graphic& g, const UIElement& e) {
    return {g.color.r * g.tint.r, g.color.g * g.tint.g, g.color.b * g.tint.b, g.color.a * g.tint.a * e.groupAlpha};
}

float Channel(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float Luminance(Color c) { return 0.2126f * Channel(c.r) + 0.7152f * Channel(c.g) + 0.0722f * Channel(c.b); }

// Emoji are drawn in their own colours, not the text's: a text made of emoji alone has no
// contrast of its own to judge.
bool IsColourGlyph(char32_t c) {
    return c >= 0x1F000 || c == 0x2B50 || c == 0x2B55 || c == 0x2705 || c == 0x274C || c == 0x2728 || c == 0xFE0F ||
           c == 0x200D;
}
bool OnlyEmoji(const std::string& s) {
    bool any = false;
    for (char32_t c : Engine::Utf8::Decode(s)) {
        if (c == U' ' || c == U'\n') continue;
        if (!IsColourGlyph(c)) return false;
        any = true;
    }
    return any;
}

bool Shown(const UIElement& e) {
    return e.groupAlpha > 0.01f && !(e.clipped && (e.clip.width <= 0 || e.clip.height <= 0));
}

std::string Size(float w, float h) { return fmt::format("{0:.0f}x{1:.0f}", w, h); }

// The laid-out lines' box on the screen, placed in the rectangle as the renderer places them.
Rect BlockOnScreen(const UIElement& e, const Engine::Text& t, const Engine::TextLines& l) {
    const Rect& local = e.localRect;
    const float fx = Engine::AnchorFractionX(t.alignment);
    const float fTop = Engine::AnchorFractionFromTop(t.alignment);
    const float blockH = l.height();
    const float top = local.y + local.height - fTop * (local.height - blockH);
    float left = local.x + local.width, right = local.x;
    for (float w : l.widths) {
        const float x = local.x + fx * (local.width - w);
        left = std::min(left, x);
        right = std::max(right, x + w);
    }
    if (right < left) left = right = local.x + fx * local.width;
    return Engine::RectLayout::Bounds(e.world, {left, top - blockH, right - left, blockH});
}

// The scroll view whose content holds the object and whose viewport is `mask`, if any.
const Engine::Object* ScrolledContentUnder(const Engine::Object& mask, const Engine::Object& o) {
    for (const Engine::Object* p = &o; p && p != &mask; p = p->parent()) {
        const Engine::Object* parent = p->parent();
        if (!parent) break;
        for (const Engine::Object* q = parent; q; q = q->parent()) {
            if (auto* sr = q->GetComponent<Engine::ScrollRect>(); sr && sr->enabled() && sr->content.get() == p) {
                const Engine::Object* view = sr->viewport.get() ? sr->viewport.get() : q;
                if (view == &mask) return p;
            }
            if (q == &mask) break;
        }
    }
    return nullptr;
}

// Where a text may be seen: the masks above it, each replaced by the content of the scroll view
// it is the viewport of (a long text scrolls into view; it must fit its content).
bool VisibleArea(const Engine::UIFrame& frame, const UIElement& e, Rect& area) {
    bool bounded = false;
    for (const Engine::Object* p = e.object->parent(); p; p = p->parent()) {
        auto* mask = p->GetComponent<Engine::RectMask>();
        if (!mask || !mask->enabled()) continue;
        const UIElement* m = frame.Find(p);
        if (!m) continue;
        Rect r = m->worldRect;
        if (const Engine::Object* content = ScrolledContentUnder(*p, *e.object))
            if (const UIElement* c = frame.Find(content)) r = c->worldRect;
        area = bounded ? Intersect(area, r) : r;
        bounded = true;
    }
    return bounded;
}

// The line of a text that ends inside a word (the word broken between its letters, as a text
// does with a word longer than its line), or -1.
int LineBreakingAWord(const std::string& text, const Engine::TextLines& l) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i + 1 < l.lines.size(); ++i) {
        const std::string& line = l.lines[i];
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\n')) ++pos;
        if (text.compare(pos, line.size(), line) != 0) return -1;
        pos += line.size();
        if (!line.empty() && pos < text.size() && text[pos] != ' ' && text[pos] != '\n') return static_cast<int>(i);
    }
    return -1;
}

// The room a text's parent leaves it: the parent's rectangle narrowed, first across the text's
// line and then up and down within that span, by what else is drawn in it (an icon before it, a
// button after it, the text's own children). A backdrop that holds the text whole is no obstacle.
bool RoomInParent(const Engine::UIFrame& frame, const UIElement& e, Rect& room) {
    const Engine::Object* parent = e.object->parent();
    const UIElement* p = parent ? frame.Find(parent) : nullptr;
    if (!p) return false;
    const Rect t = e.worldRect;
    std::vector<Rect> others;
    for (const UIElement& o : frame.elements()) {
        if (&o == &e || !Shown(o)) continue;
        if (!o.object->IsChildOf(*parent)) continue;
        const bool drawn = o.object->GetComponent<Engine::Image>() || o.object->GetComponent<Engine::Text>() ||
                           !o.object->children().empty();
        if (!drawn || Inside(t, o.worldRect)) continue;
        others.push_back(o.worldRect);
    }
    // The parent's edges keep a little room of their own, as a card's or a tile's do.
    const Rect& pr = p->worldRect;
    float left = std::min(t.x, pr.x + kRoomPadding), right = std::max(t.x + t.width, pr.x + pr.width - kRoomPadding);
    const float middleX = t.x + t.width / 2, middleY = t.y + t.height / 2;
    for (const Rect& o : others) {
        if (std::min(o.y + o.height, t.y + t.height) - std::max(o.y, t.y) <= kSlack) continue;
        if (o.x + o.width / 2 < middleX) left = std::max(left, std::min(o.x + o.width, t.x));
        else right = std::min(right, std::max(o.x, t.x + t.width));
    }
    float bottom = std::min(t.y, pr.y + kRoomPadding), top = std::max(t.y + t.height, pr.y + pr.height - kRoomPadding);
    for (const Rect& o : others) {
        if (std::min(o.x + o.width, right) - std::max(o.x, left) <= kSlack) continue;
        if (o.y + o.height / 2 < middleY) bottom = std::max(bottom, std::min(o.y + o.height, t.y));
        else top = std::min(top, std::max(o.y, t.y + t.height));
    }
    room = {left, bottom, right - left, top - bottom};
    // A few units of breathing room beside an icon or a button are the layout's, not waste.
    return room.width > t.width + kRoomPadding || room.height > t.height + kRoomPadding;
}

// Whether the object is in what a scroll view scrolls: it can be brought into view.
bool Scrolled(const Engine::Object& o) {
    for (const Engine::Object* p = &o; p; p = p->parent())
        for (const Engine::Object* q = p->parent(); q; q = q->parent())
            if (auto* sr = q->GetComponent<Engine::ScrollRect>(); sr && sr->enabled() && sr->content.get() == p)
                return true;
    return false;
}

struct Control {
    const UIElement* element;
    Engine::Selectable* selectable;
    Rect hit;      // what takes its hits (itself and the graphics inside it that are its own)
    Rect visible;  // the hit area within its clip
    Rect drawn;    // what shows of its pictures (a slider's handle too, which takes no hits)
};

}  // namespace

float LayoutAudit::Contrast(Color a, Color b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color LayoutAudit::ColourUnder(const Engine::UIFrame& frame, std::size_t before, Vector2 point) {
    Color under = Engine::Canvas::screenColor;
    under.a = 1;
    const auto& elements = frame.elements();
    for (std::size_t i = 0; i < before && i < elements.size(); ++i) {
        const UIElement& e = elements[i];
        if (!Shown(e) || (e.clipped && !e.clip.Contains(point))) continue;
        for (const auto& c : e.object->components()) {
            auto* image = dynamic_cast<const Engine::Image*>(c.get());
            if (!image || !image->enabled() || !image->alive()) continue;
            // A picture (an emoji, a texture) has colours of its own: only plain fills count.
            if (image->sprite && (image->sprite->isEmoji() || !image->sprite->texturePath.empty())) continue;
            Rect r = e.localRect;
            if (image->type == Engine::Image::Type::Filled) r.width *= std::clamp(image->fillAmount, 0.0f, 1.0f);
            if (!r.Contains(e.world.Inverse().Apply(point))) continue;
            under = Over(DrawColour(*image, e), under);
        }
    }
    return under;
}

std::vector<LayoutAudit::Violation> LayoutAudit::Run(const Engine::Runtime& runtime, const Engine::UIFrame& frame) {
    const Engine::EventSystem* events = Engine::EventSystem::Of(runtime);
    auto out = Run(frame, events ? events->pixelsPerUnit : 1.0f);
    if (events) CheckFocusRing(*events, frame, out);
    return out;
}

void LayoutAudit::CheckFocusRing(const Engine::EventSystem& events, const Engine::UIFrame& frame,
                                 std::vector<Violation>& out) {
    const Engine::Object* focus = events.selectedObject();
    if (!events.focusVisible() || !focus) return;
    const UIElement* control = frame.Find(focus);
    if (!control) return;
    const Engine::Object* ring = events.focusRing();
    const UIElement* ringRoot = ring ? frame.Find(ring) : nullptr;
    if (!ringRoot) {
        out.push_back({focus->path(), "has the keyboard focus and no focus ring is drawn"});
        return;
    }
    const auto& elements = frame.elements();
    const std::size_t before = static_cast<std::size_t>(ringRoot - elements.data());
    const Rect c = control->worldRect;
    for (const char* side : {"Top", "Bottom", "Left", "Right"}) {
        // Each band's colour over what it covers (what is drawn before the ring, there); the
        // side is seen when one of its bands has 3:1 against what it covers.
        float best = 0;
        for (const char* band : {"Outer", "Inner"}) {
            const Engine::Object* bandObject = ring->FindChild(band);
            const Engine::Object* bar = bandObject ? bandObject->FindChild(side) : nullptr;
            const UIElement* e = bar ? frame.Find(bar) : nullptr;
            const auto* image = bar ? bar->GetComponent<Engine::Image>() : nullptr;
            if (!e || !image || e->worldRect.width <= 0 || e->worldRect.height <= 0) continue;
            const Vector2 at = e->worldRect.center();
            const Color under = ColourUnder(frame, before, at);
            best = std::max(best, Contrast(Over(DrawColour(*image, *e), under), under));
        }
        if (best + 1e-3f < kRingContrast)
            out.push_back({focus->path(), fmt::format("the focus ring's {0} side has {1:.2f}:1 against what is around "
                                                      "it, below {2:.0f}:1",
                                                      side, best, kRingContrast)});
    }
    // Around the control: the inner band's bars touch its rectangle.
    const Engine::Object* inner = ring->FindChild("Inner");
    const Engine::Object* top = inner ? inner->FindChild("Top") : nullptr;
    const Engine::Object* left = inner ? inner->FindChild("Left") : nullptr;
    const UIElement* t = top ? frame.Find(top) : nullptr;
    const UIElement* l = left ? frame.Find(left) : nullptr;
    if (!t || !l || std::fabs(t->worldRect.y - (c.y + c.height)) > kSlack ||
        std::fabs(l->worldRect.x + l->worldRect.width - c.x) > kSlack)
        out.push_back({focus->path(), "the focus ring is not around the focused control"});
}

std::vector<LayoutAudit::Violation> LayoutAudit::Run(const Engine::UIFrame& frame, float pixelsPerUnit) {
    std::vector<Violation> out;
    const auto& elements = frame.elements();
    // What a finger meets and an eye reads is the device's pixels, not the layout's units.
    const float px = pixelsPerUnit > 0 ? pixelsPerUnit : 1.0f;

    // ---- texts: fit, clipping, contrast ----
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const UIElement& e = elements[i];
        if (!Shown(e)) continue;
        const auto* t = e.object->GetComponent<Engine::Text>();
        if (!t || !t->enabled() || t->text.empty()) continue;
        const Color colour = DrawColour(*t, e);
        if (colour.a <= 0.01f) continue;
        const std::string path = e.object->path();
        const Engine::TextLines& l = t->Lines({e.localRect.width, e.localRect.height});
        if (l.width() > e.localRect.width + kSlack || l.height() > e.localRect.height + kSlack)
            out.push_back(
                {path, fmt::format("text does not fit its rect: its lines need {0}, the rect is {1}",
                                   Size(l.width(), l.height()), Size(e.localRect.width, e.localRect.height))});
        if (l.fontSize * px + 0.05f < kMinTextSize)
            out.push_back({path, fmt::format("text is drawn at {0:.1f} px, smaller than {1:g} px", l.fontSize * px,
                                             kMinTextSize)});
        // A word broken between its letters reads as two; where it would have had a line of its
        // own at the smallest readable size, the text could have kept it whole.
        if (const int broken = LineBreakingAWord(t->text, l); broken >= 0 && [&] {
                const std::string& a = l.lines[static_cast<std::size_t>(broken)];
                const std::string& b = l.lines[static_cast<std::size_t>(broken) + 1];
                const std::string word = a.substr(a.rfind(' ') == std::string::npos ? 0 : a.rfind(' ') + 1) +
                                         b.substr(0, b.find(' '));
                return Engine::Text::Metrics().Width(*t, word, kMinTextSize / px) <= e.localRect.width + kSlack;
            }())
            out.push_back({path, fmt::format("text breaks a word between its letters: \"{0}\" then \"{1}\"",
                                             l.lines[static_cast<std::size_t>(broken)],
                                             l.lines[static_cast<std::size_t>(broken) + 1])});
        // A text cut short while the room around it would hold it whole (at the smallest size
        // it may shrink to) is boxed tighter than the screen needs.
        Rect room;
        if (l.shortened && e.worldRect.width > 0 && e.worldRect.height > 0 && RoomInParent(frame, e, room)) {
            const Vector2 box{room.width * e.localRect.width / e.worldRect.width,
                              room.height * e.localRect.height / e.worldRect.height};
            if (!t->Lines(box).shortened)
                out.push_back({path, fmt::format("text is cut short though the room beside it holds it whole: its "
                                                 "rect is {0}, the room is {1}",
                                                 Size(e.localRect.width, e.localRect.height), Size(box.x, box.y))});
        }
        const Rect block = BlockOnScreen(e, *t, l);
        Rect area;
        if (VisibleArea(frame, e, area) && !Inside(block, area))
            out.push_back({path, fmt::format("text is clipped by its mask: its lines span {0:.0f},{1:.0f} to "
                                             "{2:.0f},{3:.0f}, the mask shows {4:.0f},{5:.0f} to {6:.0f},{7:.0f}",
                                             block.x, block.y, block.x + block.width, block.y + block.height, area.x,
                                             area.y, area.x + area.width, area.y + area.height)});
        if (t->font == "emoji" || OnlyEmoji(t->text)) continue;
        Rect seen = block;
        if (e.clipped) seen = Intersect(seen, e.clip);
        if (seen.width <= 0 || seen.height <= 0) continue;
        const Color under = ColourUnder(frame, i + 1, seen.center());
        const float ratio = Contrast(Over(colour, under), under);
        const float needed = l.fontSize * px >= kLargeText ? kLargeContrast : kContrast;
        if (ratio + 1e-3f < needed)
            out.push_back(
                {path, fmt::format("text contrast {0:.2f}:1 is below {1:.1f}:1 (text #{2:02X}{3:02X}{4:02X} "
                                   "at {5:.1f} px on #{6:02X}{7:02X}{8:02X})",
                                   ratio, needed, std::lround(Over(colour, under).r * 255),
                                   std::lround(Over(colour, under).g * 255), std::lround(Over(colour, under).b * 255),
                                   l.fontSize * px, std::lround(under.r * 255), std::lround(under.g * 255),
                                   std::lround(under.b * 255))});
    }

    // ---- controls: size and overlap ----
    std::vector<Control> controls;
    for (const UIElement& e : elements) {
        if (!Shown(e) || !e.selectable || !e.interactable || !e.blocksRaycasts) continue;
        if (!e.selectable->IsInteractable()) continue;
        controls.push_back({&e, e.selectable, {}, {}, {}});
    }
    for (const UIElement& e : elements) {
        if (!Shown(e) || !e.raycastTarget || !e.blocksRaycasts) continue;
        Engine::Selectable* owner = UiProbe::ControlOf(*e.object);
        for (Control& c : controls)
            if (c.selectable == owner) {
                c.hit = Union(c.hit, e.worldRect);
                c.visible = Union(c.visible, e.clipped ? Intersect(e.worldRect, e.clip) : e.worldRect);
            }
    }
    for (const UIElement& e : elements) {
        if (!Shown(e) || !e.object->GetComponent<Engine::Image>()) continue;
        Engine::Selectable* owner = UiProbe::ControlOf(*e.object);
        for (Control& c : controls)
            if (c.selectable == owner)
                c.drawn = Union(c.drawn, e.clipped ? Intersect(e.worldRect, e.clip) : e.worldRect);
    }
    std::erase_if(controls, [](const Control& c) { return c.hit.width <= 0 && c.hit.height <= 0; });
    // Uncovered: a tap on the middle of what shows of it reaches it.
    std::vector<const Control*> uncovered;
    for (const Control& c : controls) {
        if (c.visible.width <= 0 || c.visible.height <= 0) continue;
        const UIElement* hit = frame.Raycast(c.visible.center());
        if (hit && UiProbe::ControlOf(*hit->object) == c.selectable) uncovered.push_back(&c);
    }
    // What a finger can reach now must be big enough for it (a control under a pop-up is judged
    // when the pop-up has gone).
    for (const Control* cp : uncovered) {
        const Control& c = *cp;
        // A scroll view's bar only shows where the list is; the list itself is what is dragged.
        if (dynamic_cast<const Engine::Scrollbar*>(c.selectable)) continue;
        if ((c.hit.width + kSlack) * px < kMinTarget || (c.hit.height + kSlack) * px < kMinTarget)
            out.push_back(
                {c.element->object->path(), fmt::format("control is {0} px, smaller than {1:g}x{1:g}",
                                                        Size(c.hit.width * px, c.hit.height * px), kMinTarget)});
    }
    // A control the screen's edge cuts is partly out of a finger's reach (what a scroll view
    // scrolls comes into view; a bar slid away whole is not shown).
    const Vector2 screen = frame.screen();
    if (screen.x > 0 && screen.y > 0)
        for (const Control* cp : uncovered) {
            const Rect& v = cp->visible;
            if (Inside(v, {0, 0, screen.x, screen.y}) || Scrolled(*cp->element->object)) continue;
            const Rect on = Intersect(v, {0, 0, screen.x, screen.y});
            if (on.width <= kSlack || on.height <= kSlack) continue;
            out.push_back({cp->element->object->path(),
                           fmt::format("control runs off the screen: {0} of its {1} px are on it",
                                       Size(on.width * px, on.height * px), Size(v.width * px, v.height * px))});
        }
    // A text that runs under a control drawn over it (not its own button, not a pop-up that
    // covers it whole) is partly hidden and reads as the control's.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const UIElement& e = elements[i];
        if (!Shown(e)) continue;
        const auto* t = e.object->GetComponent<Engine::Text>();
        if (!t || !t->enabled() || t->text.empty() || DrawColour(*t, e).a <= 0.01f) continue;
        Rect block = BlockOnScreen(e, *t, t->Lines({e.localRect.width, e.localRect.height}));
        if (e.clipped) block = Intersect(block, e.clip);
        if (block.width <= kSlack || block.height <= kSlack) continue;
        // A text whose middle is under something drawn after it is under a pop-up: it is judged
        // when the pop-up has gone.
        if (const UIElement* top = frame.Raycast(block.center());
            top && static_cast<std::size_t>(top - elements.data()) > i && !top->object->IsChildOf(*e.object))
            continue;
        const Control* over = nullptr;
        bool covered = false;
        for (const Control* c : uncovered) {
            if (static_cast<std::size_t>(c->element - elements.data()) <= i) continue;  // drawn before
            if (e.object->IsChildOf(*c->element->object) || c->element->object->IsChildOf(*e.object)) continue;
            if (Inside(block, c->visible)) {
                covered = true;  // under a pop-up or a backdrop: judged when that has gone
                break;
            }
            const Rect both = Intersect(block, Union(c->visible, c->drawn));
            // A line's box has room above and below its letters: a touch of a few units hides none.
            if (!over && both.width > kLineRoom && both.height > kLineRoom) over = c;
        }
        if (over && !covered)
            out.push_back(
                {e.object->path(), fmt::format("text runs under {0} by {1}", over->element->object->path(),
                                               Size(Intersect(block, Union(over->visible, over->drawn)).width,
                                                    Intersect(block, Union(over->visible, over->drawn)).height))});
    }
    for (std::size_t a = 0; a < uncovered.size(); ++a)
        for (std::size_t b = a + 1; b < uncovered.size(); ++b) {
            const Engine::Object& oa = *uncovered[a]->element->object;
            const Engine::Object& ob = *uncovered[b]->element->object;
            if (oa.IsChildOf(ob) || ob.IsChildOf(oa)) continue;
            // A backdrop (a pop-up's blocker, a shade that closes a bar) holds the controls
            // drawn over it whole: a tap there is never in doubt.
            const Control& first = *uncovered[a];  // drawn first
            const Control& second = *uncovered[b];
            if (Inside(second.visible, first.visible)) continue;
            const Rect both = Intersect(uncovered[a]->visible, uncovered[b]->visible);
            if (both.width > kSlack && both.height > kSlack)
                out.push_back(
                    {oa.path(), fmt::format("control overlaps {0} by {1}", ob.path(), Size(both.width, both.height))});
        }
    return out;
}

}  // namespace Driver

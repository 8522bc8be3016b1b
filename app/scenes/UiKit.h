#pragma once
#include <functional>
#include <string>

#include "app/scenes/Theme.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/locale/Translation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Responsive.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"

namespace Larkspur::Scenes {

// Small helpers that keep the scene builders reading like a description of the screen.
namespace UiKit {

// The user's texts go through the catalogue of the language in use.
using Engine::N_;
using Engine::Tr;
using Engine::TrC;
using Engine::TrF;
using Engine::TrN;
using Engine::TrNF;

// A screen-covering canvas root with the app's background (or none when clear).
Engine::Object& MakeCanvas(Engine::Scene& scene, const std::string& name, int sortingOrder = 0);

// Layout: anchors as fractions of the parent, offsets in pixels from the anchored corners.
void Stretch(Engine::Object& o, float left = 0, float bottom = 0, float right = 0, float top = 0);
void Place(Engine::Object& o, Engine::Vector2 anchorMin, Engine::Vector2 anchorMax, Engine::Vector2 offsetMin = {},
           Engine::Vector2 offsetMax = {});
// Arranges the object for the room it has (its parent's size and the screen's, portrait or
// landscape) when it is first laid out and whenever that room changes: a phone turned, a
// window resized. The layout's units are the device's pixels, so a fixed size is a finger's.
void Arrange(Engine::Object& o, std::function<void(Engine::Object&, const Engine::LayoutRoom&)> place);
// A grid layout on the object takes as many columns as its width holds, at most `most`.
void ColumnsToFit(Engine::Object& grid, int most);
// Places the object on the rectangle r (origin bottom-left, in the same space as the parent's
// rectangle `in`): for parts whose places a screen's arrangement computes.
void PlaceRect(Engine::Object& o, const Engine::Rect& r, const Engine::Rect& in);
// A fixed size at an anchor point of the parent, the pivot at the same point.
void PlaceAt(Engine::Object& o, Engine::Vector2 anchor, Engine::Vector2 position, Engine::Vector2 size);
// A strip across the top (or bottom) of the parent of this height.
void TopStrip(Engine::Object& o, float height, float inset = 0);
void BottomStrip(Engine::Object& o, float height, float inset = 0);

// Elements.
Engine::Image& MakeImage(Engine::Object& parent, const std::string& name, Engine::Color color);
// A full-size panel with a background.
Engine::Object& MakePanel(Engine::Object& parent, const std::string& name, Engine::Color color = Theme::background);
// A rounded tile: an image with the rounded-corner material.
Engine::Image& MakeTile(Engine::Object& parent, const std::string& name, Engine::Color color,
                        float radius = Theme::tileRadius);
Engine::Text& MakeText(Engine::Object& parent, const std::string& name, const std::string& text,
                       float size = Theme::bodySize, Engine::TextAnchor align = Engine::TextAnchor::MiddleCenter,
                       Engine::Color color = Theme::ink);
Engine::Text& MakeHeading(Engine::Object& parent, const std::string& name, const std::string& text,
                          float size = Theme::headingSize);
// A rounded button with a centred label (its child "Label").
Engine::Button& MakeButton(Engine::Object& parent, const std::string& name, const std::string& label,
                           Engine::Color color = Theme::primary, Engine::Color labelColor = Theme::onPrimary,
                           float labelSize = Theme::bodySize);
// A text that can be long (a name, a reward): drawn smaller down to minSize when it does not fit
// its rect, then cut with an ellipsis on its last line (never under Theme::minTextSize).
void ShrinkToFit(Engine::Text& text, float minSize);
// The label of a button made by MakeButton.
Engine::Text* LabelOf(Engine::Button& button);
// What a screen reader is told: a control's name where its picture says it (an icon, a
// symbol), the text that labels a control beside it (put into a translated format, "{0}" for
// the label: "Add {0}"), or nothing at all of a decoration.
void Name(Engine::Object& o, const std::string& name);
void LabelledBy(Engine::Object& control, Engine::Text& label, const std::string& format = {});
void Decorative(Engine::Object& o);
// Rounds an image's corners with its own copy of the rounded-corner material.
void Round(Engine::Image& image, float radius = Theme::tileRadius);

}  // namespace UiKit
}  // namespace Larkspur::Scenes

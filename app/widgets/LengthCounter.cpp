#include "app/widgets/LengthCounter.h"

#include <string>

#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace Larkspur::Utility {

void LengthCounter::OnEnable() {
    if (auto* f = field.get()) changed_ = f->onValueChanged.SubscribeScoped([this](const std::string&) { Show(); });
    shown_ = static_cast<std::size_t>(-1);
    Show();
}

void LengthCounter::OnDisable() { changed_.Reset(); }

// A text set without notice (a record loaded into the field) is caught on the next frame.
void LengthCounter::OnUpdate() {
    if (const auto* f = field.get(); f && Engine::Utf8::CountCodePoints(f->text()) != shown_) Show();
}

void LengthCounter::Show() {
    const auto* f = field.get();
    auto* t = counter.get();
    if (!f || !t || f->characterLimit <= 0) return;
    shown_ = Engine::Utf8::CountCodePoints(f->text());
    t->text = std::to_string(shown_) + "/" + std::to_string(f->characterLimit);
    t->color = shown_ >= static_cast<std::size_t>(f->characterLimit) ? fullColour : colour;
}

}  // namespace Larkspur::Utility

/*
 * Keeps the two sources' values and raises changed only when a combined answer moves: with the
 * chosen scale at 1.5, a system scale going from 1 to 1.25 raises nothing.
 */
#include "engine/ui/UserPreferences.h"

#include <algorithm>

namespace Engine {

UserPreferences::Values UserPreferences::system_;
UserPreferences::Values UserPreferences::chosen_;
Event<> UserPreferences::changed;

void UserPreferences::Set(Values& slot, Values values) {
    values.textScale = std::clamp(values.textScale, 1.0f, 2.0f);
    // Read before the slot is overwritten, since the getters combine both slots.
    const bool motion = ReducedMotion(), contrast = HighContrast();
    const float scale = TextScale();
    slot = values;
    if (motion != ReducedMotion() || contrast != HighContrast() || scale != TextScale()) changed.Raise();
}

void UserPreferences::SetSystem(Values values) { Set(system_, values); }

void UserPreferences::SetChosen(Values values) { Set(chosen_, values); }

}  // namespace Engine

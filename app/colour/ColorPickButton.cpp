/*
 * Passes a clicked swatch's current colour to the ColourPickerEvent listeners, then plays the
 * normal click if a sound manager exists. The hexadecimal form is only for the log.
 */
#include "app/colour/ColorPickButton.h"

#include "app/audio/SoundManager.h"
#include "engine/store/Log.h"
#include "engine/ui/Image.h"

namespace Larkspur::Colour {

void ColorPickButton::GetSwatchColour(Engine::Image& _image) { ConvertInvoke(_image.color); }

void ColorPickButton::ConvertInvoke(Engine::Color _chosenColour) {
    Engine::Log::Info("Hexadecimal value: " + colourConverter_.GetHexFromColour(_chosenColour));
    ColourPickerEvent.Raise(_chosenColour);
    if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayNormalClip();
}

}  // namespace Larkspur::Colour

#pragma once
#include "app/widgets/ColourConverter.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace Engine {
class Image;
}

namespace Larkspur::Colour {

// A colour swatch: its click hands the swatch image's colour to the listeners wired in the scene.
class ColorPickButton : public Engine::Component {
public:
    Engine::Event<Engine::Color> ColourPickerEvent;
    Engine::Ref<Engine::Image> button;  // the swatch's image

    // The swatch's click action, wired in the scene with the swatch image.
    void GetSwatchColour(Engine::Image& _image);
    void ConvertInvoke(Engine::Color _chosenColour);

private:
    Utility::ColourConverter colourConverter_;
};

}  // namespace Larkspur::Colour

#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/widgets/ColourConverter.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Text.h"

namespace Larkspur::Profiles {

// One chart's identity, and the drawing of its button: the name, and the icon on a dark tile or
// the first letter of the name on a tile of the chart's colour.
class ProfileId : public Engine::Component {
public:
    // The background of a button that shows an icon, whatever the chart's colour.
    static constexpr const char* kIconBackgroundColourId = "282828";

    std::string profileId;
    std::string profileName;
    std::string profileColourId;
    std::int32_t profileIconId = 0;
    std::shared_ptr<Engine::Sprite> iconSprite;  // empty: the button shows a letter
    float buttonAlpha = 0.5f;
    Engine::Ref<Engine::Text> nameText;
    Engine::Ref<Engine::Text> letterText;
    Engine::Ref<Engine::Object> profileIconImageGO;
    Utility::ColourConverter colourConverter;

    void OnStart() override;

    const std::string& GetProfileId() const { return profileId; }
    // Draws the button from the fields.
    void AssignVariables();
    // Shows another chart on this button (a list that builds only the buttons in view reuses
    // them as it scrolls); false when it showed that chart already.
    bool ShowChart(const std::string& id, const std::string& name, const std::string& colourId, int iconId,
                   std::shared_ptr<Engine::Sprite> sprite);

    // The first character of a name, upper-cased (a whole code point, never half of one).
    static std::string FirstLetter(const std::string& name);
};

}  // namespace Larkspur::Profiles

/*
 * Holds one chart's identity and draws it on a button. AssignVariables draws from the fields as
 * they stand; ShowChart replaces the fields, puts the letter and icon back to the letter state,
 * then draws. That reset matters because AssignVariables hides the letter for an icon but does not
 * switch it back on, so a reused button could otherwise stay without one.
 */
#include "app/profiles/ProfileId.h"

#include <cwctype>

#include "engine/ui/Image.h"
#include "engine/ui/Utf8.h"

namespace Larkspur::Profiles {

void ProfileId::OnStart() { AssignVariables(); }

std::string ProfileId::FirstLetter(const std::string& name) {
    const std::vector<char32_t> points = Engine::Utf8::Decode(name);
    if (points.empty()) return {};
    // For "mia" the first code point m gives "M"; a character without an upper case comes back as
    // it is.
    const auto upper = static_cast<char32_t>(std::towupper(static_cast<std::wint_t>(points.front())));
    return Engine::Utf8::Encode(upper);
}

bool ProfileId::ShowChart(const std::string& id, const std::string& name, const std::string& colourId, int iconId,
                          std::shared_ptr<Engine::Sprite> sprite) {
    // Sprites are compared by pointer, so the same picture in another Sprite object counts as a
    // change and redraws.
    if (id == profileId && name == profileName && colourId == profileColourId && iconId == profileIconId &&
        sprite == iconSprite)
        return false;
    profileId = id;
    profileName = name;
    profileColourId = colourId;
    profileIconId = iconId;
    iconSprite = std::move(sprite);
    // The letter shows unless the chart has an icon (which AssignVariables shows).
    if (auto* letter = letterText.get()) letter->object().SetActive(true);
    if (auto* iconGO = profileIconImageGO.get()) iconGO->SetActive(false);
    AssignVariables();
    return true;
}

void ProfileId::AssignVariables() {
    if (auto* t = nameText.get()) t->text = profileName;

    Engine::Color colour;
    if (iconSprite) {
        if (auto* letter = letterText.get()) letter->object().SetActive(false);
        if (auto* iconGO = profileIconImageGO.get()) {
            iconGO->SetActive(true);
            if (auto* image = iconGO->GetComponent<Engine::Image>()) image->sprite = iconSprite;
        }
        colour = colourConverter.GetColourFromHex(kIconBackgroundColourId);
    } else {
        if (!profileName.empty())
            if (auto* letter = letterText.get()) letter->text = FirstLetter(profileName);
        colour = colourConverter.GetColourFromHex(profileColourId);
    }

    if (auto* background = GetComponent<Engine::Image>()) {
        // Whatever alpha the conversion gave is replaced, so both kinds of tile share buttonAlpha.
        colour.a = buttonAlpha;
        background->color = colour;
    }
}

}  // namespace Larkspur::Profiles

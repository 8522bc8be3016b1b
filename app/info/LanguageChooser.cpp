/*
 * Maps the dropdown's positions to stored language codes and applies a choice. The stored value
 * sets the dropdown on creation; a later change runs Choose, which stores it, switches the
 * translation and reloads the scene, in that order, so that the new screen is built with the new
 * language.
 */
#include "app/info/LanguageChooser.h"

#include <array>

#include "app/audio/SoundManager.h"
#include "app/scenes/SceneHandler.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"
#include "engine/store/Settings.h"
#include "engine/ui/Dropdown.h"

namespace Larkspur::Info {

using Engine::Log;
using Engine::Settings;

namespace {
// The order is the dropdown's order: a new language needs its entry at the same index in both.
constexpr std::array<std::string_view, 3> kChoices = {"", "en", "es"};
}

void LanguageChooser::ApplyStored() { Engine::Translation::Use(Settings::GetString(kKey)); }

std::string LanguageChooser::ChoiceOf(int index) {
    // An index outside the table, such as -1 or 3, falls back to the system's language.
    return index >= 0 && index < static_cast<int>(kChoices.size()) ? std::string(kChoices[index]) : std::string();
}

int LanguageChooser::IndexOf(std::string_view choice) {
    for (std::size_t i = 0; i < kChoices.size(); ++i)
        if (kChoices[i] == choice) return static_cast<int>(i);
    // An unknown stored code, "fr" for instance, shows as entry 0.
    return 0;
}

void LanguageChooser::OnCreate() {
    if (auto* d = dropdown.get()) d->SetValueWithoutNotify(IndexOf(Settings::GetString(kKey)));
}

void LanguageChooser::OnEnable() {
    if (auto* d = dropdown.get()) change_ = d->onValueChanged.SubscribeScoped([this](int index) { Choose(index); });
}

void LanguageChooser::OnDisable() { change_.Reset(); }

void LanguageChooser::Choose(int index) {
    const std::string choice = ChoiceOf(index);
    if (Audio::SoundManager::Instance) Audio::SoundManager::Instance->PlayNormalClip();
    Log::Info("Language chosen: " + (choice.empty() ? std::string("system") : choice));
    Settings::SetString(kKey, choice);
    Settings::Save();
    Engine::Translation::Use(choice);
    // The screen's texts were made in the old language: it is built again in the new one.
    if (sceneIndex >= 0 && Scenes::SceneHandler::Instance) Scenes::SceneHandler::Instance->LoadScene(sceneIndex, 0);
}

}  // namespace Larkspur::Info

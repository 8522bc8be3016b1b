/*
 * Fills in the version and rights lines when the menu starts, and opens the maker's web pages.
 * Each Open method plays the click sound, has PageAddress join webHost and a page name, and passes
 * the result to the browser.
 */
#include "app/navigation/SettingsMenu.h"

#include <fmt/format.h>

#include "app/audio/SoundManager.h"
#include "engine/device/AppInfo.h"
#include "engine/device/Browser.h"
#include "engine/device/LocalDateTime.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"
#include "engine/ui/Text.h"

namespace Larkspur::Navigation {

using Engine::Log;

void SettingsMenu::OnStart() {
    appVer = Engine::AppInfo::Version();
    if (appVerText) appVerText->text = Engine::TrF("App Version: {0}", appVer);
    if (copywriteTMPText)
        copywriteTMPText->text = CopywriteText(Engine::LocalDateTime::Now().Year(), Engine::AppInfo::CompanyName());
}

std::string SettingsMenu::CopywriteText(int year, const std::string& publisher) const {
    // The format is a field that the scene can change, so fmt cannot check it while compiling.
    // fmt::runtime moves that check to the call, where a malformed format throws.
    return fmt::format(fmt::runtime(copywriteFormat), year, publisher);
}

std::string SettingsMenu::PageAddress(const std::string& path) const {
    std::string p = path;
    // One leading slash is dropped because the next line adds its own: "/" and an empty path both
    // give the host and a single slash.
    if (!p.empty() && p.front() == '/') p.erase(0, 1);
    return "https://" + webHost + "/" + p;
}

void SettingsMenu::PlayButtonAudio() {
    if (Audio::SoundManager::Instance) Audio::SoundManager::Instance->PlayNormalClip();
}

void SettingsMenu::OpenCompanyWebURL() {
    PlayButtonAudio();
    Engine::Browser::Open(PageAddress("/"));
    Log::Info("Opening website homepage");
}

void SettingsMenu::OpenCompanyWebContactURL() {
    PlayButtonAudio();
    Engine::Browser::Open(PageAddress("contact.aspx"));
    Log::Info("Opening website Contact");
}

void SettingsMenu::OpenCompanyWebPrivacyPolicyURL() {
    PlayButtonAudio();
    Engine::Browser::Open(PageAddress("privacy.html"));
}

void SettingsMenu::OpenCompanyWebTermsURL() {
    PlayButtonAudio();
    Engine::Browser::Open(PageAddress("terms.html"));
}

}  // namespace Larkspur::Navigation

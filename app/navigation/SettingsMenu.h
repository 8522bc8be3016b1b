#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class Text;
}

namespace Larkspur::Navigation {

// The settings menu's frame: the app's version and rights line, and the maker's four web pages.
class SettingsMenu : public Engine::Component {
public:
    Engine::Ref<Engine::Text> appVerText;
    std::string appVer;
    Engine::Ref<Engine::Text> copywriteTMPText;

    // Set in the scene: the maker's web site.
    std::string webHost = "larkspur.example";
    // The rights line, with {0} the year and {1} the publisher.
    std::string copywriteFormat = "\xC2\xA9 {0} {1}";

    void OnStart() override;

    void OpenCompanyWebURL();
    void OpenCompanyWebContactURL();
    void OpenCompanyWebPrivacyPolicyURL();
    void OpenCompanyWebTermsURL();
    void PlayButtonAudio();

    // The page's address on the web site: "https://<host>/<path>".
    std::string PageAddress(const std::string& path) const;
    // The rights line for a year and a publisher.
    std::string CopywriteText(int year, const std::string& publisher) const;
};

}  // namespace Larkspur::Navigation

#pragma once
#include <memory>
#include <string>

namespace Engine {
struct Sprite;
}

namespace Larkspur::Profiles {

// A chart as a list of charts shows it on one of its buttons: read from the dictionary of all
// profiles when the list is built, shown on whichever button the list's scrolling gives it.
struct ListedChart {
    std::string profileId, profileName, profileColourId;
    int profileIconId = 0;
    std::shared_ptr<Engine::Sprite> iconSprite;
};

}  // namespace Larkspur::Profiles

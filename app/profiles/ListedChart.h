#pragma once
#include <memory>
#include <string>
#include <vector>

namespace Engine {
struct Sprite;
}

namespace Larkspur::Icons {
class IconManager;
}

namespace Larkspur::Profiles {

// A chart as a list of charts shows it on one of its buttons: read from the dictionary of all
// profiles when the list is built, shown on whichever button the list's scrolling gives it.
struct ListedChart {
    std::string profileId, profileName, profileColourId;
    int profileIconId = 0;
    std::shared_ptr<Engine::Sprite> iconSprite;

    // Whether the two show the same chart the same way (the icon's picture follows its id).
    bool SameAs(const ListedChart& other) const {
        return profileId == other.profileId && profileName == other.profileName &&
               profileColourId == other.profileColourId && profileIconId == other.profileIconId;
    }
};

// The charts of the dictionary of all profiles as it is now, in its order (the manage record is
// none), each with its icon's picture from `icons` when it has one.
std::vector<ListedChart> ListedCharts(const Icons::IconManager* icons);

}  // namespace Larkspur::Profiles

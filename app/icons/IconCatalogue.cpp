/*
 * Holds the fixed table of icons and hands out entries and sprites by id. The table's order is its
 * index: the entry for an id sits at position id minus 1, and Find and SpriteOf both rely on that
 * instead of searching. Table entries are constants, while sprites are made on first request and
 * then kept for the life of the program. A new icon therefore goes at the end with the next
 * number, since an entry put in the middle, left out or moved would make later ids answer with the
 * wrong picture.
 */
#include "app/icons/IconCatalogue.h"

#include <array>
#include <mutex>
#include <vector>

#include "engine/locale/Translation.h"
#include "engine/media/Sprite.h"

namespace Larkspur::Icons {

namespace {

using Engine::NC_;
using G = IconGroup;

// The default tasks name their icons by these ids: keep each picture fitting its task.
constexpr std::array kIcons{
    IconPicture{1, NC_("icon", "School bag"), "\U0001F392", G::Task},  // Pack my bag
    IconPicture{2, NC_("icon", "Bed"), "\U0001F6CF", G::Task},         // Make my bed
    IconPicture{3, NC_("icon", "Open book"), "\U0001F4D6", G::Task},   // Practice reading
    IconPicture{4, NC_("icon", "Broom"), "\U0001F9F9", G::Task},       // Tidy my room
    IconPicture{5, NC_("icon", "Alarm clock"), "\u23F0", G::Task},     // Go to bed on time
    IconPicture{6, NC_("icon", "Star"), "\u2B50", G::Neutral},
    IconPicture{7, NC_("icon", "Handshake"), "\U0001F91D", G::Task},       // Play nicely
    IconPicture{8, NC_("icon", "No phones"), "\U0001F4F5", G::Task},       // Put devices away when told
    IconPicture{9, NC_("icon", "Fork and knife"), "\U0001F374", G::Task},  // Eat all of my food
    IconPicture{10, NC_("icon", "Crescent moon"), "\U0001F319", G::Task},  // Stay in bed at night
    IconPicture{11, NC_("icon", "Basket"), "\U0001F9FA", G::Task},         // Clothes in washing basket
    IconPicture{12, NC_("icon", "T-shirt"), "\U0001F455", G::Task},        // Get dressed by myself
    IconPicture{13, NC_("icon", "Folded hands"), "\U0001F64F", G::Task},   // Say please and thank you
    IconPicture{14, NC_("icon", "Toilet"), "\U0001F6BD", G::Task},         // Use toilet before bed
    IconPicture{15, NC_("icon", "Toothbrush"), "\U0001FAA5", G::Task},     // Brush my teeth
    IconPicture{16, NC_("icon", "Teddy bear"), "\U0001F9F8", G::Task},     // Put my toys away
    IconPicture{17, NC_("icon", "Soap"), "\U0001F9FC", G::Task},           // Wash my hands
    IconPicture{18, NC_("icon", "Memo"), "\U0001F4DD", G::Task},           // Finish my homework

    IconPicture{19, NC_("icon", "Dog"), "\U0001F436", G::Animal},
    IconPicture{20, NC_("icon", "Cat"), "\U0001F431", G::Animal},
    IconPicture{21, NC_("icon", "Mouse"), "\U0001F42D", G::Animal},
    IconPicture{22, NC_("icon", "Rabbit"), "\U0001F430", G::Animal},
    IconPicture{23, NC_("icon", "Fox"), "\U0001F98A", G::Animal},
    IconPicture{24, NC_("icon", "Bear"), "\U0001F43B", G::Animal},
    IconPicture{25, NC_("icon", "Panda"), "\U0001F43C", G::Animal},
    IconPicture{26, NC_("icon", "Koala"), "\U0001F428", G::Animal},
    IconPicture{27, NC_("icon", "Tiger"), "\U0001F42F", G::Animal},
    IconPicture{28, NC_("icon", "Lion"), "\U0001F981", G::Animal},
    IconPicture{29, NC_("icon", "Cow"), "\U0001F42E", G::Animal},
    IconPicture{30, NC_("icon", "Pig"), "\U0001F437", G::Animal},
    IconPicture{31, NC_("icon", "Frog"), "\U0001F438", G::Animal},
    IconPicture{32, NC_("icon", "Monkey"), "\U0001F435", G::Animal},
    IconPicture{33, NC_("icon", "Chicken"), "\U0001F414", G::Animal},
    IconPicture{34, NC_("icon", "Penguin"), "\U0001F427", G::Animal},
    IconPicture{35, NC_("icon", "Owl"), "\U0001F989", G::Animal},
    IconPicture{36, NC_("icon", "Turtle"), "\U0001F422", G::Animal},
    IconPicture{37, NC_("icon", "Octopus"), "\U0001F419", G::Animal},
    IconPicture{38, NC_("icon", "Dolphin"), "\U0001F42C", G::Animal},
    IconPicture{39, NC_("icon", "Unicorn"), "\U0001F984", G::Animal},
    IconPicture{40, NC_("icon", "Bee"), "\U0001F41D", G::Animal},
    IconPicture{41, NC_("icon", "Butterfly"), "\U0001F98B", G::Animal},
    IconPicture{42, NC_("icon", "Ladybird"), "\U0001F41E", G::Animal},
    IconPicture{43, NC_("icon", "Dinosaur"), "\U0001F996", G::Animal},
    IconPicture{44, NC_("icon", "Dragon"), "\U0001F432", G::Animal},

    IconPicture{45, NC_("icon", "Grinning face"), "\U0001F600", G::Face},
    IconPicture{46, NC_("icon", "Smiling face"), "\U0001F60A", G::Face},
    IconPicture{47, NC_("icon", "Cool face"), "\U0001F60E", G::Face},
    IconPicture{48, NC_("icon", "Star-struck face"), "\U0001F929", G::Face},
    IconPicture{49, NC_("icon", "Angel face"), "\U0001F607", G::Face},
    IconPicture{50, NC_("icon", "Party face"), "\U0001F973", G::Face},
    IconPicture{51, NC_("icon", "Robot"), "\U0001F916", G::Face},
    IconPicture{52, NC_("icon", "Ghost"), "\U0001F47B", G::Face},
    IconPicture{53, NC_("icon", "Alien"), "\U0001F47D", G::Face},

    IconPicture{54, NC_("icon", "Red circle"), "\U0001F534", G::Shape},
    IconPicture{55, NC_("icon", "Orange circle"), "\U0001F7E0", G::Shape},
    IconPicture{56, NC_("icon", "Yellow circle"), "\U0001F7E1", G::Shape},
    IconPicture{57, NC_("icon", "Green circle"), "\U0001F7E2", G::Shape},
    IconPicture{58, NC_("icon", "Blue circle"), "\U0001F535", G::Shape},
    IconPicture{59, NC_("icon", "Purple circle"), "\U0001F7E3", G::Shape},
    IconPicture{60, NC_("icon", "Sparkling heart"), "\U0001F496", G::Shape},
    IconPicture{61, NC_("icon", "Orange diamond"), "\U0001F536", G::Shape},
    IconPicture{62, NC_("icon", "Blue diamond"), "\U0001F537", G::Shape},
    IconPicture{63, NC_("icon", "Red triangle"), "\U0001F53A", G::Shape},
    IconPicture{64, NC_("icon", "Green square"), "\U0001F7E9", G::Shape},
    IconPicture{65, NC_("icon", "Blue square"), "\U0001F7E6", G::Shape},

    IconPicture{66, NC_("icon", "Rainbow"), "\U0001F308", G::Thing},
    IconPicture{67, NC_("icon", "Sun"), "\U0001F31E", G::Thing},
    IconPicture{68, NC_("icon", "Blossom"), "\U0001F338", G::Thing},
    IconPicture{69, NC_("icon", "Sunflower"), "\U0001F33B", G::Thing},
    IconPicture{70, NC_("icon", "Apple"), "\U0001F34E", G::Thing},
    IconPicture{71, NC_("icon", "Strawberry"), "\U0001F353", G::Thing},
    IconPicture{72, NC_("icon", "Rocket"), "\U0001F680", G::Thing},
    IconPicture{73, NC_("icon", "Car"), "\U0001F697", G::Thing},
    IconPicture{74, NC_("icon", "Train"), "\U0001F682", G::Thing},
    IconPicture{75, NC_("icon", "Football"), "\u26BD", G::Thing},
    IconPicture{76, NC_("icon", "Basketball"), "\U0001F3C0", G::Thing},
    IconPicture{77, NC_("icon", "Palette"), "\U0001F3A8", G::Thing},
    IconPicture{78, NC_("icon", "Music note"), "\U0001F3B5", G::Thing},
    IconPicture{79, NC_("icon", "Trophy"), "\U0001F3C6", G::Thing},
    IconPicture{80, NC_("icon", "Crown"), "\U0001F451", G::Thing},
};

}  // namespace

// The span looks straight into the constant table, so nothing is copied and it stays valid for the
// whole run. Callers get the entries in table order, which is also id order.
std::span<const IconPicture> IconCatalogue::All() { return kIcons; }

// Goes straight to the entry by position, without comparing the stored iconId. The pointer leads
// into the table, so the caller must not free it and may keep it.
const IconPicture* IconCatalogue::Find(int iconId) {
    // The upper limit follows the table's size, so an added entry is found without a change here.
    // With the last id at 80, ids 1 and 80 pass, while -1, 0 and 81 get nullptr. The size is cast
    // to int so that the comparison stays signed.
    if (iconId < 1 || iconId > static_cast<int>(kIcons.size())) return nullptr;
    // Ids start at 1 and positions at 0: id 19, the dog, is read from position 18.
    return &kIcons[static_cast<size_t>(iconId - 1)];
}

// Gives each caller asking for the same id the same sprite object, so a change made to it through
// one holder shows for all the others.
std::shared_ptr<Engine::Sprite> IconCatalogue::SpriteOf(int iconId) {
    const IconPicture* icon = Find(iconId);
    // Must come before the cache is touched: the position below is worked out from the id without
    // a further check, and id 0 would point far outside the vector.
    if (!icon) return nullptr;
    static std::mutex mutex;
    // One empty slot for each table entry, set up on the first call that gets this far. The vector
    // is never resized, and the reference it keeps means a sprite outlives the last entry showing
    // it.
    static std::vector<std::shared_ptr<Engine::Sprite>> sprites(kIcons.size());
    // Held until the function returns, so it covers the look-up, the making and the copying of the
    // pointer. Without it, two threads asking for a new id at once could each make a sprite and
    // write to the same slot.
    std::lock_guard lock(mutex);
    auto& sprite = sprites[static_cast<size_t>(iconId - 1)];
    if (!sprite) {
        sprite = std::make_shared<Engine::Sprite>();
        // The sprite gets its own copies of the name and the emoji, because the table holds only
        // views of them. The name is copied as the table has it, with no translation here.
        sprite->name = std::string(icon->name);
        sprite->emoji = std::string(icon->emoji);
    }
    return sprite;
}

}  // namespace Larkspur::Icons

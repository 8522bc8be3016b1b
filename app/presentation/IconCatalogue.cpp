/*
 * Holds a fixed table of emoji pictures and answers lookups in it by id. The rows stand in id
 * order without gaps, so a lookup is index arithmetic and not a search. All gives a view of the
 * table and Find a pointer into it, while SpriteOf asks Find first and then makes or reuses a
 * sprite. The sprites sit in a cache that all callers share, guarded by a mutex; the table is
 * constant and needs no lock.
 */
#include "app/presentation/IconCatalogue.h"

#include <array>
#include <mutex>
#include <vector>

#include "engine/media/Sprite.h"

namespace Larkspur::Icons {

namespace {

using G = IconGroup;

// The default tasks name their icons by these ids: keep each picture fitting its task.
constexpr std::array kIcons{
    IconPicture{1, "School bag", "\U0001F392", G::Task},  // Pack my bag
    IconPicture{2, "Bed", "\U0001F6CF", G::Task},         // Make my bed
    IconPicture{3, "Open book", "\U0001F4D6", G::Task},   // Practice reading
    IconPicture{4, "Broom", "\U0001F9F9", G::Task},       // Tidy my room
    IconPicture{5, "Alarm clock", "\u23F0", G::Task},     // Go to bed on time
    IconPicture{6, "Star", "\u2B50", G::Neutral},
    IconPicture{7, "Handshake", "\U0001F91D", G::Task},       // Play nicely
    IconPicture{8, "No phones", "\U0001F4F5", G::Task},       // Put devices away when told
    IconPicture{9, "Fork and knife", "\U0001F374", G::Task},  // Eat all of my food
    IconPicture{10, "Crescent moon", "\U0001F319", G::Task},  // Stay in bed at night
    IconPicture{11, "Basket", "\U0001F9FA", G::Task},         // Clothes in washing basket
    IconPicture{12, "T-shirt", "\U0001F455", G::Task},        // Get dressed by myself
    IconPicture{13, "Folded hands", "\U0001F64F", G::Task},   // Say please and thank you
    IconPicture{14, "Toilet", "\U0001F6BD", G::Task},         // Use toilet before bed
    IconPicture{15, "Toothbrush", "\U0001FAA5", G::Task},     // Brush my teeth
    IconPicture{16, "Teddy bear", "\U0001F9F8", G::Task},     // Put my toys away
    IconPicture{17, "Soap", "\U0001F9FC", G::Task},           // Wash my hands
    IconPicture{18, "Memo", "\U0001F4DD", G::Task},           // Finish my homework

    IconPicture{19, "Dog", "\U0001F436", G::Animal},
    IconPicture{20, "Cat", "\U0001F431", G::Animal},
    IconPicture{21, "Mouse", "\U0001F42D", G::Animal},
    IconPicture{22, "Rabbit", "\U0001F430", G::Animal},
    IconPicture{23, "Fox", "\U0001F98A", G::Animal},
    IconPicture{24, "Bear", "\U0001F43B", G::Animal},
    IconPicture{25, "Panda", "\U0001F43C", G::Animal},
    IconPicture{26, "Koala", "\U0001F428", G::Animal},
    IconPicture{27, "Tiger", "\U0001F42F", G::Animal},
    IconPicture{28, "Lion", "\U0001F981", G::Animal},
    IconPicture{29, "Cow", "\U0001F42E", G::Animal},
    IconPicture{30, "Pig", "\U0001F437", G::Animal},
    IconPicture{31, "Frog", "\U0001F438", G::Animal},
    IconPicture{32, "Monkey", "\U0001F435", G::Animal},
    IconPicture{33, "Chicken", "\U0001F414", G::Animal},
    IconPicture{34, "Penguin", "\U0001F427", G::Animal},
    IconPicture{35, "Owl", "\U0001F989", G::Animal},
    IconPicture{36, "Turtle", "\U0001F422", G::Animal},
    IconPicture{37, "Octopus", "\U0001F419", G::Animal},
    IconPicture{38, "Dolphin", "\U0001F42C", G::Animal},
    IconPicture{39, "Unicorn", "\U0001F984", G::Animal},
    IconPicture{40, "Bee", "\U0001F41D", G::Animal},
    IconPicture{41, "Butterfly", "\U0001F98B", G::Animal},
    IconPicture{42, "Ladybird", "\U0001F41E", G::Animal},
    IconPicture{43, "Dinosaur", "\U0001F996", G::Animal},
    IconPicture{44, "Dragon", "\U0001F432", G::Animal},

    IconPicture{45, "Grinning face", "\U0001F600", G::Face},
    IconPicture{46, "Smiling face", "\U0001F60A", G::Face},
    IconPicture{47, "Cool face", "\U0001F60E", G::Face},
    IconPicture{48, "Star-struck face", "\U0001F929", G::Face},
    IconPicture{49, "Angel face", "\U0001F607", G::Face},
    IconPicture{50, "Party face", "\U0001F973", G::Face},
    IconPicture{51, "Robot", "\U0001F916", G::Face},
    IconPicture{52, "Ghost", "\U0001F47B", G::Face},
    IconPicture{53, "Alien", "\U0001F47D", G::Face},

    IconPicture{54, "Red circle", "\U0001F534", G::Shape},
    IconPicture{55, "Orange circle", "\U0001F7E0", G::Shape},
    IconPicture{56, "Yellow circle", "\U0001F7E1", G::Shape},
    IconPicture{57, "Green circle", "\U0001F7E2", G::Shape},
    IconPicture{58, "Blue circle", "\U0001F535", G::Shape},
    IconPicture{59, "Purple circle", "\U0001F7E3", G::Shape},
    IconPicture{60, "Sparkling heart", "\U0001F496", G::Shape},
    IconPicture{61, "Orange diamond", "\U0001F536", G::Shape},
    IconPicture{62, "Blue diamond", "\U0001F537", G::Shape},
    IconPicture{63, "Red triangle", "\U0001F53A", G::Shape},
    IconPicture{64, "Green square", "\U0001F7E9", G::Shape},
    IconPicture{65, "Blue square", "\U0001F7E6", G::Shape},

    IconPicture{66, "Rainbow", "\U0001F308", G::Thing},
    IconPicture{67, "Sun", "\U0001F31E", G::Thing},
    IconPicture{68, "Blossom", "\U0001F338", G::Thing},
    IconPicture{69, "Sunflower", "\U0001F33B", G::Thing},
    IconPicture{70, "Apple", "\U0001F34E", G::Thing},
    IconPicture{71, "Strawberry", "\U0001F353", G::Thing},
    IconPicture{72, "Rocket", "\U0001F680", G::Thing},
    IconPicture{73, "Car", "\U0001F697", G::Thing},
    IconPicture{74, "Train", "\U0001F682", G::Thing},
    IconPicture{75, "Football", "\u26BD", G::Thing},
    IconPicture{76, "Basketball", "\U0001F3C0", G::Thing},
    IconPicture{77, "Palette", "\U0001F3A8", G::Thing},
    IconPicture{78, "Music note", "\U0001F3B5", G::Thing},
    IconPicture{79, "Trophy", "\U0001F3C6", G::Thing},
    IconPicture{80, "Crown", "\U0001F451", G::Thing},
};

}  // namespace

// A view of the static table with nothing copied, so it stays valid for the whole run.
std::span<const IconPicture> IconCatalogue::All() { return kIcons; }

// The id becomes a position by subtracting one, so each row must stand where its id says: a row
// inserted in the middle, moved or removed would make other ids answer with the wrong picture. A
// new icon goes at the end with the next number, 81 after the present last id of 80. The pointer
// refers to the static table, so callers may keep it and must not free it.
const IconPicture* IconCatalogue::Find(int iconId) {
    // Both ends are checked before the subtraction: id 0 would wrap round to a huge index in
    // size_t, and id 81 would read past the 80 rows. The size is cast to int to keep the
    // comparison signed; against an unsigned size a negative id would count as a very large one.
    if (iconId < 1 || iconId > static_cast<int>(kIcons.size())) return nullptr;
    // Id 1 gives index 0, the school bag; id 19 gives index 18, the dog.
    return &kIcons[static_cast<size_t>(iconId - 1)];
}

// Makes a sprite the first time its id is asked for and returns that same object from then on, so
// a change made to it through one holder shows for every other. The cache keeps its own reference,
// so the sprite lives on when the last user lets go.
std::shared_ptr<Engine::Sprite> IconCatalogue::SpriteOf(int iconId) {
    const IconPicture* icon = Find(iconId);
    if (!icon) return nullptr;
    static std::mutex mutex;
    // One empty slot per row, sized from the table so that it grows with it. The vector is not
    // resized afterwards, which keeps the slot reference taken below valid.
    static std::vector<std::shared_ptr<Engine::Sprite>> sprites(kIcons.size());
    // Held until the return, over the check, the filling and the copy of the pointer: without it
    // two threads asking first for the same id could each make a sprite. It guards the slots, not
    // what callers later do with a sprite.
    std::lock_guard lock(mutex);
    // Find has already refused ids outside the table, so the index is in range here. It must be a
    // reference: filling a copy would leave the cache empty.
    auto& sprite = sprites[static_cast<size_t>(iconId - 1)];
    if (!sprite) {
        sprite = std::make_shared<Engine::Sprite>();
        sprite->name = std::string(icon->name);
        sprite->emoji = std::string(icon->emoji);
    }
    return sprite;
}

}  // namespace Larkspur::Icons

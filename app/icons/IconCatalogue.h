#pragma once
#include <memory>
#include <span>
#include <string_view>

namespace Engine {
struct Sprite;
}

namespace Larkspur::Icons {

// What a picture shows, so that a screen can offer the kinds that suit it.
enum class IconGroup { Task, Neutral, Animal, Face, Shape, Thing };

// One icon: its id as stored in records, a name, and the picture as the UTF-8 text of a
// colour emoji (one code point, drawn from the Noto Color Emoji font).
struct IconPicture {
    int iconId;
    std::string_view name;
    std::string_view emoji;
    IconGroup group;
};

// The app's icons. Ids 1 to 18 but 6 are those the default tasks carry and must keep their
// meaning; saved records refer to every id here, so ids are only ever added, never reused.
class IconCatalogue {
public:
    // Every icon in id order, ids 1, 2, 3, ... without gaps.
    static std::span<const IconPicture> All();
    // The icon of an id, or nullptr (0, negative and unknown ids have none).
    static const IconPicture* Find(int iconId);
    // The picture of an id as an emoji sprite, one shared sprite per id; nullptr when unknown.
    static std::shared_ptr<Engine::Sprite> SpriteOf(int iconId);

    // The first id past those of the default tasks.
    static constexpr int firstChoiceId = 19;
};

}  // namespace Larkspur::Icons

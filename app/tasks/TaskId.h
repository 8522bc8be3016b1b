#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/widgets/ColourConverter.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Larkspur::Tasks {

// The look of one task: its name, its icon and its colour. Task buttons of the drawers and the
// task tiles of chart rows carry it; the behaviour of a task button derives from it.
class TaskId : public Engine::Component {
public:
    std::string taskId;
    std::string taskName;
    std::string taskColourId;
    std::int32_t taskIconId = 0;
    std::shared_ptr<Engine::Sprite> taskSprite;  // the icon picture; empty when no icon matched
    bool isDefaultTask = false;
    bool isPremiumTask = false;
    Utility::ColourConverter colourConverter;
    Engine::Ref<Engine::Text> taskNameText;
    Engine::Ref<Engine::Image> icon;
    Engine::Ref<Engine::Image> bgImage;

    // A plain tile draws itself before its first frame; a task button's own start replaces this.
    void OnStart() override { SetTaskVisualElements(); }

    void SetTaskVisualElements();

private:
    Engine::Color darkText_;  // the name's own colour, used wherever dark text reads
    bool textColourKept_ = false;
};

}  // namespace Larkspur::Tasks

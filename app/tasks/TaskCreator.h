#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/icons/IconManager.h"
#include "app/tasks/Task.h"
#include "app/tasks/TaskList.h"
#include "app/widgets/ColourConverter.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace Larkspur::Tasks {

class TaskListPopulate;

// The form in which the parent makes a custom task: a name, an icon and a colour, with a live
// preview of the task button. On confirmation the task gets a new id, joins the catalogue through
// the creator's create-mode drawer, is saved, and the form resets and closes. It must be used
// while the manage profile is selected, so that the save writes the catalogue.
class TaskCreator : public Engine::Component {
public:
    static constexpr const char* kDefaultColourId = "C0C0C0";

    // Set in the scene.
    Engine::Ref<Engine::Object> taskMenuGO;  // shown again when the creator closes
    Engine::Ref<Engine::InputField> taskNameInput;
    Engine::Ref<TaskListPopulate> taskListPopulate;  // a create-mode drawer whose creator is this
    Engine::Ref<TaskList> taskList;
    Engine::Ref<Engine::Button> confirmTaskBtn;  // its click is wired to ConfirmTask in the scene
    Engine::Ref<Icons::IconManager> iconManager;

    std::string colourId;
    Engine::Color bgColour{1, 1, 1, 1};
    std::string defaultColourId = kDefaultColourId;
    Utility::ColourConverter colourConverter;
    std::shared_ptr<Engine::Sprite> defaultSprite;
    std::shared_ptr<Engine::Sprite> SelectedImage;
    // The preview: child 0 the background, child 1 the name, child 0 of child 2 the icon.
    Engine::Ref<Engine::Object> taskPreviewGO;
    Engine::Ref<Engine::Text> taskPreviewText;
    Engine::Ref<Engine::Image> taskPreviewIcon;
    Engine::Ref<Engine::Image> taskPreviewBGImage;
    // The new task on its way into the catalogue; empty between confirmations.
    std::shared_ptr<std::vector<Task>> tasks = std::make_shared<std::vector<Task>>();
    int iconId = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

    void ConfirmTask();
    bool CreateNewTask();
    void GetBGColour(Engine::Color _bgColour);
    void GetIcon(int _iconId);
    void UpdatePreview();
    void ResetPreview();
    void ResetUI();
    void DisplayWarning(const std::string& _message);

    // A new random id: 36 characters, lower-case hexadecimal in the 8-4-4-4-12 pattern.
    static std::string NewGuid();

private:
    void FindPreviewParts();
    Engine::Subscription icon_;
};

}  // namespace Larkspur::Tasks

/*
 * Gathers a name, an icon and a colour into a Task and hands it to the drawer. Icon and colour
 * picks arrive through GetIcon and GetBGColour, which keep them in members and repaint the
 * preview. ConfirmTask runs CreateNewTask, which checks those members and puts the task in the
 * pending list. The drawer copies that list into the catalogue and saves it, then the list is
 * emptied and the buttons are rebuilt. Only after success does ResetUI put the form back to its
 * defaults.
 */
#include "app/tasks/TaskCreator.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

#include "app/audio/SoundManager.h"
#include "app/info/WarningManager.h"
#include "app/tasks/TaskListPopulate.h"
#include "app/widgets/PanelOpenCloseAnim.h"
#include "engine/core/Object.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"

namespace Larkspur::Tasks {

using Engine::Log;

void TaskCreator::OnEnable() {
    auto* icons = iconManager.get();
    // A handle that is already set means the form is still subscribed, so a second enable does not
    // make each pick arrive twice.
    if (!icons || icon_) return;
    icon_ = icons->SelectedIconIdEvent.SubscribeScoped([this](int id) { GetIcon(id); });
}

// Emptying the handle stops icon picks while the form is off and lets the next OnEnable subscribe
// again.
void TaskCreator::OnDisable() { icon_.Reset(); }

void TaskCreator::OnStart() {
    FindPreviewParts();
    // The colour starts out valid, so a task can be confirmed without picking one. The icon has no
    // such default: iconId starts at 0, which CreateNewTask refuses.
    colourId = defaultColourId;
}

// Each child count is checked before the child is fetched, so a preview with fewer children leaves
// the remaining references as they were.
void TaskCreator::FindPreviewParts() {
    Engine::Object* preview = taskPreviewGO.get();
    if (!preview) return;
    if (preview->childCount() > 0) taskPreviewBGImage = preview->child(0)->GetComponent<Engine::Image>();
    if (preview->childCount() > 1) taskPreviewText = preview->child(1)->GetComponent<Engine::Text>();
    if (preview->childCount() > 2 && preview->child(2)->childCount() > 0)
        taskPreviewIcon = preview->child(2)->child(0)->GetComponent<Engine::Image>();
}

void TaskCreator::ConfirmTask() {
    // A refused task returns before the reset, so the user's entries stay in the form to be
    // corrected.
    if (!CreateNewTask()) return;
    ResetUI();
    if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayConfirmClip();
}

// The checks run in a fixed order and the first failure ends the call, so the user sees one
// warning at a time. Nothing is pushed before all have passed, so a refusal leaves the pending
// list and the catalogue unchanged.
bool TaskCreator::CreateNewTask() {
    Log::Info("Creating new task");
    Task task;

    if (!tasks) {
        Log::Error("tasks list is null or missing reference.");
        return false;
    }
    auto* input = taskNameInput.get();
    if (!input || input->text().empty()) {
        Log::Warning("taskNameInput is blank or missing reference.");
        DisplayWarning(Engine::Tr("You need to enter a task name"));
        return false;
    }
    // Taken as typed: a name of blanks is a name.
    task.taskName = input->text();

    // ResetPreview leaves 0 here, so 0 means that no icon has been picked since the last task.
    if (iconId <= 0) {
        Log::Warning("Cannot assign iconId due to a bad IconId value");
        DisplayWarning(Engine::Tr("You need to select a task icon"));
        return false;
    }
    task.taskIconId = iconId;

    if (colourId.empty()) {
        Log::Warning("No colourId value assigned");
        DisplayWarning(Engine::Tr("You need to assign a colour"));
        return false;
    }
    task.taskColourId = colourId;

    task.taskId = NewGuid();
    auto* catalogue = taskList.get();
    if (catalogue && catalogue->tasksList &&
        std::any_of(catalogue->tasksList->begin(), catalogue->tasksList->end(),
                    [&](const Task& t) { return t.taskId == task.taskId; })) {
        Log::Warning("Cannot assign new taskId. Task Id already exists or is invald");
        DisplayWarning(
            Engine::Tr("Failed to create a new task. It may already exist. Please restart the app and try again"));
        return false;
    }

    // The drawer is looked up before the push; without it the task would stay in the pending list
    // with nobody to take it over.
    auto* drawer = taskListPopulate.get();
    if (!tasks || task.taskId.empty() || task.taskName.empty() || task.taskIconId < 1 || task.taskColourId.empty() ||
        !drawer) {
        Log::Error("Null reference exception or Invalid value when creating new task");
        return false;
    }

    tasks->push_back(task);
    Log::Info("Created new task " + Engine::Printable(task.taskName) +
              " with taskId: " + Engine::Printable(task.taskId));
    // UpdateTasklist reads the pending list, so the clear has to come after it. Left uncleared,
    // the same task would be added again at the drawer's next update. The old buttons go before
    // the populate step because that step only adds.
    drawer->UpdateTasklist();
    tasks->clear();
    drawer->DestroyAllChildrenOfObject();
    drawer->PopulateTaskDrawer();
    return true;
}

void TaskCreator::GetBGColour(Engine::Color _bgColour) {
    bgColour = _bgColour;
    // The hex text is what the task stores; bgColour serves the preview alone.
    colourId = colourConverter.GetHexFromColour(_bgColour);
    UpdatePreview();
}

void TaskCreator::GetIcon(int _iconId) {
    iconId = _iconId;
    if (auto* icons = iconManager.get()) icons->TryGetIconSprite(_iconId, SelectedImage);
    UpdatePreview();
}

void TaskCreator::UpdatePreview() {
    if (!taskPreviewGO) {
        Log::Warning("Task Preview Object Reference Missing");
        return;
    }
    Log::Info("Updating task preview");
    // An empty name leaves the preview's text as it was, while icon and colour are still painted.
    auto* input = taskNameInput.get();
    if (input && !input->text().empty()) {
        if (auto* text = taskPreviewText.get()) text->text = input->text();
    } else {
        Log::Info("No task text entered");
    }
    if (auto* image = taskPreviewIcon.get()) image->sprite = SelectedImage;
    if (auto* bg = taskPreviewBGImage.get()) bg->color = bgColour;
}

void TaskCreator::ResetPreview() {
    if (!taskPreviewGO) return;
    if (auto* text = taskPreviewText.get()) text->text = Engine::Tr("Task");
    if (auto* image = taskPreviewIcon.get()) image->sprite = defaultSprite;
    SelectedImage = defaultSprite;
    bgColour = colourConverter.GetColourFromHex(defaultColourId);
    if (auto* bg = taskPreviewBGImage.get()) bg->color = bgColour;
    colourId = defaultColourId;
    // Back at 0, the next task needs a fresh icon pick, while the default colour set above already
    // passes the check.
    iconId = 0;
}

void TaskCreator::ResetUI() {
    if (auto* input = taskNameInput.get()) input->SetText("");
    ResetPreview();
    if (auto* menu = taskMenuGO.get()) menu->SetActive(true);
    // Without the animation component the form's object is switched off directly.
    if (auto* anim = GetComponent<PanelOpenCloseAnim>()) anim->PanelFadeOut();
    else object().SetActive(false);
}

void TaskCreator::DisplayWarning(const std::string& _message) {
    if (auto* warnings = Info::WarningManager::Instance.get()) warnings->DisplayWarning(_message);
}

std::string TaskCreator::NewGuid() {
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        std::uint64_t v = engine();
        // Takes the lowest byte first: j = 0 gives bits 0 to 7 and j = 7 gives bits 56 to 63, so
        // two draws fill the 16 bytes.
        for (std::size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<std::uint8_t>(v >> (8 * j));
    }
    // Keeps the low four bits and fixes the high four: 0xB7 becomes 0x47, so the third group
    // starts with 4. Below, only the top two bits are fixed: 0xE5 becomes 0xA5, so the fourth
    // group starts with 8, 9, a or b.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // the standard variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The dashes split the bytes 4-2-2-2-6, two digits each: 32 digits and 4 dashes make the
        // 36 characters reserved.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(kHex[bytes[i] >> 4]);
        out.push_back(kHex[bytes[i] & 0x0F]);
    }
    return out;
}

}  // namespace Larkspur::Tasks

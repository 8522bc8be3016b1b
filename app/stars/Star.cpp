/*
 * Gives or takes back the star of one chart cell and keeps its picture, sounds, vibration and
 * spoken description in step. A tap enters through StarClicked, which may first ask for the PIN,
 * flips isAdded, raises the star event and last tells the task row. Giving a star either fades it
 * in at once or launches a FallingStar that paints the cell and calls Landed. isFallingPlaying and
 * fallingStarInstance tie the cell to its current flight.
 */
#include "app/stars/Star.h"

#include "app/audio/SoundManager.h"
#include "app/login/ParentLock.h"
#include "app/stars/FallingStar.h"
#include "app/tasks/TaskId.h"
#include "app/tasks/TaskRow.h"
#include "app/vibration/VibrationHandler.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UserPreferences.h"

namespace Larkspur::Stars {

using Engine::Log;

std::int32_t Star::starCount = 0;
StarEvent Star::starEvent;

namespace {
// Looked up afresh for each pulse, so switching vibration off also silences a flight that is
// already under way. Null means no pulse: there is no handler, or it may not vibrate.
Vibration::VibrationHandler* AllowedVibration() {
    auto* v = Vibration::VibrationHandler::Instance.get();
    return v && v->canVibrate ? v : nullptr;
}
}  // namespace

void Star::FindReferences() {
    // Set even when no task row is found, so a later tap does not search again.
    resolved_ = true;
    taskRow = object().GetComponentInParent<Tasks::TaskRow>();
    starImage = GetComponent<Engine::Image>();
}

void Star::OnStart() {
    FindReferences();
    if (starColourTaskColour)
        if (auto* row = taskRow.get(); row && row->object().childCount() > 0) {
            // The colour comes from the image on the first child of the row's first child. If a
            // link of that chain is missing, starColour keeps its own value. This has to come
            // before the Colour calls below, which paint with it.
            Engine::Object* tile = row->object().child(0);
            if (tile->childCount() > 0)
                if (auto* tileImage = tile->child(0)->GetComponent<Engine::Image>()) starColour = tileImage->color;
        }
    if (isAdded) {
        ++starCount;
        Colour(1);
        if (auto* image = starImage.get()) image->sprite = filledStarSprite;
    } else {
        Colour(kDimOpacity);
    }
    ShowEmptyMark(!isAdded);
}

// Switches the two optional overlays against each other: the empty mark on means the given star
// off. A fade still running on the given star is stopped and its alpha put back to 1, so a star
// taken back in mid-fade does not come back half transparent.
void Star::ShowEmptyMark(bool on) {
    if (auto* mark = emptyStarGO.get()) mark->SetActive(on);
    if (auto* given = givenStarGO.get()) {
        given->SetActive(!on);
        if (auto* group = given->GetComponent<Engine::CanvasGroup>()) {
            Engine::Tweens::Kill(Engine::TweenTarget(*group));
            group->alpha = 1;
        }
    }
}

void Star::FadeIn() {
    // Less motion: no flight, no trails, no bounce; the given star fades into its cell.
    if (auto* image = starImage.get()) {
        image->sprite = filledStarSprite;
        Colour(kDimOpacity);
        Engine::Tweens::Fade(*image, 1, kReducedMotionFadeTime);
    }
    ShowEmptyMark(false);
    if (auto* given = givenStarGO.get())
        if (auto* group = given->GetComponent<Engine::CanvasGroup>()) {
            // Must follow ShowEmptyMark, which kills this group's tweens and sets its alpha to 1;
            // done earlier, the fade would be lost.
            group->alpha = kDimOpacity;
            Engine::Tweens::Fade(*group, 1, kReducedMotionFadeTime);
        }
    if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayAudioClip(addStarClip);
    if (auto* v = AllowedVibration()) v->VibrateLong();
}

void Star::Landed() {
    ShowEmptyMark(false);
    if (landBounceScale == 1) return;
    // A bounce still running is stopped and the scale put back to 1 first, so that bounces in
    // quick succession do not add up. The cell then grows for 0.12 s and settles back over 0.24 s.
    Engine::Tweens::Kill(object());
    object().rect.localScale = {1, 1, 1};
    auto bounce = Engine::Tweens::Sequence();
    bounce.Append(Engine::Tweens::Scale(object(), landBounceScale, kLandBounceTime).SetEase(Engine::Ease::OutQuad));
    bounce.Append(Engine::Tweens::Scale(object(), 1, 2 * kLandBounceTime).SetEase(Engine::Ease::OutBack));
}

void Star::Colour(float opacity) {
    if (auto* image = starImage.get()) {
        Engine::Color c = starColour;
        c.a = opacity;
        image->color = c;
    }
}

void Star::StarClicked() {
    // Locked, a child gives her own stars where the parent allows it; taking one back, and any
    // star otherwise, asks for the PIN and goes on once it is given.
    if (auto* lock = Login::ParentLock::Of(runtime());
        lock && lock->locked() && (isAdded || !Login::ParentLock::ChildrenGiveStars())) {
        // The callback holds a Ref, not a bare pointer, because the cell may be gone by the time
        // the PIN is entered. It runs the whole tap again, so nothing may be changed before this
        // return.
        lock->Require([self = Engine::Ref<Star>(*this)] {
            if (self) self->StarClicked();
        });
        return;
    }
    // A tap can come before OnStart has run.
    if (!resolved_) FindReferences();
    if (isAdded) {
        --starCount;
        isAdded = false;
        if (isFallingPlaying) {
            // The flight must go with the star: left alone, it would land later and paint the
            // emptied cell as filled.
            if (auto* flight = fallingStarInstance.get()) runtime().Destroy(*flight);
            isFallingPlaying = false;
        }
        // Stops a reduced-motion fade, which would otherwise carry the image on to full opacity
        // after it is dimmed here.
        if (auto* image = starImage.get()) Engine::Tweens::Kill(Engine::TweenTarget(*image));
        Colour(kDimOpacity);
        if (auto* image = starImage.get()) image->sprite = greyStarSprite;
        ShowEmptyMark(true);
        if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayAudioClip(removeStarClip);
        Engine::AccessibilitySystem::Announce(runtime(), Engine::Tr("Star taken back"));
        starEvent.Raise("0");
        if (auto* v = AllowedVibration()) v->VibrateShort();
    } else {
        ++starCount;
        isAdded = true;
        Engine::AccessibilitySystem::Announce(runtime(), Engine::Tr("Star given"));
        starEvent.Raise("1");
        if (Engine::UserPreferences::ReducedMotion()) {
            FadeIn();
        } else {
            LaunchFallingStar();
            StartRoutine(FallingVibration(fallingStarInstance));
        }
    }
    // Comes after isAdded is flipped and the event raised, for both giving and taking back.
    if (auto* row = taskRow.get()) row->OnStarEvent(starId);
    else Log::Error("Star " + Engine::Printable(starId) + " has no task row among its parents");
    Log::Info("Star count: " + std::to_string(starCount));
}

void Star::LaunchFallingStar() {
    Engine::Object* canvas = runtime().FindWithTag("StarChartCanvas");
    if (!canvas || !fallingStarGO) {
        // On this way out isFallingPlaying stays false, so the vibration routine started next
        // gives just its closing long pulse.
        Log::Error("Cannot launch the falling star: no chart canvas or no falling star template");
        return;
    }
    Engine::Object& flight = runtime().Instantiate(fallingStarGO, *canvas, "FallingStar");
    Engine::RectLayout::SetLocalPosition(flight, kFallingStartPosition);
    flight.rect.localRotation = 0;
    flight.SetAsLastSibling();
    fallingStarInstance = flight;

    if (auto* falling = flight.GetComponentInChildren<FallingStar>(true)) {
        // FallingStar's OnStart finds the cell's image and Star through starGO, and without it
        // OnUpdate destroys the flight.
        falling->starGO = object();
        falling->filledStarSprite = filledStarSprite;
        falling->starColor = starColour;
        const Engine::Vector2 at = Engine::RectLayout::WorldPosition(object());
        falling->xPos = at.x;
        falling->yPos = at.y;
    } else {
        Log::Error("The falling star template carries no FallingStar");
    }
    isFallingPlaying = true;
}

Engine::Routine Star::FallingVibration(Engine::Ref<Engine::Object> flight) {
    // Ends with one long pulse once this flight is over: arrived, taken away, or after the
    // last short pulse. A newer flight of the same cell has a routine of its own.
    for (int i = kFallingPulses;; --i) {
        // Comparing with fallingStarInstance ends the routine of an old flight when a star was
        // taken back and given again between two pulses: isFallingPlaying alone would be true
        // again, for the new flight. Undisturbed, i runs from 9 to 1, giving nine short pulses
        // 0.25 s apart and the long one after 2.25 s.
        const bool flying = isFallingPlaying && fallingStarInstance == flight.get() && flight;
        if (i < 1 || !flying) {
            if (auto* v = AllowedVibration()) v->VibrateLong();
            co_return;
        }
        if (auto* v = AllowedVibration()) v->VibrateShort();
        co_await Engine::Seconds{kFallingPulseInterval};
    }
}

void Star::DescribeAccessible(Engine::AccessibleNode& node) const {
    static constexpr const char* kDays[] = {Engine::N_("Monday"),   Engine::N_("Tuesday"), Engine::N_("Wednesday"),
                                            Engine::N_("Thursday"), Engine::N_("Friday"),  Engine::N_("Saturday"),
                                            Engine::N_("Sunday")};
    // "3" gives index 2, Wednesday. An id that is empty, longer than one character or outside "1"
    // to "7" leaves the node as it was.
    const int day = starId.size() == 1 ? starId[0] - '1' : -1;
    if (day < 0 || day > 6) return;
    std::string task;
    if (const Tasks::TaskRow* row = taskRow.get())
        if (const Tasks::TaskId* id = row->taskHandlerScript.get()) {
            const Engine::Text* shown = id->taskNameText.get();
            // The name on screen wins over the stored one; with both empty, only the day is read
            // out.
            task = shown && !shown->text.empty() ? shown->text : id->taskName;
        }
    const char* dayName = Engine::Tr(kDays[day]);
    if (task.empty()) {
        node.name = isAdded ? Engine::TrF("{0}, star given", dayName) : Engine::TrF("{0}, no star yet", dayName);
        return;
    }
    node.name = isAdded ? Engine::TrF("{0}, {1}, star given", task, dayName)
                        : Engine::TrF("{0}, {1}, no star yet", task, dayName);
}

}  // namespace Larkspur::Stars

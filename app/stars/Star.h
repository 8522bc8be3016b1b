#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/stars/StarEvent.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioClip.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/Image.h"

namespace Larkspur::Tasks {
class TaskRow;
}

namespace Larkspur::Stars {

// One star cell of a chart row, for one day. A tap gives the day's star (with a falling star
// that fills the cell when it arrives) or takes it back, raises the star event and lets the row
// toggle and save the day's flag.
class Star : public Engine::Component, public Engine::IAccessibleDescriber {
public:
    static constexpr float kDimOpacity = 0.2f;
    static constexpr int kFallingPulses = 9;
    static constexpr double kFallingPulseInterval = 0.25;
    // Where a falling star starts, in the chart canvas' local coordinates: far off the screen.
    static constexpr Engine::Vector3 kFallingStartPosition{-2000, -2000, -10};

    std::string starId;  // "1" Monday to "7" Sunday
    bool isAdded = false;
    Engine::Ref<Tasks::TaskRow> taskRow;
    std::shared_ptr<Engine::Sprite> greyStarSprite;
    std::shared_ptr<Engine::Sprite> filledStarSprite;
    Engine::Color starColour = Engine::Color::White();
    bool starColourTaskColour = false;  // take starColour from the row's task tile at start
    Engine::Template fallingStarGO;
    bool isFallingPlaying = false;
    Engine::Ref<Engine::Object> fallingStarInstance;
    std::shared_ptr<Engine::AudioClip> addStarClip;  // played only with less motion: the falling star has its own sound
    std::shared_ptr<Engine::AudioClip> removeStarClip;
    Engine::Ref<Engine::Image> starImage;
    // Optional, set in the scene: the mark an empty cell shows (an outline), hidden while the
    // cell shows its given star; and how far a landing star bounces (1: not at all).
    Engine::Ref<Engine::Object> emptyStarGO;
    // Optional, set in the scene: what a given star shows over the cell (a gold star in a dark
    // rim), shown while the cell shows its given star; with a CanvasGroup it fades in with it.
    Engine::Ref<Engine::Object> givenStarGO;
    float landBounceScale = 1;
    static constexpr float kLandBounceTime = 0.12f;
    // With less motion asked for, how long the given star takes to fade into its cell.
    static constexpr float kReducedMotionFadeTime = 0.3f;

    // Stars given, counted process-wide; only the log reads it.
    static std::int32_t starCount;
    static StarEvent starEvent;

    void OnStart() override;

    void StarClicked();
    // Read as "Brush my teeth, Tuesday, star given" (or "no star yet").
    void DescribeAccessible(Engine::AccessibleNode& node) const override;
    // The falling star has arrived: the cell shows the given star, with a short bounce.
    void Landed();

private:
    void FindReferences();
    void LaunchFallingStar();
    void FadeIn();
    Engine::Routine FallingVibration(Engine::Ref<Engine::Object> flight);
    void Colour(float opacity);
    void ShowEmptyMark(bool on);

    bool resolved_ = false;
};

}  // namespace Larkspur::Stars

#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Larkspur::Login {

// What a scene does when the app locks. A parent's scene (the task catalogue, the settings) is
// left for the chart list, at once when it starts locked; the main scene closes what a parent
// had open (a pop-up) by loading itself again, and keeps the chart on screen otherwise.
class ParentArea : public Engine::Component {
public:
    bool parentsScene = false;  // set in the scene
    int chartListScene = 2;     // the main scene's build index

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

private:
    void Locked();
    void GoToCharts();

    Engine::Subscription changed_;
    bool leaving_ = false;
};

}  // namespace Larkspur::Login

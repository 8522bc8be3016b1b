#pragma once

namespace Engine {
class Scene;
}

namespace Larkspur::Guides {
class FirstSetUpGuide;
}

namespace Larkspur::Scenes {

// The first set-up guide on its own top canvas ("SetUpGuide"): a welcome card that explains the
// app, closed with SetUpGuide/Panel/Card/CloseButton. Shown on the very first start only, and
// whenever the settings ask for it.
Guides::FirstSetUpGuide& BuildSetUpGuide(Engine::Scene& scene);

}  // namespace Larkspur::Scenes

#pragma once

namespace Larkspur::Manage {

enum class GameState { ManageMode = 0, ViewMode = 1 };

// A class-wide mode value. Nothing in the app reads or changes it yet.
class StateHandler {
public:
    static inline GameState currentState = GameState::ManageMode;
};

}  // namespace Larkspur::Manage

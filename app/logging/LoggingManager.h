#pragma once
#include "app/logging/LoggingState.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Larkspur::Logging {

// Decides how much reaches the platform log: its master switch and its filter, from the
// scene's logging state, or full logging when the user turned it on ("can_log" = 1). Created
// with the first scene and kept across every later load.
class LoggingManager : public Engine::Component {
public:
    // Read-only to others: the manager claims it itself.
    static const Engine::Ref<LoggingManager>& Instance;
    // Raised after the user changes the logging setting.
    static Engine::Event<> OnToggleLog;

    // Set in the scene: the state used while "can_log" is 0.
    LoggingState loggingState = LoggingState::Full;
    // The scene's state, taken when the manager is created.
    LoggingState initialState = LoggingState::Full;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void EnableFullLogging();
    // On in a development build, off in any other.
    void LogDebug();
    void LogWarnings();
    void LogErrors();
    void DisableLogging();
    void EnableAutoLogging();
    // Applies loggingState.
    void SetLoggingState();
    // Reads "can_log": 1 gives Full, 0 the scene's state, anything else keeps the state in force.
    void GetLoggingState();

private:
    static Engine::Ref<LoggingManager> instance_;
    Engine::Subscription toggleLog_;
};

}  // namespace Larkspur::Logging

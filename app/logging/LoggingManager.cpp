/*
 * Turns one logging state into the log's two controls, its switch and its filter. Creation
 * remembers the scene's state, then GetLoggingState picks between that and full logging and
 * applies the result through SetLoggingState. While the manager is enabled, OnToggleLog runs the
 * same path again, so a changed setting takes effect without a reload.
 */
#include "app/logging/LoggingManager.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/SingleInstance.h"
#include "engine/device/AppInfo.h"
#include "engine/store/Log.h"
#include "engine/store/Settings.h"

namespace Larkspur::Logging {

using Engine::Log;
using Engine::LogLevel;

Engine::Ref<LoggingManager> LoggingManager::instance_;
const Engine::Ref<LoggingManager>& LoggingManager::Instance = LoggingManager::instance_;
Engine::Event<> LoggingManager::OnToggleLog;

void LoggingManager::OnCreate() {
    if (!Engine::KeepFirstInstance(instance_, *this)) return;
    object().KeepAcrossLoads();
    // Must be copied before GetLoggingState, which may overwrite loggingState with Full; the
    // scene's choice would then be lost when "can_log" returns to 0.
    initialState = loggingState;
    GetLoggingState();
}

void LoggingManager::OnEnable() {
    // A duplicate that did not claim the instance stays unsubscribed, so a toggle is not applied
    // twice.
    if (instance_.get() != this) return;
    toggleLog_ = OnToggleLog.SubscribeScoped([this] { GetLoggingState(); });
}

void LoggingManager::OnDisable() { toggleLog_.Reset(); }

void LoggingManager::EnableFullLogging() {
    Log::SetEnabled(true);
    Log::SetFilter(LogLevel::Info);
}

void LoggingManager::LogDebug() { Log::SetEnabled(Engine::AppInfo::IsDevelopmentBuild()); }

void LoggingManager::LogWarnings() { Log::SetFilter(LogLevel::Warning); }

void LoggingManager::LogErrors() { Log::SetFilter(LogLevel::Error); }

void LoggingManager::DisableLogging() { Log::SetEnabled(false); }

void LoggingManager::EnableAutoLogging() {
    LogDebug();
    LogWarnings();
}

void LoggingManager::SetLoggingState() {
    switch (loggingState) {
        case LoggingState::Full: EnableFullLogging(); break;
        case LoggingState::Auto: EnableAutoLogging(); break;
        // Warnings and Errors move only the filter, and Debug only the switch; the other control
        // stays as the state before left it.
        case LoggingState::Warnings: LogWarnings(); break;
        case LoggingState::Errors: LogErrors(); break;
        case LoggingState::Debug: LogDebug(); break;
        case LoggingState::Disabled: DisableLogging(); break;
    }
}

void LoggingManager::GetLoggingState() {
    // A key never stored reads as 0, which selects the scene's state.
    const int canLog = Engine::Settings::GetInt("can_log", 0);
    if (canLog == 1) loggingState = LoggingState::Full;
    else if (canLog == 0) loggingState = initialState;
    SetLoggingState();
}

}  // namespace Larkspur::Logging

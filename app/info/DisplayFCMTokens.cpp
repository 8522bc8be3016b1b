/*
 * Fetches the device's messaging token, logs a shortened form and shows the full text in the
 * information panel. A failure at any step that throws a standard exception ends in one handler,
 * which logs it and, if there is a panel, says so there.
 */
#include "app/info/DisplayFCMTokens.h"

#include <stdexcept>

#include "app/fb/FBMessaging.h"
#include "app/info/InfoManager.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"

namespace Larkspur::Info {

using Engine::Log;

void DisplayFCMTokens::DisplayDeviceFCMToken() {
    try {
        const std::string token = FB::FBMessaging::GetDeviceToken();
        // The log gets a shortened token; the panel, read by the developer, the whole of it.
        Log::Info("FCM Token: " + FB::FBMessaging::TokenForLog(token));
        // Joins the failure path below, which tests Instance again because in this case there is
        // no panel to write to.
        if (!InfoManager::Instance) throw std::runtime_error("no information panel in the scene");
        InfoManager::Instance->DisplayInfo(Engine::TrF("FCM Token: {0}", token), Engine::Tr("Debug Info"));
    } catch (const std::exception& ex) {
        Log::Warning("No FBMessaging instance found." + std::string(ex.what()));
        if (InfoManager::Instance)
            InfoManager::Instance->DisplayInfo(Engine::Tr("No FBMessaging instance found."), Engine::Tr("Debug Info"));
    }
}

}  // namespace Larkspur::Info

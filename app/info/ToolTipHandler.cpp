/*
 * Turns a tap on its own button into a shared static event carrying the tooltip text, so the
 * button needs no reference to whoever displays it.
 */
#include "app/info/ToolTipHandler.h"

#include "engine/core/Object.h"
#include "engine/ui/Button.h"

namespace Larkspur::Info {

Engine::Event<const std::string&> ToolTipHandler::OnToolTipInvoke;

void ToolTipHandler::OnCreate() { infoButton = GetComponent<Engine::Button>(); }

void ToolTipHandler::OnEnable() {
    // Needs infoButton from OnCreate; an object without a button stays silent.
    if (infoButton) click_ = infoButton->onClick.SubscribeScoped([this] { InvokeToolTip(); });
}

void ToolTipHandler::OnDisable() { click_.Reset(); }

void ToolTipHandler::InvokeToolTip() {
    if (OnToolTipInvoke.Count() > 0) OnToolTipInvoke.Raise(tooltipText);
}

}  // namespace Larkspur::Info

#pragma once
// A script of driver steps run on a small scene, and how it must end: the table form of the
// driver's step tests.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "driver/ScriptRunner.h"
#include "engine/core/Runtime.h"
#include "engine/ui/EventSystem.h"

namespace TestSupport {

struct StepCase {
    const char* script;
    const char* message;  // empty: the script passes
};

// Runs the case's script on the scene `name` made by `build`: it passes, or it stops with the
// case's message (the line and why).
template <typename Build>
void ExpectScriptEndsAsTheCaseSays(const StepCase& c, const char* name, Build build) {
    Engine::Runtime rt;
    rt.AddSystem<Engine::EventSystem>(rt);
    rt.sceneManager().AddScene(name, build);
    std::ostringstream out;
    Driver::Options o;
    o.output = &out;
    const auto r = Driver::RunScript(rt, c.script, o);
    if (std::string(c.message).empty()) {
        EXPECT_TRUE(r.ok) << r.message;
    } else {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
    }
}

}  // namespace TestSupport

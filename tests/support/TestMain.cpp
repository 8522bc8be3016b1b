#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/store/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The app's language follows the environment's unless chosen: the tests speak English
    // whatever the shell they are run from, and choose Spanish where they mean it.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
    // The log goes to the console only when asked for, so test output stays readable.
    Engine::Log::SetConsole(std::getenv("LARKSPUR_TEST_LOG") != nullptr);
    return RUN_ALL_TESTS();
}

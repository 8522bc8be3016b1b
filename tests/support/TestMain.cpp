#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/store/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The log goes to the console only when asked for, so test output stays readable.
    Engine::Log::SetConsole(std::getenv("LARKSPUR_TEST_LOG") != nullptr);
    return RUN_ALL_TESTS();
}

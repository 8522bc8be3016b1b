#pragma once
// The fixture of the data tool's tests: a home, its file store, a save stamp, and the tool run on
// the home as a shell runs it.
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PackedDate.h"
#include "app/persistence/PersistenceConfig.h"
#include "support/Spawn.h"
#include "support/TempHome.h"

namespace TestSupport {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

class DataToolTest : public ::testing::Test {
protected:
    static std::string Quoted(const std::string& s) { return "'" + s + "'"; }

    // The tool on the home (or on `homeArgs` in its place), standard input the line `input`, or
    // /dev/null without one.
    ToolRun Tool(const std::string& args, const std::string& homeArgs = "", const std::string& input = "") const {
        const std::string tool = std::string(LARKSPUR_BINARY_DIR) + "/tools/larkspur-data";
        const std::filesystem::path errFile = home.path() / "stderr.txt";
        const std::string command = (input.empty() ? "" : "echo " + Quoted(input) + " | ") + Quoted(tool) + " " +
                                    (homeArgs.empty() ? "--home " + Quoted(home.path().string()) : homeArgs) + " " +
                                    args + " 2>" + Quoted(errFile.string()) + (input.empty() ? " </dev/null" : "");
        ToolRun run;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return run;
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
        const int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.err = ReadBytes(errFile);
        return run;
    }

    TempHome home;
    Larkspur::DataPersistence::FileDataHandler handler{
        home.data(), std::string(Larkspur::DataPersistence::PersistenceConfig::kSaveFileName),
        Larkspur::DataPersistence::PersistenceConfig::kUseEncryption};
    std::int64_t stamp = Larkspur::DataPersistence::PackedDate::FromInstant(
        std::chrono::system_clock::time_point(std::chrono::seconds(1710504000)));
};

}  // namespace TestSupport

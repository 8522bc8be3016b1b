// Every seed of the fuzz corpus and every crash the fuzzers found goes through the same entry
// function again, so a fault once mended stays mended.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "fuzz/FuzzTargets.h"

namespace {

namespace fs = std::filesystem;
using Fuzz::FuzzTargets;

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const fs::path kFuzzDir = fs::path(LARKSPUR_SOURCE_DIR) / "fuzz";

class FuzzReplay : public ::testing::TestWithParam<FuzzTargets::Target> {};

TEST_P(FuzzReplay, CorpusAndCrashesAreHandledSoundly) {
    const FuzzTargets::Target target = GetParam();
    int replayed = 0;
    for (const char* kind : {"corpus", "crashes"}) {
        const fs::path dir = kFuzzDir / kind / target.name;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (!entry.is_regular_file() || entry.path().filename().string().front() == '.') continue;
            const std::string bytes = ReadBytes(entry.path());
            const std::string fault = target.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            EXPECT_EQ(fault, "") << entry.path();
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0) << "no seed corpus under " << (kFuzzDir / "corpus" / target.name);
}

// The committed seeds are the ones the app's own serializer makes today.
TEST_P(FuzzReplay, SeedsAreHandledSoundly) {
    const FuzzTargets::Target target = GetParam();
    for (const auto& [name, bytes] : FuzzTargets::Seeds(target.name))
        EXPECT_EQ(target.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "") << name;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(FuzzTargets::All()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

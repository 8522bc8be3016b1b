// larkspur-monkey: a random user for the headless app. The same seed gives the same run.
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

#include "Monkey.h"

namespace {

// The defaults named here are plain text and have to be kept in step with MonkeyOptions by hand.
constexpr const char* kUsage =
    "usage: larkspur-monkey [--steps N] [--seed N] [--home DIR] [--device desktop|android]\n"
    "                       [--max-growth-mb MB] [--verbose]\n"
    "  --steps N          user steps to take (default 20000)\n"
    "  --seed N           the seed of every choice (default: a random one, printed)\n"
    "  --home DIR         the app's home (default: a fresh temp directory, removed afterwards)\n"
    "  --device NAME      desktop (default) or android, the simulated Android device\n"
    "  --max-growth-mb MB fail when resident memory grows more than this after the warm-up (32)\n"
    "  --verbose          print every step\n"
    "Exits 1 when the log has an error that is no expected refusal, or memory grows too much.\n";

}  // namespace

int main(int argc, char** argv) {
    Monkey::MonkeyOptions options;
    // Replaces the fixed default seed before the arguments are read, so --seed still wins.
    options.seed = std::random_device{}();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves the loop's own index on, so the value is not read as an option: for --steps 500 at
        // index 1, i becomes 2 and the loop goes on at 3. Whatever follows is taken, even if it
        // starts with dashes.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::cerr << "larkspur-monkey: " << a << " needs a value\n" << kUsage;
                std::exit(2);
            }
            return argv[++i];
        };
        // Text that is no number becomes 0, which the check after the loop turns away.
        if (a == "--steps") options.steps = std::atoi(value());
        else if (a == "--seed") options.seed = static_cast<std::uint32_t>(std::strtoul(value(), nullptr, 10));
        else if (a == "--home") options.home = value();
        else if (a == "--device") options.device = value();
        else if (a == "--max-growth-mb") options.maxGrowthMb = std::atof(value());
        else if (a == "--verbose") options.verbose = true;
        else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else {
            std::cerr << "larkspur-monkey: unknown argument " << a << '\n' << kUsage;
            return 2;
        }
    }
    // Exit code 2 stands for wrong usage, which keeps it apart from the 1 of a failed run.
    if (options.steps <= 0 || (options.device != "desktop" && options.device != "android")) {
        std::cerr << kUsage;
        return 2;
    }
    Monkey::MonkeyRun run(options);
    return run.Run(std::cout).ok ? 0 : 1;
}

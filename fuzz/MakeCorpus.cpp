// Writes the seed corpus of every fuzz target: larkspur_fuzz_corpus DIR writes DIR/<target>/.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "fuzz/FuzzTargets.h"

// Walks the table of targets and puts each one's seeds into a folder of its name, made if absent;
// a file already there under a seed's name is overwritten.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: larkspur_fuzz_corpus DIR\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (const auto& target : Fuzz::FuzzTargets::All()) {
        const auto dir = root / target.name;
        std::filesystem::create_directories(dir);
        for (const auto& [name, bytes] : Fuzz::FuzzTargets::Seeds(target.name)) {
            // Binary mode keeps the seeds byte for byte where text mode would translate line ends.
            std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }
    return 0;
}

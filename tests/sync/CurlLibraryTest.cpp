// libcurl is loaded when the first WebDAV client is made: the programs start without it.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "dav/CurlLibrary.h"

namespace {

using Larkspur::Sync::CurlLibrary;

// The libraries the dynamic loader maps when the program starts (what ldd prints).
std::string LoadedAtStart(const std::string& program) {
    const std::string command = "LD_TRACE_LOADED_OBJECTS=1 '" + program + "' 2>&1";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

TEST(CurlLibrary, TheProgramsStartWithoutIt) {
    for (const std::string& program :
         {std::string(LARKSPUR_BINARY_DIR) + "/larkspur", std::string(LARKSPUR_BINARY_DIR) + "/tools/larkspur-data"}) {
        const std::string loaded = LoadedAtStart(program);
        ASSERT_NE(loaded.find("libc.so"), std::string::npos) << program << ":\n" << loaded;
        EXPECT_EQ(loaded.find("libcurl"), std::string::npos) << program << ":\n" << loaded;
    }
}

TEST(CurlLibrary, LoadsByItsFileNameAndSaysWhyWhenItCannot) {
    const auto lib = CurlLibrary::Get();
    ASSERT_TRUE(lib) << lib.reason();
    EXPECT_NE((*lib)->easyStrerror(CURLE_OK), nullptr);

    std::string error;
    CurlLibrary missing;
    EXPECT_FALSE(missing.Load("libcurl-not-here.so.9", error));
    EXPECT_NE(error.find("libcurl-not-here.so.9"), std::string::npos) << error;
    CurlLibrary other;
    EXPECT_FALSE(other.Load("libm.so.6", error));  // a library, but not libcurl
    EXPECT_EQ(error, "it has no curl_global_init");
    CurlLibrary built;
    EXPECT_TRUE(built.Load(LARKSPUR_LIBCURL_FILE, error)) << error;
}

}  // namespace

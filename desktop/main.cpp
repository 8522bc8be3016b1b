#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "app/sync/SyncService.h"
#include "dav/CurlDavClient.h"
#include "desktop/AppHost.h"
#include "desktop/ComeForward.h"
#include "engine/VersionLine.h"
#include "engine/store/Log.h"
#include "engine/store/Paths.h"

#ifdef LARKSPUR_HAVE_PRINT
#include "print/ChartPdf.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef LARKSPUR_HAVE_PRINT
    Larkspur::Print::ChartPrint::writer = Larkspur::Print::ChartPdf::Write;
#endif
    Larkspur::Sync::SyncService::makeClient = Larkspur::Sync::CurlDavClient::ForSync;
    auto options = Desktop::LaunchOptions::Parse(args);
    // The log goes to its file; a healthy start says nothing on the terminal unless asked to.
    Engine::Log::SetConsole(options.verbose);
    if (options.help) {
        std::cout << Desktop::LaunchOptions::Usage();
        return 0;
    }
    if (options.version) {
        std::cout << Engine::VersionLine("larkspur");
        return 0;
    }
    if (!options.error.empty()) {
        std::cerr << "larkspur: " << options.error << '\n' << Desktop::LaunchOptions::Usage();
        return 2;
    }
    bool homeBusy = false;
    if (auto error = Desktop::AppHost::Prepare(options, &homeBusy); !error.empty()) {
        if (homeBusy) {
            // One window per home: the app already running brings its window forward.
            if (!options.headless && !options.script &&
                Desktop::ComeForward::Ask(Engine::Paths::Home(), std::chrono::seconds(3)))
                return 0;
            error = Desktop::AppHost::BusyMessage();
        }
        std::cerr << "larkspur: " << error << '\n';
        if (!options.headless) Desktop::AppHost::ShowStartError(error);
        // 3: another program has the home; 1: any other reason not to start.
        return homeBusy ? 3 : 1;
    }
    return Desktop::AppHost::Run(options);
}

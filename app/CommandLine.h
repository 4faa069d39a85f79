// The command line of the game (a contract that tests and outside checks rely on).
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/Runtime.h"

namespace morsela {

enum class Backend { Window, Offscreen, Headless };

struct Screenshot {
    std::string file;
    double seconds = 0.0;
};

struct CommandLine {
    Backend backend = Backend::Window;
    bool backendChosen = false;
    engine::RuntimeOptions runtime;
    bool adsChosen = false;  // --ads given (a window otherwise lets the player close ads)
    std::vector<Screenshot> screenshots;
    int fps = 60;
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    int level = -1;           // --level: the scene to start at; -1 = as the saved game goes on
    int variant = -1;         // --variant: the value its progress key reads at the start; -1 = as stored
    std::string recordPath;   // --record: the window's input, written as an input script
    std::string reportPath;   // --report: what each visit came to, one JSON line a visit
    bool listLevels = false;  // --list-levels: print the levels and their variants, then stop
    bool inspect = false;     // --inspect: the live inspector beside the game (window, offscreen)
    bool sizeChosen = false;
    bool help = false;
};

// "" when the arguments are good, else the first fault.
std::string parseCommandLine(int argc, char** argv, CommandLine& out);
const char* usage();

}  // namespace morsela

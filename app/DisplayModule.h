// The display module: the window and offscreen backends with everything only they use (SDL,
// GL, the UI atlases, the inspector, the OpenAL sound device), built as a shared object beside
// the program. The program opens it when a run draws or sounds, so a headless run loads none of
// those libraries. The module's code calls the program's own (the game, the runtime) directly:
// the program exports its symbols for it.
//
//   std::string problem;
//   if (const DisplayModule* display = openDisplayModule(problem)) return display->runWindow(cl);
//   ... problem: one line naming the module's file and what the loader said ...
#pragma once

#include <string>

#include "app/CommandLine.h"

namespace morsela {

// Raised with every change to DisplayModule or to what the two sides share in the layout of
// their types: a module of another version is refused at load.
constexpr int kDisplayModuleVersion = 2;

class DisplayModule {
public:
    virtual ~DisplayModule() = default;
    // The backends of app/BackendRuns.h, each running the game to its end (exit code).
    virtual int runWindow(CommandLine& cl) const = 0;
    virtual int runOffscreen(CommandLine& cl) const = 0;
};

// The module's file: "morsela-display.so" in the folder of the running program (from
// /proc/self/exe, never the working folder or the environment, which would let outside
// input choose code to run).
std::string displayModulePath();
// Opens the module once (later calls give the same answer); null with `problem` naming the
// file and the reason when it is missing, not loadable or of another version.
const DisplayModule* openDisplayModule(std::string& problem);

}  // namespace morsela

// The module's one entry point, looked up by name. It gives its version in `moduleVersion` and
// its backends if `programVersion` is its own, else null.
extern "C" const morsela::DisplayModule* morselaDisplayModule(int programVersion, int* moduleVersion);
#define MORSELA_DISPLAY_ENTRY "morselaDisplayModule"

// The display module's entry point (built into morsela-display.so only; app/DisplayModule.h).
#include "app/BackendRuns.h"
#include "app/DisplayModule.h"

namespace {

class Display final : public morsela::DisplayModule {
public:
    int runWindow(morsela::CommandLine& cl) const override { return morsela::runWindow(cl); }
    int runOffscreen(morsela::CommandLine& cl) const override { return morsela::runOffscreen(cl); }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const morsela::DisplayModule* morselaDisplayModule(int programVersion,
                                                                                                     int* moduleVersion) {
    // Built at the first call and kept by the module; the caller borrows the pointer and never
    // deletes it.
    static const Display display;
    // Written even when the module is refused: a program of version 3 asking a module of version 2
    // gets null and a 2, which load() puts into its message.
    if (moduleVersion) *moduleVersion = morsela::kDisplayModuleVersion;
    return programVersion == morsela::kDisplayModuleVersion ? &display : nullptr;
}

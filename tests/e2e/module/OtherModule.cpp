// Stand-ins for a display module that does not fit the program, for DisplayModuleTest: one of
// the next version (MORSELA_OTHER_VERSION), which refuses this program as a real one would, and
// one without the entry point at all.
#include "app/DisplayModule.h"

#ifdef MORSELA_OTHER_VERSION
extern "C" __attribute__((visibility("default"))) const morsela::DisplayModule* morselaDisplayModule(int /*programVersion*/,
                                                                                                     int* moduleVersion) {
    *moduleVersion = morsela::kDisplayModuleVersion + 1;
    return nullptr;
}
#else
extern "C" __attribute__((visibility("default"))) int morselaSomethingElse() { return 0; }
#endif

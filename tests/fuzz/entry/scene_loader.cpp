/*
 * Feeds each libFuzzer input to sceneLoader.
 */
#include "tests/fuzz/FuzzTargets.h"

// C linkage: libFuzzer links against this unmangled name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return morsela::fuzz::sceneLoader(data, size); }

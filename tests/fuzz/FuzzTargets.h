// The fuzz targets: each takes one input as bytes and must survive anything. libFuzzer calls
// them from tests/fuzz/entry/ (the fuzz build, scripts/fuzz.sh); the ordinary test suite calls
// them on every input that ever crashed one (tests/fuzz/regressions/TARGET/).
#pragma once

#include <cstddef>
#include <cstdint>

namespace morsela::fuzz {

// Scene text through the real loader over the real content/ (prefabs, shared materials); a
// scene that loads is copied and loaded a second time over itself.
int sceneLoader(const uint8_t* data, size_t size);
// Input-script text through the parser, then played for a few seconds against a fake game.
int inputScript(const uint8_t* data, size_t size);

}  // namespace morsela::fuzz

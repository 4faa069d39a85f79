// The ways the game runs: in a window, offscreen (real drawing, no window), headless, and in a
// browser page.
#pragma once

#include "app/CommandLine.h"

namespace morsela {
int run(CommandLine& cl);
}

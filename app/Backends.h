// The three ways the game runs: in a window, offscreen (real drawing, no window) and headless.
#pragma once

#include "app/CommandLine.h"

namespace morsela {
int run(CommandLine& cl);
}

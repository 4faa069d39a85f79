// A button that has done its one job looks spent: greyed, its pulse stopped, taking no more
// presses, so that a player does not take it for one still waiting to be pressed.
//
//   spendButton(*popButton);   // in the press's own handler
#pragma once

#include "platform/core/World.h"

namespace morsela {

void spendButton(engine::Entity& button);

}  // namespace morsela

// The game's module-level state, put back as a fresh program has it. The test program does this
// before and after every test (Main.cpp), so no fixture resets a global by hand; a fixture that
// ends a world in the middle of a test calls it itself.
#pragma once

void ResetGameGlobals();

// The desktop back end as the program entry sees it: through the platform layer, without SDL.
#pragma once

#include <memory>

#include "platform/Backend.h"

// Starts SDL and makes the hidden window; raises EGameError when there is no display to show it on.
std::unique_ptr<TBackend> CreateSdlBackend();

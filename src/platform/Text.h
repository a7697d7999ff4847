// Text as the game keeps it: CP932 bytes, their conversion, ASCII-only letter case, and the
// file names they stand for.
#pragma once

#include "platform/Cp932.h"
#include "platform/Paths.h"
#include "platform/TextCase.h"

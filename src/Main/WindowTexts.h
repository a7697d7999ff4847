// The texts of the player's windows (options, help, scores) and the questions, in CP932.
#pragma once

#include <string>

struct TWindowTexts {
    std::string NoScoreYet;
};

const TWindowTexts& WindowTexts();

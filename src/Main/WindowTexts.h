// The texts of the player's windows (options, help, scores) and the questions, in CP932.
#pragma once

#include <string>

struct TWindowTexts {
    std::string NoScoreYet;
    std::string OpenerFailed, BrowserFailed;
    std::string OptionsCaption, HelpCaption, ScoreCaption;
    std::string MenuSettings, MenuHelp, MenuHelpContents;
};

const TWindowTexts& WindowTexts();

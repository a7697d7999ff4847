// The main form's own texts, converted to CP932 once.
#pragma once

#include <string>

struct TMainTexts {
    std::string FormCaption;        // "雲翼記"
    std::string Title;              // the application title
    std::string Suspended;          // " [停止中]"
    std::string StartButton, StartButtonHint, OpenButton, OpenButtonHint;
    std::string MissionFilter;      // filter 1 .mis, filter 2 .msr
    std::string MusicFilter;
    std::string Success, Failure;   // the end-of-mission texts
    std::string Paused;             // "停止中"
    std::string FollowMe, Scatter;  // the wingman signals
    std::string MissionDone, ObjectiveLost;
    std::string MissionCreatedHead, MissionCreatedTail;
    std::string MusicNotPlayable;
    std::string ScoreLogUnwritable; // "%1 に書き込めません", %1 the log's path
    std::string FormFace;           // "ＭＳ Ｐゴシック"
    std::string HudHp, HudSpeed, HudEvade, HudGuns, HudBombs, HudRockets, HudScore;
    // Menu captions.
    std::string MenuGame, N7, N8, Load[5], N10, N18, Editor, EditorFailed, N16, Exit, Options, DrawGround, DifficultyMenu,
        Easy, Normal, Real;
};

const TMainTexts& MainTexts();

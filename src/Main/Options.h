// The player's options: kept in movrak.ini, section [OPTIONS], which the game's own rules never
// read. A missing or bad value means its default; every option takes effect at once.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/Backend.h"

// The actions of the controls table that the player can bind.
enum TAction : int {
    acTurnLeft, acTurnRight, acThrottleUp, acThrottleDown, acGuns, acRocket, acBomb, acEvade,
    acWingmen, acWideMap, acPause, acAbort, acCount
};

constexpr int kKeysPerAction = 2;

struct TActionInfo {
    const char* Key;              // the settings key after "KEY_" / "PAD_"
    const char8_t* Caption;       // as the options and help windows show it
    // The game's own key code of each key slot: a key bound to slot n acts exactly as the
    // built-in key of that slot does today (through the key events and the input device).
    int Codes[kKeysPerAction];
    int PadState;                 // the input device state a pad button stands for, -1: a key code
    int PadKey;                   // the key code a pad button sends when PadState is -1
    int DefaultPad;               // 1..32, 0 none
};
const TActionInfo& ActionInfo(int action);

struct TBinding {
    int Keys[kKeysPerAction] = {};    // physical key codes, 0 none
    int Pad = 0;                      // physical pad button 1..32, 0 none
    bool operator==(const TBinding&) const = default;
};
using TBindings = std::array<TBinding, acCount>;
TBindings DefaultBindings();

// Keys the program keeps for itself (take-off and full screen, help, the ground, the menu bar,
// the time step, the modifiers): they cannot be bound.
bool ReservedKey(int vk);

// Where key (or pad button, when pad) is bound already, other than in (action, slot): the action,
// or -1 when it is free.
int BoundElsewhere(const TBindings& bindings, int action, int slot, int code, bool pad);

struct TGameOptions {
    int WindowScale = 0;              // 1..4; 0: not chosen yet (the back end picks)
    bool FullScreenMissions = true;
    bool FullScreenAspect = false;    // FULLSCREEN_SCALE=aspect
    bool VSync = true;
    int SoundVolume = 100;
    int MusicVolume = 100;
    bool Music = true;
    bool ConfirmAbort = true;         // Esc in a mission asks first (the window's front end)
    bool ShowBestScore = true;        // the end text shows the best score and a new best
    bool TextOutline = false;         // a dark outline behind the screen texts
    std::string Language = "ja";
    std::string BgmUtf8;              // a music file whose name CP932 cannot hold (UTF-8)
    TBindings Bindings = DefaultBindings();
    bool operator==(const TGameOptions&) const = default;

    TPlatformOptions Platform() const;
    // The key map the back ends apply.
    TKeyMap KeyMap() const;
};

// The names the windows show for a pad button ("A", "START") and for a bound key (or none).
std::string PadButtonName(int button);
std::string BoundKeyCaption(int vk);

// The languages the options offer (code, caption in its own language).
struct TLanguage {
    const char* Code;
    const char8_t* Caption;
};
const std::vector<TLanguage>& Languages();

// localeLanguage: the language a missing or bad LANGUAGE means (the system's locale's choice).
TGameOptions ReadOptions(const std::string& iniPath, const std::string& localeLanguage = "ja");
// Writes the keys whose text differs from before (all of them when before is null).
void WriteOptions(const std::string& iniPath, const TGameOptions& options, const TGameOptions* before = nullptr);

// The texts as they are kept under each key (the order the file gets them in).
std::vector<std::pair<std::string, std::string>> OptionsEntries(const TGameOptions& options);

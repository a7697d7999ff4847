// The player's key and pad bindings as the back ends apply them: every physical key code is turned
// into the game's own key code before anything else sees it (the form's key events, the input
// device's held keys, a recorder of the player's input), so the game, its tests and the simulator
// see the same codes whatever the bindings are.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class TKeyMap {
public:
    static constexpr int kKeys = 256;
    static constexpr int kPadButtons = 32;

    // What a pad button stands for: a device state (TInputState bit), or a key code for the
    // actions the game has only as keys (the key events are sent as the button goes down and up).
    struct TPadTarget {
        int State = -1;     // TInputState, -1 none
        int Key = 0;        // key code, 0 none
    };

    TKeyMap() { Reset(); }
    // Every key and button stands for itself.
    void Reset();

    // The game's key code of a physical key (0: the key does nothing).
    int Key(int physicalVk) const
    {
        return physicalVk > 0 && physicalVk < kKeys ? Keys[static_cast<size_t>(physicalVk)] : 0;
    }
    void SetKey(int physicalVk, int gameVk);

    // Pad buttons are numbered 1..32 as the input device counts them.
    TPadTarget Pad(int physicalButton) const;
    void SetPad(int physicalButton, TPadTarget target);
    // The joystick's states with every button put where the bindings say; buttons that stand for
    // keys are left out (their key events come from the button events).
    uint64_t PadStates(uint64_t physical) const;

private:
    std::array<int, kKeys> Keys{};
    std::array<TPadTarget, kPadButtons + 1> Buttons{};   // [0] unused
};

// Names of the key codes as the settings file and the windows write them ("LEFT", "A", "F5",
// "NUMPAD4"); the empty text for a code without a name.
std::string KeyName(int vk);
// The code of a name (letter case ignored), 0 when there is none.
int KeyFromName(const std::string& name);

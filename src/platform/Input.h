// The input device (DXInput): a state set from a fixed keyboard assignment and joystick 0,
// changed by press and release edges only.
#pragma once

#include <cstdint>

#include "VirtualKeys.h"

enum TInputState : int {
    isUp = 0, isDown = 1, isLeft = 2, isRight = 3,
    isButton1 = 4, isButton2, isButton3, isButton4   // ... buttons 1 to 32 are bits 4 to 35
};
inline int ButtonState(int button) { return isButton1 + button - 1; }

// What the back end reads from the hardware in one update.
struct TRawInput {
    bool KeyHeld[256] = {};         // virtual-key codes held
    uint64_t Joystick = 0;          // states (bit = TInputState) from joystick 0
};

// Whether a key pressed now counts as held for the input device. mended: Enter with Alt is the
// switch between window and full screen, not the rocket key of the keyboard assignment.
inline bool CountsAsHeld(int vk, bool altDown)
{
    return !(altDown && vk == vkEnter);
}

class TInputDevice {
public:
    // Computes R from the raw input (keyboard assignment + joystick) and applies the edges to S.
    void Update(const TRawInput& raw);
    // The same from the raw states R themselves (a replay hands back what a recording read).
    void UpdateStates(uint64_t raw);
    // The raw states of the last update (what a recording keeps per frame).
    uint64_t RawStates() const { return Previous; }
    // Puts the device back into a recorded state (a replay's mission start).
    void Restore(uint64_t states, uint64_t previousRaw)
    {
        States = states;
        Previous = previousRaw;
    }
    // The state set is empty while the application is not active.
    void Deactivate();

    bool Has(int state) const { return (States >> state) & 1u; }
    void Remove(int state) { States &= ~(uint64_t(1) << state); }
    uint64_t StateSet() const { return States; }
    // Clears the joystick's button states from the state set (mission start).
    void ClearJoystickButtons();

    static uint64_t KeyboardStates(const TRawInput& raw);

private:
    uint64_t States = 0;      // S
    uint64_t Previous = 0;    // the previous update's R
};

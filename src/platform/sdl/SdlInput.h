// Keyboard codes and joystick 0 for the SDL back end.
#pragma once

#include <SDL.h>

#include <cstdint>

// The Windows virtual-key code of an SDL key, 0 when the game has none for it.
// Letters fall back on the scan code, so a non-Latin layout still gives A..Z.
// The keypad follows Num Lock as Windows does: digits with it on, cursor keys with it off.
int SdlKeyToVk(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod);

// One stick axis as the input device reads it: the dead zone is 50 % of the travel, what lies
// beyond it is spread over the range 0..1000, and a direction counts beyond half the range
// (so a stick has to be pushed about three quarters of the way). Returns -1, 0 or 1.
int AxisDirection(int16_t value);

// The game's joystick button number (1..32) of a game-controller button, 0 for none.
int ControllerButtonNumber(SDL_GameControllerButton button);

// Joystick 0: the first game controller (or, without a mapping, the first raw joystick).
// Follows hot-plugging: a device plugged in while none is open becomes joystick 0.
class TSdlJoystick {
public:
    TSdlJoystick() = default;
    ~TSdlJoystick() { Close(); }
    TSdlJoystick(const TSdlJoystick&) = delete;
    TSdlJoystick& operator=(const TSdlJoystick&) = delete;

    // Opens the first device when none is open.
    void OpenFirst();
    void Close();
    // Device added and removed events.
    void HandleEvent(const SDL_Event& e);
    bool Connected() const { return Joystick != nullptr; }
    bool IsController() const { return Controller != nullptr; }

    // The button number (1..32) of a button event of this device, 0 for any other event.
    int EventButton(const SDL_Event& e) const;
    // The input-device states (bit = TInputState) the device holds now.
    uint64_t States() const;

private:
    SDL_GameController* Controller = nullptr;
    SDL_Joystick* Joystick = nullptr;      // the controller's own joystick, or the raw one
    SDL_JoystickID Instance = -1;
};

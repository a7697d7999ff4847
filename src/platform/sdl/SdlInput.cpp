#include "SdlInput.h"

#include <cstdlib>

#include "platform/Input.h"

namespace {

// Windows virtual-key codes the table below uses.
enum : int {
    VK_BACK = 8, VK_TAB = 9, VK_CLEAR = 12, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18,
    VK_PAUSE = 19, VK_CAPITAL = 20, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34,
    VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40,
    VK_SNAPSHOT = 44, VK_INSERT = 45, VK_DELETE = 46, VK_LWIN = 91, VK_RWIN = 92, VK_APPS = 93,
    VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F13 = 0x7C, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91,
    VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC,
    VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE, VK_OEM_102 = 0xE2,
};

// Keypad keys: the code with Num Lock on, and the one Windows gives with it off.
int KeypadVk(SDL_Keycode sym, bool numLock)
{
    struct Pad { SDL_Keycode Sym; int Digit; int Cursor; };
    static constexpr Pad kPad[] = {
        {SDLK_KP_0, VK_NUMPAD0 + 0, VK_INSERT}, {SDLK_KP_1, VK_NUMPAD0 + 1, VK_END},
        {SDLK_KP_2, VK_NUMPAD0 + 2, VK_DOWN},   {SDLK_KP_3, VK_NUMPAD0 + 3, VK_NEXT},
        {SDLK_KP_4, VK_NUMPAD0 + 4, VK_LEFT},   {SDLK_KP_5, VK_NUMPAD0 + 5, VK_CLEAR},
        {SDLK_KP_6, VK_NUMPAD0 + 6, VK_RIGHT},  {SDLK_KP_7, VK_NUMPAD0 + 7, VK_HOME},
        {SDLK_KP_8, VK_NUMPAD0 + 8, VK_UP},     {SDLK_KP_9, VK_NUMPAD0 + 9, VK_PRIOR},
        {SDLK_KP_PERIOD, VK_DECIMAL, VK_DELETE},
    };
    for (const Pad& p : kPad)
        if (p.Sym == sym) return numLock ? p.Digit : p.Cursor;
    return 0;
}

}  // namespace

int SdlKeyToVk(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod)
{
    if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + static_cast<int>(sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + static_cast<int>(sym - SDLK_0);
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return VK_F1 + static_cast<int>(sym - SDLK_F1);
    if (sym >= SDLK_F13 && sym <= SDLK_F24) return VK_F13 + static_cast<int>(sym - SDLK_F13);
    if (int pad = KeypadVk(sym, (mod & KMOD_NUM) != 0)) return pad;

    switch (sym) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_CLEAR: return VK_CLEAR;
    case SDLK_RETURN: case SDLK_RETURN2: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LGUI: return VK_LWIN;
    case SDLK_RGUI: return VK_RWIN;
    case SDLK_APPLICATION: return VK_APPS;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: break;
    }
    // A layout whose letter keys give no Latin letters: fall back on the key's place.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0) return '0';
    if (scancode == SDL_SCANCODE_NONUSBACKSLASH || scancode == SDL_SCANCODE_INTERNATIONAL1) return VK_OEM_102;
    return 0;
}

int AxisDirection(int16_t value)
{
    constexpr int kDeadZonePercent = 50;
    constexpr int kRange = 1000;
    constexpr int kFull = 32767;
    const int magnitude = value < -kFull ? kFull : std::abs(static_cast<int>(value));
    const int dead = kFull * kDeadZonePercent / 100;
    if (magnitude <= dead) return 0;
    const int scaled = (magnitude - dead) * kRange / (kFull - dead);
    if (scaled <= kRange / 2) return 0;
    return value < 0 ? -1 : 1;
}

int ControllerButtonNumber(SDL_GameControllerButton button)
{
    // The order a DirectInput driver gives an Xbox-style pad, so A fires the guns as button 1 did.
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return 1;
    case SDL_CONTROLLER_BUTTON_B: return 2;
    case SDL_CONTROLLER_BUTTON_X: return 3;
    case SDL_CONTROLLER_BUTTON_Y: return 4;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 5;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 6;
    case SDL_CONTROLLER_BUTTON_BACK: return 7;
    case SDL_CONTROLLER_BUTTON_START: return 8;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 9;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 10;
    case SDL_CONTROLLER_BUTTON_GUIDE: return 11;
    case SDL_CONTROLLER_BUTTON_MISC1: return 12;
    case SDL_CONTROLLER_BUTTON_PADDLE1: return 13;
    case SDL_CONTROLLER_BUTTON_PADDLE2: return 14;
    case SDL_CONTROLLER_BUTTON_PADDLE3: return 15;
    case SDL_CONTROLLER_BUTTON_PADDLE4: return 16;
    case SDL_CONTROLLER_BUTTON_TOUCHPAD: return 17;
    default: return 0;   // the d-pad gives directions, not buttons
    }
}

// The trigger buttons follow the pad's own buttons.
static constexpr int kLeftTriggerButton = 18;
static constexpr int kRightTriggerButton = 19;

void TSdlJoystick::OpenFirst()
{
    if (Joystick) return;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (SDL_IsGameController(i)) {
            Controller = SDL_GameControllerOpen(i);
            if (Controller) Joystick = SDL_GameControllerGetJoystick(Controller);
        } else {
            Joystick = SDL_JoystickOpen(i);
        }
        if (Joystick) {
            Instance = SDL_JoystickInstanceID(Joystick);
            return;
        }
        Controller = nullptr;
    }
}

void TSdlJoystick::Close()
{
    if (Controller) SDL_GameControllerClose(Controller);
    else if (Joystick) SDL_JoystickClose(Joystick);
    Controller = nullptr;
    Joystick = nullptr;
    Instance = -1;
}

void TSdlJoystick::HandleEvent(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_JOYDEVICEADDED:
    case SDL_CONTROLLERDEVICEADDED:
        OpenFirst();
        break;
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEREMOVED:
        if (e.jdevice.which == Instance) {
            Close();
            OpenFirst();
        }
        break;
    default:
        break;
    }
}

int TSdlJoystick::EventButton(const SDL_Event& e) const
{
    if (!Joystick) return 0;
    if (Controller && (e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONUP))
        return e.cbutton.which == Instance
                   ? ControllerButtonNumber(static_cast<SDL_GameControllerButton>(e.cbutton.button)) : 0;
    if (!Controller && (e.type == SDL_JOYBUTTONDOWN || e.type == SDL_JOYBUTTONUP))
        return e.jbutton.which == Instance && e.jbutton.button < 32 ? e.jbutton.button + 1 : 0;
    return 0;
}

uint64_t TSdlJoystick::States() const
{
    if (!Joystick) return 0;
    uint64_t s = 0;
    auto set = [&s](int state) { s |= uint64_t(1) << state; };
    int dx = 0, dy = 0;
    if (Controller) {
        dx = AxisDirection(SDL_GameControllerGetAxis(Controller, SDL_CONTROLLER_AXIS_LEFTX));
        dy = AxisDirection(SDL_GameControllerGetAxis(Controller, SDL_CONTROLLER_AXIS_LEFTY));
        if (SDL_GameControllerGetButton(Controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) dx = -1;
        if (SDL_GameControllerGetButton(Controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) dx = 1;
        if (SDL_GameControllerGetButton(Controller, SDL_CONTROLLER_BUTTON_DPAD_UP)) dy = -1;
        if (SDL_GameControllerGetButton(Controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) dy = 1;
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
            const auto button = static_cast<SDL_GameControllerButton>(b);
            const int number = ControllerButtonNumber(button);
            if (number > 0 && SDL_GameControllerGetButton(Controller, button)) set(ButtonState(number));
        }
        if (AxisDirection(SDL_GameControllerGetAxis(Controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT)) > 0)
            set(ButtonState(kLeftTriggerButton));
        if (AxisDirection(SDL_GameControllerGetAxis(Controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)) > 0)
            set(ButtonState(kRightTriggerButton));
    } else {
        if (SDL_JoystickNumAxes(Joystick) >= 2) {
            dx = AxisDirection(SDL_JoystickGetAxis(Joystick, 0));
            dy = AxisDirection(SDL_JoystickGetAxis(Joystick, 1));
        }
        if (SDL_JoystickNumHats(Joystick) >= 1) {
            const Uint8 hat = SDL_JoystickGetHat(Joystick, 0);
            if (hat & SDL_HAT_LEFT) dx = -1;
            if (hat & SDL_HAT_RIGHT) dx = 1;
            if (hat & SDL_HAT_UP) dy = -1;
            if (hat & SDL_HAT_DOWN) dy = 1;
        }
        const int buttons = SDL_JoystickNumButtons(Joystick);
        for (int b = 0; b < buttons && b < 32; ++b)
            if (SDL_JoystickGetButton(Joystick, b)) set(ButtonState(b + 1));
    }
    if (dx < 0) set(isLeft);
    if (dx > 0) set(isRight);
    if (dy < 0) set(isUp);
    if (dy > 0) set(isDown);
    return s;
}

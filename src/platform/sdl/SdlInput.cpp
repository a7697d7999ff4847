/*
 * Turns SDL's keyboard, controller and joystick input into the codes, button numbers and state
 * bits the game works with. Keys go through SdlKeyToVk, which tries the keycode first and the
 * key's physical place last. TSdlJoystick holds at most one open device, either as a controller
 * with its underlying joystick or as a raw joystick alone, and a set Joystick is what marks it as
 * open. HandleEvent keeps that device current, while EventButton and States read it through the
 * same button numbering, so a press seen as an event and one seen by polling agree.
 */
#include "SdlInput.h"

#include <cstdlib>

#include "platform/Input.h"
#include "platform/VirtualKeys.h"

namespace {

// Keypad keys: the code with Num Lock on, and the one Windows gives with it off.
int KeypadVk(SDL_Keycode sym, bool numLock)
{
    // Digit is the code with Num Lock on, Cursor the one with it off. The keypad's operators and
    // Enter are left out because Num Lock does not change them; the switch in SdlKeyToVk handles
    // those.
    struct Pad { SDL_Keycode Sym; int Digit; int Cursor; };
    static constexpr Pad kPad[] = {
        {SDLK_KP_0, vkNumpad0 + 0, vkInsert}, {SDLK_KP_1, vkNumpad0 + 1, vkEnd},
        {SDLK_KP_2, vkNumpad0 + 2, vkDown},   {SDLK_KP_3, vkNumpad0 + 3, vkNext},
        {SDLK_KP_4, vkNumpad0 + 4, vkLeft},   {SDLK_KP_5, vkNumpad0 + 5, vkClear},
        {SDLK_KP_6, vkNumpad0 + 6, vkRight},  {SDLK_KP_7, vkNumpad0 + 7, vkHome},
        {SDLK_KP_8, vkNumpad0 + 8, vkUp},     {SDLK_KP_9, vkNumpad0 + 9, vkPrior},
        {SDLK_KP_PERIOD, vkDecimal, vkDelete},
    };
    for (const Pad& p : kPad)
        if (p.Sym == sym) return numLock ? p.Digit : p.Cursor;
    // 0 means the key is not in the table, and SdlKeyToVk then goes on to its other rules.
    return 0;
}

}  // namespace

int SdlKeyToVk(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod)
{
    // Windows codes for letters and digits are their ASCII characters, letters in upper case,
    // while SDL names a letter key by its lower-case character: 'c' is 2 past SDLK_a and gives 'A'
    // + 2, 'C'.
    if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + static_cast<int>(sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + static_cast<int>(sym - SDLK_0);
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return vkF1 + static_cast<int>(sym - SDLK_F1);
    // F13 to F24 need a range of their own, since SDL's codes for them do not follow on from F12.
    if (sym >= SDLK_F13 && sym <= SDLK_F24) return vkF13 + static_cast<int>(sym - SDLK_F13);
    if (int pad = KeypadVk(sym, (mod & KMOD_NUM) != 0)) return pad;

    switch (sym) {
    case SDLK_BACKSPACE: return vkBack;
    case SDLK_TAB: return vkTab;
    case SDLK_CLEAR: return vkClear;
    case SDLK_RETURN: case SDLK_RETURN2: case SDLK_KP_ENTER: return vkEnter;
    // Left and right Shift, Ctrl and Alt share one code each, so the caller cannot tell the sides
    // apart; the two GUI keys below stay separate.
    case SDLK_LSHIFT: case SDLK_RSHIFT: return vkShift;
    case SDLK_LCTRL: case SDLK_RCTRL: return vkCtrl;
    case SDLK_LALT: case SDLK_RALT: return vkAlt;
    case SDLK_PAUSE: return vkPause;
    case SDLK_CAPSLOCK: return vkCapital;
    case SDLK_ESCAPE: return vkEsc;
    case SDLK_SPACE: return vkSpace;
    case SDLK_PAGEUP: return vkPrior;
    case SDLK_PAGEDOWN: return vkNext;
    case SDLK_END: return vkEnd;
    case SDLK_HOME: return vkHome;
    case SDLK_LEFT: return vkLeft;
    case SDLK_UP: return vkUp;
    case SDLK_RIGHT: return vkRight;
    case SDLK_DOWN: return vkDown;
    case SDLK_PRINTSCREEN: return vkSnapshot;
    case SDLK_INSERT: return vkInsert;
    case SDLK_DELETE: return vkDelete;
    case SDLK_LGUI: return vkLWin;
    case SDLK_RGUI: return vkRWin;
    case SDLK_APPLICATION: return vkApps;
    case SDLK_KP_MULTIPLY: return vkMultiply;
    case SDLK_KP_PLUS: return vkAdd;
    case SDLK_KP_MINUS: return vkSubtract;
    case SDLK_KP_DIVIDE: return vkDivide;
    case SDLK_NUMLOCKCLEAR: return vkNumLock;
    case SDLK_SCROLLLOCK: return vkScroll;
    case SDLK_SEMICOLON: return vkOem1;
    case SDLK_EQUALS: return vkOemPlus;
    case SDLK_COMMA: return vkOemComma;
    case SDLK_MINUS: return vkOemMinus;
    case SDLK_PERIOD: return vkOemPeriod;
    case SDLK_SLASH: return vkOem2;
    case SDLK_BACKQUOTE: return vkOem3;
    case SDLK_LEFTBRACKET: return vkOem4;
    case SDLK_BACKSLASH: return vkOem5;
    case SDLK_RIGHTBRACKET: return vkOem6;
    case SDLK_QUOTE: return vkOem7;
    default: break;
    }
    // A layout whose letter keys give no Latin letters: fall back on the key's place.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
    // Catches digit keys whose unshifted character is something else, such as '&' on the 1 key of
    // a French layout. SDL's scan codes run 1 to 9 and then 0, so 0 needs its own test.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0) return '0';
    if (scancode == SDL_SCANCODE_NONUSBACKSLASH || scancode == SDL_SCANCODE_INTERNATIONAL1) return vkOem102;
    return 0;
}

int AxisDirection(int16_t value)
{
    constexpr int kDeadZonePercent = 50;
    constexpr int kRange = 1000;
    constexpr int kFull = 32767;
    // -32768 has no positive counterpart in 16 bits, so it is clamped to 32767 and both directions
    // have the same full travel.
    const int magnitude = value < -kFull ? kFull : std::abs(static_cast<int>(value));
    const int dead = kFull * kDeadZonePercent / 100;
    if (magnitude <= dead) return 0;
    // With dead = 16383, a magnitude of 24592 gives 8209 * 1000 / 16384 = 501 and counts as a
    // direction; 24591 gives 500 and does not. The largest product, 16384 * 1000, fits in an int.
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
// Both numbers must stay above 17, the highest ControllerButtonNumber returns, or a trigger would
// share its state with a button. Triggers are axes and send no button events, so for a controller
// they show up in States() only.
static constexpr int kRightTriggerButton = 19;

// Tries the devices in SDL's index order and keeps the first that opens; one that fails to open is
// passed over. Calling it with a device already open changes nothing.
void TSdlJoystick::OpenFirst()
{
    if (Joystick) return;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (SDL_IsGameController(i)) {
            Controller = SDL_GameControllerOpen(i);
            // This joystick belongs to the controller and must not be closed on its own; Close()
            // relies on that.
            if (Controller) Joystick = SDL_GameControllerGetJoystick(Controller);
        } else {
            Joystick = SDL_JoystickOpen(i);
        }
        if (Joystick) {
            // Device indices shift as devices come and go, so later events are matched by the
            // instance id instead.
            Instance = SDL_JoystickInstanceID(Joystick);
            return;
        }
        Controller = nullptr;
    }
}

// Closing the controller also releases its joystick, hence the else. Resetting the fields makes a
// second call harmless, as when the destructor follows an explicit Close(), and lets OpenFirst()
// search again.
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
    // A mapped device is announced both as a joystick and as a controller; the second event finds
    // Joystick set and does nothing.
    case SDL_CONTROLLERDEVICEADDED:
        OpenFirst();
        break;
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEREMOVED:
        // In removal events "which" is an instance id, and it sits at the same place in the
        // joystick and controller forms. Close() has to come first, or OpenFirst() would return at
        // once.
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
    // A controller's underlying joystick sends raw button events as well, with its own numbering,
    // so these count only when no controller is open. Raw buttons 0..31 become 1..32.
    if (!Controller && (e.type == SDL_JOYBUTTONDOWN || e.type == SDL_JOYBUTTONUP))
        return e.jbutton.which == Instance && e.jbutton.button < 32 ? e.jbutton.button + 1 : 0;
    return 0;
}

uint64_t TSdlJoystick::States() const
{
    if (!Joystick) return 0;
    uint64_t s = 0;
    // The 64-bit one matters: shifting a plain int would fail for states of 31 and up.
    auto set = [&s](int state) { s |= uint64_t(1) << state; };
    int dx = 0, dy = 0;
    if (Controller) {
        dx = AxisDirection(SDL_GameControllerGetAxis(Controller, SDL_CONTROLLER_AXIS_LEFTX));
        dy = AxisDirection(SDL_GameControllerGetAxis(Controller, SDL_CONTROLLER_AXIS_LEFTY));
        // The d-pad is read after the stick and overrides it on each axis it presses. If opposite
        // directions are both held, the later test wins: right over left, down over up.
        if (SDL_GameControllerGetButton(Controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) dx = -1;
        if (SDL_GameControllerGetButton(Controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) dx = 1;
        if (SDL_GameControllerGetButton(Controller, SDL_CONTROLLER_BUTTON_DPAD_UP)) dy = -1;
        if (SDL_GameControllerGetButton(Controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) dy = 1;
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
            const auto button = static_cast<SDL_GameControllerButton>(b);
            const int number = ControllerButtonNumber(button);
            if (number > 0 && SDL_GameControllerGetButton(Controller, button)) set(ButtonState(number));
        }
        // A trigger rests at 0 and only goes positive, so it counts as pressed from the same
        // three-quarter point as a stick.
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
        // The limit of 32 matches EventButton, so both report the same set of buttons.
        for (int b = 0; b < buttons && b < 32; ++b)
            if (SDL_JoystickGetButton(Joystick, b)) set(ButtonState(b + 1));
    }
    // The axes are independent: a diagonal sets two bits, but left and right, or up and down, are
    // never set together.
    if (dx < 0) set(isLeft);
    if (dx > 0) set(isRight);
    if (dy < 0) set(isUp);
    if (dy > 0) set(isDown);
    return s;
}

#include "Input.h"
#include "VirtualKeys.h"

namespace {

constexpr uint64_t Bit(int state) { return uint64_t(1) << state; }

// Buttons 1 to 32.
constexpr uint64_t kButtonMask = ((uint64_t(1) << 32) - 1) << isButton1;

struct TKeyAssignment {
    int Key;
    int State;
};

constexpr TKeyAssignment kKeyboard[] = {
    {vkK, isUp},    {vkUp, isUp},    {vkNumpad8, isUp},
    {vkJ, isDown},  {vkDown, isDown},  {vkNumpad2, isDown},
    {vkH, isLeft},  {vkLeft, isLeft},  {vkNumpad4, isLeft},
    {vkL, isRight}, {vkRight, isRight}, {vkNumpad6, isRight},
    {vkZ, isButton1}, {vkSpace, isButton1},
    {vkX, isButton2}, {vkEnter, isButton2},
};

}  // namespace

uint64_t TInputDevice::KeyboardStates(const TRawInput& raw)
{
    uint64_t states = 0;
    for (const TKeyAssignment& a : kKeyboard)
        if (raw.KeyHeld[a.Key]) states |= Bit(a.State);
    return states;
}

void TInputDevice::Update(const TRawInput& raw) { UpdateStates(KeyboardStates(raw) | raw.Joystick); }

void TInputDevice::UpdateStates(uint64_t r)
{
    const uint64_t pressed = r & ~Previous;
    const uint64_t released = Previous & ~r;
    // Edges only: a state taken out while held stays out until it is released and pressed again.
    States = (States | pressed) & ~released;
    Previous = r;
}

void TInputDevice::Deactivate()
{
    States = 0;
    Previous = 0;   // held keys count as fresh presses once the application is active again
}

void TInputDevice::ClearJoystickButtons()
{
    States &= ~kButtonMask;
}

// The input device's state set: keyboard assignment, joystick union and the edge rule.
#include <gtest/gtest.h>

#include "platform/Input.h"

namespace {

// Feeds hand-made raw input to the device and checks the set of states it reports, held as bits of
// a 64-bit number. KeyboardStates is a plain mapping without memory, whereas Update compares the
// input with that of the call before and changes the set only where something was pressed or
// released. That memory is why a removed state stays out while its key is held, and why Deactivate
// has to forget it.
TEST(InputDevice, KeyboardAssignment)
{
    struct Case { int key; int state; };
    for (auto c : {Case{'K', isUp}, Case{38, isUp}, Case{0x68, isUp}, Case{'J', isDown}, Case{40, isDown},
                   Case{0x62, isDown}, Case{'H', isLeft}, Case{37, isLeft}, Case{0x64, isLeft}, Case{'L', isRight},
                   Case{39, isRight}, Case{0x66, isRight}, Case{'Z', isButton1}, Case{32, isButton1},
                   Case{'X', isButton2}, Case{13, isButton2}}) {
        TRawInput raw;
        raw.KeyHeld[c.key] = true;
        // The state number is the bit position, and a fresh raw input per case means exactly one
        // bit may be set.
        EXPECT_EQ(TInputDevice::KeyboardStates(raw), uint64_t(1) << c.state) << c.key;
    }
    TRawInput others;
    // The int casts give the braced list a single element type; char and int mixed would not
    // compile. All seven keys are held together and still yield no state.
    for (int key : {int('V'), int('B'), int('C'), int('A'), 27, 19, 0x65})
        others.KeyHeld[key] = true;
    EXPECT_EQ(TInputDevice::KeyboardStates(others), 0u);
}

TEST(InputDevice, StatesChangeOnlyOnPressAndReleaseEdges)
{
    TInputDevice input;
    TRawInput raw;
    raw.KeyHeld[vkUp] = true;
    input.Update(raw);
    EXPECT_TRUE(input.Has(isUp));
    input.Remove(isUp);          // taken while held: it stays out
    input.Update(raw);
    input.Update(raw);
    EXPECT_FALSE(input.Has(isUp));
    raw.KeyHeld[vkUp] = false;     // release ...
    input.Update(raw);
    EXPECT_FALSE(input.Has(isUp));
    raw.KeyHeld[vkUp] = true;      // ... and press again
    input.Update(raw);
    EXPECT_TRUE(input.Has(isUp));
    raw.KeyHeld[vkUp] = false;
    input.Update(raw);
    EXPECT_FALSE(input.Has(isUp));
}

TEST(InputDevice, KeyboardAndJoystickCombine)
{
    TInputDevice input;
    TRawInput raw;
    // The joystick arrives as ready-made state bits, numbered like the keyboard's result, so the
    // two can be merged directly.
    raw.Joystick = (uint64_t(1) << isLeft) | (uint64_t(1) << ButtonState(3));
    raw.KeyHeld[vkSpace] = true;
    input.Update(raw);
    EXPECT_TRUE(input.Has(isLeft));
    EXPECT_TRUE(input.Has(isButton3));
    EXPECT_TRUE(input.Has(isButton1));
    // Left is also held on the keyboard: letting go of the stick alone keeps it in R, so it stays.
    raw.KeyHeld[static_cast<unsigned char>('H')] = true;
    input.Update(raw);
    raw.Joystick = 0;
    input.Update(raw);
    EXPECT_TRUE(input.Has(isLeft));
    EXPECT_FALSE(input.Has(isButton3));
    // Button 32 is state 35, so the bits of all tested buttons fit into 64.
    EXPECT_EQ(ButtonState(32), 35);
}

TEST(InputDevice, DeactivateEmptiesTheSetAndHeldKeysCountAsNewPresses)
{
    TInputDevice input;
    TRawInput raw;
    raw.KeyHeld[static_cast<unsigned char>('Z')] = true;
    input.Update(raw);
    // Taken out on purpose: under the edge rule alone the held key would not come back, so its
    // return below proves that Deactivate also forgot what was held.
    input.Remove(isButton1);
    input.Deactivate();
    EXPECT_EQ(input.StateSet(), 0u);
    input.Update(raw);
    EXPECT_TRUE(input.Has(isButton1));
}

TEST(InputDevice, ClearJoystickButtonsKeepsDirections)
{
    TInputDevice input;
    TRawInput raw;
    // One direction and two buttons, the second of them far up in the bit range, so clearing must
    // cover more than the first few buttons.
    raw.Joystick = (uint64_t(1) << isUp) | (uint64_t(1) << isButton2) | (uint64_t(1) << ButtonState(32));
    input.Update(raw);
    input.ClearJoystickButtons();
    EXPECT_EQ(input.StateSet(), uint64_t(1) << isUp);
    input.Update(raw);   // still held: no new press
    EXPECT_EQ(input.StateSet(), uint64_t(1) << isUp);
}

}  // namespace

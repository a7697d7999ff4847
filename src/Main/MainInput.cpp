// Keys, the joystick mapping and the pause.
#include "Main/MainForm.h"
#include "Main/MainTexts.h"
#include "SpriteClasses/Player.h"
#include "platform/VirtualKeys.h"

namespace {

bool IsControlKey(int key)
{
    switch (key) {
    case vkSpace: case vkLeft: case vkUp: case vkRight: case vkDown: case vkB: case vkC: case vkV: return true;
    default: return false;
    }
}

void Control(int key, bool pressed)
{
    if (ControlsActive && PlayerSprite) PlayerControl(PlayerSprite, key, pressed);
}

}  // namespace

void TMainForm::FormKeyDown(int key, TShiftState shift)
{
    if (Playing()) {
        Guarded([&] { PlaybackKey(key); });
        return;
    }
    Replays.Recorder.Key(true, key, shift.Shift, shift.Ctrl, shift.Alt);
    GameKeyDown(key, shift);
}

void TMainForm::FormKeyUp(int key, TShiftState shift)
{
    if (Playing()) return;
    Replays.Recorder.Key(false, key, shift.Shift, shift.Ctrl, shift.Alt);
    GameKeyUp(key, shift);
}

void TMainForm::GameKeyDown(int key, TShiftState shift)
{
    Guarded([&] {
        if (BriefingKey(key, shift, true)) return;
        // Several of these may act on one key.
        if (IsControlKey(key)) Control(key, true);
        if ((Scene == scMission && key == vkPause) || key == vkP) GamePauseClick();
        if (key == vkM) WideMapVisible = !WideMapVisible;
        if (key == vkF) {
            WingmanSignal = !WingmanSignal;
            HQMessage = WingmanSignal ? MainTexts().FollowMe : MainTexts().Scatter;
            HQMessageAge = 0;
        }
        if (key == vkEsc && Scene == scMission) {
            Replays.EscAborted = true;
            NextScene = scFailure;
            FadeScreen({0, 0, 0}, 1000);
            Backend.Clock().Sleep(200);
        }
        if (shift.Alt && key == vkF7) {
            FixedTimeStep = !FixedTimeStep;
            DXTimer.SetInterval(FixedTimeStep ? 16 : 0);
        }
        if (shift.Alt && key == vkEnter) SetFullScreen(!DXDraw.FullScreenOption());
    });
}

void TMainForm::GameKeyUp(int key, TShiftState shift)
{
    Guarded([&] {
        BriefingKey(key, shift, false);
        // kept: only turning and gun fire have a release; the others act once per press
        if (key == vkSpace || key == vkLeft || key == vkRight) Control(key, false);
    });
}

void TMainForm::MapInputToPlayer()
{
    TInputDevice& in = DXInput;
    Control(vkLeft, in.Has(isLeft));
    Control(vkRight, in.Has(isRight));
    if (in.Has(isUp)) Control(vkUp, true);
    if (in.Has(isDown)) Control(vkDown, true);
    Control(vkSpace, in.Has(isButton1));
    if (in.Has(isButton2)) Control(vkV, true);
    if (in.Has(isButton3)) Control(vkB, true);
    if (in.Has(isButton4)) Control(vkC, true);
    // One action per press: the device sets these again only after a release.
    in.Remove(isUp);
    in.Remove(isDown);
    in.Remove(isButton2);
    in.Remove(isButton3);
    in.Remove(isButton4);
}

// kept: outside the mission only the mark changes; a mark left on stops the next mission after
// its fifth frame.
void TMainForm::GamePauseClick()
{
    GamePause->Checked = !GamePause->Checked;
    if (!GamePause->Checked) {
        GamePause->Tag = 0;
        DXTimer.SetEnabled(true);
    }
}

// The per-frame half of the pause: five more frames showing the mark, then the timer stops.
void TMainForm::DrawPauseMark()
{
    if (GamePause->Tag > 3) DXTimer.SetEnabled(false);
    if (GamePause->Checked) {
        static const TFontSpec font{MainTexts().FormFace, 55};
        DXDraw.BackBuffer().TextOut(220, 200, ShownText(MainTexts().Paused), font, ColorYellow);
        ++GamePause->Tag;
    }
}

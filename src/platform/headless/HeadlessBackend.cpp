/*
 * Drives a form by direct calls in place of a system message loop: key and pad calls update Raw
 * for polling and raise the form's events, while Idle moves the simulated clock and then lets the
 * frame timer run. Attach must come first, because without a form no event is raised, no frame
 * runs and menu clicks return false.
 */
#include "Headless.h"

#include "platform/Fonts.h"
#include "platform/Paths.h"

THeadlessBackend::THeadlessBackend(const std::string& exeDir) : Dir(exeDir)
{
    // An empty folder is replaced first because back() needs at least one character; "game"
    // becomes "game/" and DataDir "game/userdata/".
    if (Dir.empty()) Dir = "./";
    if (Dir.back() != '/') Dir += '/';
    DataDir = Dir + "userdata/";
    DialogsDev.SetLanguage(&Translation);
    // Fonts shipped beside the program first, then the system's (no font service is asked).
    std::vector<std::string> fonts = {TFontFolders::BundledFolder(FileNameToUtf8(Dir))};
    for (std::string& folder : TFontFolders::SystemFolders()) fonts.push_back(std::move(folder));
    DisplayDev.Text().SetFontLocator(std::make_unique<TFontFolders>(std::move(fonts)));
}

void THeadlessBackend::Attach(TFormHost& form)
{
    Form = &form;
    form.Timer().SetClock(&ClockDev);
}

void THeadlessBackend::SetActive(bool active)
{
    if (Form) Form->Timer().SetAppActive(active);
}

void THeadlessBackend::KeyDown(int physicalVk, bool alt, bool ctrl)
{
    const int vk = GameKey(physicalVk);
    if (vk <= 0) return;
    // Set before the event, so a handler that polls Raw already sees the key held.
    if (CountsAsHeld(vk, alt)) Raw.KeyHeld[vk] = true;
    if (Form) Form->FormKeyDown(vk, TShiftState{false, ctrl, alt});
}

void THeadlessBackend::KeyUp(int physicalVk)
{
    const int vk = GameKey(physicalVk);
    if (vk <= 0) return;
    Raw.KeyHeld[vk] = false;
    if (Form) Form->FormKeyUp(vk, TShiftState{});
}

void THeadlessBackend::PadButton(int physicalButton, bool down)
{
    const uint64_t bit = uint64_t(1) << ButtonState(physicalButton);
    PadHeld = down ? (PadHeld | bit) : (PadHeld & ~bit);
    // Computed anew from all held physical buttons, so releasing one keeps what the others
    // contribute.
    Raw.Joystick = KeyBindings.PadStates(PadHeld);
    const TKeyMap::TPadTarget target = KeyBindings.Pad(physicalButton);
    if (!Form) return;
    // A button bound to a key acts as that key; otherwise states from isButton1 on are reported
    // counting from 1, so isButton1 + 2 arrives as 3.
    if (target.Key > 0 && target.Key < TKeyMap::kKeys) {
        Raw.KeyHeld[target.Key] = down;
        if (down) Form->FormKeyDown(target.Key, TShiftState{});
        else Form->FormKeyUp(target.Key, TShiftState{});
    } else if (target.State >= isButton1) {
        Form->FormPadButton(target.State - isButton1 + 1, down);
    }
}

bool THeadlessBackend::Idle(uint32_t stepMs)
{
    ClockDev.Advance(stepMs);
    if (!Form) return false;
    TFrameTimer& timer = Form->Timer();
    const uint64_t before = timer.Frames();
    timer.Idle(ClockDev.GetTickCount());
    // The timer may let a pass go by without a frame, so its frame counter tells whether one ran.
    return timer.Frames() != before;
}

void THeadlessBackend::RunFrames(int frames, uint32_t stepMs)
{
    if (!Form) return;
    int ran = 0;
    while (ran < frames && !IsTerminated && !WindowDev.CloseRequested) {
        const TFrameTimer& timer = Form->Timer();
        // Nothing but an event could start a stopped timer, and no event comes while we loop.
        if (!timer.Enabled() || !timer.AppActive()) break;
        // Only passes that ran a frame count, so the clock may advance by more than frames *
        // stepMs.
        if (Idle(stepMs)) ++ran;
    }
}

bool THeadlessBackend::ClickMenu(const std::string& itemName)
{
    if (!Form) return false;
    TMainMenu& menu = Form->Menu();
    for (auto& title : menu.Items) {
        TMenuItem* item = title->FindItem(itemName);
        if (!item) continue;
        // OnOpen runs before Enabled is read, as it may change it; the item found above must
        // survive that call.
        if (title->OnOpen) title->OnOpen();
        if (!item->Enabled) return false;
        if (item->OnClick) item->OnClick();
        return true;
    }
    return false;
}

void THeadlessBackend::Run(TFormHost& form)
{
    // Attached before FormShown, so the timer already uses the simulated clock when the form
    // starts.
    Attach(form);
    form.FormShown();
    while (!IsTerminated && !WindowDev.CloseRequested) {
        const TFrameTimer& timer = form.Timer();
        if (!timer.Enabled() || !timer.AppActive()) break;   // nothing could ever run again
        Idle(16);
    }
    form.FormClose();
    form.FormDestroy();
}

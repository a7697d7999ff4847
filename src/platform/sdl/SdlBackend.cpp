#include "SdlBackend.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "SdlBrowser.h"
#include "SdlDesktop.h"
#include "SdlEntry.h"
#include "SdlFonts.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace {

// While nothing runs the loop sleeps until an event comes, at most this long (tooltips and other
// timed widgets need a pass now and then); a little after a change, so the widgets settle.
constexpr uint32_t kIdleWaitMs = 50;
constexpr uint32_t kSettleWaitMs = 16;

std::unique_ptr<TFontLocator> DesktopFonts(const std::string& exeDirUtf8)
{
    if (BrowserBuild()) return std::make_unique<TBrowserFonts>();
    return std::make_unique<TDesktopFonts>(exeDirUtf8);
}

// Gives the display the desktop's fonts, and returns the file of the face of the form's widgets.
std::string UseDesktopFonts(TDisplay& display, std::unique_ptr<TFontLocator> fonts)
{
    display.Text().SetFontLocator(std::move(fonts));
    return display.Text().FontFileFor(Sjis(u8"ＭＳ Ｐゴシック"));
}

// The folder the program was started from (UTF-8, trailing '/').
std::string ProgramDir()
{
    std::string dir = "./";
    if (char* base = SDL_GetBasePath()) {
        dir = base;
        SDL_free(base);
    }
    // Windows' base path ends with a backslash: no second separator after it.
    if (dir.empty() || (dir.back() != '/' && dir.back() != '\\')) dir += '/';
    return dir;
}

// Drivers without a notion of focus: their one window counts as active once shown.
bool DriverWithoutFocus()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

}  // namespace

TSdlBackend::TLibrary::TLibrary()
{
    SDL_SetMainReady();   // the program's own main() starts us; it includes no SDL
    // The name the sound server and the desktop show for us.
    SDL_SetHint(SDL_HINT_APP_NAME, reinterpret_cast<const char*>(u8"雲翼記 「モヴラク作戦」"));
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
        throw EGameError(std::string("SDL_Init: ") + SDL_GetError());
    // Without controller support the game still runs on the keyboard.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

TSdlBackend::TLibrary::~TLibrary()
{
    SDL_Quit();
}

TSdlBackend::TSdlBackend()
    // Made at its final size, with the menu bar: no resize before the first picture.
    : Fonts(DesktopFonts(ExeDirUtf8())),
      WindowDev(TSdlVideo::kGameWidth, TSdlVideo::kGameHeight + TSdlGui::kMenuBarHeight),
      VideoDev(WindowDev),
      DisplayDev(VideoDev),
      GuiDev(VideoDev, WindowDev.Handle(), UseDesktopFonts(DisplayDev, std::move(Fonts)))
{
    VideoDev.SetMenuHeight(GuiDev.MenuBarHeight());
    WindowDev.SetClientSize(VideoDev.ScaledClientWidth(), VideoDev.ScaledClientHeight());
    SDL_SetWindowPosition(WindowDev.Handle(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    DisplayDev.SetGui(&GuiDev);
    // A frame that opens or fills the panel or the menu (the start scene opening the briefing)
    // shows them in its own picture, not one frame later.
    DisplayDev.SetBeforePresent([this] {
        if (Form && !InModal() && !(WidgetState() == BuiltFor)) BuildWidgets(nullptr, nullptr);
    });
    GuiDev.SetTranslation(&Translation);
    DialogsDev.SetLanguage(&Translation);
    // Text input (and with it an input method) only while a box with a text field is open, so an
    // input method never takes the game's keys.
    SDL_StopTextInput();
    Joystick.OpenFirst();
    // The one try at start-up; a failure is logged once when the message loop starts (or by the
    // form's Initialize), and a device that appears later is opened then.
    WavesDev.TryOpen();
}

TSdlBackend::~TSdlBackend()
{
    DisplayDev.SetBeforePresent(nullptr);
    DisplayDev.SetGui(nullptr);
}

const TRawInput& TSdlBackend::RawInput()
{
    Raw.Joystick = Active ? KeyBindings.PadStates(Joystick.States()) : 0;
    return Raw;
}

void TSdlBackend::ClearJoystickButtons()
{
    // Nothing to do here beyond the input device's own clearing: the raw state is read afresh at
    // every update and the device's edge rule keeps a held button out until it is pressed again.
}

std::string TSdlBackend::ExeDirUtf8() const
{
    if (BrowserBuild()) return BrowserGameDir();
    return GameFolder(ProgramDir());
}

bool TSdlBackend::WritesToUserData() const
{
    if (BrowserBuild()) return true;   // the page's game folder holds only what it shipped
    bool installed = false;
    GameFolder(ProgramDir(), &installed);
    return installed;
}

std::string TSdlBackend::ExeDir()
{
    return FileNameForGame(ExeDirUtf8());
}

std::string TSdlBackend::UserDataDir()
{
    if (BrowserBuild()) return FileNameForGame(BrowserSaveDir());
    const std::string dir = UserFolderUtf8();
    if (dir.empty()) return ExeDir();
    return FileNameForGame(dir);
}

bool TSdlBackend::EndsWithoutClose() const
{
    return BrowserBuild();
}

// The largest whole factor of 640 x 480 whose window fits the desktop's usable area, at most 2.
int TSdlBackend::FittingScale() const
{
    constexpr int kFirstRunLimit = 2;
    constexpr int kFrameAllowance = 40;    // the window manager's title bar and borders
    SDL_Rect usable{};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(WindowDev.Handle()));
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return 1;
    int scale = kFirstRunLimit;
    while (scale > 1 && (TSdlVideo::kGameWidth * scale > usable.w ||
                         VideoDev.WindowClientHeight() * scale + kFrameAllowance > usable.h))
        --scale;
    return scale;
}

void TSdlBackend::ApplyOptions(const TPlatformOptions& options)
{
    Applied = options;
    VideoDev.SetWindowScale(options.WindowScale > 0 ? options.WindowScale : FittingScale());
    VideoDev.SetAspectScaling(options.FullScreenAspect);
    if (!AppliedOnce || options.VSync != VSyncOn) VideoDev.SetVSync(options.VSync);
    VSyncOn = options.VSync;
    AppliedOnce = true;
    WavesDev.SetVolume(options.SoundVolume);
    MusicDev.SetVolume(options.MusicVolume);
}

void TSdlBackend::ShowWindow()
{
    if (WindowDev.Shown()) return;
    WindowDev.Show();
    if (DriverWithoutFocus()) {
        // Its window never gets the focus; SDL would drop the joystick's input without it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        SetActive(true);
    } else if ((SDL_GetWindowFlags(WindowDev.Handle()) & SDL_WINDOW_INPUT_FOCUS) != 0) {
        SetActive(true);
    }
}

void TSdlBackend::SetActive(bool active)
{
    if (active == Active) return;
    Active = active;
    if (!active) std::fill(std::begin(Raw.KeyHeld), std::end(Raw.KeyHeld), false);
    AltAlone = false;
    if (Form) Guarded([&] { Form->Timer().SetAppActive(active); });
}

// mended: frames stop while a box or a menu is open, and the first frame after it would otherwise
// move the world by all the time it stood open; that time is no game time, as the timer already
// treats the time the application was inactive.
void TSdlBackend::RestartLag()
{
    if (Form && Form->Timer().Enabled()) Form->Timer().SetEnabled(true);
}

void TSdlBackend::ReportError(const std::exception& error)
{
    try {
        if (Form) {
            Form->LogError(error);
            return;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "movrak: %s\n", e.what());
    }
    std::fprintf(stderr, "movrak: %s\n", FileNameToUtf8(Translation.ShownError(error)).c_str());
}

void TSdlBackend::Guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        ReportError(e);
    }
}

void TSdlBackend::PumpEvents(bool modal)
{
    GuiDev.BeginEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e, modal);
}

void TSdlBackend::HandleEvent(const SDL_Event& e, bool modal)
{
    GuiDev.ProcessEvent(e);
    switch (e.type) {
    case SDL_QUIT:
        QuitRequested = true;
        break;
    case SDL_WINDOWEVENT:
        if (e.window.windowID != SDL_GetWindowID(WindowDev.Handle())) break;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetActive(true);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetActive(false);
        else if (e.window.event == SDL_WINDOWEVENT_CLOSE) QuitRequested = true;
        else VideoDev.Invalidate();   // shown, exposed, moved, resized, restored: paint it again
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        VideoDev.Invalidate();
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        HandleKey(e.key, modal);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        if (const int button = Joystick.EventButton(e))
            HandlePadButton(button, e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_JOYBUTTONDOWN, modal);
        break;
    case SDL_AUDIODEVICEADDED:
    case SDL_AUDIODEVICEREMOVED:
        WavesDev.HandleDeviceEvent(e.adevice);
        break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        Joystick.HandleEvent(e);
        break;
    default:
        break;
    }
}

void TSdlBackend::HandleKey(const SDL_KeyboardEvent& key, bool modal)
{
    const int physical = SdlKeyToVk(key.keysym.sym, key.keysym.scancode, key.keysym.mod);
    if (physical <= 0 || physical > 255) return;
    const bool down = key.type == SDL_KEYDOWN;
    // The menus and boxes read the keys as they are; the game only through the bindings.
    const int vk = GameKey(physical);
    if (vk > 0 && (!down || CountsAsHeld(vk, (key.keysym.mod & KMOD_ALT) != 0))) Raw.KeyHeld[vk] = down;
    if (modal || !Form) return;
    // A lone Alt (pressed and released with no other key) or F10 opens the menu bar.
    if (physical == vkAlt) {
        if (down && !key.repeat) AltAlone = true;
        else if (!down && AltAlone && !GuiDev.MenuOpen() && !FormWindowOpen()) OpenMenuBar = true;
    } else if (down) {
        AltAlone = false;
    }
    if (GuiDev.MenuOpen()) {
        // An open menu takes the keyboard, as the menu loop does; Esc closes it.
        if (down && physical == vkEsc) CloseMenus = true;
        return;
    }
    if (TFormWindow* window = TopFormWindow()) {
        // A window of the form takes the keyboard: a key field that waits gets the key itself,
        // Esc closes the window, the rest is the widgets' (arrows, Tab, Enter, Space).
        if (!down || key.repeat) return;
        if (window->ListeningField()) Guarded([&] { window->PressKey(physical, 0); });
        else if (physical == vkEsc) Guarded([&] { window->Close(); });
        return;
    }
    if (GuiDev.WantsTextInput()) return;
    const TShiftState shift{(key.keysym.mod & KMOD_SHIFT) != 0, (key.keysym.mod & KMOD_CTRL) != 0,
                            (key.keysym.mod & KMOD_ALT) != 0};
    if (!down) {
        if (vk > 0) Guarded([&] { Form->FormKeyUp(vk, shift); });
        return;
    }
    if (physical == vkF10 && !shift.Alt && !shift.Ctrl && !shift.Shift && VideoDev.MenuShown()) {
        OpenMenuBar = true;
        return;
    }
    // A menu short-cut is looked up before the key is dispatched (as the Windows menu does) and
    // takes the key; a disabled item's short-cut leaves the key to the form. Short-cuts are the
    // program's keys, not the game's: they are found by the key as it is.
    if (!shift.Alt && !shift.Shift) {
        TMenuItem* item = Form->Menu().FindShortCut(physical, shift.Ctrl);
        if (item && item->Enabled) {
            if (item->OnClick) Guarded(item->OnClick);
            return;
        }
    }
    if (vk > 0) KeyDownToForm(vk, shift, key.repeat != 0);   // auto-repeat presses too
}

// The question before Esc aborts a mission lives here, in the window's front end only: the form
// gets the Esc when the player answers はい, exactly as it would have got it at once.
void TSdlBackend::KeyDownToForm(int vk, TShiftState shift, bool repeat)
{
    const TQuestion* question = vk == vkEsc ? Form->EscQuestion() : nullptr;
    if (!question) {
        Guarded([&] { Form->FormKeyDown(vk, shift); });
        return;
    }
    if (repeat) return;
    if (Ask(*question)) Guarded([&] { Form->FormKeyDown(vk, shift); });
}

bool TSdlBackend::FormWindowOpen()
{
    return TopFormWindow() != nullptr;
}

TFormWindow* TSdlBackend::TopFormWindow()
{
    if (!Form) return nullptr;
    TFormWindow* top = nullptr;
    for (TFormWindow* w : Form->Windows())
        if (w->Visible) top = w;
    return top;
}

// A pad button bound to an action the game has only as a key sends that key's events.
void TSdlBackend::HandlePadButton(int button, bool down, bool modal)
{
    const TKeyMap::TPadTarget target = KeyBindings.Pad(button);
    const int vk = target.Key;
    if (vk > 0 && vk < TKeyMap::kKeys) Raw.KeyHeld[vk] = down;
    if (modal || !Form || GuiDev.MenuOpen() || !Active) return;
    if (TFormWindow* window = TopFormWindow()) {
        // The pad moves through the window's widgets; a key field that waits takes the button.
        if (down && window->ListeningField()) Guarded([&] { window->PressKey(0, button); });
        return;
    }
    // The pad's Back button, while no action is bound to it, opens the menu bar.
    constexpr int kPadBack = 7;
    if (button == kPadBack && down && vk == 0 && target.State == ButtonState(kPadBack) && VideoDev.MenuShown()) {
        OpenMenuBar = true;
        return;
    }
    if (vk > 0 && vk < TKeyMap::kKeys) {
        if (down) KeyDownToForm(vk, TShiftState{}, false);
        else Guarded([&] { Form->FormKeyUp(vk, TShiftState{}); });
    } else if (target.State >= isButton1) {
        Guarded([&] { Form->FormPadButton(target.State - isButton1 + 1, down); });
    }
}

TSdlBackend::TWidgetState TSdlBackend::WidgetState() const
{
    if (!Form) return {};
    const TPanelModel& panel = Form->Panel();
    return TWidgetState{panel.Visible, Form->Menu().Visible, panel.MissionMemoVersion, panel.PaintBoxVersion};
}

void TSdlBackend::BuildWidgets(const std::function<bool()>* drawBox, bool* boxOpen)
{
    VideoDev.SetMenuWanted(Form && Form->Menu().Visible);
    if (Form) {
        GuiDev.NoteModelTexts(Form->Menu(), Form->Panel());
        BuiltFor = WidgetState();
    }
    // A frame that met new glyphs is built once more with them (a box's is not: its texts are
    // noted before it opens), so no picture shows a missing glyph.
    for (int build = 0; build < 2; ++build) {
        GuiDev.SetNavigation(drawBox || GuiDev.MenuOpen() || OpenMenuBar || FormWindowOpen());
        GuiDev.BeginFrame();
        if (CloseMenus) {
            ImGui::ClosePopupsExceptModals();
            CloseMenus = false;
        }
        if (Form) {
            if (VideoDev.MenuShown()) GuiDev.DrawMenuBar(Form->Menu(), OpenMenuBar);
            if (Form->Panel().Visible) GuiDev.DrawPanel(Form->Panel(), VideoDev.GameTop());
            for (TFormWindow* w : Form->Windows()) {
                if (w->Visible) GuiDev.DrawFormWindow(*w);
                else GuiDev.WindowHidden(*w);
            }
        }
        if (drawBox) *boxOpen = (*drawBox)();
        if (!GuiDev.EndFrame() || drawBox) break;
    }
    OpenMenuBar = false;
    UpdateCursor();
}

void TSdlBackend::UpdateCursor()
{
    bool show = true;
    if (WindowDev.CursorHiddenOverGame() && !InModal() && !GuiDev.MouseOverWidgets()) {
        if (VideoDev.FullScreen()) {
            show = false;
        } else {
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            float tx = 0, ty = 0;
            if (SDL_GetMouseFocus() == WindowDev.Handle() && VideoDev.WindowToTarget(mx, my, tx, ty) &&
                ty >= static_cast<float>(VideoDev.GameTop()))
                show = false;
        }
    }
    if (static_cast<int>(show) != CursorShown) {
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
        CursorShown = show;
    }
}

void TSdlBackend::RunActions()
{
    for (auto& action : GuiDev.TakeActions()) {
        Guarded(action);
        if (IsTerminated || QuitRequested || WindowDev.CloseWanted()) break;
    }
}

void TSdlBackend::RunModal(const std::function<bool()>& drawBox)
{
    ShowWindow();
    if (ModalDepth++ == 0) SDL_StartTextInput();
    bool open = true;
    // A quit request closes the box; the main loop then closes the window.
    for (int pass = 0; open && !QuitRequested; ++pass) {
        if (OnModalPass) OnModalPass(pass);
        PumpEvents(true);
        BuildWidgets(&drawBox, &open);
        const bool shown = DisplayDev.PresentAgain();
        if (open) SDL_WaitEventTimeout(nullptr, static_cast<int>(shown ? kSettleWaitMs : kIdleWaitMs));
    }
    if (--ModalDepth == 0) SDL_StopTextInput();
    // The lists drawn last hold the box: build them once more without it.
    BuildWidgets(nullptr, nullptr);
    RestartLag();
}

void TSdlBackend::PumpOnce()
{
    PumpEvents(false);
    BuildWidgets(nullptr, nullptr);
    RunActions();
    DisplayDev.PresentAgain();
}

void TSdlBackend::PumpOnce(TFormHost& form)
{
    TFormHost* before = Form;
    Form = &form;
    PumpOnce();
    Form = before;
}

void TSdlBackend::Run(TFormHost& form)
{
    Form = &form;
    // Game frames run on the game's own 60 Hz clock, whatever the display's refresh rate.
    form.Timer().SetGameClock(true);
    // A sound device that could not be opened is reported to the form's error log once, unless
    // the form's start-up initialised the sound itself.
    if (!WavesDev.InitializeCalled()) Guarded([&] { WavesDev.Initialize(); });
    ShowWindow();
    Guarded([&] { form.FormShown(); });
    if (Active) Guarded([&] { form.Timer().SetAppActive(true); });
    while (!IsTerminated) {
        PumpEvents(false);
        if (QuitRequested || WindowDev.CloseWanted()) {
            Guarded([&] { form.FormClose(); });
            break;
        }
        BuildWidgets(nullptr, nullptr);
        RunActions();
        Guarded([&] { ShellDev.PollOpened(); });
        // The browser leaves full screen by itself (its Esc) without asking the program.
        if (BrowserBuild() && WindowDev.FullScreen() && (SDL_GetWindowFlags(WindowDev.Handle()) & SDL_WINDOW_FULLSCREEN) == 0)
            Guarded([&] { form.FormFullScreenLeft(); });
        if (BrowserBuild() && PageTextsLanguage != Translation.Generation()) {
            PageTextsLanguage = Translation.Generation();
            BrowserPageTexts(Translation);
        }
        if (IsTerminated || QuitRequested || WindowDev.CloseWanted()) continue;

        // An open menu holds the frames, as the menu loop of a window does.
        // A window of the form holds them too (the game stands still while the player reads or sets).
        const bool holding = GuiDev.MenuOpen() || FormWindowOpen();
        if (MenuWasOpen && !holding) RestartLag();
        MenuWasOpen = holding;
        const uint64_t frames = form.Timer().Frames();
        // The first frame opens the briefing: it runs as soon as the application is active, not a
        // slice later, and its present is the window's first picture.
        if (!MenuWasOpen)
            Guarded([&] {
                if (form.Timer().Frames() == 0)
                    form.Timer().RunNow(SDL_GetTicks());
                else
                    form.Timer().Idle(SDL_GetTicks());
            });
        if (form.Timer().Frames() != frames) continue;   // a frame ran and presented what changed

        // No frame ran: show what changed in the widgets, then sleep until the next frame is due
        // or an event comes. mended: an unchanged picture is not presented again and again, and
        // nothing spins while waiting.
        bool shown = false;
        // Before the first game frame (due within one slice) there is nothing to show but an empty
        // window: the first picture is that frame's.
        const bool firstFrameComing =
            form.Timer().Enabled() && form.Timer().AppActive() && form.Timer().Frames() == 0;
        if (!WindowDev.Minimized() && !firstFrameComing) shown = DisplayDev.PresentAgain();
        uint32_t wait = shown ? kSettleWaitMs : kIdleWaitMs;
        if (form.Timer().Enabled() && form.Timer().AppActive() && !MenuWasOpen)
            wait = std::min(wait, form.Timer().TimeToNext(SDL_GetTicks()));
        if (wait > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(wait));
    }
    Guarded([&] { form.FormDestroy(); });
    Form = nullptr;
    BrowserProgramEnded();   // a page would otherwise show the last picture for ever
}

std::unique_ptr<TBackend> CreateSdlBackend()
{
    return std::make_unique<TSdlBackend>();
}

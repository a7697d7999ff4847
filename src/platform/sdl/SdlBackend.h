// The real back end: SDL2 for the window, the renderer, events, keyboard, controller and timing,
// SDL_mixer for the waves, Dear ImGui for the menu bar, the briefing panel and the dialogs.
//
// File names handed to the game (ExeDir, UserDataDir, the open dialog's FileName) are CP932;
// see platform/Paths.h for how they map to the UTF-8 names of the file system.
#pragma once

#include <functional>
#include <string>

#include "SdlDialogs.h"
#include "SdlDisplay.h"
#include "SdlGui.h"
#include "SdlInput.h"
#include "SdlLanguage.h"
#include "SdlSystem.h"
#include "SdlVideo.h"
#include "SdlWaves.h"
#include "SdlWindow.h"
#include "platform/Backend.h"

class TSdlBackend : public TBackend {
public:
    // Initialises SDL (video, events, game controllers; sound is opened on its own and may fail)
    // and makes the hidden window. Raises EGameError when there is no display to show it on.
    TSdlBackend();
    ~TSdlBackend() override;
    TSdlBackend(const TSdlBackend&) = delete;
    TSdlBackend& operator=(const TSdlBackend&) = delete;

    TDisplay& Display() override { return DisplayDev; }
    TWindow& Window() override { return WindowDev; }
    TWaveList& Waves() override { return WavesDev; }
    TMusic& Music() override { return MusicDev; }
    TClock& Clock() override { return ClockDev; }
    TShell& Shell() override { return ShellDev; }
    TDialogs& Dialogs() override { return DialogsDev; }
    const TRawInput& RawInput() override;
    std::string SystemLanguage() const override { return DesktopLanguage(); }
    void ClearJoystickButtons() override;
    std::string ExeDir() override;
    std::string UserDataDir() override;
    bool WritesToUserData() const override;
    void Run(TFormHost& form) override;
    bool EndsWithoutClose() const override;
    void Terminate() override { IsTerminated = true; }
    void ApplyOptions(const TPlatformOptions& options) override;
    int CurrentWindowScale() const override { return VideoDev.WindowScale(); }
    bool Terminated() const override { return IsTerminated; }

    // The application's title (CP932); message boxes without a caption show it.
    void SetApplicationTitle(const std::string& cp932) override { Title = cp932; }
    const std::string& ApplicationTitle() const { return Title; }
    void ShowWindow() override;

    // A nested loop for a modal box: drawBox builds the box's widgets each pass and returns
    // false once the box is done. Frames and the form's keys stop meanwhile.
    void RunModal(const std::function<bool()>& drawBox);
    bool InModal() const { return ModalDepth > 0; }
    // A modal question with はい / いいえ (SdlQuestion.cpp); true for はい.
    bool Ask(const TQuestion& question);
    // Runs at the start of every pass of a modal loop with the pass number (tests feed events here).
    std::function<void(int pass)> OnModalPass;

    // The executable's folder as the file system names it (UTF-8, trailing '/'): the program's own
    // folder, or the installed data for an installed program (see GameFolder).
    std::string ExeDirUtf8() const;
    TSdlGui& Gui() { return GuiDev; }
    TSdlVideo& Video() { return VideoDev; }
    TSdlWaves& SdlWaves() { return WavesDev; }

    // One pass of the message loop without a form's timer: events, widgets, a present (tests).
    void PumpOnce();
    // The same for a form that no message loop runs (tests of its windows and menus).
    void PumpOnce(TFormHost& form);

private:
    struct TLibrary {
        TLibrary();
        ~TLibrary();
    };
    void PumpEvents(bool modal);
    void HandleEvent(const SDL_Event& e, bool modal);
    void HandleKey(const SDL_KeyboardEvent& key, bool modal);
    void HandlePadButton(int button, bool down, bool modal);
    void KeyDownToForm(int vk, TShiftState shift, bool repeat);
    bool FormWindowOpen();
    TFormWindow* TopFormWindow();
    void BuildWidgets(const std::function<bool()>* drawBox, bool* boxOpen);
    void RunActions();
    void UpdateCursor();
    void SetActive(bool active);
    void RestartLag();
    // Runs a handler of the form; an error it raises goes to the form's error log.
    void Guarded(const std::function<void()>& handler);
    void ReportError(const std::exception& error);

    TLibrary Library;
    // Made before the window, so that looking up the desktop's fonts overlaps its making; handed
    // to the display's text renderer once that exists.
    std::unique_ptr<TFontLocator> Fonts;
    TSdlWindow WindowDev;
    TSdlVideo VideoDev;
    TSdlDisplay DisplayDev;
    TSdlGui GuiDev;
    TSdlDialogs DialogsDev{*this};
    TSdlWaves WavesDev;
    TSdlMusic MusicDev{WavesDev};
    TSdlClock ClockDev;
    TSdlShell ShellDev;
    TSdlJoystick Joystick;
    TRawInput Raw;

    TFormHost* Form = nullptr;
    std::string Title;
    bool IsTerminated = false;
    bool QuitRequested = false;     // the window's close box (or a quit signal)
    bool Active = false;
    bool CloseMenus = false;
    bool MenuWasOpen = false;
    // What of the panel and the menu the widgets were last built for.
    struct TWidgetState {
        bool Panel = false;
        bool Menu = false;
        int Memo = 0;
        int Picture = 0;
        bool operator==(const TWidgetState&) const = default;
    };
    TWidgetState WidgetState() const;
    TWidgetState BuiltFor;
    uint32_t PageTextsLanguage = UINT32_MAX;   // the language the page's texts were handed over in
    int FittingScale() const;
    bool AppliedOnce = false;
    bool VSyncOn = true;
    bool AltAlone = false;          // Alt is down and no other key came since
    bool OpenMenuBar = false;       // F10 or a lone Alt: the next build opens the first menu
    int ModalDepth = 0;
    int CursorShown = -1;
};

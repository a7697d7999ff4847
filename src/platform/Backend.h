// A back end: every platform component the main form uses, and the message loop.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "Clock.h"
#include "Display.h"
#include "FormWindow.h"
#include "Forms.h"
#include "FrameTimer.h"
#include "Input.h"
#include "KeyMap.h"
#include "Shell.h"
#include "Translation.h"
#include "Types.h"
#include "WaveList.h"

// What the message loop calls on the form.
class TFormHost {
public:
    virtual ~TFormHost() = default;
    virtual void FormKeyDown(int key, TShiftState shift) = 0;    // also for auto-repeat presses
    virtual void FormKeyUp(int key, TShiftState shift) = 0;
    // A pad button went down or up (its number 1..32 after the bindings; buttons that stand for
    // keys come as key events instead).
    virtual void FormPadButton(int button, bool down) {}
    virtual void FormClose() = 0;
    virtual void FormDestroy() = 0;
    virtual TMainMenu& Menu() = 0;
    virtual TPanelModel& Panel() = 0;
    virtual TFrameTimer& Timer() = 0;
    // The form's own windows (options, help, scores); a back end shows the visible ones over the
    // game and holds the frames while one is open, as it does for a menu.
    // The question a window's front end asks before it hands Esc on (null: none, Esc goes on at
    // once). A back end without a window never asks.
    virtual const TQuestion* EscQuestion() { return nullptr; }
    virtual const std::vector<TFormWindow*>& Windows()
    {
        static const std::vector<TFormWindow*> none;
        return none;
    }
    // The window is on screen and the loop is about to run: what start-up has to tell the player.
    virtual void FormShown() {}
    // The window left full screen by itself (a browser's own Esc): the form takes it as the
    // player's switch back to the window.
    virtual void FormFullScreenLeft() {}
    // The application's handler of an error that reached the message loop (CP932 message).
    virtual void LogException(const std::string& cp932Message) { std::fprintf(stderr, "%s\n", cp932Message.c_str()); }
    // The same for an error, whose message the application may show in the player's language.
    virtual void LogError(const std::exception& error) { LogException(error.what()); }
};

// What the player's options ask of the back end.
struct TPlatformOptions {
    int WindowScale = 0;            // the window is 1..4 times 640 x 480; 0: the largest whole factor
                                    // that fits the desktop's usable area, at most 2
    bool FullScreenAspect = false;  // full screen: the largest picture of the right shape, not a whole factor
    bool VSync = true;
    int SoundVolume = 100;          // 0..100 %
    int MusicVolume = 100;
    bool operator==(const TPlatformOptions&) const = default;
};

class TBackend {
public:
    virtual ~TBackend() = default;
    virtual TDisplay& Display() = 0;
    virtual TWindow& Window() = 0;
    virtual TWaveList& Waves() = 0;
    virtual TMusic& Music() = 0;
    virtual TClock& Clock() = 0;
    virtual TShell& Shell() = 0;
    virtual TDialogs& Dialogs() = 0;
    // The raw keyboard and joystick state for the input device's update.
    virtual const TRawInput& RawInput() = 0;
    virtual void ClearJoystickButtons() {}
    // The application's title (CP932); message boxes without a caption show it.
    virtual void SetApplicationTitle(const std::string& cp932) {}
    // Shows the main window, once the form is made (back ends that have one).
    virtual void ShowWindow() {}

    // The executable's folder, with a trailing separator.
    virtual std::string ExeDir() = 0;
    // True when written files always go to UserDataDir: an installed game, whose folder is the system's.
    virtual bool WritesToUserData() const { return false; }
    // Where written files go when the executable's folder is not writable (with a trailing separator).
    virtual std::string UserDataDir() = 0;

    // A page is reloaded or closed at any moment, without the form's close: what the form keeps
    // for its end is written when it changes.
    virtual bool EndsWithoutClose() const { return false; }

    // The message loop: events to the form, idle passes to its timer; returns after the window closed.
    virtual void Run(TFormHost& form) = 0;
    // Ends the program (after a fatal load failure).
    virtual void Terminate() = 0;
    virtual bool Terminated() const = 0;

    // The player's key and pad bindings (the form installs them; identity until then). Every key a
    // back end receives is translated here before the form, the input device or a recorder of the
    // player's input sees it.
    TKeyMap KeyBindings;
    // The player's language (the form installs it): every text a back end shows goes through it.
    TTranslation Translation;
    // The language the system's locale asks for ("ja" or "en"); a back end without one: "ja".
    virtual std::string SystemLanguage() const { return "ja"; }
    // Takes the options into effect at once (the window size, the full-screen scaling, vsync, the
    // volumes); a back end without a window keeps them only.
    virtual void ApplyOptions(const TPlatformOptions& options) { Applied = options; }
    const TPlatformOptions& AppliedOptions() const { return Applied; }
    // The window's size as a factor of 640 x 480 (the back end's own choice when none was asked for).
    virtual int CurrentWindowScale() const { return Applied.WindowScale > 0 ? Applied.WindowScale : 1; }
    int GameKey(int physicalVk) const { return KeyBindings.Key(physicalVk); }

protected:
    TPlatformOptions Applied;
};

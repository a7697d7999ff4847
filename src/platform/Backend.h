// A back end: every platform component the main form uses, and the message loop.
#pragma once

#include <cstdio>
#include <string>

#include "Clock.h"
#include "Display.h"
#include "Forms.h"
#include "FrameTimer.h"
#include "Input.h"
#include "Shell.h"
#include "Types.h"
#include "WaveList.h"

// What the message loop calls on the form.
class TFormHost {
public:
    virtual ~TFormHost() = default;
    virtual void FormKeyDown(int key, TShiftState shift) = 0;    // also for auto-repeat presses
    virtual void FormKeyUp(int key, TShiftState shift) = 0;
    virtual void FormClose() = 0;
    virtual void FormDestroy() = 0;
    virtual TMainMenu& Menu() = 0;
    virtual TPanelModel& Panel() = 0;
    virtual TFrameTimer& Timer() = 0;
    // The application's handler of an error that reached the message loop (CP932 message).
    virtual void LogException(const std::string& cp932Message) { std::fprintf(stderr, "%s\n", cp932Message.c_str()); }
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

    // The executable's folder, with a trailing separator.
    virtual std::string ExeDir() = 0;
    // Where written files go when the executable's folder is not writable (with a trailing separator).
    virtual std::string UserDataDir() = 0;

    // The message loop: events to the form, idle passes to its timer; returns after the window closed.
    virtual void Run(TFormHost& form) = 0;
    // Ends the program (after a fatal load failure).
    virtual void Terminate() = 0;
    virtual bool Terminated() const = 0;
};

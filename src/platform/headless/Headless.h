// The in-memory back end for tests and the simulator: a simulated clock (Sleep advances it at once),
// a recorder of sound plays, scripted keys, and scripted answers for dialogs and message boxes.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/Backend.h"

struct TSoundPlay {
    std::string Name;       // the wave list item's own name (e.g. "Explosion")
    uint32_t Time = 0;      // simulated tick
    bool Restarted = false; // an existing copy was restarted (the limit was reached)
};

class THeadlessClock : public TClock {
public:
    THeadlessClock();
    uint32_t GetTickCount() override { return Now; }
    void Sleep(uint32_t ms) override { Now += ms; }
    std::tm LocalNow() override;
    void Advance(uint32_t ms) { Now += ms; }
    uint32_t Now = 100000;
    std::tm FixedTime{};            // the local time reported (tests set it); default 2026-12-18 12:00:00
    bool UseFixedTime = true;
};

class THeadlessWaves : public TWaveList {
public:
    explicit THeadlessWaves(TClock& clock) : Clock(clock) {}
    void Play(std::string_view name) override;
    std::vector<TSoundPlay> Plays;
    int CountOf(const std::string& name) const;
private:
    TClock& Clock;
    // Per wave: start ticks of the copies that still play.
    std::vector<std::vector<uint32_t>> Copies;
};

class THeadlessMusic : public TMusic {
public:
    bool PlayLooped(const std::string& path) override;
    bool PlayLoopedUtf8(const std::string& path) override;
    void Stop() override { Playing.clear(); }
    std::string Playing;
};

class THeadlessShell : public TShell {
public:
    void OpenFile(const std::string& path) override { OpenedFiles.push_back(path); }
    bool OpenURL(const std::string& url) override;
    // The opener's answer comes at once: OpenerWorks (tests set it false for an opener that fails).
    void OpenFileReported(const std::string& path, TDone done) override
    {
        OpenFile(path);
        if (done) done(OpenerWorks);
    }
    void OpenURLReported(const std::string& url, TDone done) override
    {
        const bool opened = OpenURL(url) && OpenerWorks;
        if (done) done(opened);
    }
    bool OpenerWorks = true;
    bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) override
    {
        StartedPrograms.push_back(program);
        for (const std::string& a : arguments) StartedPrograms.push_back("  " + a);
        return ProgramsStart;
    }
    bool CanStartPrograms() const override { return true; }
    bool ProgramsStart = true;
    // Tests set it to act as a browser, where opened files become downloads.
    bool OffersDownloads() const override { return Downloads; }
    bool Downloads = false;
    std::vector<std::string> StartedPrograms;   // each program, then its arguments indented
    std::vector<std::string> OpenedFiles;
    std::vector<std::string> OpenedURLs;
};

class THeadlessDialogs : public TDialogs {
public:
    bool ExecuteOpen(TOpenDialogModel& dialog) override;
    void MessageBox(const std::string& cp932Text, const std::string& cp932Caption) override;
    // Scripted answers for the open dialog, used in order: a path (CP932) confirms, "" cancels.
    std::deque<std::string> OpenAnswers;
    std::vector<TOpenDialogModel> OpenRequests;   // the dialogs as they were run
    std::vector<std::string> MessageBoxes;        // CP932 texts shown
    std::function<void()> OnModal;                // runs while a modal box is open (tests)
};

class THeadlessWindow : public TWindow {
public:
    void SetCaption(const std::string& cp932) override { CaptionText = cp932; }
    std::string Caption() const override { return CaptionText; }
    void SetBorder(TBorder border) override { BorderStyle = border; }
    TBorder Border() const override { return BorderStyle; }
    void SavePlacement() override { ++PlacementSaves; }
    void RestorePlacement() override { ++PlacementRestores; }
    void SetCursorHidden(bool hidden) override { CursorHidden = hidden; }
    void Close() override { CloseRequested = true; }
    std::string CaptionText;
    TBorder BorderStyle = TBorder::Single;
    int PlacementSaves = 0, PlacementRestores = 0;
    bool CursorHidden = false;
    bool CloseRequested = false;
};

class THeadlessDisplay : public TDisplay {
public:
    int Initializations = 0, Finalizations = 0, Flips = 0, PaletteUpdates = 0;
    // The picture the display presented last, and the palette it was shown through.
    TSurface Presented;
    TPalette PresentedPalette;
    void UpdatePalette() override { ++PaletteUpdates; PresentedPalette = CurrentPalette(); }
protected:
    void CreateSurface(bool fullScreen) override { ++Initializations; }
    void DestroySurface() override { ++Finalizations; }
    void Present(const TSurface& page, const TPalette& palette) override;
};

class THeadlessBackend : public TBackend {
public:
    // exeDir: the folder treated as the executable's folder (trailing separator added if missing).
    explicit THeadlessBackend(const std::string& exeDir);

    TDisplay& Display() override { return DisplayDev; }
    TWindow& Window() override { return WindowDev; }
    TWaveList& Waves() override { return WavesDev; }
    TMusic& Music() override { return MusicDev; }
    TClock& Clock() override { return ClockDev; }
    TShell& Shell() override { return ShellDev; }
    TDialogs& Dialogs() override { return DialogsDev; }
    const TRawInput& RawInput() override { return Raw; }
    std::string ExeDir() override { return Dir; }
    std::string UserDataDir() override { return DataDir; }
    bool WritesToUserData() const override { return UserDataOnly; }
    void Run(TFormHost& form) override;      // runs RunFrames until Terminate or the window closes
    void Terminate() override { IsTerminated = true; }
    bool Terminated() const override { return IsTerminated; }
    // The language a first run takes ("ja" unless a test or a tool asks for another).
    std::string SystemLanguage() const override { return LocaleChoice; }
    std::string LocaleChoice = "ja";

    // Driving the program from a test or the simulator.
    // Also puts the form's frame timer on the simulated clock.
    void Attach(TFormHost& form);
    void SetActive(bool active);                       // application activation (raises the timer events)
    // A key as the keyboard gives it: translated by the bindings, then the key event, and held for
    // the input device until KeyUp.
    void KeyDown(int physicalVk, bool alt = false, bool ctrl = false);
    void KeyUp(int physicalVk);
    // A pad button (1..32) as the controller gives it, through the bindings.
    void PadButton(int physicalButton, bool down);
    // One pass of the message loop's idle processing: advances the clock by stepMs and lets the timer run.
    // Returns true when a frame ran.
    bool Idle(uint32_t stepMs);
    // Runs idle passes until `frames` frames have run (or the program terminated).
    void RunFrames(int frames, uint32_t stepMs = 16);
    // OnOpen of its title, then OnClick; false (nothing clicked) for an unknown or disabled item.
    bool ClickMenu(const std::string& itemName);
    void ClickButton(TButtonModel& button) { if (button.OnClick) button.OnClick(); }

    THeadlessDisplay DisplayDev;
    THeadlessWindow WindowDev;
    THeadlessClock ClockDev;
    THeadlessWaves WavesDev{ClockDev};
    THeadlessMusic MusicDev;
    THeadlessShell ShellDev;
    THeadlessDialogs DialogsDev;
    TRawInput Raw;
    uint64_t PadHeld = 0;           // the pad buttons held, before the bindings
    std::string Dir;
    std::string DataDir;
    bool UserDataOnly = false;   // as an installed game
    TFormHost* Form = nullptr;
    bool IsTerminated = false;
};

// The main window of the SDL back end.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/Forms.h"

class TSdlWindow : public TWindow {
public:
    // Creates the window hidden, centred, with the single fixed border; raises EGameError on failure.
    TSdlWindow(int clientWidth, int clientHeight);
    ~TSdlWindow() override;
    TSdlWindow(const TSdlWindow&) = delete;
    TSdlWindow& operator=(const TSdlWindow&) = delete;

    // TWindow. The caption is CP932.
    void SetCaption(const std::string& cp932) override;
    std::string Caption() const override { return CaptionText; }
    void SetBorder(TBorder border) override;
    TBorder Border() const override { return BorderStyle; }
    void SavePlacement() override;
    void RestorePlacement() override;
    void SetCursorHidden(bool hidden) override { CursorHidden = hidden; }
    void Close() override { CloseRequested = true; }

    SDL_Window* Handle() const { return Window; }
    bool CursorHiddenOverGame() const { return CursorHidden; }
    bool CloseWanted() const { return CloseRequested; }
    void ClearClose() { CloseRequested = false; }

    void Show();
    bool Shown() const { return IsShown; }
    bool Minimized() const;

    // Full screen on the desktop's own mode; border and placement changes asked for meanwhile
    // are kept and applied when the window returns.
    void EnterFullScreen();
    // Back to a window; its client area becomes clientWidth x clientHeight unless a saved placement
    // is restored.
    void LeaveFullScreen(int clientWidth, int clientHeight);
    bool FullScreen() const { return IsFullScreen; }
    // A window whose client area should change (the menu bar came or went).
    void SetClientSize(int clientWidth, int clientHeight);

private:
    void ApplyBorder();

    SDL_Window* Window = nullptr;
    std::string CaptionText;
    TBorder BorderStyle = TBorder::Single;
    bool CursorHidden = false;
    bool CloseRequested = false;
    bool IsShown = false;
    bool IsFullScreen = false;
    struct TPlacement { int X = 0, Y = 0, W = 0, H = 0; bool Valid = false; };
    TPlacement Saved;
    bool RestorePending = false;
};

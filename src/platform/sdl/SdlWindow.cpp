/*
 * Owns the main SDL window and tracks its caption, border and placement. IsFullScreen steers the
 * other methods: border and placement requests made in full screen are stored, and LeaveFullScreen
 * applies them. SetClientSize is ignored meanwhile, because the size is passed in on leaving.
 */
#include "SdlWindow.h"

#include "platform/Text.h"
#include "platform/Types.h"

TSdlWindow::TSdlWindow(int clientWidth, int clientHeight)
{
    Window = SDL_CreateWindow(reinterpret_cast<const char*>(u8"雲翼記"),
                              SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth, clientHeight,
                              SDL_WINDOW_HIDDEN);
    if (!Window) throw EGameError(std::string("SDL_CreateWindow: ") + SDL_GetError());
    CaptionText = Sjis(u8"雲翼記");
}

TSdlWindow::~TSdlWindow()
{
    if (Window) SDL_DestroyWindow(Window);
}

void TSdlWindow::SetCaption(const std::string& cp932)
{
    // Both sides are in the game's encoding; the conversion to UTF-8 is done just for SDL, when
    // the title changes.
    if (cp932 == CaptionText) return;
    CaptionText = cp932;
    SDL_SetWindowTitle(Window, Cp932ToUtf8(cp932).c_str());
}

void TSdlWindow::SetBorder(TBorder border)
{
    BorderStyle = border;
    if (!IsFullScreen) ApplyBorder();
}

void TSdlWindow::ApplyBorder()
{
    SDL_SetWindowBordered(Window, BorderStyle == TBorder::None ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(Window, BorderStyle == TBorder::Sizeable ? SDL_TRUE : SDL_FALSE);
}

void TSdlWindow::SavePlacement()
{
    if (IsFullScreen) return;   // the window's own placement is what was saved before
    SDL_GetWindowPosition(Window, &Saved.X, &Saved.Y);
    SDL_GetWindowSize(Window, &Saved.W, &Saved.H);
    Saved.Valid = true;
}

void TSdlWindow::RestorePlacement()
{
    // Without an earlier SavePlacement there is nothing to go back to, and the window stays put.
    if (!Saved.Valid) return;
    if (IsFullScreen) {
        RestorePending = true;
        return;
    }
    SDL_SetWindowSize(Window, Saved.W, Saved.H);
    SDL_SetWindowPosition(Window, Saved.X, Saved.Y);
}

void TSdlWindow::Show()
{
    SDL_ShowWindow(Window);
    SDL_RaiseWindow(Window);
    // TSdlVideo::Present draws nothing until this is set.
    IsShown = true;
}

bool TSdlWindow::Minimized() const
{
    return (SDL_GetWindowFlags(Window) & SDL_WINDOW_MINIMIZED) != 0;
}

void TSdlWindow::EnterFullScreen()
{
    if (IsFullScreen) return;
    SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    IsFullScreen = true;
}

void TSdlWindow::LeaveFullScreen(int clientWidth, int clientHeight)
{
    if (!IsFullScreen) return;
    SDL_SetWindowFullscreen(Window, 0);
    // Must be cleared before the calls below: SetClientSize would return at once, and
    // RestorePlacement would merely mark itself pending again.
    IsFullScreen = false;
    ApplyBorder();
    // A placement asked for in full screen wins over the given size: with 1280 x 960 saved, a
    // request for 640 x 480 is not used.
    if (RestorePending) {
        RestorePending = false;
        RestorePlacement();
    } else {
        SetClientSize(clientWidth, clientHeight);
    }
}

void TSdlWindow::SetClientSize(int clientWidth, int clientHeight)
{
    if (IsFullScreen) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(Window, &w, &h);
    if (w != clientWidth || h != clientHeight) SDL_SetWindowSize(Window, clientWidth, clientHeight);
}

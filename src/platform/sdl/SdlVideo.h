// The renderer of the SDL back end: the game picture and the widgets are drawn into a target of
// 640 x (480 + menu bar), which is then scaled into the window by a whole factor, nearest neighbour.
// (SDL_RenderSetLogicalSize is not used: it resets the viewport the ImGui renderer relies on.)
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/Surface.h"

struct ImDrawData;
class TSdlWindow;

class TSdlVideo {
public:
    static constexpr int kGameWidth = 640;
    static constexpr int kGameHeight = 480;

    // Raises EGameError when no renderer can be made.
    explicit TSdlVideo(TSdlWindow& window);
    ~TSdlVideo();
    TSdlVideo(const TSdlVideo&) = delete;
    TSdlVideo& operator=(const TSdlVideo&) = delete;

    SDL_Renderer* Renderer() const { return Render; }

    // The menu bar's height when it shows (set once the widget font is known).
    void SetMenuHeight(int height) { MenuHeight = height; }
    // Whether the form wants its menu bar; it shows in a window only (full screen hides it).
    // A window is resized to match.
    void SetMenuWanted(bool wanted);
    bool MenuShown() const;
    int GameTop() const { return MenuShown() ? MenuHeight : 0; }
    int TargetWidth() const { return kGameWidth; }
    int TargetHeight() const { return kGameHeight + GameTop(); }
    int WindowClientHeight() const { return kGameHeight + (MenuWanted ? MenuHeight : 0); }

    void SetFullScreen(bool on);
    bool FullScreen() const;

    // Converts an 8-bit page through its palette into the game texture.
    void UploadPage(const TSurface& page, const TPalette& palette);
    // Draws the game texture and the widgets' draw lists into the target, scales it into the
    // window and presents. Without vertical sync the presents are paced to 60 per second.
    void Present(ImDrawData* widgets);

    // Where the target lands in the window, in window pixels.
    SDL_Rect Destination() const;
    // A window position in target pixels; false when it lies outside the target.
    bool WindowToTarget(int x, int y, float& tx, float& ty) const;

    uint32_t PresentCount() const { return Presents; }
    uint32_t LastPresentTick() const { return LastPresentMs; }

private:
    void EnsureTarget();
    void Pace();
    void PresentedIn(uint64_t ticks);

    TSdlWindow& Win;
    SDL_Renderer* Render = nullptr;
    SDL_Texture* GameTexture = nullptr;
    SDL_Texture* Target = nullptr;
    int TargetTextureHeight = 0;
    int MenuHeight = 0;
    bool MenuWanted = true;
    bool HasVsync = false;
    int FastPresents = 0;          // presents in a row that came quicker than a refresh
    int BlockingPresents = 0;      // presents in a row that waited for the display
    bool PaceByClock = false;
    uint64_t LastPresentCounter = 0;
    uint32_t LastPresentMs = 0;
    uint32_t Presents = 0;
};

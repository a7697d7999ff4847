// The renderer of the SDL back end: the game picture and the widgets are drawn into a target of
// 640 x (480 + menu bar), which is then scaled into the window by a whole factor, nearest neighbour.
// (SDL_RenderSetLogicalSize is not used: it resets the viewport the ImGui renderer relies on.)
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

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
    // The player's display options: the window's whole factor (1..4), full screen with the
    // largest picture of the right shape instead of a whole factor, vertical sync.
    void SetWindowScale(int scale);
    int WindowScale() const { return Scale; }
    void SetAspectScaling(bool on);
    void SetVSync(bool on);
    int ScaledClientWidth() const { return kGameWidth * Scale; }
    int ScaledClientHeight() const { return WindowClientHeight() * Scale; }

    // Converts an 8-bit page through its palette into the game texture (unless it is the
    // picture already there).
    void UploadPage(const TSurface& page, const TPalette& palette);
    // Draws the game texture and the widgets' draw lists into the target, scales it into the
    // window and presents; nothing when neither the picture nor the widgets changed since the
    // last present and the window needs no repaint. Presents never come faster than
    // kMaxPresentsPerSecond, waiting without spinning. False when nothing was presented.
    bool Present(ImDrawData* widgets);
    // The window must be painted again at the next present (exposed, resized, a texture changed).
    void Invalidate() { Stale = true; }
    static constexpr int kMaxPresentsPerSecond = 75;

    // Where the target lands in the window, in window pixels.
    SDL_Rect Destination() const;
    // A window position in target pixels; false when it lies outside the target.
    bool WindowToTarget(int x, int y, float& tx, float& ty) const;

    uint32_t PresentCount() const { return Presents; }
    uint32_t LastPresentTick() const { return LastPresentMs; }

private:
    void EnsureTarget();
    void Pace();

    TSdlWindow& Win;
    SDL_Renderer* Render = nullptr;
    SDL_Texture* GameTexture = nullptr;
    SDL_Texture* Target = nullptr;
    int TargetTextureHeight = 0;
    int MenuHeight = 0;
    int Scale = 1;
    bool AspectScaling = false;
    bool MenuWanted = true;
    bool Stale = true;             // the window needs painting whatever the picture
    bool PageChanged = true;       // the game texture holds a new picture since the last present
    std::vector<uint8_t> ShownPage;     // the picture in the game texture, and its palette
    TPalette ShownPalette;
    uint64_t ShownWidgets = 0;     // a digest of the widgets' draw lists last presented
    uint64_t LastPresentCounter = 0;
    uint32_t LastPresentMs = 0;
    uint32_t Presents = 0;
};

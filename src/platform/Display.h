// The drawing surface (DXDraw): a 640 x 480 8-bit back buffer with page flipping, shown through
// the current palette, windowed or full screen.
#pragma once

#include <functional>

#include "Surface.h"

class TDisplay {
public:
    TDisplay();
    virtual ~TDisplay() = default;

    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    // Surface events: raised by Initialize (after) and Finalize (before).
    std::function<void()> OnInitialize;
    std::function<void()> OnFinalize;

    void Initialize();           // creates the surface in the mode the options ask for
    void Finalize();
    bool Initialized() const { return IsInitialized; }
    // Can be drawn on now (initialised and not lost).
    virtual bool CanDraw() const { return IsInitialized; }

    // The full-screen option; takes effect at the next Initialize.
    bool FullScreenOption() const { return FullScreen; }
    void SetFullScreenOption(bool on) { FullScreen = on; }
    // True while the surface runs in full screen (palette animation is possible then).
    bool IsFullScreenNow() const { return IsInitialized && ActiveFullScreen; }
    int BitCount() const { return 8; }

    TSurface& BackBuffer() { return Pages[Back]; }
    const TSurface& FrontBuffer() const { return Pages[1 - Back]; }
    TPalette& CurrentPalette() { return Current; }
    TPalette& DefaultPalette() { return Default; }
    // Sends the current palette to the display.
    virtual void UpdatePalette() {}
    uint8_t NearestIndex(TRGB c) const { return Current.NearestIndex(c); }

    // Shows the back buffer; the back buffer then holds the older page.
    void Flip();

    TTextRenderer& Text() { return Renderer; }

protected:
    // Back end hooks.
    virtual void CreateSurface(bool fullScreen) {}
    virtual void DestroySurface() {}
    virtual void Present(const TSurface& page, const TPalette& palette) {}

private:
    TSurface Pages[2];
    int Back = 0;
    TPalette Current;
    TPalette Default;
    bool FullScreen = false;
    bool ActiveFullScreen = false;
    bool IsInitialized = false;
    TTextRenderer Renderer;
};

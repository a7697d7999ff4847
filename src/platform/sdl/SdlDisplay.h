// The drawing surface of the SDL back end.
#pragma once

#include <functional>

#include "platform/Display.h"

class TSdlVideo;
class TSdlGui;

// Full screen is the desktop's own mode with the 640 x 480 picture scaled by the largest whole
// factor and centred; the palette is applied when a page is shown, so palette animation works
// in both modes.
class TSdlDisplay : public TDisplay {
public:
    explicit TSdlDisplay(TSdlVideo& video) : Video(video) {}
    // The widgets drawn over every picture (set once they exist).
    void SetGui(TSdlGui* gui) { Gui = gui; }
    // Called before each present, so widgets a frame has just shown or hidden are in its picture.
    void SetBeforePresent(std::function<void()> hook) { BeforePresent = std::move(hook); }

    // Shows the front page again through the current palette.
    void UpdatePalette() override;
    // Shows the last picture again with the widgets as they are now (while no frame runs);
    // false when nothing changed, so nothing was presented.
    bool PresentAgain();

protected:
    void CreateSurface(bool fullScreen) override;
    void DestroySurface() override {}
    void Present(const TSurface& page, const TPalette& palette) override;

private:
    bool PresentWidgets();

    TSdlVideo& Video;
    TSdlGui* Gui = nullptr;
    std::function<void()> BeforePresent;
};

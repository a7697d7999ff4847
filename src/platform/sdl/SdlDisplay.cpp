/*
 * Hands a page and its palette to the video layer and presents it under the widgets; the
 * BeforePresent hook runs before the draw data is fetched, so its widget changes are shown.
 */
#include "SdlDisplay.h"

#include "SdlGui.h"
#include "SdlVideo.h"

void TSdlDisplay::CreateSurface(bool fullScreen)
{
    Video.SetFullScreen(fullScreen);
}

void TSdlDisplay::Present(const TSurface& page, const TPalette& palette)
{
    Video.UploadPage(page, palette);
    PresentWidgets();
}

void TSdlDisplay::UpdatePalette()
{
    Video.UploadPage(FrontBuffer(), CurrentPalette());
    PresentWidgets();
}

bool TSdlDisplay::PresentAgain()
{
    return PresentWidgets();
}

bool TSdlDisplay::PresentWidgets()
{
    if (BeforePresent) BeforePresent();
    return Video.Present(Gui ? Gui->DrawDataFor(Video.TargetHeight()) : nullptr);
}

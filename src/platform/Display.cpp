/*
 * Alternates two equal pages between drawing and showing, and drives the back end's hooks as the
 * surface is created, shown and destroyed.
 */
#include "Display.h"

TDisplay::TDisplay()
{
    for (TSurface& page : Pages) {
        page.SetSize(kWidth, kHeight);
        page.SetTextRenderer(&Renderer);
    }
}

void TDisplay::Initialize()
{
    if (IsInitialized) Finalize();
    CreateSurface(FullScreen);
    ActiveFullScreen = FullScreen;
    IsInitialized = true;
    if (OnInitialize) OnInitialize();
}

void TDisplay::Finalize()
{
    if (!IsInitialized) return;
    // Runs while the surface still exists, so handlers can release what depends on it.
    if (OnFinalize) OnFinalize();
    DestroySurface();
    IsInitialized = false;
    ActiveFullScreen = false;
}

void TDisplay::Flip()
{
    if (!IsInitialized) return;
    Present(Pages[Back], Current);
    Back = 1 - Back;
}

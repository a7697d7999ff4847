/*
 * Turns the game's 8-bit page into a texture, composes it with the ImGui widgets in an off-screen
 * target and scales that into the window. UploadPage fills the game texture and raises
 * PageChanged, while changed settings raise Stale. Present repaints when either flag is up or the
 * widgets' digest differs from the last one, then clears both flags. Destination decides where the
 * target lands for the drawing and for WindowToTarget, so mouse positions follow the picture. The
 * window must outlive this object, which keeps a reference to it.
 */
#include "SdlVideo.h"

#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "SdlBrowser.h"
#include "SdlWindow.h"
#include "platform/PresentPath.h"
#include "platform/Types.h"

TSdlVideo::TSdlVideo(TSdlWindow& window) : Win(window)
{
    // SDL reads this hint when a texture is created, so it has to be set before GameTexture is
    // made below.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    Render = SDL_CreateRenderer(Win.Handle(), -1,
                                SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    // Without an accelerated renderer the software one still gives a picture. It is asked for
    // without vertical sync, so Pace is what limits its rate.
    if (!Render) Render = SDL_CreateRenderer(Win.Handle(), -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!Render) throw EGameError(std::string("SDL_CreateRenderer: ") + SDL_GetError());

    GameTexture = SDL_CreateTexture(Render, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kGameWidth,
                                    kGameHeight);
    if (!GameTexture) throw EGameError(std::string("SDL_CreateTexture: ") + SDL_GetError());
    SDL_SetTextureBlendMode(GameTexture, SDL_BLENDMODE_NONE);
    // Start black rather than with whatever the driver hands out.
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(GameTexture, nullptr, &pixels, &pitch) == 0) {
        // The pitch is in bytes and may exceed 640 * 4 = 2560, so each row's start is computed
        // from it instead of filling one continuous block.
        for (int y = 0; y < kGameHeight; ++y)
            std::fill_n(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch), kGameWidth,
                        0xFF000000u);
        SDL_UnlockTexture(GameTexture);
    }
}

TSdlVideo::~TSdlVideo()
{
    // Textures belong to their renderer and go first: SDL_DestroyRenderer frees those that are
    // left, and destroying them afterwards would touch dead objects.
    if (Target) SDL_DestroyTexture(Target);
    if (GameTexture) SDL_DestroyTexture(GameTexture);
    if (Render) SDL_DestroyRenderer(Render);
}

void TSdlVideo::SetMenuWanted(bool wanted)
{
    if (wanted == MenuWanted) return;
    MenuWanted = wanted;
    // In full screen the wish is just remembered; SetFullScreen(false) passes a size that already
    // includes it. With a menu height of 20 and scale 2 the client area becomes 1280 x 1000 with
    // the bar and 1280 x 960 without.
    if (!Win.FullScreen()) Win.SetClientSize(ScaledClientWidth(), ScaledClientHeight());
}

bool TSdlVideo::MenuShown() const
{
    return MenuWanted && !Win.FullScreen();
}

void TSdlVideo::SetFullScreen(bool on)
{
    if (on) Win.EnterFullScreen();
    else Win.LeaveFullScreen(ScaledClientWidth(), ScaledClientHeight());
}

bool TSdlVideo::FullScreen() const
{
    return Win.FullScreen();
}

void TSdlVideo::SetWindowScale(int scale)
{
    // Values outside the range are pulled in, not refused: 0 becomes 1 and 9 becomes 4.
    scale = std::clamp(scale, 1, 4);
    if (scale == Scale) return;
    Scale = scale;
    // The new factor does not touch a full screen picture; it takes effect when the window comes
    // back.
    if (!Win.FullScreen()) {
        Win.SetClientSize(ScaledClientWidth(), ScaledClientHeight());
        SDL_SetWindowPosition(Win.Handle(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    Stale = true;
}

void TSdlVideo::SetAspectScaling(bool on)
{
    if (on == AspectScaling) return;
    AspectScaling = on;
    Stale = true;
}

void TSdlVideo::SetVSync(bool on)
{
    // The switch works on the live renderer, so the textures stay valid. With sync off, Pace still
    // holds presents to kMaxPresentsPerSecond.
    SDL_RenderSetVSync(Render, on ? 1 : 0);
    Stale = true;
}

void TSdlVideo::EnsureTarget()
{
    // The width is constant, so the height alone tells whether the texture still fits; it changes
    // when the menu bar comes or goes. After a failed creation Target is null and the next Present
    // tries again.
    if (Target && TargetTextureHeight == TargetHeight()) return;
    if (Target) SDL_DestroyTexture(Target);
    Target = SDL_CreateTexture(Render, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kGameWidth, TargetHeight());
    TargetTextureHeight = Target ? TargetHeight() : 0;
    if (Target) {
        SDL_SetTextureBlendMode(Target, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(Target, SDL_ScaleModeNearest);
    }
    // A new target has no defined contents, so the coming Present must draw even if picture and
    // widgets are unchanged.
    Stale = true;
}

void TSdlVideo::UploadPage(const TSurface& page, const TPalette& palette)
{
    // The texture has one fixed size; a page of another size is ignored and the previous picture
    // stays.
    if (page.Width() != kGameWidth || page.Height() != kGameHeight) return;
    // A still picture (the briefing, a pause) is converted and presented once, not every frame.
    const std::vector<uint8_t>& data = page.Data();
    if (data == ShownPage && std::equal(std::begin(palette.Entries), std::end(palette.Entries),
                                        std::begin(ShownPalette.Entries)))
        return;
    ShownPage = data;
    ShownPalette = palette;
    PageChanged = true;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(GameTexture, nullptr, &pixels, &pitch) != 0) return;
    // ConvertToArgb takes the row length in pixels, SDL gives it in bytes: 2560 / 4 = 640.
    ConvertToArgb(page, palette, static_cast<uint32_t*>(pixels), pitch / 4);
    SDL_UnlockTexture(GameTexture);
}

SDL_Rect TSdlVideo::Destination() const
{
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(Render, &outW, &outH);
    const int tw = TargetWidth(), th = TargetHeight();
    // With no usable output size the unscaled target is returned, which also keeps the width and
    // height that WindowToTarget divides by above zero.
    if (outW <= 0 || outH <= 0) return SDL_Rect{0, 0, tw, th};
    int w = tw, h = th;
    // In full screen the player may ask for the largest picture of the right shape (sharp where
    // a whole factor would leave wide borders).
    const int factor = AspectScaling && Win.FullScreen() ? 0 : std::min(outW / tw, outH / th);
    // Factor 0 means either aspect scaling in full screen or an output smaller than the target.
    // For 1920 x 1080 and a 640 x 480 target the factor is min(3, 2) = 2, giving 1280 x 960 at
    // (320, 60).
    if (factor >= 1) {
        w = tw * factor;
        h = th * factor;
    } else if (outW * th < outH * tw) {   // the largest picture of the right shape
        // The products compare the two shapes without rounding. A 600 x 480 output gives 600 * 480
        // < 480 * 640, so the width is the limit and the height becomes 450.
        w = outW;
        h = outW * th / tw;
    } else {
        // Here the height is the limit: 1920 x 1080 with aspect scaling gives 1440 x 1080 and side
        // borders of 240.
        h = outH;
        w = outH * tw / th;
    }
    return SDL_Rect{(outW - w) / 2, (outH - h) / 2, w, h};
}

bool TSdlVideo::WindowToTarget(int x, int y, float& tx, float& ty) const
{
    // Mouse positions come in window coordinates, the renderer draws in output pixels.
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(Win.Handle(), &winW, &winH);
    SDL_GetRendererOutputSize(Render, &outW, &outH);
    float ox = static_cast<float>(x), oy = static_cast<float>(y);
    // The two sizes differ on high-density displays. In a 1280-wide window with 2560 output
    // pixels, x = 640 becomes 1280; with the picture filling that width at factor 4, tx is 320.
    if (winW > 0 && winH > 0 && outW > 0 && outH > 0) {
        ox = ox * static_cast<float>(outW) / static_cast<float>(winW);
        oy = oy * static_cast<float>(outH) / static_cast<float>(winH);
    }
    const SDL_Rect d = Destination();
    tx = (ox - static_cast<float>(d.x)) * static_cast<float>(TargetWidth()) / static_cast<float>(d.w);
    ty = (oy - static_cast<float>(d.y)) * static_cast<float>(TargetHeight()) / static_cast<float>(d.h);
    // tx and ty are filled in even when the answer is false, so they may be negative or past the
    // target's edge.
    return tx >= 0 && ty >= 0 && tx < static_cast<float>(TargetWidth()) && ty < static_cast<float>(TargetHeight());
}

void TSdlVideo::Pace()
{
    if (BrowserBuild()) return;   // every present waits for the page's next animation frame
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const uint64_t interval = freq / kMaxPresentsPerSecond;
    const uint64_t now = SDL_GetPerformanceCounter();
    // Whole milliseconds of sleep, never a spin: a present a little early does no harm.
    if (LastPresentCounter != 0 && now - LastPresentCounter < interval) {
        // Rounded down: 5 ms after the last present, about 8.3 of the 13.3 ms interval remain and
        // the sleep is 8 ms. The first present finds a zero counter and does not wait.
        const uint64_t waitMs = (interval - (now - LastPresentCounter)) * 1000 / freq;
        if (waitMs > 0) SDL_Delay(static_cast<Uint32>(waitMs));
    }
    // Read again after the sleep, so the next interval starts here and not at the time of entry.
    // Time spent blocking in the present itself counts towards it.
    LastPresentCounter = SDL_GetPerformanceCounter();
}

namespace {

// A digest of what the widgets draw: their vertices, indices, clip rectangles and textures.
uint64_t DigestOf(const ImDrawData* widgets)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            uint64_t w;
            // Copied rather than read through a cast pointer, because the data need not be aligned
            // for 64-bit reads.
            std::memcpy(&w, p + i, 8);
            h = (h ^ w) * 0x100000001b3ull;
            // Multiplication carries changes upwards only; this shift brings the high bits back
            // down.
            h ^= h >> 29;
        }
        for (; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    };
    // Zero stands for no widgets at all. The set low bit in the final result keeps it apart from
    // an empty draw list.
    if (!widgets) return 0;
    for (int n = 0; n < widgets->CmdListsCount; ++n) {
        const ImDrawList* list = widgets->CmdLists[n];
        mix(list->VtxBuffer.Data, static_cast<size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
        mix(list->IdxBuffer.Data, static_cast<size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            mix(&cmd.ClipRect, sizeof cmd.ClipRect);
            // This covers the texture's identity, not its pixels; after changing a texture's
            // contents the caller needs Invalidate.
            mix(&cmd.TextureId, sizeof cmd.TextureId);
            mix(&cmd.ElemCount, sizeof cmd.ElemCount);
            mix(&cmd.IdxOffset, sizeof cmd.IdxOffset);
            mix(&cmd.VtxOffset, sizeof cmd.VtxOffset);
        }
    }
    return h | 1;
}

}  // namespace

bool TSdlVideo::Present(ImDrawData* widgets)
{
    // Nobody can see a hidden window: its first picture is drawn once it shows.
    if (!Win.Shown()) {
        Stale = true;
        return false;
    }
    // Must come before the test below, since a rebuilt target raises Stale.
    EnsureTarget();
    const uint64_t digest = DigestOf(widgets);
    if (!Stale && !PageChanged && digest == ShownWidgets) return false;
    Stale = false;
    PageChanged = false;
    ShownWidgets = digest;
    if (Target) {
        SDL_SetRenderTarget(Render, Target);
        SDL_SetRenderDrawColor(Render, 0, 0, 0, 255);
        SDL_RenderClear(Render);
        const SDL_Rect game{0, GameTop(), kGameWidth, kGameHeight};
        SDL_RenderCopy(Render, GameTexture, nullptr, &game);
        // The widgets are drawn in target pixels and scaled along with the game, which is why
        // mouse positions go through WindowToTarget.
        if (widgets) ImGui_ImplSDLRenderer_RenderDrawData(widgets);
        SDL_SetRenderTarget(Render, nullptr);
    }
    SDL_SetRenderDrawColor(Render, 0, 0, 0, 255);
    // Blackens the borders around the picture; after a present the back buffer's contents are
    // undefined.
    SDL_RenderClear(Render);
    const SDL_Rect dest = Destination();
    // If no target could be made, the game picture is shown directly, without widgets.
    SDL_RenderCopy(Render, Target ? Target : GameTexture, nullptr, &dest);
    Pace();
    SDL_RenderPresent(Render);
    BrowserAfterPresent();
    LastPresentMs = SDL_GetTicks();
    ++Presents;
    return true;
}

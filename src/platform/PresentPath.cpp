#include "PresentPath.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void ConvertToArgb(const TSurface& page, const TPalette& palette, uint32_t* out, int pitchPixels)
{
    uint32_t lookup[256];
    for (int i = 0; i < 256; ++i) {
        const TPaletteEntry& e = palette.Entries[static_cast<size_t>(i)];
        lookup[i] = 0xFF000000u | (uint32_t(e.R) << 16) | (uint32_t(e.G) << 8) | uint32_t(e.B);
    }
    const int w = page.Width(), h = page.Height();
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = page.Line(y);
        uint32_t* dst = out + static_cast<ptrdiff_t>(y) * pitchPixels;
        int x = 0;
#if defined(__SSE2__)
        // Four lookups per 16-byte store. Written out by hand: the compiler's own vectorising of
        // this table lookup runs at half the speed of plain scalar code.
        for (; x + 4 <= w; x += 4) {
            __m128i v = _mm_set_epi32(static_cast<int>(lookup[src[x + 3]]), static_cast<int>(lookup[src[x + 2]]),
                                      static_cast<int>(lookup[src[x + 1]]), static_cast<int>(lookup[src[x]]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), v);
        }
#endif
        for (; x < w; ++x) dst[x] = lookup[src[x]];
    }
}

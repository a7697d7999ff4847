// Shots, bombs and the short-lived effects: blasts, hit flashes and smoke puffs.
#include "Effects.h"

namespace assets {

namespace {

// A pixel of an effect: its colour and whether it is there at all.
struct TSample {
    TColor C;
    // Coverage doubles as the weight of C in RenderField, so a sample left at its defaults adds
    // neither colour nor alpha.
    float A = 0;
};

// Renders a field supersampled 4x4 around the centre of a w x h picture.
TRgba RenderField(int w, int h, const std::function<TSample(float x, float y)>& field)
{
    TRgba out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            TColor sum;
            float a = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    // Coordinates are in pixels from the centre, y downwards. The first sample of
                    // a 64-pixel picture is at 0.125 - 32 = -31.875.
                    const TSample s = field(i + (sx + 0.5f) / 4 - w / 2.0f, j + (sy + 0.5f) / 4 - h / 2.0f);
                    sum = sum + s.C * s.A;
                    a += s.A;
                }
            // Dividing by the covered weight, not by 16, keeps edge colours pure: a pixel with 4
            // of 16 samples covered has the full colour at alpha 0.25. Without coverage the
            // division would be by zero, so the colour stays black.
            if (a > 0) out.At(i, j) = sum * (1.0f / a);
            out.Alpha(i, j) = a / 16;
        }
    return out;
}

// Opaque where covered at least half; a darker rim of `dark` times the neighbours' colour around it.
void Rim(TRgba& p, float dark)
{
    // Neighbours are read from p while results go into the copy; working in place would let fresh
    // rim pixels grow a rim of their own.
    TRgba res = p;
    for (int j = 0; j < p.H; ++j)
        for (int i = 0; i < p.W; ++i) {
            if (p.Alpha(i, j) >= 0.5f) {
                res.Alpha(i, j) = 1;
                continue;
            }
            res.Alpha(i, j) = 0;
            // With dark at 0 the function only turns coverage into a plain yes or no, as PuffFrame
            // wants.
            if (dark <= 0) continue;
            TColor n;
            int count = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = i + dx, y = j + dy;
                    if ((dx || dy) && x >= 0 && y >= 0 && x < p.W && y < p.H && p.Alpha(x, y) >= 0.5f) n = n + p.At(x, y), ++count;
                }
            // One opaque neighbour is not enough, so a lone spark pixel stays a single dot without
            // a dark ring.
            if (count >= 2) {
                res.At(i, j) = n * (dark / float(count));
                res.Alpha(i, j) = 1;
            }
        }
    p = res;
}

// Fire colour by temperature 0..1 (dark red to white-yellow).
TColor FireColor(float t)
{
    static const TColor stops[] = {Rgb(70, 14, 6), Rgb(170, 40, 10), Rgb(236, 112, 18), Rgb(255, 196, 60), Rgb(255, 240, 170), Rgb(255, 252, 230)};
    // Six stops make five intervals. A temperature of 0.5 becomes 2.5, halfway between the third
    // and fourth stops; at 1 the cap of 4 on k keeps k + 1 inside the array.
    t = Clamp01(t) * 5;
    const int k = std::min(int(t), 4);
    return Mix(stops[k], stops[k + 1], t - float(k));
}

// Draws one 64x64 frame of the blast. k picks a column of the three tables below and must be 0 to
// 7; radius grows, heat falls and the share of holes rises with it.
TRgba ExplosionFrame(int k)
{
    static const float radius[] = {11, 20, 25, 28, 29.5f, 30.5f, 31, 31};
    static const float heat[] = {1.0f, 0.97f, 0.88f, 0.74f, 0.52f, 0.3f, 0.14f, 0.05f};
    static const float holes[] = {0, 0, 0, 0.02f, 0.12f, 0.3f, 0.48f, 0.62f};
    const float R = radius[k], H = heat[k], hole = holes[k];
    // Frames take seeds 7 apart so that the cloud changes shape, while seed + 1 for the holes does
    // not meet the next frame's seed.
    const uint32_t seed = 300 + uint32_t(k) * 7;
    TRgba p = RenderField(64, 64, [&](float x, float y) {
        TSample s;
        const float r = std::sqrt(x * x + y * y);
        const float n = Fbm(x / 7.0f, y / 7.0f, seed, 3);
        // d is the distance from the centre relative to the edge, which lies at 1. Noise bends
        // that edge: with R = 20, n = 0.5 pulls it in to 17.2 and n = -0.5 pushes it out to 22.8.
        const float d = r / R + 0.28f * n;
        if (d >= 1) return s;
        // Later frames: the cloud breaks into wisps from the middle outwards.
        const float m = Fbm(x / 5.0f + 9, y / 5.0f, seed + 1, 2) * 0.5f + 0.5f;
        // The threshold is higher near the middle: in the last frame it falls from 0.74 at d = 0
        // to 0.43 at d = 1, so the centre empties first.
        if (m < hole * (1.2f - 0.5f * d)) return s;
        const float core = 1 - d;
        float temp = H * (0.35f + 0.9f * core) + 0.15f * n;
        // Smoke grows with the frame number and towards the edge. At d = 0 it is 0 in the first
        // frame and about 0.94 in the last.
        const float smoke = Clamp01((float(k) - 2.5f) / 3.5f + 0.7f * d - 0.35f);
        // Light comes from the upper left, where x + y is negative.
        const float lightUp = Clamp01(0.5f - (x + y) / (2.8f * R));
        TColor smokeColor = Mix(Rgb(34, 30, 28), Rgb(120, 112, 104), lightUp * (0.6f + 0.4f * m));
        TColor fire = FireColor(temp);
        // Below a temperature of 0.18 only smoke colour shows, and full smoke still lets 15
        // percent of the fire share through.
        const float fireShare = Clamp01((temp - 0.18f) * 3) * (1 - smoke * 0.85f);
        s.C = Mix(smokeColor, fire, fireShare);
        s.A = 1;
        return s;
    });
    // Sparks flying out in the first frames.
    if (k <= 3)
        for (int i = 0; i < 14; ++i) {
            // The hash depends on the spark and not on the frame, so a spark keeps its direction
            // and moves outwards along one line from frame to frame.
            const float a = Hash01(uint32_t(i), 77) * 2 * kPi;
            const float r = R * (0.8f + 0.35f * Hash01(uint32_t(i), 78)) + k * 2;
            const int x = int(32 + r * std::cos(a)), y = int(32 + r * std::sin(a));
            if (x >= 1 && y >= 1 && x < 63 && y < 63) {
                p.At(x, y) = FireColor(0.85f - 0.12f * k);
                p.Alpha(x, y) = 1;
            }
        }
    // The rim comes after the sparks, so those touching the cloud are outlined together with it.
    Rim(p, k <= 3 ? 0.5f : 0.6f);
    return p;
}

// Draws one 24x24 frame of a hit: frames 0 and 1 are a star of rays, later ones a puff that grows,
// cools and then breaks up.
TRgba HitFlashFrame(int k)
{
    const uint32_t seed = 500 + uint32_t(k);
    TRgba p = RenderField(24, 24, [&](float x, float y) {
        TSample s;
        const float r = std::sqrt(x * x + y * y);
        const float a = std::atan2(y, x);
        if (k <= 1) {
            // A star-shaped flash with rays.
            const float ray = std::pow(std::abs(std::cos(a * 2)), 14.0f) * (k == 0 ? 9.5f : 11) +
                              std::pow(std::abs(std::cos(a * 2 + kPi / 4)), 14.0f) * (k == 0 ? 5 : 7);
            // The first term of ray gives four long spikes along the axes, the second four shorter
            // ones 22.5 degrees away, and the 14th power keeps them thin. core fills the gaps
            // between them with a disc.
            const float core = k == 0 ? 3.2f : 4.6f;
            const float edge = std::max(core, ray);
            if (r > edge) return s;
            s.C = FireColor(k == 0 ? 1.0f - 0.25f * r / edge : 0.9f - 0.4f * r / edge);
            s.A = 1;
            return s;
        }
        const float puffR = std::min(2.6f + k * 0.8f, 6.5f);
        const float d = r / puffR + 0.3f * Fbm(x / 2.5f, y / 2.5f, seed, 2);
        // Holes start only at frame 4 and reach a share of 0.68 at frame 7.
        const float holeShare = std::max(0.0f, (k - 3) * 0.17f);
        if (d < 1 && Fbm(x / 2.0f + 5, y / 2.0f, seed + 3, 2) * 0.5f + 0.5f >= holeShare) {
            // Heat reaches zero at frame 5, so from then on the mix below yields pure smoke.
            const float heat = std::max(0.0f, 1.25f - 0.25f * k) * (1 - 0.6f * d);
            const TColor smoke = Mix(Rgb(60, 56, 52), Rgb(150, 144, 136), Clamp01(0.5f - (x + y) / 10));
            s.C = Mix(smoke, FireColor(0.5f + heat), Clamp01(heat * 2.2f));
            s.A = 1;
        }
        return s;
    });
    // Sparks scattering outwards.
    if (k >= 1 && k <= 5)
        for (int i = 0; i < 9; ++i) {
            const float a = Hash01(uint32_t(i), 91) * 2 * kPi;
            const float r = 4 + k * 1.7f + 2 * Hash01(uint32_t(i), 92);
            const int x = int(12 + r * std::cos(a)), y = int(12 + r * std::sin(a));
            // In frame 5 the sparks are at least 12.5 pixels out, so only those near the diagonals
            // still fit in the cell.
            if (x >= 1 && y >= 1 && x < 23 && y < 23) {
                p.At(x, y) = FireColor(0.9f - 0.1f * k);
                p.Alpha(x, y) = 1;
            }
        }
    Rim(p, 0.45f);
    return p;
}

// Draws a smoke puff whose noise scales with radius, so small and large puffs are equally ragged.
// size must not exceed 25: the edge hash adds 100 to eight times the coordinate, and a negative
// sum may not be converted to unsigned.
TRgba PuffFrame(int size, float radius, TColor base, uint32_t seed)
{
    TRgba p = RenderField(size, size, [&](float x, float y) {
        TSample s;
        const float r = std::sqrt(x * x + y * y);
        const float d = r / radius + 0.3f * Fbm(x / (radius * 0.5f), y / (radius * 0.5f), seed, 2);
        if (d >= 1) return s;
        const float light = Clamp01(0.55f - (x + y) / (3.2f * radius) + 0.25f * (1 - d));
        s.C = Mix(base * 0.72f, base * 1.22f, light);
        // A dithered, thinning edge: smoke has no hard rim.
        s.A = (d > 0.8f && Hash01(uint32_t(x * 8 + 100), uint32_t(y * 8 + 100), seed) < (d - 0.8f) * 3.5f) ? 0.0f : 1.0f;
        return s;
    });
    // Edge samples were dropped one by one; here a pixel survives if at least 8 of its 16 samples
    // remain.
    Rim(p, 0.0f);
    return p;
}

}  // namespace

void AddEffectImages(std::vector<TArchiveImage>& out, const TQuantizer& q)
{
    {
        TArchiveImage img = MakeImage("50cal", 6, 6, 6, 6, true, q.Transparent());
        TRgba p = RenderField(6, 6, [](float x, float y) {
            TSample s;
            const float r = std::sqrt(x * x + y * y * 1.0f);
            if (r < 2.5f) {
                s.C = r < 1.1f ? Rgb(255, 252, 220) : (r < 1.9f ? Rgb(255, 214, 70) : Rgb(236, 120, 20));
                s.A = 1;
            }
            return s;
        });
        Rim(p, 0.35f);
        PutPattern(img, 0, p, q);
        out.push_back(std::move(img));
    }
    {
        TArchiveImage img = MakeImage("bomb", 10, 10, 10, 10, true, q.Transparent());
        TRgba p = RenderField(10, 10, [](float x, float y) {
            TSample s;
            const float r = std::sqrt(x * x + y * y);
            // u and v are the distances to the two diagonals. Beyond the round body, points within
            // 0.6 of either one form four short fins in an X.
            const float u = std::abs(x + y) / 1.414f, v = std::abs(x - y) / 1.414f;
            if (r < 2.9f) {
                s.C = Mix(Rgb(40, 52, 30), Rgb(104, 120, 72), Clamp01(0.5f - (x + y) / 5));
                s.A = 1;
            } else if (r < 4.3f && (u < 0.6f || v < 0.6f)) {
                s.C = Rgb(62, 70, 44);
                s.A = 1;
            }
            return s;
        });
        Rim(p, 0.3f);
        PutPattern(img, 0, p, q);
        out.push_back(std::move(img));
    }
    {
        TArchiveImage img = MakeImage("cross", 16, 16, 16, 16, true, q.Transparent());
        // Two bars 13 pixels long cross at the centre. Their ends cover pixels 1 and 14 by exactly
        // half, which Rim keeps, so its dark edge fills the last pixels of the cell.
        TRgba p = RenderField(16, 16, [](float x, float y) {
            TSample s;
            if ((std::abs(x) < 1.2f && std::abs(y) < 6.5f) || (std::abs(y) < 1.2f && std::abs(x) < 6.5f)) {
                s.C = Rgb(230, 40, 30);
                s.A = 1;
            }
            return s;
        });
        Rim(p, 0.3f);
        PutPattern(img, 0, p, q);
        out.push_back(std::move(img));
    }
    // Must match the eight columns of the tables in ExplosionFrame.
    constexpr int kBlastFrames = 8;
    {
        TArchiveImage img = MakeImage("Explosion", 64 * kBlastFrames, 64, 64, 64, true, q.Transparent());
        // Sized before the threads start, so each task assigns its own element and the vector does
        // not move. The frames are copied into the picture afterwards on one thread.
        std::vector<TRgba> frames(kBlastFrames);
        ParallelFor(kBlastFrames, [&](int k) { frames[size_t(k)] = ExplosionFrame(k); });
        for (int k = 0; k < kBlastFrames; ++k) PutPattern(img, k, frames[size_t(k)], q);
        out.push_back(std::move(img));
    }
    {
        TArchiveImage img = MakeImage("explosion_s", 24 * kBlastFrames, 24, 24, 24, true, q.Transparent());
        for (int k = 0; k < kBlastFrames; ++k) PutPattern(img, k, HitFlashFrame(k), q);
        out.push_back(std::move(img));
    }
    {
        TArchiveImage img = MakeImage("Smoke", 20 * 4, 20, 20, 20, true, q.Transparent());
        // One radius per frame: the puff swells but stays within the 10 pixels from centre to cell
        // edge.
        const float radii[] = {6.4f, 7.3f, 8.1f, 8.8f};
        for (int k = 0; k < 4; ++k) PutPattern(img, k, PuffFrame(20, radii[k], Rgb(112, 110, 104), 700 + uint32_t(k)), q);
        out.push_back(std::move(img));
    }
    {
        TArchiveImage img = MakeImage("rocket_smoke", 14 * 4, 14, 14, 14, true, q.Transparent());
        const float radii[] = {3.6f, 4.4f, 5.1f, 5.8f};
        for (int k = 0; k < 4; ++k) PutPattern(img, k, PuffFrame(14, radii[k], Rgb(196, 194, 186), 720 + uint32_t(k)), q);
        out.push_back(std::move(img));
    }
}

}  // namespace assets

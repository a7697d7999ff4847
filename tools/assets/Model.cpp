/*
 * Draws a unit as shapes on a canvas S times finer than the output, noting for each cell its
 * owning part and base colour, and turns that into shaded pictures at any heading. Part comes
 * first, since it hands out the index that the shape calls need; the shapes then pass through
 * Fill, where later ones cover earlier ones and decals only recolour. Finish derives heights and
 * normals from the part masks and drops the masks, so drawing must be over by then, and Render
 * needs its results. Render changes nothing in the model, so one model serves many headings. The
 * functions at the end build point lists for the polygon calls.
 */
#include "Model.h"

namespace assets {

namespace {

// Counts the edges that a ray to the right of the point crosses; an odd number means inside. In a
// square from 0 to 10, the point (5, 5) has only the edge at x = 10 on its right, so it is inside.
// Where an outline overlaps itself an even count leaves a hole, and an empty list contains
// nothing.
bool InsidePolygon(const std::vector<V2>& p, float x, float y)
{
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        // Comparing both ends with the same strict test counts a shared corner once and skips
        // horizontal edges, so the division cannot be by zero.
        if ((p[i].Y > y) != (p[j].Y > y) && x < (p[j].X - p[i].X) * (y - p[i].Y) / (p[j].Y - p[i].Y) + p[i].X) in = !in;
    }
    return in;
}

// Projects the point onto the line and clamps to the ends, which gives drawn lines round caps.
// From (0,0) to (10,0), the point (13,4) has t = 1.3, clamped to 1, and distance 5. When both ends
// coincide t is 0, and the line becomes a dot.
float SegmentDistance(V2 a, V2 b, float x, float y)
{
    const float dx = b.X - a.X, dy = b.Y - a.Y;
    const float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? ((x - a.X) * dx + (y - a.Y) * dy) / len2 : 0;
    t = Clamp01(t);
    const float ex = a.X + t * dx - x, ey = a.Y + t * dy - y;
    return std::sqrt(ex * ex + ey * ey);
}

// Averages over 2r + 1 cells, first along the rows into tmp, then down the columns back into v.
// Cells beyond the border repeat the border value. The running sum makes the cost independent of
// r.
void BoxBlur(std::vector<float>& v, int w, int h, int r)
{
    if (r <= 0) return;
    std::vector<float> tmp(v.size());
    for (int y = 0; y < h; ++y) {
        float sum = 0;
        for (int x = -r; x <= r; ++x) sum += v[size_t(y) * w + std::clamp(x, 0, w - 1)];
        for (int x = 0; x < w; ++x) {
            tmp[size_t(y) * w + x] = sum / float(2 * r + 1);
            // Moves the window one cell on: with r = 2, going from x = 3 to x = 4 adds cell 6 and
            // drops cell 1.
            sum += v[size_t(y) * w + std::min(x + r + 1, w - 1)] - v[size_t(y) * w + std::max(x - r, 0)];
        }
    }
    for (int x = 0; x < w; ++x) {
        float sum = 0;
        for (int y = -r; y <= r; ++y) sum += tmp[size_t(std::clamp(y, 0, h - 1)) * w + x];
        for (int y = 0; y < h; ++y) {
            v[size_t(y) * w + x] = sum / float(2 * r + 1);
            sum += tmp[size_t(std::min(y + r + 1, h - 1)) * w + x] - tmp[size_t(std::max(y - r, 0)) * w + x];
        }
    }
}

}  // namespace

// A part number of -1 marks a cell that nothing has been drawn on; Fill, Finish and Render all
// test for it.
TModel::TModel(int w, int h, int scale)
    : W(w), H(h), S(scale), CW(w * scale), CH(h * scale), PartOf(size_t(CW) * CH, -1), Albedo(size_t(CW) * CH)
{
}

// Stores a copy of the material, so later changes by the caller have no effect on the part. The
// returned index is kept per cell as int16_t, which limits how many parts a model can have.
int TModel::Part(const TMaterial& material)
{
    Materials.push_back(material);
    Masks.emplace_back(size_t(CW) * CH, 0);
    return int(Materials.size()) - 1;
}

// Tests each cell in the given box with inside, so the box must enclose the whole shape or the
// shape is cut off. Coordinates are model pixels from the centre: in a box 40 wide at scale 4, x =
// -5 becomes column (-5 + 20) * 4 = 60.
template <class F>
void TModel::Fill(F inside, float minX, float minY, float maxX, float maxY, int part, const TColor* decal)
{
    const int a0 = std::max(0, int(std::floor((minX + W / 2.0f) * S)));
    const int a1 = std::min(CW - 1, int(std::ceil((maxX + W / 2.0f) * S)));
    const int b0 = std::max(0, int(std::floor((minY + H / 2.0f) * S)));
    const int b1 = std::min(CH - 1, int(std::ceil((maxY + H / 2.0f) * S)));
    for (int b = b0; b <= b1; ++b)
        for (int a = a0; a <= a1; ++a) {
            const float x = (a + 0.5f) / S - W / 2.0f, y = (b + 0.5f) / S - H / 2.0f;
            if (!inside(x, y)) continue;
            const size_t i = size_t(b) * CW + a;
            if (decal) {
                // A decal paints only where a part already lies and leaves PartOf and the masks
                // alone, so it takes on the shading of what is beneath it.
                if (PartOf[i] >= 0) Albedo[i] = *decal;
                continue;
            }
            PartOf[i] = int16_t(part);
            // The masks of parts underneath are not cleared. Finish therefore shapes a covered
            // part from its full outline, and a cockpit drawn on a hull does not dent the hull
            // around it.
            Masks[size_t(part)][i] = 1;
            const TMaterial& m = Materials[size_t(part)];
            // Paint is asked with model coordinates, so a camouflage pattern turns together with
            // the unit.
            Albedo[i] = m.Paint ? m.Paint(x, y) : m.Color;
        }
}

void TModel::Poly(int part, const std::vector<V2>& p)
{
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const V2& v : p) x0 = std::min(x0, v.X), y0 = std::min(y0, v.Y), x1 = std::max(x1, v.X), y1 = std::max(y1, v.Y);
    Fill([&](float x, float y) { return InsidePolygon(p, x, y); }, x0, y0, x1, y1, part, nullptr);
}

// Turns the point back into the ellipse's own axes and scales it to the unit circle, so neither
// radius may be zero. The box uses the larger radius on both sides, which is enough at any angle.
void TModel::Ellipse(int part, float cx, float cy, float rx, float ry, float angleDeg)
{
    const float c = std::cos(angleDeg * kPi / 180), s = std::sin(angleDeg * kPi / 180);
    const float r = std::max(rx, ry);
    Fill(
        [&](float x, float y) {
            const float dx = x - cx, dy = y - cy;
            const float u = (c * dx + s * dy) / rx, v = (-s * dx + c * dy) / ry;
            return u * u + v * v <= 1;
        },
        cx - r, cy - r, cx + r, cy + r, part, nullptr);
}

// The distance test takes half the width on each side, and the rounded ends reach that far beyond
// a and b, so the box is widened by the same amount.
void TModel::Line(int part, V2 a, V2 b, float width)
{
    const float r = width / 2;
    Fill([&](float x, float y) { return SegmentDistance(a, b, x, y) <= r; }, std::min(a.X, b.X) - r,
         std::min(a.Y, b.Y) - r, std::max(a.X, b.X) + r, std::max(a.Y, b.Y) + r, part, nullptr);
}

// The part number -1 is not used as an index here, because Fill leaves the cell before that point
// when a decal colour is given.
void TModel::DecalPoly(const TColor& c, const std::vector<V2>& p)
{
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const V2& v : p) x0 = std::min(x0, v.X), y0 = std::min(y0, v.Y), x1 = std::max(x1, v.X), y1 = std::max(y1, v.Y);
    Fill([&](float x, float y) { return InsidePolygon(p, x, y); }, x0, y0, x1, y1, -1, &c);
}

void TModel::DecalEllipse(const TColor& col, float cx, float cy, float rx, float ry, float angleDeg)
{
    const float c = std::cos(angleDeg * kPi / 180), s = std::sin(angleDeg * kPi / 180);
    const float r = std::max(rx, ry);
    Fill(
        [&](float x, float y) {
            const float dx = x - cx, dy = y - cy;
            const float u = (c * dx + s * dy) / rx, v = (-s * dx + c * dy) / ry;
            return u * u + v * v <= 1;
        },
        cx - r, cy - r, cx + r, cy + r, -1, &col);
}

void TModel::DecalLine(const TColor& c, V2 a, V2 b, float width)
{
    const float r = width / 2;
    Fill([&](float x, float y) { return SegmentDistance(a, b, x, y) <= r; }, std::min(a.X, b.X) - r,
         std::min(a.Y, b.Y) - r, std::max(a.X, b.X) + r, std::max(a.Y, b.Y) + r, -1, &c);
}

// Two separate fills, so halves that overlap on the axis simply cover each other. Joined into one
// polygon, the overlap would count as outside.
void TModel::PolyMirrored(int part, const std::vector<V2>& points)
{
    Poly(part, points);
    Poly(part, Mirror(points));
}

void TModel::DecalPolyMirrored(const TColor& c, const std::vector<V2>& points)
{
    DecalPoly(c, points);
    DecalPoly(c, Mirror(points));
}

void TModel::Finish()
{
    Heights.assign(size_t(CW) * CH, 0.0f);
    for (size_t p = 0; p < Materials.size(); ++p) {
        const TMaterial& m = Materials[p];
        // The height profile is worked out in the part's own box (with room for the blur).
        int x0 = CW, y0 = CH, x1 = -1, y1 = -1;
        for (int b = 0; b < CH; ++b)
            for (int a = 0; a < CW; ++a)
                if (Masks[p][size_t(b) * CW + a]) x0 = std::min(x0, a), x1 = std::max(x1, a), y0 = std::min(y0, b), y1 = std::max(y1, b);
        // A part that was registered but not drawn has no box to work in.
        if (x1 < 0) continue;
        // Three box blurs of this radius together spread over about the width that Round asks for.
        // With Round 2 and scale 4, 8 / 1.7 gives r = 4 and a pad of 14 cells, enough for the
        // reach of all three passes.
        const int r = std::max(1, int(m.Round * S / 1.7f));
        const int pad = 3 * r + 2;
        x0 = std::max(0, x0 - pad), y0 = std::max(0, y0 - pad), x1 = std::min(CW - 1, x1 + pad), y1 = std::min(CH - 1, y1 + pad);
        const int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
        std::vector<float> prof(size_t(bw) * bh);
        for (int b = 0; b < bh; ++b)
            for (int a = 0; a < bw; ++a) prof[size_t(b) * bw + a] = Masks[p][size_t(b + y0) * CW + a + x0];
        if (m.Bulge != 0)
            for (int k = 0; k < 3; ++k) BoxBlur(prof, bw, bh, r);
        for (int b = 0; b < bh; ++b)
            for (int a = 0; a < bw; ++a) {
                const size_t i = size_t(b + y0) * CW + a + x0;
                // Only cells where the part is still on top receive its height, though the profile
                // was worked out from the whole mask.
                if (PartOf[i] != int16_t(p)) continue;
                // On a straight edge the blurred mask is about 0.5 and well inside it is 1, which
                // this maps to 0 and 1. The root makes the slope steep at the edge and flat on
                // top: 0.625 already gives half the bulge. A part narrower than the blur does not
                // reach its full bulge.
                const float t = m.Bulge != 0 ? std::sqrt(Clamp01(2 * prof[size_t(b) * bw + a] - 1)) : 0.0f;
                Heights[i] = m.Z + m.Bulge * t;
            }
    }
    NX.assign(Heights.size(), 0.0f);
    NY.assign(Heights.size(), 0.0f);
    auto h = [&](int a, int b) {
        a = std::clamp(a, 0, CW - 1);
        b = std::clamp(b, 0, CH - 1);
        return Heights[size_t(b) * CW + a];
    };
    for (int b = 0; b < CH; ++b)
        for (int a = 0; a < CW; ++a) {
            const size_t i = size_t(b) * CW + a;
            if (PartOf[i] < 0) continue;
            // Differences only within the part: a step onto another part is an edge, drawn by the shadow pass.
            auto hs = [&](int da, int db) {
                const int aa = std::clamp(a + da, 0, CW - 1), bb = std::clamp(b + db, 0, CH - 1);
                return PartOf[size_t(bb) * CW + aa] == PartOf[i] ? h(aa, bb) : Heights[i];
            };
            // The two neighbours are 2 / S pixels apart, so this is the slope in height per pixel.
            // At scale 4 a difference of 0.5 gives slope 1 and a normal of -0.71 in x.
            const float dx = (hs(1, 0) - hs(-1, 0)) * S / 2.0f;
            const float dy = (hs(0, 1) - hs(0, -1)) * S / 2.0f;
            const float len = std::sqrt(dx * dx + dy * dy + 1);
            NX[i] = -dx / len;
            NY[i] = -dy / len;
        }
    // The masks take one byte per cell for each part and are not needed for rendering. Fill would
    // index into the emptied list, so no part can be drawn after this.
    Masks.clear();
}

// Works backwards from each output pixel to the model cell under it, so turning leaves no gaps.
// The output keeps the size of the model's box at any angle; whatever turns out of the box is cut
// off. W and H are the zoomed output size here and hide the members of the same name.
TRgba TModel::Render(float angleDeg, const TRenderOptions& o) const
{
    const int W = int(std::lround(this->W * o.Zoom)), H = int(std::lround(this->H * o.Zoom));
    const float modelW = float(this->W), modelH = float(this->H);
    TRgba out(W, H);
    // Empty pixels lie far below the parts, so they do not cast shadows in the march below.
    std::vector<float> heights(size_t(W) * H, -100.0f);
    std::vector<float> solid(size_t(W) * H, 0.0f);   // coverage of the parts that get an outline
    const float c = std::cos(angleDeg * kPi / 180), s = std::sin(angleDeg * kPi / 180);
    const float lx = -0.55f, ly = -0.62f, lz = 0.56f;   // towards the light: up and left, fairly low
    const float ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    const float Lx = lx / ll, Ly = ly / ll, Lz = lz / ll;
    // The direction halfway between the light and a viewer straight above, used for the gloss.
    const float hx = Lx, hy = Ly, hz = Lz + 1;
    const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    constexpr int kSub = 3;
    for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i) {
            TColor sum;
            float cover = 0, hsum = 0, outlined = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const float x = (i + (sx + 0.5f) / kSub) / o.Zoom - modelW / 2.0f, y = (j + (sy + 0.5f) / kSub) / o.Zoom - modelH / 2.0f;
                    // The sample is turned by the opposite angle to find its place in the model.
                    // As y points down, a positive heading turns the nose clockwise: at 90 degrees
                    // the output point (0, 5) reads the model at (5, 0).
                    const float mx = c * x + s * y, my = -s * x + c * y;
                    const int a = int(std::floor((mx + modelW / 2.0f) * S)), b = int(std::floor((my + modelH / 2.0f) * S));
                    if (a < 0 || b < 0 || a >= CW || b >= CH) continue;
                    const size_t k = size_t(b) * CW + a;
                    if (PartOf[k] < 0) continue;
                    const TMaterial& m = Materials[size_t(PartOf[k])];
                    // The normal turns forwards with the unit while the light stays put, which is
                    // why the shading has to be redone for each heading.
                    const float nx = c * NX[k] - s * NY[k], ny = s * NX[k] + c * NY[k];
                    const float nz = std::sqrt(std::max(0.0f, 1 - NX[k] * NX[k] - NY[k] * NY[k]));
                    const float d = nx * Lx + ny * Ly + nz * Lz;
                    // Measured against Lz, the light on a level surface, so flat parts keep
                    // exactly their own colour whatever the light strength. Only slopes get
                    // brighter or darker.
                    const float shade = std::clamp(1.0f + o.Light * 1.25f * (d - Lz), 0.35f, 1.6f);
                    const float nh = std::max(0.0f, (nx * hx + ny * hy + nz * hz) / hl);
                    const float shine = m.Gloss * 0.55f * std::pow(nh, 24.0f);
                    sum = sum + Albedo[k] * shade + TColor(shine, shine, shine);
                    hsum += Heights[k];
                    cover += 1;
                    outlined += m.Outline ? 1.0f : 0.0f;
                }
            if (cover > 0) {
                // Divided by the samples that hit, not by all nine, so a pixel at the rim is not
                // darkened by the emptiness beside it. The coverage goes into alpha instead.
                out.At(i, j) = sum * (1.0f / cover);
                heights[size_t(j) * W + i] = hsum / cover;
            }
            out.Alpha(i, j) = cover / (kSub * kSub);
            solid[size_t(j) * W + i] = outlined / (kSub * kSub);
        }
    // Shadows that raised parts cast on lower ones, marched towards the light.
    const float dl = std::sqrt(Lx * Lx + Ly * Ly);
    const float stepX = Lx / dl, stepY = Ly / dl, rise = Lz / dl;
    TRgba lit = out;
    for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i) {
            if (out.Alpha(i, j) < 0.5f) continue;
            const float h0 = heights[size_t(j) * W + i];
            // Looks up to 8 model pixels towards the light. A blocker must rise above the light
            // ray by more than 0.4, so small steps cast nothing: at 4 pixels it has to stand about
            // 3.1 higher. The first one found ends the search, so shadows do not add up.
            for (int t = 1; t <= int(8 * o.Zoom); ++t) {
                const int x = int(std::lround(i + stepX * t)), y = int(std::lround(j + stepY * t));
                if (x < 0 || y < 0 || x >= W || y >= H) break;
                if (heights[size_t(y) * W + x] > h0 + rise * (float(t) / o.Zoom) + 0.4f) {
                    lit.At(i, j) = out.At(i, j) * 0.62f;
                    break;
                }
            }
        }
    out = lit;
    // Edge pixels: blend with the dark outline colour so the silhouette stays smooth.
    TRgba res(W, H);
    for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i) {
            const float a = out.Alpha(i, j);
            // From here on a pixel is either fully there or absent: half coverage is the limit,
            // and partial alpha does not reach the result.
            if (a >= 0.5f) {
                res.At(i, j) = Mix(out.At(i, j) * 0.35f, out.At(i, j), Smooth(0.5f, 1.0f, a) * 0.6f + 0.4f);
                res.Alpha(i, j) = 1;
                continue;
            }
            if (!o.Outline) continue;
            TColor n;
            int count = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = i + dx, y = j + dy;
                    // Only neighbours covered at least half by parts with Outline set count, so
                    // thin parts get no rim of their own. The rim takes the average colour of
                    // those neighbours, darkened to 0.28.
                    if ((dx || dy) && x >= 0 && y >= 0 && x < W && y < H && solid[size_t(y) * W + x] >= 0.5f) {
                        n = n + out.At(x, y);
                        ++count;
                    }
                }
            if (count > 0) {
                res.At(i, j) = n * (0.28f / float(count));
                res.Alpha(i, j) = 1;
            }
        }
    if (o.CastShadow) {
        const int off = int(std::lround(o.ShadowOffset * o.Zoom));
        for (int j = 0; j < H; ++j)
            for (int i = 0; i < W; ++i) {
                // Skipping every other pixel in a checkerboard gives the stipple, and pixels
                // already taken by the unit or its rim are kept.
                if (res.Alpha(i, j) >= 0.5f || ((i + j) & 1)) continue;
                const int x = i - off, y = j - off;
                // res gains shadow pixels while this loop runs, so it alone cannot tell unit from
                // shadow. The second test asks for real coverage in out, so that a shadow on empty
                // ground does not cast another.
                if (x >= 0 && y >= 0 && res.Alpha(x, y) >= 0.5f && out.Alpha(x, y) >= 0.25f) {
                    res.At(i, j) = Rgb(14, 14, 10);
                    res.Alpha(i, j) = 1;
                }
            }
    }
    return res;
}

// The order is reversed so that the mirrored half continues where the first one ends: (10,0),
// (0,5) becomes (0,-5), (10,0), and joining the two gives a closed outline.
std::vector<V2> Mirror(const std::vector<V2>& points)
{
    std::vector<V2> out(points.rbegin(), points.rend());
    for (V2& v : out) v.Y = -v.Y;
    return out;
}

// Each span yields steps points, and the last control point is added once: 4 points with 12 steps
// give 3 * 12 + 1 = 37. Fewer than two points come back unchanged.
std::vector<V2> Curve(const std::vector<V2>& c, int steps)
{
    // Catmull-Rom through the control points.
    std::vector<V2> out;
    if (c.size() < 2) return c;
    for (size_t i = 0; i + 1 < c.size(); ++i) {
        // The first and last points stand in for the missing neighbours at the ends, so the curve
        // begins and ends exactly on them.
        const V2 p0 = c[i == 0 ? 0 : i - 1], p1 = c[i], p2 = c[i + 1], p3 = c[std::min(i + 2, c.size() - 1)];
        for (int k = 0; k < steps; ++k) {
            const float t = float(k) / steps, t2 = t * t, t3 = t2 * t;
            auto f = [&](float a, float b, float cc, float d) {
                return 0.5f * (2 * b + (-a + cc) * t + (2 * a - 5 * b + 4 * cc - d) * t2 + (-a + 3 * b - 3 * cc + d) * t3);
            };
            out.push_back({f(p0.X, p1.X, p2.X, p3.X), f(p0.Y, p1.Y, p2.Y, p3.Y)});
        }
    }
    out.push_back(c.back());
    return out;
}

// A point shared by the end of a and the start of b stays in twice, which InsidePolygon tolerates
// because an edge without height is skipped.
std::vector<V2> Join(std::vector<V2> a, const std::vector<V2>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Ten corners 36 degrees apart, alternating between tip and notch. The ratio 0.382 puts the
// notches where the straight lines between the tips cross, and with rotDeg 0 the first tip is at
// (cx, cy - r).
std::vector<V2> Star(float cx, float cy, float r, float rotDeg)
{
    std::vector<V2> out;
    for (int k = 0; k < 10; ++k) {
        const float rr = (k % 2 == 0) ? r : r * 0.382f;
        const float a = (rotDeg - 90 + k * 36) * kPi / 180;
        out.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return out;
}

}  // namespace assets

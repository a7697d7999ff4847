// Unit pictures, drawn facing right (x forward, y towards the starboard side) in pixels from the box
// centre, which is the point the game turns them about (box side div 2).
#include "Units.h"

#include <memory>

#include "Model.h"

namespace assets {

namespace {

// ----- colours ---------------------------------------------------------------------------------
const TColor kIjaGreen = Rgb(52, 70, 40);
// These colours are the wanted ones, not the final ones: AddUnitImages and MakeDebrisImage pass a
// quantizer along, and it turns each finished pixel into a palette index. Close shades may
// therefore end up on the same entry.
const TColor kIjaMottle = Rgb(112, 122, 88);
const TColor kCowlBlack = Rgb(32, 34, 38);
const TColor kHinomaru = Rgb(198, 24, 32);
const TColor kIffYellow = Rgb(236, 178, 30);
const TColor kDarkEarth = Rgb(112, 88, 58);
const TColor kRafGreen = Rgb(58, 72, 44);
const TColor kRoundelBlue = Rgb(38, 50, 102);
const TColor kRoundelLight = Rgb(134, 170, 208);
const TColor kOliveDrab = Rgb(86, 88, 50);
const TColor kStarBlue = Rgb(30, 44, 112);
const TColor kWhite = Rgb(238, 238, 232);
const TColor kSeaBlue = Rgb(34, 50, 86);
const TColor kGlass = Rgb(112, 150, 176);
const TColor kPropGrey = Rgb(46, 46, 44);
const TColor kMetal = Rgb(58, 58, 56);
const TColor kCanvas = Rgb(140, 130, 86);
const TColor kKhaki = Rgb(164, 144, 98);
const TColor kTrack = Rgb(54, 52, 42);
const TColor kNavyDeck = Rgb(98, 106, 114);
const TColor kNavyLight = Rgb(150, 158, 164);

// Sets the five fields the unit drawings vary and leaves the rest of TMaterial at its defaults, so
// Paint or Outline has to be assigned on the result afterwards. Z puts the parts in order of
// height: wings sit at 0.5 or 0.6, fuselages at 0.8 or 1.0, canopies above 3.
TMaterial Mat(TColor c, float z, float bulge = 0, float round = 2, float gloss = 0)
{
    TMaterial m;
    m.Color = c;
    m.Z = z;
    m.Bulge = bulge;
    m.Round = round;
    m.Gloss = gloss;
    return m;
}

// Two-colour disruptive camouflage (RAF dark earth and dark green), fixed to the airframe.
std::function<TColor(float, float)> RafCamo(uint32_t seed, float scale)
{
    // The lambda captures seed and scale by value because the material keeps calling it long after
    // this function has returned. Dividing by scale makes the patches grow with it, which is why
    // the fighters pass 8 or 9 and the bomber 12. The same seed gives the same pattern on every
    // run.
    return [=](float x, float y) { return Fbm(x / scale + 3.1f, y / scale + 7.7f, seed, 3) > 0.02f ? kRafGreen : kDarkEarth; };
}

// Dark green with small lighter blotches, as the army's field-painted fighters were.
std::function<TColor(float, float)> IjaMottle(uint32_t seed)
{
    return [=](float x, float y) {
        // Raising the 0.32 threshold leaves fewer light blotches, lowering it joins them together.
        // The 2.6 divisor sets their size in pixels.
        const float n = Fbm(x / 2.6f + 1.3f, y / 2.6f + 4.1f, seed, 2);
        return n > 0.32f ? kIjaMottle : kIjaGreen;
    };
}

// Varies only the brightness: noise of 0.5 with vary 0.10 multiplies the colour by 1.05, and noise
// of -0.5 by 0.95. The hue stays as given, so a large surface looks worn without looking
// camouflaged.
std::function<TColor(float, float)> Solid(TColor c, uint32_t seed, float vary)
{
    return [=](float x, float y) { return c * (1.0f + vary * Fbm(x / 3.0f, y / 3.0f, seed, 2)); };
}

// A body of revolution seen from above: stations (x, half width) from the nose to the tail.
std::vector<V2> Body(const std::vector<V2>& stations)
{
    // The half widths are given as positive numbers and negated here, so the curve is laid along
    // the port side (negative y) and its mirror image supplies starboard. Station {18.5, 2.4} thus
    // becomes the points {18.5, -2.4} and {18.5, 2.4}, a nose 4.8 pixels across. The result is
    // centred on y = 0; engine nacelles are shifted by their caller.
    std::vector<V2> top;
    for (const V2& s : stations) top.push_back({s.X, -s.Y});
    std::vector<V2> side = Curve(top, 6);
    std::vector<V2> other = Mirror(side);
    return Join(side, other);
}

// The large disc has to be painted first, since the light one lies inside it. With r = 4.6 the
// inner radius is 2.07.
void Roundel(TModel& m, float x, float y, float r)
{
    m.DecalEllipse(kRoundelBlue, x, y, r, r);
    m.DecalEllipse(kRoundelLight, x, y, r * 0.45f, r * 0.45f);
}

// The bars run spanwise, along y, and go down before the disc, which then covers their middle so
// that they show only on both sides of it. With r = 4.6 the blue bar reaches 8.05 pixels from the
// centre and the white one 7.36, leaving a thin blue border around the white.
void UsStar(TModel& m, float x, float y, float r, bool bars)
{
    if (bars) {
        m.DecalPoly(kStarBlue, {{x - r * 0.42f, y - r * 1.75f}, {x + r * 0.42f, y - r * 1.75f}, {x + r * 0.42f, y + r * 1.75f}, {x - r * 0.42f, y + r * 1.75f}});
        m.DecalPoly(kWhite, {{x - r * 0.24f, y - r * 1.6f}, {x + r * 0.24f, y - r * 1.6f}, {x + r * 0.24f, y + r * 1.6f}, {x - r * 0.24f, y + r * 1.6f}});
    }
    m.DecalEllipse(kStarBlue, x, y, r, r);
    m.DecalPoly(kWhite, Star(x, y, r * 0.92f, 90));
}

// Draws the blades as one bar across the nose, in the same pose in each heading frame. The
// coloured tips are the last 1.4 pixels of each end: with radius 9.5 they cover 8.1 to 9.5 on
// either side of y. Each call adds a part of its own, so twin-engined types simply call it twice.
void Propeller(TModel& m, float x, float y, float radius)
{
    const int p = m.Part(Mat(kPropGrey, 1.2f));
    m.Line(p, {x, y - radius}, {x, y + radius}, 1.1f);
    m.DecalLine(Rgb(200, 170, 40), {x, y - radius}, {x, y - radius + 1.4f}, 1.1f);
    m.DecalLine(Rgb(200, 170, 40), {x, y + radius - 1.4f}, {x, y + radius}, 1.1f);
}

// ----- fighters --------------------------------------------------------------------------------

std::unique_ptr<TModel> Hayabusa()
{
    // The box must hold the aircraft at every heading, so what counts is the distance from the
    // centre, not the width or length alone. Half the box is 40 and the farthest point is the end
    // of the fin at x = -32. Keep that margin when moving points outward.
    auto m = std::make_unique<TModel>(80, 80);
    TMaterial wing = Mat(kIjaGreen, 0.5f, 0.9f, 3);
    wing.Paint = IjaMottle(11);
    const int w = m->Part(wing);
    // Only the port half is listed, from the root along the leading edge to the tip and back along
    // the trailing edge; PolyMirrored adds starboard. The root stops at y = -2.5, inside the
    // fuselage outline, so the join is hidden under the body.
    m->PolyMirrored(w, Curve({{7, -2.5f}, {5, -14}, {3, -25}, {1.5f, -29}, {-0.5f, -30.5f}, {-2.5f, -30}, {-3.5f, -28}, {-4.6f, -18}, {-6, -2.5f}}, 5));
    // The tailplane reuses the wing's material, and with it the same paint function, so the mottle
    // continues over both as one pattern. The fuselage takes another seed.
    const int t = m->Part(wing);
    m->PolyMirrored(t, Curve({{-23.5f, -1}, {-25.5f, -8}, {-27, -10.5f}, {-29.5f, -10.5f}, {-31, -7}, {-31, -1}}, 4));
    TMaterial fus = Mat(kIjaGreen, 0.8f, 3.2f, 3.2f);
    fus.Paint = IjaMottle(12);
    const int f = m->Part(fus);
    m->Poly(f, Body({{18.5f, 2.4f}, {17, 3.8f}, {13, 4.6f}, {9, 4.4f}, {3, 3.6f}, {-4, 3.2f}, {-12, 2.4f}, {-22, 1.4f}, {-30, 0.9f}, {-31.5f, 0.4f}}));
    // The cowling repeats the front of the fuselage outline slightly wider and with a larger Z
    // (1.0 against 0.8), so it covers the green nose completely. If the fuselage stations near the
    // nose change, these must follow.
    const int cowl = m->Part(Mat(kCowlBlack, 1.0f, 3.5f, 3.2f, 0.5f));
    m->Poly(cowl, Body({{18.6f, 2.6f}, {17, 3.9f}, {14, 4.7f}, {10.5f, 4.6f}, {10, 4.5f}}));
    const int fin = m->Part(Mat(kIjaGreen, 2.6f, 1.2f, 0.8f));
    m->Line(fin, {-22, 0}, {-32, 0}, 1.4f);
    const int canopy = m->Part(Mat(kGlass, 3.4f, 1.3f, 1.6f, 1.0f));
    m->Ellipse(canopy, 0.5f, 0, 6, 2.3f);
    m->DecalLine(Rgb(60, 70, 60), {-2, -2.5f}, {-2, 2.5f}, 0.5f);
    m->DecalLine(Rgb(60, 70, 60), {3, -2.5f}, {3, 2.5f}, 0.5f);
    const int spinner = m->Part(Mat(Rgb(120, 86, 52), 1.6f, 2.0f, 1.5f, 0.4f));
    m->Ellipse(spinner, 18.8f, 0, 2.2f, 2.1f);
    Propeller(*m, 20.0f, 0, 9.5f);
    // Cowling guns, on top just behind the propeller.
    m->DecalLine(Rgb(16, 16, 16), {11, -3}, {16.5f, -3}, 0.9f);
    m->DecalLine(Rgb(16, 16, 16), {11, 2}, {16.5f, 2}, 0.9f);
    // Hinomaru and the yellow recognition strips on the inner leading edges.
    for (float s : {-1.0f, 1.0f}) {
        // The loop variable s is the side: -1 is port, 1 is starboard. Multiplying only y by it
        // mirrors the marking, which also reverses the order in which the polygon's corners run,
        // so the polygon calls have to accept both directions.
        m->DecalEllipse(kHinomaru, -1.6f, 19.5f * s, 4.3f, 4.3f);
        m->DecalPoly(kIffYellow, {{7.1f, 4.2f * s}, {5.9f, 13.5f * s}, {4.5f, 13.5f * s}, {5.6f, 4.2f * s}});
    }
    // White first, then a smaller red disc, which leaves a white ring 0.6 pixel wide.
    m->DecalEllipse(kWhite, -17, 0, 1.9f, 1.9f);   // fuselage band seen from above
    m->DecalEllipse(kHinomaru, -17, 0, 1.3f, 1.3f);
    return m;
}

std::unique_ptr<TModel> Spitfire()
{
    auto m = std::make_unique<TModel>(84, 84);
    TMaterial wing = Mat(kDarkEarth, 0.5f, 0.9f, 3);
    wing.Paint = RafCamo(21, 9);
    const int w = m->Part(wing);
    std::vector<V2> half;
    for (int k = 0; k <= 16; ++k) {   // elliptical: leading edge out, trailing edge back
        // Steps y from 3 at the root to 35 at the tip and takes the chord c from an ellipse, 17
        // pixels long at the centre line. For k = 8, y is 19 and c about 14.3, so the leading edge
        // lies at x = 4 + 4.3 = 8.3. The max keeps rounding at the tip, where the term reaches
        // zero, from handing sqrt a negative number.
        const float y = 3 + 32.0f * k / 16, c = 17 * std::sqrt(std::max(0.0f, 1 - (y / 35) * (y / 35)));
        half.push_back({4 + 0.3f * c, -y});
    }
    half.push_back({4, -35.2f});
    // Runs from the tip back to the root, so that both loops together trace one continuous
    // outline; counting upwards here would make the polygon cross itself. It uses the same chords,
    // now with 0.7 of c behind the line x = 4, so k = 8 gives x = -6.0.
    for (int k = 16; k >= 0; --k) {
        const float y = 3 + 32.0f * k / 16, c = 17 * std::sqrt(std::max(0.0f, 1 - (y / 35) * (y / 35)));
        half.push_back({4 - 0.7f * c, -y});
    }
    m->PolyMirrored(w, half);
    std::vector<V2> tail;
    for (int k = 0; k <= 8; ++k) {
        // The same construction for the tailplane: y runs from 1 to 11, the chord is 6.5 at the
        // centre line, and it is split 0.4 ahead and 0.6 behind x = -30.
        const float y = 1 + 10.0f * k / 8, c = 6.5f * std::sqrt(std::max(0.0f, 1 - (y / 11) * (y / 11)));
        tail.push_back({-30 + 0.4f * c, -y});
    }
    for (int k = 8; k >= 0; --k) {
        const float y = 1 + 10.0f * k / 8, c = 6.5f * std::sqrt(std::max(0.0f, 1 - (y / 11) * (y / 11)));
        tail.push_back({-30 - 0.6f * c, -y});
    }
    m->PolyMirrored(m->Part(wing), tail);
    // Cannon barrels ahead of the wing.
    const int gun = m->Part(Mat(kMetal, 1.2f));
    // The barrels start inside the wing, so no gap can open at the edge: at y = 22 the leading
    // edge is at about x = 8.0, while the barrel begins at 6.5.
    m->Line(gun, {6.5f, -22}, {13, -22}, 1.2f);
    m->Line(gun, {6.5f, 22}, {12, 22}, 1.2f);
    TMaterial fus = Mat(kDarkEarth, 0.8f, 3.0f, 3.0f);
    fus.Paint = RafCamo(22, 9);
    const int f = m->Part(fus);
    m->Poly(f, Body({{20.5f, 2.4f}, {19, 3}, {14, 3.3f}, {8, 3.8f}, {2, 4}, {-6, 3.6f}, {-14, 2.8f}, {-24, 1.8f}, {-33, 1}, {-36, 0.5f}}));
    const int fin = m->Part(Mat(kRafGreen, 2.5f, 1.2f, 0.8f));
    m->Line(fin, {-27, 0}, {-36.5f, 0}, 1.3f);
    const int canopy = m->Part(Mat(kGlass, 3.2f, 1.3f, 1.5f, 1.0f));
    m->Ellipse(canopy, -2, 0, 5, 2);
    const int spinner = m->Part(Mat(Rgb(196, 204, 176), 1.4f, 2.0f, 1.5f, 0.3f));
    m->Ellipse(spinner, 21.2f, 0, 2.4f, 2.3f);
    Propeller(*m, 22.5f, 0, 10.5f);
    for (float s : {-1.0f, 1.0f}) {
        Roundel(*m, -0.5f, 27 * s, 4.6f);
        m->DecalLine(Rgb(30, 28, 26), {12, 3.1f * s}, {16, 3.1f * s}, 0.8f);   // exhaust stubs
    }
    m->DecalPoly(Rgb(40, 40, 40), {{19, -1.2f}, {12, -1.4f}, {12, 1.4f}, {19, 1.2f}});   // anti-glare panel
    return m;
}

std::unique_ptr<TModel> Hurricane()
{
    // Half the box is 39. The wing tip at {8, -34.5} is about 35.4 from the centre and is the
    // point that limits the size, more than the nose or the fin.
    auto m = std::make_unique<TModel>(78, 78);
    TMaterial wing = Mat(kDarkEarth, 0.6f, 1.2f, 3.5f);
    wing.Paint = RafCamo(31, 8);
    const int w = m->Part(wing);
    m->PolyMirrored(w, Curve({{15, -3.5f}, {13.5f, -16}, {11.5f, -28}, {10, -32.5f}, {8, -34.5f}, {5, -34.5f}, {1.5f, -33}, {-1.5f, -26}, {-3.5f, -14}, {-5, -3.5f}}, 5));
    const int t = m->Part(wing);
    m->PolyMirrored(t, Curve({{-24, -1.2f}, {-25, -9}, {-27, -11}, {-30, -11}, {-32, -8}, {-32, -1.2f}}, 4));
    const int gun = m->Part(Mat(kMetal, 1.3f));
    m->Line(gun, {12, -19}, {15.5f, -19}, 1.4f);
    m->Line(gun, {12, 18}, {15.5f, 18}, 1.4f);
    m->Line(gun, {12.4f, -16}, {15, -16}, 1.3f);
    m->Line(gun, {12.4f, 15}, {15, 15}, 1.3f);
    TMaterial fus = Mat(kDarkEarth, 0.8f, 3.6f, 3.6f);
    fus.Paint = RafCamo(32, 8);
    const int f = m->Part(fus);
    m->Poly(f, Body({{22.5f, 2.2f}, {21, 3}, {15, 3.6f}, {8, 4}, {0, 4.8f}, {-4, 4.8f}, {-10, 3.8f}, {-18, 2.6f}, {-27, 1.6f}, {-32, 0.6f}}));
    const int fin = m->Part(Mat(kRafGreen, 2.8f, 1.2f, 0.8f));
    m->Line(fin, {-22, 0}, {-33, 0}, 1.6f);
    const int canopy = m->Part(Mat(kGlass, 3.8f, 1.3f, 1.6f, 1.0f));
    m->Ellipse(canopy, -1, 0, 5, 2.3f);
    const int spinner = m->Part(Mat(Rgb(30, 30, 30), 1.4f, 2.0f, 1.5f, 0.4f));
    m->Ellipse(spinner, 23, 0, 2.2f, 2.2f);
    Propeller(*m, 24.5f, 0, 10.5f);
    for (float s : {-1.0f, 1.0f}) {
        Roundel(*m, 3, 27 * s, 4.6f);
        m->DecalLine(Rgb(30, 28, 26), {15, 3.4f * s}, {19, 3.2f * s}, 0.8f);
    }
    return m;
}

std::unique_ptr<TModel> P40()
{
    auto m = std::make_unique<TModel>(78, 78);
    // The lambda is called on the spot; it only serves to set Paint on a material within a single
    // expression. The tailplane and fin below use plain Mat and so stay an even colour.
    const int w = m->Part([] { TMaterial x = Mat(kOliveDrab, 0.5f, 1.0f, 3); x.Paint = Solid(kOliveDrab, 41, 0.10f); return x; }());
    m->PolyMirrored(w, Curve({{14, -3.5f}, {12.5f, -15}, {10.5f, -27}, {9, -31.5f}, {6.5f, -33.5f}, {3, -33}, {0.5f, -30}, {-1.5f, -20}, {-4, -3.5f}}, 5));
    const int t = m->Part(Mat(kOliveDrab, 0.5f, 0.6f, 2));
    m->PolyMirrored(t, Curve({{-20, -1.2f}, {-22, -9}, {-24, -11}, {-27, -10.5f}, {-28.5f, -7}, {-28.5f, -1.2f}}, 4));
    const int gun = m->Part(Mat(kMetal, 1.1f));
    for (float y : {-19.0f, -17.0f, 16.0f, 18.0f}) m->Line(gun, {11.6f, y}, {15, y}, 0.9f);
    const int f = m->Part([] { TMaterial x = Mat(kOliveDrab, 0.8f, 3.2f, 3.2f); x.Paint = Solid(kOliveDrab, 42, 0.10f); return x; }());
    m->Poly(f, Body({{27.5f, 2.2f}, {26, 3.4f}, {20, 4.1f}, {12, 4.2f}, {4, 4}, {-4, 3.6f}, {-12, 2.8f}, {-20, 1.8f}, {-27, 1}, {-29, 0.4f}}));
    const int fin = m->Part(Mat(kOliveDrab, 2.6f, 1.2f, 0.8f));
    m->Line(fin, {-18, 0}, {-29.5f, 0}, 1.5f);
    const int canopy = m->Part(Mat(kGlass, 3.4f, 1.3f, 1.5f, 1.0f));
    m->Ellipse(canopy, 0, 0, 5, 2.2f);
    const int spinner = m->Part(Mat(Rgb(196, 40, 36), 1.4f, 2.0f, 1.5f, 0.4f));
    m->Ellipse(spinner, 28, 0, 2.2f, 2.2f);
    Propeller(*m, 29.5f, 0, 10);
    // The shark mouth along the nose, and its eye.
    for (float s : {-1.0f, 1.0f}) {
        // The order matters for what stays visible: the red mouth comes before the white line of
        // teeth, and the white of the eye before the pupil, which sits 0.2 further forward.
        m->DecalPoly(Rgb(200, 36, 36), {{26.8f, 2.7f * s}, {22, 3.4f * s}, {19, 4.2f * s}, {21.5f, 4.25f * s}, {26.5f, 3.5f * s}});
        m->DecalLine(kWhite, {26.6f, 3.5f * s}, {20.5f, 4.25f * s}, 0.55f);
        m->DecalEllipse(kWhite, 22.5f, 2.6f * s, 0.9f, 0.8f);
        m->DecalEllipse(Rgb(10, 10, 10), 22.7f, 2.6f * s, 0.5f, 0.5f);
    }
    UsStar(*m, 2.5f, -25, 4.6f, false);   // on the port wing, as flown
    return m;
}

std::unique_ptr<TModel> F6F()
{
    auto m = std::make_unique<TModel>(86, 86);
    const TColor blue = kSeaBlue;
    const int w = m->Part(Mat(blue, 0.6f, 1.2f, 3.5f, 0.7f));
    // Unlike the other wings this outline does not pass through Curve, so its corners stay sharp
    // and the wing tips come out square.
    m->PolyMirrored(w, {{10, -4.5f}, {8.5f, -20}, {6, -35}, {5, -37}, {-3, -37.2f}, {-4.5f, -35.5f}, {-6.5f, -20}, {-10, -4.5f}});
    const int t = m->Part(Mat(blue, 0.5f, 0.6f, 2, 0.7f));
    m->PolyMirrored(t, Curve({{-25, -1.5f}, {-26.5f, -11}, {-28.5f, -13.5f}, {-32, -13.5f}, {-34, -10}, {-34, -1.5f}}, 4));
    const int gun = m->Part(Mat(kMetal, 1.2f));
    for (float s : {-1.0f, 1.0f}) {
        // The starting points step back from 8.2 to 7.8 and 7.4 because the leading edge tapers.
        // At y = 16 the edge is at about x = 8.9 and at y = 22 at about 8.2, so the guns begin a
        // little inside the wing.
        m->Line(gun, {8.2f, 16 * s}, {10.2f, 16 * s}, 1.0f);
        m->Line(gun, {7.8f, 19 * s}, {10.2f, 19 * s}, 1.0f);
        m->Line(gun, {7.4f, 22 * s}, {9.4f, 22 * s}, 1.0f);
    }
    const int f = m->Part(Mat(blue, 0.8f, 3.8f, 4, 0.7f));
    m->Poly(f, Body({{23, 4.5f}, {20, 6.2f}, {15, 6.4f}, {9, 5.6f}, {2, 4.6f}, {-6, 3.8f}, {-15, 2.8f}, {-25, 1.8f}, {-32, 1}, {-34, 0.4f}}));
    const int fin = m->Part(Mat(blue, 3, 1.2f, 0.8f, 0.7f));
    m->Line(fin, {-23, 0}, {-35, 0}, 1.7f);
    const int canopy = m->Part(Mat(kGlass, 4.2f, 1.3f, 1.6f, 1.0f));
    m->Ellipse(canopy, -1, 0, 5.5f, 2.4f);
    const int spinner = m->Part(Mat(Rgb(40, 40, 44), 1.8f, 2.4f, 1.8f, 0.5f));
    m->Ellipse(spinner, 23.2f, 0, 2.0f, 2.6f);
    Propeller(*m, 24.5f, 0, 12);
    // An ellipse only 1.2 along the fuselage but 5.6 across it, which reads as a dark band around
    // the back of the cowling.
    m->DecalEllipse(Rgb(26, 30, 40), 19.5f, 0, 1.2f, 5.6f);   // cowl flaps ring
    UsStar(*m, 0, -27, 4.6f, true);
    return m;
}

// ----- transport and bomber --------------------------------------------------------------------

std::unique_ptr<TModel> C47()
{
    auto m = std::make_unique<TModel>(150, 150);
    // Builds the painted material from seed, Z, Bulge and Round. Passing a different seed to each
    // part keeps the staining from running on from wing to fuselage.
    auto od = [](uint32_t seed, float z, float b, float r) {
        TMaterial x = Mat(kOliveDrab, z, b, r);
        x.Paint = Solid(kOliveDrab, seed, 0.08f);
        return x;
    };
    const int w = m->Part(od(51, 0.5f, 1.6f, 5));
    m->PolyMirrored(w, Curve({{12, -6}, {10, -30}, {6, -55}, {4, -66}, {2, -69.5f}, {-1.5f, -70}, {-4, -68}, {-5, -55}, {-8, -30}, {-12, -6}}, 6));
    const int t = m->Part(od(52, 0.5f, 0.8f, 3));
    m->PolyMirrored(t, Curve({{-42, -2}, {-44, -14}, {-47, -19}, {-51, -19}, {-54.5f, -14}, {-55, -2}}, 5));
    for (float s : {-1.0f, 1.0f}) {
        const int n = m->Part(od(53, 1.0f, 3.2f, 4));
        std::vector<V2> body = Body({{22, 4.6f}, {18, 5.2f}, {8, 4.8f}, {-6, 3.6f}, {-16, 1.2f}});
        // Body produces an outline around y = 0, so the finished nacelle is moved out by 20 to its
        // side. Scaling the stations by s instead would not move it.
        for (V2& v : body) v.Y += 20 * s;
        m->Poly(n, body);
        const int cowl = m->Part(Mat(Rgb(52, 54, 36), 1.2f, 3.4f, 4, 0.3f));
        m->Ellipse(cowl, 19.5f, 20 * s, 3, 5.3f);
        m->DecalEllipse(Rgb(30, 30, 28), 21.5f, 20 * s, 1, 2);
        // The inner blade tip ends at 20 - 11.5 = 8.5 from the centre line, just clear of the
        // fuselage, whose half width is 7.2. A larger radius or a narrower engine spacing would
        // make them overlap.
        Propeller(*m, 23.2f, 20 * s, 11.5f);
    }
    const int f = m->Part(od(54, 1.0f, 5.5f, 6));
    m->Poly(f, Body({{38.5f, 1.5f}, {37, 4.5f}, {33, 6.5f}, {24, 7.2f}, {0, 7.2f}, {-20, 6.2f}, {-35, 4.0f}, {-48, 2.2f}, {-55, 0.6f}}));
    const int fin = m->Part(od(55, 4, 1.5f, 1));
    m->Line(fin, {-40, 0}, {-56, 0}, 2.2f);
    m->DecalPoly(kGlass * 0.7f, {{36.5f, -3.6f}, {33, -5}, {31.5f, -4.2f}, {31.5f, 4.2f}, {33, 5}, {36.5f, 3.6f}});
    m->DecalLine(Rgb(40, 44, 30), {34.5f, -4.5f}, {34.5f, 4.5f}, 0.5f);
    // Cabin windows, nine on each side: x runs 18, 13.5 and so on to -18, and the next value,
    // -22.5, is past the limit. The step of 4.5 is exact in binary, so the count cannot change
    // through rounding.
    for (float x = 18; x >= -22; x -= 4.5f)
        for (float s : {-1.0f, 1.0f}) m->DecalEllipse(Rgb(28, 30, 24), x, 6.3f * s, 1.0f, 0.55f);
    UsStar(*m, -1, -47, 7, false);
    m->DecalLine(Rgb(60, 62, 38), {-10, -4}, {-10, 4}, 0.6f);   // cargo door seam
    return m;
}

std::unique_ptr<TModel> Blenheim()
{
    auto m = std::make_unique<TModel>(120, 120);
    auto camo = [](uint32_t seed, float z, float b, float r) {
        TMaterial x = Mat(kDarkEarth, z, b, r);
        // The larger scale of 12 keeps the patches in proportion to an aircraft much bigger than
        // the fighters.
        x.Paint = RafCamo(seed, 12);
        return x;
    };
    const int w = m->Part(camo(61, 0.5f, 1.4f, 4));
    m->PolyMirrored(w, Curve({{12, -5}, {10, -22}, {7, -45}, {5.5f, -52}, {3, -55.5f}, {-0.5f, -56}, {-3, -54}, {-4, -45}, {-7, -22}, {-10, -5}}, 6));
    const int t = m->Part(camo(62, 0.5f, 0.7f, 3));
    m->PolyMirrored(t, Curve({{-36, -1.5f}, {-38, -12}, {-40.5f, -16}, {-44, -16}, {-47, -12}, {-47, -1.5f}}, 5));
    for (float s : {-1.0f, 1.0f}) {
        const int n = m->Part(camo(63, 1.0f, 3.0f, 3.5f));
        std::vector<V2> body = Body({{24.5f, 3.8f}, {20, 4.6f}, {10, 4.2f}, {-4, 3.0f}, {-12, 1.0f}});
        // As on the transport, the outline is built on the centre line and then moved out, here by
        // 16. The propeller's inner tip ends at 7, outside the fuselage.
        for (V2& v : body) v.Y += 16 * s;
        m->Poly(n, body);
        const int cowl = m->Part(Mat(Rgb(36, 36, 34), 1.2f, 3.2f, 3.5f, 0.3f));
        m->Ellipse(cowl, 22, 16 * s, 2.6f, 4.6f);
        Propeller(*m, 25.5f, 16 * s, 9);
        Roundel(*m, -1, 40 * s, 5.6f);
    }
    const int f = m->Part(camo(64, 1.0f, 4.4f, 4.8f));
    m->Poly(f, Body({{32, 1.5f}, {30, 4}, {26, 5.2f}, {18, 5.4f}, {6, 5.4f}, {-8, 4.8f}, {-20, 3.6f}, {-32, 2.2f}, {-42, 1.2f}, {-47, 0.5f}}));
    const int fin = m->Part(camo(65, 3.5f, 1.3f, 1));
    m->Line(fin, {-35, 0}, {-48, 0}, 1.8f);
    // Glazed nose and the dorsal turret.
    m->DecalPoly(kGlass, {{31.5f, -2}, {29, -4.4f}, {24, -5}, {22, -3.6f}, {22, 3.6f}, {24, 5}, {29, 4.4f}, {31.5f, 2}});
    for (float x : {24.5f, 27.5f}) m->DecalLine(Rgb(40, 40, 36), {x, -4.6f}, {x, 4.6f}, 0.45f);
    m->DecalLine(Rgb(40, 40, 36), {22, 0}, {31.5f, 0}, 0.45f);
    const int turret = m->Part(Mat(kGlass, 5.0f, 1.4f, 1.8f, 1.0f));
    m->Ellipse(turret, -10, 0, 3.4f, 3.2f);
    // The guns point aft. They start at x = -12, inside the turret, whose ellipse ends at -13.4,
    // so they appear to come out of it.
    m->DecalLine(Rgb(20, 20, 20), {-12, -0.8f}, {-19, -0.8f}, 0.7f);
    m->DecalLine(Rgb(20, 20, 20), {-12, 0.8f}, {-19, 0.8f}, 0.7f);
    return m;
}

// ----- ground units ----------------------------------------------------------------------------

void Tracks(TModel& m, float x0, float x1, float yIn, float yOut)
{
    // Here x0 is the rear end and x1 the front, while yIn and yOut are positive distances from the
    // centre line; the loop mirrors them. Z is low, so a hull drawn at a higher Z overlaps the
    // inner edge of the tracks.
    const int tr = m.Part(Mat(kTrack, 0.3f, 1.0f, 1.5f));
    for (float s : {-1.0f, 1.0f}) {
        // The ends are drawn in by 1.5 at the corners and reach x0 and x1 only in the middle of
        // the track, which rounds them. The first point is repeated at the end because the curve
        // has to close.
        m.Poly(tr, Curve({{x1 - 1.5f, yIn * s}, {x1, (yIn + yOut) / 2 * s}, {x1 - 1.5f, yOut * s}, {x0 + 1.5f, yOut * s}, {x0, (yIn + yOut) / 2 * s}, {x0 + 1.5f, yIn * s}, {x1 - 1.5f, yIn * s}}, 3));
        // Track links every 1.6 pixels, stopping short of the front end. For the tank, from -29 to
        // 29, the first lies at -28 and the last at 28.
        for (float x = x0 + 1; x < x1 - 0.5f; x += 1.6f) m.DecalLine(Rgb(28, 28, 22), {x, yIn * s}, {x, yOut * s}, 0.5f);
    }
}

std::unique_ptr<TModel> M3Hull()
{
    // The box of 72 is also assumed by AddUnitImages when it sets the turret on the wreck. The gun
    // muzzle at {33.5, 6.5} is about 34 from the centre, close to the limit of 36.
    auto m = std::make_unique<TModel>(72, 72);
    Tracks(*m, -29, 29, 10.5f, 15);
    TMaterial od = Mat(kOliveDrab, 1.5f, 2.0f, 5);
    od.Paint = Solid(kOliveDrab, 71, 0.12f);
    const int hull = m->Part(od);
    m->Poly(hull, {{26, -11}, {29, -6}, {29, 6}, {26, 11}, {-28, 11}, {-28, -11}});
    // Engine deck grilles at the rear.
    for (float x = -26; x <= -16; x += 2) m->DecalLine(Rgb(40, 42, 24), {x, -8}, {x, 8}, 0.8f);
    // Copied from the hull material so that the paint, and with it the seed, carries on across the
    // superstructure; only height and rounding change.
    TMaterial sup = od;
    sup.Z = 3;
    sup.Bulge = 1.2f;
    sup.Round = 3;
    const int top = m->Part(sup);
    m->Poly(top, Curve({{14, -9}, {16, -6}, {16, 6}, {14, 9}, {-12, 9}, {-14, 6}, {-14, -6}, {-12, -9}, {14, -9}}, 3));
    // The 75 mm gun in its sponson on the right front.
    const int sponson = m->Part(Mat(kOliveDrab * 0.95f, 3.2f, 1.6f, 2));
    m->Ellipse(sponson, 19, 6.5f, 5, 4.3f);
    // The barrel starts at x = 21, within the sponson's ellipse (14 to 24), and has a slightly
    // larger Z, so its rear end rests on the sponson instead of vanishing under it.
    const int gun = m->Part(Mat(kOliveDrab * 0.75f, 3.4f, 0.8f, 0.8f));
    m->Line(gun, {21, 6.5f}, {33.5f, 6.5f}, 2.3f);
    m->DecalEllipse(Rgb(40, 40, 26), 22.5f, -4, 2, 1.7f);   // driver's hatch
    m->DecalEllipse(Rgb(220, 210, 150), 28.3f, -8.6f, 0.9f, 0.9f);
    m->DecalEllipse(Rgb(220, 210, 150), 28.3f, 8.6f, 0.9f, 0.9f);
    m->DecalPoly(kWhite, Star(-6, 0, 4, 90));
    return m;
}

std::unique_ptr<TModel> M3Turret()
{
    // The turret is a picture of its own with its own headings, turned about the centre of a 32
    // pixel box. Changing this size also means changing the offset of 20 that AddUnitImages uses
    // to centre it on the hull.
    auto m = std::make_unique<TModel>(32, 32);
    TMaterial od = Mat(kOliveDrab, 5, 2.6f, 3.5f);
    od.Paint = Solid(kOliveDrab, 72, 0.12f);
    const int body = m->Part(od);
    m->Ellipse(body, -0.5f, 0, 8.5f, 8);
    const int mant = m->Part(Mat(kOliveDrab * 0.85f, 6, 1, 1.2f));
    m->Ellipse(mant, 7, 0, 2.2f, 3.4f);
    const int gun = m->Part(Mat(kOliveDrab * 0.7f, 6.5f, 0.6f, 0.6f));
    // The muzzle at 15.4 nearly uses up the half box of 16; a longer gun needs a larger box.
    m->Line(gun, {7, 0}, {15.4f, 0}, 1.8f);
    const int cup = m->Part(Mat(kOliveDrab * 1.05f, 8, 1.2f, 1.5f));
    m->Ellipse(cup, -3.2f, -2.2f, 3.2f, 3.2f);
    m->DecalEllipse(Rgb(34, 36, 20), -3.2f, -2.2f, 1.6f, 1.6f);
    return m;
}

std::unique_ptr<TModel> Truck()
{
    auto m = std::make_unique<TModel>(48, 48);
    TMaterial od = Mat(kOliveDrab, 1.2f, 1.4f, 2);
    od.Paint = Solid(kOliveDrab, 81, 0.1f);
    // The fenders and the hood are wider or narrower than each other on purpose of layering: the
    // fenders reach y = 6.8 at a low Z, the hood only about 4.5 above them, so the fenders show on
    // both sides.
    const int fender = m->Part(Mat(kOliveDrab * 0.8f, 0.8f, 0.6f, 1));
    m->Poly(fender, {{17, -6.8f}, {17, 6.8f}, {11, 6.8f}, {11, -6.8f}});
    m->Poly(fender, {{-8, -7}, {-8, 7}, {-18, 7}, {-18, -7}});
    const int hood = m->Part(od);
    m->Poly(hood, Curve({{18.5f, -4}, {19, 0}, {18.5f, 4}, {11, 4.5f}, {11, -4.5f}, {18.5f, -4}}, 3));
    m->DecalLine(Rgb(30, 30, 20), {19, -3.5f}, {19, 3.5f}, 0.9f);   // grille
    // A copy of the painted material with only Z raised, which puts the cab above the hood (1.2)
    // and just above the canvas bed (2.4).
    TMaterial cab = od;
    cab.Z = 2.6f;
    const int cb = m->Part(cab);
    m->Poly(cb, {{11, -6.4f}, {11, 6.4f}, {5, 6.4f}, {5, -6.4f}});
    m->DecalPoly(kGlass * 0.8f, {{11, -5.6f}, {11, 5.6f}, {10, 5.6f}, {10, -5.6f}});
    TMaterial canvas = Mat(kCanvas, 2.4f, 2.8f, 4);
    canvas.Paint = Solid(kCanvas, 82, 0.1f);
    const int bed = m->Part(canvas);
    m->Poly(bed, Curve({{4, -7}, {4, 7}, {-18.5f, 7}, {-19, 0}, {-18.5f, -7}, {4, -7}}, 2));
    for (float x : {-15.0f, -9.5f, -4.0f, 1.0f}) m->DecalLine(kCanvas * 0.8f, {x, -6.6f}, {x, 6.6f}, 0.6f);
    m->DecalPoly(kWhite, Star(15, 0, 2.6f, 90));
    return m;
}

std::unique_ptr<TModel> Tractor()
{
    auto m = std::make_unique<TModel>(48, 48);
    // The inner edge of the tracks at 7 meets the side of the body, which is also at 7. Widen one
    // and the other has to follow.
    Tracks(*m, -18, 17, 7, 10.2f);
    TMaterial od = Mat(kOliveDrab, 1.4f, 1.6f, 3);
    od.Paint = Solid(kOliveDrab, 91, 0.1f);
    const int body = m->Part(od);
    m->Poly(body, {{17, -7}, {17, 7}, {-17, 7}, {-17, -7}});
    const int winch = m->Part(Mat(kMetal, 1.6f, 0.8f, 1));
    m->Poly(winch, {{19, -4}, {19, 4}, {17, 4}, {17, -4}});
    TMaterial canvas = Mat(kCanvas, 3.8f, 1.6f, 2.5f);
    canvas.Paint = Solid(kCanvas, 92, 0.1f);
    const int top = m->Part(canvas);
    m->Poly(top, {{9, -7}, {9, 7}, {-5, 7}, {-5, -7}});
    TMaterial box = od;
    box.Z = 2.6f;
    const int cargo = m->Part(box);
    m->Poly(cargo, {{-7, -6.5f}, {-7, 6.5f}, {-16.5f, 6.5f}, {-16.5f, -6.5f}});
    m->DecalLine(Rgb(40, 40, 24), {-12, -6}, {-12, 6}, 0.6f);
    m->DecalPoly(kWhite, Star(13, 0, 2.5f, 90));
    return m;
}

std::unique_ptr<TModel> AAGun()
{
    auto m = std::make_unique<TModel>(40, 40);
    const int pit = m->Part(Mat(Rgb(86, 70, 46), 0.1f));
    m->Ellipse(pit, 0, 0, 13.5f, 13.5f);
    // Two rings of sandbags. The upper one has a Z greater by 1 and is a little lighter, which
    // sets it off from the lower.
    for (int layer = 0; layer < 2; ++layer) {
        TMaterial bag = Mat(Rgb(150, 128, 86) * (layer ? 1.05f : 0.95f), 1 + layer, 1.6f, 1.2f);
        const int b = m->Part(bag);
        const int n = 22;
        for (int k = 0; k < n; ++k) {
            // The second ring is turned by half a bag, so its bags lie over the joints of the
            // first. With 22 bags the step is about 16.4 degrees and the shift about 8.2.
            const float a = (k + layer * 0.5f) * 2 * kPi / n;
            // The small offset in radius makes the ring uneven. It comes from a hash of bag and
            // layer, not from a running random generator, so each build draws the same ring.
            const float r = 14.3f + 0.6f * Hash01(uint32_t(k), uint32_t(layer), 5);
            // The ellipse is turned by the bag's own angle, converted to degrees. That points its
            // short radius of 1.8 outwards and lays the long one of 2.7 along the ring.
            m->Ellipse(b, r * std::cos(a), r * std::sin(a), 1.8f, 2.7f, a * 180 / kPi);
        }
    }
    const int mount = m->Part(Mat(kOliveDrab, 2.4f, 1.6f, 2));
    m->Ellipse(mount, -1.5f, 0, 4.5f, 4);
    const int boxes = m->Part(Mat(kOliveDrab * 0.85f, 2.8f, 0.8f, 1));
    for (float s : {-1.0f, 1.0f}) m->Poly(boxes, {{3, 3 * s}, {3, 5.6f * s}, {-3, 5.6f * s}, {-3, 3 * s}});
    const int gun = m->Part(Mat(kMetal, 3.4f, 0.4f, 0.5f));
    for (float y : {-3.9f, -2.1f, 2.1f, 3.9f}) m->Line(gun, {1, y}, {13.5f, y}, 1.0f);
    const int seat = m->Part(Mat(Rgb(70, 66, 40), 3.6f, 1, 1));
    m->Ellipse(seat, -5, 0, 1.8f, 1.8f);
    return m;
}

std::unique_ptr<TModel> LongTom()
{
    auto m = std::make_unique<TModel>(64, 64);
    TMaterial od = Mat(kOliveDrab, 1.0f, 0.9f, 1.2f);
    od.Paint = Solid(kOliveDrab, 101, 0.1f);
    const int trail = m->Part(od);
    for (float s : {-1.0f, 1.0f}) {
        // The trails spread towards the rear, from 3 to 9.5 pixels off the centre line, and the
        // polygon that follows puts a spade across each end.
        m->Line(trail, {-4, 3 * s}, {-25, 9.5f * s}, 2.0f);
        m->Poly(trail, {{-24, 12 * s}, {-27.5f, 10.5f * s}, {-26.5f, 7.5f * s}, {-23, 9 * s}});
    }
    const int wheel = m->Part(Mat(Rgb(30, 30, 28), 1.5f, 1.2f, 1));
    for (float s : {-1.0f, 1.0f})
        for (float x : {-2.5f, 4.0f}) m->Poly(wheel, {{x + 3, 5 * s}, {x + 3, 10 * s}, {x - 3, 10 * s}, {x - 3, 5 * s}});
    TMaterial carriage = od;
    carriage.Z = 2;
    carriage.Bulge = 1.5f;
    carriage.Round = 2;
    const int car = m->Part(carriage);
    m->Poly(car, {{7, -5}, {7, 5}, {-6, 5}, {-6, -5}});
    TMaterial cradle = od;
    cradle.Z = 3;
    cradle.Bulge = 1.5f;
    cradle.Round = 1.8f;
    const int cr = m->Part(cradle);
    m->Line(cr, {-8, 0}, {11, 0}, 4);
    const int barrel = m->Part(Mat(kOliveDrab * 0.62f, 3.6f, 1.0f, 1.0f));
    m->Line(barrel, {8, 0}, {29.5f, 0}, 3.0f);
    // A short, thicker piece over the muzzle. It starts at 28.8, before the barrel ends at 29.5,
    // so the two join without a gap, and it stops at 31, inside the half box of 32.
    m->Line(barrel, {28.8f, 0}, {31, 0}, 3.8f);
    const int breech = m->Part(Mat(kMetal, 3.6f, 1, 1.2f));
    m->Ellipse(breech, -8.5f, 0, 2.4f, 2.2f);
    for (float s : {-1.0f, 1.0f}) m->DecalLine(kOliveDrab * 1.2f, {0, 1.5f * s}, {7, 1.5f * s}, 0.7f);
    return m;
}

std::unique_ptr<TModel> Tent()
{
    // The box need not be square because the tent has a single frame and is never turned. That
    // also lets the light on the roof be painted in as fixed colours.
    auto m = std::make_unique<TModel>(72, 40);
    TMaterial ropeMat = Mat(Rgb(92, 80, 56), 0.2f);
    // The ropes are at most 0.7 pixel wide, so an outline around them would outweigh the ropes
    // themselves.
    ropeMat.Outline = false;
    const int rope = m->Part(ropeMat);
    for (float x : {-24.0f, -12.0f, 0.0f, 12.0f, 24.0f})
        for (float s : {-1.0f, 1.0f}) {
            m->Line(rope, {x, 9.5f * s}, {x + 1, 16.0f * s}, 0.7f);
            m->Ellipse(rope, x + 1, 16.2f * s, 0.8f, 0.8f);
        }
    for (float s : {-1.0f, 1.0f}) m->Line(rope, {28, 0}, {33, 0.5f * s}, 0.45f);
    for (float s : {-1.0f, 1.0f}) m->Line(rope, {-28, 0}, {-33, 0.5f * s}, 0.45f);
    // Two roof slopes: the one facing the light is brighter.
    TMaterial north = Mat(kKhaki * 1.12f, 2.5f);
    // The last factor shades the slope from 0.86 at the ridge (y = 0) to 1.0 at the eave (y =
    // -10), so without noise the brightness goes from about 1.03 to 1.2.
    north.Paint = [](float x, float y) { return kKhaki * (1.2f + 0.05f * Fbm(x / 2.5f, y / 2.5f, 111, 2)) * (0.86f + 0.14f * (-y / 10)); };
    TMaterial south = Mat(kKhaki * 0.78f, 2.5f);
    // The shaded slope darkens away from the ridge: 0.66 at y = 0, about 0.59 at y = 10. Both
    // paint functions read y in model coordinates, so they depend on the roof keeping its height
    // of 10 on each side.
    south.Paint = [](float x, float y) { return kKhaki * (0.66f + 0.05f * Fbm(x / 2.5f, y / 2.5f, 112, 2)) * (0.9f + 0.1f * (1 - y / 10)); };
    m->Poly(m->Part(north), {{27, -10}, {28, 0}, {-28, 0}, {-27, -10}});
    // Begins at 0.01 instead of 0, so the two slopes do not share the line y = 0. The ridge line
    // drawn next covers the seam.
    m->Poly(m->Part(south), {{27, 0.01f}, {28, 0.01f}, {27, 10}, {-27, 10}, {-28, 0.01f}});
    m->DecalLine(kKhaki * 0.6f, {-28, 0}, {28, 0}, 0.9f);
    for (float x : {-18.0f, -6.0f, 6.0f, 18.0f}) {
        m->DecalLine(kKhaki * 0.95f, {x, -9.5f}, {x, -0.6f}, 0.5f);
        m->DecalLine(kKhaki * 0.65f, {x, 0.6f}, {x, 9.5f}, 0.5f);
    }
    m->DecalPoly(kKhaki * 0.5f, {{28, 0}, {26, -3}, {26, 3}});   // the door flap at the east end
    return m;
}

std::unique_ptr<TModel> Fletcher()
{
    // A single frame facing right, so a long, narrow box is enough: the hull reaches 147 of the
    // 150 pixels lengthwise and 15 of the 28 across.
    auto m = std::make_unique<TModel>(300, 56);
    TMaterial hullMat = Mat(kNavyDeck, 1.0f, 1.2f, 3);
    hullMat.Paint = Solid(kNavyDeck, 121, 0.05f);
    const int hull = m->Part(hullMat);
    // The half outline starts and ends on y = 0, at bow and stern, so that it meets its mirror
    // image there.
    m->PolyMirrored(hull, Curve({{147, 0}, {132, -6.5f}, {104, -12.5f}, {66, -15}, {-60, -15}, {-118, -13.5f}, {-140, -12}, {-146, -10}, {-147, 0}}, 8));
    // The bright edge follows the hull only on the side of negative y, the same side that is lit
    // on the tent. Its points lie slightly inside the hull outline and need moving along with it.
    m->DecalLine(kNavyLight, {-140, -11.6f}, {-60, -14.4f}, 0.6f);
    m->DecalLine(kNavyLight, {-60, -14.4f}, {66, -14.4f}, 0.6f);
    m->DecalLine(kNavyLight, {66, -14.4f}, {104, -12}, 0.6f);
    // Anchor chains and stern racks.
    for (float s : {-1.0f, 1.0f}) {
        m->DecalLine(Rgb(40, 40, 42), {124, 1.8f * s}, {136, 1.0f * s}, 0.7f);
        m->DecalLine(Rgb(48, 48, 50), {-143, 6 * s}, {-131, 6 * s}, 1.0f);
    }
    TMaterial house = Mat(kNavyLight, 3.2f, 1.0f, 1.5f);
    const int dh = m->Part(house);
    m->Poly(dh, {{64, -8}, {64, 8}, {38, 8}, {38, -8}});
    m->Poly(dh, {{-42, -6.5f}, {-42, 6.5f}, {-70, 6.5f}, {-70, -6.5f}});
    // The superstructure is stacked by Z: deckhouse 3.2, bridge 5.0, director 7.5, mast 8. Each
    // must stay above what it stands on.
    const int bridge = m->Part(Mat(kNavyLight * 1.05f, 5.0f, 1.0f, 1.5f));
    m->Poly(bridge, Curve({{62, -6}, {64, 0}, {62, 6}, {50, 6.5f}, {50, -6.5f}, {62, -6}}, 3));
    const int director = m->Part(Mat(Rgb(120, 126, 132), 7.5f, 1.2f, 1.5f));
    m->Ellipse(director, 53, 0, 3.6f, 3.3f);
    const int mast = m->Part(Mat(Rgb(70, 72, 76), 8));
    m->Line(mast, {43, -5}, {43, 5}, 0.8f);
    // Funnels with black caps.
    for (float x : {20.0f, -14.0f}) {
        const int fn = m->Part(Mat(kNavyLight * 0.95f, 6.5f, 1.6f, 2));
        m->Ellipse(fn, x, 0, 7.5f, 4.6f);
        m->DecalEllipse(Rgb(30, 30, 32), x + 0.4f, 0, 5.6f, 3.2f);
    }
    // Torpedo tube mounts.
    const int tubes = m->Part(Mat(Rgb(84, 88, 92), 2.6f, 0.6f, 1));
    for (float x : {3.0f, -30.0f}) {
        m->Poly(tubes, {{x + 7, -3}, {x + 7, 3}, {x - 7, 3}, {x - 7, -3}});
        for (float y : {-2.2f, -1.1f, 0.0f, 1.1f, 2.2f}) m->DecalLine(Rgb(56, 58, 62), {x - 7, y}, {x + 7, y}, 0.45f);
    }
    // Five gun mounts: two forward, three aft.
    struct TMount { float X; float Z; float Dir; };
    // Dir is 1 for mounts that point to the bow and -1 for those that point to the stern; each x
    // offset is multiplied by it, so one shape serves both. The mount at 100 has its barrel from
    // 103 to 115, the one at -56 from -59 to -71.
    for (TMount g : {TMount{100, 2.5f, 1}, TMount{82, 4.0f, 1}, TMount{-56, 5.0f, -1}, TMount{-96, 3.8f, -1}, TMount{-116, 2.5f, -1}}) {
        // The barrel lies 0.6 above its own mount. The gun at x = 82 reaches 97, over the back of
        // the mount at 100, and passes above it because its Z is 4.6 against 2.5.
        const int gun = m->Part(Mat(Rgb(80, 84, 90), g.Z + 0.6f, 0.4f, 0.6f));
        m->Line(gun, {g.X + 3 * g.Dir, 0}, {g.X + 15 * g.Dir, 0}, 1.3f);
        const int mount = m->Part(Mat(kNavyLight, g.Z, 1.6f, 2));
        m->Poly(mount, Curve({{g.X + 5.5f * g.Dir, -3}, {g.X + 6.2f * g.Dir, 0}, {g.X + 5.5f * g.Dir, 3}, {g.X - 4.5f * g.Dir, 4.4f},
                              {g.X - 5 * g.Dir, 0}, {g.X - 4.5f * g.Dir, -4.4f}, {g.X + 5.5f * g.Dir, -3}}, 3));
    }
    // Twin 40 mm tubs.
    const int tub = m->Part(Mat(Rgb(120, 126, 132), 3.0f, 0.8f, 1));
    for (float x : {34.0f, -44.0f})
        for (float s : {-1.0f, 1.0f}) m->Ellipse(tub, x, 9.5f * s, 2.8f, 2.8f);
    return m;
}

// ----- frames ----------------------------------------------------------------------------------

struct TUnitDesign {
    // Names the sprite sheet, and with "_JIB" added the debris sheet. AddUnitImages also looks up
    // the tank's hull and turret by this text.
    const char* Name;
    std::unique_ptr<TModel> (*Build)();
    // The number of headings, spread evenly over the full circle; 1 means the unit is never
    // turned.
    int Frames;
    int Columns;
    bool Shadow;
    // Only passed on together with Shadow; the aircraft, which cast none here, leave it at 0.
    float ShadowOffset;
    // Off for the turret, because it is merged into the wreck of the hull, and for the ship.
    bool Debris;
};

void Layout(int frames, int columns, int pw, int ph, int& w, int& h)
{
    w = pw * columns;
    // Rounds up, so a last row that is only partly filled still gets its full height: 32 frames in
    // 8 columns make 4 rows, 33 would make 5. Columns must not be 0.
    h = ph * ((frames + columns - 1) / columns);
}

}  // namespace

// Cuts a unit's picture into a grid of burnt fragments. It tries the 25 grids from 3 x 3 to 7 x 7,
// keeps the best score, then copies the picture pixel by pixel, leaving out torn edges and
// darkening the rest. The pieces stay where they were in the picture. Both sides must be at least
// 7 pixels, or the finest grid would have pieces of size 0.
TArchiveImage MakeDebrisImage(const std::string& name, const TRgba& picture, const TQuantizer& q, uint32_t seed)
{
    // Choose the grid whose pieces that hold anything number closest to 16 (12 to 20 wanted).
    int bestCols = 4, bestRows = 4, bestScore = 1 << 30;
    for (int cols = 3; cols <= 7; ++cols)
        for (int rows = 3; rows <= 7; ++rows) {
            // Whole-number division, so the grid may not cover the picture: a width of 80 in 7
            // columns gives pieces of 11 and leaves 3 columns of pixels over.
            const int pw = picture.W / cols, ph = picture.H / rows;
            int filled = 0;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c) {
                    int n = 0;
                    for (int y = r * ph; y < (r + 1) * ph; ++y)
                        for (int x = c * pw; x < (c + 1) * pw; ++x) n += picture.Alpha(x, y) >= 0.5f;
                    // A piece with fewer than 6 solid pixels counts as empty, so a stray wing tip
                    // in a corner does not pass for a fragment.
                    filled += n >= 6;
                }
            const float aspect = float(pw) / float(ph);
            const int total = cols * rows;
            // Each piece away from 16 costs 10, and the logarithm charges tall and wide pieces
            // alike: a shape of 2 to 1 costs 8, less than one piece. Fewer than 12 filled pieces
            // add 100. A grid with under 12 or over 20 cells adds 1000, which outweighs everything
            // else for the sizes used here. A 4 x 4 grid of square pieces with 14 filled scores
            // 20.
            const int score = std::abs(filled - 16) * 10 + int(std::abs(std::log(aspect)) * 12) + (filled < 12 ? 100 : 0) +
                              (total < 12 || total > 20 ? 1000 : 0);
            // Only a strictly better score replaces the current one, so on a tie the grid tried
            // first wins, the one with fewer columns and then fewer rows.
            if (score < bestScore) bestScore = score, bestCols = cols, bestRows = rows;
        }
    const int pw = picture.W / bestCols, ph = picture.H / bestRows;
    // The sheet has the size of the whole picture and the chosen piece as its pattern size. It
    // starts out transparent, and each pixel the loop below skips stays that way.
    TArchiveImage img = MakeImage(name, picture.W, picture.H, pw, ph, true, q.Transparent());
    for (int y = 0; y < picture.H; ++y)
        for (int x = 0; x < picture.W; ++x) {
            if (picture.Alpha(x, y) < 0.5f) continue;
            const int px = x % pw, py = y % ph;
            // Drops the strip left over by the division; those pixels belong to no piece.
            if (x >= pw * bestCols || y >= ph * bestRows) continue;
            // Distance to the nearest border of the piece, 0 on the border itself. As it is a
            // whole number, the test for torn edges below can only remove the two outermost
            // pixels, and there only where the noise is high enough.
            const float edge = float(std::min(std::min(px, pw - 1 - px), std::min(py, ph - 1 - py)));
            const float n = Fbm(x * 0.35f, y * 0.35f, seed, 2);
            // Torn edges: the cut is ragged, not a straight line.
            if (edge < 1.5f && n > 0.05f) continue;
            TColor c = picture.At(x, y) * 0.72f;
            // Goes from 1 at the border to 0 some 4.5 pixels inside. The same noise that tears the
            // edge widens or narrows this band, by a full pixel at 0.5, so the burn does not
            // follow the cut evenly.
            const float scorch = 1 - Smooth(0, 4.5f + 2 * n, edge);
            c = Mix(c, Rgb(26, 18, 12), 0.75f * scorch);
            // Embers replace the colour outright and appear only in the strongly scorched band.
            // The soot comes after them and may dull some again.
            if (scorch > 0.6f && Hash01(uint32_t(x), uint32_t(y), seed) > 0.86f) c = Rgb(230, 120, 30);   // embers
            // A different seed and a lower frequency than the edge noise, so the soot forms larger
            // patches that are unrelated to the tears.
            const float soot = Fbm(x * 0.18f, y * 0.18f, seed + 7, 3);
            if (soot > 0.25f) c = Mix(c, Rgb(30, 26, 22), 0.55f);
            img.Pixels[size_t(y) * img.Width + x] = q.Index(c);
        }
    return img;
}

// Appends one sheet per design in table order, then the debris sheets in the same order. The work
// runs in stages that depend on each other: build the models, lay out the sheets, render the
// frames in parallel, and cut up the pictures of heading 0 for the debris.
void AddUnitImages(std::vector<TArchiveImage>& out, const TQuantizer& q)
{
    const std::vector<TUnitDesign> designs = {
        {"hayabusa", Hayabusa, kHeadingFrames, 12, false, 0, true},
        {"spitfire", Spitfire, kHeadingFrames, 12, false, 0, true},
        {"hurricane", Hurricane, kHeadingFrames, 12, false, 0, true},
        {"P40", P40, kHeadingFrames, 12, false, 0, true},
        {"F6F", F6F, kHeadingFrames, 12, false, 0, true},
        {"C47", C47, kHeadingFrames, 12, false, 0, true},
        {"burenimu", Blenheim, kHeadingFrames, 12, false, 0, true},
        {"M3_dai", M3Hull, kHeadingFrames, 12, true, 2.5f, true},
        {"M3_hou", M3Turret, kHeadingFrames, 12, true, 2.0f, false},
        {"Track", Truck, kHeadingFrames, 12, true, 2.5f, true},
        {"tractor", Tractor, kHeadingFrames, 12, true, 2.5f, true},
        {"AAGun", AAGun, 8, 8, true, 2.0f, true},
        {"155mm", LongTom, 32, 8, true, 2.0f, true},
        {"tent", Tent, 1, 1, true, 3.0f, true},
        {"Fletcher", Fletcher, 1, 1, true, 3.0f, false},
    };
    // Sized in advance so that each parallel task fills only its own slot and the vector never
    // moves while they run.
    std::vector<std::unique_ptr<TModel>> models(designs.size());
    ParallelFor(int(designs.size()), [&](int i) {
        models[size_t(i)] = designs[size_t(i)].Build();
        // Finish has to come before the first Render, and here it is done once per model, ahead of
        // all the frames that share it.
        models[size_t(i)]->Finish();
    });
    // One job per frame instead of one per design, so the threads stay busy although some designs
    // have a single frame and others a full set of headings.
    struct TJob { size_t Design; int Frame; };
    std::vector<TJob> jobs;
    std::vector<TArchiveImage> images;
    for (size_t s = 0; s < designs.size(); ++s) {
        const TModel& m = *models[s];
        int w = 0, h = 0;
        Layout(designs[s].Frames, designs[s].Columns, m.Width(), m.Height(), w, h);
        // All the sheets must exist before the rendering starts: a later push_back could move the
        // vector while jobs write into its elements.
        images.push_back(MakeImage(designs[s].Name, w, h, m.Width(), m.Height(), true, q.Transparent()));
        for (int f = 0; f < designs[s].Frames; ++f) jobs.push_back({s, f});
    }
    std::vector<TRgba> frame0(designs.size());
    // Several jobs may render the same model and write to the same sheet at once. This relies on
    // Render leaving the model unchanged and on each job filling only its own cell f.
    ParallelFor(int(jobs.size()), [&](int j) {
        const TUnitDesign& design = designs[jobs[size_t(j)].Design];
        TRenderOptions o;
        o.CastShadow = design.Shadow;
        o.ShadowOffset = design.ShadowOffset;
        const int f = jobs[size_t(j)].Frame;
        // Frame 0 is the model as drawn, facing right. The 8 frames of the AA gun are 45 degrees
        // apart, the 32 of the long gun 11.25.
        TRgba pic = models[jobs[size_t(j)].Design]->Render(360.0f * f / design.Frames, o);
        PutPattern(images[jobs[size_t(j)].Design], f, pic, q);
        // The picture is moved away, so this has to follow PutPattern. Each design has exactly one
        // job with f = 0, so no two threads write the same slot.
        if (f == 0) frame0[jobs[size_t(j)].Design] = std::move(pic);
    });
    for (size_t s = 0; s < designs.size(); ++s) out.push_back(std::move(images[s]));
    // Debris: the tank's wreck keeps its turret.
    size_t hull = 0, turret = 0;
    // Finds the two entries by name, so the table may be reordered. If a name is changed only in
    // the table, its index stays 0 and the first design is used instead.
    for (size_t s = 0; s < designs.size(); ++s) {
        if (std::string(designs[s].Name) == "M3_dai") hull = s;
        if (std::string(designs[s].Name) == "M3_hou") turret = s;
    }
    // The turret is drawn into a copy that then replaces the stored picture. The tank's own sheet
    // is already complete at this point, so the turret appears only in the wreck.
    TRgba tank = frame0[hull];
    const TRgba& top = frame0[turret];
    for (int y = 0; y < top.H; ++y)
        for (int x = 0; x < top.W; ++x)
            if (top.Alpha(x, y) >= 0.5f) {
                // The offset 20 is (72 - 32) / 2, which puts the centre of the turret's box on the
                // centre of the hull's: turret columns 0 to 31 land on 20 to 51.
                tank.At(x + 20, y + 20) = top.At(x, y);
                // Needed because the hull may be transparent at this spot, and MakeDebrisImage
                // skips pixels with an alpha below 0.5.
                tank.Alpha(x + 20, y + 20) = 1;
            }
    frame0[hull] = tank;
    // The seed differs for each design, so no two wrecks are torn and burnt alike. It depends on
    // the position in the table: moving an entry changes the look of its debris.
    for (size_t s = 0; s < designs.size(); ++s)
        if (designs[s].Debris)
            out.push_back(MakeDebrisImage(std::string(designs[s].Name) + "_JIB", frame0[s], q, uint32_t(1000 + s)));
}

// Gives code outside this unnamed namespace a fresh model, owned by the caller. Finish has not
// been called on it, so the caller has to do that before rendering, as AddUnitImages does.
std::unique_ptr<TModel> HayabusaModel()
{
    return Hayabusa();
}

}  // namespace assets

// A unit drawn once, top-down in its own frame (nose to the right), as shaded vector shapes on a
// fine canvas, then rendered at any heading: the shapes turn, the light stays at the top left.
#pragma once

#include <functional>
#include <vector>

#include "Common.h"

namespace assets {

struct V2 {
    float X = 0, Y = 0;
};

// How a part of the unit looks: its colour (or a paint function of the model position), how high it
// stands and how round it is (the height profile that the light shows), and how glossy.
struct TMaterial {
    TColor Color;
    float Z = 0;          // height of its edge, in pixels
    float Bulge = 0;      // extra height at its middle
    float Round = 2;      // how far in from the edge the bulge is reached, in pixels
    float Gloss = 0;      // 0 matt .. 1 glossy
    bool Outline = true;  // thin things (guy ropes) go without the dark outline
    std::function<TColor(float x, float y)> Paint;   // optional: colour by position (camouflage)
};

struct TRenderOptions {
    bool Outline = true;
    bool CastShadow = false;      // a stippled shadow to the lower right (ground units)
    float ShadowOffset = 2.5f;
    float Light = 1.0f;           // strength of the shading
    float Zoom = 1.0f;            // output pixels per model pixel (the program's icon is drawn large)
};

class TModel {
public:
    // A box of w x h output pixels; model coordinates are pixels from the box centre, x forward.
    TModel(int w, int h, int scale = 4);

    int Part(const TMaterial& material);
    void Poly(int part, const std::vector<V2>& points);
    void Ellipse(int part, float cx, float cy, float rx, float ry, float angleDeg = 0);
    void Line(int part, V2 a, V2 b, float width);
    // Decals change only the colour of what lies under them.
    void DecalPoly(const TColor& c, const std::vector<V2>& points);
    void DecalEllipse(const TColor& c, float cx, float cy, float rx, float ry, float angleDeg = 0);
    void DecalLine(const TColor& c, V2 a, V2 b, float width);
    // Both wings at once: the shape and its mirror image across the axis.
    void PolyMirrored(int part, const std::vector<V2>& points);
    void DecalPolyMirrored(const TColor& c, const std::vector<V2>& points);

    void Finish();   // heights and normals; call once after drawing
    TRgba Render(float angleDeg, const TRenderOptions& options) const;
    int Width() const { return W; }
    int Height() const { return H; }

private:
    template <class F> void Fill(F inside, float minX, float minY, float maxX, float maxY, int part, const TColor* decal);
    int W, H, S, CW, CH;
    std::vector<TMaterial> Materials;
    std::vector<int16_t> PartOf;
    std::vector<TColor> Albedo;
    std::vector<std::vector<uint8_t>> Masks;
    std::vector<float> Heights, NX, NY;
};

// Shapes.
std::vector<V2> Mirror(const std::vector<V2>& points);                      // y -> -y, reversed order
std::vector<V2> Curve(const std::vector<V2>& control, int steps = 12);    // smooth curve through points
std::vector<V2> Join(std::vector<V2> a, const std::vector<V2>& b);

// A five-pointed star, pointing forward (+x is the nose; the star's point goes to -y, the aircraft's port side up).
std::vector<V2> Star(float cx, float cy, float r, float rotDeg);

}  // namespace assets

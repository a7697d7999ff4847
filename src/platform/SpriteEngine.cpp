#include "SpriteEngine.h"

#include <algorithm>
#include <cmath>

namespace {

// Trunc toward zero, saturated so a far-away sprite cannot overflow the integer bounds.
int32_t TruncPixel(double v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(std::trunc(v));
}

// Strict overlap: rectangles that only touch are apart. With a zero-size rectangle this asks
// that its point lies strictly inside the other.
bool Overlaps(const TRect& a, const TRect& b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// A far edge (an edge plus a size) kept to the 32-bit range.
int32_t FarEdge(int32_t edge, int32_t size)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{edge} + size, INT32_MIN, INT32_MAX));
}

// TruncPixel for the collision pass, without library calls: NaN reads as 0, the rest is cut to
// the 32-bit range and truncated toward zero, exactly as TruncPixel does.
inline int32_t TruncPixelFast(double v)
{
    v = v == v ? v : 0.0;
    v = v > -2147483648.0 ? v : -2147483648.0;
    v = v < 2147483647.0 ? v : 2147483647.0;
    return static_cast<int32_t>(v);   // the conversion itself truncates toward zero
}

constexpr size_t kPrefetchAhead = 8;

// A hint to the processor that the sprite will be read soon (nothing on other compilers).
inline void Prefetch(const TSprite* sprite)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(sprite);
#else
    (void)sprite;
#endif
}

// One sprite's bounds as the collision pass compares them, in 64 bits (no far edge can overflow).
using TPassBounds = TPassBox;

inline TPassBounds PassBounds(const TSprite& s, double offsetX, double offsetY)
{
    const int64_t left = TruncPixelFast(s.X + offsetX), top = TruncPixelFast(s.Y + offsetY);
    return TPassBounds{left, top, left + s.Width, top + s.Height};
}

}  // namespace

// ---------------------------------------------------------------------------
// TSprite

TSprite::TSprite(TSpriteEngine* engine) : Engine(engine), LifeCell(std::make_shared<TSpriteLife>())
{
    LifeCell->Sprite = this;
    if (Engine) Engine->Add(this);
}

TSprite::~TSprite()
{
    LifeCell->Sprite = nullptr;
    // mended: a sprite whose constructor throws (a missing image) is destroyed by the language, not
    // the engine; take it out of the lists so the engine never touches the freed sprite.
    if (Registered && Engine) Engine->Remove(this);
}

void TSprite::SetZ(int32_t z)
{
    if (z == ZOrder) return;
    ZOrder = z;
    if (Engine) Engine->ZChanged();
}

double TSprite::WorldX() const { return X + (Engine ? Engine->X : 0.0); }
double TSprite::WorldY() const { return Y + (Engine ? Engine->Y : 0.0); }

TRect TSprite::BoundsRect() const
{
    // mended: the far edges are kept to the 32-bit range; a sprite near its end (or a trigger with
    // any size from a mission file) would overflow them
    const int32_t left = TruncPixel(WorldX()), top = TruncPixel(WorldY());
    return TRect{left, top, FarEdge(left, Width), FarEdge(top, Height)};
}

void TSprite::Dead()
{
    DeadQueued = true;
}

void TSprite::Collision()
{
    if (Engine) Engine->CollisionPass(this);
}

// ---------------------------------------------------------------------------
// TImageSprite

void TImageSprite::SetImage(const char* name)
{
    if (!Engine || !Engine->ImageList()) throw EGameError("The sprite engine has no image list");
    SetImage(&Engine->ImageList()->Find(name));
}

void TImageSprite::SetImage(TPictureItem* image)
{
    Image = image;
    Width = image ? image->Width() : 0;
    Height = image ? image->Height() : 0;
}

int32_t TImageSprite::PatternCountForAnim() const
{
    return Image && Image->HasPatternSize() ? Image->PatternCount() : 0;
}

void TImageSprite::DoMove(int32_t moveCount)
{
    AnimPos += AnimSpeed * moveCount;
    if (AnimLooped) {
        if (AnimCount > 0) {
            AnimPos = std::fmod(AnimPos, static_cast<double>(AnimCount));
            if (AnimPos < 0) AnimPos += AnimCount;
        } else {
            AnimPos = 0;
        }
    } else {
        if (AnimPos >= AnimCount) {
            AnimPos = AnimCount - 1;
            AnimSpeed = 0;
        }
        if (AnimPos < 0) {
            AnimPos = 0;
            AnimSpeed = 0;
        }
    }
}

void TImageSprite::DoDraw()
{
    if (!Image || !Engine || !Engine->Surface()) return;
    // Draw() itself skips a frame outside the image's patterns.
    Engine->Surface()->Draw(TruncPixel(WorldX()), TruncPixel(WorldY()), *Image, AnimStart + TruncPixel(AnimPos));
}

// ---------------------------------------------------------------------------
// TBackgroundSprite

TBackgroundSprite::TBackgroundSprite(TSpriteEngine* engine) : TSprite(engine)
{
    Collisioned = false;
}

void TBackgroundSprite::SetMapSize(int32_t width, int32_t height)
{
    MapW = std::max(0, width);
    MapH = std::max(0, height);
    Chips.assign(static_cast<size_t>(MapW) * static_cast<size_t>(MapH), 0);
}

void TBackgroundSprite::SetChip(int32_t x, int32_t y, int32_t chip)
{
    if (x < 0 || y < 0 || x >= MapW || y >= MapH) return;
    Chips[static_cast<size_t>(y) * static_cast<size_t>(MapW) + static_cast<size_t>(x)] = chip;
}

int32_t TBackgroundSprite::Chip(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= MapW || y >= MapH) return -1;
    return Chips[static_cast<size_t>(y) * static_cast<size_t>(MapW) + static_cast<size_t>(x)];
}

TRect TBackgroundSprite::DrawBoundsRect() const
{
    TSurface* surface = Engine ? Engine->Surface() : nullptr;
    if (Tile && surface) return TRect{0, 0, surface->Width(), surface->Height()};
    int64_t w = Image ? int64_t(Image->Width()) * MapW : 0;
    int64_t h = Image ? int64_t(Image->Height()) * MapH : 0;
    return Bounds(TruncPixel(WorldX()), TruncPixel(WorldY()), static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX)),
                  static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX)));
}

namespace {

int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

void TBackgroundSprite::DoDraw()
{
    TSurface* surface = Engine ? Engine->Surface() : nullptr;
    if (!Image || !surface || MapW <= 0 || MapH <= 0) return;
    const int64_t cw = Image->Width(), ch = Image->Height();
    if (cw <= 0 || ch <= 0) return;
    const int patterns = Image->PatternCount();
    const int64_t ox = TruncPixel(WorldX()), oy = TruncPixel(WorldY());
    // Only the chips that cover the surface.
    int64_t firstX = FloorDiv(-ox, cw), lastX = FloorDiv(surface->Width() - 1 - ox, cw);
    int64_t firstY = FloorDiv(-oy, ch), lastY = FloorDiv(surface->Height() - 1 - oy, ch);
    if (!Tile) {
        firstX = std::max<int64_t>(firstX, 0);
        firstY = std::max<int64_t>(firstY, 0);
        lastX = std::min<int64_t>(lastX, MapW - 1);
        lastY = std::min<int64_t>(lastY, MapH - 1);
    }
    for (int64_t cy = firstY; cy <= lastY; ++cy) {
        int64_t my = ((cy % MapH) + MapH) % MapH;
        const int32_t* row = Chips.data() + my * MapW;
        for (int64_t cx = firstX; cx <= lastX; ++cx) {
            int64_t mx = ((cx % MapW) + MapW) % MapW;
            int32_t chip = row[mx];
            if (chip < 0 || chip >= patterns) continue;
            surface->Draw(static_cast<int>(ox + cx * cw), static_cast<int>(oy + cy * ch), *Image, chip);
        }
    }
}

// ---------------------------------------------------------------------------
// TSpriteEngine

TSpriteEngine::~TSpriteEngine()
{
    PassDepth = 0;
    FreeAll();
}

void TSpriteEngine::Add(TSprite* sprite)
{
    sprite->Serial = NextSerial++;
    sprite->Registered = true;
    Sprites.push_back(sprite);
    DrawOrderDirty = true;
}

void TSpriteEngine::Remove(TSprite* sprite)
{
    sprite->Registered = false;
    GridValid = false;   // the indices of the grid no longer hold
    auto it = std::find(Sprites.begin(), Sprites.end(), sprite);
    if (it != Sprites.end()) Sprites.erase(it);
    DrawOrder.erase(std::remove(DrawOrder.begin(), DrawOrder.end(), sprite), DrawOrder.end());
    DrawOrderDirty = true;
}

void TSpriteEngine::EndPass()
{
    if (--PassDepth == 0 && ClearPending) {
        ClearPending = false;
        FreeAll();
    }
}

void TSpriteEngine::Move(int32_t moveCount)
{
    const bool outermost = PassDepth == 0;
    if (outermost) BuildGrid();
    ++PassDepth;
    try {
        // By index over the count at the start: sprites created meanwhile wait for the next frame.
        const size_t count = Sprites.size();
        for (size_t i = 0; i < count && i < Sprites.size(); ++i) {
            TSprite* sprite = Sprites[i];
            if (sprite->Moved) {
                // mended: the first error threw the rest of the frame away, so an error that
                // repeats every frame (a missing picture) kept the mission from ever ending
                try {
                    sprite->DoMove(moveCount);
                } catch (const std::exception& error) {
                    if (!Owner || !Owner->SpriteMoveFailed(error)) throw;
                }
            }
            if (GridValid && i < GridCount && i < Sprites.size()) CheckMoved(i);
        }
    } catch (...) {
        if (outermost) GridValid = false;
        EndPass();
        throw;
    }
    if (outermost) GridValid = false;
    EndPass();
}

namespace {

constexpr int kCellShift = 7;                    // cells of 128 x 128 pixels
constexpr int64_t kMaxCellsPerBox = 36;          // a bigger box is scanned by every pass instead
constexpr int64_t kGridReach = int64_t{1} << 30; // beyond this the grid's arithmetic is not trusted
constexpr int64_t kMinMargin = 4;
constexpr int64_t kMaxMargin = 256;

inline uint32_t CellHash(int64_t cx, int64_t cy, uint32_t mask)
{
    const uint64_t h = static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(cy) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<uint32_t>(h >> 32) & mask;
}

// The overlap test of the pass: strict, on the positions of this moment.
inline bool PassOverlap(const TSprite* sprite, const TSprite* other, const TPassBounds& own, double ox, double oy)
{
    const int64_t left = TruncPixelFast(other->X + ox);
    if ((left >= own.Right) | (left + other->Width <= own.Left)) return false;
    const int64_t top = TruncPixelFast(other->Y + oy);
    return (other != sprite) & other->Collisioned & (own.Top < top + other->Height) & (top < own.Bottom);
}

}  // namespace

void TSpriteEngine::BuildGrid()
{
    GridCount = Sprites.size();
    GridMargin = std::clamp<int64_t>(2 * MaxMoveThisFrame + 2, kMinMargin, kMaxMargin);
    MaxMoveThisFrame = 0;
    GridBoxes.resize(GridCount);
    IsScanned.assign(GridCount, 0);
    Stamp.assign(GridCount, 0);
    StampNow = 0;
    Scanned.clear();
    size_t buckets = 64;
    while (buckets < GridCount * 2) buckets *= 2;
    const uint32_t mask = static_cast<uint32_t>(buckets - 1);
    CellStart.assign(buckets + 1, 0);
    for (size_t i = 0; i < GridCount; ++i) {
        const TSprite& s = *Sprites[i];
        const int64_t left = TruncPixelFast(s.X), top = TruncPixelFast(s.Y);
        TGridBox& box = GridBoxes[i];
        box = TGridBox{left - GridMargin, top - GridMargin, left + s.Width + GridMargin, top + s.Height + GridMargin};
        const bool odd = s.Width < 0 || s.Height < 0 || s.Width >= kGridReach || s.Height >= kGridReach ||
                         left <= -kGridReach || left >= kGridReach || top <= -kGridReach || top >= kGridReach;
        if (odd || ((box.Right >> kCellShift) - (box.Left >> kCellShift) + 1) *
                           ((box.Bottom >> kCellShift) - (box.Top >> kCellShift) + 1) >
                       kMaxCellsPerBox) {
            IsScanned[i] = 1;
            Scanned.push_back(static_cast<uint32_t>(i));
            continue;
        }
        for (int64_t cy = box.Top >> kCellShift; cy <= box.Bottom >> kCellShift; ++cy)
            for (int64_t cx = box.Left >> kCellShift; cx <= box.Right >> kCellShift; ++cx)
                ++CellStart[CellHash(cx, cy, mask) + 1];
    }
    for (size_t bucket = 0; bucket < buckets; ++bucket) CellStart[bucket + 1] += CellStart[bucket];
    CellItems.resize(CellStart[buckets]);
    CellFill.assign(CellStart.begin(), CellStart.end() - 1);
    for (size_t i = 0; i < GridCount; ++i) {
        if (IsScanned[i]) continue;
        const TGridBox& box = GridBoxes[i];
        for (int64_t cy = box.Top >> kCellShift; cy <= box.Bottom >> kCellShift; ++cy)
            for (int64_t cx = box.Left >> kCellShift; cx <= box.Right >> kCellShift; ++cx)
                CellItems[CellFill[CellHash(cx, cy, mask)]++] = static_cast<uint32_t>(i);
    }
    GridMask = mask;
    GridValid = true;
}

void TSpriteEngine::CheckMoved(size_t index)
{
    if (IsScanned[index]) return;
    const TSprite& s = *Sprites[index];
    const TGridBox& box = GridBoxes[index];
    const int64_t left = TruncPixelFast(s.X), top = TruncPixelFast(s.Y);
    const int64_t right = left + s.Width, bottom = top + s.Height;
    const int64_t moved = std::max({std::abs(left - (box.Left + GridMargin)), std::abs(top - (box.Top + GridMargin)),
                                    std::abs(right - (box.Right - GridMargin)),
                                    std::abs(bottom - (box.Bottom - GridMargin))});
    MaxMoveThisFrame = std::max(MaxMoveThisFrame, std::min(moved, kMaxMargin));
    if (left >= box.Left && top >= box.Top && right <= box.Right && bottom <= box.Bottom && s.Width >= 0 &&
        s.Height >= 0)
        return;
    // Out of its cells: from now on every pass of this frame looks at it.
    IsScanned[index] = 1;
    Scanned.push_back(static_cast<uint32_t>(index));
}

void TSpriteEngine::CheckAllMoved()
{
    const size_t n = std::min(GridCount, Sprites.size());
    for (size_t i = 0; i < n; ++i) CheckMoved(i);
}

bool TSpriteEngine::GatherCandidates(const TSprite* sprite, const TPassBoundsRef& own, double ox, double oy,
                                     size_t count)
{
    Candidates.clear();
    if (!GridValid || !(ox > -kGridReach && ox < kGridReach) || !(oy > -kGridReach && oy < kGridReach)) return false;
    // The pass compares Trunc(X + offset); the grid holds Trunc(X): they differ by at most one.
    const int64_t shiftX = TruncPixelFast(ox), shiftY = TruncPixelFast(oy);
    const int64_t qLeft = own.Left - shiftX - 1, qRight = own.Right - shiftX + 1;
    const int64_t qTop = own.Top - shiftY - 1, qBottom = own.Bottom - shiftY + 1;
    if (qLeft > qRight || qTop > qBottom || qLeft <= -kGridReach || qRight >= kGridReach || qTop <= -kGridReach ||
        qBottom >= kGridReach)
        return false;
    const int64_t cells = ((qRight >> kCellShift) - (qLeft >> kCellShift) + 1) *
                          ((qBottom >> kCellShift) - (qTop >> kCellShift) + 1);
    if (cells > kMaxCellsPerBox) return false;
    if (++StampNow == 0) {
        std::fill(Stamp.begin(), Stamp.end(), 0);
        StampNow = 1;
    }
    for (uint32_t i : Scanned) {
        Stamp[i] = StampNow;
        Candidates.push_back(i);
    }
    for (int64_t cy = qTop >> kCellShift; cy <= qBottom >> kCellShift; ++cy)
        for (int64_t cx = qLeft >> kCellShift; cx <= qRight >> kCellShift; ++cx) {
            const uint32_t bucket = CellHash(cx, cy, GridMask);
            for (uint32_t k = CellStart[bucket]; k < CellStart[bucket + 1]; ++k) {
                const uint32_t i = CellItems[k];
                if (Stamp[i] == StampNow) continue;
                Stamp[i] = StampNow;
                const TGridBox& box = GridBoxes[i];
                if (box.Left > qRight || box.Right < qLeft || box.Top > qBottom || box.Bottom < qTop) continue;
                Candidates.push_back(i);
            }
        }
    std::sort(Candidates.begin(), Candidates.end());
    // Sprites made this frame after the grid was built, in their order.
    const size_t end = std::min(count, Sprites.size());
    for (size_t i = GridCount; i < end; ++i) Candidates.push_back(static_cast<uint32_t>(i));
    Stats.Candidates += Candidates.size();
    (void)sprite;
    return true;
}

size_t TSpriteEngine::NextOverlap(const TSprite* sprite, const TPassBoundsRef& own, double ox, double oy,
                                  size_t from, size_t end) const
{
    end = std::min(end, Sprites.size());
    for (size_t i = from; i < end; ++i)
        if (PassOverlap(sprite, Sprites[i], own, ox, oy)) return i;
    return end;
}

void TSpriteEngine::LinearPass(TSprite* sprite, const TPassBoundsRef& own, size_t from, size_t count, double ox,
                               double oy)
{
    TSprite* const* items = Sprites.data();
    size_t end = std::min(count, Sprites.size());
    for (size_t i = from; i < end; ++i) {
        // The sprites lie all over the heap: ask for the ones a few steps ahead early.
        Prefetch(items[std::min(i + kPrefetchAhead, end - 1)]);
        TSprite* other = items[i];
        if (!PassOverlap(sprite, other, own, ox, oy)) [[likely]] continue;
        ++Stats.Hits;
        if (sprite->TestCollision(other) && other->TestCollision(sprite)) {
            bool done = false;
            sprite->DoCollision(other, done);
            if (done || !sprite->Collisioned || sprite->DeadQueued) break;
        }
        // A handler may make sprites (the list may move) or free one (it shrinks).
        items = Sprites.data();
        end = std::min(count, Sprites.size());
    }
}

void TSpriteEngine::CollisionPass(TSprite* sprite)
{
    if (!sprite->Collisioned || sprite->DeadQueued) return;
    ++PassDepth;
    ++CollisionDepth;
    try {
        // The pass's own bounds and the scroll offset are taken once (no handler moves the view);
        // every other sprite's position is read where it stands now, since sprites before this one
        // have moved this frame and those after it not yet.
        const double ox = X, oy = Y;
        const TPassBounds own = PassBounds(*sprite, ox, oy);
        const size_t count = Sprites.size();   // sprites made during the pass are not visited
        ++Stats.Passes;
        if (CollisionDepth > 1 || !GatherCandidates(sprite, own, ox, oy, count)) {
            LinearPass(sprite, own, 0, count, ox, oy);
        } else {
            size_t next = 0;         // the pass has decided on every sprite before this index
            size_t k = 0;
            bool ended = false;
            while (k < Candidates.size()) {
                const size_t i = Candidates[k++];
                if (i < next) continue;
                if (i >= std::min(count, Sprites.size())) break;
                TSprite* other = Sprites[i];
                if (!PassOverlap(sprite, other, own, ox, oy)) continue;
                if (PassCheck && NextOverlap(sprite, own, ox, oy, next, i + 1) != i) ++Stats.Mismatches;
                next = i + 1;
                ++Stats.Hits;
                if (!(sprite->TestCollision(other) && other->TestCollision(sprite))) continue;
                const size_t before = Sprites.size();
                bool done = false;
                sprite->DoCollision(other, done);
                if (done || !sprite->Collisioned || sprite->DeadQueued) {
                    ended = true;
                    break;
                }
                if (Sprites.size() < before) {
                    // A sprite was freed outside the dead pass: the list moved under the grid.
                    GridValid = false;
                    LinearPass(sprite, own, next, count, ox, oy);
                    ended = true;
                    break;
                }
                if (!sprite->CollisionMovesOthers) {
                    // Only the one it hit may have moved (its own bounds hold for this pass).
                    if (i < GridCount) CheckMoved(i);
                    continue;
                }
                // The handler may have moved any sprite: those out of their cells join the
                // scanned ones, and the rest of the pass looks again.
                const size_t scanned = Scanned.size();
                CheckAllMoved();
                if (Scanned.size() != scanned) {
                    GatherCandidates(sprite, own, ox, oy, count);
                    k = 0;
                }
            }
            if (!ended && PassCheck && NextOverlap(sprite, own, ox, oy, next, count) != std::min(count, Sprites.size()))
                ++Stats.Mismatches;
        }
    } catch (...) {
        --CollisionDepth;
        EndPass();
        throw;
    }
    --CollisionDepth;
    EndPass();
}

void TSpriteEngine::Dead()
{
    if (PassDepth > 0) return;   // the frame's passes run one after another, never inside each other
    DeadList.clear();
    size_t kept = 0;
    for (TSprite* sprite : Sprites) {
        if (sprite->DeadQueued) DeadList.push_back(sprite);
        else Sprites[kept++] = sprite;
    }
    if (DeadList.empty()) return;
    Sprites.resize(kept);
    DrawOrder.clear();
    DrawOrderDirty = true;
    for (TSprite* sprite : DeadList) {
        sprite->Registered = false;
        delete sprite;
    }
    DeadList.clear();
}

void TSpriteEngine::Draw()
{
    if (!Target) return;
    if (DrawOrderDirty) {
        DrawOrder.assign(Sprites.begin(), Sprites.end());
        // Creation order breaks ties, so the sort is stable without a stable_sort buffer.
        std::sort(DrawOrder.begin(), DrawOrder.end(), [](const TSprite* a, const TSprite* b) {
            return a->ZOrder != b->ZOrder ? a->ZOrder < b->ZOrder : a->Serial < b->Serial;
        });
        DrawOrderDirty = false;
    }
    const TRect screen{0, 0, Target->Width(), Target->Height()};
    ++PassDepth;
    try {
        const size_t count = DrawOrder.size();
        for (size_t i = 0; i < count && i < DrawOrder.size(); ++i) {
            TSprite* sprite = DrawOrder[i];
            if (!sprite->Visible || sprite->DeadQueued) continue;
            if (!Overlaps(screen, sprite->DrawBoundsRect())) continue;
            sprite->DoDraw();
        }
    } catch (...) {
        EndPass();
        throw;
    }
    EndPass();
}

void TSpriteEngine::Clear()
{
    if (PassDepth > 0) {
        // Inside a pass the running sprite is still in use: queue everything and free it when the
        // pass is over.
        for (TSprite* sprite : Sprites) sprite->DeadQueued = true;
        ClearPending = true;
        return;
    }
    FreeAll();
}

void TSpriteEngine::FreeAll()
{
    if (Clearing) return;
    Clearing = true;
    // A destructor may make new sprites; keep going until none are left.
    while (!Sprites.empty()) {
        DeadList.swap(Sprites);
        Sprites.clear();
        DrawOrder.clear();
        for (TSprite* sprite : DeadList) {
            sprite->Registered = false;
            delete sprite;
        }
        DeadList.clear();
    }
    DrawOrderDirty = true;
    Clearing = false;
}

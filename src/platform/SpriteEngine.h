// The sprite engine: sprites with position, size, Z order, visibility and collision flags,
// moved in creation order, deleted after they queue their deletion, drawn in Z order.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "ImageList.h"
#include "Surface.h"
#include "Types.h"

class TSprite;
class TSpriteEngine;

// The engine's owner (the main form) as the sprites see it; the game casts it back to its own type.
class TSpriteEngineOwner {
public:
    virtual ~TSpriteEngineOwner() = default;
    // A sprite's move raised the error: true when the owner has dealt with it and the pass goes on
    // with the next sprite; false lets the error end the pass.
    virtual bool SpriteMoveFailed(const std::exception& error) { return false; }
};

// A cell that a sprite clears when it is freed, so references to it read as "no sprite" afterwards.
struct TSpriteLife {
    TSprite* Sprite = nullptr;
};

// A weak reference to a sprite: reads as nullptr once the engine has freed the sprite.
template <class T>
class TSpriteRef {
public:
    TSpriteRef() = default;
    TSpriteRef(std::nullptr_t) {}
    TSpriteRef(T* sprite);   // defined below TSprite
    T* Get() const { return Life ? static_cast<T*>(Life->Sprite) : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const TSprite* other) const { return Get() == other; }
    void Reset() { Life.reset(); }
private:
    std::shared_ptr<TSpriteLife> Life;
};

class TSprite {
public:
    explicit TSprite(TSpriteEngine* engine);   // the engine takes ownership
    virtual ~TSprite();
    TSprite(const TSprite&) = delete;
    TSprite& operator=(const TSprite&) = delete;

    TSpriteEngine* Engine;
    double X = 0;
    double Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool Visible = true;
    bool Collisioned = true;
    bool Moved = true;
    // Whether its DoCollision may move sprites other than itself and the one it hit (sprites it
    // makes do not count). While true the collision pass looks at every sprite again after each
    // of its hits; a sprite that knows better says so and its passes stay cheap.
    bool CollisionMovesOthers = true;

    int32_t Z() const { return ZOrder; }
    void SetZ(int32_t z);

    // Position on the screen: X, Y plus the engine's scroll offset.
    double WorldX() const;
    double WorldY() const;
    // (Trunc(WorldX), Trunc(WorldY)) with Width and Height: screen pixels.
    TRect BoundsRect() const;

    // Queues the deletion; the sprite stays in scans and collision passes until the engine's dead pass.
    void Dead();
    bool IsDead() const { return DeadQueued; }

    // The engine's collision pass for this sprite (call it from DoMove).
    void Collision();

    const std::shared_ptr<TSpriteLife>& Life() const { return LifeCell; }

protected:
    friend class TSpriteEngine;
    virtual void DoMove(int32_t moveCount) {}
    virtual void DoDraw() {}
    virtual void DoCollision(TSprite* other, bool& done) {}
    virtual bool TestCollision(TSprite* other) { return true; }
    // The rectangle the draw pass culls against the surface (the bounds, for most sprites).
    virtual TRect DrawBoundsRect() const { return BoundsRect(); }

private:
    int32_t ZOrder = 0;
    bool DeadQueued = false;
    bool Registered = false;           // in the engine's lists (false once the engine lets it go)
    uint64_t Serial = 0;               // creation order, for stable Z sorting
    std::shared_ptr<TSpriteLife> LifeCell;
};

template <class T>
TSpriteRef<T>::TSpriteRef(T* sprite)
{
    if (sprite) Life = static_cast<TSprite*>(sprite)->Life();
}

// A sprite that shows one pattern of an image and animates through its patterns.
class TImageSprite : public TSprite {
public:
    explicit TImageSprite(TSpriteEngine* engine) : TSprite(engine) {}

    TPictureItem* Image = nullptr;
    int32_t AnimCount = 0;
    double AnimPos = 0;
    double AnimSpeed = 0;      // frames per millisecond
    bool AnimLooped = false;
    int32_t AnimStart = 0;
    bool PixelCheck = false;

    // Looks the image up by name (ignoring case; a missing name raises the image list's error)
    // and takes Width and Height from its pattern size.
    void SetImage(const char* name);
    void SetImage(TPictureItem* image);
    // The pattern count when the image has a pattern width and height, else 0.
    int32_t PatternCountForAnim() const;

protected:
    void DoMove(int32_t moveCount) override;   // the animation step
    void DoDraw() override;                     // frame AnimStart + Trunc(AnimPos) at the screen position
};

// A tile map: MapWidth x MapHeight chips, each a pattern index of Image; drawn under everything
// at the engine's scroll offset. A chip number beyond the image's patterns draws nothing.
class TBackgroundSprite : public TSprite {
public:
    explicit TBackgroundSprite(TSpriteEngine* engine);

    TPictureItem* Image = nullptr;
    bool Tile = false;             // repeat the map beyond its edges

    void SetMapSize(int32_t width, int32_t height);
    int32_t MapWidth() const { return MapW; }
    int32_t MapHeight() const { return MapH; }
    void SetChip(int32_t x, int32_t y, int32_t chip);
    int32_t Chip(int32_t x, int32_t y) const;

protected:
    void DoDraw() override;
    // The whole map at the scroll offset, or everything when tiled.
    TRect DrawBoundsRect() const override;

private:
    int32_t MapW = 0;
    int32_t MapH = 0;
    std::vector<int32_t> Chips;
};

// A box in 64 bits, where no far edge can overflow (the collision pass's bounds and grid cells).
struct TPassBox {
    int64_t Left, Top, Right, Bottom;
};

class TSpriteEngine {
public:
    TSpriteEngine() = default;
    ~TSpriteEngine();
    TSpriteEngine(const TSpriteEngine&) = delete;
    TSpriteEngine& operator=(const TSpriteEngine&) = delete;

    // The scroll offset: a sprite's screen position is its X, Y plus these.
    double X = 0;
    double Y = 0;

    void SetSurface(TSurface* surface) { Target = surface; }
    TSurface* Surface() const { return Target; }
    void SetImages(TImageList* images) { Images = images; }
    TImageList* ImageList() const { return Images; }
    void SetOwner(TSpriteEngineOwner* owner) { Owner = owner; }
    TSpriteEngineOwner* GetOwner() const { return Owner; }

    // Every sprite's DoMove, in creation order; sprites created meanwhile first move next frame.
    // A sprite whose move raises an error is skipped when the owner takes the error.
    void Move(int32_t moveCount);
    // Frees the sprites that queued their deletion.
    void Dead();
    // Draws the visible sprites whose bounds overlap the surface, lowest Z first (creation order on ties).
    void Draw();
    // Frees every sprite.
    void Clear();

    int32_t AllCount() const { return static_cast<int32_t>(Sprites.size()); }
    TSprite* Items(int32_t index) const { return Sprites[static_cast<size_t>(index)]; }

    // The collision pass finds its candidates in a grid built at the start of each move pass and
    // decides on the positions of that moment, in list order, exactly as a scan of the whole
    // list. A sprite is found wherever its own move or a collision handler puts it (see
    // CollisionMovesOthers); a sprite that moves another one from its own move must keep it
    // within the grid's margin of where it stood at the start of the frame (no sprite of the
    // game does: they place only the sprites they make).
    // Checking runs the whole-list scan beside every pass and counts where the two differ.
    void SetPassCheck(bool on) { PassCheck = on; }
    struct TPassStats {
        uint64_t Passes = 0, Hits = 0, Mismatches = 0, Candidates = 0;
    };
    const TPassStats& PassStats() const { return Stats; }

private:
    friend class TSprite;
    void Add(TSprite* sprite);
    void Remove(TSprite* sprite);           // a sprite destroyed other than by the engine
    void ZChanged() { DrawOrderDirty = true; }
    void CollisionPass(TSprite* sprite);
    void FreeAll();
    void EndPass();

    // The grid of the collision pass.
    using TGridBox = TPassBox;
    using TPassBoundsRef = TPassBox;   // a pass's own bounds, in the pass's coordinates
    void BuildGrid();
    // Whether sprite `index` still lies within its grid cells; if not it joins the scanned ones.
    void CheckMoved(size_t index);
    void CheckAllMoved();
    // The sprites the pass must look at, in list order, from the grid or (false) none: scan all.
    bool GatherCandidates(const TSprite* sprite, const TPassBoundsRef& own, double ox, double oy, size_t count);
    // The first sprite from `from` on that the pass's overlap test takes, or `end`.
    size_t NextOverlap(const TSprite* sprite, const TPassBoundsRef& own, double ox, double oy, size_t from,
                       size_t end) const;
    // The pass as a scan of the list from `from`.
    void LinearPass(TSprite* sprite, const TPassBoundsRef& own, size_t from, size_t count, double ox, double oy);

    bool GridValid = false;
    size_t GridCount = 0;                   // sprites [0, GridCount) are in the grid
    int64_t GridMargin = 0;
    int64_t MaxMoveThisFrame = 0;
    std::vector<TGridBox> GridBoxes;        // where each grid sprite stood, widened by the margin
    std::vector<uint32_t> CellStart;        // buckets of cells: their items in CellItems
    std::vector<uint32_t> CellItems;
    std::vector<uint32_t> CellFill;
    uint32_t GridMask = 0;
    int CollisionDepth = 0;
    std::vector<uint32_t> Scanned;          // grid sprites every pass looks at (big, far, moved)
    std::vector<uint8_t> IsScanned;
    std::vector<uint32_t> Stamp;            // the gathering that last took each sprite
    uint32_t StampNow = 0;
    std::vector<uint32_t> Candidates;       // reused by every pass
    bool PassCheck = false;
    TPassStats Stats;

    std::vector<TSprite*> Sprites;          // creation order; owned
    std::vector<TSprite*> DrawOrder;        // reused every frame
    std::vector<TSprite*> DeadList;         // reused by the dead pass
    int PassDepth = 0;                      // move, collision or draw passes running
    bool ClearPending = false;              // Clear() asked for inside a pass
    bool DrawOrderDirty = true;
    uint64_t NextSerial = 1;
    TSurface* Target = nullptr;
    TImageList* Images = nullptr;
    TSpriteEngineOwner* Owner = nullptr;
    bool Clearing = false;
};

// The sprite engine: sprites with position, size, Z order, visibility and collision flags,
// moved in creation order, deleted after they queue their deletion, drawn in Z order.
#pragma once

#include <cstdint>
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
    void Move(int32_t moveCount);
    // Frees the sprites that queued their deletion.
    void Dead();
    // Draws the visible sprites whose bounds overlap the surface, lowest Z first (creation order on ties).
    void Draw();
    // Frees every sprite.
    void Clear();

    int32_t AllCount() const { return static_cast<int32_t>(Sprites.size()); }
    TSprite* Items(int32_t index) const { return Sprites[static_cast<size_t>(index)]; }

private:
    friend class TSprite;
    void Add(TSprite* sprite);
    void Remove(TSprite* sprite);           // a sprite destroyed other than by the engine
    void ZChanged() { DrawOrderDirty = true; }
    void CollisionPass(TSprite* sprite);
    void FreeAll();
    void EndPass();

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

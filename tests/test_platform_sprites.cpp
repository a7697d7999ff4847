// The sprite engine: move order, the dead queue, Z order, collision passes, draw culling,
// weak references, image animation and the tile-map background.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/SpriteEngine.h"

namespace {

// A sprite that writes what the engine does with it into a shared log.
class TProbe : public TSprite {
public:
    // The base constructor enters the sprite in the engine, so a probe takes part in passes as
    // soon as it is made. The log is kept by reference and must outlive any callback.
    TProbe(TSpriteEngine* engine, std::vector<std::string>& log, std::string name)
        : TSprite(engine), Log(log), Name(std::move(name)) {}
    // Both hooks may stay empty; the probe then only logs. They receive the probe itself, so a
    // lambda needs no pointer to it.
    std::function<void(TProbe&)> OnMove;
    std::function<void(TProbe&, TSprite*, bool&)> OnHit;
    std::vector<std::string>& Log;
    std::string Name;

protected:
    void DoMove(int32_t) override
    {
        // Logged before the hook runs, so hits caused by a collision pass inside the hook come
        // after the move line.
        Log.push_back("move " + Name);
        if (OnMove) OnMove(*this);
    }
    void DoDraw() override { Log.push_back("draw " + Name); }
    void DoCollision(TSprite* other, bool& done) override
    {
        // The cast is valid only while every sprite that can be hit is a TProbe; a test that adds
        // another kind must keep it out of collision passes.
        Log.push_back("hit " + Name + ">" + static_cast<TProbe*>(other)->Name);
        if (OnHit) OnHit(*this, other, done);
    }
};

struct EngineFixture : ::testing::Test {
    // Declared before Engine, which keeps a pointer to it, so the surface is destroyed after the
    // engine.
    TSurface Screen{640, 480};
    TSpriteEngine Engine;
    std::vector<std::string> Log;
    EngineFixture() { Engine.SetSurface(&Screen); }

    // The engine owns what is made here: the pointer is valid until Engine.Dead frees a queued
    // sprite or Engine.Clear frees all. With the default place and size every sprite overlaps
    // every other, which the collision tests rely on.
    TProbe* Make(const std::string& name, int x = 10, int y = 10, int w = 10, int h = 10)
    {
        auto* s = new TProbe(&Engine, Log, name);
        s->X = x;
        s->Y = y;
        s->Width = w;
        s->Height = h;
        return s;
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        // Swapping empties the log as it is read, so each comparison sees only what happened since
        // the last one.
        out.swap(Log);
        return out;
    }
};

using Lines = std::vector<std::string>;

TEST_F(EngineFixture, MovesInCreationOrderAndASpriteMadeDuringThePassMovesFromTheNextFrame)
{
    TProbe* a = Make("a");
    Make("b");
    bool spawned = false;
    a->OnMove = [&](TProbe&) {
        // The flag limits this to one new sprite; without it each later frame would add another.
        if (!spawned) { spawned = true; Make("c"); }
    };
    Engine.Move(16);
    EXPECT_EQ(Take(), (Lines{"move a", "move b"}));
    // The new sprite is counted at once, although the pass that was running did not move it.
    EXPECT_EQ(Engine.AllCount(), 3);
    Engine.Move(16);
    EXPECT_EQ(Take(), (Lines{"move a", "move b", "move c"}));
}

TEST_F(EngineFixture, SpritesThatDoNotMoveAreSkipped)
{
    // Moved stops the engine from calling DoMove at all, so not even the log line appears.
    Make("a")->Moved = false;
    Make("b");
    Engine.Move(16);
    EXPECT_EQ(Take(), (Lines{"move b"}));
}

TEST_F(EngineFixture, ADeadQueuedSpriteIsStillScannedAndHitThatFrameButNeverDrawn)
{
    // The three boxes start at 10, 12 and 14 and are 10 wide and high, so each overlaps the
    // others.
    TProbe* shot = Make("shot", 10, 10);
    TProbe* target = Make("target", 12, 12);
    TProbe* later = Make("later", 14, 14);
    // Dead only queues the sprite. It keeps its place and stays open to hits until Engine.Dead
    // runs, so later sprites in the same pass still see it.
    target->OnMove = [](TProbe& self) { self.Dead(); };
    int scanned = -1;
    later->OnMove = [&](TProbe& self) {
        // Read during the pass, after the target was queued, so the 3 proves that the queue does
        // not shorten the list.
        scanned = self.Engine->AllCount();
        self.Collision();
    };
    Engine.Move(16);
    EXPECT_EQ(scanned, 3);
    EXPECT_EQ(Engine.Items(1), target);
    EXPECT_EQ(Take(), (Lines{"move shot", "move target", "move later", "hit later>shot", "hit later>target"}));

    Engine.Draw();   // before the dead pass: the queued sprite is not drawn
    EXPECT_EQ(Take(), (Lines{"draw shot", "draw later"}));

    // Here the queued sprite is really freed; the ones behind it move up, so "later" goes from
    // index 2 to 1.
    Engine.Dead();
    EXPECT_EQ(Engine.AllCount(), 2);
    EXPECT_EQ(Engine.Items(0), shot);
    EXPECT_EQ(Engine.Items(1), later);
}

TEST_F(EngineFixture, DrawsByZThenCreationOrderAndReSortsAfterSetZ)
{
    TProbe* a = Make("a");
    TProbe* b = Make("b");
    TProbe* c = Make("c");
    // Lower Z is drawn first. Sprites a and c share 5, so the order of creation decides between
    // them.
    a->SetZ(5);
    b->SetZ(-1);
    c->SetZ(5);
    Engine.Draw();
    EXPECT_EQ(Take(), (Lines{"draw b", "draw a", "draw c"}));
    // Raising a from 5 to 6 breaks the tie and puts it last, so a changed Z must lead to a new
    // sort before the next draw.
    a->SetZ(6);
    Engine.Draw();
    EXPECT_EQ(Take(), (Lines{"draw b", "draw c", "draw a"}));
    b->Visible = false;
    Engine.Draw();
    EXPECT_EQ(Take(), (Lines{"draw c", "draw a"}));
}

TEST_F(EngineFixture, CollisionCountsOnlyStrictOverlapOfBounds)
{
    // An overlap needs other.Left < Right and other.Right > Left, and the same vertically. At x =
    // 110 the first test is 110 < 110, so touching does not count. A box of no size at 105 passes
    // both tests, while at 100 it fails 100 > 100.
    struct Case { int x, y, w, h; bool hit; };
    // The sprite that runs the pass covers (100, 100) - (110, 110).
    for (auto c : {Case{110, 100, 10, 10, false}, Case{90, 100, 10, 10, false},   // touching left and right
                   Case{100, 110, 10, 10, false}, Case{100, 90, 10, 10, false},   // touching below and above
                   Case{109, 109, 10, 10, true}, Case{91, 91, 10, 10, true},      // one pixel in
                   Case{105, 105, 0, 0, true}, Case{100, 100, 0, 0, false},       // zero size: strictly inside
                   Case{50, 50, 100, 100, true}}) {                               // enclosing
        // Frees the sprites of the previous case; otherwise they would be hit as well.
        Engine.Clear();
        Log.clear();
        TProbe* s = Make("s", 100, 100);
        Make("o", c.x, c.y, c.w, c.h);
        s->OnMove = [](TProbe& self) { self.Collision(); };
        Engine.Move(16);
        bool hit = std::find(Log.begin(), Log.end(), "hit s>o") != Log.end();
        EXPECT_EQ(hit, c.hit) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

TEST_F(EngineFixture, CollisionBoundsUseTheScrollOffsetAndTruncTowardZero)
{
    Engine.X = -100.5;
    TProbe* s = Make("s", 0, 0, 10, 10);
    // The sum is cut, not its parts: cutting -100.5 and 0.9 separately would give -100 instead of
    // -99.
    s->X = 0.9;          // world -99.6 -> -99
    EXPECT_EQ(s->BoundsRect().Left, -99);
    EXPECT_EQ(s->BoundsRect().Right, -89);
    // Rounding down would give -102, so this value tells cutting toward zero apart from floor.
    s->X = -0.9;         // world -101.4 -> -101
    EXPECT_EQ(s->BoundsRect().Left, -101);
}

TEST_F(EngineFixture, CollisionPassStopsOnDoneOnLosingCollisionedAndOnQueuingItsDeletion)
{
    enum class Stop { Done, Uncollisioned, Dead, Never };
    struct Case { Stop stop; int hits; };
    for (auto c : {Case{Stop::Done, 1}, Case{Stop::Uncollisioned, 1}, Case{Stop::Dead, 1}, Case{Stop::Never, 3}}) {
        Engine.Clear();
        Log.clear();
        TProbe* s = Make("s");
        Make("o1");
        Make("o2");
        Make("o3");
        // All four sprites overlap, so an uninterrupted pass hits three others; each way of
        // stopping must end it after the first hit.
        s->OnMove = [](TProbe& self) { self.Collision(); };
        s->OnHit = [c](TProbe& self, TSprite*, bool& done) {
            // The flag has to arrive as false on each call, including the second and third hit of
            // the case that never stops.
            EXPECT_FALSE(done);
            if (c.stop == Stop::Done) done = true;
            if (c.stop == Stop::Uncollisioned) self.Collisioned = false;
            if (c.stop == Stop::Dead) self.Dead();
        };
        Engine.Move(16);
        // rfind with position 0 tests only the start of the line, so this counts the lines that
        // begin with "hit".
        int hits = static_cast<int>(std::count_if(Log.begin(), Log.end(), [](auto& l) { return l.rfind("hit", 0) == 0; }));
        EXPECT_EQ(hits, c.hits) << static_cast<int>(c.stop);
        // Four move lines plus the hits of s: the sprite that was hit gets no call of its own.
        EXPECT_EQ(Log.size(), 4u + static_cast<size_t>(c.hits));   // the others learn nothing
    }
}

TEST_F(EngineFixture, NoPassForASpriteThatIsNotCollisionedOrQueuedItsDeletionAndUncollisionedOthersAreSkipped)
{
    TProbe* s = Make("s");
    TProbe* o = Make("o");
    Make("p");
    s->OnMove = [](TProbe& self) { self.Collision(); };
    // The flag works both ways: o cannot be hit here, and below s cannot start a pass once its own
    // flag is off.
    o->Collisioned = false;
    Engine.Move(16);
    EXPECT_EQ(Take(), (Lines{"move s", "hit s>p", "move o", "move p"}));

    s->Collisioned = false;
    Engine.Move(16);
    EXPECT_EQ(Take(), (Lines{"move s", "move o", "move p"}));

    s->Collisioned = true;
    // Engine.Dead is not called afterwards, so s still moves in the next frame, but its collision
    // pass does nothing.
    s->Dead();
    Engine.Move(16);
    EXPECT_EQ(Take(), (Lines{"move s", "move o", "move p"}));
}

TEST_F(EngineFixture, DrawsOnlySpritesWhoseBoundsStrictlyOverlapTheSurface)
{
    // The same strict rule as for collisions, against a surface of 640 x 480. At x = -10 the right
    // edge is 0, which is not beyond 0, so nothing is drawn; at -9 it is 1. A box of no size
    // counts when its point lies strictly inside the surface.
    struct Case { int x, y, w, h; bool drawn; };
    for (auto c : {Case{-10, 0, 10, 10, false}, Case{-9, 0, 10, 10, true}, Case{640, 0, 10, 10, false},
                   Case{639, 479, 10, 10, true}, Case{0, 480, 10, 10, false}, Case{0, -10, 10, 10, false},
                   Case{0, 0, 0, 0, false}, Case{1, 1, 0, 0, true}, Case{639, 479, 0, 0, true},
                   Case{640, 200, 0, 0, false}, Case{-700, -700, 2000, 2000, true}}) {
        Engine.Clear();
        Log.clear();
        Make("s", c.x, c.y, c.w, c.h);
        Engine.Draw();
        EXPECT_EQ(!Log.empty(), c.drawn) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

TEST_F(EngineFixture, WeakReferencesReadNullOnceTheEngineFreedTheSprite)
{
    TProbe* a = Make("a");
    TProbe* b = Make("b");
    // A reference made without a sprite starts out null.
    TSpriteRef<TProbe> refA(a), refB(b), empty;
    EXPECT_EQ(refA.Get(), a);
    EXPECT_FALSE(empty);
    a->Dead();
    EXPECT_EQ(refA.Get(), a);   // queued, not yet freed
    Engine.Dead();
    // The reference turns null when the sprite is freed, not when it is queued, so holders must
    // read it again after each dead pass.
    EXPECT_EQ(refA.Get(), nullptr);
    EXPECT_FALSE(refA);
    EXPECT_EQ(refB.Get(), b);
    Engine.Clear();
    // Clear frees sprites without queuing them first, and references must notice that too.
    EXPECT_EQ(refB.Get(), nullptr);
    EXPECT_EQ(Engine.AllCount(), 0);
}

TEST_F(EngineFixture, ClearInsideAPassFreesEverythingWhenThePassEnds)
{
    TProbe* a = Make("a");
    Make("b");
    TSpriteRef<TProbe> ref(a);
    // The sprite whose handler is running would be destroyed together with that handler if Clear
    // freed at once, so the freeing has to wait for the end of the pass.
    a->OnMove = [&](TProbe&) { Engine.Clear(); };
    Engine.Move(16);
    EXPECT_EQ(Engine.AllCount(), 0);
    EXPECT_FALSE(ref);
}

// mended: a sprite whose constructor throws never stays in the engine as a freed pointer.
TEST_F(EngineFixture, ASpriteWhoseConstructorThrowsLeavesTheEngine)
{
    struct TFailing : TSprite {
        // By the time this throws, the TSprite part is complete and already in the engine. C++
        // then destroys that part and releases the memory, so the entry must be gone by then.
        explicit TFailing(TSpriteEngine* e) : TSprite(e) { throw EGameError("no image"); }
    };
    Make("a");
    EXPECT_THROW(new TFailing(&Engine), EGameError);
    EXPECT_EQ(Engine.AllCount(), 1);
    // A leftover entry would be called through here, after its memory was released.
    Engine.Move(16);
    Engine.Draw();
    EXPECT_EQ(Take(), (Lines{"move a", "draw a"}));
}

// ---------------------------------------------------------------------------

struct ImageFixture : ::testing::Test {
    // Surface and image list come before the engine that points to them, so they are destroyed
    // after it.
    TSurface Screen{640, 480};
    TImageList Images;
    TSpriteEngine Engine;
    TPictureItem* Strip = nullptr;   // four 4x2 patterns across, pattern i filled with 10 + i

    ImageFixture()
    {
        Engine.SetSurface(&Screen);
        Engine.SetImages(&Images);
        Strip = &Images.Add();
        Strip->Name = "Strip";
        Strip->Picture.SetSize(16, 2);
        // Pattern i covers columns 4i to 4i + 3, so the colour of a drawn pixel tells which
        // pattern it came from.
        for (int i = 0; i < 4; ++i) Strip->Picture.FillRect(Bounds(i * 4, 0, 4, 2), static_cast<uint8_t>(10 + i));
        Strip->PatternWidth = 4;
        Strip->PatternHeight = 2;
    }
};

TEST_F(ImageFixture, SetImageLooksTheNameUpIgnoringCaseAndTakesThePatternSize)
{
    auto* s = new TImageSprite(&Engine);
    s->SetImage("sTRIP");
    EXPECT_EQ(s->Image, Strip);
    EXPECT_EQ(s->Width, 4);
    EXPECT_EQ(s->Height, 2);
    EXPECT_EQ(s->PatternCountForAnim(), 4);
    Strip->PatternWidth = 0;
    Strip->PatternHeight = 0;
    // With a pattern size of 0 there are no frames to step through, and the animation must cope
    // with that count.
    EXPECT_EQ(s->PatternCountForAnim(), 0);
    EXPECT_THROW(s->SetImage("nothing"), EGameError);
}

TEST_F(ImageFixture, AnimationStep)
{
    // The new position is pos + speed * move. Looped, it wraps modulo the count: 3.5 + 1 = 4.5
    // becomes 0.5. Not looped, reaching the count stops on the last frame with speed 0: 2 + 3 = 5
    // becomes 3, while 2 + 1.5 = 3.5 is left alone, still showing frame 3. A count of 0 must not
    // be used as a divisor.
    struct Case { double pos, speed; int count; bool looped; int move; double wantPos, wantSpeed; };
    for (auto c : {Case{0, 0.01, 4, true, 100, 1.0, 0.01},     // plain step
                   Case{3.5, 0.01, 4, true, 100, 0.5, 0.01},   // wraps modulo the count
                   Case{2, 0.5, 4, true, 16, 2.0, 0.5},        // 10 frames on: 2 + 8 wraps to 2
                   Case{1, 0.5, 0, true, 16, 0.0, 0.5},        // no frames: stays at 0
                   Case{2, 0.01, 4, false, 300, 3.0, 0.0},     // stops on the last frame
                   Case{2, 0.01, 4, false, 150, 3.5, 0.01},    // still short of the end
                   Case{1, -0.01, 4, false, 200, 0.0, 0.0}}) { // below 0 stops at 0
        auto* s = new TImageSprite(&Engine);
        s->SetImage(Strip);
        s->AnimPos = c.pos;
        s->AnimSpeed = c.speed;
        s->AnimCount = c.count;
        s->AnimLooped = c.looped;
        Engine.Move(c.move);
        // The position comes out of floating-point arithmetic, so it gets a tolerance; the speed
        // is either untouched or set to 0 and can be compared tightly.
        EXPECT_NEAR(s->AnimPos, c.wantPos, 1e-9) << c.pos << " " << c.speed << " " << c.move;
        EXPECT_DOUBLE_EQ(s->AnimSpeed, c.wantSpeed) << c.pos << " " << c.speed << " " << c.move;
        Engine.Clear();
    }
}

TEST_F(ImageFixture, DrawsFrameAnimStartPlusTruncAnimPosAtTheScreenPosition)
{
    auto* s = new TImageSprite(&Engine);
    s->SetImage(Strip);
    s->X = 20.7;
    s->Y = 30.2;
    Engine.X = 5;
    s->AnimPos = 1.9;
    // The frame is 1 + trunc(1.9) = 2, whose colour is 12. The left edge is trunc(20.7 + 5) = 25,
    // so the pattern fills columns 25 to 28 and its neighbours stay 0.
    s->AnimStart = 1;
    Engine.Draw();
    EXPECT_EQ(Screen.PixelAt(25, 30), 12);
    EXPECT_EQ(Screen.PixelAt(28, 31), 12);
    EXPECT_EQ(Screen.PixelAt(29, 30), 0);
    EXPECT_EQ(Screen.PixelAt(24, 30), 0);

    Screen.Fill(0);
    // trunc(1.9) is still 1, so 3 + 1 = 4 is one past the last pattern, and nothing may be drawn
    // rather than a wrapped frame.
    s->AnimStart = 3;   // frame 4 is beyond the four patterns
    Engine.Draw();
    EXPECT_TRUE(std::all_of(Screen.Data().begin(), Screen.Data().end(), [](uint8_t p) { return p == 0; }));
}

TEST_F(ImageFixture, BackgroundDrawsItsChipsAtTheScrollOffsetAndSkipsChipsBeyondThePatterns)
{
    auto* bg = new TBackgroundSprite(&Engine);
    // Backgrounds do not collide by default; otherwise any sprite over the map would hit it.
    EXPECT_FALSE(bg->Collisioned);
    bg->Image = Strip;   // 4 x 2 chips
    bg->SetMapSize(3, 2);
    bg->SetChip(0, 0, 0);
    bg->SetChip(1, 0, 3);
    // An index without a pattern is stored and read back unchanged; it is skipped only when
    // drawing.
    bg->SetChip(2, 0, 4);   // beyond the four patterns
    bg->SetChip(0, 1, -1);
    bg->SetChip(1, 1, 1);
    bg->SetChip(2, 1, 2);
    EXPECT_EQ(bg->Chip(2, 0), 4);
    // Asking outside the map gives -1, the same value as an empty chip.
    EXPECT_EQ(bg->Chip(3, 0), -1);
    Engine.X = 100;
    Engine.Y = 50;
    // A colour that no pattern uses, so untouched pixels can be told from drawn ones.
    Screen.Fill(7);
    Engine.Draw();
    EXPECT_EQ(Screen.PixelAt(100, 50), 10);
    EXPECT_EQ(Screen.PixelAt(104, 51), 13);
    EXPECT_EQ(Screen.PixelAt(108, 50), 7);   // chip 4 draws nothing
    EXPECT_EQ(Screen.PixelAt(100, 52), 7);   // chip -1 draws nothing
    EXPECT_EQ(Screen.PixelAt(104, 52), 11);
    // Chip (2, 1) covers columns 108 to 111 and rows 52 to 53; this is its last pixel.
    EXPECT_EQ(Screen.PixelAt(111, 53), 12);
    EXPECT_EQ(Screen.PixelAt(112, 50), 7);   // past the map
    EXPECT_EQ(Screen.PixelAt(99, 50), 7);
}

TEST_F(ImageFixture, TiledBackgroundRepeatsTheMapOverTheWholeSurface)
{
    auto* bg = new TBackgroundSprite(&Engine);
    bg->Image = Strip;
    bg->Tile = true;
    bg->SetMapSize(2, 1);
    bg->SetChip(0, 0, 0);
    bg->SetChip(1, 0, 1);
    Engine.X = -1000003;   // far away: the map still covers the surface
    // The map is only 2 pixels high and starts at row 7, so the rows above it must be filled by
    // repeating upward as well.
    Engine.Y = 7;
    Engine.Draw();
    // World column c shows map column ((c + 1000003) div 4) mod 2.
    for (int x : {0, 1, 5, 333, 639}) {
        // At x = 0 this is 1000003 / 4 = 250000, even, so map column 0; at x = 1 it is 250001, so
        // column 1. The chip border thus falls between the first two pixels.
        int mapColumn = ((x + 1000003) / 4) % 2;
        EXPECT_EQ(Screen.PixelAt(x, 0), 10 + mapColumn) << x;
        EXPECT_EQ(Screen.PixelAt(x, 479), 10 + mapColumn) << x;
    }
}

}  // namespace

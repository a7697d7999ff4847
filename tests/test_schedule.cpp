// The timed appearance schedule and the text sprite it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ObjListData/ObjListData.h"
#include "SpriteClasses/Effects.h"
#include "platform/ImageList.h"
#include "platform/SpriteEngine.h"
#include "platform/Surface.h"
#include "platform/Text.h"

namespace {

// In C++20 a u8 literal has the type char8_t, which does not convert to const char*, hence the
// cast. The result is CP932, the form in which the sprites hold their text.
std::string S(const char8_t* utf8) { return Utf8ToCp932(reinterpret_cast<const char*>(utf8)); }

// A sprite class that is not a text sprite.
class TMarker : public TSprite {
public:
    using TSprite::TSprite;
    // Bears the same name as the text sprite's member, so a schedule that wrote a text to any
    // sprite it made would show up here as a changed value.
    std::string Text = "untouched";
};
// The engine is told of the sprite through the constructor, so the result needs no further step to
// be counted by AllCount. The schedule takes this function as the entry's class.
TSprite* CreateMarker(TSpriteEngine* engine) { return new TMarker(engine); }

// The frames (SceneFrame values) in which the schedule created a sprite.
std::vector<int> ReleaseFrames(TAdventSchedule& schedule, TSpriteEngine& engine, int frames)
{
    // A creation is seen as a change of the sprite count. A frame that made two sprites at once
    // would be listed once, so the callers check the total as well.
    std::vector<int> created;
    for (int frame = 0; frame < frames; ++frame) {
        const int before = engine.AllCount();
        schedule.ReleaseAdvents(engine, frame);
        if (engine.AllCount() != before) created.push_back(frame);
    }
    return created;
}

TEST(Schedule, EmptyScheduleReleasesNothing)
{
    TSpriteEngine engine;
    TAdventSchedule schedule;
    // The list does not exist until Create, so this call must cope with none at all; the loop
    // further down covers a list that exists but is empty.
    schedule.ReleaseAdvents(engine, 0);   // before the list exists
    schedule.Create();
    schedule.AdventIndex = 0;
    for (int frame = 0; frame < 5; ++frame) schedule.ReleaseAdvents(engine, frame);
    EXPECT_EQ(engine.AllCount(), 0);
    EXPECT_EQ(schedule.AdventIndex, 0);
}

TEST(Schedule, EntriesDueTogetherAppearInConsecutiveFrames)
{
    TSpriteEngine engine;
    TAdventSchedule schedule;
    schedule.Create();
    // The code -2 queues nothing and sets the running time to 0, so the delays below are counted
    // from a known start.
    schedule.ResetAdvents(-2);
    schedule.AddAdvent(5, CreateMarker, 1, 2, "", 0);
    schedule.AddAdvent(0, CreateMarker, 3, 4, "", 0);
    schedule.AddAdvent(0, CreateMarker, 5, 6, "", 0);
    EXPECT_EQ(schedule.AdventTime, 5);
    ASSERT_EQ(schedule.AdventList->size(), 3u);
    // The delays 5, 0 and 0 give the running sums 5, 5 and 5: a delay of 0 means the same due time
    // as the entry before.
    for (const TObjectAdvent& a : *schedule.AdventList) EXPECT_EQ(a.Time, 5);
    // One entry is released in a frame, so three that are due at 5 appear in 5, 6 and 7, in the
    // order they were added. An entry that is overdue is therefore still released later.
    EXPECT_EQ(ReleaseFrames(schedule, engine, 12), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(schedule.AdventIndex, 3);
    ASSERT_EQ(engine.AllCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // The positions were added as (1, 2), (3, 4) and (5, 6), so entry i has X = 1 + 2i. This
        // proves the order, not just the number.
        EXPECT_EQ(engine.Items(i)->X, 1 + 2 * i);
        EXPECT_EQ(engine.Items(i)->Y, 2 + 2 * i);
    }
}

TEST(Schedule, TimesAreTheRunningSumOfDelays)
{
    TAdventSchedule schedule;
    schedule.ResetAdvents(1);
    schedule.AddAdvent(3, CreateMarker, 0, 0, "", 0);
    schedule.AddAdvent(4, CreateMarker, 0, 0, "", 0);
    schedule.AddAdvent(0, CreateMarker, 0, 0, "", 0);
    schedule.AddAdvent(10, CreateMarker, 0, 0, "", 0);
    std::vector<int> times;
    for (const TObjectAdvent& a : *schedule.AdventList) times.push_back(a.Time);
    // Worked through: 0 + 3 = 3, 3 + 4 = 7, 7 + 0 = 7, 7 + 10 = 17. The last sum stays in
    // AdventTime, from which a further entry would go on.
    EXPECT_EQ(times, (std::vector<int>{3, 7, 7, 17}));
    EXPECT_EQ(schedule.AdventTime, 17);
}

TEST(Schedule, EndOfMissionTexts)
{
    struct Case { int code; std::string text; };
    for (const auto& c : {Case{-777, S(u8"任務成功！！")}, Case{-888, S(u8"任務失敗")}}) {
        TSpriteEngine engine;
        TAdventSchedule schedule;
        schedule.Create();
        schedule.AdventIndex = 0;
        schedule.ResetAdvents(c.code);
        // The end text is queued with a delay of 1, so frame 0 must leave the engine empty and
        // frame 1 brings the sprite.
        schedule.ReleaseAdvents(engine, 0);
        EXPECT_EQ(engine.AllCount(), 0) << c.code;
        schedule.ReleaseAdvents(engine, 1);
        ASSERT_EQ(engine.AllCount(), 1) << c.code;
        auto* moji = dynamic_cast<TMojiSprite*>(engine.Items(0));
        ASSERT_NE(moji, nullptr) << c.code;
        EXPECT_EQ(moji->Text, c.text);
        EXPECT_EQ(moji->Style, -1);
        // The place given by the schedule. X is replaced when the sprite is first drawn, as the
        // drawing test shows, so it has to be read before any Draw.
        EXPECT_EQ(moji->X, 200);
        EXPECT_EQ(moji->Y, 100);
        EXPECT_EQ(moji->Z(), 500);
        EXPECT_EQ(moji->Width, 0);
        EXPECT_EQ(moji->Height, 0);
        EXPECT_FALSE(moji->Collisioned);
        // The index has moved past the entry, so a later frame does not make a second text.
        schedule.ReleaseAdvents(engine, 2);
        EXPECT_EQ(engine.AllCount(), 1) << c.code;
    }
}

TEST(Schedule, OtherCodesQueueNothingAndResetKeepsTheIndex)
{
    for (int code : {-2, 1, 0, 5, -999}) {
        TAdventSchedule schedule;
        // Gives the reset something to clear: an entry and a running time of 2. Both must be gone
        // afterwards for codes that queue no text of their own.
        schedule.AddAdvent(2, CreateMarker, 0, 0, "", 0);
        schedule.AdventIndex = 1;
        schedule.ResetAdvents(code);
        EXPECT_TRUE(schedule.AdventList->empty()) << code;
        EXPECT_EQ(schedule.AdventTime, 0) << code;
        EXPECT_EQ(schedule.AdventIndex, 1) << code;   // only the scene starts reset it
    }
}

TEST(Schedule, NonTextClassGetsItsPositionOnly)
{
    TSpriteEngine engine;
    TAdventSchedule schedule;
    schedule.ResetAdvents(1);
    // The text and the 7 have no place in a class that is not a text sprite; only 33 and 44 may
    // arrive.
    schedule.AddAdvent(0, CreateMarker, 33, 44, "text", 7);
    schedule.ReleaseAdvents(engine, 0);
    ASSERT_EQ(engine.AllCount(), 1);
    auto* marker = dynamic_cast<TMarker*>(engine.Items(0));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->X, 33);
    EXPECT_EQ(marker->Y, 44);
    EXPECT_EQ(marker->Text, "untouched");
}

TEST(Schedule, FreedListReleasesNothing)
{
    TSpriteEngine engine;
    TAdventSchedule schedule;
    schedule.ResetAdvents(-777);
    schedule.Free();
    // The text was due in frame 1, so in frame 5 it would surely be released if the list were
    // still there.
    schedule.ReleaseAdvents(engine, 5);
    EXPECT_EQ(engine.AllCount(), 0);
}

// Mended: adding after the form freed the list (a scene start running during shut-down) crashed.
TEST(Schedule, MendedAddingAfterTheListWasFreedStartsANewList)
{
    TSpriteEngine engine;
    TAdventSchedule schedule;
    schedule.Create();
    schedule.ResetAdvents(-777);
    schedule.Free();
    schedule.AddAdvent(3, CreateMarker, 5, 6, "", 0);
    ASSERT_NE(schedule.AdventList, nullptr);
    ASSERT_EQ(schedule.AdventList->size(), 1u);
    // Free drops the list but not the time: the end text left it at 1, and 1 + 3 = 4.
    EXPECT_EQ((*schedule.AdventList)[0].Time, 4) << "the running sum goes on";
    schedule.AdventIndex = 0;
    schedule.ReleaseAdvents(engine, 4);
    ASSERT_EQ(engine.AllCount(), 1);
    EXPECT_NE(dynamic_cast<TMarker*>(engine.Items(0)), nullptr);
}

// Mended: an entry without a class was called and crashed; it is passed over in its frame.
TEST(Schedule, MendedAnEntryWithoutAClassIsPassedOver)
{
    TSpriteEngine engine;
    TAdventSchedule schedule;
    schedule.ResetAdvents(1);
    schedule.AddAdvent(0, nullptr, 1, 2, "nothing", 0);
    schedule.AddAdvent(0, CreateMarker, 3, 4, "", 0);
    schedule.ReleaseAdvents(engine, 0);
    EXPECT_EQ(engine.AllCount(), 0);
    // Both entries are due at 0. The one without a class moves the index on and makes nothing, so
    // the marker has to wait for frame 1.
    EXPECT_EQ(schedule.AdventIndex, 1) << "its frame is used up like any entry's";
    schedule.ReleaseAdvents(engine, 1);
    ASSERT_EQ(engine.AllCount(), 1);
    EXPECT_EQ(engine.Items(0)->X, 3);
}

TEST(MojiSprite, LeavesOnlyWhenWellOutsideTheScreen)
{
    struct Case { double x, y; bool dead; };
    // The limits themselves still count as inside: 640 and -50 live, 640.5 and -50.5 do not.
    // Either axis alone is enough, as (320, 1000) shows.
    for (auto c : {Case{200, 100, false}, {640, 480, false}, {640.5, 0, true}, {0, 480.5, true}, {-50, -50, false},
                   {-50.5, 0, true}, {0, -51, true}, {320, 1000, true}}) {
        TSpriteEngine engine;
        auto* moji = new TMojiSprite(&engine);
        moji->Style = -1;
        moji->X = c.x;
        moji->Y = c.y;
        // Move marks the sprite and does not delete it, which is why its fields may still be read
        // in the checks below.
        engine.Move(16);
        EXPECT_EQ(moji->IsDead(), c.dead) << c.x << "," << c.y;
        EXPECT_EQ(moji->X, c.x);   // it does not move
        EXPECT_EQ(moji->Y, c.y);
    }
}

TEST(MojiSprite, DrawnWhiteAndCentredAcrossTheScreen)
{
    TTextRenderer renderer;
    TSurface surface(640, 480);
    surface.SetTextRenderer(&renderer);
    surface.Fill(0);
    TImageList images;   // stands in for the display palette: white at index 37 only
    // The highest values of this ramp are 127, 127, 0, so no entry but 37 comes near white. Text
    // drawn in another index means that the white was not looked up in the palette.
    for (int i = 0; i < 256; ++i) images.Palette().Entries[i] = TPaletteEntry{uint8_t(i / 2), uint8_t(i / 2), 0, 0};
    images.Palette().Entries[37] = TPaletteEntry{255, 255, 255, 0};
    TSpriteEngine engine;
    engine.SetSurface(&surface);
    engine.SetImages(&images);

    TAdventSchedule schedule;
    schedule.ResetAdvents(-777);
    schedule.ReleaseAdvents(engine, 1);
    ASSERT_EQ(engine.AllCount(), 1);
    TSprite* moji = engine.Items(0);
    engine.Draw();

    // The font must equal the one the sprite draws with, or the measured width would give another
    // centre.
    const TFontSpec font{S(u8"ＭＳ 明朝"), 20};
    const int width = renderer.TextWidth(font, S(u8"任務成功！！"));
    ASSERT_GT(width, 0);
    // Half the width is taken off the middle of the 640 pixels in whole numbers: a width of 121
    // would give 320 - 60 = 260.
    EXPECT_EQ(moji->X, 320 - width / 2);
    EXPECT_EQ(moji->Y, 100);

    // The bounds start the wrong way round, so if no pixel is found minX stays above maxX and the
    // check after the loop fails.
    int minX = 640, maxX = -1, minY = 480, maxY = -1, others = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            uint8_t p = surface.PixelAt(x, y);
            if (p == 37) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            } else if (p != 0) {
                // Neither background nor white. The count must stay 0, so the glyph edges are not
                // smoothed with other colours.
                ++others;
            }
        }
    EXPECT_EQ(others, 0);
    ASSERT_LE(minX, maxX) << "nothing drawn";
    EXPECT_GE(minX, 320 - width / 2);
    EXPECT_LE(maxX, 320 - width / 2 + width);
    // The ink need not fill the cells of its first and last characters, so its middle may lie up
    // to 12 pixels from that of the measured width.
    EXPECT_NEAR((minX + maxX) / 2.0, 320, 12);
    EXPECT_GE(minY, 100);
    EXPECT_LT(maxY, 100 + renderer.TextHeight(font));
}

TEST(MojiSprite, TextIsClippedToTheScreen)
{
    TTextRenderer renderer;
    TSurface surface(640, 480);
    surface.SetTextRenderer(&renderer);
    surface.Fill(0);
    TImageList images;
    // White sits at another index here than in the test before, so the text must follow the
    // palette rather than a fixed number.
    images.Palette().Entries[200] = TPaletteEntry{255, 255, 255, 0};
    TSpriteEngine engine;
    engine.SetSurface(&surface);
    engine.SetImages(&images);

    auto* moji = new TMojiSprite(&engine);
    moji->Style = -1;
    moji->Text = std::string(200, 'W');   // far wider than the screen
    moji->X = 10;
    moji->Y = 470;                        // runs off the bottom
    engine.Draw();
    // Centring replaces the 10 set above. With a width of 2000 it would give 320 - 1000 = -680, so
    // the left end is off the screen as well.
    EXPECT_LT(moji->X, 0);
    int ink = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ink += surface.PixelAt(x, y) == 200;
    // Clipping must cut the text, not drop it: the part that crosses the screen is still drawn.
    EXPECT_GT(ink, 0);
    EXPECT_EQ(surface.Width(), 640);   // and nothing was written outside (the sanitizer build checks the rest)
}

}  // namespace

// The fighters and units on a mission of their own: no main form, only what the sprites may ask
// of the mission, recorded. Shows the route orders both kinds share and those only units know.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DDUtls/DDUtls.h"
#include "SpriteClasses/EventTriggers.h"
#include "SpriteClasses/Fighter.h"
#include "SpriteClasses/MissionHost.h"
#include "SpriteClasses/NoFighter.h"
#include "platform/ImageList.h"
#include "platform/SpriteEngine.h"
#include "platform/Text.h"

namespace {

// Records every request; the counts and the settings are the test's to set.
class TRecordingMission : public TMissionHost {
public:
    TRecordingMission()
    {
        // A sprite is constructed with nothing but the engine's address, so images and mission
        // must both be set here before a test places its first sprite.
        Engine.SetImages(&Images());
        Engine.SetOwner(this);
        // The same seed for every mission keeps a case's result independent of the cases run
        // before it.
        SetRandSeed(4711);
    }
    // Engine is declared first and therefore destroyed last, after Messages, Sounds and Created.
    // Clearing it in the destructor body happens while those records still exist.
    ~TRecordingMission() override { Engine.Clear(); }

    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    void AddScore(int32_t points) override { Score += points; }
    void ChargeScore(int32_t points) override { Score -= points; }
    void FailMission() override { Failed = true; }
    void PlaySoundAt(const std::string& name, double, double) override { Sounds.push_back(name); }
    uint8_t CurrentDifficulty() const override { return 1; }
    TLoadout Loadout() const override { return TLoadout{500, 4, 2}; }
    bool WingmenFollow() const override { return false; }
    // The enum value is the index into Counts, so it has to lie between 0 and 2.
    int32_t LastCount(TWatchedCount which) const override { return Counts[static_cast<int>(which)]; }
    void CreateUnit(const TUnitEntry& entry) override { Created.push_back(entry); }
    bool GroundShown() const override { return true; }
    const TPalette& ShownPalette() const override { return Images().Palette(); }

    // A frame is one Move of 16 followed by Dead, so Frames(2) advances the mission by 32.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            Engine.Move(16);
            Engine.Dead();
        }
    }

    // The list is loaded on the first call and shared by every mission afterwards. Engines hold a
    // pointer to it, so it must outlive them, which the static ensures.
    static TImageList& Images()
    {
        static TImageList images = [] {
            TImageList list;
            list.LoadFromFile(std::string(MOVRAK_GAME_DIR) + "/img.dat");
            return list;
        }();
        return images;
    }

    TSpriteEngine Engine;
    std::vector<std::string> Messages;
    int32_t Score = 0;
    bool Failed = false;
    std::vector<std::string> Sounds;
    int32_t Counts[3] = {};
    std::vector<TUnitEntry> Created;
};

// Puts a T with a single order on the mission. The fighter takes its type in another field than
// the unit, and `if constexpr` drops the branch whose field T may lack. The caller does not delete
// the result.
template <class T>
T* Place(TRecordingMission& m, uint8_t type, uint8_t order)
{
    auto* u = new T(&m.Engine);
    if constexpr (std::is_same_v<T, TFighter>) u->FighterType = type;
    else u->UnitType = type;
    u->IsEnemy = 1;
    u->X = 3000;
    u->Y = 3000;
    // The destination lies 500 to the right at the same height, so soGoTo has a leg to fly or
    // drive. No message text is set here, although soMessage is expected to show one.
    u->Subgoals[0] = TSubgoal{order, {}, 3500, 3000};
    return u;
}

struct TOrderCase {
    uint8_t Order;
    int32_t State;           // after the start frame and the frame that reads the order
    const char8_t* Message;  // null: none
    bool Failed;
    int32_t Score;
};

// Takes the common base class, so one check serves fighters and units alike.
void ExpectOrder(TRecordingMission& m, TComputerUnit& u, const TOrderCase& c, const char* kind)
{
    m.Frames(2);
    EXPECT_EQ(u.State, c.State) << kind << " order " << int(c.Order);
    if (c.Message) {
        // Guards the access to Messages[0] below. A failure leaves only this helper, and the
        // caller goes on with its next case.
        ASSERT_EQ(m.Messages.size(), 1u) << kind << " order " << int(c.Order);
        EXPECT_EQ(m.Messages[0], Sjis(c.Message));
    } else {
        EXPECT_TRUE(m.Messages.empty()) << kind << " order " << int(c.Order);
    }
    EXPECT_EQ(m.Failed, c.Failed) << kind << " order " << int(c.Order);
    EXPECT_EQ(m.Score, c.Score) << kind << " order " << int(c.Order);
    // The unit is read after two calls of Dead, so a destroyed one must still exist and merely be
    // hidden.
    EXPECT_EQ(u.Visible, c.State != usDestroyed) << kind << " order " << int(c.Order);
}

}  // namespace

// A fighter takes no notice of soFailMission and soBombingOn: it stays at usReadOrder with no
// message and no failure, where a unit finishes the leg.
TEST(ComputerUnits, RouteOrdersOfAFighter)
{
    // A Spitfire: destroyed it scores Round(0.43 * 1000).
    for (auto c : {TOrderCase{soRestartRoute, usReadOrder, nullptr, false, 0},
                   {soGoTo, usOnLeg, nullptr, false, 0},
                   {soFailMission, usReadOrder, nullptr, false, 0},
                   {soBombingOn, usReadOrder, nullptr, false, 0},
                   {soHalt, usReadOrder, nullptr, false, 0},
                   {soMessage, usLegDone, u8"メッセージ", false, 0},
                   {soSelfDestruct, usDestroyed, nullptr, false, 430},
                   {soFirstUnknown, usReadOrder, nullptr, false, 0}}) {
        // A new mission for each case, since score, messages and sounds add up within one.
        TRecordingMission m;
        TFighter* f = Place<TFighter>(m, ftSpitfire, c.Order);
        ExpectOrder(m, *f, c, "fighter");
        // Comparing the whole list also proves that the sound was played just once.
        if (c.Order == soSelfDestruct) EXPECT_EQ(m.Sounds, std::vector<std::string>{"Explosion"});
    }
}

TEST(ComputerUnits, RouteOrdersOfAUnit)
{
    // A truck: destroyed it scores its 20 hit points times 10, with the ground unit's sound.
    for (auto c : {TOrderCase{soRestartRoute, usReadOrder, nullptr, false, 0},
                   {soGoTo, usOnLeg, nullptr, false, 0},
                   {soFailMission, usLegDone, u8"司令部：敵部隊が目標地点に到達。作戦を中止せよ。", true, 0},
                   {soBombingOn, usLegDone, nullptr, false, 0},
                   {soBombingOff, usLegDone, nullptr, false, 0},
                   {soHalt, usReadOrder, nullptr, false, 0},
                   {soMessage, usLegDone, u8"メッセージ", false, 0},
                   {soSelfDestruct, usDestroyed, nullptr, false, 200},
                   {soFirstUnknown, usReadOrder, nullptr, false, 0}}) {
        TRecordingMission m;
        TnoFighter* u = Place<TnoFighter>(m, utTruck, c.Order);
        ExpectOrder(m, *u, c, "unit");
        if (c.Order == soBombingOn) EXPECT_TRUE(u->Bombing);
        if (c.Order == soSelfDestruct) EXPECT_EQ(m.Sounds, std::vector<std::string>{"destroyed"});
    }
}

// The spawner creates a unit while the watched count is at most SpawnLimit: 5 still spawns, 6 does
// not. An index outside 0 to 2 spawns nothing.
TEST(ComputerUnits, SpawnerWatchesTheCountItsIndexNames)
{
    struct Case { int32_t watch; int32_t count; bool spawns; };
    for (auto c : {Case{0, 5, true}, {0, 6, false}, {1, 5, true}, {1, 6, false}, {2, 5, true}, {2, 6, false},
                   {3, 0, false}, {-1, 0, false}}) {
        TRecordingMission m;
        for (int32_t& n : m.Counts) n = 6;   // every count above the limit but the watched one
        // The rows with 3 and -1 name no entry of Counts, so their count is not stored and all
        // three entries stay at 6.
        if (c.watch >= 0 && c.watch <= 2) m.Counts[c.watch] = c.count;
        auto* s = new TEnemyAdventer(&m.Engine);
        s->SpawnKind = ukSpitfire;
        s->WatchIndex = c.watch;
        s->SpawnLimit = 5;
        // High enough for a spawn to fall due within the single frame run below.
        s->SpawnTimer = 3001;
        s->X = 100;
        s->Y = 200;
        m.Frames(1);
        ASSERT_EQ(m.Created.size(), c.spawns ? 1u : 0u) << c.watch << " " << c.count;
        if (c.spawns) {
            EXPECT_EQ(m.Created[0].Kind, ukSpitfire);
            EXPECT_EQ(m.Created[0].X, 100);
            EXPECT_EQ(m.Created[0].Y, 200);
            // The test never sets a side on the spawner; what it creates is an enemy all the same.
            EXPECT_EQ(m.Created[0].IsEnemy, 1);
        }
    }
}

// The aircraft the user flies, its controls and its factory.
#include "SpriteClasses/Player.h"
#include "SpriteClasses/PixelMath.h"

#include <algorithm>
#include <numbers>

#include "SpriteClasses/Bomb.h"
#include "SpriteClasses/Camera.h"
#include "SpriteClasses/ComputerUnit.h"
#include "SpriteClasses/Effects.h"
#include "SpriteClasses/Fighter.h"
#include "SpriteClasses/GameSprite.h"
#include "SpriteClasses/Rocket.h"
#include "SpriteClasses/Tama.h"
#include "platform/Text.h"
#include "platform/VirtualKeys.h"

TPlayer* PlayerSprite = nullptr;
TCameraPos* CameraSprite = nullptr;
bool ControlsActive = false;

namespace {

constexpr TPoint kMuzzles[6] = {{54, 37}, {54, 42}, {}, {}, {}, {}};
// A line abreast about 300 px behind the leader.
constexpr TPoint kFormationSlots[6] = {{0, 0}, {0, 500}, {0, 100}, {0, 400}, {0, 200}, {0, 300}};

// The keys of the player's controls.
constexpr int kKeyFire = vkSpace, kKeyLeft = vkLeft, kKeyUp = vkUp, kKeyRight = vkRight, kKeyDown = vkDown;
constexpr int kKeyBomb = vkB, kKeyEvade = vkC, kKeyRocket = vkV;

} // namespace

TPlayer::TPlayer(TSpriteEngine* engine) : TGameSprite(engine)
{
    SetImage("hayabusa");
    AnimCount = PatternCountForAnim();
    PixelCheck = false;
    Collisioned = true;
    AnimLooped = false;
    AnimSpeed = 0;
    AnimPos = 0;
    DeathFrames = 0;
    FlightState = fsLevel;
    Scale = 1.0f;
    IsEnemy = 0;

    const TLoadout loadout = MissionOf(*this).Loadout();
    Guns = std::make_unique<TFrontGunPosClass>(100, Width, 2, loadout.GunRounds, kMuzzles);
    Formation = std::make_unique<TFormationPosClass>(600, kFormationSlots);
    Rockets = loadout.Rockets;
    Bombs = loadout.Bombs;
    EvadeTime = 5000;
}

void TPlayer::DoMove(int32_t moveCount)
{
    TMissionHost& mission = MissionOf(*this);
    const int32_t m = moveCount;

    // 1. Destroyed: count a few frames, then the mission is lost.
    if (!Visible) {
        if (DeathFrames > 5) mission.FailMission();
        else ++DeathFrames;
        return;
    }

    // 2. Animation step.
    TImageSprite::DoMove(m);

    // 3. Turning.
    Turning = false;
    if (KeyLeft) {
        Heading -= Round(m * static_cast<double>(TurnSpeed));
        if (Heading < 0) Heading = 359;   // kept: 1 - 3 gives 359, not 358
        Turning = true;
    }
    if (KeyRight) {
        Heading += Round(m * static_cast<double>(TurnSpeed));
        if (Heading >= 360) Heading = 0;  // kept: 358 + 3 gives 0, not 1
        Turning = true;
    }

    // 4, 5.
    Firing = KeyFire;
    // mended: a start point near the end of the 32-bit range must not overflow the centre.
    CenterX = MiddleOf(X, Width);
    CenterY = MiddleOf(Y, Height);

    // 6. Detection scan, one frame in 60 on average: enemies in the search box spot us; it offers
    // us no target. kept: every friendly fighter joins the formation, at any distance.
    if (Random(60) == 0 && FlightState >= fsLevel) {
        const TRect64 box = SearchBox(*this);
        for (int32_t i = 0; i < Engine->AllCount(); ++i) {
            TSprite* s = Engine->Items(i);
            if (!s->Visible) continue;
            auto* unit = dynamic_cast<TComputerUnit*>(s);
            if (!unit) continue;
            if (unit->IsEnemy != 0) {
                if (InSearchBox(box, *unit)) unit->Spot(*this);
            } else if (unit->IsFighter()) {
                Formation->AddMember(static_cast<TFighter*>(unit));
            }
        }
    }

    // 7. Destruction.
    if (HitPoints <= 0) {
        Visible = false;
        FlightState = fsDestroyed;
    }

    // 8. Damage smoke.
    if (FlightState >= fsLevel && HitPoints <= 20 && SmokeTime > 30) {
        SmokeTime = 0;
        LaunchSmokePuff(this, 8, 0.1, "Smoke");
    } else {
        SmokeTime += m;
    }

    // 9. Hits.
    Collision();

    // 10. Flight: restarted from the whole-pixel position every frame.
    Course.Bearing = Heading / 180.0 * std::numbers::pi;
    Course = StartCourse(Course, Round(X), Round(Y), 0, 0);
    Course = AdvanceCourse(Course, m, TPoint{0, 0});
    X = Course.CurX;
    Y = Course.CurY;

    // 11, 12. Frame for the heading, and the bomb sight 430 px ahead at full throttle.
    AnimPos = AngleToFrame(AnimCount, Heading);
    const double sight = MaxSpeed / 0.3 * 430 * Throttle;
    SightX = RoundToInt32(WorldX() + Width / 2 + sight * Course.DirCos);
    SightY = RoundToInt32(WorldY() + Height / 2 + sight * Course.DirSin);

    // 13. Guns.
    if (FlightState == fsLevel && Firing && Guns) {
        for (int32_t i = 0; i < Guns->GunCount; ++i) {
            if (!Guns->GunReady(i, m)) continue;
            auto* shot = new TTama(Engine);
            shot->Owner = this;
            const TPoint p = Guns->GetGunPos(i, Heading);
            shot->X = p.X + X - shot->Width / 2;
            shot->Y = p.Y + Y - shot->Height / 2;
            shot->ShotKind = skBullet;
            shot->ShotSpeed = 2.0f;
            shot->ShotSpread = 0;
            shot->ShotDir = Heading;
            mission.ChargeScore(10);
            static const std::string k50cal = "50cal";
            mission.PlaySoundAt(k50cal, shot->WorldX(), shot->WorldY());
        }
    }

    // 14. Wingmen.
    if (FlightState >= fsLevel) Formation->PlaceMembers(*this, Heading);

    // 15. By flight state; the climb and the descent step per frame.
    switch (FlightState) {
    case fsDestroyed: {
        static const std::string kShotDown = Sjis(u8"撃墜されてしまった。"), kExplosion = "Explosion";
        mission.PlaySoundAt(kExplosion, WorldX(), WorldY());
        SpawnDebris(Engine, Image->Name + "_JIB", Round(X), Round(Y));
        Guns.reset();   // every reader checks Guns
        StateTime = 0;
        mission.ShowMessage(kShotDown);
        break;
    }
    case fsClimbing:
        Scale = static_cast<float>(Scale + 0.02);
        if (Scale >= 1.5f) {
            FlightState = fsTop;
            StateTime = 0;
        }
        break;
    case fsTop:
        if (StateTime > 400) FlightState = fsDescending;
        break;
    case fsDescending:
        Scale = static_cast<float>(Scale - 0.02);
        if (Scale <= 1.0f) FlightState = fsLevel;
        break;
    default:
        break;
    }

    // 16, 17.
    EvadeTime = std::min(EvadeTime + m, 5000);
    StateTime += m;
}

void TPlayer::DoDraw()
{
    if (FlightState == fsLevel) {
        TImageSprite::DoDraw();
        return;
    }
    if (FlightState < fsClimbing || FlightState > fsDescending || !Image || !Engine->Surface()) return;
    // During the evade the aircraft is drawn up to 1.5 times larger about its centre.
    const double w = Width, h = Height, s = Scale;
    const double wx = WorldX(), wy = WorldY();
    const TRect dest{Round(wx + (w - w * s) / 2), Round(wy + (h - h * s) / 2),
                     Round(wx + w - (w - w * s) / 2), Round(wy + h - (h - h * s) / 2)};
    Engine->Surface()->StretchDraw(dest, *Image, Round(AnimPos));
}

void TPlayer::DoCollision(TSprite* other, bool& done)
{
    done = false;
    if (FlightState != fsLevel) return;   // evading or destroyed: shots pass
    auto* shot = dynamic_cast<TTama*>(other);
    if (!shot || shot->IsEnemy == 0) return;

    TMissionHost& mission = MissionOf(*this);
    if (shot->ShotKind == skBullet || shot->ShotKind == skShell) {
        static const std::string kKan = "kan";
        mission.PlaySoundAt(kKan, WorldX(), WorldY());
        CreateBlast(Engine, bkHitFlash, "explosion_s", *shot, Z() + 1);
        HitPoints -= shot->ShotKind == skShell ? 2 : 1;
        mission.ChargeScore(10);
        shot->Dead();
        done = true;   // ends the pass: at most one hit per frame
    } else if (shot->ShotKind == skProbe) {
        // An enemy fighter's sight probe has found us: it opens fire. The probe stays.
        ProbeFound(shot->Owner.Get());
        done = true;
    }
}

void PlayerControl(TPlayer* player, int key, bool pressed)
{
    if (!player) return;
    TPlayer& p = *player;
    switch (key) {
    case kKeyLeft: p.KeyLeft = pressed; break;
    case kKeyRight: p.KeyRight = pressed; break;
    case kKeyFire: p.KeyFire = pressed; break;
    case kKeyUp:
    case kKeyDown: {
        float throttle = static_cast<float>(p.Throttle + (key == kKeyUp ? 0.1 : -0.1));
        p.Throttle = std::clamp(throttle, 0.5f, 1.0f);
        p.Course.Speed = static_cast<double>(p.MaxSpeed) * p.Throttle;
        if (player == PlayerSprite && CameraSprite)
            CameraSprite->Course.Speed = static_cast<double>(p.MaxSpeed) * p.Throttle + 0.05;
        break;
    }
    case kKeyBomb:
        if (p.FlightState == fsLevel && p.Bombs > 0) {
            ReleaseBomb(player, static_cast<double>(p.MaxSpeed) * p.Throttle, p.Course.Dir);
            --p.Bombs;
        }
        break;
    case kKeyRocket:
        if (p.FlightState == fsLevel && p.Rockets > 0) {
            LaunchRocket(player, p.Course.Dir);
            --p.Rockets;
        }
        break;
    case kKeyEvade:
        // Our choice: a destroyed aircraft does not evade, so nothing reads its released gun table.
        if (p.FlightState >= fsLevel && p.EvadeTime >= 5000) {
            p.FlightState = fsClimbing;
            p.EvadeTime = 0;
        }
        break;
    default:
        break;
    }
}

// How the autopilot flies: pick the most urgent enemy objective (or the fighter that is on our
// tail), steer for where it will be, and let go of a weapon only when a straight-line forecast of
// the shot meets it. All forecasts follow the game's own per-frame motion (whole-pixel steps).
#include "Pilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "DDUtls/DDUtls.h"
#include "platform/VirtualKeys.h"
#include "Level/MissionRecord.h"
#include "Main/MainForm.h"
#include "SpriteClasses/Fighter.h"
#include "SpriteClasses/GameSprite.h"
#include "SpriteClasses/NoFighter.h"
#include "SpriteClasses/Player.h"
#include "SpriteClasses/Tama.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kNever = 1e9;

// The game's numbers the forecasts use.
constexpr double kBulletSpeed = 2.0;     // px/ms
constexpr int kBulletMoves = 17;         // a bullet is removed after its 17th move
constexpr double kRocketSpeed = 0.7;
constexpr int kRocketMoves = 64;
constexpr int kBombMoves = 95;           // then it bursts; the blast deals its damage two frames later
constexpr int kBlastHalf = 32;           // the "Explosion" picture is 64 x 64

double Wrap180(double a)
{
    while (a > 180) a -= 360;
    while (a <= -180) a += 360;
    return a;
}

double Deg(double rad) { return rad * 180 / kPi; }
double Rad(double deg) { return deg * kPi / 180; }

// Boxes given by centre and half sizes overlap (with a safety margin taken off).
bool Meets(double ax, double ay, double ahw, double ahh, double bx, double by, double bhw, double bhh, double margin)
{
    return std::fabs(ax - bx) < ahw + bhw - margin && std::fabs(ay - by) < ahh + bhh - margin;
}

}  // namespace

TPilot::TPilot(const TMainForm& form, TPilotSettings settings)
    : Form(form), Settings(settings), NoiseState(settings.Seed * 2654435761u + 12345u)
{
    // The less skilled fix their eyes on the objective and notice a fighter on their tail late.
    if (Settings.Skill == 2) Settings.ThreatRange = std::min(Settings.ThreatRange, 600);
    if (Settings.Skill <= 1) Settings.ThreatRange = std::min(Settings.ThreatRange, 250);
}

double TPilot::Noise()
{
    NoiseState = NoiseState * 1664525u + 1013904223u;
    return (NoiseState >> 8) / static_cast<double>(1u << 24) * 2 - 1;
}

double TPilot::PlayerStepX(double headingDeg) const
{
    const double step = Round(Settings.StepMs * Me->MaxSpeed * Me->Throttle);
    return Round(step * std::cos(Rad(headingDeg)));
}

double TPilot::PlayerStepY(double headingDeg) const
{
    const double step = Round(Settings.StepMs * Me->MaxSpeed * Me->Throttle);
    return Round(step * std::sin(Rad(headingDeg)));
}

double TPilot::HeadingTo(double x, double y) const
{
    double a = Deg(std::atan2(y - MeY, x - MeX));
    if (a < 0) a += 360;
    return a;
}

void TPilot::Look(long frame)
{
    Me = PlayerSprite;
    Contacts.clear();
    EnemyShots.clear();
    AirGoals = GroundGoals = 0;
    if (!Me) return;
    if (StartHitPoints == 0) StartHitPoints = Me->HitPoints;
    MeX = Me->X + Me->Width / 2.0;
    MeY = Me->Y + Me->Height / 2.0;
    Heading = Me->Heading;

    const TSpriteEngine& engine = Form.SpriteEngine;
    for (int i = 0; i < engine.AllCount(); ++i) {
        const TSprite* s = engine.Items(i);
        if (!s->Visible) continue;
        if (auto* t = dynamic_cast<const TTama*>(s)) {
            if (t->IsEnemy && t->ShotKind != skProbe) EnemyShots.push_back(s);
            continue;
        }
        TContact c;
        const TSprite* target = nullptr;
        if (auto* f = dynamic_cast<const TFighter*>(s)) {
            if (f->State < usStart || f->HitPoints <= 0) continue;
            c.IsFighter = true;
            c.IsEnemy = f->IsEnemy != 0;
            c.IsGoal = f->IsGoal != 0;
            c.Flying = true;
            c.Type = f->FighterType;
            c.HitPoints = f->HitPoints;
            c.State = f->State;
            target = f->Target.Get();
        } else if (auto* n = dynamic_cast<const TnoFighter*>(s)) {
            if (n->State < usStart || !n->SetUpDone || n->HitPoints <= 0) continue;
            c.IsEnemy = n->IsEnemy != 0;
            c.IsGoal = n->IsGoal != 0;
            c.Flying = n->Z() == 10;
            c.Type = n->UnitType;
            c.HitPoints = n->HitPoints;
            c.State = n->State;
            target = n->AlertState > asIdle ? n->Target.Get() : nullptr;
        } else {
            continue;
        }
        c.Sprite = s;
        c.Key = s->Life().get();
        c.W = s->Width;
        c.H = s->Height;
        c.CX = s->X + s->Width / 2.0;
        c.CY = s->Y + s->Height / 2.0;
        if (c.IsEnemy && target) {
            if (target == Me) {
                c.AttacksPlayer = c.IsFighter;
            } else {
                // Only an attack on one of the objectives we must keep matters here.
                const auto* tf = dynamic_cast<const TFighter*>(target);
                const auto* tn = dynamic_cast<const TnoFighter*>(target);
                c.AttacksFriend = (tf && !tf->IsEnemy && tf->IsGoal) || (tn && !tn->IsEnemy && tn->IsGoal);
            }
        }
        TMemory& m = Memory[c.Key];
        if (!m.Life) m.Life = s->Life();
        if (m.SeenFrame == frame - 1) {
            // Smoothed, as whole-pixel steps jitter.
            const double vx = c.CX - m.CX, vy = c.CY - m.CY;
            m.VX = m.SeenFrame < 0 ? vx : 0.5 * m.VX + 0.5 * vx;
            m.VY = m.SeenFrame < 0 ? vy : 0.5 * m.VY + 0.5 * vy;
        } else {
            m.VX = m.VY = 0;
        }
        m.CX = c.CX;
        m.CY = c.CY;
        m.SeenFrame = frame;
        c.VX = m.VX;
        c.VY = m.VY;
        if (c.IsEnemy && c.IsGoal) ++(c.Flying ? AirGoals : GroundGoals);
        Contacts.push_back(c);
    }
    for (auto it = Memory.begin(); it != Memory.end();)
        it = it->second.Life->Sprite ? std::next(it) : Memory.erase(it);
}

// Frames until the unit does the mission harm: reaches a route point that fails the mission, or, in a
// mission with our own objectives to keep, comes within reach of one of them. kNever when neither.
double TPilot::Deadline(const TContact& c) const
{
    if (!c.IsEnemy) return kNever;
    double deadline = kNever;
    if (Form.CurrentMission.DefeatMode == 1) {
        if (c.AttacksFriend) return 150;
        const auto* n = dynamic_cast<const TnoFighter*>(c.Sprite);
        // Bombers and ground units; fighters count once they attack (above).
        if (n && (n->UnitType == utBomber || !c.Flying)) {
            const double reach = n->UnitType == utBomber ? 500 : n->UnitType == utM3 || n->UnitType == utM3b ? 550 : 400;
            double speed = std::max(std::hypot(c.VX, c.VY), n->BaseSpeed * Settings.StepMs * 0.8);
            double nearest = kNever;
            for (const TContact& f : Contacts)
                if (!f.IsEnemy && f.IsGoal) nearest = std::min(nearest, std::hypot(f.CX - c.CX, f.CY - c.CY));
            if (nearest < kNever && speed > 0.01) deadline = std::max(0.0, nearest - reach) / speed;
            else if (nearest < kNever && nearest <= reach) deadline = 0;
        }
    }
    const auto* n = dynamic_cast<const TnoFighter*>(c.Sprite);
    if (!n) return deadline;
    double speed = n->BaseSpeed * (n->SpeedFactor > 0 ? n->SpeedFactor : 1.0) * Settings.StepMs;
    if (speed <= 0) return deadline;
    double x = n->X, y = n->Y, length = 0;
    int index = std::clamp(n->SubgoalIndex, 0, 100);
    for (int guard = 0; guard < 250; ++guard) {
        const TSubgoal& g = n->Subgoals[index];
        switch (g.Order) {
        case 0: index = 0; continue;
        case 1:
            length += std::hypot(g.X - x, g.Y - y);
            x = g.X;
            y = g.Y;
            break;
        case 2: return std::min(deadline, length / speed);
        case 3: case 4: case 6: break;
        default: return deadline;   // halts or blows itself up
        }
        if (++index > 100) return deadline;
    }
    return deadline;
}

// Where a unit's centre will be after `frames` frames: along its route for a unit that drives or
// flies one (ground units, transports, bombers), straight on for fighters.
void TPilot::PredictRoute(const TContact& c, int frames, double& x, double& y) const
{
    x = c.CX + c.VX * frames;
    y = c.CY + c.VY * frames;
    const auto* n = dynamic_cast<const TnoFighter*>(c.Sprite);
    if (!n || n->State != usOnLeg) return;
    double speed = std::hypot(c.VX, c.VY);
    if (speed < 0.2) speed = n->BaseSpeed * Settings.StepMs;
    double px = n->X, py = n->Y, left = speed * frames;
    int index = std::clamp(n->SubgoalIndex, 0, 100);
    for (int guard = 0; guard < 20 && left > 0; ++guard) {
        const TSubgoal& g = n->Subgoals[index];
        if (g.Order == soRestartRoute) { index = 0; continue; }
        if (g.Order != soGoTo) {
            if (g.Order == soHalt || g.Order >= soSelfDestruct) break;
            if (++index > 100) break;
            continue;
        }
        const double d = std::hypot(g.X - px, g.Y - py);
        if (d >= left) {
            px += (g.X - px) / d * left;
            py += (g.Y - py) / d * left;
            left = 0;
            break;
        }
        px = g.X;
        py = g.Y;
        left -= d;
        if (++index > 100) break;
    }
    x = px + c.W / 2.0;
    y = py + c.H / 2.0;
}

// The first frame at which we, flying straight at it, could be within `range` of a unit that keeps
// to its route (a good player cuts across to where a transport or bomber is going).
int TPilot::InterceptFrames(const TContact& c, double range) const
{
    const double speed = Round(Settings.StepMs * Me->MaxSpeed * Me->Throttle);
    int best = 0;
    double bestGap = kNever;
    for (int t = 0; t <= 1200; t += 10) {
        double x, y;
        PredictRoute(c, t, x, y);
        const double gap = std::hypot(x - MeX, y - MeY) - speed * t - range;
        if (gap <= 0) return t;
        if (gap < bestGap) {
            bestGap = gap;
            best = t;
        }
    }
    return best;
}

bool TPilot::RocketsFor(const TContact& c) const
{
    if (Me->Rockets <= 0 || !c.IsEnemy) return false;
    const int reserve = AirGoals * 2;
    if (c.IsGoal && c.Flying) return true;
    if (c.IsFighter) return Me->Rockets > reserve && (c.AttacksPlayer || c.AttacksFriend || c.IsGoal);
    if (c.IsGoal) return Me->Rockets > reserve;
    return Me->Rockets > reserve + GroundGoals + 4 && c.AttacksPlayer;
}

bool TPilot::BombsFor(const TContact& c) const
{
    if (Me->Bombs <= 0 || !c.IsEnemy || c.Flying) return false;
    return c.IsGoal || Me->Bombs > GroundGoals + 2;
}

// Enemy bullets and shells that will strike us within `frames` frames if we fly straight on.
int TPilot::PredictedHitsOnMe(int frames) const
{
    const double dx = PlayerStepX(Heading), dy = PlayerStepY(Heading);
    int hits = 0;
    for (const TSprite* s : EnemyShots) {
        const auto* t = static_cast<const TTama*>(s);
        double cos = t->Course.DirCos, sin = t->Course.DirSin;
        if (!t->Started) {
            if (t->ShotKind == skShell) {
                const double a = std::atan2(t->AimY - t->Y, t->AimX - t->X);
                cos = std::cos(a);
                sin = std::sin(a);
            } else {
                cos = std::cos(Rad(t->ShotDir));
                sin = std::sin(Rad(t->ShotDir));
            }
        }
        const double step = Round(Settings.StepMs * t->ShotSpeed);
        const int life = (t->ShotKind == skShell ? 1000 : 250) - t->Age;
        const int moves = std::min(frames, life / Settings.StepMs + 1);
        const double sx = s->X + s->Width / 2.0, sy = s->Y + s->Height / 2.0;
        for (int k = 1; k <= moves; ++k) {
            // The aircraft takes its hits before it moves in a frame.
            if (Meets(sx + step * k * cos, sy + step * k * sin, 3, 3, MeX + dx * (k - 1), MeY + dy * (k - 1),
                      Me->Width / 2.0, Me->Height / 2.0, 0)) {
                hits += t->ShotKind == skShell ? 2 : 1;
                break;
            }
        }
    }
    return hits;
}

// Bullets fired this frame, flying straight on: the first enemy they meet.
bool TPilot::GunsWouldHit(const TContact** hit, bool lead) const
{
    const double lf = lead ? 1 : 0;
    const double h = Heading;
    const double ux = std::cos(Rad(h)), uy = std::sin(Rad(h));
    const double x0 = MeX + PlayerStepX(h) + 14 * ux, y0 = MeY + PlayerStepY(h) + 14 * uy;
    const double step = Round(Settings.StepMs * kBulletSpeed);
    for (int k = 1; k <= kBulletMoves; ++k) {
        const double bx = x0 + step * k * ux, by = y0 + step * k * uy;
        for (const TContact& c : Contacts) {
            if (!c.IsEnemy) continue;
            if (Meets(bx, by, 3, 3, c.CX + lf * c.VX * (k + 1), c.CY + lf * c.VY * (k + 1), c.W / 2.0, c.H / 2.0, 4)) {
                *hit = &c;
                return true;
            }
        }
    }
    return false;
}

// A rocket launched now: the first unit of either side it would strike, if any.
const TContact* TPilot::RocketWouldHit() const
{
    const double dir = Me->Course.Dir;
    const double step = Round(Settings.StepMs * kRocketSpeed);
    const double ux = std::cos(dir), uy = std::sin(dir);
    for (int k = 1; k <= kRocketMoves; ++k) {
        const double rx = MeX + step * (k - 1) * ux, ry = MeY + step * (k - 1) * uy;
        for (const TContact& c : Contacts) {
            const double margin = c.IsEnemy ? 3 : -6;   // friends: keep well clear
            if (Meets(rx, ry, 3, 3, c.CX + c.VX * k, c.CY + c.VY * k, c.W / 2.0, c.H / 2.0, margin)) {
                if (!c.IsEnemy) return &c;
                // The blast must not reach a unit of ours.
                for (const TContact& f : Contacts)
                    if (!f.IsEnemy && Meets(rx, ry, kBlastHalf + 8, kBlastHalf + 8, f.CX + f.VX * k, f.CY + f.VY * k,
                                            f.W / 2.0, f.H / 2.0, 0))
                        return &f;
                return &c;
            }
        }
    }
    return nullptr;
}

// As a player fires rockets: an enemy straight ahead within reach, no lead taken.
const TContact* TPilot::RocketOnNose() const
{
    const double ux = Me->Course.DirCos, uy = Me->Course.DirSin;
    const TContact* best = nullptr;
    double bestAlong = 1e9;
    for (const TContact& c : Contacts) {
        const double rx = c.CX - MeX, ry = c.CY - MeY;
        const double along = rx * ux + ry * uy, across = std::fabs(-rx * uy + ry * ux);
        if (along < 40 || along > (Settings.Skill == 2 ? 550 : 450)) continue;
        if (across > std::min(c.W, c.H) / 2.0 - 4) continue;
        // A good player holds fire when the blast would reach our own units; a novice does not look.
        if (Settings.Skill >= 2 && c.IsEnemy) {
            bool friendNear = false;
            for (const TContact& f : Contacts)
                if (!f.IsEnemy && Meets(c.CX, c.CY, kBlastHalf + 8, kBlastHalf + 8, f.CX, f.CY, f.W / 2.0, f.H / 2.0, 0))
                    friendNear = true;
            if (friendNear) continue;
        }
        if (along < bestAlong) {
            bestAlong = along;
            best = &c;
        }
    }
    return best;
}

// A bomb released now: an enemy ground unit its blast would cover, unless it would cover one of ours.
const TContact* TPilot::BombWouldHit() const
{
    const double dx = PlayerStepX(Heading), dy = PlayerStepY(Heading);
    const int bx = Round(MeX + dx * kBombMoves) - kBlastHalf, by = Round(MeY + dy * kBombMoves) - kBlastHalf;
    const TContact* best = nullptr;
    for (const TContact& c : Contacts) {
        if (c.Flying) continue;
        double x, y;
        PredictRoute(c, kBombMoves + 2, x, y);
        if (!c.IsEnemy) {
            if (Meets(bx + kBlastHalf, by + kBlastHalf, kBlastHalf + 10, kBlastHalf + 10, x, y, c.W / 2.0, c.H / 2.0, 0))
                return nullptr;
            continue;
        }
        // The game's own overlap test (a corner test: a blast dead on the middle of a long hull
        // misses it), checked also a few pixels off, so that a small error of the forecast does
        // not turn a hit into a miss.
        bool all = true;
        for (int ox : {-6, 0, 6})
            for (int oy : {-6, 0, 6})
                if (!RectsOverlap(Bounds(bx + ox, by + oy, 2 * kBlastHalf, 2 * kBlastHalf),
                                  Bounds(Round(x - c.W / 2.0), Round(y - c.H / 2.0), c.W, c.H)))
                    all = false;
        if (!all || !BombsFor(c)) continue;
        if (!best || (c.IsGoal && !best->IsGoal)) best = &c;
    }
    return best;
}

// As a player bombs: the sight "X" (430 pixels ahead at full throttle) lies on an enemy ground unit.
const TContact* TPilot::SightOnTarget() const
{
    const double d = Me->MaxSpeed / 0.3 * 430 * Me->Throttle;
    const double sx = MeX + d * Me->Course.DirCos, sy = MeY + d * Me->Course.DirSin;
    for (const TContact& c : Contacts)
        if (c.IsEnemy && !c.Flying && BombsFor(c) && Meets(sx, sy, 8, 8, c.CX, c.CY, c.W / 2.0, c.H / 2.0, 0))
            return &c;
    return nullptr;
}

const TContact* TPilot::ChooseTarget()
{
    const bool defend = Form.CurrentMission.DefeatMode == 1;
    double minSlack = kNever;
    for (const TContact& c : Contacts)
        if (c.IsEnemy && (c.IsGoal || defend)) {
            const double slack = Deadline(c) - std::hypot(c.CX - MeX, c.CY - MeY) / 5;
            minSlack = std::min(minSlack, slack);
        }
    const TContact* best = nullptr;
    double bestCost = kNever;
    for (const TContact& c : Contacts) {
        if (!c.IsEnemy) continue;
        const double dist = std::hypot(c.CX - MeX, c.CY - MeY);
        const double turn = std::fabs(Wrap180(HeadingTo(c.CX, c.CY) - Heading));
        const double deadline = Deadline(c);
        const bool threat = c.IsFighter && c.AttacksPlayer && dist < Settings.ThreatRange;
        if (!c.IsGoal && !threat && !(defend && deadline < 3000) && !(c.IsFighter && dist < 450)) continue;
        double cost = dist + 2 * turn;
        // The nearer the harm it will do, the sooner it must go.
        const double slack = deadline - dist / 5;
        if (slack < 2500) cost -= (2500 - slack) * 4;
        if (threat) {
            cost -= 400;
            if (minSlack < 700) cost += 3000;
        }
        if (!c.IsGoal && !threat) cost += 300;
        if (c.Key == TargetKey) cost -= 300;
        if (cost < bestCost) {
            bestCost = cost;
            best = &c;
        }
    }
    TargetKey = best ? best->Key : nullptr;
    return best;
}

TControls TPilot::Decide(long frame)
{
    TControls k;
    if (Form.Scene != scMission || !ControlsActive || !PlayerSprite || PlayerSprite->FlightState < fsLevel) return k;
    // A human looks and decides only now and then; in between the keys stay as they were.
    const int every = Settings.Skill >= 3 ? 1 : Settings.Skill == 2 ? 4 : 8;
    if (frame % every != 0) {
        k = Last;
        k.Bomb = k.Rocket = k.Evade = k.Wingmen = k.ThrottleUp = false;
        return k;
    }
    NoteText.clear();
    Look(frame);
    if (!Me || !Me->Visible) return k;
    if (Settings.Skill < 3 && frame % 90 == 0) AimBias = Noise() * (Settings.Skill == 2 ? 4 : 9);

    if (Me->Throttle < 0.999f) k.ThrottleUp = true;
    if (Settings.CallWingmen && !WingmenCalled && frame >= 1) {
        for (const TContact& c : Contacts)
            if (c.IsFighter && !c.IsEnemy) {
                if (!Form.WingmanSignal) k.Wingmen = true;
                break;
            }
        WingmenCalled = true;
    }

    const TContact* target = ChooseTarget();
    double want = Heading;
    char what[160] = "none";
    if (target) {
        const double dist = std::hypot(target->CX - MeX, target->CY - MeY);
        double ax = target->CX, ay = target->CY;
        if (Settings.Skill >= 2 && !target->IsFighter && dist > 600) {
            PredictRoute(*target, InterceptFrames(*target, 300), ax, ay);
        } else if (Settings.Skill < 3) {
            // aims at where it is
        } else if (target->Flying) {
            const double lead = dist / (RocketsFor(*target) && dist < 800 ? 11.0 : 32.0) + 1;
            ax += target->VX * lead;
            ay += target->VY * lead;
        } else if (BombsFor(*target) && !RocketsFor(*target)) {
            PredictRoute(*target, kBombMoves + 2, ax, ay);
        } else {
            PredictRoute(*target, static_cast<int>(dist / (RocketsFor(*target) ? 11.0 : 32.0)) + 1, ax, ay);
        }
        const double err = Wrap180(HeadingTo(ax, ay) - Heading);
        if (!target->Flying) {
            if (!Extending && dist < 260 && std::fabs(err) > 40) Extending = true;
            if (Extending && (dist > 560 || target->Key != TargetKey)) Extending = false;
        } else {
            Extending = false;
        }
        // A target beyond the edge is met at the edge: farther out the pursuers come.
        ax = std::clamp(ax, -250.0, 9250.0);
        ay = std::clamp(ay, -250.0, 9250.0);
        want = Extending ? Heading : HeadingTo(ax, ay);
        std::snprintf(what, sizeof what, "target %s%s%d hp %d at %.0f,%.0f dist %.0f%s",
                      target->IsFighter ? "F" : "U", target->IsGoal ? "g" : "", target->Type, target->HitPoints,
                      target->CX, target->CY, dist, Extending ? " extend" : "");
    } else {
        // Nothing to attack in sight: hold over the middle of the map.
        if (std::hypot(4500 - MeX, 4500 - MeY) > 600) want = HeadingTo(4500, 4500);
    }
    // Never stray off the play area (the pursuers come after 300 frames outside it).
    if (MeX < -250 || MeX > 9250 || MeY < -250 || MeY > 9250) {
        const double back = HeadingTo(4500, 4500);
        if (std::fabs(Wrap180(back - Heading)) > 80) want = back;
    }

    const double err = Wrap180(want + AimBias - Heading);
    if (err > 1.5) k.Right = true;
    else if (err < -1.5) k.Left = true;

    if (Me->FlightState == fsLevel) {
        const TContact* hit = nullptr;
        if (GunsWouldHit(&hit, Settings.Skill >= 3)) k.Fire = true;
        if (Settings.Skill <= 1 && target && std::hypot(target->CX - MeX, target->CY - MeY) < 600 &&
            std::fabs(Wrap180(HeadingTo(target->CX, target->CY) - Heading)) < 25)
            k.Fire = true;
        const TContact* r = Settings.Skill >= 3 ? RocketWouldHit() : RocketOnNose();
        if (r && r->IsEnemy && RocketsFor(*r)) {
            TMemory& m = Memory[r->Key];
            if (m.RocketUntil < frame) {
                k.Rocket = true;
                // A second rocket only once the first has struck (or missed) and left it standing.
                m.RocketUntil = frame + static_cast<long>(std::hypot(r->CX - MeX, r->CY - MeY) / 11) + 6;
            }
        }
        if (!k.Rocket) {
            if (const TContact* b = Settings.Skill >= 3 ? BombWouldHit() : SightOnTarget()) {
                TMemory& m = Memory[b->Key];
                if (m.BombUntil < frame) {
                    k.Bomb = true;
                    m.BombUntil = frame + kBombMoves + 4;
                }
            }
        }
        const int hits = PredictedHitsOnMe(12);
        const int threshold = Me->HitPoints < 60 ? 1 : Settings.EvadeHits;
        const bool evades = Settings.Skill >= 3 || (Settings.Skill == 2 && Me->HitPoints * 2 < StartHitPoints);
        if (evades && hits >= threshold && Me->EvadeTime >= 5000 && !k.Rocket && !k.Bomb) k.Evade = true;
    }
    NoteText = what;
    Last = k;
    return k;
}

void SteerKeys(const TControls& k, bool (&held)[256], const std::function<void(int key, bool down)>& press)
{
    auto set = [&](int key, bool down) {
        if (held[key] == down) return;
        held[key] = down;
        press(key, down);
    };
    for (int key : {vkB, vkV, vkC, vkF, vkUp})
        if (held[key]) set(key, false);
    // Release before pressing, so the two turn keys are never held together.
    if (!k.Left) set(vkLeft, false);
    if (!k.Right) set(vkRight, false);
    if (!k.Fire) set(vkSpace, false);
    if (k.Left) set(vkLeft, true);
    if (k.Right) set(vkRight, true);
    if (k.Fire) set(vkSpace, true);
    if (k.Rocket) set(vkV, true);
    else if (k.Bomb) set(vkB, true);
    if (k.Evade) set(vkC, true);
    if (k.Wingmen) set(vkF, true);
    if (k.ThrottleUp) set(vkUp, true);
}

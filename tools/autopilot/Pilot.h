// The autopilot's pilot: looks at the mission as it stands after a frame and decides which keys a
// good player would hold or press for the next one. It only reads the game; it never moves a
// sprite, draws a random number or calls a game operation, so a replay of its keys is the same run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/SpriteEngine.h"

class TMainForm;
class TPlayer;

// The keys for one frame: held keys, and single presses (a press is sent only while its key is up).
struct TControls {
    bool Left = false, Right = false, Fire = false;
    bool Bomb = false, Rocket = false, Evade = false, Wingmen = false;
    bool ThrottleUp = false;          // back to full throttle (the pilot never flies slower)
};

// A unit as the pilot sees it: centre, motion per frame, size and side.
struct TContact {
    const TSprite* Sprite = nullptr;
    TSpriteLife* Key = nullptr;       // identity across frames
    bool IsFighter = false;           // a TFighter (else a TnoFighter)
    bool IsEnemy = false;
    bool IsGoal = false;
    bool Flying = false;              // fighters and the flying ground types (Z 10)
    int Type = 0;                     // FighterType or UnitType
    double CX = 0, CY = 0;            // centre, map pixels
    double VX = 0, VY = 0;            // pixels per frame, measured
    int W = 0, H = 0;
    int HitPoints = 0;
    int State = 0;
    bool AttacksPlayer = false;       // an enemy fighter whose target is the player
    bool AttacksFriend = false;       // an enemy whose target is one of our objectives
};

struct TPilotSettings {
    int StepMs = 16;
    bool CallWingmen = true;          // press F once when the mission has wingmen
    int ThreatRange = 900;            // enemy fighters attacking us nearer than this are fought first
    int EvadeHits = 3;                // predicted hits in the next frames that start an evade
    // 3: the ace (exact forecasts, reacts every frame); 2: a good player (reacts every 4 frames,
    // aims a few degrees off, leads nothing, bombs by the sight "X"); 1: a novice (slower and
    // rougher still, fires at anything near the nose, never evades).
    int Skill = 3;
    uint32_t Seed = 0;                // the pilot's own noise (never the game's generator)
};

// Turns one frame's controls into key events: held keys follow the controls, a single press goes
// down now and up in the next frame, and the two turn keys are never held together.
// held: the keys down so far (kept by the caller); press: delivers one key event.
void SteerKeys(const TControls& controls, bool (&held)[256], const std::function<void(int key, bool down)>& press);

class TPilot {
public:
    TPilot(const TMainForm& form, TPilotSettings settings);

    // frame: the mission frame about to run (0 = the first).
    TControls Decide(long frame);

    // One line on what the pilot is doing (for --log).
    const std::string& Note() const { return NoteText; }

private:
    struct TMemory {
        std::shared_ptr<TSpriteLife> Life;   // keeps the cell, so a freed sprite reads as gone
        double CX = 0, CY = 0;
        double VX = 0, VY = 0;
        long SeenFrame = -1;
        long RocketUntil = -1;               // a rocket is on its way to it until this frame
        long BombUntil = -1;                 // a bomb is on its way to it until this frame
    };

    void Look(long frame);
    const TContact* ChooseTarget();
    double Deadline(const TContact& c) const;   // frames until it does the mission harm
    void PredictRoute(const TContact& c, int frames, double& x, double& y) const;
    int PredictedHitsOnMe(int frames) const;
    // The weapons as the ace uses them (exact forecasts) ...
    bool GunsWouldHit(const TContact** hit, bool lead) const;
    const TContact* RocketWouldHit() const;
    const TContact* BombWouldHit() const;
    // ... and as a player does (by eye and by the sight).
    const TContact* RocketOnNose() const;
    const TContact* SightOnTarget() const;
    double Noise();                   // -1 .. 1 from the pilot's own generator
    int InterceptFrames(const TContact& c, double range) const;
    double PlayerStepX(double headingDeg) const;
    double PlayerStepY(double headingDeg) const;
    double HeadingTo(double x, double y) const;
    bool RocketsFor(const TContact& c) const;
    bool BombsFor(const TContact& c) const;

    const TMainForm& Form;
    TPilotSettings Settings;
    const TPlayer* Me = nullptr;
    double MeX = 0, MeY = 0;           // centre
    double Heading = 0;
    std::vector<TContact> Contacts;
    std::vector<const TSprite*> EnemyShots;
    std::unordered_map<TSpriteLife*, TMemory> Memory;
    TSpriteLife* TargetKey = nullptr;
    bool Extending = false;
    bool WingmenCalled = false;
    int StartHitPoints = 0;
    int AirGoals = 0, GroundGoals = 0;
    std::string NoteText;
    TControls Last;
    double AimBias = 0;
    uint32_t NoiseState = 0;
};

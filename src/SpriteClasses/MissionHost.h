// What the sprites may ask of the running mission. The main form implements it and owns the sprite
// engine; a sprite reaches it through its engine (MissionOf) and never sees the form itself.
#pragma once

#include <cstdint>
#include <string>

#include "Level/MissionRecord.h"
#include "platform/SpriteEngine.h"

// The weapons the mission hands out for the chosen difficulty.
struct TLoadout {
    int32_t GunRounds = 0;
    int32_t Bombs = 0;
    int32_t Rockets = 0;
};

// The counts of the last frame's sprite pass, by the index a spawner's entry names.
enum class TWatchedCount : int32_t { FriendlyFighters = 0, EnemyFighters = 1, NonFighters = 2 };

class TMissionHost : public TSpriteEngineOwner {
public:
    // The message line: shows the text (CP932) from now on for its full time.
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void AddScore(int32_t points) = 0;
    // Takes points off the score, which never goes below 0.
    virtual void ChargeScore(int32_t points) = 0;
    virtual void FailMission() = 0;
    // Plays the wave when its source (screen pixels) is near the screen.
    virtual void PlaySoundAt(const std::string& name, double x, double y) = 0;
    virtual uint8_t CurrentDifficulty() const = 0;
    virtual TLoadout Loadout() const = 0;
    // The wingmen are called to follow the player.
    virtual bool WingmenFollow() const = 0;
    virtual int32_t LastCount(TWatchedCount which) const = 0;
    virtual void CreateUnit(const TUnitEntry& entry) = 0;
    // The ground option: the map background is drawn.
    virtual bool GroundShown() const = 0;
    // The palette the screen is shown through now.
    virtual const TPalette& ShownPalette() const = 0;
    // A text as the player reads it, in the player's language (a mission without one: as written).
    virtual const std::string& ShownText(const std::string& text) const { return text; }
};

// The mission that owns the sprite's engine.
TMissionHost& MissionOf(const TSprite& sprite);

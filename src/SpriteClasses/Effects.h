// Short-lived effects: blasts, smoke puffs, debris fragments and screen texts.
#pragma once

#include <string>

#include "DDUtls/DDUtls.h"
#include "platform/SpriteEngine.h"
#include "platform/Text.h"

// The kinds of blast (BlastKind): a hit's flash, a bomb's blast, a rocket's or a shell's blast.
enum TBlastKind : uint8_t { bkHitFlash = 0, bkBomb = 1, bkShell = 2 };

class TExplosion : public TImageSprite {
public:
    explicit TExplosion(TSpriteEngine* engine);

    int32_t Age = 0;
    int32_t LifeTime = 400;
    int32_t DamageDone = 0;
    uint8_t BlastKind = bkHitFlash;
    int32_t Damage = 0;

protected:
    void DoMove(int32_t moveCount) override;
};

class TSmoke : public TImageSprite {
public:
    explicit TSmoke(TSpriteEngine* engine);

    int32_t Direction = 0;
    int32_t Age = 0;
    TCourse Course{};

    void SetUpAnimation();

protected:
    void DoMove(int32_t moveCount) override;
};

class TJIB : public TImageSprite {
public:
    explicit TJIB(TSpriteEngine* engine);

    float SpeedX = 0;
    float SpeedY = 0;
    float AccelY = 0;

protected:
    void DoMove(int32_t moveCount) override;
};

class TMojiSprite : public TSprite {
public:
    explicit TMojiSprite(TSpriteEngine* engine);

    std::string Text;    // CP932
    int32_t Style = 0;

protected:
    void DoMove(int32_t moveCount) override;
    void DoDraw() override;
};

// The emitter's course direction in degrees (the player, fighters, units, rockets), 0 otherwise.
double EmitterDirDeg(const TSprite& emitter);
TSmoke* LaunchSmokePuff(TSprite* emitter, int32_t z, double speed, const char* imageName);
void SpawnDebris(TSpriteEngine* engine, const std::string& imageName, int32_t x, int32_t y);
// A blast of the kind, with image (null = "Explosion"), centred on s, at z.
TExplosion* CreateBlast(TSpriteEngine* engine, uint8_t kind, const char* image, const TSprite& centreOn, int32_t z);

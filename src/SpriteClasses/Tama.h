#pragma once

#include "DDUtls/DDUtls.h"
#include "platform/SpriteEngine.h"

// The kinds of shot (ShotKind): a bullet, an invisible sight probe, a shell aimed at a point.
enum TShotKind : uint8_t { skBullet = 0, skProbe = 1, skShell = 2 };

class TTama : public TImageSprite {
public:
    explicit TTama(TSpriteEngine* engine);

    int32_t Age = 0;
    TSpriteRef<TSprite> Owner;
    TCourse Course{};
    uint8_t ShotKind = skBullet;
    bool Started = false;
    uint8_t IsEnemy = 0;
    TSpriteRef<TSprite> Target;
    float ShotSpeed = 0;
    int32_t ShotSpread = 0;
    int32_t ShotDir = 0;
    int32_t AimX = 0, AimY = 0;

protected:
    void DoMove(int32_t moveCount) override;
    void DoDraw() override;
    void DoCollision(TSprite* other, bool& done) override;

private:
    void FirstMove();
};

// The hit rule of a shot on another sprite.
void ShotHit(TTama& shot, TSprite* other);

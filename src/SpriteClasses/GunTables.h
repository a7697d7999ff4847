// Muzzle points and formation slots for every whole-degree heading, computed once.
#pragma once

#include <array>
#include <cstdint>

#include "platform/SpriteEngine.h"

class TFighter;

using TPointRow = std::array<TPoint, 360>;

// P turned by every heading about the centre of a box of side boxSize.
void BuildRotationRow(TPoint p, int32_t boxSize, TPointRow& row);

class TFrontGunPosClass {
public:
    TFrontGunPosClass(int32_t interval, int32_t boxSize, int32_t gunCount, int32_t ammo, const TPoint* points);

    std::array<TPointRow, 6> GunTable{};
    std::array<int32_t, 6> GunTimer{};
    int32_t GunInterval = 0;
    int32_t GunCount = 0;
    std::array<int32_t, 6> GunAmmo{};

    bool GunReady(int32_t gun, int32_t moveCount);
    // mended: a heading outside 0..359 (a rounded direction of 360) reads its wrapped row.
    TPoint GetGunPos(int32_t gun, int32_t heading) const;
};

class TFormationPosClass {
public:
    TFormationPosClass(int32_t boxSize, const TPoint* points);

    std::array<TPointRow, 6> SlotTable{};
    std::array<TSpriteRef<TFighter>, 6> Members{};
    int32_t BoxSize = 0;

    void AddMember(TFighter* fighter);
    void PlaceMembers(const TSprite& leader, int32_t heading);
};

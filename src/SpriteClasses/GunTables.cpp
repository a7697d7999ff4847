// Muzzle points and formation slots for every whole-degree heading, so no trigonometry is needed
// while flying.
#include "SpriteClasses/GunTables.h"

#include <algorithm>
#include <numbers>

#include "DDUtls/DDUtls.h"
#include "DDUtls/Trig.h"
#include "SpriteClasses/Fighter.h"
#include "SpriteClasses/PixelMath.h"

namespace {

// A heading brought into 0..359.
int32_t TableHeading(int32_t heading)
{
    int32_t h = heading % 360;
    return h < 0 ? h + 360 : h;
}

} // namespace

void BuildRotationRow(TPoint p, int32_t boxSize, TPointRow& row)
{
    int32_t m = boxSize / 2;
    int32_t a0 = PointAngle(m, m, p.X, p.Y);
    int32_t d = PointDistance(m, m, p.X, p.Y);
    for (int32_t h = 0; h < 360; ++h) {
        int32_t a = h + a0;
        if (a >= 360) a -= 360;
        double rad = a * std::numbers::pi / 180;
        row[static_cast<size_t>(h)] = TPoint{Round(Cos(rad) * d) + m, Round(Sin(rad) * d) + m};
    }
}

TFrontGunPosClass::TFrontGunPosClass(int32_t interval, int32_t boxSize, int32_t gunCount, int32_t ammo,
                                     const TPoint* points)
{
    // mended: a gun count beyond the six rows would read and write outside the tables
    GunCount = std::clamp(gunCount, 0, 6);
    for (int32_t i = 0; i < GunCount; ++i) BuildRotationRow(points[i], boxSize, GunTable[static_cast<size_t>(i)]);
    GunInterval = interval;
    // The guns start out of step: 0 to interval - 10 ms along, in steps of 10.
    for (size_t k = 0; k < 6; ++k) GunTimer[k] = Random(GunInterval / 10) * 10;
    for (size_t k = 0; k < 6; ++k) GunAmmo[k] = ammo;
}

bool TFrontGunPosClass::GunReady(int32_t gun, int32_t moveCount)
{
    if (gun < 0 || gun >= GunCount) return false;
    size_t g = static_cast<size_t>(gun);
    if (GunAmmo[g] > 0 && GunTimer[g] > GunInterval) {
        GunTimer[g] = 0;
        --GunAmmo[g];
        return true;
    }
    GunTimer[g] += moveCount;   // kept: an empty gun's timer still grows while the trigger is held
    return false;
}

TPoint TFrontGunPosClass::GetGunPos(int32_t gun, int32_t heading) const
{
    if (gun < 0 || gun >= GunCount) return TPoint{};
    return GunTable[static_cast<size_t>(gun)][static_cast<size_t>(TableHeading(heading))];
}

TFormationPosClass::TFormationPosClass(int32_t boxSize, const TPoint* points)
{
    BoxSize = boxSize;
    for (size_t i = 0; i < 6; ++i) {
        Members[i] = nullptr;
        BuildRotationRow(points[i], boxSize, SlotTable[i]);
    }
}

void TFormationPosClass::AddMember(TFighter* fighter)
{
    if (!fighter) return;
    for (const auto& m : Members)
        if (m == fighter) return;
    for (auto& m : Members) {
        if (m) continue;
        m = fighter;
        fighter->HoldsFormationSlot = true;
        return;
    }
    // all six slots are held: nothing happens
}

void TFormationPosClass::PlaceMembers(const TSprite& leader, int32_t heading)
{
    size_t h = static_cast<size_t>(TableHeading(heading));
    for (size_t i = 0; i < 6; ++i) {
        TFighter* fighter = Members[i].Get();
        if (!fighter) continue;
        if (!fighter->Visible) {   // destroyed: the slot is free for the next scan
            fighter->HoldsFormationSlot = false;
            Members[i].Reset();
            continue;
        }
        // mended: a leader at the end of the range overflowed its wingmen's slots
        fighter->FormationX = ClampToInt32(int64_t{RoundToInt32(leader.X)} + SlotTable[i][h].X - BoxSize / 2);
        fighter->FormationY = ClampToInt32(int64_t{RoundToInt32(leader.Y)} + SlotTable[i][h].Y - BoxSize / 2);
    }
}

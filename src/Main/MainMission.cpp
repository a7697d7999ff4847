// The mission as the sprites see it (TMissionHost), the positional sound cue and the player's
// creation.
#include <algorithm>

#include "Main/MainForm.h"
#include "SpriteClasses/Camera.h"
#include "SpriteClasses/Player.h"

void TMainForm::ShowMessage(const std::string& text)
{
    HQMessage = text;
    HQMessageAge = 0;
}

void TMainForm::AddScore(int32_t points) { Score += points; }

void TMainForm::ChargeScore(int32_t points) { Score = std::max(Score - points, 0); }

void TMainForm::FailMission() { MissionFailed = 1; }

// Only sources near the screen are heard.
void TMainForm::PlaySoundAt(const std::string& name, double x, double y)
{
    if (x <= -300 || x >= 940 || y <= -300 || y >= 780) return;
    if (!DXWaveList.Initialized()) DXWaveList.Initialize();
    DXWaveList.Play(name);   // a missing name raises the wave list's error
}

TLoadout TMainForm::Loadout() const { return TLoadout{LoadoutGunRounds, LoadoutBombs, LoadoutRockets}; }

int32_t TMainForm::LastCount(TWatchedCount which) const
{
    switch (which) {
    case TWatchedCount::FriendlyFighters: return FriendlyFighterCount;
    case TWatchedCount::EnemyFighters: return EnemyFighterCount;
    case TWatchedCount::NonFighters: return NonFighterCount;
    }
    return 0;
}

// Without the menu item the map keeps the visibility it was made with.
bool TMainForm::GroundShown() const { return !OptionDrawBgd || OptionDrawBgd->Checked; }

void TMainForm::CreatePlayer(const TPlayerSetup& setup)
{
    if (Scene != scMission) return;   // only in the main game scene
    auto* player = new TPlayer(&SpriteEngine);
    player->X = setup.X;
    player->Y = setup.Y;
    player->SetZ(setup.Z);
    player->StateTime = setup.StateTime;
    player->FlightState = setup.FlightState;
    player->Firing = setup.Firing;
    player->Course = setup.Course;
    player->Heading = setup.Heading;
    player->Turning = setup.Turning;
    player->HitPoints = setup.HitPoints;
    player->SmokeTime = setup.SmokeTime;
    player->MaxSpeed = setup.MaxSpeed;
    player->Throttle = setup.Throttle;
    player->TurnSpeed = setup.TurnSpeed;
    player->CenterX = setup.CenterX;
    player->CenterY = setup.CenterY;
    player->KeyLeft = setup.KeyLeft;
    player->KeyRight = setup.KeyRight;
    player->KeyFire = setup.KeyFire;

    // Network play is off: this is the local aircraft.
    PlayerSprite = player;
    CameraSprite = new TCameraPos(&SpriteEngine);
    ControlsActive = true;
}

/*
 * Runs the game's main form on a stand-alone backend and gathers what a tool reports about the
 * mission. Start or StartPlayback creates the form and enters the mission; RunFrame then advances
 * it one frame at a time, with key and menu calls in between. After each of these inputs or
 * completed frames the scene is checked, and the first departure from the mission fixes the
 * outcome. RunFrame uses the form without a null check, so a start must come first.
 */
#include "Session.h"

#include <charconv>

#include "../cli/CliSupport.h"
#include "DDUtls/DDUtls.h"
#include "Level/Mission.h"
#include "SpriteClasses/Player.h"

namespace cli {

namespace {

constexpr uint32_t kClockStart = 100000;
constexpr int kIdlePassesPerFrame = 100000;
const char* const kDifficultyItems[3] = {"diff_easy", "diff_normal", "diff_real"};
const char kExternalMissionItem[] = "N10";

}  // namespace

std::string JsonNumber(double v)
{
    char buffer[64];
    // Without a precision argument this yields the shortest text that reads back as the same
    // double, independent of the locale; 64 bytes are ample for it.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

THeadlessSession::THeadlessSession(const TSessionSettings& settings)
    : SessionSettings(settings), BackendDev(settings.Dir)
{
    const uint32_t seed = static_cast<uint32_t>(settings.Seed);
    // The seed shifts the clock as well as the random numbers: seed 5 starts at 100005. The
    // addition is unsigned, so a large seed wraps around.
    BackendDev.ClockDev.Now = kClockStart + seed;
    SetRandSeed(seed);
}

THeadlessSession::~THeadlessSession() = default;

bool THeadlessSession::LoadFailed() const
{
    // The null test must precede the use of MainForm, as the form exists only after CreateForm.
    if (BackendDev.Terminated() || !MainForm || MainForm->MissionFileName != SessionSettings.Mission) return true;
    // Message boxes are compared as whole strings, so the expected text has to be put into its
    // shown form first.
    const std::string message = BackendDev.Translation.ShownMessage(LoadFailure(SessionSettings.Mission));
    for (const std::string& box : BackendDev.DialogsDev.MessageBoxes)
        if (box == message) return true;
    return false;
}

void THeadlessSession::CreateForm()
{
    // Start-up's own messages in the run's language too, unless the settings file names one.
    BackendDev.LocaleChoice = SessionSettings.Language;
    MainForm = std::make_unique<TMainForm>(BackendDev);
    // The hook gets the form before it is attached and before FormCreate runs.
    if (SessionSettings.FormMade) SessionSettings.FormMade(*MainForm);
    BackendDev.Attach(*MainForm);
    MainForm->Timer().SetClock(&BackendDev.ClockDev);
    MainForm->FormCreate();
    // Set after FormCreate, so the run's language replaces whatever start-up settled on.
    MainForm->Options.Language = SessionSettings.Language;
    MainForm->ApplyLanguage();
    // Input files and replays hold the game's own key codes (as they are after the bindings).
    BackendDev.KeyBindings.Reset();
    BackendDev.SetActive(true);
    MainForm->FormShown();
    BackendDev.RunFrames(1, SessionSettings.Step);   // the start scene's one frame opens the briefing
}

bool THeadlessSession::StartPlayback(TReplay replay)
{
    CreateForm();
    // Taken after CreateForm, so sounds recorded during start-up fall below this mark.
    SoundsBefore = BackendDev.WavesDev.Plays.size();
    if (!MainForm->StartPlayback(std::move(replay), false)) return false;
    Flying = true;
    return true;
}

THeadlessSession::TStart THeadlessSession::Start()
{
    CreateForm();

    // A difficulty outside 0 to 2 clicks nothing and leaves the form's own setting.
    if (SessionSettings.Difficulty >= 0 && SessionSettings.Difficulty < 3)
        BackendDev.ClickMenu(kDifficultyItems[SessionSettings.Difficulty]);
    // As the external-file menu item: the open dialog answers with the mission.
    BackendDev.DialogsDev.OpenAnswers.push_back(SessionSettings.Mission);
    BackendDev.ClickMenu(kExternalMissionItem);
    if (LoadFailed()) return TStart::LoadFailed;
    SoundsBefore = BackendDev.WavesDev.Plays.size();
    BackendDev.ClickButton(MainForm->PanelModel.SpeedButton1);
    // Loading is checked a second time because the button press may also end without the mission
    // scene; only when no sign of a load failure is found is the result NotStarted.
    if (MainForm->Scene != scMission) return LoadFailed() ? TStart::LoadFailed : TStart::NotStarted;
    // From here on NoteSceneChange reacts; earlier scene changes are ignored.
    Flying = true;
    return TStart::Flying;
}

bool THeadlessSession::Stopped() const
{
    return BackendDev.Terminated() || BackendDev.WindowDev.CloseRequested;
}

// The end of the mission alone is not enough: a result scene may still be showing, and the run
// counts as finished only once the briefing is back.
bool THeadlessSession::Finished() const { return MissionEnded && MainForm->Scene == scBriefing; }

bool THeadlessSession::RunFrame(uint32_t step)
{
    if (step == 0) step = SessionSettings.Step;
    // Remembered before the frame, so the frame that leaves the mission is still counted and
    // sampled.
    const uint8_t sceneBefore = MainForm->Scene;
    bool ran = false;
    // An idle pass need not produce a frame, so passes repeat until one does; the limit keeps a
    // stuck timer from looping forever.
    for (int pass = 0; pass < kIdlePassesPerFrame && !ran; ++pass) {
        const TFrameTimer& timer = MainForm->Timer();
        // Tested again on every pass, because an idle pass may itself stop the program or the
        // timer.
        if (Stopped() || !timer.Enabled() || !timer.AppActive()) return false;
        ran = BackendDev.Idle(step);
    }
    if (!ran) return false;
    if (sceneBefore == scMission) {
        ++MissionFrameCount;
        // When there is no player sprite the previous reading stays, so PlayerJson gives the last
        // known state.
        if (const TPlayer* p = PlayerSprite) {
            PlayerSeen = true;
            Player.HitPoints = p->HitPoints;
            Player.FlightState = p->FlightState;
            Player.X = p->X;
            Player.Y = p->Y;
            Player.Bombs = p->Bombs;
            Player.Rockets = p->Rockets;
            Player.Rounds[0] = p->Guns ? p->Guns->GunAmmo[0] : 0;
            Player.Rounds[1] = p->Guns ? p->Guns->GunAmmo[1] : 0;
        }
        Counts[0] = MainForm->FriendlyFighterCount;
        Counts[1] = MainForm->EnemyFighterCount;
        Counts[2] = MainForm->NonFighterCount;
    }
    ++RunFrames;
    NoteSceneChange();
    return true;
}

void THeadlessSession::KeyDown(int vk, bool alt)
{
    BackendDev.KeyDown(vk, alt);
    // A key can change the scene without a frame being run, so the check is needed here too.
    NoteSceneChange();
}

void THeadlessSession::KeyUp(int vk)
{
    BackendDev.KeyUp(vk);
    NoteSceneChange();
}

bool THeadlessSession::ClickMenu(const std::string& item)
{
    const bool clicked = BackendDev.ClickMenu(item);
    NoteSceneChange();
    return clicked;
}

// The mission scene's end, however it came (a frame's scene change, a menu item, the program's end).
void THeadlessSession::NoteSceneChange()
{
    // Only the first departure is judged. Otherwise moving on from the success scene to the
    // briefing would turn "won" into "aborted".
    if (!Flying || MissionEnded || MainForm->Scene == scMission) return;
    MissionEnded = true;
    // The failure scene alone does not mean "failed": it also needs MissionFailed set and no Esc
    // abort, or the outcome is "aborted".
    if (MainForm->Scene == scSuccess)
        OutcomeText = "won";
    else if (MainForm->Scene == scFailure && !MainForm->Replays.EscAborted && MainForm->MissionFailed)
        OutcomeText = "failed";
    else
        OutcomeText = "aborted";
}

std::string THeadlessSession::PlayerJson() const
{
    // With no player sampled in any mission frame there are no figures to give, so the JSON value
    // is null.
    if (!PlayerSeen) return "null";
    return "{\"hit_points\": " + std::to_string(Player.HitPoints) + ", \"flight_state\": " +
           std::to_string(Player.FlightState) + ", \"x\": " + JsonNumber(Player.X) + ", \"y\": " +
           JsonNumber(Player.Y) + ", \"bombs\": " + std::to_string(Player.Bombs) + ", \"rockets\": " +
           std::to_string(Player.Rockets) + ", \"rounds\": [" + std::to_string(Player.Rounds[0]) + ", " +
           std::to_string(Player.Rounds[1]) + "]}";
}

std::string THeadlessSession::CountsJson() const
{
    return "{\"friendly_fighters\": " + std::to_string(Counts[0]) + ", \"enemy_fighters\": " +
           std::to_string(Counts[1]) + ", \"non_fighters\": " + std::to_string(Counts[2]) + "}";
}

// Returns bare members, each ending in a comma, so the caller must supply the braces and at least
// one further member.
std::string THeadlessSession::SummaryJson(const std::string& outcome) const
{
    std::string out;
    out += "  \"outcome\": " + JsonString(outcome) + ",\n";
    out += "  \"frames\": " + std::to_string(MissionFrameCount) + ",\n";
    out += "  \"score\": " + std::to_string(MainForm ? MainForm->Score : 0) + ",\n";
    out += "  \"difficulty\": " + std::to_string(MainForm ? MainForm->Difficulty : 0) + ",\n";
    out += "  \"seed\": " + std::to_string(SessionSettings.Seed) + ",\n";
    return out;
}

}  // namespace cli

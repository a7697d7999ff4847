// Replays: every mission flown is recorded (the inputs that reached the game, after the key
// bindings) and can be played back exactly, in the window or headless.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "DDUtls/DDUtls.h"
#include "Level/Mission.h"
#include "Main/MainForm.h"
#include "Main/MainRules.h"
#include "Main/MainTexts.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/VirtualKeys.h"

namespace {

namespace fs = std::filesystem;

std::string Text(const char* utf8) { return Utf8ToCp932(utf8); }

std::optional<std::string> ReadFile(const std::string& cp932Path)
{
    std::ifstream in(NativePath(cp932Path), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    if (!in.good() && !in.eof()) return std::nullopt;
    return s.str();
}

// The title line of a mission's briefing (CP932), or "" when the bytes are no mission.
std::string MissionTitle(const MissionRecord& loaded)
{
    auto record = std::make_unique<MissionRecord>(loaded);
    UnscrambleText(record->BriefingText);
    std::string text = BlockText(record->BriefingText);
    const size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.resize(end);
    return text;
}

// A file name part that any file system takes: the mission's bare name with unsafe bytes replaced.
std::string SafeNamePart(const std::string& cp932Name)
{
    std::string out;
    for (size_t i = 0; i < cp932Name.size(); ++i) {
        const uint8_t c = uint8_t(cp932Name[i]);
        if (IsCp932LeadByte(c)) {
            if (i + 1 < cp932Name.size()) {
                out += cp932Name.substr(i, 2);
                ++i;
            }
            continue;
        }
        out += (c < 0x20 || std::string_view("/\\:*?\"<>|").find(char(c)) != std::string_view::npos) ? '_' : char(c);
    }
    return out.empty() ? "mission" : out;
}

// Keeps the newest files and, of every mission, its best-scoring won run.
void PruneReplayFolder(const std::string& folder)
{
    struct TEntry { fs::path Path; fs::file_time_type Time; std::string Mission; int32_t Score; bool Won; };
    std::vector<TEntry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(NativePath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".mvr") continue;
        TEntry e{it->path(), it->last_write_time(ec), "", 0, false};
        try {
            const std::u8string u8 = it->path().u8string();
            const TReplayInfo info = LoadReplayInfo(Utf8ToCp932(std::string(u8.begin(), u8.end())));
            e.Mission = AsciiUpper(info.MissionName);
            e.Score = info.Score;
            e.Won = info.Outcome == TReplayOutcome::Won;
        } catch (const std::exception&) {
            // A damaged file is not ours to judge: it stays, and counts among the newest.
        }
        entries.push_back(std::move(e));
    }
    if (entries.size() <= kReplaysKept) return;
    std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.Time > b.Time; });
    std::map<std::string, size_t> best;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].Won) continue;
        auto [it, fresh] = best.emplace(entries[i].Mission, i);
        if (!fresh && entries[i].Score > entries[it->second].Score) it->second = i;
    }
    for (size_t i = kReplaysKept; i < entries.size(); ++i) {
        const auto b = best.find(entries[i].Mission);
        if (b != best.end() && b->second == i) continue;
        fs::remove(entries[i].Path, ec);
    }
}

}  // namespace

std::string TMainForm::ReplayFolder() const { return WritePath(kReplayFolder) + "/"; }

// At the mission start, after the generator was seeded and the mission loaded.
void TMainForm::StartRecording()
{
    Replays.EscAborted = false;
    if (Replays.Player) return;           // a playback is not recorded again
    const std::optional<std::string> bytes = ReadFile(MissionFileName);
    if (!bytes) {
        Replays.Recorder.Cancel();
        return;
    }
    TReplayInfo info;
    info.GameVersion = "movrak " MOVRAK_VERSION;
    const std::tm now = Backend.Clock().LocalNow();
    char when[64];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                  now.tm_hour, now.tm_min);
    info.Recorded = when;
    info.MissionName = BareFileName(MissionFileName);
    info.MissionTitle = MissionTitle(CurrentMission);
    info.Difficulty = Difficulty;
    info.Seed = Replays.MissionSeed;
    info.FixedTimeStep = FixedTimeStep;
    info.DrawGround = OptionDrawBgd->Checked;
    info.PauseArmed = GamePause->Checked;
    info.StartStates = DXInput.StateSet();
    info.StartPrevious = DXInput.RawStates();
    Replays.Recorder.Start(info, *bytes);
}

TReplayOutcome TMainForm::MissionOutcome(uint8_t nextScene) const
{
    if (nextScene == scSuccess) return TReplayOutcome::Won;
    if (nextScene == scFailure && MissionFailed && !Replays.EscAborted) return TReplayOutcome::Failed;
    return TReplayOutcome::Aborted;
}

// The mission scene ends (nextScene is the scene that follows, 0 when the program ends).
void TMainForm::MissionSceneEnds(uint8_t nextScene)
{
    const TReplayOutcome outcome = MissionOutcome(nextScene);
    if (Replays.Player) {
        Replays.PlayedOutcome = outcome;
        Replays.PlayedScore = Score;
        return;
    }
    if (!Replays.Recorder.Recording()) return;
    Replays.LastReplay = Replays.Recorder.Finish(outcome, Score);
    Replays.LastSaved.clear();
    if (!Replays.SaveToFolder) return;
    // A replay that cannot be written is said once and the game goes on; nothing else is touched.
    const std::string folder = ReplayFolder();
    char stamp[64];
    const std::tm now = Backend.Clock().LocalNow();
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d%02d_", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                  now.tm_hour, now.tm_min);
    const std::string base = folder + stamp + SafeNamePart(Replays.LastReplay->Info.MissionName);
    try {
        std::error_code ec;
        fs::create_directories(NativePath(folder), ec);
        std::string path = base + ".mvr";
        for (int n = 2; fs::exists(NativePath(path), ec) && n < 1000; ++n) path = base + "_" + std::to_string(n) + ".mvr";
        SaveReplay(path, *Replays.LastReplay);
        Replays.LastSaved = path;
        PruneReplayFolder(folder);
    } catch (const std::exception& e) {
        LogError(e);
        Backend.Dialogs().MessageBox(ShownText(Text("リプレイを保存できませんでした。ゲームはそのまま続けられます。\n")) + Backend.Translation.ShownError(e),
                                     MainTexts().Title);
    }
}

// The file is read whole and decoded (checksum included) before anything is written; it goes in
// under a temporary name and is renamed, so the folder holds either the whole file or none of it,
// and a kept replay of the same name is never replaced (the new one gets a number).
std::string TMainForm::ImportReplayFile(const std::string& cp932Path)
{
    const std::optional<std::string> bytes = ReadFile(cp932Path);
    if (!bytes) throw EGameError(MessageOf(u8"リプレイファイル '%1' を開けません", {cp932Path}));
    DecodeReplay(*bytes, cp932Path);
    const std::string folder = ReplayFolder();
    std::error_code ec;
    fs::create_directories(NativePath(folder), ec);
    std::string base = SafeNamePart(BareFileName(cp932Path));
    if (base.size() > 4 && AsciiUpper(base.substr(base.size() - 4)) == ".MVR") base.resize(base.size() - 4);
    std::string target = folder + base + ".mvr";
    for (int n = 2; fs::exists(NativePath(target), ec); ++n) {
        if (ReadFile(target) == bytes) return target;   // this very replay is kept already
        if (n >= 1000) throw EGameError(MessageOf(u8"リプレイフォルダに同じ名前のファイルが多すぎます: %1", {base}));
        target = folder + base + "_" + std::to_string(n) + ".mvr";
    }
    const fs::path temporary = NativePath(folder + base + ".import");
    auto failed = [&] {
        fs::remove(temporary, ec);
        throw EGameError(MessageOf(u8"リプレイファイル '%1' を書き込めません", {target}));
    };
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) failed();
        out.write(bytes->data(), std::streamsize(bytes->size()));
        out.flush();
        if (!out) failed();
    }
    fs::rename(temporary, NativePath(target), ec);
    if (ec) failed();
    PruneReplayFolder(folder);
    return target;
}

// ----- playback ----------------------------------------------------------------------------------

bool TMainForm::StartPlayback(TReplay replay, bool paced)
{
    StopPlayback(false);
    Replays.Warning.clear();
    if (replay.Info.RulesRevision != kRulesRevision)
        Replays.Warning = Text("このリプレイは別の版の規則で記録されました。結果が違うことがあります。");
    // The mission's bytes go to a file of the same bare name, so the mission reads as it did.
    const std::string folder = ReplayFolder() + "playback/";
    const std::string path = folder + SafeNamePart(replay.Info.MissionName);
    {
        std::error_code ec;
        fs::create_directories(NativePath(folder), ec);
        std::ofstream out(NativePath(path), std::ios::binary | std::ios::trunc);
        out.write(replay.Mission.data(), std::streamsize(replay.Mission.size()));
        out.flush();
        if (!out) {
            Backend.Dialogs().MessageBox(ShownText(Text("リプレイを再生できません: ")) + path + ShownText(Text(" に書き込めません")), MainTexts().Title);
            return false;
        }
    }
    Replays.PlaybackFile = path;
    Replays.ReturnMission = MissionFileName;
    Replays.ReturnDifficulty = Difficulty;
    Replays.ReturnFixedStep = FixedTimeStep;
    Replays.ReturnDrawGround = OptionDrawBgd->Checked;

    const TReplayInfo& info = replay.Info;
    Replays.Player = std::make_unique<TReplayPlayer>(std::move(replay));
    Replays.Paced = paced;
    Replays.Speed = 1;
    Replays.Paused = false;
    Replays.Budget = 0;
    Replays.PlayedOutcome.reset();

    MissionFileName = path;
    Difficulty = info.Difficulty;
    FixedTimeStep = info.FixedTimeStep;
    DXTimer.SetInterval(FixedTimeStep ? 16 : 0);
    OptionDrawBgd->Checked = info.DrawGround;
    GamePause->Checked = info.PauseArmed;
    GamePause->Tag = 0;
    DXTimer.OnTimer = [this](int32_t lag) { PlaybackTick(lag); };
    StartScene(scMission);
    if (Scene != scMission) {      // the mission's bytes did not load: the box has been shown
        StopPlayback(false);
        return false;
    }
    DXTimer.SetEnabled(true);
    return true;
}

bool TMainForm::Playing() const { return Replays.Player != nullptr; }

uint32_t TMainForm::PlaybackNextLag() const { return Replays.Player ? Replays.Player->NextLag() : 0; }

void TMainForm::PlaybackTick(int32_t lag)
{
    if (!Replays.Player) return;
    if (Replays.Paused) return;
    if (Replays.Paced) Replays.Budget += uint64_t(std::max(lag, 1)) * uint64_t(Replays.Speed);
    // A slow machine catches up a few frames at a time rather than all at once.
    const int most = Replays.Paced ? 4 * Replays.Speed : 1;
    for (int ran = 0; ran < most && Replays.Player; ++ran) {
        const uint32_t due = Replays.Player->NextLag();
        if (Replays.Paced && due > Replays.Budget) break;
        if (Replays.Paced) Replays.Budget -= due;
        Replays.Delivering = true;
        const bool more = Replays.Player->Step(*this);
        Replays.Delivering = false;
        // The recording's pause stopped the timer; its next inputs (which start it again) follow.
        if (!DXTimer.Enabled()) DXTimer.SetEnabled(true);
        if (!more || Scene != scMission) {
            StopPlayback(true);
            return;
        }
    }
}

void TMainForm::StopPlayback(bool reachedTheEnd)
{
    if (!Replays.Player) return;
    const TReplayInfo recorded = Replays.Player->Replay().Info;
    Replays.Player.reset();
    DXTimer.OnTimer = [this](int32_t lagCount) { DXTimerTimer(lagCount); };
    DXTimer.SetEnabled(true);
    // Headless, the program stays as the mission left it, as after the recorded run.
    if (!Replays.Paced) return;
    // The viewer's own settings come back.
    MissionFileName = Replays.ReturnMission;
    Difficulty = Replays.ReturnDifficulty;
    FixedTimeStep = Replays.ReturnFixedStep;
    DXTimer.SetInterval(FixedTimeStep ? 16 : 0);
    OptionDrawBgd->Checked = Replays.ReturnDrawGround;

    std::string said = Replays.Warning;
    if (reachedTheEnd) {
        const TReplayOutcome played = Replays.PlayedOutcome.value_or(TReplayOutcome::Running);
        if (played != recorded.Outcome || (Replays.PlayedOutcome && Replays.PlayedScore != recorded.Score)) {
            char line[200];
            std::snprintf(line, sizeof line, "%s %d / %s %d", ReplayOutcomeName(recorded.Outcome), recorded.Score,
                          ReplayOutcomeName(played), Replays.PlayedScore);
            if (!said.empty()) said += '\n';
            said += ShownText(Text("再生の結果が記録と違います (記録 / 再生): "));
            said += line;
        }
    }
    if (Scene == scMission) StartScene(scBriefing);        // a recording that stopped while the mission ran
    if (!said.empty()) Backend.Dialogs().MessageBox(said, MainTexts().Title);
}

void TMainForm::PlaybackKey(int key)
{
    switch (key) {
    case vk1: Replays.Speed = 1; break;
    case vk2: Replays.Speed = 2; break;
    case vk3: Replays.Speed = 4; break;
    case vk4: Replays.Speed = 8; break;
    case vkP:
    case vkSpace: Replays.Paused = !Replays.Paused; break;
    case vkEsc: StopPlayback(false); break;
    default: break;
    }
}

void TMainForm::ReplayKey(bool down, int key, bool shift, bool ctrl, bool alt)
{
    // The window mode is the viewer's own: a recorded Alt+Enter changes nothing in the mission.
    if (alt && key == vkEnter) return;
    const TShiftState state{shift, ctrl, alt};
    if (down)
        GameKeyDown(key, state);
    else
        GameKeyUp(key, state);
}

void TMainForm::ReplayMenu(std::string_view itemName)
{
    TMenuItem* item = MainMenu1.FindItem(std::string(itemName));
    if (item && item->OnClick) item->OnClick();
}

void TMainForm::ReplayActivation(bool active)
{
    if (!active) DXInput.Deactivate();
}

void TMainForm::ReplayFrame(uint32_t lagCount, uint64_t inputStates) { RunFrame(int32_t(lagCount), &inputStates); }

// Every menu item is recorded while a mission is; while a replay plays, the viewer's own
// choices leave the mission alone (quitting still works).
void TMainForm::RecordMenuChoices(TMenuItem& item)
{
    for (auto& child : item.Items) RecordMenuChoices(*child);
    if (!item.OnClick) return;
    item.OnClick = [this, name = item.Name, inner = std::move(item.OnClick)] {
        if (Replays.Player && !Replays.Delivering && name != "EXit1") return;
        Replays.Recorder.Menu(name);
        inner();
    };
}

void TMainForm::DrawPlaybackBar()
{
    if (!Replays.Player) return;
    TSurface& s = DXDraw.BackBuffer();
    const TReplayInfo& info = Replays.Player->Replay().Info;
    const uint64_t total = std::max<uint64_t>(info.GameMilliseconds, 1);
    const uint64_t done = std::min(Replays.Player->GameMillisecondsPlayed(), total);
    constexpr int kLeft = 120, kRight = 520, kTop = 462, kHeight = 6;
    s.FillRect(TRect{kLeft, kTop, kRight, kTop + kHeight}, 0);
    s.FillRect(TRect{kLeft, kTop, kLeft + int((kRight - kLeft) * done / total), kTop + kHeight}, ColorAqua);
    char text[64];
    std::snprintf(text, sizeof text, "%u:%02u / %u:%02u  x%d", unsigned(done / 60000), unsigned(done / 1000 % 60),
                  unsigned(total / 60000), unsigned(total / 1000 % 60), Replays.Speed);
    static const TFontSpec font{MainTexts().FormFace, 9};
    s.TextOut(kLeft, kTop - 14, text, font, ColorWhite);
}

// movrak-sim MISSION.mis [options]: runs the real program on the headless back end, plays the
// mission with scripted input and prints what happened as one JSON object.
//
// Repeatability: the headless clock is simulated, so the program's own seeding from the clock
// (Randomize at start-up and again at the mission start) is a function of the clock's start.
// --seed N sets that start to 100000 + N ticks and also seeds the generator with N before the
// form is created; the same seed, step and input therefore give the same run.
#include <cxxabi.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "CliSupport.h"
#include "DDUtls/DDUtls.h"
#include "IniUnit/IniUnit.h"
#include "Level/Mission.h"
#include "Main/MainForm.h"
#include "Main/MainRules.h"
#include "Replay/ReplayFile.h"
#include "SpriteClasses/Fighter.h"
#include "SpriteClasses/NoFighter.h"
#include "SpriteClasses/Player.h"
#include "platform/headless/Headless.h"

namespace {

namespace fs = std::filesystem;

const char kUsage[] =
    "usage: movrak-sim MISSION.mis [--dir DIR] [--difficulty 0|1|2] [--seed N] [--step MS] [--frames N]\n"
    "                  [--input FILE] [--shot FRAME:FILE.png]... [--trace FILE] [--record FILE.mvr]\n"
    "       movrak-sim --replay FILE.mvr [--dir DIR] [--frames N] [--shot ...] [--trace FILE]\n"
    "  DIR        the folder the program treats as its own (default: this tool's folder)\n"
    "  --seed     the simulated clock starts at 100000 + N ms and the generator is seeded with N\n"
    "  --step     milliseconds each frame advances (default 16)\n"
    "  --frames   frames to run at most, counted from the first mission frame (default 36000)\n"
    "  --input    lines 'FRAME down VK [alt]', 'FRAME up VK', 'FRAME menu ITEMNAME'; FRAME counts\n"
    "             frames from the first mission frame (0); while the timer stands (pause) the next\n"
    "             line is delivered at once\n"
    "  --shot     writes the picture presented after frame FRAME as an indexed PNG\n"
    "  --trace    writes one JSON line per frame: scene, score and every sprite\n"
    "  --record   writes the run as a replay file (it plays back in the game and with --replay)\n"
    "  --replay   plays a replay file instead of MISSION and input; prints the recorded outcome\n"
    "             beside the replayed one and exits 1 when they differ\n";

struct TCommand {
    enum TKind { Down, Up, Menu } Kind = Down;
    int Frame = 0;
    int Key = 0;
    bool Alt = false;
    std::string Item;
};

struct TOptions {
    std::string Mission;
    std::string Dir;
    int Difficulty = -1;
    uint32_t Seed = 0;
    long SeedGiven = 0;     // as written on the command line (a negative seed is printed as such)
    uint32_t Step = 16;
    long Frames = 36000;
    std::string Input;
    std::multimap<long, std::string> Shots;
    std::string Trace;
    std::string Record;
    std::string Replay;
};

[[noreturn]] void UsageError(const std::string& message)
{
    std::fprintf(stderr, "movrak-sim: %s\n%s", message.c_str(), kUsage);
    std::exit(2);
}

long ParseNumber(const std::string& text, const char* what, long low, long high)
{
    char* end = nullptr;
    errno = 0;
    // Decimal, or hexadecimal after 0x; a leading zero is no octal prefix ("037" is 37).
    const size_t digits = text.find_first_not_of("+-");
    const bool hex = digits != std::string::npos &&
                     (text.compare(digits, 2, "0x") == 0 || text.compare(digits, 2, "0X") == 0);
    const long long v = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
    if (text.empty() || *end != '\0' || errno != 0 || v < low || v > high)
        UsageError(std::string("bad ") + what + ": '" + text + "'");
    return static_cast<long>(v);
}

TOptions ParseOptions(int argc, char** argv)
{
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) UsageError(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "--dir") {
            o.Dir = value();
        } else if (arg == "--difficulty") {
            o.Difficulty = static_cast<int>(ParseNumber(value(), "difficulty", 0, 2));
        } else if (arg == "--seed") {
            o.SeedGiven = ParseNumber(value(), "seed", -2147483648L, 4294967295L);
            o.Seed = static_cast<uint32_t>(o.SeedGiven);
        } else if (arg == "--step") {
            o.Step = static_cast<uint32_t>(ParseNumber(value(), "step", 1, 60000));
        } else if (arg == "--frames") {
            o.Frames = ParseNumber(value(), "frames", 0, 100000000);
        } else if (arg == "--input") {
            o.Input = value();
        } else if (arg == "--shot") {
            const std::string shot = value();
            const size_t colon = shot.find(':');
            if (colon == std::string::npos || colon + 1 == shot.size()) UsageError("--shot wants FRAME:FILE.png");
            o.Shots.emplace(ParseNumber(shot.substr(0, colon), "shot frame", 0, 100000000), shot.substr(colon + 1));
        } else if (arg == "--trace") {
            o.Trace = value();
        } else if (arg == "--record") {
            o.Record = value();
        } else if (arg == "--replay") {
            o.Replay = value();
        } else if (!arg.empty() && arg[0] == '-') {
            UsageError("unknown option " + arg);
        } else if (o.Mission.empty()) {
            o.Mission = arg;
        } else {
            UsageError("more than one mission file given");
        }
    }
    if (!o.Replay.empty() && (!o.Mission.empty() || !o.Input.empty() || !o.Record.empty() || o.Difficulty >= 0))
        UsageError("--replay brings its own mission, difficulty and input");
    if (o.Mission.empty() && o.Replay.empty()) UsageError("no mission file given");
    return o;
}

std::vector<TCommand> ReadInput(const std::string& path)
{
    std::vector<TCommand> commands;
    if (path.empty()) return commands;
    std::ifstream in(path);
    if (!in) UsageError("cannot read the input file " + path);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string frame, verb, arg, extra, more;
        if (!(words >> frame)) continue;
        words >> verb >> arg >> extra >> more;
        const std::string where = path + ":" + std::to_string(number);
        TCommand c;
        c.Frame = static_cast<int>(ParseNumber(frame, ("frame at " + where).c_str(), 0, 100000000));
        if (verb == "down" || verb == "up") {
            c.Kind = verb == "down" ? TCommand::Down : TCommand::Up;
            c.Key = static_cast<int>(ParseNumber(arg, ("key at " + where).c_str(), 0, 255));
            if (c.Kind == TCommand::Down && extra == "alt") {
                c.Alt = true;
            } else if (!extra.empty()) {
                UsageError("unexpected '" + extra + "' at " + where);
            }
            if (!more.empty()) UsageError("unexpected '" + more + "' at " + where);
        } else if (verb == "menu" && !arg.empty() && extra.empty()) {
            c.Kind = TCommand::Menu;
            c.Item = arg;
        } else {
            UsageError("bad command at " + where);
        }
        commands.push_back(c);
    }
    std::stable_sort(commands.begin(), commands.end(),
                     [](const TCommand& a, const TCommand& b) { return a.Frame < b.Frame; });
    return commands;
}

std::optional<std::string> ReadBytes(const std::string& gamePath)
{
    std::ifstream in(FileSystemPath(gamePath), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string Number(double v)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

std::string ClassName(const TSprite& sprite)
{
    const char* mangled = typeid(sprite).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    return name;
}

bool WritePng(const std::string& path, const TSurface& picture, const TPalette& palette)
{
    if (picture.Width() <= 0 || picture.Height() <= 0) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    png_color colors[256];
    for (int i = 0; i < 256; ++i)
        colors[i] = png_color{palette.Entries[i].R, palette.Entries[i].G, palette.Entries[i].B};
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.Width()), static_cast<png_uint_32>(picture.Height()), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colors, 256);
    png_write_info(png, info);
    for (int y = 0; y < picture.Height(); ++y) png_write_row(png, const_cast<png_bytep>(picture.Line(y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

// What the files the program writes held before the run, in both places it may write to.
struct TFileSnapshot {
    std::optional<std::string> Bytes;
    fs::file_time_type Time{};
    std::string MissionKeys[4];   // settings only: the values of "missions" keys "2" to "5"
};

const char kAbsent[] = "\x01(absent)";

TFileSnapshot Snapshot(const std::string& gamePath, bool settings)
{
    TFileSnapshot s;
    s.Bytes = ReadBytes(gamePath);
    std::error_code ec;
    s.Time = fs::last_write_time(FileSystemPath(gamePath), ec);
    if (settings)
        for (int k = 0; k < 4; ++k) s.MissionKeys[k] = IniReadString(gamePath, "missions", std::to_string(k + 2), kAbsent);
    return s;
}

class TSimulation {
public:
    TSimulation(const TOptions& options, const std::string& dir, const std::string& mission)
        : Options(options), Mission(mission), Backend(dir)
    {
        Backend.ClockDev.Now = 100000u + Options.Seed;
        SetRandSeed(Options.Seed);
        for (const std::string& folder : {Backend.ExeDir(), Backend.UserDataDir()}) {
            Before[folder + "movrak.ini"] = Snapshot(folder + "movrak.ini", true);
            Before[folder + "scores.log"] = Snapshot(folder + "scores.log", false);
            Before[folder + "ERRORS.LOG"] = Snapshot(folder + "ERRORS.LOG", false);
        }
        Form = std::make_unique<TMainForm>(Backend);
        Backend.Attach(*Form);
        Form->Timer().SetClock(&Backend.ClockDev);
    }

    int Run(const std::vector<TCommand>& commands);
    int RunReplay(TReplay replay);

private:
    bool RunOneFrame();
    void Deliver(const TCommand& c);
    void AfterFrame(uint8_t sceneBefore);
    void NoteSceneChange();
    bool LoadFailed() const;
    void Print(const std::string& outcome, const std::string& recorded = "");
    void WriteRecording();

    const TOptions& Options;
    std::string Mission;
    THeadlessBackend Backend;
    std::unique_ptr<TMainForm> Form;
    std::map<std::string, TFileSnapshot> Before;
    std::ofstream TraceFile;

    long RunFrame = 0;           // frames since the first mission frame
    long MissionFrames = 0;
    bool InMission = false;
    bool MissionEnded = false;
    std::string Outcome = "running";
    size_t SoundsBefore = 0;
    std::string LastMessage;
    std::vector<std::pair<long, std::string>> Messages;
    std::optional<std::string> PlayerJson;
    std::string CountsJson = "{\"friendly_fighters\": 0, \"enemy_fighters\": 0, \"non_fighters\": 0}";
};

bool TSimulation::LoadFailed() const
{
    if (Backend.Terminated() || Form->MissionFileName != Mission) return true;
    const std::string message = LoadFailureMessage(Mission);
    for (const std::string& box : Backend.DialogsDev.MessageBoxes)
        if (box == message) return true;
    return false;
}

// Idle passes until the timer has run one frame; false when it stands (paused, or the program ended).
bool TSimulation::RunOneFrame()
{
    for (int pass = 0; pass < 100000; ++pass) {
        const TFrameTimer& timer = Form->Timer();
        if (Backend.Terminated() || Backend.WindowDev.CloseRequested || !timer.Enabled() || !timer.AppActive())
            return false;
        if (Backend.Idle(Options.Step)) return true;
    }
    return false;
}

void TSimulation::Deliver(const TCommand& c)
{
    switch (c.Kind) {
    case TCommand::Down:
        Backend.KeyDown(c.Key, c.Alt);
        break;
    case TCommand::Up: Backend.KeyUp(c.Key); break;
    case TCommand::Menu:
        if (!Backend.ClickMenu(c.Item))
            std::fprintf(stderr, "movrak-sim: menu item %s not found or disabled\n", c.Item.c_str());
        break;
    }
    NoteSceneChange();
}

// The mission scene's end, however it came (a frame's scene change, a menu item, the program's end).
void TSimulation::NoteSceneChange()
{
    if (!InMission || MissionEnded || Form->Scene == 4) return;
    MissionEnded = true;
    if (Form->Scene == 5)
        Outcome = "won";
    else if (Form->Scene == 6 && !Form->Replays.EscAborted && Form->MissionFailed)
        Outcome = "failed";
    else
        Outcome = "aborted";
}

void TSimulation::AfterFrame(uint8_t sceneBefore)
{
    if (sceneBefore == 4) {
        ++MissionFrames;
        if (PlayerSprite) {
            const TPlayer& p = *PlayerSprite;
            std::string rounds = "[0, 0]";
            if (p.Guns) rounds = "[" + std::to_string(p.Guns->GunAmmo[0]) + ", " + std::to_string(p.Guns->GunAmmo[1]) + "]";
            PlayerJson = "{\"hit_points\": " + std::to_string(p.HitPoints) + ", \"flight_state\": " +
                         std::to_string(p.FlightState) + ", \"x\": " + Number(p.X) + ", \"y\": " + Number(p.Y) +
                         ", \"bombs\": " + std::to_string(p.Bombs) + ", \"rockets\": " + std::to_string(p.Rockets) +
                         ", \"rounds\": " + rounds + "}";
        }
        CountsJson = "{\"friendly_fighters\": " + std::to_string(Form->FriendlyFighterCount) +
                     ", \"enemy_fighters\": " + std::to_string(Form->EnemyFighterCount) +
                     ", \"non_fighters\": " + std::to_string(Form->NonFighterCount) + "}";
    }
    // One entry per new text, and per text set again after the line was emptied.
    if (Form->HQMessage != LastMessage) {
        if (!Form->HQMessage.empty()) Messages.emplace_back(RunFrame, Cp932ToUtf8(Form->HQMessage));
        LastMessage = Form->HQMessage;
    }
    for (auto [it, end] = Options.Shots.equal_range(RunFrame); it != end; ++it)
        if (!WritePng(it->second, Backend.DisplayDev.Presented, Backend.DisplayDev.PresentedPalette))
            std::fprintf(stderr, "movrak-sim: cannot write %s\n", it->second.c_str());
    if (TraceFile.is_open()) {
        std::string line = "{\"frame\": " + std::to_string(RunFrame) + ", \"scene\": " + std::to_string(Form->Scene) +
                           ", \"score\": " + std::to_string(Form->Score) + ", \"sprites\": [";
        TSpriteEngine& engine = Form->SpriteEngine;
        for (int i = 0; i < engine.AllCount(); ++i) {
            const TSprite& s = *engine.Items(i);
            line += (i ? ", " : "") + std::string("{\"class\": ") + cli::JsonString(ClassName(s)) + ", \"x\": " +
                    Number(s.X) + ", \"y\": " + Number(s.Y) + ", \"z\": " + std::to_string(s.Z()) +
                    ", \"visible\": " + (s.Visible ? "true" : "false") + ", \"dead\": " + (s.IsDead() ? "true" : "false");
            if (auto* p = dynamic_cast<const TPlayer*>(&s))
                line += ", \"hit_points\": " + std::to_string(p->HitPoints) + ", \"flight_state\": " + std::to_string(p->FlightState);
            else if (auto* f = dynamic_cast<const TFighter*>(&s))
                line += ", \"hit_points\": " + std::to_string(f->HitPoints) + ", \"is_enemy\": " + std::to_string(f->IsEnemy);
            else if (auto* n = dynamic_cast<const TnoFighter*>(&s))
                line += ", \"hit_points\": " + std::to_string(n->HitPoints) + ", \"is_enemy\": " + std::to_string(n->IsEnemy);
            line += "}";
        }
        TraceFile << line << "]}\n";
    }
    NoteSceneChange();
}

int TSimulation::Run(const std::vector<TCommand>& commands)
{
    if (!Options.Trace.empty()) {
        TraceFile.open(Options.Trace, std::ios::binary | std::ios::trunc);
        if (!TraceFile) UsageError("cannot write the trace file " + Options.Trace);
    }
    Form->FormCreate();
    Backend.SetActive(true);
    Backend.RunFrames(1, Options.Step);   // the start scene's one frame opens the briefing

    static const char* const kDifficultyItems[3] = {"diff_easy", "diff_normal", "diff_real"};
    if (Options.Difficulty >= 0) Backend.ClickMenu(kDifficultyItems[Options.Difficulty]);

    // As the external-file menu item: the open dialog answers with MISSION.
    Backend.DialogsDev.OpenAnswers.push_back(Mission);
    Backend.ClickMenu("N10");
    if (LoadFailed()) {
        Print("load_failed");
        return 1;
    }
    SoundsBefore = Backend.WavesDev.Plays.size();
    Backend.ClickButton(Form->PanelModel.SpeedButton1);
    if (Form->Scene != 4) {
        Print(LoadFailed() ? "load_failed" : "running");
        return LoadFailed() ? 1 : 0;
    }
    InMission = true;

    size_t next = 0;
    while (RunFrame < Options.Frames) {
        while (next < commands.size() && commands[next].Frame <= RunFrame) Deliver(commands[next++]);
        if (MissionEnded && Form->Scene == 2) break;
        const uint8_t sceneBefore = Form->Scene;
        if (!RunOneFrame()) {
            if (Backend.Terminated() || Backend.WindowDev.CloseRequested) break;
            // The timer stands (the pause): only an event can start it, so the next one comes now.
            if (next < commands.size()) {
                Deliver(commands[next++]);
                continue;
            }
            break;
        }
        AfterFrame(sceneBefore);
        ++RunFrame;
        if (MissionEnded && Form->Scene == 2) break;
    }
    WriteRecording();
    Print(Outcome);
    return 0;
}

// --record: the mission's recording, ended now if the mission still runs.
void TSimulation::WriteRecording()
{
    if (Options.Record.empty()) return;
    std::optional<TReplay> replay = Form->Replays.LastReplay;
    if (Form->Replays.Recorder.Recording()) replay = Form->Replays.Recorder.Finish(TReplayOutcome::Running, Form->Score);
    if (!replay) {
        std::fprintf(stderr, "movrak-sim: no mission was flown, so no replay was written\n");
        return;
    }
    std::string path;
    try {
        if (!cli::ToGamePath(cli::AbsolutePath(Options.Record), path)) throw EGameError("bad path");
        SaveReplay(path, *replay);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "movrak-sim: cannot write the replay %s: %s\n", Options.Record.c_str(),
                     Cp932ToUtf8(e.what()).c_str());
        std::exit(1);
    }
}

// --replay: the program as for a run, then the replay's mission played with its own inputs.
int TSimulation::RunReplay(TReplay replay)
{
    if (!Options.Trace.empty()) {
        TraceFile.open(Options.Trace, std::ios::binary | std::ios::trunc);
        if (!TraceFile) UsageError("cannot write the trace file " + Options.Trace);
    }
    Form->FormCreate();
    Backend.SetActive(true);
    Backend.RunFrames(1, Options.Step);
    const TReplayInfo recorded = replay.Info;
    SoundsBefore = Backend.WavesDev.Plays.size();
    if (!Form->StartPlayback(std::move(replay), false)) {
        Print("load_failed");
        return 1;
    }
    InMission = true;
    while (RunFrame < Options.Frames) {
        const uint8_t sceneBefore = Form->Scene;
        const bool playing = Form->Playing();
        // The clock moves as it did when the run was recorded.
        const uint32_t step = playing ? std::max<uint32_t>(Form->PlaybackNextLag(), 1) : Options.Step;
        bool ran = false;
        for (int pass = 0; pass < 100000 && !ran; ++pass) {
            if (Backend.Terminated() || Backend.WindowDev.CloseRequested || !Form->Timer().Enabled() ||
                !Form->Timer().AppActive())
                break;
            ran = Backend.Idle(step);
        }
        if (!ran) break;
        AfterFrame(sceneBefore);
        ++RunFrame;
        if (MissionEnded && Form->Scene == 2) break;
        // The recording ended while its mission still ran: so does the replay.
        if (!Form->Playing() && Form->Scene == 4) break;
    }
    const std::string replayed = Outcome;
    const bool same = replayed == ReplayOutcomeName(recorded.Outcome) && Form->Score == recorded.Score &&
                      MissionFrames == long(recorded.Frames);
    std::string json = "{\"outcome\": " + cli::JsonString(ReplayOutcomeName(recorded.Outcome)) +
                       ", \"frames\": " + std::to_string(recorded.Frames) + ", \"score\": " +
                       std::to_string(recorded.Score) + ", \"difficulty\": " + std::to_string(recorded.Difficulty) +
                       ", \"mission\": " + cli::JsonCp932(recorded.MissionName) +
                       ", \"rules_revision\": " + std::to_string(recorded.RulesRevision) + "}";
    Print(replayed, json);
    if (recorded.RulesRevision != kRulesRevision)
        std::fprintf(stderr, "movrak-sim: the replay was recorded under rules revision %u, this is %u\n",
                     recorded.RulesRevision, kRulesRevision);
    return same ? 0 : 1;
}

void TSimulation::Print(const std::string& outcome, const std::string& recorded)
{
    auto now = [](const std::string& path) { return ReadBytes(path); };
    const std::string writeDir = Form->WriteDir;

    std::map<std::string, int> sounds;
    for (size_t i = SoundsBefore; i < Backend.WavesDev.Plays.size(); ++i) ++sounds[Backend.WavesDev.Plays[i].Name];

    std::string scoresLog = "null";
    {
        const TFileSnapshot& before = Before[writeDir + "scores.log"];
        const std::optional<std::string> after = now(writeDir + "scores.log");
        const std::string old = before.Bytes.value_or("");
        if (after && *after != old) {
            const std::vector<std::string> added =
                Lines(after->compare(0, old.size(), old) == 0 ? after->substr(old.size()) : *after);
            for (auto it = added.rbegin(); it != added.rend(); ++it)
                if (!it->empty()) {
                    scoresLog = cli::JsonCp932(*it);
                    break;
                }
        }
    }

    std::string unlocked = "null";
    {
        const std::string path = writeDir + "movrak.ini";
        const TFileSnapshot& before = Before[path];
        bool found = false;
        for (int k = 0; k < 4 && !found; ++k) {
            const std::string key = std::to_string(k + 2);
            if (IniReadString(path, "missions", key, kAbsent) != before.MissionKeys[k]) {
                unlocked = cli::JsonString(key);
                found = true;
            }
        }
        // Written again with the value it had already: the file was replaced, nothing changed.
        std::error_code ec;
        const fs::file_time_type time = fs::last_write_time(FileSystemPath(path), ec);
        const std::string key = UnlockKeyFor(Form->MissionFileName);
        if (!found && !ec && time != before.Time && outcome == "won" && !key.empty() &&
            IniReadString(path, "missions", key, kAbsent) != kAbsent)
            unlocked = cli::JsonString(key);
    }

    std::vector<std::string> errors;
    {
        const TFileSnapshot& before = Before[writeDir + "ERRORS.LOG"];
        const std::vector<std::string> old = Lines(before.Bytes.value_or(""));
        const std::vector<std::string> all = Lines(now(writeDir + "ERRORS.LOG").value_or(""));
        for (size_t i = old.size(); i < all.size(); ++i) errors.push_back(all[i]);
    }

    std::string out = "{\n";
    out += "  \"outcome\": " + cli::JsonString(outcome) + ",\n";
    out += "  \"frames\": " + std::to_string(MissionFrames) + ",\n";
    out += "  \"score\": " + std::to_string(Form->Score) + ",\n";
    out += "  \"difficulty\": " + std::to_string(Form->Difficulty) + ",\n";
    out += "  \"seed\": " + std::to_string(Options.SeedGiven) + ",\n";
    out += "  \"messages\": [";
    for (size_t i = 0; i < Messages.size(); ++i)
        out += std::string(i ? ", " : "") + "{\"frame\": " + std::to_string(Messages[i].first) +
               ", \"text\": " + cli::JsonString(Messages[i].second) + "}";
    out += "],\n";
    out += "  \"player\": " + PlayerJson.value_or("null") + ",\n";
    out += "  \"counts\": " + CountsJson + ",\n";
    out += "  \"sounds\": {";
    bool first = true;
    for (const auto& [name, plays] : sounds) {
        out += (first ? "" : ", ") + cli::JsonString(name) + ": " + std::to_string(plays);
        first = false;
    }
    out += "},\n";
    out += "  \"scores_log\": " + scoresLog + ",\n";
    out += "  \"unlocked\": " + unlocked + ",\n";
    out += "  \"message_boxes\": [";
    for (size_t i = 0; i < Backend.DialogsDev.MessageBoxes.size(); ++i)
        out += (i ? ", " : "") + cli::JsonCp932(Backend.DialogsDev.MessageBoxes[i]);
    out += "],\n";
    out += "  \"errors\": [";
    for (size_t i = 0; i < errors.size(); ++i) out += (i ? ", " : "") + cli::JsonCp932(errors[i]);
    out += "]";
    if (!recorded.empty()) out += ",\n  \"recorded\": " + recorded;
    out += "\n}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    const TOptions options = ParseOptions(argc, argv);
    const std::vector<TCommand> commands = ReadInput(options.Input);
    std::string dir, mission;
    if (!cli::ToGamePath(options.Dir.empty() ? cli::ExeFolder(argv[0]) : cli::AbsolutePath(options.Dir), dir) ||
        !cli::ToGamePath(cli::AbsolutePath(options.Replay.empty() ? options.Mission : options.Replay), mission)) {
        std::fprintf(stderr, "movrak-sim: a path holds characters that CP932 cannot express\n");
        return 1;
    }
    if (dir.back() != '/') dir += '/';
    if (!options.Replay.empty()) {
        TReplay replay;
        try {
            replay = LoadReplay(mission);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "movrak-sim: %s\n", Cp932ToUtf8(e.what()).c_str());
            return 1;
        }
        TSimulation simulation(options, dir, "");
        return simulation.RunReplay(std::move(replay));
    }
    TSimulation simulation(options, dir, mission);
    return simulation.Run(commands);
}

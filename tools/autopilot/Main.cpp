// movrak-autopilot MISSION.mis [options]: plays a mission like a good player and writes the keys
// it pressed as a movrak-sim input file, so that
//   movrak-sim MISSION.mis --difficulty D --seed N --step MS --input FILE
// plays the very same run. It starts the program exactly as movrak-sim does (same clock start and
// seed, same menu clicks, same idle passes), and delivers each frame's keys before that frame, as
// movrak-sim delivers the lines of an input file.
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../cli/CliSupport.h"
#include "DDUtls/DDUtls.h"
#include "Main/MainForm.h"
#include "Pilot.h"
#include "SpriteClasses/Player.h"
#include "platform/headless/Headless.h"

namespace {

const char kUsage[] =
    "usage: movrak-autopilot MISSION.mis [--dir DIR] [--difficulty 0|1|2] [--seed N] [--step MS]\n"
    "                        [--frames N] [--out FILE.input] [--log FILE] [--skill 1|2|3]\n"
    "                        [--no-wingmen]\n"
    "  --out      the keys pressed, as a movrak-sim input file (replay it with the same\n"
    "             difficulty, seed and step)\n"
    "  --log      one line per frame on what the pilot was doing\n"
    "  --skill    3 (default) flies like an ace; 2 like a good player (slower, rougher aim, no\n"
    "             lead, bombs by the sight); 1 like a novice\n"
    "  --dir      the game folder (img.dat, mapimg.dat, tair.mis); default: the mission's folder\n"
    "  other options as for movrak-sim\n";

struct TOptions {
    std::string Mission;
    std::string Dir;
    int Difficulty = -1;
    uint32_t Seed = 0;
    uint32_t Step = 16;
    long Frames = 36000;
    std::string Out;
    std::string Log;
    bool Wingmen = true;
    int Skill = 3;
};

[[noreturn]] void UsageError(const std::string& message)
{
    std::fprintf(stderr, "movrak-autopilot: %s\n%s", message.c_str(), kUsage);
    std::exit(2);
}

long ParseNumber(const std::string& text, const char* what, long long low, long long high)
{
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 0);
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
            o.Seed = static_cast<uint32_t>(ParseNumber(value(), "seed", -2147483648LL, 4294967295LL));
        } else if (arg == "--step") {
            o.Step = static_cast<uint32_t>(ParseNumber(value(), "step", 1, 60000));
        } else if (arg == "--frames") {
            o.Frames = ParseNumber(value(), "frames", 0, 100000000);
        } else if (arg == "--out") {
            o.Out = value();
        } else if (arg == "--log") {
            o.Log = value();
        } else if (arg == "--skill") {
            o.Skill = static_cast<int>(ParseNumber(value(), "skill", 1, 3));
        } else if (arg == "--no-wingmen") {
            o.Wingmen = false;
        } else if (!arg.empty() && arg[0] == '-') {
            UsageError("unknown option " + arg);
        } else if (o.Mission.empty()) {
            o.Mission = arg;
        } else {
            UsageError("more than one mission file given");
        }
    }
    if (o.Mission.empty()) UsageError("no mission file given");
    return o;
}

// Shortest text that reads back as the same number (as movrak-sim prints it).
std::string Number(double v)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

// The virtual keys the pilot uses.
enum : int { vkSpace = 32, vkLeft = 37, vkUp = 38, vkRight = 39, vkB = 66, vkC = 67, vkF = 70, vkV = 86 };

class TAutopilotRun {
public:
    TAutopilotRun(const TOptions& options, const std::string& dir, const std::string& mission)
        : Options(options), Mission(mission), Backend(dir)
    {
        // As movrak-sim: the simulated clock starts at 100000 + seed and the generator gets the seed.
        Backend.ClockDev.Now = 100000u + Options.Seed;
        SetRandSeed(Options.Seed);
        Form = std::make_unique<TMainForm>(Backend);
        Backend.Attach(*Form);
        Form->Timer().SetClock(&Backend.ClockDev);
    }

    int Run();

private:
    bool RunOneFrame();
    void Press(int key, bool down);
    void Steer(const TControls& k);
    void NoteSceneChange();
    void Print(const std::string& outcome);

    const TOptions& Options;
    std::string Mission;
    THeadlessBackend Backend;
    std::unique_ptr<TMainForm> Form;
    std::vector<std::string> Lines;     // the input file
    std::ofstream LogFile;

    long RunFrame = 0;
    long MissionFrames = 0;
    bool InMission = false;
    bool MissionEnded = false;
    std::string Outcome = "running";
    bool Held[256] = {};
    std::string PlayerJson = "null";
};

bool TAutopilotRun::RunOneFrame()
{
    for (int pass = 0; pass < 100000; ++pass) {
        const TFrameTimer& timer = Form->Timer();
        if (Backend.Terminated() || Backend.WindowDev.CloseRequested || !timer.Enabled() || !timer.AppActive())
            return false;
        if (Backend.Idle(Options.Step)) return true;
    }
    return false;
}

void TAutopilotRun::Press(int key, bool down)
{
    if (Held[key] == down) return;
    Held[key] = down;
    if (down) Backend.KeyDown(key);
    else Backend.KeyUp(key);
    Lines.push_back(std::to_string(RunFrame) + (down ? " down " : " up ") + std::to_string(key));
}

// Held keys follow the controls; a single press goes down now and up in the next frame.
void TAutopilotRun::Steer(const TControls& k)
{
    for (int key : {vkB, vkV, vkC, vkF, vkUp})
        if (Held[key]) Press(key, false);
    // Release before pressing, so the two turn keys are never held together.
    if (!k.Left) Press(vkLeft, false);
    if (!k.Right) Press(vkRight, false);
    if (!k.Fire) Press(vkSpace, false);
    if (k.Left) Press(vkLeft, true);
    if (k.Right) Press(vkRight, true);
    if (k.Fire) Press(vkSpace, true);
    if (k.Rocket) Press(vkV, true);
    else if (k.Bomb) Press(vkB, true);
    if (k.Evade) Press(vkC, true);
    if (k.Wingmen) Press(vkF, true);
    if (k.ThrottleUp) Press(vkUp, true);
}

void TAutopilotRun::NoteSceneChange()
{
    if (!InMission || MissionEnded || Form->Scene == 4) return;
    MissionEnded = true;
    if (Form->Scene == 5) Outcome = "won";
    else if (Form->Scene == 6 && Form->MissionFailed) Outcome = "failed";
    else Outcome = "aborted";
}

int TAutopilotRun::Run()
{
    if (!Options.Log.empty()) {
        LogFile.open(Options.Log, std::ios::binary | std::ios::trunc);
        if (!LogFile) UsageError("cannot write the log file " + Options.Log);
    }
    Form->FormCreate();
    Backend.SetActive(true);
    Backend.RunFrames(1, Options.Step);

    static const char* const kDifficultyItems[3] = {"diff_easy", "diff_normal", "diff_real"};
    if (Options.Difficulty >= 0) Backend.ClickMenu(kDifficultyItems[Options.Difficulty]);
    Backend.DialogsDev.OpenAnswers.push_back(Mission);
    Backend.ClickMenu("N10");
    if (Backend.Terminated() || Form->MissionFileName != Mission) {
        Print("load_failed");
        return 1;
    }
    Backend.ClickButton(Form->PanelModel.SpeedButton1);
    if (Form->Scene != 4) {
        Print("running");
        return 0;
    }
    InMission = true;

    TPilotSettings settings;
    settings.StepMs = static_cast<int>(Options.Step);
    settings.CallWingmen = Options.Wingmen;
    settings.Skill = Options.Skill;
    settings.Seed = Options.Seed;
    TPilot pilot(*Form, settings);
    while (RunFrame < Options.Frames) {
        if (MissionEnded && Form->Scene == 2) break;
        if (Form->Scene == 4 && !MissionEnded) {
            Steer(pilot.Decide(RunFrame));
            if (LogFile.is_open() && PlayerSprite)
                LogFile << RunFrame << " hp " << PlayerSprite->HitPoints << " at " << PlayerSprite->CenterX << ","
                        << PlayerSprite->CenterY << " h " << PlayerSprite->Heading << " r " << PlayerSprite->Rockets
                        << " b " << PlayerSprite->Bombs << " " << pilot.Note() << "\n";
        } else {
            Steer(TControls{});
        }
        const uint8_t sceneBefore = Form->Scene;
        if (!RunOneFrame()) break;
        if (sceneBefore == 4) {
            ++MissionFrames;
            if (PlayerSprite) {
                const TPlayer& p = *PlayerSprite;
                std::string rounds = "[0, 0]";
                if (p.Guns)
                    rounds = "[" + std::to_string(p.Guns->GunAmmo[0]) + ", " + std::to_string(p.Guns->GunAmmo[1]) + "]";
                PlayerJson = "{\"hit_points\": " + std::to_string(p.HitPoints) + ", \"flight_state\": " +
                             std::to_string(p.FlightState) + ", \"x\": " + Number(p.X) + ", \"y\": " +
                             Number(p.Y) + ", \"bombs\": " +
                             std::to_string(p.Bombs) + ", \"rockets\": " + std::to_string(p.Rockets) +
                             ", \"rounds\": " + rounds + "}";
            }
        }
        NoteSceneChange();
        ++RunFrame;
        if (MissionEnded && Form->Scene == 2) break;
    }
    Print(Outcome);
    return 0;
}

void TAutopilotRun::Print(const std::string& outcome)
{
    if (!Options.Out.empty()) {
        std::ofstream out(Options.Out, std::ios::binary | std::ios::trunc);
        out << "# movrak-autopilot " << std::filesystem::path(Options.Mission).filename().string() << " --difficulty " << static_cast<int>(Form->Difficulty) << " --seed "
            << Options.Seed << " --step " << Options.Step << ": " << outcome << " after " << MissionFrames
            << " frames, score " << Form->Score << "\n";
        for (const std::string& line : Lines) out << line << "\n";
        if (!out) std::fprintf(stderr, "movrak-autopilot: cannot write %s\n", Options.Out.c_str());
    }
    std::string text = "{\n";
    text += "  \"outcome\": " + cli::JsonString(outcome) + ",\n";
    text += "  \"frames\": " + std::to_string(MissionFrames) + ",\n";
    text += "  \"score\": " + std::to_string(Form->Score) + ",\n";
    text += "  \"difficulty\": " + std::to_string(Form->Difficulty) + ",\n";
    text += "  \"seed\": " + std::to_string(Options.Seed) + ",\n";
    text += "  \"player\": " + PlayerJson + ",\n";
    text += "  \"key_events\": " + std::to_string(Lines.size()) + "\n}\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    const TOptions options = ParseOptions(argc, argv);
    std::string dir, mission;
    // Without --dir the mission's own folder is the game folder (the built-in missions live there).
    const std::string folder =
        options.Dir.empty() ? std::filesystem::path(cli::AbsolutePath(options.Mission)).parent_path().string()
                            : cli::AbsolutePath(options.Dir);
    if (!cli::ToGamePath(folder, dir) ||
        !cli::ToGamePath(cli::AbsolutePath(options.Mission), mission)) {
        std::fprintf(stderr, "movrak-autopilot: a path holds characters that CP932 cannot express\n");
        return 1;
    }
    if (dir.back() != '/') dir += '/';
    TAutopilotRun run(options, dir, mission);
    return run.Run();
}

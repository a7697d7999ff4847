// movrak-autopilot MISSION.mis [options]: plays a mission like a good player and writes the keys
// it pressed as a movrak-sim input file, so that
//   movrak-sim MISSION.mis --difficulty D --seed N --step MS --input FILE
// plays the very same run. It runs the program in the same headless session as movrak-sim
// (tools/session: same clock start and seed, same menu clicks, same idle passes), and delivers each
// frame's keys before that frame, as movrak-sim delivers the lines of an input file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../cli/CliSupport.h"
#include "../session/Options.h"
#include "../session/Session.h"
#include "DDUtls/DDUtls.h"
#include "Main/MainForm.h"
#include "Pilot.h"
#include "SpriteClasses/Player.h"
#include "platform/headless/Headless.h"
#include "platform/VirtualKeys.h"

namespace {

const char kUsage[] =
    "usage: movrak-autopilot MISSION.mis [--dir DIR] [--difficulty 0|1|2] [--seed N] [--step MS]\n"
    "                        [--frames N] [--out FILE.input] [--log FILE] [--skill 1|2|3]\n"
    "                        [--no-wingmen] [--lang ja|en]\n"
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
    long long Seed = 0;
    uint32_t Step = 16;
    long Frames = 36000;
    std::string Out;
    std::string Log;
    bool Wingmen = true;
    int Skill = 3;
    std::string Language = "ja";
};

TOptions ParseOptions(cli::TOptionParser& parser, int argc, char** argv)
{
    TOptions o;
    parser.Positional("mission file", o.Mission);
    parser.Text("--dir", o.Dir);
    parser.Number("--difficulty", "difficulty", 0, 2, o.Difficulty);
    parser.Number("--seed", "seed", -2147483648LL, 4294967295LL, o.Seed);
    parser.Number("--step", "step", 1, 60000, o.Step);
    parser.Number("--frames", "frames", 0, 100000000, o.Frames);
    parser.Text("--out", o.Out);
    parser.Text("--log", o.Log);
    parser.Number("--skill", "skill", 1, 3, o.Skill);
    parser.Flag("--no-wingmen", o.Wingmen, false);
    parser.Language(o.Language);
    parser.Parse(argc, argv);
    return o;
}

class TAutopilotRun {
public:
    TAutopilotRun(const TOptions& options, const cli::TSessionSettings& settings)
        : Options(options), Session(settings)
    {
    }

    int Run(const cli::TOptionParser& parser);

private:
    void Press(int key, bool down);
    void Steer(const TControls& k);
    void Print(const std::string& outcome);

    const TOptions& Options;
    cli::THeadlessSession Session;
    std::vector<std::string> Lines;     // the input file
    std::ofstream LogFile;
    bool Held[256] = {};
};

void TAutopilotRun::Press(int key, bool down)
{
    if (down) Session.KeyDown(key);
    else Session.KeyUp(key);
    Lines.push_back(std::to_string(Session.Frame()) + (down ? " down " : " up ") + std::to_string(key));
}

void TAutopilotRun::Steer(const TControls& k)
{
    SteerKeys(k, Held, [this](int key, bool down) { Press(key, down); });
}

int TAutopilotRun::Run(const cli::TOptionParser& parser)
{
    if (!Options.Log.empty()) {
        LogFile.open(Options.Log, std::ios::binary | std::ios::trunc);
        if (!LogFile) parser.Fail("cannot write the log file " + Options.Log);
    }
    switch (Session.Start()) {
    case cli::THeadlessSession::TStart::LoadFailed: Print("load_failed"); return 1;
    case cli::THeadlessSession::TStart::NotStarted: Print("running"); return 0;
    case cli::THeadlessSession::TStart::Flying: break;
    }

    TPilotSettings settings;
    settings.StepMs = static_cast<int>(Options.Step);
    settings.CallWingmen = Options.Wingmen;
    settings.Skill = Options.Skill;
    settings.Seed = static_cast<uint32_t>(Options.Seed);
    TPilot pilot(Session.Form(), settings);
    while (Session.Frame() < Options.Frames) {
        if (Session.Finished()) break;
        if (Session.InMission()) {
            Steer(pilot.Decide(Session.Frame()));
            if (LogFile.is_open() && PlayerSprite)
                LogFile << Session.Frame() << " hp " << PlayerSprite->HitPoints << " at " << PlayerSprite->CenterX << ","
                        << PlayerSprite->CenterY << " h " << PlayerSprite->Heading << " r " << PlayerSprite->Rockets
                        << " b " << PlayerSprite->Bombs << " " << pilot.Note() << "\n";
        } else {
            Steer(TControls{});
        }
        if (!Session.RunFrame()) break;
        if (Session.Finished()) break;
    }
    Print(Session.Outcome());
    return 0;
}

void TAutopilotRun::Print(const std::string& outcome)
{
    const TMainForm& form = Session.Form();
    if (!Options.Out.empty()) {
        std::ofstream out(Options.Out, std::ios::binary | std::ios::trunc);
        out << "# movrak-autopilot " << std::filesystem::path(Options.Mission).filename().string() << " --difficulty "
            << static_cast<int>(form.Difficulty) << " --seed " << Options.Seed << " --step " << Options.Step << ": "
            << outcome << " after " << Session.MissionFrames() << " frames, score " << form.Score << "\n";
        for (const std::string& line : Lines) out << line << "\n";
        if (!out) std::fprintf(stderr, "movrak-autopilot: cannot write %s\n", Options.Out.c_str());
    }
    std::string text = "{\n";
    text += Session.SummaryJson(outcome);
    text += "  \"player\": " + Session.PlayerJson() + ",\n";
    text += "  \"key_events\": " + std::to_string(Lines.size()) + "\n}\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    cli::TOptionParser parser("movrak-autopilot", kUsage);
    const TOptions options = ParseOptions(parser, argc, argv);
    cli::TSessionSettings settings;
    // Without --dir the mission's own folder is the game folder (the built-in missions live there).
    const std::string folder =
        options.Dir.empty() ? std::filesystem::path(cli::AbsolutePath(options.Mission)).parent_path().string()
                            : cli::AbsolutePath(options.Dir);
    if (!cli::ToGamePath(folder, settings.Dir) || !cli::ToGamePath(cli::AbsolutePath(options.Mission), settings.Mission)) {
        std::fprintf(stderr, "movrak-autopilot: a path holds characters that CP932 cannot express\n");
        return 1;
    }
    if (settings.Dir.back() != '/') settings.Dir += '/';
    settings.Difficulty = options.Difficulty;
    settings.Seed = options.Seed;
    settings.Step = options.Step;
    settings.Language = options.Language;
    TAutopilotRun run(options, settings);
    return run.Run(parser);
}

// movrak-sim MISSION.mis [options]: runs the real program on the headless back end, plays the
// mission with scripted input and prints what happened as one JSON object. The start-up, the
// frames and the seeding are the shared session's (tools/session), as for movrak-autopilot.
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
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "../session/Options.h"
#include "../session/Session.h"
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

// The defaults quoted here (16 ms, 36000 frames) repeat the initial values in TOptions, and the
// ranges those in ParseOptions; change them together.
const char kUsage[] =
    "usage: movrak-sim MISSION.mis [--dir DIR] [--difficulty 0|1|2] [--seed N] [--step MS] [--frames N]\n"
    "                  [--input FILE] [--shot FRAME:FILE.png]... [--trace FILE] [--record FILE.mvr] [--texts FILE]\n"
    "       movrak-sim --replay FILE.mvr [--dir DIR] [--frames N] [--shot ...] [--trace FILE] [--texts FILE]\n"
    "  --lang     ja|en: the language of the texts reported (messages, boxes, briefing; default ja)\n"
    "  DIR        the folder the program treats as its own (default: this tool's folder)\n"
    "  --seed     the simulated clock starts at 100000 + N ms and the generator is seeded with N\n"
    "  --step     milliseconds each frame advances (default 16)\n"
    "  --frames   frames to run at most, counted from the first mission frame (default 36000)\n"
    "  --input    lines 'FRAME down VK [alt]', 'FRAME up VK', 'FRAME menu ITEMNAME'; FRAME counts\n"
    "             frames from the first mission frame (0); while the timer stands (pause) the next\n"
    "             line is delivered at once\n"
    "  --shot     writes the picture presented after frame FRAME as an indexed PNG\n"
    "  --trace    writes one JSON line per frame: scene, score and every sprite\n"
    "  --texts    writes each text drawn into the game's pictures (HUD, message line, end texts,\n"
    "             pause mark, the briefing map's labels), once, one a line in UTF-8\n"
    "  --record   writes the run as a replay file (it plays back in the game and with --replay)\n"
    "  --replay   plays a replay file instead of MISSION and input; prints the recorded outcome\n"
    "             beside the replayed one and exits 1 when they differ\n"
    "  numbers are decimal\n";

// One line of the --input file. Key is used by Down and Up, Alt by Down alone, Item by Menu alone.
struct TCommand {
    enum TKind { Down, Up, Menu } Kind = Down;
    int Frame = 0;
    int Key = 0;
    bool Alt = false;
    std::string Item;
};

// The command line as given: paths stay in UTF-8 here and are converted where they are used. Each
// initial value is what holds when the option is absent.
struct TOptions {
    std::string Mission;
    std::string Dir;
    // -1 means not given, which is how ParseOptions can tell that --replay came with a difficulty.
    int Difficulty = -1;
    long long Seed = 0;
    uint32_t Step = 16;
    long Frames = 36000;
    std::string Input;
    // A multimap, so one frame can be written to several files.
    std::multimap<long, std::string> Shots;
    std::string Trace;
    std::string Texts;
    std::string Record;
    std::string Replay;
    std::string Language = "ja";
};

// Small enough for the int that TCommand keeps a frame in, so the cast in ReadInput loses nothing.
constexpr long kMostFrames = 100000000;

// Binds each option to its field first; Parse then fills them in. Rules that involve several
// options can only be tested after that.
TOptions ParseOptions(cli::TOptionParser& parser, int argc, char** argv)
{
    TOptions o;
    parser.Positional("mission file", o.Mission);
    parser.Text("--dir", o.Dir);
    parser.Number("--difficulty", "difficulty", 0, 2, o.Difficulty);
    // The range covers both the signed and the unsigned reading of a 32-bit number.
    parser.Number("--seed", "seed", -2147483648LL, 4294967295LL, o.Seed);
    parser.Number("--step", "step", 1, 60000, o.Step);
    parser.Number("--frames", "frames", 0, kMostFrames, o.Frames);
    parser.Text("--input", o.Input);
    parser.Each("--shot", [&](const std::string& shot) {
        // Splits at the first colon only, so the file name may hold more of them: "120:C:/a.png"
        // is frame 120 and "C:/a.png".
        const size_t colon = shot.find(':');
        if (colon == std::string::npos || colon + 1 == shot.size()) parser.Fail("--shot wants FRAME:FILE.png");
        o.Shots.emplace(parser.Decimal(shot.substr(0, colon), "shot frame", 0, kMostFrames), shot.substr(colon + 1));
    });
    parser.Text("--trace", o.Trace);
    parser.Text("--texts", o.Texts);
    parser.Text("--record", o.Record);
    parser.Text("--replay", o.Replay);
    parser.Language(o.Language);
    parser.Parse(argc, argv, false);
    // --seed and --step are not refused with a replay; RunReplay still uses the step for frames in
    // which no recording is playing.
    if (!o.Replay.empty() && (!o.Mission.empty() || !o.Input.empty() || !o.Record.empty() || o.Difficulty >= 0))
        parser.Fail("--replay brings its own mission, difficulty and input");
    if (o.Mission.empty() && o.Replay.empty()) parser.Fail("no mission file given");
    return o;
}

// Reads the whole script before anything runs, so a bad line ends the tool with its file and line
// number. No path means no commands.
std::vector<TCommand> ReadInput(const cli::TOptionParser& parser, const std::string& path)
{
    std::vector<TCommand> commands;
    if (path.empty()) return commands;
    std::ifstream in(PathFromUtf8(path));
    if (!in) parser.Fail("cannot read the input file " + path);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Everything from '#' on is a comment, so a menu item's name cannot contain one. A line
        // left without words is skipped below.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string frame, verb, arg, extra, more;
        if (!(words >> frame)) continue;
        // Words that are missing leave their strings empty. One more word is read than a command
        // can have, so that surplus text is noticed.
        words >> verb >> arg >> extra >> more;
        const std::string where = path + ":" + std::to_string(number);
        TCommand c;
        c.Frame = static_cast<int>(parser.Decimal(frame, "frame at " + where, 0, kMostFrames));
        if (verb == "down" || verb == "up") {
            c.Kind = verb == "down" ? TCommand::Down : TCommand::Up;
            c.Key = static_cast<int>(parser.Decimal(arg, "key at " + where, 0, 255));
            // "alt" belongs to a key press only; "10 up 65 alt" ends in the failure below.
            if (c.Kind == TCommand::Down && extra == "alt") {
                c.Alt = true;
            } else if (!extra.empty()) {
                parser.Fail("unexpected '" + extra + "' at " + where);
            }
            if (!more.empty()) parser.Fail("unexpected '" + more + "' at " + where);
        } else if (verb == "menu" && !arg.empty() && extra.empty()) {
            c.Kind = TCommand::Menu;
            c.Item = arg;
        } else {
            parser.Fail("bad command at " + where);
        }
        commands.push_back(c);
    }
    // Run walks the list once from front to back, so it must be in frame order. The sort is stable
    // because commands for the same frame must keep their order in the file, such as a down
    // followed by its up.
    std::stable_sort(commands.begin(), commands.end(),
                     [](const TCommand& a, const TCommand& b) { return a.Frame < b.Frame; });
    return commands;
}

// No value means the file could not be opened, while an empty file gives an empty string.
std::optional<std::string> ReadBytes(const std::string& gamePath)
{
    std::ifstream in(FileSystemPath(gamePath), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits at LF and drops a CR before it, so both line ends give the same lines. A final line end
// adds no empty line: "a\r\nb\n" gives "a" and "b".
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

// typeid of a reference names the object's real class, not TSprite. The demangled text is
// allocated with malloc, hence the free; if demangling fails the mangled name is used.
std::string ClassName(const TSprite& sprite)
{
    const char* mangled = typeid(sprite).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    return name;
}

// Writes the picture's bytes unchanged as palette indexes, with all 256 colours, so the PNG keeps
// the game's own colour numbers.
bool WritePng(const std::string& path, const TSurface& picture, const TPalette& palette)
{
    if (picture.Width() <= 0 || picture.Height() <= 0) return false;
    FILE* f = OpenFile(PathFromUtf8(path), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    png_color colors[256];
    for (int i = 0; i < 256; ++i)
        colors[i] = png_color{palette.Entries[i].R, palette.Entries[i].G, palette.Entries[i].B};
    // libpng reports an error by jumping back to this setjmp, which then returns non-zero, so this
    // one block cleans up for every call below. The null tests come first because png_jmpbuf needs
    // a valid png.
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
    // Buffered data may reach the disk only at the close, so a full disk can show up here first.
    return std::fclose(f) == 0;
}

// What the files the program writes held before the run, in both places it may write to.
struct TFileSnapshot {
    // No value when the file was absent or could not be read.
    std::optional<std::string> Bytes;
    fs::file_time_type Time{};
    std::string MissionKeys[4];   // settings only: the values of "missions" keys "2" to "5"
};

// Passed as the default when reading a key, so a missing key can be told from one that is there
// but empty. The leading control character keeps it apart from ordinary values.
const char kAbsent[] = "\x01(absent)";

// A missing file is no error: Bytes stays without a value and the time is the one the library
// returns on failure.
TFileSnapshot Snapshot(const std::string& gamePath, bool settings)
{
    TFileSnapshot s;
    s.Bytes = ReadBytes(gamePath);
    std::error_code ec;
    s.Time = fs::last_write_time(FileSystemPath(gamePath), ec);
    // k 0 to 3 stands for the keys "2" to "5"; Print uses the same offset when it compares.
    if (settings)
        for (int k = 0; k < 4; ++k) s.MissionKeys[k] = IniReadString(gamePath, "missions", std::to_string(k + 2), kAbsent);
    return s;
}

// One run from start to report, used for a single Run or RunReplay. The constructor records the
// files as they were, the run collects messages and drawn texts frame by frame, and Print compares
// the files with their snapshots and writes the JSON.
class TSimulation {
public:
    // The snapshots must be taken here, before the session starts, or changes made by the run
    // would count as the old state. Options is kept by reference and must outlive this object.
    TSimulation(const TOptions& options, cli::TSessionSettings settings) : Options(options), Session(WithHooks(std::move(settings)))
    {
        THeadlessBackend& backend = Session.Backend();
        // The keys are folder plus file name, exactly as Print builds them from the form's
        // WriteDir. A key spelled differently there would find an empty snapshot, and the file's
        // old contents would be reported as new.
        for (const std::string& folder : {backend.ExeDir(), backend.UserDataDir()}) {
            Before[folder + "movrak.ini"] = Snapshot(folder + "movrak.ini", true);
            Before[folder + "scores.log"] = Snapshot(folder + "scores.log", false);
            Before[folder + "ERRORS.LOG"] = Snapshot(folder + "ERRORS.LOG", false);
        }
    }

    int Run(const cli::TOptionParser& parser, const std::vector<TCommand>& commands);
    int RunReplay(const cli::TOptionParser& parser, TReplay replay);

private:
    void OpenTrace(const cli::TOptionParser& parser);
    void WriteTexts() const;
    // --texts: the form's text renderer reports each line it renders anew.
    cli::TSessionSettings WithHooks(cli::TSessionSettings settings)
    {
        // The hooks keep this object's address, so it must stay where it was built. Without
        // --texts no hook is set and DrawnTexts stays empty.
        if (!Options.Texts.empty())
            settings.FormMade = [this](TMainForm& form) {
                form.DXDraw.Text().SetNewLineHook([this](std::string_view cp932) { DrawnTexts.emplace(cp932); });
            };
        return settings;
    }
    void Deliver(const TCommand& c);
    void AfterFrame(long frame);
    void WriteRecording();
    void Print(const std::string& outcome, const std::string& recorded = "");

    // Must be declared before Session: members are built in this order, and WithHooks reads
    // Options while Session is being built.
    const TOptions& Options;
    cli::THeadlessSession Session;
    std::map<std::string, TFileSnapshot> Before;
    std::ofstream TraceFile;

    // The message line as it stood after the frame before, in the game's own form; AfterFrame
    // compares against it to notice a change.
    std::string LastMessage;
    std::vector<std::pair<long, std::string>> Messages;
    // A set, so a text drawn many times is kept once, and the file lists the texts in byte order
    // and not in the order they were drawn.
    std::set<std::string> DrawnTexts;   // CP932
};

// A menu item that cannot be clicked is only reported on stderr; the run goes on with the next
// command.
void TSimulation::Deliver(const TCommand& c)
{
    switch (c.Kind) {
    case TCommand::Down: Session.KeyDown(c.Key, c.Alt); break;
    case TCommand::Up: Session.KeyUp(c.Key); break;
    case TCommand::Menu:
        if (!Session.ClickMenu(c.Item))
            std::fprintf(stderr, "movrak-sim: menu item %s not found or disabled\n", c.Item.c_str());
        break;
    }
}

void TSimulation::AfterFrame(long frame)
{
    TMainForm& form = Session.Form();
    THeadlessBackend& backend = Session.Backend();
    // One entry per new text, and per text set again after the line was emptied.
    if (form.HQMessage != LastMessage) {
        if (!form.HQMessage.empty()) Messages.emplace_back(frame, Cp932ToUtf8(backend.Translation.Shown(form.HQMessage)));
        // Updated for an emptied line too, which is what lets the same text be recorded again
        // later. The comparison uses the untranslated text, so the language does not affect it.
        LastMessage = form.HQMessage;
    }
    // Runs over the shots asked for at this frame. One that cannot be written gives a line on
    // stderr and does not end the run.
    for (auto [it, end] = Options.Shots.equal_range(frame); it != end; ++it)
        if (!WritePng(it->second, backend.DisplayDev.Presented, backend.DisplayDev.PresentedPalette))
            std::fprintf(stderr, "movrak-sim: cannot write %s\n", it->second.c_str());
    if (TraceFile.is_open()) {
        std::string line = "{\"frame\": " + std::to_string(frame) + ", \"scene\": " + std::to_string(form.Scene) +
                           ", \"score\": " + std::to_string(form.Score) + ", \"sprites\": [";
        TSpriteEngine& engine = form.SpriteEngine;
        for (int i = 0; i < engine.AllCount(); ++i) {
            const TSprite& s = *engine.Items(i);
            line += (i ? ", " : "") + std::string("{\"class\": ") + cli::JsonString(ClassName(s)) + ", \"x\": " +
                    cli::JsonNumber(s.X) + ", \"y\": " + cli::JsonNumber(s.Y) + ", \"z\": " + std::to_string(s.Z()) +
                    ", \"visible\": " + (s.Visible ? "true" : "false") + ", \"dead\": " + (s.IsDead() ? "true" : "false");
            // The first cast that matches decides the extra fields, so the order counts for a
            // sprite that fits more than one. A TPlayer prints its flight state, the other two
            // their side, and any other sprite nothing more.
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
}

void TSimulation::OpenTrace(const cli::TOptionParser& parser)
{
    // The stream stays closed without --trace, and AfterFrame tests that before it builds a line.
    if (Options.Trace.empty()) return;
    TraceFile.open(PathFromUtf8(Options.Trace), std::ios::binary | std::ios::trunc);
    if (!TraceFile) parser.Fail("cannot write the trace file " + Options.Trace);
}

// Returns 1 only when the mission cannot be loaded. A lost or unfinished mission still returns 0;
// the outcome is in the JSON.
int TSimulation::Run(const cli::TOptionParser& parser, const std::vector<TCommand>& commands)
{
    OpenTrace(parser);
    switch (Session.Start()) {
    case cli::THeadlessSession::TStart::LoadFailed: Print("load_failed"); return 1;
    case cli::THeadlessSession::TStart::NotStarted: Print("running"); return 0;
    case cli::THeadlessSession::TStart::Flying: break;
    }

    // Index of the first command not yet delivered; it only moves forward.
    size_t next = 0;
    while (Session.Frame() < Options.Frames) {
        while (next < commands.size() && commands[next].Frame <= Session.Frame()) Deliver(commands[next++]);
        // A command just delivered may have ended the mission, in which case no further frame is
        // run.
        if (Session.Finished()) break;
        // Read before RunFrame, so AfterFrame gets the number of the frame that ran and not of the
        // one after it.
        const long frame = Session.Frame();
        if (!Session.RunFrame()) {
            if (Session.Stopped()) break;
            // The timer stands (the pause): only an event can start it, so the next one comes now.
            if (next < commands.size()) {
                // Frame numbers do not advance in a pause, so waiting for the command's own frame
                // would never end. Paused at frame 100 with the next command at 250, that command
                // is delivered now. With no command left the loop ends instead.
                Deliver(commands[next++]);
                continue;
            }
            break;
        }
        AfterFrame(frame);
        if (Session.Finished()) break;
    }
    // Both writers end the program with status 1 if their file cannot be written, so in that case
    // no JSON is printed.
    WriteRecording();
    WriteTexts();
    Print(Session.Outcome());
    return 0;
}

void TSimulation::WriteTexts() const
{
    if (Options.Texts.empty()) return;
    std::ofstream out(PathFromUtf8(Options.Texts), std::ios::binary | std::ios::trunc);
    for (const std::string& text : DrawnTexts) {
        try {
            out << Cp932ToUtf8(text) << '\n';
        } catch (const std::exception&) {
            out << text << '\n';   // a user mission's bytes that are no CP932, as they are
        }
    }
    // A failed open or write leaves the stream in its failed state, so this one test at the end
    // covers both.
    if (!out) {
        std::fprintf(stderr, "movrak-sim: cannot write %s\n", Options.Texts.c_str());
        std::exit(1);
    }
}

// --record: the mission's recording, ended now if the mission still runs.
void TSimulation::WriteRecording()
{
    if (Options.Record.empty()) return;
    TMainForm& form = Session.Form();
    // A mission still being recorded takes precedence over the last finished one, and is closed
    // with the outcome Running and the score so far.
    std::optional<TReplay> replay = form.Replays.LastReplay;
    if (form.Replays.Recorder.Recording()) replay = form.Replays.Recorder.Finish(TReplayOutcome::Running, form.Score);
    // With nothing recorded there is only a note on stderr; the report is still printed and the
    // exit status is unchanged.
    if (!replay) {
        std::fprintf(stderr, "movrak-sim: no mission was flown, so no replay was written\n");
        return;
    }
    std::string path;
    try {
        // Thrown so that a path CP932 cannot hold is reported by the same handler as a failed
        // save.
        if (!cli::ToGamePath(cli::AbsolutePath(Options.Record), path)) throw EGameError("bad path");
        SaveReplay(path, *replay);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "movrak-sim: cannot write the replay %s: %s\n", Options.Record.c_str(),
                     Cp932ToUtf8(e.what()).c_str());
        std::exit(1);
    }
}

// --replay: the program as for a run, then the replay's mission played with its own inputs.
int TSimulation::RunReplay(const cli::TOptionParser& parser, TReplay replay)
{
    OpenTrace(parser);
    // Copied first, because the replay is moved into the session on the next line and its Info is
    // needed for the comparison at the end.
    const TReplayInfo recorded = replay.Info;
    if (!Session.StartPlayback(std::move(replay))) {
        Print("load_failed");
        return 1;
    }
    TMainForm& form = Session.Form();
    while (Session.Frame() < Options.Frames) {
        const long frame = Session.Frame();
        // The clock moves as it did when the run was recorded.
        const uint32_t step = form.Playing() ? std::max<uint32_t>(form.PlaybackNextLag(), 1) : Options.Step;
        // Unlike in Run there are no commands that could restart a standing timer, so a frame that
        // does not run ends the replay.
        if (!Session.RunFrame(step)) break;
        AfterFrame(frame);
        if (Session.Finished()) break;
        // The recording ended while its mission still ran: so does the replay.
        if (!form.Playing() && form.Scene == scMission) break;
    }
    const std::string replayed = Session.Outcome();
    // Outcome, score and number of mission frames must all agree. A run cut short by --frames
    // therefore normally differs from its recording and gives status 1.
    const bool same = replayed == ReplayOutcomeName(recorded.Outcome) && form.Score == recorded.Score &&
                      Session.MissionFrames() == long(recorded.Frames);
    std::string json = "{\"outcome\": " + cli::JsonString(ReplayOutcomeName(recorded.Outcome)) +
                       ", \"frames\": " + std::to_string(recorded.Frames) + ", \"score\": " +
                       std::to_string(recorded.Score) + ", \"difficulty\": " + std::to_string(recorded.Difficulty) +
                       ", \"mission\": " + cli::JsonCp932(recorded.MissionName) +
                       ", \"rules_revision\": " + std::to_string(recorded.RulesRevision) + "}";
    WriteTexts();
    Print(replayed, json);
    // Only a note that may explain a difference; the exit status still comes from the comparison.
    if (recorded.RulesRevision != kRulesRevision)
        std::fprintf(stderr, "movrak-sim: the replay was recorded under rules revision %u, this is %u\n",
                     recorded.RulesRevision, kRulesRevision);
    return same ? 0 : 1;
}

// Writes the whole report as one JSON object. recorded is finished JSON text, put in as it is, and
// is empty for an ordinary run.
void TSimulation::Print(const std::string& outcome, const std::string& recorded)
{
    auto now = [](const std::string& path) { return ReadBytes(path); };
    TMainForm& form = Session.Form();
    THeadlessBackend& backend = Session.Backend();
    const std::string writeDir = form.WriteDir;

    std::map<std::string, int> sounds;
    // Sounds played before SoundsAtStart are left out. The map counts the rest by name and prints
    // them in name order.
    for (size_t i = Session.SoundsAtStart(); i < backend.WavesDev.Plays.size(); ++i) ++sounds[backend.WavesDev.Plays[i].Name];

    std::string scoresLog = "null";
    {
        const TFileSnapshot& before = Before[writeDir + "scores.log"];
        const std::optional<std::string> after = now(writeDir + "scores.log");
        const std::string old = before.Bytes.value_or("");
        // An unchanged or missing file leaves the value null.
        if (after && *after != old) {
            // If the file still begins with its old bytes, only what follows is new; otherwise it
            // was rewritten and all of it counts. From "a\n" to "a\nb\n" the added line is "b".
            // The search from the end then takes the last line that is not empty.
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
        // Reports the first key whose value differs from the snapshot, including one that did not
        // exist before.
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
        const std::string key = UnlockKeyFor(form.MissionFileName);
        // A newer file time alone could come from any other setting being saved, so the mission
        // must also have been won and its key must be present.
        if (!found && !ec && time != before.Time && outcome == "won" && !key.empty() &&
            IniReadString(path, "missions", key, kAbsent) != kAbsent)
            unlocked = cli::JsonString(key);
    }

    std::vector<std::string> errors;
    {
        const TFileSnapshot& before = Before[writeDir + "ERRORS.LOG"];
        const std::vector<std::string> old = Lines(before.Bytes.value_or(""));
        const std::vector<std::string> all = Lines(now(writeDir + "ERRORS.LOG").value_or(""));
        // Skips as many lines as the log had before, which holds as long as the log is only added
        // to: with 3 old lines and 5 now, the last two are reported.
        for (size_t i = old.size(); i < all.size(); ++i) errors.push_back(all[i]);
    }

    std::string out = "{\n";
    // The summary must bring its own comma and line end after its last member, because "messages"
    // follows directly.
    out += Session.SummaryJson(outcome);
    out += "  \"messages\": [";
    for (size_t i = 0; i < Messages.size(); ++i)
        out += std::string(i ? ", " : "") + "{\"frame\": " + std::to_string(Messages[i].first) +
               ", \"text\": " + cli::JsonString(Messages[i].second) + "}";
    out += "],\n";
    out += "  \"briefing\": " + cli::JsonCp932(backend.Translation.ShownLines(Session.Form().PanelModel.MissionMemoText)) + ",\n";
    out += "  \"player\": " + Session.PlayerJson() + ",\n";
    out += "  \"counts\": " + Session.CountsJson() + ",\n";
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
    for (size_t i = 0; i < backend.DialogsDev.MessageBoxes.size(); ++i)
        out += (i ? ", " : "") + cli::JsonCp932(backend.Translation.ShownLines(backend.DialogsDev.MessageBoxes[i]));
    out += "],\n";
    out += "  \"errors\": [";
    for (size_t i = 0; i < errors.size(); ++i) out += (i ? ", " : "") + cli::JsonCp932(errors[i]);
    out += "]";
    if (!recorded.empty()) out += ",\n  \"recorded\": " + recorded;
    out += "\n}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    // Flushed here so the JSON is out before RunReplay writes its note on the rules revision to
    // stderr.
    std::fflush(stdout);
}

}  // namespace

// Options and input are read in full before a session is built, so mistakes in them are reported
// without starting the game.
int main(int argc, char** argv)
{
    cli::UseBinaryStdout();
    cli::TOptionParser parser("movrak-sim", kUsage);
    const TOptions options = ParseOptions(parser, argc, argv);
    const std::vector<TCommand> commands = ReadInput(parser, options.Input);
    cli::TSessionSettings settings;
    std::string mission;
    // mission holds the replay's path when --replay is given, and the mission file's path
    // otherwise.
    if (!cli::ToGamePath(options.Dir.empty() ? cli::ExeFolder(argv[0]) : cli::AbsolutePath(options.Dir), settings.Dir) ||
        !cli::ToGamePath(cli::AbsolutePath(options.Replay.empty() ? options.Mission : options.Replay), mission)) {
        std::fprintf(stderr, "movrak-sim: a path holds characters that CP932 cannot express\n");
        return 1;
    }
    // Looking at the last byte is enough: in CP932 the second byte of a character is never '/'.
    if (settings.Dir.back() != '/') settings.Dir += '/';
    settings.Difficulty = options.Difficulty;
    settings.Seed = options.Seed;
    settings.Step = options.Step;
    settings.Language = options.Language;
    if (!options.Replay.empty()) {
        TReplay replay;
        try {
            // Loaded before there is a session, so the error text needs a translation object of
            // its own, set to the language asked for.
            replay = LoadReplay(mission);
        } catch (const std::exception& e) {
            TTranslation language;
            language.SetLanguage(options.Language);
            std::fprintf(stderr, "movrak-sim: %s\n", Cp932ToUtf8(language.ShownError(e)).c_str());
            return 1;
        }
        // settings.Mission stays empty here because the replay brings its own mission.
        TSimulation simulation(options, settings);
        return simulation.RunReplay(parser, std::move(replay));
    }
    settings.Mission = mission;
    TSimulation simulation(options, settings);
    return simulation.Run(parser, commands);
}

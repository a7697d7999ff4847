/*
 * Flies a mission four times without a window, once idle and once per difficulty with the
 * autopilot, and tells whether each run ended as it should. CheckMission sets up a scratch folder
 * with the game's data and the saved mission; Fly then plays one session in it to the end or to a
 * frame limit. Both seeds are fixed at 1 in every run.
 */
#include "MissionCheck.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "Level/Mission.h"
#include "Pilot.h"
#include "../session/Session.h"
#include "platform/Text.h"

namespace fs = std::filesystem;

namespace {

constexpr long kIdleFrames = 22500;      // six minutes at 16 ms
constexpr long kFlownFrames = 37500;     // ten minutes

TCheckRun Fly(const std::string& dir, const std::string& mission, int difficulty, bool pilot)
{
    static const char* const kNames[] = {"easy", "normal", "real"};
    TCheckRun run;
    run.What = pilot ? kNames[difficulty] : "idle";
    cli::TSessionSettings settings;
    settings.Dir = dir;
    settings.Mission = mission;
    settings.Difficulty = difficulty;
    settings.Seed = 1;
    cli::THeadlessSession session(settings);
    switch (session.Start()) {
    case cli::THeadlessSession::TStart::LoadFailed: run.Outcome = "load_failed"; return run;
    // A mission that does not start keeps Good false, even in the idle run, which passes on other
    // non-wins.
    case cli::THeadlessSession::TStart::NotStarted: run.Outcome = "running"; return run;
    case cli::THeadlessSession::TStart::Flying: break;
    }
    TPilotSettings how;
    how.Seed = 1;
    TPilot flier(session.Form(), how);
    bool held[256] = {};
    const long limit = pilot ? kFlownFrames : kIdleFrames;
    while (session.Frame() < limit && !session.Finished()) {
        if (pilot)
            SteerKeys(session.InMission() ? flier.Decide(session.Frame()) : TControls{}, held, [&](int key, bool down) {
                if (down) session.KeyDown(key);
                else session.KeyUp(key);
            });
        if (!session.RunFrame()) break;
    }
    run.Outcome = session.Outcome();
    run.Score = session.Form().Score;
    run.Frames = session.MissionFrames();
    // An idle run that is still "running" at the frame limit counts as good; a flown one does not.
    run.Good = pilot ? run.Outcome == "won" : run.Outcome != "won";
    return run;
}

}  // namespace

std::vector<TCheckRun> CheckMission(const MissionRecord& record, const std::string& gameDir, std::string& error)
{
    std::vector<TCheckRun> runs;
    std::error_code ec;
    const fs::path scratch = fs::temp_directory_path() / ("movrak-check-" + std::to_string(::getpid()));
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch, ec);
    for (const char* f : {"img.dat", "mapimg.dat", "tair.mis"}) {
        const fs::path from = fs::path(std::u8string(gameDir.begin(), gameDir.end())) / f;
        fs::create_symlink(from, scratch / f, ec);
        // The copy is tried only when linking failed, and its success clears ec, so the next test
        // means that both failed.
        if (ec) fs::copy_file(from, scratch / f, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            error = "cannot prepare the check: " + ec.message();
            fs::remove_all(scratch, ec);
            return runs;
        }
    }
    const std::string mission = (scratch / "check.mis").string();
    SaveMission(record, mission);
    std::string dir = Utf8ToCp932(scratch.string()) + "/";
    const std::string missionPath = Utf8ToCp932(mission);
    // The idle run comes first in the result, flown at difficulty 1, then easy, normal and real.
    runs.push_back(Fly(dir, missionPath, 1, false));
    for (int d = 0; d < 3; ++d) runs.push_back(Fly(dir, missionPath, d, true));
    fs::remove_all(scratch, ec);
    return runs;
}

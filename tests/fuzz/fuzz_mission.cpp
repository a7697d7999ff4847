// Any mission file, as a player opens it from the menu: loaded, briefed, flown for a few hundred
// frames on the headless back end, then aborted, back to the briefing. One program runs input
// after input as a player plays mission after mission.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "../../tools/session/Session.h"
#include "DDUtls/DDUtls.h"
#include "FuzzSupport.h"
#include "Level/Mission.h"

namespace {

constexpr int kMissionFrames = 500;
constexpr int kMaxFramesToTheBriefing = 2000;   // the end text, its fade and a slow abort
constexpr int kWeaponEvery = 40;   // frames between a rocket and a bomb
const char kExternalMissionItem[] = "N10";

class TMissionRunner {
public:
    TMissionRunner() : Dir(fuzz::ScratchDir() + "game/")
    {
        std::filesystem::create_directories(Dir);
        for (const char* file : {"img.dat", "mapimg.dat", "tair.mis", "1.mis"})
            std::filesystem::copy_file(std::string(MOVRAK_GAME_DIR) + "/" + file, Dir + file,
                                       std::filesystem::copy_options::overwrite_existing);
        Open();
    }

    void Run(std::string_view bytes)
    {
        if (Session->Stopped()) Open();
        const std::string path = Dir + "fuzz.mis";
        fuzz::WriteFile(path, bytes);
        SetRandSeed(0);
        THeadlessBackend& backend = Session->Backend();
        TMainForm& form = Session->Form();
        backend.DialogsDev.MessageBoxes.clear();
        backend.DialogsDev.OpenAnswers.push_back(path);
        backend.ClickMenu(kExternalMissionItem);
        // A file that does not load leaves the previous mission in the briefing: nothing to fly.
        const bool loaded = backend.DialogsDev.MessageBoxes.empty() && form.MissionFileName == path;
        if (loaded && form.Scene == scBriefing) backend.ClickButton(form.PanelModel.SpeedButton1);
        int flown = 0;
        for (; flown < kMissionFrames && form.Scene == scMission && !Session->Stopped(); ++flown) {
            Fly(flown);
            if (!Session->RunFrame()) break;
        }
        Session->KeyUp(vkSpace);
        if (std::getenv("MOVRAK_FUZZ_VERBOSE")) std::fprintf(stderr, "loaded %d, flew %d frames\n", loaded, flown);
        BackToTheBriefing();
        Forget();
    }

private:
    // A fixed flight for every mission: guns held, a rocket and a bomb now and then, the wingmen
    // called, a turn each way.
    void Fly(int frame)
    {
        struct TPress { int Frame, Key; bool Down; };
        static const TPress kPlan[] = {{0, vkSpace, true}, {20, vkF, true}, {21, vkF, false},
                                       {100, vkLeft, true}, {160, vkLeft, false}, {300, vkRight, true},
                                       {360, vkRight, false}};
        for (const TPress& p : kPlan) {
            if (p.Frame != frame) continue;
            if (p.Down) Session->KeyDown(p.Key);
            else Session->KeyUp(p.Key);
        }
        if (frame % kWeaponEvery == kWeaponEvery / 2) {
            for (int key : {vkV, vkB}) {
                Session->KeyDown(key);
                Session->KeyUp(key);
            }
        }
    }

    void Open()
    {
        cli::TSessionSettings settings;
        settings.Dir = Dir;
        settings.Mission = Dir + "tair.mis";
        settings.Difficulty = 1;
        Session.reset();
        Session = std::make_unique<cli::THeadlessSession>(settings);
        fuzz::Check(Session->Start() == cli::THeadlessSession::TStart::Flying, "the game's own mission does not start");
        BackToTheBriefing();
        Forget();
    }

    void BackToTheBriefing()
    {
        TMainForm& form = Session->Form();
        if (form.Scene == scMission) {
            Session->KeyDown(vkEsc);
            Session->KeyUp(vkEsc);
        }
        for (int f = 0; f < kMaxFramesToTheBriefing && form.Scene != scBriefing && !Session->Stopped(); ++f)
            if (!Session->RunFrame()) break;
        fuzz::Check(Session->Stopped() || form.Scene == scBriefing, "the game did not come back to the briefing");
    }

    // The headless devices keep what they were asked; a long run must not grow with it.
    void Forget()
    {
        THeadlessBackend& backend = Session->Backend();
        backend.WavesDev.Plays.clear();
        backend.DialogsDev.MessageBoxes.clear();
        backend.DialogsDev.OpenRequests.clear();
        backend.ShellDev.OpenedFiles.clear();
        backend.ShellDev.OpenedURLs.clear();
        std::error_code ec;
        std::filesystem::remove(Dir + "ERRORS.LOG", ec);
    }

    std::string Dir;
    std::unique_ptr<cli::THeadlessSession> Session;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TMissionRunner runner;
    runner.Run(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

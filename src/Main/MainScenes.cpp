// The scene machine, the frame loop, the briefing and the blocking fade.
#include <memory>

#include "Level/Mission.h"
#include "Main/MainForm.h"
#include "Main/MainTexts.h"
#include "SpriteClasses/Player.h"

void TMainForm::StartScene(uint8_t n)
{
    if (Scene == scMission) MissionSceneEnds(n);
    EndScene();
    Scene = n;
    switch (n) {
    case scStart:
        Advents.AdventIndex = 0;
        SceneFrame = 0;
        Advents.ResetAdvents(-2);
        break;
    case scBriefing: StartBriefingScene(); break;
    case scMission: StartMainScene(); break;
    case scSuccess: StartEndTextScene(-777); break;
    case scFailure: StartEndTextScene(-888); break;
    default: break;
    }
}

void TMainForm::EndScene()
{
    if (Scene == scNone) return;
    SpriteEngine.Clear();
    if (Scene == scMission) {
        ControlsActive = false;
        // The engine has freed them with everything else.
        PlayerSprite = nullptr;
        CameraSprite = nullptr;
    }
}

void TMainForm::DXTimerTimer(int32_t lagCount) { RunFrame(lagCount, nullptr); }

void TMainForm::RunFrame(int32_t lagCount, const uint64_t* replayedStates)
{
    if (!DXDraw.CanDraw()) return;
    // An error ends this frame where it happened; it is logged and the next frame runs.
    try {
        if (replayedStates)
            DXInput.UpdateStates(*replayedStates);
        else
            DXInput.Update(Backend.RawInput());
        if (Scene == scMission) Replays.Recorder.Frame(uint32_t(lagCount), DXInput.RawStates());
        if (ControlsActive) MapInputToPlayer();
        MoveCount = FixedTimeStep ? 16 : lagCount;
        TargetBackBuffer();
        switch (Scene) {
        case scStart:
        case scBriefing:
        case scSuccess:
        case scFailure: CommonFrame(); break;
        case scMission: MainSceneFrame(); break;
        default: break;
        }
        if (NextScene != scNone) {
            const uint8_t next = NextScene;
            NextScene = scNone;     // cleared first, so a failing start handler is not retried every frame
            StartScene(next);
        }
        if (replayedStates) DrawPlaybackBar();
        DXDraw.Flip();
    } catch (const std::exception& e) {
        LogError(e);
    }
}

void TMainForm::CommonFrame()
{
    SpriteEngine.Move(MoveCount);
    SpriteEngine.Dead();
    Advents.ReleaseAdvents(SpriteEngine, SceneFrame);
    DXDraw.BackBuffer().Fill(0);
    if (NextScene == scNone) {
        TargetBackBuffer();
        SpriteEngine.Draw();
    }
    switch (Scene) {
    case scStart: StartScene(scBriefing); break;
    case scSuccess:
    case scFailure: EndTextSceneFrame(); break;
    default: break;
    }
    ++SceneFrame;
}

void TMainForm::StartBriefingScene()
{
    Advents.AdventIndex = 0;
    SceneFrame = 0;
    Advents.ResetAdvents(-2);

    auto record = std::make_unique<MissionRecord>();
    if (!LoadMission(MissionFileName, *record, &Backend.Dialogs())) {
        // The box has been shown; the briefing is not built from the failed record: the program ends.
        Backend.Terminate();
        return;
    }
    MarkCurrentMission();

    UnscrambleText(record->ReservedText);
    UnscrambleText(record->BriefingText);
    UnscrambleText(record->BriefingImageName);
    PanelModel.MissionMemoText = BlockText(record->BriefingText);
    ++PanelModel.MissionMemoVersion;   // mended: a new briefing is read from its top

    BriefingImageName = BlockText(record->BriefingImageName);
    BriefingLabels.clear();
    for (const TMapLabel& label : record->MapLabels)
        if (std::optional<TBriefingLabel> drawn = BriefingLabelOf(label)) BriefingLabels.push_back(std::move(*drawn));
    DrawBriefingPicture();

    PanelModel.Visible = true;
    SetFullScreen(false);
}

// The briefing picture with its labels in the player's language (drawn again when it changes).
void TMainForm::DrawBriefingPicture()
{
    PanelModel.PaintBoxPicture = BriefingPictureFor(DXMenuMapImageList, BriefingImageName, Backend.Translation).Picture;
    PanelModel.PaintBoxPicture.SetTextRenderer(&DXDraw.Text());
    PanelModel.PaintBoxPalette = DXMenuMapImageList.Palette();
    WriteBriefingLabels(PanelModel.PaintBoxPicture, PanelModel.PaintBoxPalette, BriefingLabels, Backend.Translation);
    ++PanelModel.PaintBoxVersion;
}

void TMainForm::StartEndTextScene(int32_t adventCode)
{
    // Text sprites are placed in screen pixels.
    SpriteEngine.X = 0;
    SpriteEngine.Y = 0;
    Advents.AdventIndex = 0;
    SceneFrame = 0;
    Advents.ResetAdvents(adventCode);
    AddEndTextScores(adventCode == -777);
}

void TMainForm::EndTextSceneFrame()
{
    // Tested before the frame count goes up, so the fade begins in the 82nd frame.
    if (SceneFrame > 80) {
        FadeScreen({0, 0, 0}, 1000);
        Backend.Clock().Sleep(200);
        try {
            StartScene(scBriefing);
        } catch (...) {
            // mended: a briefing that cannot be built (a mission file of random bytes names no
            // picture) still brings back the panel, the menu and the window after the mission,
            // instead of a black full screen; the error is logged as before.
            PanelModel.Visible = true;
            SetFullScreen(false);
            throw;
        }
    }
}

void TMainForm::SpeedButton1Click()
{
    Backend.Clock().Sleep(100);
    StartScene(scMission);
}

void TMainForm::DXDrawInitialize() { DXTimer.SetEnabled(true); }

void TMainForm::DXDrawFinalize() { DXTimer.SetEnabled(false); }

void TMainForm::FadeScreen(TRGB color, int32_t milliseconds)
{
    if (!DXDraw.Initialized()) return;
    const uint8_t fillIndex = DXDraw.NearestIndex(color);
    bool faded = false;
    TClock& clock = Backend.Clock();
    if (DXDraw.IsFullScreenNow() && DXDraw.BitCount() <= 8) {
        const uint32_t start = clock.GetTickCount();
        const TPalette& source = DXDraw.DefaultPalette();
        TPalette& current = DXDraw.CurrentPalette();
        for (;;) {
            const uint32_t elapsed = clock.GetTickCount() - start;
            if (milliseconds <= 0 || elapsed >= static_cast<uint32_t>(milliseconds)) break;
            const int32_t t = static_cast<int32_t>(static_cast<double>(elapsed) / milliseconds * 255.0);
            for (int i = 0; i < 256; ++i) current.Entries[i] = BlendColor(color, source.Entries[i], t);
            DXDraw.UpdatePalette();
            faded = true;
            clock.Sleep(10);   // a palette step every 10 ms instead of a busy loop
        }
    } else {
        clock.Sleep(static_cast<uint32_t>(milliseconds > 0 ? milliseconds : 0));
    }
    // Both pages of the flipping display become plain.
    for (int i = 0; i < 4; ++i) {
        DXDraw.BackBuffer().Fill(fillIndex);
        DXDraw.Flip();
    }
    if (faded) {
        DXDraw.CurrentPalette() = DXDraw.DefaultPalette();
        DXDraw.UpdatePalette();
    }
    DXDraw.BackBuffer().Fill(fillIndex);
    DXDraw.Flip();
    TargetBackBuffer();
}

TPaletteEntry TMainForm::BlendColor(TRGB target, TPaletteEntry entry, int32_t t)
{
    auto mix = [t](uint8_t to, uint8_t from) {
        return static_cast<uint8_t>(from + (static_cast<int32_t>(to) - from) * t / 256);
    };
    return TPaletteEntry{mix(target.R, entry.R), mix(target.G, entry.G), mix(target.B, entry.B), 0};
}

// The main form's construction: components wired together, menus, the briefing panel and the
// dialog filter. Nothing here touches a file; FormCreate does the start-up proper.
#include "Main/MainForm.h"

#include "DDUtls/DDUtls.h"
#include "IniUnit/IniUnit.h"
#include "Main/MainTexts.h"
#include "platform/Cp932.h"
#include "SpriteClasses/Player.h"

TMainForm::TMainForm(TBackend& backend)
    : Backend(backend), DXDraw(backend.Display()), DXWaveList(backend.Waves())
{
    ExeDir = Backend.ExeDir();
    WriteDir = ExeDir;                 // FormCreate checks that it is writable
    SetIniBaseDir(ExeDir);

    // The engine draws on whichever page is the back buffer now: Flip swaps the pages, so every
    // frame (and every draw outside a frame) points the engine at the current back buffer first.
    SpriteEngine.SetSurface(&DXDraw.BackBuffer());
    SpriteEngine.SetImages(&ImageList);
    SpriteEngine.SetOwner(this);

    BuildMenus();

    PanelModel.Visible = true;
    PanelModel.MissionMemoText.clear();
    PanelModel.MsgMemoText = HelpText();
    PanelModel.SpeedButton1.Caption = MainTexts().StartButton;
    PanelModel.SpeedButton1.Hint = MainTexts().StartButtonHint;
    PanelModel.SpeedButton1.Place = Bounds(192, 448, 449, 33);
    PanelModel.SpeedButton1.OnClick = [this] { Guarded([this] { SpeedButton1Click(); }); };
    PanelModel.Open.Caption = MainTexts().OpenButton;
    PanelModel.Open.Hint = MainTexts().OpenButtonHint;
    PanelModel.Open.Place = Bounds(0, 448, 193, 33);
    PanelModel.Open.OnClick = [this] { Guarded([this] { OpenClick(); }); };

    OpenDialog.Filter = MainTexts().MissionFilter;
    OpenDialog.FilterIndex = 1;
    MusicDialog.Filter = MainTexts().MusicFilter;
    MusicDialog.FilterIndex = 1;
    ReplayDialog.Filter = Sjis(u8"雲翼記リプレイ|*.mvr");
    ReplayDialog.FilterIndex = 1;

    DXTimer.SetClock(&Backend.Clock());
    DXTimer.SetInterval(0);
    DXTimer.SetEnabled(false);         // enabled when the surface is initialised
    DXTimer.OnTimer = [this](int32_t lagCount) { DXTimerTimer(lagCount); };
    DXTimer.OnActivate = [this] { DXTimerActivate(); };
    DXTimer.OnDeactivate = [this] { DXTimerDeactivate(); };

    DXDraw.OnInitialize = [this] { DXDrawInitialize(); };
    DXDraw.OnFinalize = [this] { DXDrawFinalize(); };

    Backend.Window().SetCaption(ShownText(MainTexts().FormCaption));
}

TMainForm::~TMainForm()
{
    // The sprites go before the components they draw with; the globals must not outlive them.
    SpriteEngine.Clear();
    if (PlayerSprite || CameraSprite) {
        PlayerSprite = nullptr;
        CameraSprite = nullptr;
        ControlsActive = false;
    }
    SetRandomizeClock(nullptr);    // the generator must not call into a freed back end
    DXDraw.OnInitialize = nullptr;
    DXDraw.OnFinalize = nullptr;
    DXTimer.OnTimer = nullptr;
    DXTimer.OnActivate = nullptr;
    DXTimer.OnDeactivate = nullptr;
}

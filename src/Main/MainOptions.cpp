// The player's options as the form keeps and applies them; the briefing's take-off keys; the
// mark on the current mission.
#include "IniUnit/IniUnit.h"
#include "Main/MainForm.h"
#include "Main/MainTexts.h"
#include "platform/Cp932.h"
#include "platform/VirtualKeys.h"

namespace {

constexpr int kPadA = 1, kPadStart = 8;

// The mission items of the game menu and their files.
struct TMissionItem {
    const char* Name;
    const char* File;
};
constexpr TMissionItem kMissionItems[] = {
    {"N7", "tair.mis"}, {"N8", "tgnd.mis"}, {"Load1", "1.mis"}, {"Load2", "2.mis"},
    {"Load3", "3.mis"}, {"Load4", "4.mis"}, {"Load5", "5.mis"},
};

}  // namespace

void TMainForm::LoadOptions()
{
    Options = ReadOptions(WritePath("movrak.ini"), Backend.SystemLanguage());
    Backend.KeyBindings = Options.KeyMap();
    Backend.ApplyOptions(Options.Platform());
    ApplyLanguage();
}

void TMainForm::ApplyLanguage()
{
    const uint32_t before = Backend.Translation.Generation();
    Backend.Translation.SetLanguage(Options.Language);
    if (Backend.Translation.Generation() == before) return;
    Backend.Window().SetCaption(ShownText(MainTexts().Title));
    if (Scene == scBriefing && PanelModel.Visible) DrawBriefingPicture();
    // The texts these windows make with numbers and bindings are made again.
    if (TControl* scale = OptionsWindow.Find("WindowScale")) ShowWindowScaleItems(*scale);
    if (HelpWindow.Visible) OpenHelpWindow();
}

void TMainForm::ChangeOptions(const TGameOptions& next)
{
    const TGameOptions before = Options;
    Options = next;
    Backend.KeyBindings = Options.KeyMap();
    Backend.ApplyOptions(Options.Platform());
    if (before.Music && !Options.Music) Backend.Music().Stop();
    if (!before.Music && Options.Music) PlayKeptMusic();
    ApplyLanguage();
    WriteOptions(WritePath("movrak.ini"), Options, &before);
}

// Only fresh presses take off: a key still held from before (or its auto-repeat) does not.
bool TMainForm::BriefingKey(int key, TShiftState shift, bool down)
{
    if (key <= 0 || key >= 256) return false;
    const bool fresh = down && !KeysDown[key];
    KeysDown[key] = down;
    if (!fresh || shift.Alt || shift.Ctrl || (key != vkEnter && key != vkSpace)) return false;
    if (Scene != scBriefing || !PanelModel.Visible) return false;
    SpeedButton1Click();
    return true;
}

void TMainForm::FormPadButton(int button, bool down)
{
    Guarded([&] {
        if (down && (button == kPadA || button == kPadStart) && Scene == scBriefing && PanelModel.Visible) SpeedButton1Click();
    });
}

void TMainForm::MarkCurrentMission()
{
    for (const TMissionItem& m : kMissionItems)
        if (TMenuItem* item = MainMenu1.FindItem(m.Name)) item->Checked = ReadPath(m.File) == MissionFileName;
}

// The window's front end asks 作戦中止？ before it hands Esc on, in a mission and with the option on.
const TQuestion* TMainForm::EscQuestion()
{
    if (Scene != scMission || !Options.ConfirmAbort || Playing()) return nullptr;
    if (AbortQuestion.Text.empty()) AbortQuestion = TQuestion{Sjis(u8"作戦中止？"), Sjis(u8"はい"), Sjis(u8"いいえ")};
    return &AbortQuestion;
}

void TMainForm::ChooseMusic(const std::string& cp932Path, const std::string& utf8Path)
{
    const bool played = !cp932Path.empty() ? Backend.Music().PlayLooped(cp932Path) : Backend.Music().PlayLoopedUtf8(utf8Path);
    if (!played) {
        const std::string shown = !cp932Path.empty() ? cp932Path : Utf8ToCp932(utf8Path);
        Backend.Dialogs().MessageBox(ShownText(MainTexts().MusicNotPlayable) + shown, MainTexts().Title);
        return;
    }
    TGameOptions next = Options;
    if (!cp932Path.empty()) {
        MusicFileName = cp932Path;
        IniWriteString(WritePath("movrak.ini"), "GAME", "BGM", cp932Path);
        next.BgmUtf8.clear();
    } else {
        next.BgmUtf8 = utf8Path;
    }
    ChangeOptions(next);
}

bool TMainForm::PlayKeptMusic()
{
    if (!Options.BgmUtf8.empty()) return Backend.Music().PlayLoopedUtf8(Options.BgmUtf8);
    return !MusicFileName.empty() && Backend.Music().PlayLooped(MusicFileName);
}

// At start-up: the music of the last run (with the music off it is only remembered).
void TMainForm::StartMusic()
{
    const std::string music = IniReadString(WritePath("movrak.ini"), "GAME", "BGM", "");
    if (!Options.BgmUtf8.empty()) {
        MusicFileName = music;
        if (Options.Music) PlayKeptMusic();
        return;
    }
    if (!music.empty() && (!Options.Music || Backend.Music().PlayLooped(music))) MusicFileName = music;
}

void TMainForm::ScreenText(TSurface& canvas, int x, int y, std::string_view cp932, const TFontSpec& font)
{
    if (Options.TextOutline) canvas.TextOutOutlined(x, y, cp932, font, ColorWhite, ColorBlack);
    else canvas.TextOut(x, y, cp932, font, ColorWhite);
}

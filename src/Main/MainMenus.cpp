// The menu bar, mission selection, the script compile item and the other menu commands.
#include <filesystem>
#include <fstream>
#include <memory>

#include "IniUnit/IniUnit.h"
#include "Level/Compiler.h"
#include "Level/Mission.h"
#include "Main/MainForm.h"
#include "Main/MainRules.h"
#include "Main/MainTexts.h"
#include "Main/WindowTexts.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/VirtualKeys.h"

namespace {

// The maker's web page when movrak.ini names none (GAME, WEB_URL).
const char kDefaultWebUrl[] = "https://movrak.example.org/";

bool IsWebAddress(const std::string& url)
{
    const std::string upper = AsciiUpper(url);
    return upper.rfind("HTTP://", 0) == 0 || upper.rfind("HTTPS://", 0) == 0;
}

}  // namespace

void TMainForm::BuildMenus()
{
    const TMainTexts& t = MainTexts();
    auto handler = [this](void (TMainForm::*method)()) {
        return [this, method] { Guarded([this, method] { (this->*method)(); }); };
    };
    auto select = [this](const char* file) {
        return [this, file] { Guarded([this, file] { SelectMission(file); }); };
    };

    TMenuItem& game = MainMenu1.Add("MenuFile", t.MenuGame);
    game.OnOpen = handler(&TMainForm::MenuFileClick);
    MenuFile = &game;
    game.Add("N7", t.N7).OnClick = select("tair.mis");
    game.Add("N8", t.N8).OnClick = select("tgnd.mis");
    game.Add("N6", "-");
    static const char* const loadFiles[5] = {"1.mis", "2.mis", "3.mis", "4.mis", "5.mis"};
    for (int i = 0; i < 5; ++i) {
        TMenuItem& load = game.Add("Load" + std::to_string(i + 1), t.Load[i]);
        load.OnClick = select(loadFiles[i]);
        LoadItems[i] = &load;
    }
    game.Add("N9", "-");
    game.Add("N10", t.N10).OnClick = handler(&TMainForm::N10Click);
    game.Add("N18", t.N18).OnClick = handler(&TMainForm::N18Click);
    // The mission editor is a program of its own beside the game (none in a browser).
    TMenuItem& editor = game.Add("MissionEditor", t.Editor);
    editor.OnClick = handler(&TMainForm::MissionEditorClick);
    editor.Visible = Backend.Shell().CanStartPrograms();
    game.Add("N15", "-");
    game.Add("N16", t.N16).OnClick = handler(&TMainForm::N16Click);
    game.Add("ReplayList", Sjis(u8"リプレイを見る…")).OnClick = handler(&TMainForm::OpenReplayWindow);
    game.Add("N5", "-");
    TMenuItem& pause = game.Add("GamePause", "Pause");
    pause.Visible = false;
    pause.OnClick = handler(&TMainForm::GamePauseClick);
    GamePause = &pause;
    TMenuItem& exitItem = game.Add("EXit1", t.Exit);
    exitItem.ShortCutText = "Ctrl+Q";
    exitItem.ShortCutKey = vkQ;
    exitItem.ShortCutCtrl = true;
    exitItem.OnClick = handler(&TMainForm::EXit1Click);

    TMenuItem& options = MainMenu1.Add("N1", t.Options);
    TMenuItem& ground = options.Add("OptionDrawBgd", t.DrawGround);
    ground.Checked = true;
    ground.ShortCutText = "F2";
    ground.ShortCutKey = vkF2;
    ground.OnClick = handler(&TMainForm::OptionDrawBgdClick);
    OptionDrawBgd = &ground;
    TMenuItem& difficulty = options.Add("N4", t.DifficultyMenu);
    const std::string* captions[3] = {&t.Easy, &t.Normal, &t.Real};
    static const char* const names[3] = {"diff_easy", "diff_normal", "diff_real"};
    for (int i = 0; i < 3; ++i) {
        TMenuItem& item = difficulty.Add(names[i], *captions[i]);
        item.RadioItem = true;
        item.GroupIndex = 1;
        item.Checked = (i == 1);     // marked until the settings are read
        const uint8_t d = static_cast<uint8_t>(i);
        item.OnClick = [this, d] { Guarded([this, d] { SetDifficulty(d); }); };
        DiffItems[i] = &item;
    }

    TMenuItem& web = MainMenu1.Add("WEB1", "WEB");
    web.Add("WEB2", "WEB").OnClick = handler(&TMainForm::WEB2Click);
    AddPlayerMenus();

    for (auto& title : MainMenu1.Items) RecordMenuChoices(*title);
}

void TMainForm::MenuFileClick()
{
    for (int n = 2; n <= 5; ++n) {
        const std::string stored = IniReadString(WritePath("movrak.ini"), "missions", std::to_string(n), "0");
        LoadItems[n - 1]->Enabled = stored == std::to_string(kMissionUnlock[n - 2]);
    }
}

void TMainForm::SelectMission(const std::string& fileName)
{
    MissionFileName = ReadPath(fileName);
    Backend.Clock().Sleep(100);
    StartScene(scBriefing);
}

void TMainForm::N10Click()
{
    OpenDialog.FileName.clear();
    OpenDialog.FilterIndex = 1;
    if (!Backend.Dialogs().ExecuteOpen(OpenDialog)) return;
    MissionFileName = OpenDialog.FileName;
    Backend.Clock().Sleep(100);
    StartScene(scBriefing);
}

void TMainForm::N18Click()
{
    OpenDialog.FileName.clear();
    OpenDialog.FilterIndex = 2;
    if (!Backend.Dialogs().ExecuteOpen(OpenDialog)) return;
    const std::string script = OpenDialog.FileName;
    const std::string target = MissionTargetPath(script);
    // Our choice: a failed compile or save is logged and shown, and changes nothing else.
    TCompileReport report;
    try {
        if (!CompileScriptToMission(script, target, &Backend.Dialogs(), report)) {
            // The load of "1.mis" has shown its message already.
            LogException(ShownMessage(LoadFailure(ReadPath("1.mis"))));
            return;
        }
    } catch (const std::exception& e) {
        LogError(e);
        Backend.Dialogs().MessageBox(Backend.Translation.ShownError(e), MainTexts().Title);
        return;
    }
    std::string text = ShownText(MainTexts().MissionCreatedHead) + target + ShownText(MainTexts().MissionCreatedTail) + "\r\n" +
                       ShownMessage(ScriptEncodingNote(report));
    for (const TMessage& warning : report.Warnings) text += "\r\n" + ShownMessage(warning);
    Backend.Dialogs().MessageBox(text, MainTexts().Title);
}

void TMainForm::N16Click()
{
    // The log in a window of the game, with a button that hands the file to the desktop's editor.
    // mended: a missing log is not created; the window says that nothing has been recorded yet
    OpenScoreWindow();
}

void TMainForm::EXit1Click() { Backend.Window().Close(); }

void TMainForm::OptionDrawBgdClick() { OptionDrawBgd->Checked = !OptionDrawBgd->Checked; }

void TMainForm::SetDifficulty(uint8_t d)
{
    Difficulty = d;
    ShowDifficulty();
    // The form's end writes the choice; a page can end without it.
    if (Backend.EndsWithoutClose()) IniWriteInteger(WritePath("movrak.ini"), "GAME", "DIFFICULTY", Difficulty);
}

void TMainForm::WEB2Click()
{
    const std::string url = IniReadString(WritePath("movrak.ini"), "GAME", "WEB_URL", kDefaultWebUrl);
    if (!IsWebAddress(url)) return;
    Backend.Shell().OpenURLReported(url, [this, url](bool opened) {
        if (!opened) Backend.Dialogs().MessageBox(ShownText(WindowTexts().BrowserFailed) + url, MainTexts().Title);
    });
}

// No CD player: the player picks a music file, which plays looped and again at the next start.
void TMainForm::OpenClick()
{
    MusicDialog.FileName.clear();
    MusicDialog.FilterIndex = 1;
    MusicDialog.AnyFileName = true;   // a music file may have any name (é, ♫)
    if (!Backend.Dialogs().ExecuteOpen(MusicDialog)) return;
    ChooseMusic(MusicDialog.FileName, MusicDialog.FileNameUtf8);
}

// The editor opens the mission being briefed (its script when one lies beside it).
void TMainForm::MissionEditorClick()
{
    const std::string program = ExeDir + "movrak-edit";
    // The editor speaks the player's language.
    std::vector<std::string> arguments = {"--lang", Backend.Translation.Language()};
    if (!MissionFileName.empty()) {
        std::string script = MissionFileName;
        const size_t dot = script.find_last_of('.');
        if (dot != std::string::npos) script.replace(dot, std::string::npos, ".msr");
        std::error_code ec;
        arguments.push_back(std::filesystem::exists(NativePath(script), ec) ? script : MissionFileName);
    }
    if (!Backend.Shell().StartProgram(program, arguments))
        Backend.Dialogs().MessageBox(ShownText(MainTexts().EditorFailed) + program, MainTexts().Title);
}

// スコア記録表示: the score log newest first, and the file handed to the desktop's editor; the
// score and the best score on the end text.
#include <filesystem>

#include "Main/MainForm.h"
#include "Main/MainRules.h"
#include "Main/MainTexts.h"
#include "Main/ScoreLog.h"
#include "Main/WindowTexts.h"
#include "platform/Cp932.h"
#include "platform/Text.h"

namespace {

using TKind = TControl::TKind;

// The title of a built-in mission by its file name, empty for any other file.
std::string MissionTitle(const std::string& upperFile)
{
    const TMainTexts& t = MainTexts();
    if (upperFile == "TAIR.MIS") return t.N7;
    if (upperFile == "TGND.MIS") return t.N8;
    for (int i = 0; i < 5; ++i)
        if (upperFile == std::to_string(i + 1) + ".MIS") return t.Load[i];
    return {};
}

}  // namespace

void TMainForm::OpenScoreWindow()
{
    TFormWindow& w = ScoreWindow;
    const std::string path = WritePath("scores.log");
    w.Name = "Scores";
    w.Caption = WindowTexts().ScoreCaption;
    w.Width = 560;
    w.Height = 400;
    w.Controls.clear();
    ++w.Version;
    std::error_code ec;
    const bool exists = std::filesystem::exists(NativePath(path), ec);
    const std::vector<TScoreEntry> entries = exists ? ReadScoreLog(path) : std::vector<TScoreEntry>{};
    if (entries.empty()) {
        w.Add(TKind::Text, "NoScore", WindowTexts().NoScoreYet);
    } else {
        TControl& table = w.Add(TKind::Table, "ScoreTable", "");
        table.Items = {Sjis(u8"日付"), Sjis(u8"ミッション"), Sjis(u8"ファイル"), Sjis(u8"スコア")};
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            table.Rows.push_back({it->When, MissionTitle(AsciiUpper(it->File)), it->File, std::to_string(it->Score)});
    }
    w.Add(TKind::Text, "ScorePath", ShownText(Sjis(u8"ファイル：")) + path);
    w.Add(TKind::Separator, "End", "");
    // Notepad's stand-in is the desktop's editor for the file.
    // A browser hands the file out as a download instead.
    TControl& edit = w.Add(TKind::Button, "OpenInEditor",
                           Backend.Shell().OffersDownloads() ? Sjis(u8"ダウンロード") : Sjis(u8"エディタで開く"));
    edit.Enabled = exists;
    edit.OnChange = [this, path] {
        Guarded([this, path] {
            Backend.Shell().OpenFileReported(path, [this, path](bool opened) {
                if (!opened)
                    Backend.Dialogs().MessageBox(ShownText(WindowTexts().OpenerFailed) + path, MainTexts().Title);
            });
        });
    };
    TControl& close = w.Add(TKind::Button, "CloseScores", Sjis(u8"閉じる"));
    close.SameLine = true;
    close.OnChange = [this] { ScoreWindow.Close(); };
    w.Visible = true;
}

// The score, and on success the best score recorded and whether this is a new one, under the end text.
void TMainForm::AddEndTextScores(bool success)
{
    constexpr int32_t kX = 200, kScoreY = 140, kBestY = 170;
    Advents.AddAdvent(1, CreateMojiSprite, kX, kScoreY, ShownText(Sjis(u8"スコア：")) + std::to_string(Score), -1);
    if (!success || !Options.ShowBestScore) return;
    const int best = PreviousBest && *PreviousBest > Score ? *PreviousBest : Score;
    std::string line = ShownText(Sjis(u8"最高スコア：")) + std::to_string(best);
    if (!PreviousBest || Score > *PreviousBest) line += ShownText(Sjis(u8"　新記録！"));
    Advents.AddAdvent(1, CreateMojiSprite, kX, kBestY, line, -1);
}

// Before the success is appended: the best the log holds for this mission so far.
void TMainForm::NoteBestBeforeSuccess()
{
    PreviousBest = BestScore(ReadScoreLog(WritePath("scores.log")), UpperFileName(MissionFileName));
}

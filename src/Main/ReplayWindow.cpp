// ゲーム > リプレイを見る…: the recorded missions newest first, each played back in the window;
// a replay file from anywhere through the open dialog. In a browser each replay is offered as a
// download, and a file the player picks is added to the list (the page keeps nothing else).
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "Main/MainForm.h"
#include "Main/MainTexts.h"
#include "Replay/ReplayFile.h"
#include "platform/Cp932.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace {

namespace fs = std::filesystem;
using TKind = TControl::TKind;

std::string OutcomeText(TReplayOutcome o)
{
    switch (o) {
    case TReplayOutcome::Won: return Sjis(u8"成功");
    case TReplayOutcome::Failed: return Sjis(u8"失敗");
    case TReplayOutcome::Aborted: return Sjis(u8"中止");
    case TReplayOutcome::Running: break;
    }
    return Sjis(u8"途中");
}

std::string DifficultyText(uint8_t d)
{
    static const char8_t* const kNames[] = {u8"イージー", u8"ノーマル", u8"リアル"};
    return Sjis(kNames[std::min<int>(d, 2)]);
}

std::string Length(uint64_t ms)
{
    const uint64_t s = ms / 1000;
    return std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
}

}  // namespace

// The replays in the folder, newest first (a damaged file is listed as such, so it can be seen).
std::vector<TMainForm::TReplayListEntry> TMainForm::ListReplays() const
{
    std::vector<TReplayListEntry> list;
    std::error_code ec;
    const fs::path folder = FileNameToUtf8(ReplayFolder());
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".mvr") continue;
        TReplayListEntry e;
        const std::u8string u8 = it->path().u8string();
        e.Path = FileNameForGame(std::string(u8.begin(), u8.end()));
        e.Time = it->last_write_time(ec).time_since_epoch().count();
        try {
            e.Info = LoadReplayInfo(e.Path);
            e.Readable = true;
        } catch (const std::exception&) {
            e.Readable = false;
        }
        list.push_back(std::move(e));
    }
    std::sort(list.begin(), list.end(), [](const TReplayListEntry& a, const TReplayListEntry& b) {
        if (a.Info.Recorded != b.Info.Recorded) return a.Info.Recorded > b.Info.Recorded;
        return a.Time > b.Time;
    });
    return list;
}

void TMainForm::OpenReplayWindow()
{
    TFormWindow& w = ReplayWindow;
    w.Name = "Replays";
    w.Caption = Sjis(u8"リプレイを見る");
    w.Width = 600;
    w.Height = 420;
    w.Controls.clear();
    ++w.Version;
    ReplayListed = ListReplays();
    if (ReplayListed.empty()) {
        w.Add(TKind::Text, "NoReplay", Sjis(u8"まだリプレイがありません。ミッションを飛ぶと自動で記録されます。"));
    } else {
        // Each control is filled before the next is added: adding may move the ones before.
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> items;
        for (const TReplayListEntry& e : ReplayListed) {
            const TReplayInfo& i = e.Info;
            if (!e.Readable) {
                const std::string name = FileNameForGame(fs::path(FileNameToUtf8(e.Path)).filename().string());
                rows.push_back({"", name, "", Sjis(u8"壊れています"), "", ""});
                items.push_back(name + ShownText(Sjis(u8" (壊れています)")));
                continue;
            }
            const std::string title = i.MissionTitle.empty() ? i.MissionName : i.MissionTitle;
            rows.push_back({i.Recorded, title, DifficultyText(i.Difficulty), OutcomeText(i.Outcome),
                            std::to_string(i.Score), Length(i.GameMilliseconds)});
            // mended: the entries kept the Japanese title and outcome in English play. The score
            // is in the table only, so an English entry fits the choice.
            items.push_back(i.Recorded + "  " + ShownText(title) + "  " + ShownText(OutcomeText(i.Outcome)));
        }
        TControl& table = w.Add(TKind::Table, "ReplayTable", "");
        table.Items = {Sjis(u8"日時"), Sjis(u8"ミッション"), Sjis(u8"難易度"), Sjis(u8"結果"), Sjis(u8"スコア"), Sjis(u8"長さ")};
        table.Rows = std::move(rows);
        TControl& choice = w.Add(TKind::Choice, "ReplayChoice", Sjis(u8"再生するリプレイ"));
        choice.Items = std::move(items);
        choice.Width = TControl::kToTheEdge;   // an entry holds a date, a title and the outcome
        TControl& play = w.Add(TKind::Button, "PlayReplay", Sjis(u8"再生"));
        play.OnChange = [this] {
            const TControl* c = ReplayWindow.Find("ReplayChoice");
            if (!c || c->Index < 0 || size_t(c->Index) >= ReplayListed.size()) return;
            const std::string path = ReplayListed[size_t(c->Index)].Path;
            ReplayWindow.Close();
            PlayReplayFile(path);
        };
    }
    const bool browser = Backend.Shell().OffersDownloads();
    if (browser && !ReplayListed.empty()) {
        TControl& download = w.Add(TKind::Button, "DownloadReplay", Sjis(u8"ダウンロード"));
        download.SameLine = true;
        download.OnChange = [this] {
            const TControl* c = ReplayWindow.Find("ReplayChoice");
            if (!c || c->Index < 0 || size_t(c->Index) >= ReplayListed.size()) return;
            Backend.Shell().OpenFile(ReplayListed[size_t(c->Index)].Path);
        };
    }
    TControl& file = w.Add(TKind::Button, "OpenReplayFile", browser ? Sjis(u8"ファイルから追加…") : Sjis(u8"ファイルを開く…"));
    file.SameLine = !ReplayListed.empty();
    file.OnChange = [this, browser] {
        ReplayDialog.FileName.clear();
        ReplayDialog.FilterIndex = 1;
        if (!Backend.Dialogs().ExecuteOpen(ReplayDialog)) return;
        if (browser) {
            AddReplayFromDialog();
            return;
        }
        ReplayWindow.Close();
        PlayReplayFile(ReplayDialog.FileName);
    };
    w.Add(TKind::Text, "ReplayKeys",
          Sjis(u8"再生中: 1〜4 で 1・2・4・8 倍速、P かスペースで一時停止、Esc で終わります。"));
    TControl& close = w.Add(TKind::Button, "CloseReplays", Sjis(u8"閉じる"));
    close.OnChange = [this] { ReplayWindow.Close(); };
    w.Visible = true;
}

// A bad file is said in a box; nothing else changes.
void TMainForm::PlayReplayFile(const std::string& path)
{
    Guarded([&] {
        TReplay replay;
        try {
            replay = LoadReplay(path);
        } catch (const std::exception& e) {
            Backend.Dialogs().MessageBox(Backend.Translation.ShownError(e), MainTexts().Title);
            return;
        }
        StartPlayback(std::move(replay), true);
    });
}

// The picked copy goes into the replay folder and the list shows it chosen; a file that is no
// replay is said in a box and the folder stays as it was.
void TMainForm::AddReplayFromDialog()
{
    const std::string picked = ReplayDialog.FileName;
    std::string kept;
    try {
        kept = ImportReplayFile(picked);
    } catch (const std::exception& e) {
        Backend.Dialogs().MessageBox(ShownText(Sjis(u8"このファイルはリプレイとして読めないため、追加しませんでした。")) + "\r\n" +
                                         Backend.Translation.ShownError(e),
                                     MainTexts().Title);
    }
    // The dialog's copy was only the way in: the folder's copy is the one kept.
    std::error_code ec;
    fs::remove(NativePath(picked), ec);
    if (kept.empty()) return;
    OpenReplayWindow();
    for (size_t i = 0; i < ReplayListed.size(); ++i) {
        if (ReplayListed[i].Path != kept) continue;
        if (TControl* c = ReplayWindow.Find("ReplayChoice")) c->Index = int(i);
        break;
    }
}

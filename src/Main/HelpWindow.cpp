// ヘルプ (F1): how to play, with the player's own bindings.
#include "Main/MainForm.h"
#include "Main/WindowTexts.h"
#include "platform/Cp932.h"

namespace {

using TKind = TControl::TKind;

// "LEFT, H / パッド: A"
std::string BindingText(const TBinding& b, int padState, const TTranslation& language)
{
    auto tr = [&](const char8_t* original) { return language.Shown(Sjis(original)); };
    std::string text;
    for (int vk : b.Keys) {
        // Zero marks an empty key slot. Skipping it before the separator is added means slots A,
        // 0, B give "A, B" with no stray comma.
        if (vk == 0) continue;
        if (!text.empty()) text += ", ";
        text += KeyName(vk);
    }
    // Tested before the pad part is appended, so an action bound only to the pad still says that
    // it has no key.
    if (text.empty()) text = (tr(u8"（キーなし）"));
    // A bound pad button takes precedence. Without one, the stick and D-pad note appears only for
    // a padState from 0 up to, but not including, isButton1; a caller passes -1 to leave it out.
    if (b.Pad != 0) text += (tr(u8"　パッド: ")) + PadButtonName(b.Pad);
    else if (padState >= 0 && padState < isButton1) text += (tr(u8"　パッド: スティック／十字キー"));
    return text;
}

}  // namespace

// Rebuilds the whole window on each call from the current Options.Bindings and language, so a
// changed key or language shows the next time help is opened. Controls are added in reading order,
// top to bottom.
void TMainForm::OpenHelpWindow()
{
    TFormWindow& w = HelpWindow;
    w.Name = "Help";
    w.Caption = WindowTexts().HelpCaption;
    w.Width = 560;
    w.Height = 440;
    // HelpWindow is a member that outlives each showing; without this, a second opening would add
    // every control again below the old ones.
    w.Controls.clear();
    ++w.Version;
    // Each piece in the player's language: the window is made again when it opens.
    auto tr = [this](const char8_t* original) { return ShownText(Sjis(original)); };
    // heading translates its caption itself, while text expects a finished string, because its
    // callers join translated pieces with key names and folder paths. Passing an untranslated
    // literal to text would show it as it stands.
    auto heading = [&](const char* name, const char8_t* caption) { w.Add(TKind::Heading, name, tr(caption)); };
    auto text = [&](const char* name, const std::string& caption) { w.Add(TKind::Text, name, caption); };

    heading("GoalHead", u8"遊び方");
    text("Goal", (tr(u8"隼（一式戦闘機）に乗り、ブリーフィングの命令どおりに敵の目標をすべて破壊すれば任務成功です。") +
                      tr(u8"自機が撃墜されたり、守るべき味方の目標を失ったりすると任務失敗です。") +
                      tr(u8"ゲームメニューで作戦を選び、ブリーフィングを読んでから「作戦発動」") +
                      tr(u8"（Enter、スペース、パッドのAかSTART）で出撃します。")));

    heading("ControlsHead", u8"操作（いまの割り当て）");
    // One line for each action in enumeration order; the same index picks both the ActionInfo
    // entry and the binding, so the two must stay in step.
    for (int a = 0; a < acCount; ++a) {
        const TActionInfo& info = ActionInfo(a);
        text((std::string("Control_") + info.Key).c_str(),
             (tr(u8"・")) + tr(info.Caption) + (tr(u8"：")) + BindingText(Options.Bindings[static_cast<size_t>(a)], info.PadState, Backend.Translation));
    }
    // These keys are spelled out in the text and not read from Options, so a change to their
    // handling has to be repeated here by hand.
    text("ControlsFixed",
         (tr(u8"・テンキー8/2/4/6でも推進力と旋回、Enterでもロケット弾を発射できます。\n") +
              tr(u8"・P：ブリーフィング中に押すと次の作戦の開始直後に一時停止します。\n") +
              tr(u8"・Alt+Enter：ウィンドウと全画面の切り替え　・Alt+F7：16ミリ秒固定の時間刻み\n") +
              tr(u8"・F1：このヘルプ　・F2：地上描画　・F10かAlt：メニューバー（矢印キーとEnterで選択、ESCで閉じる）\n") +
              tr(u8"・Ctrl+Q：ゲーム緊急終了\n") +
              tr(u8"・割り当ては「オプション」＞「設定…」で変えられます。パッドでもメニューと窓を操作できます。")));

    heading("HudHead", u8"画面の見方");
    text("Hud", (tr(u8"左上：ＨＰ（耐久力）、速度（推進力）、回避（急上昇の準備、100%で使えます）、機銃の残弾（左右）、") +
                     tr(u8"爆弾とロケット弾の数。上：SCORE。中央の「X」は爆弾の照準です。\n") +
                     tr(u8"左下の円はレーダーで、前方1000ピクセルの扇形と周囲500ピクセルが映ります") +
                     tr(u8"（赤：敵機、緑：味方機、黄：地上や海上の部隊）。") +
                     tr(u8"右上は広域マップ（Mで表示切替）、下の行は司令部からの通信です。") +
                     tr(u8"戦場の外へ出すぎると追っ手が来ます。")));

    heading("WingmenHead", u8"僚機");
    // The -1 drops the stick note, so the sentence names only the keys and the pad button, if one
    // is bound.
    text("Wingmen", (tr(u8"作戦によっては最大6機の僚機が加わります。信号のキー（いまの割り当て：")) + BindingText(Options.Bindings[acWingmen], -1, Backend.Translation) +
                        (tr(u8"）で「ついて来い」と「散開して各個に行動」を切り替えます。") +
                             tr(u8"ついて来いの間、僚機は編隊を組んで自機に従います。")));

    heading("MissionsHead", u8"作戦と解放");
    // The mission count, unlock order and starting scores are plain prose here, not taken from the
    // game's data, and must be kept in line with it.
    text("Missions", (tr(u8"訓練2つと作戦一は最初から遊べます。作戦二から五は、その前の作戦に成功すると") +
                          tr(u8"ゲームメニューで選べるようになります。難易度は「オプション」＞「難易度」で選び、") +
                          tr(u8"簡単・普通・現実の順にスコアの初期値（0・5000・10000）が上がり、自機の耐久力が下がります。") +
                          tr(u8"ESCで作戦を中止できます（設定で確認を出せます）。")));

    heading("FilesHead", u8"ファイルの場所");
    // ExeDir and WriteDir are inserted between translated pieces, so the paths themselves never go
    // through the translation.
    text("Files", (tr(u8"ゲームのフォルダ：")) + ExeDir + "\n" + (tr(u8"設定・記録のフォルダ：")) + WriteDir + "\n" +
                      (tr(u8"movrak.ini（設定、解放した作戦）、scores.log（成功した作戦のスコア、") +
                           tr(u8"ゲームメニューの「スコア記録表示」で見られます）、ERRORS.LOG（不具合の記録）。")));

    heading("WritingHead", u8"ミッションの作り方");
    text("Writing", (tr(u8"ミッションスクリプト（.msr）はINI形式のテキストファイルです。") +
                         tr(u8"[GENERAL]に作戦名・説明・弾数・開始位置を、[UNIT0]～[UNIT50]に部隊の種類（KIND）、") +
                         tr(u8"目標かどうか（GOAL_WIN）、敵味方、位置と経路（SUBGOAL1～8）を書きます。") +
                         tr(u8"ゲームのフォルダの example.msr にすべてのキーの説明があります。") +
                         tr(u8"ゲームメニューの「外部ミッションスクリプト読みこみ・ミッション作成」で.misを作り、") +
                         tr(u8"「外部ミッションファイル読みこみ」で遊べます。") +
                         tr(u8"コマンドの movrak-msr でも作成できます。")));

    w.Add(TKind::Separator, "End", "");
    // The handler is attached through the reference that Add returns, and it captures the form,
    // which owns HelpWindow.
    w.Add(TKind::Button, "CloseHelp", (tr(u8"閉じる"))).OnChange = [this] { HelpWindow.Close(); };
    // Shown last, when all the controls are in place.
    w.Visible = true;
}

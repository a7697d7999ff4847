/*
 * Builds the main form's Japanese wording, as a table of short texts and one long help memo.
 * Literals are written in UTF-8 and passed through Sjis before anything else sees them. Both
 * results are made on first use and then kept for the rest of the run, so later calls neither
 * convert again nor see changed wording. The table is handed out by const reference, the memo as a
 * copy.
 */
#include "Main/MainTexts.h"

#include "Main/MainForm.h"
#include "platform/Text.h"

namespace {

TMainTexts MakeTexts()
{
    TMainTexts t;
    t.FormCaption = Sjis(u8"雲翼記");
    // Also the caption of the start-up error box. The version number is repeated near the end of
    // the help memo, so change both together.
    t.Title = Sjis(u8"雲翼記 「モヴラク作戦」 Ver2.11");
    // Starts with a space because DXTimerDeactivate appends it directly to the title.
    t.Suspended = Sjis(u8" [停止中]");
    t.StartButton = Sjis(u8"作戦発動");
    t.StartButtonHint = Sjis(u8"ゲームを開始します");
    t.OpenButton = Sjis(u8"CDプレーヤを開く");
    t.OpenButtonHint = Sjis(u8"お好みのBGMでプレイできます");
    // Label and pattern alternate between the bars, so a new file type needs both; several
    // patterns under one label are separated by semicolons, as in the music filter.
    t.MissionFilter = Sjis(u8"雲翼記ミッションファイル|*.mis|雲翼記ミッションスクリプト|*.msr");
    t.MusicFilter = Sjis(u8"音楽ファイル|*.ogg;*.mp3;*.flac;*.wav");
    t.Success = Sjis(u8"任務成功！！");
    t.Failure = Sjis(u8"任務失敗");
    t.Paused = Sjis(u8"停止中");
    t.FollowMe = Sjis(u8"友軍機に「ついて来い」信号を送りました。");
    t.Scatter = Sjis(u8"友軍機に「散開して各個に行動」信号を送りました。");
    t.MissionDone = Sjis(u8"司令部：任務完了。ただちに帰還せよ。");
    t.ObjectiveLost = Sjis(u8"司令部：目標が破壊された。作戦を中止せよ。");
    // Head and tail are two halves of one sentence, with the object named between them.
    t.MissionCreatedHead = Sjis(u8"オリジナルミッションを");
    t.MissionCreatedTail = Sjis(u8"として作成しました。");
    t.MusicNotPlayable = Sjis(u8"この音楽ファイルは再生できません：");
    // Keep the %1 when rewording: it is the placeholder for the inserted name.
    t.ScoreLogUnwritable = Sjis(u8"%1 に書き込めません");
    t.FormFace = Sjis(u8"ＭＳ Ｐゴシック");   // not shown: a font name
    t.HudHp = Sjis(u8"ＨＰ: ");
    t.HudSpeed = Sjis(u8"速度: ");
    t.HudEvade = Sjis(u8"回避: ");
    t.HudGuns = Sjis(u8"機銃: ");
    t.HudBombs = Sjis(u8"爆弾: ");
    t.HudRockets = Sjis(u8" ロケット: ");
    // Plain ASCII has the same bytes in CP932, so no conversion is needed.
    t.HudScore = "SCORE: ";
    t.MenuGame = Sjis(u8"ゲーム");
    t.N7 = Sjis(u8"訓練：格闘戦");
    t.N8 = Sjis(u8"訓練：対地攻撃");
    t.Load[0] = Sjis(u8"一、モヴラク南道封鎖");
    t.Load[1] = Sjis(u8"二、二九二六高地救援");
    t.Load[2] = Sjis(u8"三、空中補給阻止");
    t.Load[3] = Sjis(u8"四、砲兵陣地急襲");
    t.Load[4] = Sjis(u8"五、撤退");
    t.N10 = Sjis(u8"外部ミッションファイル読みこみ");
    t.N18 = Sjis(u8"外部ミッションスクリプト読みこみ・ミッション作成");
    t.Editor = Sjis(u8"ミッションエディタ");
    t.EditorFailed = Sjis(u8"ミッションエディタを起動できません: ");
    t.N16 = Sjis(u8"スコア記録表示");
    t.Exit = Sjis(u8"終了");
    t.Options = Sjis(u8"オプション");
    t.DrawGround = Sjis(u8"地上描画");
    t.DifficultyMenu = Sjis(u8"難易度");
    t.Easy = Sjis(u8"簡単モード");
    t.Normal = Sjis(u8"普通モード");
    t.Real = Sjis(u8"現実モード");
    return t;
}

}  // namespace

const TMainTexts& MainTexts()
{
    // Initialised on the first call, even with several threads; the reference stays valid until
    // the program exits.
    static const TMainTexts texts = MakeTexts();
    return texts;
}

// The help memo of the briefing panel: one text per line, so each line is translated whole.
std::string TMainForm::HelpText()
{
    static const std::string text = [] {
        const std::u8string rule(46, u8'-');
        const std::u8string lines[] = {
            u8"　　★操作キー概略（詳しくはヘルプをご覧下さい）★",
            u8"",
            u8"　←又は→キー・・・・・・・・・・・・左又は右旋回",
            u8"　↑又は↓・・・・・・・・・・・・推進力アップ又はダウン",
            u8"　スペースキー・・・・・・・・・・・・前方機関銃発射",
            u8"　\"V\"キー・・・・・・・・・・・・ロケット弾発射",
            u8"　\"B\"キー・・・・・・・・・・・・爆弾投下",
            u8"  \"C\"キー・・・・・・・・・・・・急上昇（回避行動）",
            u8"  \"F\"キー・・・・・・・・・・僚機呼び寄せ/散開(いる場合)",
            u8"  \"M\"キー・・・・・・・・・・・・広域マップ表示切替",
            u8"  \"ESC\"キー・・・・・・・・・・・・作戦中止",
            u8"  \"PAUSE\"キー・・・・・・・・・・・・ゲーム一時停止",
            u8"  \"CTRL+Q\"キー・・・・・・・・・・・・ゲーム緊急終了",
            u8"",
            u8"DirectInputに対応したジョイスティックやゲームパッドな",
            u8"どもご利用になれます。",
            rule,
            // The contact block.
            u8"★ご連絡・記録について★",
            u8"・ホームページはメニューの「WEB」から開けます。",
            u8"　アドレスは movrak.ini の [GAME] WEB_URL で変",
            u8"　更できます。",
            u8"・成功した作戦は scores.log に記録されます",
            u8"　（ゲームメニューの「スコア記録表示」で開けます）。",
            u8"・不具合の内容は ERRORS.LOG に記録されます。",
            u8"　ご連絡の際に添えていただけると助かります。",
            u8"・ゲームのフォルダに書き込めない場合、これらの",
            u8"　ファイルは利用者のデータフォルダに置かれます。",
            u8"・BGMは「CDプレーヤを開く」で音楽ファイル",
            u8"　（ogg, mp3, flac, wav）を選ぶと流れます。",
            rule,
            u8"",
            u8"　　　　　　　　★バージョン情報★",
            u8"",
            u8"　　雲翼記　「モヴラク作戦」　Ver2.11",
            u8"",
            rule,
        };
        // Line breaks go between entries only, so an empty entry becomes a blank line and the text
        // has no trailing break: "A", "", "B" gives A, two breaks, B.
        std::u8string all;
        bool first = true;
        for (const auto& line : lines) {
            if (!first) all += u8"\r\n";
            all += line;
            first = false;
        }
        // Converted once, after joining; c_str ends at the first NUL, so no line may contain one.
        return Sjis(all.c_str());
    }();
    return text;
}

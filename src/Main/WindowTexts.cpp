/*
 * Builds the windows' texts once, on the first call of WindowTexts(), by passing each literal
 * through Sjis. Later calls return a reference to the same static object, so callers need no copy.
 */
#include "Main/WindowTexts.h"

#include "platform/Text.h"

namespace {

TWindowTexts MakeTexts()
{
    TWindowTexts t;
    t.NoScoreYet = Sjis(u8"スコアはまだ記録されていません。作戦に成功すると scores.log に記録されます。");
    t.OpenerFailed = Sjis(u8"ファイルを開くプログラムを起動できませんでした。ファイルの場所：");
    t.BrowserFailed = Sjis(u8"ブラウザを起動できませんでした。アドレス：");
    t.OptionsCaption = Sjis(u8"設定");
    t.HelpCaption = Sjis(u8"ヘルプ");
    t.ScoreCaption = Sjis(u8"スコア記録");
    t.MenuSettings = Sjis(u8"設定…");
    t.MenuHelp = Sjis(u8"ヘルプ");
    t.MenuHelpContents = Sjis(u8"操作と遊び方…");
    return t;
}

}  // namespace

const TWindowTexts& WindowTexts()
{
    static const TWindowTexts texts = MakeTexts();
    return texts;
}

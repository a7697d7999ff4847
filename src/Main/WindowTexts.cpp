#include "Main/WindowTexts.h"

#include "platform/Text.h"

namespace {

TWindowTexts MakeTexts()
{
    TWindowTexts t;
    t.NoScoreYet = Sjis(u8"スコアはまだ記録されていません。作戦に成功すると scores.log に記録されます。");
    return t;
}

}  // namespace

const TWindowTexts& WindowTexts()
{
    static const TWindowTexts texts = MakeTexts();
    return texts;
}

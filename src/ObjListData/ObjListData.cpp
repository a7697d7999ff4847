// The timed appearance schedule.
#include "ObjListData/ObjListData.h"

#include "SpriteClasses/Effects.h"
#include "platform/Text.h"

void TAdventSchedule::Create()
{
    AdventList = std::make_unique<std::vector<TObjectAdvent>>();
}

void TAdventSchedule::Free()
{
    AdventList.reset();
}

void TAdventSchedule::ResetAdvents(int32_t code)
{
    static const std::string kSuccess = Sjis(u8"任務成功！！");
    static const std::string kFailure = Sjis(u8"任務失敗");
    AdventList = std::make_unique<std::vector<TObjectAdvent>>();
    AdventTime = 0;
    // kept: AdventIndex is left alone; the scene starts reset it
    switch (code) {
    case -777: AddAdvent(1, CreateMojiSprite, 200, 100, kSuccess, -1); break;
    case -888: AddAdvent(1, CreateMojiSprite, 200, 100, kFailure, -1); break;
    default: break;   // -2 (start and briefing), 1 (mission) and any other code queue nothing
    }
}

void TAdventSchedule::AddAdvent(int32_t delay, TSpriteClass spriteClass, int32_t x, int32_t y,
                                const std::string& text, int32_t textStyle)
{
    if (!AdventList) Create();   // mended: adding after the form freed the list would crash
    TObjectAdvent advent;
    advent.Time = AdventTime + delay;
    advent.SpriteClass = spriteClass;
    advent.X = x;
    advent.Y = y;
    advent.Text = text;
    advent.TextStyle = textStyle;
    AdventList->push_back(std::move(advent));
    AdventTime += delay;
}

void TAdventSchedule::ReleaseAdvents(TSpriteEngine& engine, int32_t sceneFrame)
{
    if (!AdventList || AdventIndex < 0 || AdventIndex >= static_cast<int32_t>(AdventList->size())) return;
    const TObjectAdvent& advent = (*AdventList)[static_cast<size_t>(AdventIndex)];
    if (sceneFrame < advent.Time) return;
    if (advent.SpriteClass) {   // mended: an entry without a class is passed over instead of crashing
        TSprite* sprite = advent.SpriteClass(&engine);
        sprite->X = advent.X;
        sprite->Y = advent.Y;
        if (auto* moji = dynamic_cast<TMojiSprite*>(sprite)) {
            moji->Text = advent.Text;
            moji->Style = advent.TextStyle;
        }
    }
    ++AdventIndex;
}

TSprite* CreateMojiSprite(TSpriteEngine* engine)
{
    return new TMojiSprite(engine);   // the engine owns it
}

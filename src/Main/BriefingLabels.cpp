#include "Main/BriefingLabels.h"

#include <algorithm>

#include "Level/Mission.h"
#include "Main/MainTexts.h"
#include "platform/Forms.h"
#include "platform/ImageList.h"
#include "platform/Translation.h"

namespace {

// Labels this far outside the briefing picture cannot show; skipping them keeps the clipping
// arithmetic of the canvas away from the ends of the integer range.
constexpr int32_t kLabelReach = 1 << 16;
constexpr int kLabelPoints = 12;

}  // namespace

bool BriefingDrawsLabel(std::string_view cp932Text, int32_t x, int32_t y)
{
    if (cp932Text == "NIL") return false;   // exact: "nil" is drawn
    // mended: far-off positions are skipped instead of overflowing the clip
    return x >= -kLabelReach && x <= kLabelReach && y >= -kLabelReach && y <= kLabelReach;
}

std::optional<TBriefingLabel> BriefingLabelOf(const TMapLabel& label)
{
    std::string name = FieldText(label.Name, sizeof label.Name);
    if (!BriefingDrawsLabel(name, label.X, label.Y)) return std::nullopt;
    return TBriefingLabel{std::move(name), label.X, label.Y};
}

TFontSpec BriefingLabelFont() { return TFontSpec{MainTexts().FormFace, kLabelPoints}; }

const TPictureItem& BriefingPictureFor(TImageList& pictures, const std::string& name, const TTranslation& language)
{
    const TPictureItem* twin = language.Language() == "ja" ? nullptr : pictures.TryFind(name + kEnglishTwin);
    return twin ? *twin : pictures.Find(name);
}

void WriteBriefingLabels(TSurface& picture, const TPalette& palette, const std::vector<TBriefingLabel>& labels,
                         const TTranslation& language)
{
    const uint8_t white = palette.NearestIndex({255, 255, 255});
    const TFontSpec font = BriefingLabelFont();
    for (const TBriefingLabel& label : labels) picture.TextOut(label.X, label.Y, language.Shown(label.Text), font, white);
}

TRect BriefingShownPart(int32_t pictureWidth, int32_t pictureHeight)
{
    const TRect box = TPanelModel::kPaintBoxPlace;
    return TRect{0, 0, std::clamp(pictureWidth, 0, box.Width()), std::clamp(pictureHeight, 0, box.Height())};
}

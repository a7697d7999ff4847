// The briefing's picture and the labels written on it: which of a mission's labels are drawn,
// where, in which font and colour, and how much of the picture the briefing shows. The briefing
// and the mission editor's preview both draw through here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Level/MissionRecord.h"
#include "platform/Surface.h"
#include "platform/TextRenderer.h"
#include "platform/Types.h"

class TImageList;
struct TPictureItem;
class TTranslation;

struct TBriefingLabel {
    std::string Text;      // CP932, as written in the mission
    int32_t X = 0, Y = 0;  // the top-left of the text on the picture
};

// Whether the briefing writes a label with this text at this place: "NIL" (exactly) is no label,
// and places far off the picture are skipped.
bool BriefingDrawsLabel(std::string_view cp932Text, int32_t x, int32_t y);
// The label of a mission entry that the briefing writes, or none.
std::optional<TBriefingLabel> BriefingLabelOf(const TMapLabel& label);

// The font the labels are written in.
TFontSpec BriefingLabelFont();

// The picture of that name in the player's language: its English twin where there is one.
// A missing picture raises the image list's error.
const TPictureItem& BriefingPictureFor(TImageList& pictures, const std::string& name, const TTranslation& language);

// Writes the labels on the picture (which has a text renderer) in the palette's white, each text
// as the player reads it.
void WriteBriefingLabels(TSurface& picture, const TPalette& palette, const std::vector<TBriefingLabel>& labels,
                         const TTranslation& language);

// The part of a picture of this size that the briefing shows: its top-left at the box's, cut at
// the box's edges, never stretched.
TRect BriefingShownPart(int32_t pictureWidth, int32_t pictureHeight);

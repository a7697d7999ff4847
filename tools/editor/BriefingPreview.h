// The briefing picture of the mission being edited, painted by the game's own briefing code (the
// picture of mapimg.dat, its labels in the game's font where the game writes them), with the box
// of each label's text so the window can pick and drag them. No window: the tests drive it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "EditorModel.h"
#include "platform/ImageList.h"
#include "platform/Surface.h"
#include "platform/TextRenderer.h"
#include "platform/Translation.h"

class TBriefingPreview {
public:
    struct TPlacedLabel {
        int Number = 0;
        TRect Box;                 // the text on the picture
        bool Drawn = false;        // the briefing writes it ("NIL" is written in the script, not drawn)
        std::string ShownText;     // CP932, as the player reads it
    };

    // pictures: the briefing pictures (mapimg.dat). text: the game's font; when it cannot be found
    // the labels are measured by `measure` and left for the window to write.
    TBriefingPreview(TImageList& pictures, TTextRenderer& text, std::function<TPoint(const std::string& cp932)> measure);

    // Paints again when the script, the picture or the language changed; true when it did.
    bool Update(const TEditorModel& model, const TTranslation& language);
    // How many times it has painted, so a texture made of the picture knows when it is old.
    uint64_t Paints() const { return PaintCount; }

    const TSurface& Picture() const { return Painted; }
    const TPalette& Palette() const { return Pictures.Palette(); }
    // The part of the picture the briefing shows (empty when the picture is missing).
    TRect Shown() const { return ShownPart; }
    const std::string& Missing() const { return MissingPicture; }   // the picture's name when it is not there
    bool LabelsWritten() const { return FontFound; }
    const std::vector<TPlacedLabel>& Labels() const { return Placed; }

    // The topmost drawn label whose text holds the point of the picture, 0 for none.
    int LabelAt(int x, int y) const;
    // Where a label of this number, or a new one with this text, may stand.
    TLabelRoom RoomFor(int number) const;
    TLabelRoom RoomForText(const std::string& utf8Text, const TTranslation& language);

private:
    TPoint Measure(const std::string& cp932);

    TImageList& Pictures;
    TTextRenderer& Text;
    std::function<TPoint(const std::string&)> Fallback;
    TSurface Painted;
    TRect ShownPart;
    std::string MissingPicture;
    bool FontFound = true;
    std::vector<TPlacedLabel> Placed;
    uint64_t PaintedRevision = ~uint64_t{0};
    std::string PaintedLanguage;
    uint32_t PaintedGeneration = 0;
    uint64_t PaintCount = 0;
};

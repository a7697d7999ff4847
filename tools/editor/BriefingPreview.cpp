/*
 * Paints the briefing picture with its labels whenever the script or the language has changed, and
 * answers questions about label positions from what that painting left behind. Update fills
 * Placed, Painted and ShownPart; LabelAt and RoomFor read them, so until the first Update they
 * find no label and no room. Text sizes come from Measure, which tries the game's font and, once
 * that has failed, the function handed to the constructor.
 */
#include "BriefingPreview.h"

#include <exception>

#include "Main/BriefingLabels.h"
#include "platform/Text.h"

TBriefingPreview::TBriefingPreview(TImageList& pictures, TTextRenderer& text, std::function<TPoint(const std::string&)> measure)
    : Pictures(pictures), Text(text), Fallback(std::move(measure))
{
}

TPoint TBriefingPreview::Measure(const std::string& cp932)
{
    // FontFound goes from true to false and is not set back, so one failed render moves later
    // measuring to Fallback; without a Fallback a text measures 0 by 0.
    if (FontFound) {
        try {
            const TTextMask& mask = Text.Render(BriefingLabelFont(), cp932);
            return {mask.Width, mask.Height};
        } catch (const std::exception&) {
            FontFound = false;     // the window writes the labels in its own font
        }
    }
    return Fallback ? Fallback(cp932) : TPoint{};
}

bool TBriefingPreview::Update(const TEditorModel& model, const TTranslation& language)
{
    if (model.Revision() == PaintedRevision && language.Language() == PaintedLanguage &&
        language.Generation() == PaintedGeneration)
        return false;
    // Recorded before the painting is tried, so a missing picture is not looked for again until
    // the script or the language changes.
    PaintedRevision = model.Revision();
    PaintedLanguage = language.Language();
    PaintedGeneration = language.Generation();
    ++PaintCount;

    const std::string name = Utf8ToCp932(model.Mission().BriefingImage);
    MissingPicture.clear();
    Placed.clear();
    std::vector<TBriefingLabel> drawn;
    for (const TEditorLabel& label : model.Mission().Labels) {
        TPlacedLabel placed;
        placed.Number = label.Number;
        const std::string text = Utf8ToCp932(label.Text);
        placed.Drawn = BriefingDrawsLabel(text, label.X, label.Y);
        placed.ShownText = language.Shown(text);
        const TPoint size = Measure(placed.ShownText);
        placed.Box = Bounds(label.X, label.Y, size.X, size.Y);
        if (placed.Drawn) drawn.push_back({text, label.X, label.Y});
        Placed.push_back(std::move(placed));
    }
    try {
        Painted = BriefingPictureFor(Pictures, name, language).Picture;
    } catch (const std::exception&) {
        MissingPicture = model.Mission().BriefingImage;
        Painted = TSurface();
        // With no picture the shown part is empty too, which leaves RoomFor a width and height of
        // 0.
        ShownPart = TRect{};
        return true;
    }
    ShownPart = BriefingShownPart(Painted.Width(), Painted.Height());
    if (FontFound) {
        Painted.SetTextRenderer(&Text);
        try {
            WriteBriefingLabels(Painted, Pictures.Palette(), drawn, language);
        } catch (const std::exception&) {
            FontFound = false;
        }
    }
    return true;
}

int TBriefingPreview::LabelAt(int x, int y) const
{
    // Searched from the back because a later label is painted over an earlier one.
    for (auto it = Placed.rbegin(); it != Placed.rend(); ++it)
        if (it->Drawn && PtInRect(it->Box, x, y)) return it->Number;
    return 0;
}

TLabelRoom TBriefingPreview::RoomFor(int number) const
{
    TLabelRoom room{ShownPart.Width(), ShownPart.Height(), 0, 0};
    for (const TPlacedLabel& label : Placed)
        if (label.Number == number) {
            room.TextWidth = label.Box.Width();
            room.TextHeight = label.Box.Height();
        }
    return room;
}

TLabelRoom TBriefingPreview::RoomForText(const std::string& utf8Text, const TTranslation& language)
{
    const TPoint size = Measure(language.Shown(Utf8ToCp932(utf8Text)));
    return {ShownPart.Width(), ShownPart.Height(), size.X, size.Y};
}

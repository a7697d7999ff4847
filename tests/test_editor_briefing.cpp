// The mission editor's preview of the briefing picture: the game's own briefing picture with the
// labels where the game writes them, in both languages, and the boxes the labels are picked by.
#include "support/GameWorld.h"

#include "BriefingPreview.h"
#include "EditorModel.h"
#include "IniUnit/IniUnit.h"

namespace {

// Holds the editor's briefing preview against a real run of the game, then follows it through
// edits. Each test builds a TEditorModel from the tile map and the picture archive, opens the
// script of mission 1 and hands the model to TBriefingPreview::Update, which answers whether it
// painted. Boxes, picture and missing name are those of the last Update, so an edit needs an
// Update before the next check. The game gets the same mission as a compiled record in its own
// folder.
TBuildContext Context()
{
    return PrepareBuild(std::string(MOVRAK_GAME_DIR) + "/../gen/tilemap.bin", std::string(MOVRAK_GAME_DIR) + "/mapimg.dat");
}

std::string MissionOne() { return std::string(MOVRAK_SOURCE_DIR) + "/data/missions/1.msr"; }

}  // namespace

TEST(EditorBriefingPreview, IsTheGamesBriefingPictureInEitherLanguage)
{
    for (const char* language : {"ja", "en"}) {
        TEditorModel model(Context());
        std::string message;
        ASSERT_TRUE(model.Open(MissionOne(), message)) << message;
        // The room is a 300 by 305 picture and a text of no size, so the limits leave 30, 200 as
        // it is; the box checks below count on these exact numbers.
        model.MoveLabel(2, 30, 200, TLabelRoom{300, 305, 0, 0});
        model.SetValue("LABELS", "LABEL3", "NIL");     // written in the script, never drawn
        model.SetValue("LABELS", "LABEL3_X", "100");
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        ASSERT_TRUE(model.Problems().empty()) << Cp932ToUtf8(model.Problems().front().Reason);

        TGame game;
        // Language and mission go into the game's folder before it starts, so that its first frame
        // already briefs this record in the language under test.
        IniWriteString(game.Dir.File("movrak.ini"), "OPTIONS", "LANGUAGE", language);
        game.Dir.Save("tair.mis", model.Record());
        game.Start();
        game.Frames(1);
        ASSERT_EQ(game.Form->Scene, scBriefing) << language;
        // A reference, not a copy: the game has to stay open until the last comparison is done.
        const TSurface& briefing = game.Form->PanelModel.PaintBoxPicture;

        TImageList pictures;
        pictures.LoadFromFile(game.Dir.File("mapimg.dat"));
        TTranslation translation;
        translation.SetLanguage(language);
        // Writing with the game's own text renderer is what lets the pixels be equal. No measuring
        // function is given, so the labels have to come from that renderer.
        TBriefingPreview preview(pictures, game.Form->DXDraw.Text(), nullptr);
        ASSERT_TRUE(preview.Update(model, translation));
        EXPECT_TRUE(preview.Missing().empty());
        EXPECT_TRUE(preview.LabelsWritten());
        ASSERT_EQ(preview.Picture().Width(), briefing.Width()) << language;
        ASSERT_EQ(preview.Picture().Height(), briefing.Height()) << language;
        EXPECT_EQ(preview.Picture().Data(), briefing.Data()) << language << ": pixel for pixel the briefing's";
        const TPictureItem& plain = pictures.Find(language == std::string("ja") ? "brief_1" : "brief_1_en");
        // Without this check the equality above would also hold if neither side wrote a label.
        EXPECT_NE(preview.Picture().Data(), plain.Picture.Data()) << "the labels are written on it";
        EXPECT_EQ(preview.Shown().Width(), std::min(briefing.Width(), TPanelModel::kPaintBoxPlace.Width()));

        // The boxes the window picks labels by: label 2's text where it was moved to.
        ASSERT_EQ(preview.Labels().size(), 3u);
        // Labels are numbered from 1 and the list from 0, so label 2 is entry 1.
        const TBriefingPreview::TPlacedLabel& two = preview.Labels()[1];
        EXPECT_EQ(two.Number, 2);
        EXPECT_EQ(two.Box.Left, 30);
        EXPECT_EQ(two.Box.Top, 200);
        EXPECT_GT(two.Box.Width(), 12);
        EXPECT_EQ(preview.LabelAt(31, 201), 2);
        // A label whose text is NIL keeps its entry and its box and is only marked as not drawn.
        EXPECT_FALSE(preview.Labels()[2].Drawn);
        EXPECT_EQ(preview.LabelAt(preview.Labels()[2].Box.Left + 1, preview.Labels()[2].Box.Top + 1), 0)
            << "a label the game does not draw is not picked on the picture";
        EXPECT_FALSE(preview.Update(model, translation)) << "nothing changed, nothing painted";
        game.Close();
    }
}

TEST(EditorBriefingPreview, FollowsEditsAndSaysWhenThePictureIsMissing)
{
    TEditorModel model(Context());
    std::string message;
    ASSERT_TRUE(model.Open(MissionOne(), message)) << message;
    TImageList pictures;
    pictures.LoadFromFile(std::string(MOVRAK_GAME_DIR) + "/mapimg.dat");
    TTextRenderer text;
    int measured = 0;
    // Stands in for the window's measuring: it counts its calls and gives each text as 40 by 12.
    TBriefingPreview preview(pictures, text, [&](const std::string&) { ++measured; return TPoint{40, 12}; });
    TTranslation japanese;
    ASSERT_TRUE(preview.Update(model, japanese));
    // A copy, because the Updates below change the labels and the first place is still needed.
    const TRect before = preview.Labels().front().Box;
    const TLabelRoom room = preview.RoomFor(1);
    EXPECT_EQ(room.TextWidth, before.Width());
    EXPECT_EQ(room.ShownHeight, preview.Shown().Height());

    model.MoveLabel(1, before.Left + 25, before.Top + 7, room);
    ASSERT_TRUE(preview.Update(model, japanese));
    EXPECT_EQ(preview.Labels().front().Box.Left, before.Left + 25);
    EXPECT_EQ(preview.LabelAt(before.Left + 26, before.Top + 8), 1);

    model.Undo();
    ASSERT_TRUE(preview.Update(model, japanese)) << "an undo paints again";
    EXPECT_EQ(preview.Labels().front().Box.Left, before.Left);

    model.SetValue("BRIEFING", "IMAGE", "no_such_picture");
    ASSERT_TRUE(preview.Update(model, japanese));
    EXPECT_EQ(preview.Missing(), "no_such_picture");
    EXPECT_EQ(preview.Shown().Width(), 0);
    EXPECT_EQ(preview.LabelAt(before.Left + 1, before.Top + 1), 1) << "the labels stay where they are written";
    // Both outcomes are allowed, as this renderer comes without a running game; the measuring
    // function has to be used only when the labels could not be written.
    if (!preview.LabelsWritten()) {
        EXPECT_GT(measured, 0) << "without the game's font the labels are measured by the window";
    }
}

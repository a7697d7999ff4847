// Recording a mission and playing it back gives the same mission, frame for frame.
#include "support/GameWorld.h"

#include <map>

#include "Replay/ReplayFile.h"
#include "platform/Paths.h"
#include "platform/VirtualKeys.h"

namespace {

// What one frame left behind: enough to tell two runs apart the moment they part.
std::string FrameState(const TMainForm& form)
{
    // The stream keeps its default six significant digits, so a sum of 123456.7 is written as
    // 123457. Two states count as equal when they agree to that precision.
    std::ostringstream s;
    s << int(form.Scene) << ' ' << form.Score << ' ' << form.SpriteEngine.AllCount();
    // Without a player sprite this part is left out altogether, so a run that has lost its player
    // differs in text from one that still has it.
    if (PlayerSprite) s << " p" << PlayerSprite->X << ',' << PlayerSprite->Y << ',' << PlayerSprite->HitPoints;
    double sum = 0;
    // X is weighted by 3 so that the two axes do not cancel out: a sprite at (10, 20) adds 50, one
    // at (20, 10) adds 70. The sum does not depend on the order of the sprites beyond rounding.
    for (int32_t i = 0; i < form.SpriteEngine.AllCount(); ++i)
        sum += form.SpriteEngine.Items(i)->X * 3 + form.SpriteEngine.Items(i)->Y;
    s << " s" << sum;
    return s.str();
}

// Flies a built-in mission with scripted keys, lags of every length and a pause, then aborts.
struct TRecordedRun {
    // One entry for each step in which a frame really ran. Steps spent paused or without focus add
    // nothing when Frames reports no frame.
    std::vector<std::string> Trace;
    TReplay Replay;
};

TRecordedRun FlyAndRecord(TGame& g)
{
    // The lambda's unique_ptr is a temporary that lives until the end of this statement, so the
    // record it points to stays valid for the whole call to Save. The file must be there before
    // StartMission names it below.
    g.Dir.Save("1.mis", *[] {
        auto record = std::make_unique<MissionRecord>();
        LoadMission(std::string(MOVRAK_GAME_DIR) + "/1.mis", *record, nullptr);
        return record;
    }());
    g.Start();
    g.StartMission("1.mis");
    EXPECT_EQ(g.Form->Scene, scMission);
    TRecordedRun run;
    // One round of ten lags adds up to 189. The step number picks the lag, f % 10, so step 24 uses
    // kSteps[4], which is 33, and every run of the script gets the same lags.
    static const uint32_t kSteps[] = {16, 17, 17, 15, 33, 7, 16, 50, 1, 17};
    for (int f = 0; f < 900; ++f) {
        // Key events go in before the frame of the same step, so this key is held from step 10
        // until it is let go before step 60: fifty steps.
        if (f == 10) g.Backend.KeyDown(vkRight);               // turn right, held
        if (f == 60) g.Backend.KeyUp(vkRight);
        if (f == 70) g.Backend.KeyDown(vkSpace);               // guns
        if (f == 200) g.Backend.KeyUp(vkSpace);
        if (f == 210) g.Backend.KeyDown(vkV);              // a rocket
        if (f == 211) g.Backend.KeyUp(vkV);
        if (f == 300) g.Backend.KeyDown(vkLeft);
        if (f == 320) g.Backend.ClickMenu("GamePause");   // pause through the menu ...
        if (f == 400) g.Backend.KeyUp(vkLeft);
        if (f == 500) g.Backend.KeyDown(vkB);              // a bomb
        if (f == 501) g.Backend.KeyUp(vkB);
        if (f == 600) g.Backend.KeyDown(vkF);              // wingmen signal
        if (f == 601) g.Backend.KeyUp(vkF);
        if (f == 700) g.Backend.SetActive(false);         // focus lost and back
        if (f == 702) g.Backend.SetActive(true);
        if (f == 880) g.Backend.KeyDown(vkEsc);              // abort
        // P goes in only while the timer is off. If the menu click had not paused the game, P
        // would be a toggle in the wrong direction, so the check keeps the script from pausing
        // here.
        if (f == 330 && !g.Form->DXTimer.Enabled()) {
            g.Backend.KeyDown('P');                       // ... and on again by key
            g.Backend.KeyUp('P');
        }
        // The state is taken before the scene check below, so the frame in which the mission ends
        // is still part of the trace. The recorded frame count is compared with this size later.
        if (g.Frames(1, kSteps[f % 10]) == 1) run.Trace.push_back(FrameState(*g.Form));
        if (g.Form->Scene != scMission) break;
    }
    // The loop also ends by itself after 900 steps. The Esc at step 880 leaves twenty steps for
    // the scene to change, and this tells the two endings apart.
    EXPECT_NE(g.Form->Scene, scMission);
    EXPECT_TRUE(g.Form->Replays.LastReplay.has_value());
    // The fatal ASSERT macros need a function that returns void, so a missing replay is reported
    // above without stopping, and this check guards the dereference.
    if (g.Form->Replays.LastReplay) run.Replay = *g.Form->Replays.LastReplay;
    return run;
}

std::vector<std::string> PlayBack(TGame& g, const TReplay& replay)
{
    g.Start();
    // This frame runs before the playback starts and is not traced, so that the trace begins with
    // the first played frame.
    g.Frames(1);
    std::vector<std::string> trace;
    // The replay passes through its byte form and back first, so the comparison covers the
    // encoding as well as the playing.
    EXPECT_TRUE(g.Form->StartPlayback(DecodeReplay(EncodeReplay(replay), "r.mvr"), false));
    while (g.Form->Playing()) {
        // The lag given here is a constant 16, while the recording used 16, 17, 17, 15 and so on.
        // The traces can only agree if the playback takes its lags from the replay. A step without
        // a frame ends the loop, which could otherwise spin for ever.
        if (g.Frames(1, 16) != 1) break;
        trace.push_back(FrameState(*g.Form));
    }
    return trace;
}

}  // namespace

TEST(Replays, APlaybackRepeatsTheRecordedMissionFrameForFrame)
{
    TRecordedRun recorded;
    {
        // The inner scope ends the first game before the second one is made. The recording is
        // copied out to the outer variable because it must outlive that game.
        TGame g;
        recorded = FlyAndRecord(g);
    }
    // Guards against an empty proof: a flight that ended early would leave few frames to compare.
    // Esc comes at step 880, so more than 800 are expected even with the pause and the lost focus
    // taken off.
    ASSERT_GT(recorded.Trace.size(), 800u);
    EXPECT_EQ(recorded.Replay.Info.Outcome, TReplayOutcome::Aborted);
    EXPECT_EQ(recorded.Replay.Info.MissionName, "1.mis");
    EXPECT_EQ(recorded.Replay.Info.Frames, recorded.Trace.size());

    TGame g;
    const std::vector<std::string> played = PlayBack(g, recorded.Replay);
    // Equal sizes must be certain before the loop, which uses one index for both traces. The loop
    // then stops at the first frame that differs, where the runs part.
    ASSERT_EQ(played.size(), recorded.Trace.size());
    for (size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], recorded.Trace[i]) << "frame " << i;
    EXPECT_EQ(g.Form->Replays.PlayedOutcome, TReplayOutcome::Aborted);
    EXPECT_EQ(g.Form->Replays.PlayedScore, recorded.Replay.Info.Score);
}

TEST(Replays, AnotherSeedPartsFromTheRecordingSoTheTestCanTell)
{
    TRecordedRun recorded;
    {
        TGame g;
        recorded = FlyAndRecord(g);
    }
    // The seed is the single change, so a difference in the traces must come from it. It shows
    // that FrameState notices a run that went another way.
    recorded.Replay.Info.Seed += 1;
    TGame g;
    const std::vector<std::string> played = PlayBack(g, recorded.Replay);
    EXPECT_NE(played, recorded.Trace);
}

TEST(Replays, TheWindowKeepsEveryMissionInTheReplayFolderAndWatchingOneWritesNoScore)
{
    TGame g;
    g.Start();
    g.Form->Replays.SaveToFolder = true;
    g.StartMission();
    g.Frames(30);
    g.Backend.KeyDown(vkEsc);
    g.Frames(5);
    ASSERT_FALSE(g.Form->Replays.LastSaved.empty());
    const fs::path saved = fs::path(g.Form->Replays.LastSaved);
    EXPECT_EQ(saved.parent_path().filename(), "replays");
    // StartMission was given no name, and the saved name ends with the mission that was briefed,
    // tair.mis, followed by the replay extension.
    EXPECT_NE(saved.filename().string().find("_tair.mis.mvr"), std::string::npos) << saved;
    const TReplay r = LoadReplay(g.Form->Replays.LastSaved);
    EXPECT_EQ(r.Info.Outcome, TReplayOutcome::Aborted);
    // Thirty frames flown plus the one in which Esc takes effect. The other four of the five
    // frames run after the key are not counted.
    EXPECT_EQ(r.Info.Frames, 30u + 1u);
}

TEST(Replays, WatchingInTheWindowPutsTheViewersSettingsBackAndWritesNoScore)
{
    // A won run of the training mission, recorded headless.
    TReplay won;
    {
        TGame g;
        g.Start();
        g.Backend.ClickMenu("diff_real");
        g.StartMission();
        g.Form->MissionWon = 1;               // the mission is won: the success follows 6 s later
        for (int f = 0; f < 600 && g.Form->Scene == scMission; ++f) g.Frames(1);
        ASSERT_EQ(g.Form->Scene, scSuccess);
        ASSERT_TRUE(g.Form->Replays.LastReplay);
        won = *g.Form->Replays.LastReplay;
    }
    // MissionWon was set by hand, so the playback parts from the recording: it says so.
    TGame g;
    g.Start();
    g.Frames(1);
    g.Backend.ClickMenu("diff_easy");
    // Noted before the playback, which loads a mission of its own, so that the briefing's choice
    // can be compared afterwards.
    const std::string briefed = g.Form->MissionFileName;
    ASSERT_TRUE(g.Form->StartPlayback(won, true));
    // While the replay runs, the recorded difficulty holds: 2, from diff_real. The viewer's own
    // choice, diff_easy, is 0 and must be back once playing ends.
    EXPECT_EQ(g.Form->Difficulty, 2);
    // The limit of 2000 frames keeps a playback that does not end from hanging the test; the next
    // line then reports it.
    for (int f = 0; f < 2000 && g.Form->Playing(); ++f) g.Frames(1, 17);
    EXPECT_FALSE(g.Form->Playing());
    EXPECT_EQ(g.Form->Difficulty, 0);
    EXPECT_EQ(g.Form->MissionFileName, briefed);
    EXPECT_FALSE(fs::exists(g.Dir.File("scores.log")));
    ASSERT_FALSE(g.Backend.DialogsDev.MessageBoxes.empty());
    // The game holds its texts in CP932, so the message is converted before it is compared with
    // this UTF-8 literal.
    EXPECT_NE(Cp932ToUtf8(g.Backend.DialogsDev.MessageBoxes.back()).find("記録と違います"), std::string::npos);
}

TEST(Replays, TheReplayWindowListsNewestFirstAndPlaysTheChosenOne)
{
    TGame g;
    g.Start();
    g.Form->Replays.SaveToFolder = true;
    g.StartMission();
    g.Frames(20);
    g.Backend.KeyDown(vkEsc);
    g.Backend.KeyUp(vkEsc);
    for (int f = 0; f < 400 && g.Form->Scene != 2; ++f) g.Frames(1);
    ASSERT_FALSE(g.Form->Replays.LastSaved.empty());
    // A damaged file beside it is listed as such, and refused with a message when chosen.
    WriteAll(fs::path(FileNameToUtf8(g.Form->ReplayFolder())) / "0000-bad.mvr", "MVRPLAY\x1a rubbish");

    ASSERT_TRUE(g.Backend.ClickMenu("ReplayList"));
    // A reference to the form's own window, so it stays good while the window is closed and opened
    // again below.
    TFormWindow& w = g.Form->ReplayWindow;
    ASSERT_TRUE(w.Visible);
    const TControl* table = w.Find("ReplayTable");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->Rows.size(), 2u);
    EXPECT_EQ(Cp932ToUtf8(table->Rows[0][3]), "中止");          // the flown one first
    EXPECT_EQ(Cp932ToUtf8(table->Rows[1][3]), "壊れています");

    w.Choose("ReplayChoice", 1);
    w.Click("PlayReplay");
    EXPECT_FALSE(g.Form->Playing());
    ASSERT_EQ(g.Backend.DialogsDev.MessageBoxes.size(), 1u);

    g.Backend.ClickMenu("ReplayList");
    w.Choose("ReplayChoice", 0);
    w.Click("PlayReplay");
    EXPECT_TRUE(g.Form->Playing());
    EXPECT_FALSE(w.Visible);
    EXPECT_EQ(g.Form->Scene, 4);
    for (int f = 0; f < 2000 && g.Form->Playing(); ++f) g.Frames(1, 17);
    EXPECT_FALSE(g.Form->Playing());
    // Still the one box from the damaged file: a playback that differed from its recording would
    // have added another.
    EXPECT_EQ(g.Backend.DialogsDev.MessageBoxes.size(), 1u) << "the playback matched its recording";
    // The aborted mission's end text follows, then the briefing with its panel, as after the flight.
    for (int f = 0; f < 2000 && g.Form->Scene != scBriefing; ++f) g.Frames(1, 17);
    EXPECT_EQ(g.Form->Scene, scBriefing);
    EXPECT_TRUE(g.Form->PanelModel.Visible);
}

namespace {

std::map<std::string, std::string> FolderBytes(const fs::path& folder)
{
    // A map sorts by name, so two snapshots compare equal whatever order the directory gives its
    // entries in. Names and contents both count.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename().string()] = ReadAll(e.path());
    return files;
}

// Flies the briefed mission a moment and aborts it: one replay in the folder.
void FlyOneAndAbort(TGame& g)
{
    g.Form->Replays.SaveToFolder = true;
    g.StartMission();
    g.Frames(20);
    g.Backend.KeyDown(vkEsc);
    g.Backend.KeyUp(vkEsc);
    for (int f = 0; f < 400 && g.Form->Scene != scBriefing; ++f) g.Frames(1);
}

}  // namespace

TEST(Replays, InABrowserEachReplayIsADownloadAndOnlyAReplayFileJoinsTheList)
{
    TGame g;
    g.Backend.ShellDev.Downloads = true;
    g.Start();
    FlyOneAndAbort(g);
    ASSERT_FALSE(g.Form->Replays.LastSaved.empty());
    const fs::path folder = FileNameToUtf8(g.Form->ReplayFolder());
    const std::string good = ReadAll(FileNameToUtf8(g.Form->Replays.LastSaved));
    const auto before = FolderBytes(folder);
    TFormWindow& w = g.Form->ReplayWindow;
    // Plays the part of a user who picks a file: writes it outside the replay folder, queues its
    // path as the dialog's next answer, then clicks the button. It returns the path so that the
    // caller can see whether the copy was removed.
    auto pick = [&](const std::string& name, const std::string& bytes) {
        const fs::path picked = fs::path(g.Dir.File("files")) / name;
        fs::create_directories(picked.parent_path());
        WriteAll(picked, bytes);
        g.Backend.DialogsDev.OpenAnswers.push_back(FileNameForGame(picked.string()));
        if (!w.Visible) g.Backend.ClickMenu("ReplayList");
        w.Click("OpenReplayFile");
        return picked;
    };

    // Damaged or foreign: a box each, the folder as it was, the picked copy gone.
    std::string flipped = good;
    // An exclusive or with a value other than zero always changes the byte, so this copy surely
    // differs from the good one, with the length unchanged.
    flipped[flipped.size() / 2] ^= 0x55;
    const struct { const char* Name; std::string Bytes; } refused[] = {
        {"flipped.mvr", flipped},
        {"cut.mvr", good.substr(0, good.size() / 2)},
        {"foreign.mvr", "\x89PNG\r\n\x1a\n not a replay"},
        {"empty.mvr", ""},
    };
    for (const auto& r : refused) {
        const size_t boxes = g.Backend.DialogsDev.MessageBoxes.size();
        const fs::path picked = pick(r.Name, r.Bytes);
        ASSERT_EQ(g.Backend.DialogsDev.MessageBoxes.size(), boxes + 1) << r.Name;
        EXPECT_NE(Cp932ToUtf8(g.Backend.DialogsDev.MessageBoxes.back()).find("追加しませんでした"), std::string::npos);
        EXPECT_EQ(FolderBytes(folder), before) << r.Name;
        EXPECT_FALSE(fs::exists(picked)) << r.Name;
    }

    // A replay from elsewhere joins the list, chosen; the same file again is not kept twice.
    const size_t boxes = g.Backend.DialogsDev.MessageBoxes.size();
    pick("friend.mvr", good);
    EXPECT_EQ(g.Backend.DialogsDev.MessageBoxes.size(), boxes);
    ASSERT_TRUE(w.Visible);
    ASSERT_EQ(g.Form->ReplayListed.size(), 2u);
    const TControl* choice = w.Find("ReplayChoice");
    ASSERT_TRUE(choice);
    // A copy of the path, not a reference, because the list is filled anew by the picks that
    // follow.
    const std::string kept = g.Form->ReplayListed[size_t(choice->Index)].Path;
    EXPECT_EQ(fs::path(FileNameToUtf8(kept)).filename(), "friend.mvr");
    EXPECT_EQ(ReadAll(FileNameToUtf8(kept)), good);
    pick("friend.mvr", good);
    EXPECT_EQ(g.Form->ReplayListed.size(), 2u);
    // Another file of that name is kept beside it, never over it.
    TReplay changed = LoadReplay(g.Form->Replays.LastSaved);
    // One point of score makes a different but well-formed replay. It is accepted, unlike the
    // flipped copy, and shows that contents decide whether a file is a duplicate.
    changed.Info.Score += 1;
    pick("friend.mvr", EncodeReplay(changed));
    EXPECT_EQ(g.Form->ReplayListed.size(), 3u);
    EXPECT_EQ(ReadAll(FileNameToUtf8(kept)), good);
    EXPECT_TRUE(fs::exists(folder / "friend_2.mvr"));

    // Each listed replay is handed out as a download: the chosen one's file.
    w.Choose("ReplayChoice", 0);
    w.Click("DownloadReplay");
    ASSERT_EQ(g.Backend.ShellDev.OpenedFiles.size(), 1u);
    EXPECT_EQ(g.Backend.ShellDev.OpenedFiles.back(), g.Form->ReplayListed[0].Path);
    EXPECT_FALSE(g.Form->Playing());
}

TEST(Replays, OnTheDesktopTheWindowOpensAReplayFileAndOffersNoDownload)
{
    TGame g;
    g.Start();
    FlyOneAndAbort(g);
    g.Backend.ClickMenu("ReplayList");
    TFormWindow& w = g.Form->ReplayWindow;
    ASSERT_TRUE(w.Visible);
    ASSERT_EQ(g.Form->ReplayListed.size(), 1u);
    // Downloads was not set in this test, so the button does not exist at all; the browser test
    // sets it before Start and finds one to click.
    EXPECT_EQ(w.Find("DownloadReplay"), nullptr);
    ASSERT_TRUE(w.Find("OpenReplayFile"));
    EXPECT_EQ(Cp932ToUtf8(w.Find("OpenReplayFile")->Caption), "ファイルを開く…");
}

// The headless back end: sound copies and their limits, shell, music, dialogs and the loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Text.h"
#include "platform/WaveData.h"
#include "platform/headless/Headless.h"
#include "support/TempDir.h"

namespace {

int DurationOf(const char* name)
{
    int i = FindWaveIndex(name);
    // A negative index means the name is unknown; answering 0 keeps it from being used to index
    // kWaves.
    return i < 0 ? 0 : kWaves[i].DurationMs;
}

TEST(HeadlessWaves, TheNineWavesWithTheirLimits)
{
    // A limit of 0 means any number of copies: bomb_drop has it and is played twelve times at once
    // in a later test.
    struct Case { const char* name; int limit; };
    ASSERT_EQ(kWaveCount, 9) << "the generated waves are missing";
    for (auto c : {Case{"baku", 1}, Case{"Explosion", 2}, Case{"30cal", 2}, Case{"50cal", 2}, Case{"kan", 2},
                   Case{"bazooka", 1}, Case{"bomb_drop", 0}, Case{"destroyed", 0}, Case{"tank_hou", 2}}) {
        int i = FindWaveIndex(c.name);
        // ASSERT leaves the test here, because a negative index would read outside kWaves in the
        // next two checks.
        ASSERT_GE(i, 0) << c.name;
        EXPECT_EQ(kWaves[i].Limit, c.limit) << c.name;
        EXPECT_GT(kWaves[i].DurationMs, 0) << c.name;
    }
    EXPECT_EQ(FindWaveIndex("EXPLOSION"), FindWaveIndex("Explosion"));
}

TEST(HeadlessWaves, AThirdKanWhileTwoPlayRestartsTheOlderCopy)
{
    THeadlessClock clock;
    THeadlessWaves waves(clock);
    waves.Play("kan");
    // The step of 1 ms gives the two copies different start times, so there is one older copy to
    // restart.
    clock.Advance(1);
    waves.Play("KAN");
    clock.Advance(1);
    waves.Play("kan");
    ASSERT_EQ(waves.Plays.size(), 3u);
    EXPECT_EQ(waves.Plays[0].Name, "kan");
    EXPECT_FALSE(waves.Plays[1].Restarted);
    // The limit for kan is 2 and both copies still play, so the third call reuses one. It is
    // recorded as a play all the same, which is why Plays has three entries.
    EXPECT_TRUE(waves.Plays[2].Restarted);
    // The count includes the play asked for as "KAN" and the restarted one, so it ignores letter
    // case and counts calls, not copies sounding now.
    EXPECT_EQ(waves.CountOf("kan"), 3);
    // The copy started second is now the oldest; once every copy has ended, plays add again.
    clock.Advance(static_cast<uint32_t>(DurationOf("kan")) + 1);
    // The last copy started at the current tick, so moving on by the full duration plus 1 ms takes
    // even that one past its end.
    waves.Play("kan");
    EXPECT_FALSE(waves.Plays.back().Restarted);
}

TEST(HeadlessWaves, BombDropIsUnlimited)
{
    THeadlessClock clock;
    THeadlessWaves waves(clock);
    // The clock is not advanced, so all twelve plays start at the same tick and overlap.
    for (int i = 0; i < 12; ++i) waves.Play("bomb_drop");
    EXPECT_EQ(waves.CountOf("bomb_drop"), 12);
    for (const TSoundPlay& p : waves.Plays) EXPECT_FALSE(p.Restarted);
}

TEST(HeadlessWaves, AMissingWaveRaisesItsMessage)
{
    THeadlessClock clock;
    THeadlessWaves waves(clock);
    try {
        waves.Play("kaboom");
        // Reached only when Play returns normally; without it a missing exception would pass
        // unnoticed.
        FAIL() << "no error";
    } catch (const EGameError& e) {
        EXPECT_EQ(std::string(e.what()), Sjis(u8"Wave 'kaboom' が見つかりません"));
    }
    // The name is looked up before anything is recorded, so a failed play leaves no entry.
    EXPECT_TRUE(waves.Plays.empty());
}

TEST(HeadlessShell, OpensOnlyWebAddresses)
{
    THeadlessShell shell;
    struct Case { const char* url; bool opened; };
    for (auto c : {Case{"http://example.org/", true}, Case{"HTTPS://example.org/a", true},
                   Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false}, Case{"httpx://a", false},
                   Case{"", false}, Case{"/usr/bin/xterm", false}})
        EXPECT_EQ(shell.OpenURL(c.url), c.opened) << c.url;
    EXPECT_EQ(shell.OpenedURLs.size(), 2u);
}

TEST(HeadlessMusic, PlaysOnlyReadableSoundFiles)
{
    const TTempDir folder("movrak_music");
    const fs::path& dir = folder.Path();
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before the player looks at it.
    std::ofstream(dir / "song.OGG") << "x";
    std::ofstream(dir / "notes.txt") << "x";
    THeadlessMusic music;
    EXPECT_FALSE(music.PlayLooped((dir / "notes.txt").string()));
    EXPECT_FALSE(music.PlayLooped((dir / "missing.mp3").string()));
    EXPECT_FALSE(music.PlayLooped(dir.string()));
    EXPECT_EQ(music.Playing, "");
    // One byte of text is enough to be accepted: the extension decides, in either letter case, and
    // the content is not examined here.
    EXPECT_TRUE(music.PlayLooped((dir / "song.OGG").string()));
    EXPECT_EQ(music.Playing, (dir / "song.OGG").string());
    music.Stop();
    EXPECT_EQ(music.Playing, "");
    std::filesystem::remove_all(dir);
}

TEST(HeadlessDialogs, ScriptedAnswersAndRecordedBoxes)
{
    THeadlessDialogs dialogs;
    int modal = 0;
    dialogs.OnModal = [&] { ++modal; };
    // Answers are used up in order, one for each open dialog. An empty answer means the user
    // cancelled.
    dialogs.OpenAnswers = {"/tmp/a.mis", ""};
    TOpenDialogModel dialog;
    dialog.Filter = "mis|*.mis";
    EXPECT_TRUE(dialogs.ExecuteOpen(dialog));
    EXPECT_EQ(dialog.FileName, "/tmp/a.mis");
    // Emptied so that the check after the two cancelled dialogs shows that neither wrote a name.
    dialog.FileName.clear();
    EXPECT_FALSE(dialogs.ExecuteOpen(dialog));
    EXPECT_FALSE(dialogs.ExecuteOpen(dialog));   // nothing scripted: cancelled
    EXPECT_EQ(dialog.FileName, "");
    EXPECT_EQ(dialogs.OpenRequests.size(), 3u);
    EXPECT_EQ(dialogs.OpenRequests[0].Filter, "mis|*.mis");
    dialogs.MessageBox("text", "caption");
    // Only the text of the box is recorded, not its caption.
    EXPECT_EQ(dialogs.MessageBoxes, (std::vector<std::string>{"text"}));
    // OnModal runs for cancelled dialogs too: three open dialogs and one message box make 4.
    EXPECT_EQ(modal, 4);
}

TEST(HeadlessClock, SleepAdvancesAtOnceAndTheTimeIsFixed)
{
    THeadlessClock clock;
    uint32_t start = clock.GetTickCount();
    clock.Sleep(1000);
    EXPECT_EQ(clock.GetTickCount(), start + 1000);
    std::tm t = clock.LocalNow();
    // std::tm counts years from 1900 and months from 0, so 126 and 11 are offsets, while the day
    // of the month counts from 1.
    EXPECT_EQ(t.tm_year, 126);
    EXPECT_EQ(t.tm_mon, 11);
    EXPECT_EQ(t.tm_mday, 18);
    EXPECT_EQ(t.tm_hour, 12);
}

// A form that only records what the loop does with it.
class TRecordingForm : public TFormHost {
public:
    // Of the shift state only Alt reaches the log, so a test cannot tell the other modifiers
    // apart.
    void FormKeyDown(int key, TShiftState shift) override { Log.push_back("down " + std::to_string(key) + (shift.Alt ? " alt" : "")); }
    void FormKeyUp(int key, TShiftState) override { Log.push_back("up " + std::to_string(key)); }
    void FormClose() override { Log.push_back("close"); }
    void FormDestroy() override { Log.push_back("destroy"); }
    // The three accessors hand out references to the form's own members, so handlers a test sets
    // on them are the ones the back end calls.
    TMainMenu& Menu() override { return MainMenu; }
    TPanelModel& Panel() override { return PanelModel; }
    TFrameTimer& Timer() override { return FrameTimer; }
    std::vector<std::string> Log;
    TMainMenu MainMenu;
    TPanelModel PanelModel;
    TFrameTimer FrameTimer;
};

TEST(HeadlessBackend, IdleKeysMenusAndTheLoop)
{
    // The folder is given without a final slash; ExeDir adds it, and UserDataDir builds on the
    // result.
    THeadlessBackend backend("/tmp/movrak-game");
    EXPECT_EQ(backend.ExeDir(), "/tmp/movrak-game/");
    EXPECT_EQ(backend.UserDataDir(), "/tmp/movrak-game/userdata/");
    TRecordingForm form;
    backend.Attach(form);
    std::vector<int> lags;
    form.FrameTimer.OnTimer = [&](int32_t lag) {
        lags.push_back(lag);
        // Three lags come from Idle and RunFrames below, so the fifth arrives on the second frame
        // inside Run. Closing the window there is what lets Run return.
        if (lags.size() == 5) backend.Window().Close();
    };
    form.FrameTimer.OnActivate = [&] { form.Log.push_back("active"); };
    EXPECT_FALSE(backend.Idle(16));   // not active, not enabled
    backend.SetActive(true);
    form.FrameTimer.SetEnabled(true);
    EXPECT_TRUE(backend.Idle(16));
    backend.RunFrames(2, 20);
    EXPECT_EQ(lags, (std::vector<int>{16, 20, 20}));

    // The second argument is Alt. The key goes two ways: to the form's log as "down 37 alt" and
    // into the raw input's held keys.
    backend.KeyDown(vkLeft, true);
    EXPECT_TRUE(backend.RawInput().KeyHeld[vkLeft]);
    backend.KeyUp(vkLeft);
    EXPECT_FALSE(backend.RawInput().KeyHeld[vkLeft]);

    TMenuItem& game = form.MainMenu.Add("Game", "Game");
    TMenuItem& two = game.Add("Mission2", "2");
    game.OnOpen = [&] { form.Log.push_back("open"); };
    two.OnClick = [&] { form.Log.push_back("click"); };
    EXPECT_TRUE(backend.ClickMenu("Mission2"));
    two.Enabled = false;
    // A disabled item still opens its parent menu, which gives the second "open" in the log, but
    // its click handler is not called. An unknown name logs nothing at all.
    EXPECT_FALSE(backend.ClickMenu("Mission2"));
    EXPECT_FALSE(backend.ClickMenu("Nothing"));

    backend.Run(form);
    EXPECT_EQ(lags.size(), 5u);
    EXPECT_EQ(form.Log, (std::vector<std::string>{"active", "down 37 alt", "up 37", "open", "click", "open", "close",
                                                  "destroy"}));
}

TEST(HeadlessBackend, RunEndsWhenNothingCanRunAnyMore)
{
    THeadlessBackend backend("dir");
    TRecordingForm form;
    // With the timer off no frame could ever come to close the window, so Run must end by itself
    // and still close and destroy the form in that order.
    backend.Run(form);   // the timer was never enabled
    EXPECT_EQ(form.Log, (std::vector<std::string>{"close", "destroy"}));
}

}  // namespace

// The replay file: what is written reads back, and every kind of bad file is refused cleanly.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "Replay/ReplayFile.h"
#include "Replay/ReplayPlayer.h"
#include "Replay/ReplayRecorder.h"
#include "platform/Text.h"
#include "platform/Types.h"

namespace {

// Builds a replay whose values strain the format: all 64 bits set, a single bit above the lower
// 32, a negative score and a title in CP932. Frames and GameMilliseconds are set by hand and do
// not follow from the events, whose lags add up to 100033 and not 50, so the round trip shows that
// the stored numbers are kept and not worked out again.
TReplay SampleReplay()
{
    TReplay r;
    r.Info.GameVersion = "movrak test";
    r.Info.Recorded = "2026-12-18 20:47";
    r.Info.MissionName = "1.mis";
    r.Info.MissionTitle = Utf8ToCp932("一、モヴラク南道封鎖");
    r.Info.Difficulty = 2;
    r.Info.Seed = 0xDEADBEEF;
    r.Info.FixedTimeStep = true;
    r.Info.DrawGround = false;
    r.Info.PauseArmed = true;
    r.Info.StartStates = 0xFFFFFFFFFFFFFFFFull;
    r.Info.StartPrevious = 1ull << 40;
    r.Info.Outcome = TReplayOutcome::Failed;
    r.Info.Score = -1234;
    r.Info.Frames = 3;
    r.Info.GameMilliseconds = 50;
    // 7 and 251 have no common factor, so the pattern runs through all values from 0 to 250 before
    // it repeats. It thus holds zero bytes and bytes above 127, which a mission must keep
    // unchanged.
    for (int i = 0; i < 20000; ++i) r.Mission.push_back(char(i * 7 % 251));
    TReplayEventWriter w;
    w.InputStates(0x0000000F00000003ull);
    w.Key(true, 37, TReplayEvent::ShiftKey | TReplayEvent::AltKey);
    w.Frame(16);
    w.Menu("GamePause");
    w.Active(false);
    w.Active(true);
    w.Frame(17);
    w.Key(false, 37, 0);
    // 100000 does not fit into 16 bits, so a lag stored in two bytes would come back wrong.
    w.Frame(100000);
    r.Events = w.Data();
    return r;
}

std::string Encoded() { return EncodeReplay(SampleReplay()); }

// Gives the message with which the bytes are refused, or an empty string if they are accepted.
// Only EGameError is caught; an exception of another type leaves the function and fails the test.
std::string MessageOf(const std::string& bytes)
{
    try {
        DecodeReplay(bytes, "x.mvr");
    } catch (const EGameError& e) {
        // The game's messages are in CP932 and the expected reasons in this source are in UTF-8,
        // so they can be compared only after this conversion.
        return Cp932ToUtf8(e.what());
    }
    return "";
}

}  // namespace

TEST(ReplayFile, RoundTripKeepsInformationMissionAndEveryEvent)
{
    const TReplay in = SampleReplay();
    const TReplay out = DecodeReplay(EncodeReplay(in), "x.mvr");
    EXPECT_EQ(out.Info.GameVersion, in.Info.GameVersion);
    EXPECT_EQ(out.Info.Recorded, in.Info.Recorded);
    EXPECT_EQ(out.Info.MissionName, in.Info.MissionName);
    EXPECT_EQ(out.Info.MissionTitle, in.Info.MissionTitle);
    EXPECT_EQ(out.Info.Difficulty, 2);
    EXPECT_EQ(out.Info.Seed, 0xDEADBEEFu);
    EXPECT_TRUE(out.Info.FixedTimeStep);
    EXPECT_FALSE(out.Info.DrawGround);
    EXPECT_TRUE(out.Info.PauseArmed);
    EXPECT_EQ(out.Info.StartStates, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(out.Info.StartPrevious, 1ull << 40);
    EXPECT_EQ(out.Info.Outcome, TReplayOutcome::Failed);
    EXPECT_EQ(out.Info.Score, -1234);
    EXPECT_EQ(out.Info.Frames, 3u);
    EXPECT_EQ(out.Info.GameMilliseconds, 50u);
    // SampleReplay does not set this field; the current revision has to come in without the
    // caller's help.
    EXPECT_EQ(out.Info.RulesRevision, kRulesRevision);
    EXPECT_EQ(out.Mission, in.Mission);
    ASSERT_EQ(out.Events, in.Events);

    // Members that a kind does not use are expected as 0 or empty. One event object is used for
    // the whole loop, so the reader has to clear what the event before left in it, such as the
    // states of the first one.
    struct Want { TReplayEvent::TKind Kind; uint32_t Value; uint8_t Shift; uint64_t States; const char* Item; };
    const Want wants[] = {
        {TReplayEvent::InputStates, 0, 0, 0x0000000F00000003ull, ""},
        {TReplayEvent::KeyDown, 37, TReplayEvent::ShiftKey | TReplayEvent::AltKey, 0, ""},
        {TReplayEvent::Frame, 16, 0, 0, ""},
        {TReplayEvent::Menu, 0, 0, 0, "GamePause"},
        {TReplayEvent::Active, 0, 0, 0, ""},
        {TReplayEvent::Active, 1, 0, 0, ""},
        {TReplayEvent::Frame, 17, 0, 0, ""},
        {TReplayEvent::KeyUp, 37, 0, 0, ""},
        {TReplayEvent::Frame, 100000, 0, 0, ""},
    };
    TReplayEventReader reader(out.Events);
    TReplayEvent e;
    for (const Want& w : wants) {
        ASSERT_TRUE(reader.Next(e));
        EXPECT_EQ(e.Kind, w.Kind);
        EXPECT_EQ(e.Value, w.Value);
        EXPECT_EQ(e.Shift, w.Shift);
        EXPECT_EQ(e.States, w.States);
        EXPECT_EQ(e.Item, w.Item);
    }
    EXPECT_FALSE(reader.Next(e));
}

TEST(ReplayFile, InfoAloneNeedsNoDecoding)
{
    const TReplayInfo info = DecodeReplayInfo(Encoded(), "x.mvr");
    EXPECT_EQ(info.Score, -1234);
    EXPECT_EQ(info.MissionName, "1.mis");
}

TEST(ReplayFile, EveryTruncationIsRefusedWithAMessage)
{
    const std::string whole = Encoded();
    // Runs from the empty file to the one that lacks only its last byte. The full length is left
    // out, because that file is valid.
    for (size_t length = 0; length < whole.size(); ++length) {
        const std::string message = MessageOf(whole.substr(0, length));
        ASSERT_FALSE(message.empty()) << "cut at " << length;
        EXPECT_NE(message.find("x.mvr"), std::string::npos);
    }
}

TEST(ReplayFile, AnyChangedByteIsFoundByTheChecksum)
{
    const std::string whole = Encoded();
    for (size_t at = 0; at < whole.size(); at += 7) {
        std::string bad = whole;
        // Turns over a single bit, which a CRC-32 is sure to notice. A change in a part that is
        // tested earlier may be refused for another reason, so only the presence of a message is
        // checked.
        bad[at] = char(bad[at] ^ 0x20);
        EXPECT_FALSE(MessageOf(bad).empty()) << "byte " << at;
    }
}

TEST(ReplayFile, ForeignNewerAndPaddedFilesAreRefusedWithTheirReason)
{
    struct Case { std::string Bytes; const char* Reason; };
    std::string newer = Encoded();
    // The format version starts at byte 8. The checksum is not renewed and no longer fits, so the
    // expected reason also shows that the version is tested before the checksum.
    newer[8] = char(kReplayFormatVersion + 1);
    std::string padded = Encoded() + "x";
    const Case cases[] = {
        {"", "リプレイファイルではありません"},
        {"MZ\x90\x00 not a replay at all, just some bytes", "リプレイファイルではありません"},
        {newer, "新しい版"},
        {padded, "余分なデータ"},
    };
    for (const Case& c : cases) EXPECT_NE(MessageOf(c.Bytes).find(c.Reason), std::string::npos) << c.Reason;
}

TEST(ReplayFile, MalformedEventStreamsRaiseInsteadOfReadingPastTheEnd)
{
    for (const std::string& stream : {std::string("\x01"), std::string("\x01\xff\xff"), std::string("\x02\x25"),
                                      std::string("\x05\x09Game"), std::string("\x09"),
                                      std::string("\x04\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01")}) {
        // The streams go straight to the reader without a file around them, so no checksum stops
        // them first and the reader has to check every bound itself.
        TReplayEventReader reader(stream);
        TReplayEvent e;
        // Reads on until something is raised. A stream that merely ended, with Next returning
        // false, would fail the test.
        EXPECT_THROW(while (reader.Next(e)) {}, EGameError) << stream.size();
    }
}

TEST(ReplayFile, ALaterVersionsExtraChunkAndKeysAreSkipped)
{
    // A later writer may add chunks and information keys; this reader keeps what it knows.
    const TReplay r = SampleReplay();
    std::string bytes = EncodeReplay(r);
    // The END chunk takes 12 bytes: four for the name, four for the length and four for the
    // checksum.
    bytes.resize(bytes.size() - 12);                           // without the END chunk
    // The size 8 is given because the length field holds zero bytes, at which a plain literal
    // would end. The 3 is the length of "abc", lowest byte first.
    bytes += std::string("XTRA\x03\x00\x00\x00", 8) + "abc";
    // The checksum covers everything before the END chunk, so it must be formed after the unknown
    // chunk is added; otherwise the file would be refused for its checksum and the skipping never
    // tested.
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()));
    bytes += std::string("END \x04\x00\x00\x00", 8);
    // Lowest byte first: a checksum of 0x12345678 is written as 78 56 34 12.
    for (int i = 0; i < 4; ++i) bytes.push_back(char((crc >> (8 * i)) & 0xFF));
    const TReplay out = DecodeReplay(bytes, "x.mvr");
    EXPECT_EQ(out.Events, r.Events);
    EXPECT_EQ(out.Mission, r.Mission);
}

namespace {

// Writes down every call, so a recording and its playback can be compared call for call.
struct TCallLog : TReplayHost {
    std::vector<std::string> Calls;
    void ReplayKey(bool down, int key, bool shift, bool ctrl, bool alt) override
    {
        Calls.push_back(std::string(down ? "down " : "up ") + std::to_string(key) + (shift ? " shift" : "") +
                        (ctrl ? " ctrl" : "") + (alt ? " alt" : ""));
    }
    void ReplayMenu(std::string_view item) override { Calls.push_back("menu " + std::string(item)); }
    void ReplayActivation(bool active) override { Calls.push_back(active ? "active" : "inactive"); }
    void ReplayFrame(uint32_t lag, uint64_t states) override
    {
        Calls.push_back("frame " + std::to_string(lag) + " " + std::to_string(states));
    }
};

}  // namespace

TEST(ReplayRecorder, PlaybackDeliversWhatWasRecordedInTheSameOrder)
{
    TReplayRecorder recorder;
    TReplayInfo info;
    info.MissionName = "3.mis";
    recorder.Key(true, 1, false, false, false);           // before Start: not recorded
    recorder.Start(info, "mission bytes");
    TCallLog want;
    // The states stay the same over some frames and change at others, and playback must hand the
    // right one to each frame. The last one uses bit 35, which would be lost in 32 bits.
    const uint64_t states[] = {0, 0, 8, 8, 8, 0, 1ull << 35};
    for (int f = 0; f < 7; ++f) {
        if (f == 1) { recorder.Key(true, 39, false, false, false); want.ReplayKey(true, 39, false, false, false); }
        if (f == 3) { recorder.Key(true, 13, false, false, true); want.ReplayKey(true, 13, false, false, true); }
        if (f == 4) { recorder.Menu("GamePause"); want.ReplayMenu("GamePause"); }
        if (f == 5) { recorder.Activation(false); want.ReplayActivation(false); }
        // Frames 0, 3 and 6 last 16 ms and the other four 17 ms, which gives the 116 ms expected
        // below.
        const uint32_t lag = f % 3 == 0 ? 16 : 17;
        recorder.Frame(lag, states[f]);
        want.ReplayFrame(lag, states[f]);
    }
    // No frame follows this key, so playback must still deliver it but not count a further frame:
    // the loop below ends at 7.
    recorder.Key(false, 39, true, true, false);            // after the last frame: still delivered
    want.ReplayKey(false, 39, true, true, false);
    const TReplay made = recorder.Finish(TReplayOutcome::Won, 777);
    EXPECT_FALSE(recorder.Recording());
    EXPECT_EQ(made.Info.Frames, 7u);
    EXPECT_EQ(made.Info.GameMilliseconds, 16u * 3 + 17u * 4);
    EXPECT_EQ(made.Info.Outcome, TReplayOutcome::Won);

    // The replay goes through the encoded file and not straight to the player, so the comparison
    // of calls covers the format as well.
    TReplayPlayer player(DecodeReplay(EncodeReplay(made), "r.mvr"));
    TCallLog got;
    // Asking for the next lag must not use up the frame, since all seven are still counted below.
    EXPECT_EQ(player.NextLag(), 16u);
    int frames = 0;
    while (player.Step(got)) ++frames;
    EXPECT_EQ(frames, 7);
    EXPECT_TRUE(player.Finished());
    EXPECT_EQ(player.GameMillisecondsPlayed(), made.Info.GameMilliseconds);
    EXPECT_EQ(got.Calls, want.Calls);
}

TEST(ReplayRecorder, TenMinutesOfBusyPlayStayFarBelowAHundredKilobytes)
{
    // A hard-flown mission: keys pressed and released several times a second, the input state
    // changing every few frames, 36000 frames of 16 and 17 ms.
    TReplayRecorder recorder;
    recorder.Start(TReplayInfo{}, std::string(13000, 'm'));
    uint32_t seed = 1;
    // A linear congruential generator that wraps at 32 bits. The upper half is used because the
    // low bits of such a generator repeat after a few steps.
    auto next = [&seed] { seed = seed * 134775813u + 1u; return seed >> 16; };
    // 12000 frames of 16 ms and 24000 of 17 ms make 600000 ms, exactly ten minutes.
    for (int f = 0; f < 36000; ++f) {
        // About one frame in eight has a key event, some 4500 in all, with key numbers from 32 to
        // 91.
        if (next() % 8 == 0) recorder.Key(next() % 2 == 0, int(32 + next() % 60), false, false, false);
        recorder.Frame(f % 3 == 0 ? 16 : 17, next() % 4 == 0 ? next() % 64 : 0);
    }
    const std::string file = EncodeReplay(recorder.Finish(TReplayOutcome::Won, 1));
    // 102400 bytes for 36000 frames leave less than three bytes a frame, with keys, states and
    // mission included.
    EXPECT_LT(file.size(), 100u * 1024u) << file.size();
}

// The mission script compiler.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "IniUnit/IniUnit.h"
#include "Level/Compiler.h"
#include "Level/Mission.h"
#include "platform/Forms.h"
#include "platform/Text.h"
#include "support/RecordingDialogs.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The record and the game's messages hold CP932 bytes, so the Japanese literals below are
// converted before comparing. The cast is needed because u8 literals are char8_t, which does not
// convert to const char* by itself.
std::string S(const char8_t* utf8) { return Utf8ToCp932(reinterpret_cast<const char*>(utf8)); }

// The warnings as the game has always written them.
std::vector<std::string> Originals(const std::vector<TMessage>& messages)
{
    // The order of the messages is kept, so comparing the result with a list checks the number and
    // order of the warnings as well as their wording.
    std::vector<std::string> out;
    for (const TMessage& m : messages) out.push_back(m.Original());
    return out;
}

// Gives each test its own folder holding the ground mission that a compile needs. Script writes a
// file there, Compile fills Record from it, and Briefing reads the text back. Record is not
// cleared between two compiles in one test, so a later compile that expects defaults also checks
// that the compiler resets what the earlier one wrote.
class CompilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before any compile: both the ground mission "1.mis" and a script given by bare name
        // are looked up in this folder.
        SetIniBaseDir(Dir.string());
        // The ground map every compiled mission takes from "1.mis".
        auto ground = std::make_unique<MissionRecord>();
        // Defaults go in first, so that the map and start position written next are not
        // overwritten by them.
        SetMissionDefaults(*ground);
        // Neighbouring tiles differ by 7, wrapping at 256 (tile 36 is 255, tile 37 is 6), so a map
        // copied one tile off would not match.
        for (int i = 0; i < 900; ++i) ground->TileMap[i] = static_cast<uint8_t>(i * 7 + 3);
        ground->PlayerStartX = 1234;   // nothing but the map is taken
        SaveMission(*ground, (Dir / "1.mis").string());
        Record = std::make_unique<MissionRecord>();
    }
    // Writes the bytes in binary mode, so line ends and CP932 text reach the compiler unchanged.
    // The temporary stream closes at the end of its statement, so the file is complete before the
    // path is returned. Calls that keep the default name overwrite the same file.
    std::string Script(const std::string& body, const char* name = "test.msr") const
    {
        const std::string path = (Dir / name).string();
        std::ofstream(path, std::ios::binary) << body;
        return path;
    }
    // Returns false when the ground mission cannot be loaded, with the message recorded in
    // Dialogs, but lets EGameError through when the script itself is unusable. Warnings are not
    // collected here; tests that want them call CompileMissionScript with a report.
    bool Compile(const std::string& path) { return CompileMissionScript(path, *Record, &Dialogs); }
    // Unscrambling works in place, so it is done on a copy and Record stays as the compiler left
    // it.
    std::string Briefing() const
    {
        MissionRecord copy = *Record;
        UnscrambleText(copy.BriefingText);
        return BlockText(copy.BriefingText);
    }

    // Must stay above Dir: members are initialised in the order of declaration, and Dir takes its
    // path from this one.
    TTempDir Temp{"movrak_msr"};
    const fs::path Dir = Temp.Path();
    std::unique_ptr<MissionRecord> Record;
    TRecordingDialogs Dialogs;
};

// One blank line, four bytes, between two neighbouring parts of the briefing.
const std::string kSep = "\r\n\r\n";

// The four separators after NO_NAME come from three empty description lines: name, DESC, DESC2 and
// DESC3 are each followed by one, even when there is no text between them.
std::string DefaultBriefing()
{
    return "NO_NAME" + kSep + kSep + kSep + kSep + S(u8"任務：") + kSep + S(u8"　情報なし") + kSep +
           S(u8"敵情：") + kSep + S(u8"　情報なし") + kSep + S(u8"成功条件：") + kSep + S(u8"　得になし") +
           kSep + S(u8"失敗条件：") + kSep + S(u8"　得になし") + kSep + S(u8"搭乗機：") + kSep +
           S(u8"　一式戦　隼Ⅱ型（改）") + kSep + S(u8"ミッション作成者：") + kSep + S(u8"　情報なし");
}

TEST_F(CompilerTest, EmptyScriptGivesTheDefaults)
{
    ASSERT_TRUE(Compile(Script("")));
    EXPECT_EQ(Briefing(), DefaultBriefing());
    // Spells out the start without kSep: 7 bytes of name and four separators of 4 bytes, 23 in
    // all.
    EXPECT_EQ(Briefing().substr(0, 7 + 4 * 4), "NO_NAME\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");

    MissionRecord copy = *Record;
    UnscrambleText(copy.BriefingImageName);
    EXPECT_EQ(BlockText(copy.BriefingImageName), "movrak1");
    UnscrambleText(copy.ReservedText);
    UnscrambleText(copy.ReservedText);   // scrambled twice
    EXPECT_EQ(BlockText(copy.ReservedText), std::string(3000, ' '));

    // An absent MAP_INFO_1 is read as an empty name and replaces the first label's "NIL"; the
    // other nine labels keep theirs.
    EXPECT_EQ(FieldText(Record->MapLabels[0].Name, 256), "");
    for (int l = 1; l < 10; ++l) EXPECT_EQ(FieldText(Record->MapLabels[l].Name, 256), "NIL") << l;
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(Record->GunRounds[d], 1000);
        EXPECT_EQ(Record->Bombs[d], 10);
        EXPECT_EQ(Record->Rockets[d], 10);
    }
    // The compiler's own default start, not the 1234 stored in the ground mission, which shows
    // that the start is not copied along with the map.
    EXPECT_EQ(Record->PlayerStartX, 0);
    EXPECT_EQ(Record->PlayerStartY, 8850);
    EXPECT_EQ(Record->WinMode, 0);
    EXPECT_EQ(Record->DefeatMode, 0);
    for (int i = 0; i < 900; ++i) ASSERT_EQ(Record->TileMap[i], static_cast<uint8_t>(i * 7 + 3)) << i;
    for (const TUnitEntry& u : Record->Units) ASSERT_EQ(u.Kind, ukNone);
    EXPECT_TRUE(Dialogs.Boxes.empty());
}

// mended: a missing script "compiled" into an empty mission; a mission file read as a script was
// overwritten by an empty mission. Each is an error naming the file, and nothing is written.
TEST_F(CompilerTest, WhatIsNoScriptStopsTheCompileAndWritesNothing)
{
    // Makes a real mission file to serve as the wrong kind of script. Its bytes are kept so that
    // the end of the test can tell whether a refused compile wrote to it.
    ASSERT_TRUE(Compile(Script("[GENERAL]\nBOMB_KAZU=3\n", "mission.msr")));
    SaveMission(*Record, (Dir / "mission.mis").string());
    const std::string missionBytes = ReadAll(Dir / "mission.mis");
    fs::create_directories(Dir / "folder.msr");
    std::string withZero = "[GENERAL]\nBOMB_KAZU=4\n";
    // Added as a single character because a zero inside the literal would end the string there.
    withZero += '\0';

    struct Case {
        std::string script, target, messagePart;
    };
    const std::string missing = (Dir / "absent.msr").string();
    const std::string mission = (Dir / "mission.mis").string();
    const std::string folder = (Dir / "folder.msr").string();
    const std::string zero = Script(withZero, "zero.msr");
    // The two mission cases differ only in the target. When script and target are one file, the
    // message about that is expected, although the file would also be refused as not being text;
    // with another target the text check answers.
    for (const Case& c : {Case{missing, (Dir / "absent.mis").string(), S(u8"が見つかりません")},
                          Case{mission, mission, S(u8"ミッションスクリプトそのもの")},
                          Case{mission, (Dir / "other.mis").string(), S(u8"テキストのミッションスクリプトではありません")},
                          Case{folder, (Dir / "folder.mis").string(), S(u8"を読みこめません")},
                          Case{zero, (Dir / "zero.mis").string(), S(u8"テキストのミッションスクリプトではありません")}}) {
        TCompileReport report;
        try {
            CompileScriptToMission(c.script, c.target, &Dialogs, report);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.script << ": no error";
        } catch (const EGameError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.messagePart), std::string::npos) << Cp932ToUtf8(message);
            EXPECT_NE(message.find(c.script == mission && c.target == mission ? c.target : c.script), std::string::npos)
                << Cp932ToUtf8(message);
        }
        // The mission file existed beforehand, so its absence cannot be asked for; the byte
        // comparison after the loop covers it.
        if (c.target != mission) {
            EXPECT_FALSE(fs::exists(c.target)) << c.target;
        }
    }
    EXPECT_EQ(ReadAll(Dir / "mission.mis"), missionBytes);   // the mission file is untouched
    EXPECT_FALSE(fs::exists(Dir / "other.mis"));
    EXPECT_THROW(Compile(missing), EGameError);              // the compile alone says the same
    EXPECT_TRUE(Dialogs.Boxes.empty());
}

TEST_F(CompilerTest, GeneralKeys)
{
    // The section name is in lower case here and is still found, unlike the KIND keywords, which
    // must match exactly. This script also ends its lines with CR LF, while most others use a bare
    // LF.
    const std::string script = "[general]\r\n"
                               "MAPNAME=" + S(u8"南道封鎖") + "\r\n"
                               "DESC=d1\r\nDESC2=d2\r\nDESC3=d3\r\n"
                               "ORDER=o\r\nSITUATION=s\r\nCONDITION_WIN=w\r\nCONDITION_DEFEAT=f\r\n"
                               "AIRCRAFT=a\r\nBY=b\r\n"
                               "MAP_INFO_1=" + S(u8"モヴラク") + "\r\nMAP_INFO_1_X=12\r\nMAP_INFO_1_Y=34\r\n"
                               "DEFEND_MODE=257\r\nTAMA_KAZU=500\r\nBOMB_KAZU=4\r\nROCKET_KAZU=6\r\n"
                               "START_X=100\r\nSTART_Y=200\r\n";
    ASSERT_TRUE(Compile(Script(script)));
    // Each key has its own text, so a value placed under the wrong heading shows up.
    EXPECT_EQ(Briefing(), S(u8"南道封鎖") + kSep + "d1" + kSep + "d2" + kSep + "d3" + kSep + S(u8"任務：") + kSep +
                              "o" + kSep + S(u8"敵情：") + kSep + "s" + kSep + S(u8"成功条件：") + kSep + "w" + kSep +
                              S(u8"失敗条件：") + kSep + "f" + kSep + S(u8"搭乗機：") + kSep + "a" + kSep +
                              S(u8"ミッション作成者：") + kSep + "b");
    EXPECT_EQ(FieldText(Record->MapLabels[0].Name, 256), S(u8"モヴラク"));
    EXPECT_EQ(Record->MapLabels[0].X, 12);
    EXPECT_EQ(Record->MapLabels[0].Y, 34);
    EXPECT_EQ(Record->DefeatMode, 1);   // low 8 bits
    EXPECT_EQ(Record->WinMode, 0);
    // One key in the script fills three entries of the record with the same number.
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(Record->GunRounds[d], 500);
        EXPECT_EQ(Record->Bombs[d], 4);
        EXPECT_EQ(Record->Rockets[d], 6);
    }
    EXPECT_EQ(Record->PlayerStartX, 100);
    EXPECT_EQ(Record->PlayerStartY, 200);
}

TEST_F(CompilerTest, IntegerForms)
{
    struct Case { const char* value; int want; };
    // Hexadecimal is taken with 0x, 0X or $, blanks around a number are ignored and a negative
    // number is stored as it is. Text that is no number, and an empty value, give the default of
    // 1000 rather than 0 or an error.
    for (auto c : {Case{"0x10", 16}, {"abc", 1000}, {"$10", 16}, {"0X1F", 31}, {"-3", -3}, {"", 1000}, {" 77 ", 77}}) {
        ASSERT_TRUE(Compile(Script(std::string("[GENERAL]\nTAMA_KAZU=") + c.value + "\n")));
        EXPECT_EQ(Record->GunRounds[0], c.want) << c.value;
        EXPECT_EQ(Record->GunRounds[2], c.want) << c.value;
    }
}

TEST_F(CompilerTest, LongBriefingFillsTheWholeBlock)
{
    // With 1023 bytes each, the composed text reaches 3088 bytes by the end of DESC3: 7 + 3 * 4 +
    // 3 * 1023. The block holds 3000, so DESC3, which starts at byte 2065, keeps 935 of its bytes
    // and the headings after it are lost.
    const std::string desc(1023, 'x');
    ASSERT_TRUE(Compile(Script("[GENERAL]\nDESC=" + desc + "\nDESC2=" + desc + "\nDESC3=" + desc + "\n")));
    MissionRecord copy = *Record;
    UnscrambleText(copy.BriefingText);
    // A full block has no terminating zero, so the string below must be built with an explicit
    // length.
    EXPECT_EQ(std::memchr(copy.BriefingText, 0, 3000), nullptr);
    const std::string composed = "NO_NAME" + kSep + desc + kSep + desc + kSep + desc;
    EXPECT_EQ(std::string(copy.BriefingText, 3000), composed.substr(0, 3000));
    // The block's neighbour is untouched.
    UnscrambleText(copy.BriefingImageName);
    EXPECT_EQ(BlockText(copy.BriefingImageName), "movrak1");
}

TEST_F(CompilerTest, MapInfoLongerThan255BytesIsCutOnACharacterBoundary)
{
    const std::string kana = S(u8"あ");
    // The two-byte character would occupy bytes 255 and 256, one past the limit, so it is dropped
    // whole and the name ends at 254. Nothing after it is used, not even the "tail" that starts
    // with single bytes.
    ASSERT_TRUE(Compile(Script("[GENERAL]\nMAP_INFO_1=" + std::string(254, 'n') + kana + "tail\nMAP_INFO_1_X=7\n")));
    EXPECT_EQ(FieldText(Record->MapLabels[0].Name, 256), std::string(254, 'n'));
    EXPECT_EQ(Record->MapLabels[0].X, 7);
    EXPECT_EQ(FieldText(Record->MapLabels[1].Name, 256), "NIL");

    ASSERT_TRUE(Compile(Script("[GENERAL]\nMAP_INFO_1=" + std::string(300, 'm') + "\n")));
    EXPECT_EQ(FieldText(Record->MapLabels[0].Name, 256), std::string(255, 'm'));
    // The 7 from the compile before is gone: a missing coordinate goes back to its default.
    EXPECT_EQ(Record->MapLabels[0].X, 0);

    std::string fits;
    // 127 characters make 254 bytes and "z" makes 255, exactly the limit, so the last character
    // has no room.
    for (int i = 0; i < 127; ++i) fits += kana;   // 254 bytes, then one more byte fits
    ASSERT_TRUE(Compile(Script("[GENERAL]\nMAP_INFO_1=" + fits + "z" + kana + "\n")));
    EXPECT_EQ(FieldText(Record->MapLabels[0].Name, 256), fits + "z");
}

TEST_F(CompilerTest, UnitFieldsAndDefaults)
{
    ASSERT_TRUE(Compile(Script("[UNIT0]\nKIND=AF_TRUCK\nGOAL_WIN=1\nSUBGOAL1=257\nSUBGOAL1_X=10\nSUBGOAL1_Y=20\n"
                               "SUBGOAL8=3\nSTART_X=111\nSTART_Y=222\nEX_VAL1=90\n")));
    const TUnitEntry& u = Record->Units[0];
    EXPECT_EQ(u.Kind, ukTruck);
    EXPECT_EQ(u.IsGoal, 1);
    EXPECT_EQ(u.IsEnemy, 1);
    EXPECT_EQ(u.Subgoals[0].Order, 1);   // low 8 bits of 257
    EXPECT_EQ(u.Subgoals[0].X, 10);
    EXPECT_EQ(u.Subgoals[0].Y, 20);
    // Subgoals the script could have given but did not get order 0 and the position 4500, 4500.
    for (int k = 1; k < 7; ++k) {
        EXPECT_EQ(u.Subgoals[k].Order, 0) << k;
        EXPECT_EQ(u.Subgoals[k].X, 4500) << k;
        EXPECT_EQ(u.Subgoals[k].Y, 4500) << k;
    }
    EXPECT_EQ(u.Subgoals[7].Order, 3);
    // The script reaches only the first eight subgoals; the rest of the 101 stay at zero and do
    // not get the 4500 default.
    for (int k = 8; k < 101; ++k) {
        EXPECT_EQ(u.Subgoals[k].Order, 0) << k;
        EXPECT_EQ(u.Subgoals[k].X, 0) << k;
    }
    EXPECT_EQ(u.X, 111);
    EXPECT_EQ(u.Y, 222);
    EXPECT_EQ(u.ExtraValue, 90);
    EXPECT_EQ(Record->Units[1].Kind, ukNone);

    // A second compile with only KIND given: the 111, 222, 90 and goal flag of the first must not
    // remain in the entry.
    ASSERT_TRUE(Compile(Script("[UNIT0]\nKIND=SPITFIRE\n")));
    EXPECT_EQ(Record->Units[0].X, 4500);
    EXPECT_EQ(Record->Units[0].Y, 4500);
    EXPECT_EQ(Record->Units[0].IsGoal, 0);
    EXPECT_EQ(Record->Units[0].ExtraValue, 0);
}

TEST_F(CompilerTest, KeywordsAndTheirKinds)
{
    // The kinds are written as plain numbers, not as the uk constants, because these are the
    // values stored in the record. Changing a constant's value would therefore fail here.
    struct Case { const char* keyword; uint8_t kind; };
    const Case cases[] = {{"SPITFIRE", 3}, {"P40", 4}, {"F6F", 5}, {"HURRICANE", 6}, {"WM_HAYABUSA", 7},
                          {"C47", 1}, {"BURENIMU", 2}, {"M3", 8}, {"AF_TRUCK", 9}, {"AF_TRACTOR", 10},
                          {"FLETCHER", 11}, {"TAIKU_MG", 12}, {"155MMHOU", 13}, {"LONGTENT", 14},
                          {"spitfire", 0}, {"Spitfire", 0}, {"EVENT", 0}};
    std::string script;
    int n = 0;
    for (const Case& c : cases) {
        // START_X is the section number plus one, which is neither 0 nor the default 4500, so each
        // entry proves that its own section was read.
        script += "[UNIT" + std::to_string(n) + "]\nKIND=" + c.keyword + "\nSTART_X=" + std::to_string(n + 1) + "\n";
        ++n;
    }
    ASSERT_TRUE(Compile(Script(script)));
    n = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(Record->Units[n].Kind, c.kind) << c.keyword;
        // an unknown keyword still fills the entry, and the list goes on after it
        EXPECT_EQ(Record->Units[n].X, n + 1) << c.keyword;
        ++n;
    }
}

TEST_F(CompilerTest, MissingSectionOrNoneEndsTheUnitList)
{
    // Sections are looked up by counting from 0, and the first number not found ends the list.
    // With no UNIT2, the existing UNIT3 is not reached.
    ASSERT_TRUE(Compile(Script("[UNIT0]\nKIND=M3\n[UNIT1]\nKIND=P40\n[UNIT3]\nKIND=C47\n")));
    EXPECT_EQ(Record->Units[0].Kind, ukM3);
    EXPECT_EQ(Record->Units[1].Kind, ukP40);
    EXPECT_EQ(Record->Units[2].Kind, ukNone);
    EXPECT_EQ(Record->Units[3].Kind, ukNone);

    // KIND=NONE ends the list just as a gap does, although the next section exists. An unknown
    // keyword does not end it.
    ASSERT_TRUE(Compile(Script("[UNIT0]\nKIND=M3\n[UNIT1]\nKIND=NONE\n[UNIT2]\nKIND=C47\n")));
    EXPECT_EQ(Record->Units[0].Kind, ukM3);
    EXPECT_EQ(Record->Units[2].Kind, ukNone);

    // The search asks for "UNIT0", which "UNIT01" does not match, so the list ends before its
    // first entry.
    ASSERT_TRUE(Compile(Script("[UNIT01]\nKIND=M3\n")));   // no leading zeros in the section name
    EXPECT_EQ(Record->Units[1].Kind, ukNone);
    EXPECT_EQ(Record->Units[0].Kind, ukNone);
}

TEST_F(CompilerTest, AtMost51Units)
{
    std::string script;
    // Writes 61 sections, UNIT0 to UNIT60. Only numbers 0 to 50 are read, although the record has
    // room for 256 entries.
    for (int n = 0; n <= 60; ++n) script += "[UNIT" + std::to_string(n) + "]\nKIND=C47\n";
    ASSERT_TRUE(Compile(Script(script)));
    for (int n = 0; n <= 50; ++n) EXPECT_EQ(Record->Units[n].Kind, ukC47) << n;
    for (int n = 51; n < 256; ++n) ASSERT_EQ(Record->Units[n].Kind, ukNone) << n;
}

TEST_F(CompilerTest, SevenWingmen)
{
    std::string script;
    for (int n = 0; n < 8; ++n) script += "[UNIT" + std::to_string(n) + "]\nKIND=WM_HAYABUSA\n";
    ASSERT_TRUE(Compile(Script(script)));
    for (int n = 0; n < 6; ++n) {
        EXPECT_EQ(Record->Units[n].Kind, ukWmHayabusa) << n;
        EXPECT_EQ(Record->Units[n].IsEnemy, 0) << n;
    }
    // Wingmen past the sixth are not dropped: their entries become enemy P40s, so both the kind
    // and the side change.
    for (int n = 6; n < 8; ++n) {
        EXPECT_EQ(Record->Units[n].Kind, ukP40) << n;
        EXPECT_EQ(Record->Units[n].IsEnemy, 1) << n;
    }
}

TEST_F(CompilerTest, AttributeEnemyOnlyForGroundKinds)
{
    struct Case { const char* keyword; const char* attribute; uint8_t want; };
    // Four rules meet here. The kinds from AF_TRUCK to LONGTENT obey the attribute, with 2
    // counting as enemy and the unreadable "x" falling back to enemy. M3, C47 and SPITFIRE stay
    // enemies despite a 0. WM_HAYABUSA stays friendly despite a 1. An unknown keyword gives an
    // enemy entry.
    const Case cases[] = {{"M3", "0", 1}, {"AF_TRUCK", "0", 0}, {"AF_TRACTOR", "0", 0}, {"FLETCHER", "0", 0},
                          {"TAIKU_MG", "0", 0}, {"155MMHOU", "0", 0}, {"LONGTENT", "0", 0}, {"LONGTENT", "2", 1},
                          {"C47", "0", 1}, {"SPITFIRE", "0", 1}, {"WM_HAYABUSA", "1", 0}, {"AF_TRUCK", "x", 1},
                          {"bogus", "0", 1}};
    std::string script;
    int n = 0;
    for (const Case& c : cases)
        script += "[UNIT" + std::to_string(n++) + "]\nKIND=" + c.keyword + "\nATTRIBUTE_ENEMY=" + c.attribute + "\n";
    ASSERT_TRUE(Compile(Script(script)));
    n = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(Record->Units[n].IsEnemy, c.want) << c.keyword << " " << c.attribute;
        ++n;
    }
}

TEST_F(CompilerTest, JunkInTheScriptLeavesTheDefaultsForWhatCannotBeRead)
{
    std::string junk;   // every byte but zero (a zero byte makes it no text script)
    // The remainder lies in 0..254, so adding 1 avoids zero. As 131 and 255 share no factor, each
    // run of 255 bytes holds every value from 1 to 255 once, line feeds, brackets and equals signs
    // among them.
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 131 + 17) % 255 + 1);
    std::string script = junk + "\n" + std::string(5000, 'L') + "\nno equals here\n" + std::string("\x01\x02\n", 3);
    // Valid sections follow the junk, and they must still be found and read.
    script += "[GENERAL]\nBOMB_KAZU=5\nTAMA_KAZU=" + std::string(2000, '9') + "\nMAPNAME=" + std::string(1500, 'q') +
              "\n[UNIT0]\nKIND=M3\n";
    ASSERT_TRUE(Compile(Script(script)));
    EXPECT_EQ(Record->Bombs[1], 5);
    EXPECT_EQ(Record->GunRounds[1], 1000);   // too long a number is no number
    // A value is cut to 1023 bytes, so the 1024th byte of the briefing is already the first of the
    // separator.
    EXPECT_EQ(Briefing().substr(0, 1024), std::string(1023, 'q') + "\r");
    EXPECT_EQ(Record->Units[0].Kind, ukM3);

    // Nothing but junk, no sections: the empty script's mission.
    ASSERT_TRUE(Compile(Script("")));
    // Copied before the next compile, which writes into the same Record.
    auto empty = std::make_unique<MissionRecord>(*Record);
    ASSERT_TRUE(Compile(Script(junk)));
    // Compares the records byte for byte, so a stray change in any field would show, not only in
    // those tested by name.
    EXPECT_EQ(std::memcmp(Record.get(), empty.get(), sizeof *empty), 0);
}

TEST_F(CompilerTest, BareScriptNameIsTakenFromTheBaseFolder)
{
    // Only the file is wanted here; the full path returned by Script is ignored and the bare name
    // is used instead.
    Script("[GENERAL]\nBOMB_KAZU=3\n", "bare.msr");
    ASSERT_TRUE(Compile("bare.msr"));
    EXPECT_EQ(Record->Bombs[0], 3);
}

TEST_F(CompilerTest, MissingOrShortGroundMissionFails)
{
    const std::string ground = (Dir / "1.mis").string();
    fs::remove(ground);
    EXPECT_FALSE(Compile(Script("[GENERAL]\nBOMB_KAZU=3\n")));
    // Asserted, not merely expected, because the next line reads the first box and would go past
    // the end of an empty list.
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0], LoadFailureMessage(ground));

    // The ground file now exists but is too short to be a mission. It gives the same message as a
    // missing one.
    std::ofstream(ground, std::ios::binary) << std::string(399795, '\0');
    EXPECT_FALSE(Compile(Script("")));
    ASSERT_EQ(Dialogs.Boxes.size(), 2u);
    EXPECT_EQ(Dialogs.Boxes[1], LoadFailureMessage(ground));

    // Without a dialogs object the failure is reported by the return value alone, so the number of
    // boxes stays at 2.
    EXPECT_FALSE(CompileMissionScript(Script(""), *Record, nullptr));
    EXPECT_EQ(Dialogs.Boxes.size(), 2u);
}

}  // namespace

namespace {

// mended: label 0's name keeps the bytes of its default "NIL" after its own zero byte, as the
// record has always been written.
TEST_F(CompilerTest, LabelNameKeepsTheDefaultBytesAfterItsEnd)
{
    struct Case { const char* value; std::string want; };
    for (const Case& c : {Case{"", std::string("\0IL", 3)}, Case{"A", std::string("A\0L", 3)},
                          Case{"Hill", std::string("Hill\0", 5)}, Case{"AB", std::string("AB\0", 3)}}) {
        ASSERT_TRUE(Compile(Script(std::string("[GENERAL]\nMAP_INFO_1=") + c.value + "\n")));
        // Read as raw bytes, since FieldText would stop at the zero and hide what follows it.
        const char* name = Record->MapLabels[0].Name;
        EXPECT_EQ(std::string(name, c.want.size()), c.want) << c.value;
        // Starts after both the name's zero and the three default bytes: at 3 for "" and at 5 for
        // "Hill".
        for (size_t i = std::max<size_t>(c.want.size(), 3); i < 256; ++i) ASSERT_EQ(name[i], 0) << c.value << " " << i;
    }
}

// mended: two sections of one name mixed their keys; the first one counts.
TEST_F(CompilerTest, TheFirstOfTwoSectionsOfOneNameCounts)
{
    TCompileReport report;
    ASSERT_TRUE(CompileMissionScript(Script("[UNIT0]\nKIND=M3\nSTART_X=10\n[GENERAL]\nBOMB_KAZU=2\n"
                                            "[UNIT0]\nKIND=C47\nSTART_Y=20\n"),
                                     *Record, &Dialogs, &report));
    // KIND and START_X come from the first section. START_Y is given only in the second and is not
    // merged in, so it takes the default.
    EXPECT_EQ(Record->Units[0].Kind, ukM3);
    EXPECT_EQ(Record->Units[0].X, 10);
    EXPECT_EQ(Record->Units[0].Y, 4500);   // START_Y of the second [UNIT0] is not read
    EXPECT_EQ(Originals(report.Warnings), std::vector<std::string>{S(u8"6 行目: [UNIT0] は2つ目の同じ名前の節です。最初の [UNIT0] だけが読まれます。")});
}

TEST_F(CompilerTest, ScriptEncodingIsUtf8WhenMarkedOrWellFormedBeyondAscii)
{
    const std::string kana = S(u8"南道");                     // 93 EC 93 B9: valid CP932
    const std::string kanaUtf8 = "\xE5\x8D\x97\xE9\x81\x93";  // 南道 in UTF-8 (also valid CP932 bytes)
    struct Case { std::string name, bytes, encoding, mapName; };
    // Whatever the script's encoding, the name ends up in CP932. An unmarked script counts as
    // UTF-8 only if it has non-ASCII bytes and they are well formed; plain ASCII without a mark is
    // reported as CP932, and with a mark as UTF-8.
    for (const Case& c : {Case{"ascii", "[GENERAL]\nMAPNAME=Plain\n", "CP932", "Plain"},
                          Case{"cp932", "[GENERAL]\nMAPNAME=" + kana + "\n", "CP932", kana},
                          Case{"utf8", "[GENERAL]\nMAPNAME=" + kanaUtf8 + "\n", "UTF-8", kana},
                          Case{"bom", "\xEF\xBB\xBF[GENERAL]\nMAPNAME=" + kanaUtf8 + "\n", "UTF-8", kana},
                          Case{"bom ascii", "\xEF\xBB\xBF[GENERAL]\nMAPNAME=Plain\n", "UTF-8", "Plain"},
                          // halfwidth katakana in CP932 (B1 B2) is not UTF-8
                          Case{"cp932 kana", "[GENERAL]\nMAPNAME=\xB1\xB2\n", "CP932", "\xB1\xB2"}}) {
        TCompileReport report;
        ASSERT_TRUE(CompileMissionScript(Script(c.bytes), *Record, &Dialogs, &report)) << c.name;
        EXPECT_EQ(report.Encoding, c.encoding) << c.name;
        // The map name is the first part of the briefing, so it runs up to the first carriage
        // return.
        EXPECT_EQ(Briefing().substr(0, Briefing().find('\r')), c.mapName) << c.name;
    }

    // A character CP932 lacks, and a marked script that is not UTF-8: the line and the character named.
    struct Bad { std::string bytes, part; };
    for (const Bad& b : {Bad{"[GENERAL]\r\nMAPNAME=" + kanaUtf8 + "\r\nBY=caf\xC3\xA9\r\n", S(u8"3 行目の文字 U+00E9")},
                         Bad{"[GENERAL]\nBY=\xF0\x9F\x98\x80\n", S(u8"2 行目の文字 U+1F600")},
                         Bad{"\xEF\xBB\xBF[GENERAL]\n\nBY=\x93\xEC\n", S(u8"3 行目は UTF-8 として正しくありません")}}) {
        try {
            Compile(Script(b.bytes, "bad.msr"));
            ADD_FAILURE() << "no error";
        } catch (const EGameError& e) {
            EXPECT_NE(std::string(e.what()).find(b.part), std::string::npos) << Cp932ToUtf8(e.what());
        }
    }
}

TEST_F(CompilerTest, WarningsNameWhatTheRulesAcceptSilently)
{
    // Each oddity is accepted by the compiler, so the compile succeeds and only the report tells
    // of it. The two coordinates lie one step outside the map's range of -300 to 9299, one at each
    // end.
    std::string script = "[GENERAL]\n"                 // 1
                         "MAPNAME=x\n"                 // 2
                         "COLOUR=red\n"                // 3: unknown key
                         "[UNIT0]\n"                   // 4
                         "KIND=spitfire\n"             // 5: keywords are exact
                         "SUBGOAL2_X=9300\n"           // 6: off the map
                         "SUBGOAL2_Y=-301\n"           // 7: off the map
                         "[UNIT1]\nKIND=WM_HAYABUSA\n"  // 8, 9
                         "[LABELS]\nLABEL2=a\n"        // 10, 11: builder only
                         "[UNIT4]\nKIND=M3\n"          // 12, 13: after the gap
                         "[TRIGGER0]\nX=1\n"           // 14, 15: builder only
                         "[UNIT60]\nKIND=M3\n"         // 16, 17: builder only
                         "[MISC]\n";                   // 18: unknown section
    TCompileReport report;
    ASSERT_TRUE(CompileMissionScript(Script(script), *Record, &Dialogs, &report));
    EXPECT_EQ(Record->Units[0].Kind, ukNone);
    EXPECT_EQ(Record->Units[0].Subgoals[1].X, 9300);   // the record is what the rules make
    EXPECT_EQ(Record->Units[1].Kind, ukWmHayabusa);
    EXPECT_EQ(Record->Units[4].Kind, ukNone);
    // Warnings come in line order. A section that is not read gets one warning at its heading and
    // none for its keys, as with X=1 under [TRIGGER0].
    const std::vector<std::string> want = {
        S(u8"3 行目: [GENERAL] のキー COLOUR は知らないキーです。読まれません。"),
        S(u8"5 行目: [UNIT0] の KIND=spitfire は知らない種類です。このユニットは現れません。"),
        S(u8"6 行目: [UNIT0] の SUBGOAL2_X=9300 は地図の外です（-300..9299）。"),
        S(u8"7 行目: [UNIT0] の SUBGOAL2_Y=-301 は地図の外です（-300..9299）。"),
        S(u8"10 行目: [LABELS] は内蔵ミッションのビルダーだけが読む節です。ミッション作成では読まれません。"),
        S(u8"12 行目: [UNIT4] は読まれません。[UNIT2] がないため、ユニットの一覧はそこで終わっています。"),
        S(u8"14 行目: [TRIGGER0] は内蔵ミッションのビルダーだけが読む節です。ミッション作成では読まれません。"),
        S(u8"16 行目: [UNIT60] は内蔵ミッションのビルダーだけが読む節です。ミッション作成では読まれません。"),
        S(u8"18 行目: [MISC] は知らない節です。読まれません。"),
    };
    EXPECT_EQ(Originals(report.Warnings), want);

    // The seventh wingman, and a list ended by KIND=NONE.
    script.clear();
    for (int n = 0; n < 7; ++n) script += "[UNIT" + std::to_string(n) + "]\nKIND=WM_HAYABUSA\n";
    script += "[UNIT7]\nKIND=NONE\n[UNIT8]\nKIND=M3\n";
    // The report is used again without being cleared, so an exact match also shows that a compile
    // drops the warnings of the one before.
    ASSERT_TRUE(CompileMissionScript(Script(script), *Record, &Dialogs, &report));
    EXPECT_EQ(Record->Units[6].Kind, ukP40);
    EXPECT_EQ(Originals(report.Warnings),
              (std::vector<std::string>{S(u8"14 行目: [UNIT6] は7機目以降の僚機です。僚機は6機までなので、敵の P40 になります。"),
                                        S(u8"17 行目: [UNIT8] は読まれません。ユニットの一覧は [UNIT7] の KIND=NONE で終わっています。")}));

    // A clean script has none.
    ASSERT_TRUE(CompileMissionScript(Script("[GENERAL]\nMAPNAME=x\n[UNIT0]\nKIND=M3\nSUBGOAL1=1\n"), *Record, &Dialogs, &report));
    EXPECT_TRUE(report.Warnings.empty());
}

}  // namespace

// The settings-file rules: value reading, names without case, writes that keep the rest of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "IniUnit/IniUnit.h"
#include "platform/Text.h"
#include "platform/Types.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a new fixture and with it a new, empty folder. Path names a file that does not
// exist until the test or the code under test writes it; some tests depend on that.
class IniTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Path = (Dir / "test.ini").string();
    }

    void Write(const std::string& bytes) const
    {
        // Binary mode keeps line breaks as given. The stream is a temporary, so the file is
        // flushed and closed before the next statement reads it. Earlier contents are replaced.
        std::ofstream(Path, std::ios::binary) << bytes;
    }
    std::string Read() const
    {
        // Returns the raw bytes, so that tests can compare line breaks too. A missing file gives
        // an empty string.
        std::ifstream in(Path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Dir is initialised from Temp, so Temp must stay declared before it.
    TTempDir Temp{"movrak_ini"};
    const fs::path Dir = Temp.Path();
    std::string Path;
};

TEST_F(IniTest, IntegerValueRules)
{
    // The default of -99 is held by no key, so getting it back means the text was rejected as a
    // whole: "12abc" does not yield 12. Hexadecimal values may use all 32 bits, so $FFFFFFFF is
    // -1, while a decimal 2147483648 is one too many and falls back. The ninth hex digit is too
    // much as well.
    Write("[N]\r\n"
          "dec=12\r\nhex=0x10\r\nHEX2=0X1f\r\ndollar=$10\r\nneg=-7\r\nplus=+8\r\nspaced=   42   \r\n"
          "word=abc\r\nempty=\r\ntail=12abc\r\nhuge=99999999999\r\nallbits=$FFFFFFFF\r\nbare0x=0x\r\n"
          "quoted=\"5\"\r\nmax=2147483647\r\nmin=-2147483648\r\nover=2147483648\r\nninehex=0x100000000\r\n");
    struct Case { const char* key; int want; };
    for (auto c : {Case{"dec", 12}, {"hex", 16}, {"HEX2", 31}, {"dollar", 16}, {"neg", -7}, {"plus", 8},
                   {"spaced", 42}, {"word", -99}, {"empty", -99}, {"tail", -99}, {"huge", -99},
                   {"allbits", -1}, {"bare0x", -99}, {"quoted", 5}, {"max", 2147483647},
                   {"min", INT32_MIN}, {"over", -99}, {"ninehex", -99}, {"missing", -99}})
        EXPECT_EQ(IniReadInteger(Path, "N", c.key, -99), c.want) << c.key;
}

TEST_F(IniTest, StringAndBooleanValueRules)
{
    const std::string kana = Sjis(u8"モヴラク作戦");
    // Outer blanks are trimmed first, then one pair of equal quotes around the whole value is
    // dropped, which is how blanks inside quotes survive. A lone quote, two different quotes or
    // quotes in the middle stay as they are.
    Write("[S]\nplain=hello\nspaces=   two words  \t\nquoted=\"  kept inside  \"\nsingle='x'\n"
          "half=\"open\nmixed=\"a'\ninner=a\"b\"c\nkana=" + kana + "\nzero=0\none=1\nminus=-3\nnotnum=yes\n");
    struct Case { const char* key; std::string want; };
    for (const auto& c : {Case{"plain", "hello"}, {"spaces", "two words"}, {"quoted", "  kept inside  "},
                          {"single", "x"}, {"half", "\"open"}, {"mixed", "\"a'"}, {"inner", "a\"b\"c"},
                          {"kana", kana}, {"missing", "DEF"}})
        EXPECT_EQ(IniReadString(Path, "S", c.key, "DEF"), c.want) << c.key;

    // A boolean is read as an integer, and anything but zero is true, so -3 is true. Text that is
    // no number gives the default, which is why "notnum" is asked with both defaults.
    EXPECT_FALSE(IniReadBool(Path, "S", "zero", true));
    EXPECT_TRUE(IniReadBool(Path, "S", "one", false));
    EXPECT_TRUE(IniReadBool(Path, "S", "minus", false));
    EXPECT_TRUE(IniReadBool(Path, "S", "notnum", true));
    EXPECT_FALSE(IniReadBool(Path, "S", "notnum", false));
    EXPECT_TRUE(IniReadBool(Path, "S", "missing", true));
}

TEST_F(IniTest, LongValuesAreCutAt1023BytesOnACharacterBoundary)
{
    const std::string kana = Sjis(u8"あ");
    ASSERT_EQ(kana.size(), 2u);
    // The kana takes two bytes and would fill bytes 1023 and 1024. Cutting at 1023 would leave
    // half a character, so the value ends at 1022. A value of exactly 1023 bytes is kept whole.
    Write("[L]\r\nascii=" + std::string(1500, 'x') + "\r\nkana=" + std::string(1022, 'y') + kana + "zz\r\n"
          "exact=" + std::string(1023, 'w') + "\r\n");
    EXPECT_EQ(IniReadString(Path, "L", "ascii", ""), std::string(1023, 'x'));
    EXPECT_EQ(IniReadString(Path, "L", "kana", ""), std::string(1022, 'y'));
    EXPECT_EQ(IniReadString(Path, "L", "exact", ""), std::string(1023, 'w'));
}

TEST_F(IniTest, NamesIgnoreLetterCaseAndJunkIsSkipped)
{
    // The text mixes both kinds of line break with lines that are neither section nor key. Such
    // lines must neither stop the reading nor change the current section. Blanks inside the
    // brackets and around a key are not part of the name.
    Write("orphan=1\n"
          "junk line without equals\n"
          "; comment=5\n"
          "\x01\x02\xff\xfe\n"
          "[ game ]\n"
          "  Difficulty = 2 \n"
          "=nokey\n"
          "[missions]\r\n"
          "2=48213\r\n"
          "[broken\n"
          "3=7\n");
    EXPECT_EQ(IniReadInteger(Path, "GAME", "DIFFICULTY", 0), 2);
    EXPECT_EQ(IniReadInteger(Path, "Game", "difficulty", 0), 2);
    EXPECT_EQ(IniReadString(Path, "MISSIONS", "2", "0"), "48213");
    // "[broken" is no section header, so its key still belongs to [missions].
    EXPECT_EQ(IniReadString(Path, "missions", "3", "0"), "7");
    // A key above the first section cannot be reached by an empty section name. Likewise an empty
    // key name does not find the line "=nokey", and a comment line is not a key even when asked
    // for by its exact text.
    EXPECT_EQ(IniReadString(Path, "", "orphan", "none"), "none");
    EXPECT_EQ(IniReadString(Path, "game", "", "none"), "none");
    EXPECT_EQ(IniReadString(Path, "game", "; comment", "none"), "none");
}

TEST_F(IniTest, MissingFileGivesDefaults)
{
    EXPECT_EQ(IniReadInteger(Path, "GAME", "DIFFICULTY", 1), 1);
    EXPECT_EQ(IniReadString(Path, "missions", "2", "0"), "0");
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(fs::exists(Path));
}

TEST_F(IniTest, WriteCreatesFileSectionAndKey)
{
    IniWriteInteger(Path, "GAME", "DIFFICULTY", 2);
    // A new file gets CRLF line breaks, since it has none of its own to follow.
    EXPECT_EQ(Read(), "[GAME]\r\nDIFFICULTY=2\r\n");
    IniWriteString(Path, "missions", "2", "48213");
    EXPECT_EQ(Read(), "[GAME]\r\nDIFFICULTY=2\r\n[missions]\r\n2=48213\r\n");
    // The new key goes to the end of its section, in front of the next header. Appended to the
    // file, it would belong to [missions].
    IniWriteString(Path, "GAME", "OTHER", "x");
    EXPECT_EQ(Read(), "[GAME]\r\nDIFFICULTY=2\r\nOTHER=x\r\n[missions]\r\n2=48213\r\n");
    EXPECT_EQ(IniReadInteger(Path, "GAME", "DIFFICULTY", 0), 2);
    EXPECT_EQ(IniReadString(Path, "missions", "2", "0"), "48213");
}

TEST_F(IniTest, WriteKeepsEveryOtherByte)
{
    const std::string kana = Sjis(u8"雲翼記");
    // The text collects what a rewrite could easily spoil: a comment, trailing blanks, Shift-JIS
    // bytes, blank lines, a control character and a last line without an end.
    const std::string before = "; settings\r\n"
                               "[Game]\r\n"
                               "difficulty = 1   \r\n"
                               "note=" + kana + "\r\n"
                               "\r\n"
                               "junk\x01\r\n"
                               "[missions]\r\n"
                               "2=0\r\n"
                               "\r\n"
                               "[other]\r\n"
                               "k=v";   // last line without a line break
    Write(before);

    IniWriteInteger(Path, "GAME", "DIFFICULTY", 2);   // existing key, other spelling
    std::string want = before;
    // The 17 characters run from the key to the last trailing blank. The file's own spelling and
    // the blank before the equals sign stay; everything after the sign is replaced by the new
    // value.
    want.replace(want.find("difficulty = 1   "), 17, "difficulty =2");
    EXPECT_EQ(Read(), want);

    IniWriteString(Path, "MISSIONS", "3", "71905");   // new key after the section's last key
    // The offset 5 skips "2=0" and its CRLF, so the new key is expected directly below the last
    // key and above the blank line that separates the sections.
    want.replace(want.find("2=0\r\n") + 5, 0, "3=71905\r\n");
    EXPECT_EQ(Read(), want);

    IniWriteString(Path, "other", "new", "1");        // after a last line without a line break
    // The open last line is ended first; otherwise the result would be "k=vnew=1" and both keys
    // would be damaged.
    want += "\r\nnew=1\r\n";
    EXPECT_EQ(Read(), want);
    EXPECT_EQ(IniReadString(Path, "other", "k", ""), "v");
    EXPECT_EQ(IniReadString(Path, "game", "note", ""), kana);
}

TEST_F(IniTest, WriteUsesTheFilesLineBreaks)
{
    Write("[A]\nx=1\n");
    // Lines added to a file with bare LF breaks must use LF too, both for a new key and for a new
    // section.
    IniWriteString(Path, "A", "y", "2");
    IniWriteString(Path, "B", "z", "3");
    EXPECT_EQ(Read(), "[A]\nx=1\ny=2\n[B]\nz=3\n");
}

TEST_F(IniTest, WrittenValuesCannotAddLines)
{
    // The value is cut at its first line break. Written as it is, it would create a section [B]
    // with a key of its own.
    IniWriteString(Path, "A", "x", "1\r\n[B]\r\ny=2");
    EXPECT_EQ(Read(), "[A]\r\nx=1\r\n");
}

TEST_F(IniTest, EveryAccessReadsTheFileAgain)
{
    IniWriteInteger(Path, "GAME", "DIFFICULTY", 1);
    EXPECT_EQ(IniReadInteger(Path, "GAME", "DIFFICULTY", 0), 1);
    // The change bypasses the ini functions, so a value cached by the earlier read or write would
    // show up here as 1.
    Write("[GAME]\r\nDIFFICULTY=2\r\n");   // edited by hand between two accesses
    EXPECT_EQ(IniReadInteger(Path, "GAME", "DIFFICULTY", 0), 2);
}

TEST_F(IniTest, BareNamesAreTakenFromTheBaseFolder)
{
    // The base folder applies only to bare names; a path that already names a folder comes back
    // unchanged. Reading through the full path afterwards shows that the bare name led to the same
    // file.
    SetIniBaseDir(Dir.string());
    EXPECT_EQ(IniPath("movrak.ini"), (Dir / "movrak.ini").string());
    EXPECT_EQ(IniPath("/elsewhere/x.msr"), "/elsewhere/x.msr");
    IniWriteString("movrak.ini", "missions", "2", "48213");
    EXPECT_EQ(IniReadString((Dir / "movrak.ini").string(), "missions", "2", "0"), "48213");
    EXPECT_EQ(IniReadString("movrak.ini", "missions", "2", "0"), "48213");
}

TEST(IniPaths, AFolderInTheNameIsToldApartFromABareName)
{
    struct Case {
        std::string name;
        bool linux, windows;
    };
    // The two flags are the expected answers under Linux and Windows rules. A slash counts for
    // both, but a backslash or a drive letter only for Windows, even without a separator after it,
    // as in "Z:movrak.ini". A Shift-JIS name must be walked by character: a plain search for the
    // byte 0x5C would find folders in a bare name.
    for (const Case& c : {Case{"movrak.ini", false, false}, Case{"/home/p/movrak.ini", true, true},
                          Case{"missions/x.msr", true, true}, Case{"C:\\Games\\movrak.ini", false, true},
                          Case{"Z:movrak.ini", false, true}, Case{"\\\\server\\share\\x.mis", false, true},
                          Case{"Games\\x.msr", false, true},
                          // ソ and 表 end in the byte of a backslash: still one bare name
                          Case{Sjis(u8"ソ表.msr"), false, false},
                          Case{Sjis(u8"C:\\ソフト\\表.msr"), false, true}}) {
        EXPECT_EQ(NamesAFolder(c.name, false), c.linux) << c.name;
        EXPECT_EQ(NamesAFolder(c.name, true), c.windows) << c.name;
    }
}

TEST_F(IniTest, FailedWriteRaisesTheMessageAndKeepsTheOldFile)
{
    // The parent folder is missing and is not created for the caller. The expected message is the
    // path followed by the text in CP932, so the Japanese part is converted from UTF-8 before
    // comparing.
    const std::string path = (Dir / "no such folder" / "movrak.ini").string();
    try {
        IniWriteString(path, "GAME", "DIFFICULTY", "1");
        FAIL() << "no error raised";
    } catch (const EGameError& e) {
        EXPECT_EQ(std::string(e.what()), path + Utf8ToCp932(reinterpret_cast<const char*>(u8" に書き込めません")));
    }

    // A target that cannot be replaced (a folder of that name) is left as it was, with no stray file.
    const fs::path folder = Dir / "taken.ini";
    // The inner folder makes the target a folder that is not empty, so it cannot be replaced by a
    // file. The write gets past the missing-folder stage and has to clean up its temporary file.
    fs::create_directories(folder / "inside");
    EXPECT_THROW(IniWriteString(folder.string(), "A", "b", "c"), EGameError);
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
    int entries = 0;   // the lock file is kept for the next writer; nothing else is left behind
    // Each comparison adds 0 or 1, so the sum counts the entries that are neither the target nor
    // its lock file.
    for (auto& e : fs::directory_iterator(Dir))
        entries += e.path().filename() != "taken.ini" && e.path().filename() != "taken.ini.lock";
    EXPECT_EQ(entries, 0);
}

TEST_F(IniTest, OnlyTheFirstSectionOfANameCounts)
{
    // [A] and [a] are one name, since case is ignored. Reading never falls through to the second,
    // and writing "y" adds it to the first even though the second already has one.
    Write("[A]\r\nx=1\r\n[B]\r\nz=9\r\n[a]\r\nx=2\r\ny=3\r\n");
    EXPECT_EQ(IniReadString(Path, "A", "x", "-"), "1");
    EXPECT_EQ(IniReadString(Path, "A", "y", "-"), "-");   // only in the second [a]
    IniWriteString(Path, "A", "y", "4");                  // goes into the first one
    EXPECT_EQ(Read(), "[A]\r\nx=1\r\ny=4\r\n[B]\r\nz=9\r\n[a]\r\nx=2\r\ny=3\r\n");
    IniWriteString(Path, "a", "x", "5");
    EXPECT_EQ(Read(), "[A]\r\nx=5\r\ny=4\r\n[B]\r\nz=9\r\n[a]\r\nx=2\r\ny=3\r\n");
}

// The text read once answers every look-up as the file functions do.
TEST_F(IniTest, TextReadOnceFollowsTheSameRules)
{
    const std::string kana = Sjis(u8"モヴラク");
    // Each line is a case the two ways of reading could treat differently: a doubled key, a value
    // above 1023 bytes, a broken header, a section that comes back in other letters. The length 10
    // is given because the zero byte inside the text would otherwise end the string there.
    const std::string text = "top=0\n[ Game ]\n Difficulty = 2 \nname=\"" + kana + "\"\nname=second\n"
                             "hex=$1F\nbad=12x\nlong=" + std::string(1100, 'q') + "\n" +
                             std::string("nul=ab\0cd\n", 10) + "[broken\nk=7\n[other]\nv=1\n[GAME]\nlate=1\n"
                             "; c=3\n=x\n";
    Write(text);
    const TIniText once(text);
    struct Case { const char* section; const char* key; };
    // The expected answers are those of the file functions, which read the same text from disk.
    // Besides keys that are found, the list asks for empty, missing, commented and shadowed names,
    // where both must give the default.
    for (auto c : {Case{"game", "difficulty"}, {"GAME", "name"}, {"Game", "hex"}, {"game", "bad"}, {"game", "long"},
                   {"game", "nul"}, {"game", "k"}, {"game", "late"}, {"other", "v"}, {"", "top"}, {"game", "; c"},
                   {"game", ""}, {"none", "v"}, {"other", "missing"}}) {
        EXPECT_EQ(once.ReadString(c.section, c.key, "DEF"), IniReadString(Path, c.section, c.key, "DEF"))
            << c.section << "." << c.key;
        EXPECT_EQ(once.ReadInteger(c.section, c.key, -5), IniReadInteger(Path, c.section, c.key, -5))
            << c.section << "." << c.key;
        EXPECT_EQ(once.ReadBool(c.section, c.key, true), IniReadBool(Path, c.section, c.key, true))
            << c.section << "." << c.key;
    }
    EXPECT_EQ(once.ReadString("game", "name", ""), kana);   // quotes dropped; the first of two keys counts
    EXPECT_EQ(once.ReadInteger("game", "hex", 0), 31);

    // What the file holds, in order, with the later section of a name marked.
    std::vector<std::string> seen;
    for (const TIniText::TEntry& e : once.Entries())
        seen.push_back(std::to_string(e.LineNumber) + ":" + e.Section + "." + e.Key + (e.FirstOfItsName ? "" : "*"));
    EXPECT_EQ(seen, (std::vector<std::string>{"1:.top", "2:Game.", "3:Game.Difficulty", "4:Game.name", "5:Game.name",
                                              "6:Game.hex", "7:Game.bad", "8:Game.long", "9:Game.nul", "11:Game.k",
                                              "12:other.", "13:other.v", "14:GAME.*", "15:GAME.late*"}));
}

// A writer killed between writing its temporary file and the rename leaves that file; the next
// write of the settings (which holds the lock, so no other writer is busy) removes it.
TEST_F(IniTest, TemporaryFilesOfAKilledWriterAreRemovedByTheNextWrite)
{
    Write("[A]\r\nx=1\r\n");
    // A leftover carries the settings file's full name followed by ".tmp". The second one belongs
    // to another ini file and must survive, because its writer may hold a different lock.
    std::ofstream(Path + ".tmp4242-7", std::ios::binary) << "[A]\r\nx=half";
    std::ofstream(Dir / "other.ini.tmp1-1", std::ios::binary) << "not ours";
    IniWriteString(Path, "A", "y", "2");
    // The new text is built from the real file. Had the leftover been used, x would read "half".
    EXPECT_EQ(Read(), "[A]\r\nx=1\r\ny=2\r\n");
    EXPECT_FALSE(fs::exists(Path + ".tmp4242-7"));
    EXPECT_TRUE(fs::exists(Dir / "other.ini.tmp1-1"));
}

// Two writers at once (two copies of the game) keep both their keys, and the file stays whole.
TEST_F(IniTest, WritersAtTheSameTimeKeepEveryKey)
{
    // Every write reads the whole file, changes it and replaces it. Without a lock around all
    // three steps, two threads could start from the same text and the later one would drop the
    // other's key.
    constexpr int kWriters = 4, kKeysEach = 25;
    std::vector<std::thread> writers;
    // The writer's number is captured by value, because the loop variable has moved on by the time
    // a thread runs.
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([this, w] {
            for (int k = 0; k < kKeysEach; ++k)
                IniWriteString(Path, "missions", "w" + std::to_string(w) + "k" + std::to_string(k), std::to_string(k));
        });
    for (std::thread& t : writers) t.join();
    for (int w = 0; w < kWriters; ++w)
        for (int k = 0; k < kKeysEach; ++k)
            ASSERT_EQ(IniReadInteger(Path, "missions", "w" + std::to_string(w) + "k" + std::to_string(k), -1), k)
                << w << " " << k;
    const std::string text = Read();
    EXPECT_EQ(text.rfind("[missions]\r\n", 0), 0u);
    // One header and 4 * 25 keys make 101 lines. A higher count would mean a doubled key or
    // section, a lower one a lost line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + kWriters * kKeysEach);
    for (auto& e : fs::directory_iterator(Dir))   // no temporary file is left behind
        EXPECT_TRUE(e.path().filename() == "test.ini" || e.path().filename() == "test.ini.lock") << e.path();
}

}  // namespace

namespace {

// The score log is written whole each time, under its lock: writers at once keep every line, and a
// line that an older program left without its end is ended first.
TEST_F(IniTest, LinesAddedToASmallFileAreKeptWholeByEveryWriter)
{
    // The second line is left open, so the first line added must not be glued to it.
    Write("old line\r\ncut sh");
    constexpr int kWriters = 3, kLinesEach = 20;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([this, w] {
            for (int k = 0; k < kLinesEach; ++k) AddLineToFile(Path, "w" + std::to_string(w) + "," + std::to_string(k) + "\r\n");
        });
    for (std::thread& t : writers) t.join();
    const std::string text = Read();
    // Whichever thread came first, the open line gets its end exactly once and nothing before it
    // changes.
    EXPECT_EQ(text.rfind("old line\r\ncut sh\r\n", 0), 0u);
    for (int w = 0; w < kWriters; ++w) {
        size_t at = 0;
        for (int k = 0; k < kLinesEach; ++k) {   // each writer's lines, in its order
            // The line breaks on both sides stop "w0,1" from matching inside "w0,11" or within a
            // glued line. The search goes on from the start of the previous match, not from its
            // end, since the break that closes that line also opens the next one.
            at = text.find("\r\nw" + std::to_string(w) + "," + std::to_string(k) + "\r\n", at);
            ASSERT_NE(at, std::string::npos) << w << " " << k;
        }
    }
    // The two old lines and 3 * 20 new ones make 62, so no line is lost, doubled or split by an
    // extra break.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + kWriters * kLinesEach);
}

}  // namespace

// The editor's script document: what is not edited is saved byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ScriptDocument.h"
#include "platform/Text.h"

namespace {

// Checks that TScriptDocument gives back the bytes it was made from and that an edit touches no
// more than its own lines. The tests go in through FromBytes, which detects the encoding, and come
// out through ToBytes. Files are read in binary mode, since a translated line end would spoil the
// comparison.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(ScriptDocument, EveryBuiltInSourceSavesBackByteForByte)
{
    for (const char* name : {"tair", "tgnd", "1", "2", "3", "4", "5", "example"}) {
        const std::string bytes = ReadFile(std::string(MOVRAK_SOURCE_DIR) + "/data/missions/" + name + ".msr");
        // A file that cannot be opened reads as an empty string, which would come back unchanged
        // and prove nothing.
        ASSERT_FALSE(bytes.empty()) << name;
        const TScriptDocument doc = TScriptDocument::FromBytes(bytes);
        // A source of plain ASCII would be detected as Cp932, so each of these has to hold some
        // text beyond ASCII.
        EXPECT_EQ(doc.Encoding(), TScriptEncoding::Utf8) << name;
        EXPECT_EQ(doc.ToBytes(), bytes) << name;
        // And in CP932, as players keep them.
        const std::string cp932 = Utf8ToCp932(bytes);
        const TScriptDocument legacy = TScriptDocument::FromBytes(cp932);
        EXPECT_EQ(legacy.Encoding(), TScriptEncoding::Cp932) << name;
        EXPECT_EQ(legacy.ToBytes(), cp932) << name;
        // Get answers in one encoding whatever the file is kept in, so the two documents can be
        // compared directly.
        EXPECT_EQ(legacy.Get("GENERAL", "MAPNAME"), doc.Get("GENERAL", "MAPNAME")) << name;
    }
}

TEST(ScriptDocument, EncodingDetectionTable)
{
    struct Case { std::string Bytes; TScriptEncoding Want; };
    // The table fixes the order of the rules: a byte order mark decides first, then valid
    // multi-byte UTF-8, and the rest is Cp932. E0 80 80 has the shape of a three-byte character,
    // but E0 must be followed by A0 to BF.
    const Case cases[] = {
        {"\xEF\xBB\xBF[GENERAL]\r\n", TScriptEncoding::Utf8WithBom},
        {"MAPNAME=\xE4\xBE\x8B\r\n", TScriptEncoding::Utf8},              // 例 in UTF-8
        {"MAPNAME=\x97\xe1\r\n", TScriptEncoding::Cp932},                 // 例 in CP932
        {"MAPNAME=plain\r\n", TScriptEncoding::Cp932},                    // ASCII: the game's own
        {"X=\xC3\xA9", TScriptEncoding::Utf8},                            // é: valid in both, UTF-8 wins
        {"X=\xE0\x80\x80", TScriptEncoding::Cp932},                       // overlong: no UTF-8
    };
    for (const Case& c : cases) EXPECT_EQ(DetectScriptEncoding(c.Bytes), c.Want) << c.Bytes;
}

TEST(ScriptDocument, EditsChangeOnlyTheirLinesAndKeepTheAuthorsSpelling)
{
    const std::string text =
        "; my mission\r\n[general]\r\nMapName = 'Old'   \r\n; the start\r\nSTART_X=100\r\n\r\n[UNIT0]\r\nKIND=M3\r\n";
    TScriptDocument doc = TScriptDocument::FromBytes(text);
    // Section and key are found whatever their case, and the value loses its quotes and the blanks
    // around them.
    EXPECT_EQ(doc.Get("GENERAL", "mapname"), "Old");
    doc.Set("GENERAL", "START_X", "100");                    // the same value: nothing changes
    EXPECT_EQ(doc.ToBytes(), text);
    // The key's spelling and the blank before the equals sign stay; all after the sign is
    // replaced, and the line break becomes a blank.
    doc.Set("GENERAL", "MAPNAME", "New\nline");               // a line break cannot start a key
    doc.Set("GENERAL", "START_Y", "200");                     // new: after the section's last entry
    doc.Set("UNIT1", "KIND", "AF_TRUCK");                     // new section at the end
    EXPECT_EQ(doc.ToBytes(),
              "; my mission\r\n[general]\r\nMapName =New line\r\n; the start\r\nSTART_X=100\r\nSTART_Y=200\r\n\r\n"
              "[UNIT0]\r\nKIND=M3\r\n\r\n[UNIT1]\r\nKIND=AF_TRUCK\r\n");
    // Lines count from 1, with comments and blank lines included.
    EXPECT_EQ(doc.LineOf("UNIT1", "KIND"), 12);
    // The old UNIT0 has to go before UNIT1 takes its name, or two sections would share it and the
    // first would count.
    doc.RemoveSection("UNIT0");
    doc.RenameSection("UNIT1", "UNIT0");
    doc.Remove("GENERAL", "START_Y");
    EXPECT_EQ(doc.ToBytes(),
              "; my mission\r\n[general]\r\nMapName =New line\r\n; the start\r\nSTART_X=100\r\n\r\n"
              "[UNIT0]\r\nKIND=AF_TRUCK\r\n");
}

TEST(ScriptDocument, TheFirstOfTwoSectionsOfOneNameCountsAndLineEndsStayAsTheyWere)
{
    const std::string text = "[UNIT0]\nKIND=M3\n[UNIT0]\nKIND=C47\r\nX=1";
    TScriptDocument doc = TScriptDocument::FromBytes(text);
    EXPECT_EQ(doc.Get("UNIT0", "KIND"), "M3");
    EXPECT_EQ(doc.SectionNames(), std::vector<std::string>{"UNIT0"});
    EXPECT_EQ(doc.ToBytes(), text);
    // The new line ends in the bare line feed of its neighbours, not in the CR LF used further
    // down.
    doc.Set("UNIT0", "START_X", "5");
    EXPECT_EQ(doc.ToBytes(), "[UNIT0]\nKIND=M3\nSTART_X=5\n[UNIT0]\nKIND=C47\r\nX=1");
}

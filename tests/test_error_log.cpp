// The lines of the error log: appended, one line each, at most 512 bytes, odd bytes shown escaped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "Main/ErrorLog.h"
#include "platform/Text.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string S(const char8_t* utf8) { return Sjis(utf8); }

TEST(ErrorLog, LineShowsOddBytesEscapedAndStaysOneLine)
{
    const std::string kana = S(u8"読みこめません");
    struct Case { std::string message, want; };
    for (const Case& c : {
             Case{"plain", "plain (D T)"},
             Case{kana, kana + " (D T)"},
             Case{"a\r\nb\tc", "a\\x0D\\x0Ab\\x09c (D T)"},
             Case{std::string("nul\0here", 8), "nul\\x00here (D T)"},
             Case{"\x80\xA0\xFD\xFE\xFF", "\\x80\\xA0\\xFD\\xFE\\xFF (D T)"},
             Case{"\xB1\xB2", "\xB1\xB2 (D T)"},                 // halfwidth katakana is text
             Case{"lead\x81", "lead\\x81 (D T)"},                 // a lead byte at the end
             Case{"lead\x81\x0Ax", "lead\\x81\\x0Ax (D T)"},      // a lead byte before no trail byte
             Case{"path\\file", "path\\file (D T)"},
         })
        EXPECT_EQ(ErrorLogLine(c.message, "D T"), c.want) << c.want;
}

TEST(ErrorLog, LongMessagesAreCutOnACharacterBoundaryToFit512Bytes)
{
    std::string kanaRun = "x";   // one byte, then double-byte characters
    for (int i = 0; i < 400; ++i) kanaRun += S(u8"あ");
    const std::string when = " (2026/12/18 12:00:00)";
    // Each message and the size of the pieces it is shown in (after a head of some bytes).
    struct Case { std::string message; size_t head, piece; };
    for (const Case& c : {Case{std::string(600, 'x'), 0, 1}, Case{kanaRun, 1, 2}, Case{std::string(4000, '\x01'), 0, 4},
                          Case{std::string(489, 'y'), 0, 1}}) {
        const std::string line = ErrorLogLine(c.message, "2026/12/18 12:00:00");
        EXPECT_LE(line.size() + 2, kMaxErrorLogLine);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
        ASSERT_GE(line.size(), when.size() + 3);
        EXPECT_EQ(line.substr(line.size() - when.size()), when);
        const std::string shown = line.substr(0, line.size() - when.size());
        EXPECT_EQ(shown.substr(shown.size() - 3), "...");
        EXPECT_EQ((shown.size() - 3 - c.head) % c.piece, 0u) << "a character or an escape was split";
        EXPECT_GT(shown.size() + when.size() + 2, kMaxErrorLogLine - c.piece - 3) << "cut too early";
    }
    // A message that fits exactly is not cut.
    const std::string fits(kMaxErrorLogLine - 2 - when.size(), 'f');
    EXPECT_EQ(ErrorLogLine(fits, "2026/12/18 12:00:00"), fits + when);
}

TEST(ErrorLog, APieceStartsOnANewLineAfterALineCutShort)
{
    const TTempDir dir("movrak_errorlog");
    const fs::path path = dir.Path() / "ERRORS.LOG";
    EXPECT_EQ(ErrorLogPiece(path.string(), "m", "t"), "m (t)\r\n");   // no log yet
    std::ofstream(path, std::ios::binary) << "whole\r\n";
    EXPECT_EQ(ErrorLogPiece(path.string(), "m", "t"), "m (t)\r\n");
    std::ofstream(path, std::ios::binary) << "whole\r\ncut sh";
    EXPECT_EQ(ErrorLogPiece(path.string(), "m", "t"), "\r\nm (t)\r\n");
}

}  // namespace

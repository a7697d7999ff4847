// The lines of ERRORS.LOG: one line each, short, readable whatever the message carries.
#include "Main/ErrorLog.h"

#include <cstdio>

#include "platform/Cp932.h"
#include "platform/Paths.h"

namespace {

constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kCut = "...";
constexpr size_t kMaxDateTime = 64;

bool IsTrail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// The pieces of text one after another: a printable character (one or two bytes) or an escape.
template <typename Emit>
void ForEachPiece(std::string_view text, Emit emit)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF)) {
            if (!emit(text.substr(i, 1))) return;
            ++i;
        } else if (IsCp932LeadByte(c) && i + 1 < text.size() && IsTrail(static_cast<unsigned char>(text[i + 1]))) {
            if (!emit(text.substr(i, 2))) return;
            i += 2;
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            if (!emit(std::string_view(escape, 4))) return;
            ++i;
        }
    }
}

std::string Readable(std::string_view text, size_t limit, bool& cut)
{
    std::string out;
    cut = false;
    ForEachPiece(text, [&](std::string_view piece) {
        if (out.size() + piece.size() > limit) {
            cut = true;
            return false;
        }
        out += piece;
        return true;
    });
    return out;
}

}  // namespace

std::string ErrorLogLine(std::string_view cp932Message, std::string_view dateTime)
{
    bool cut = false;
    const std::string when = " (" + Readable(dateTime, kMaxDateTime, cut) + ")";
    const size_t room = kMaxErrorLogLine - kLineBreak.size() - when.size();
    std::string message = Readable(cp932Message, room, cut);
    if (cut) {
        // Cut again with room for the mark, so the mark never splits a character or an escape.
        message = Readable(cp932Message, room - kCut.size(), cut);
        message += kCut;
    }
    return message + when;
}

std::string ErrorLogPiece(const std::filesystem::path& nativePath, std::string_view cp932Message, std::string_view dateTime)
{
    std::string piece;
    if (FILE* f = OpenFile(nativePath, "rb")) {
        // A line cut short (the program died while writing it) gets its line break first.
        if (std::fseek(f, -1, SEEK_END) == 0) {
            const int last = std::fgetc(f);
            if (last != EOF && last != '\n') piece += kLineBreak;
        }
        std::fclose(f);
    }
    piece += ErrorLogLine(cp932Message, dateTime);
    piece += kLineBreak;
    return piece;
}

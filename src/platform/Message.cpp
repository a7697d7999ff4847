/*
 * Builds messages as trees of templates and pieces and flattens them to CP932 text. Original fills
 * the innermost templates first, then hands the finished strings to FillTemplate for the enclosing
 * one. PlaceholderMarks reads the same placeholder syntax, but returns a signature by which two
 * templates can be compared.
 */
#include "platform/Message.h"

#include <set>

#include "platform/Text.h"

TMessage TMessage::Template(std::string cp932Template, std::vector<TMessage> pieces)
{
    return TMessage(TKind::Template, std::move(cp932Template), std::move(pieces));
}

TMessage TMessage::Whole(std::string cp932)
{
    return TMessage(TKind::Whole, std::move(cp932), {});
}

std::string TMessage::Original() const
{
    if (Kind != TKind::Template) return Body;
    std::vector<std::string> pieces;
    pieces.reserve(Parts.size());
    for (const TMessage& part : Parts) pieces.push_back(part.Original());
    return FillTemplate(Body, pieces);
}

TMessage MessageOf(const char8_t* utf8Template, std::vector<TMessage> pieces)
{
    return TMessage::Template(Sjis(utf8Template), std::move(pieces));
}

// '%' is never the second byte of a CP932 character, so the bytes can be scanned one by one.
std::string FillTemplate(std::string_view cp932Template, const std::vector<std::string>& pieces)
{
    std::string text;
    size_t next = 0;
    for (size_t i = 0; i < cp932Template.size(); ++i) {
        const char c = cp932Template[i];
        const char mark = i + 1 < cp932Template.size() ? cp932Template[i + 1] : '\0';
        // An index equal to the count means no piece, so the character is copied as it stands.
        size_t piece = pieces.size();
        // Numbered marks leave next alone: "%2 %s" with pieces a and b gives "b a".
        if (c == '%' && mark >= '1' && mark <= '9') piece = static_cast<size_t>(mark - '1');
        else if (c == '%' && (mark == 's' || mark == 'd')) piece = next++;
        if (piece < pieces.size()) {
            text += pieces[piece];
            ++i;
        } else {
            text += c;
        }
    }
    return text;
}

std::string PlaceholderMarks(std::string_view text)
{
    std::set<char> numbers;
    std::string ordered;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') continue;
        const char mark = text[i + 1];
        if (mark >= '1' && mark <= '9') numbers.insert(mark);
        else if (mark == 's' || mark == 'd') ordered += mark;
        else continue;
        ++i;
    }
    // The set sorts and merges the numbers: "%2 %s %1 %2 %d" gives "12|sd".
    return std::string(numbers.begin(), numbers.end()) + "|" + ordered;
}

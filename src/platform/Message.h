// A message put together from a template and its pieces (a file name, a line number, another
// message). It is kept in pieces so that it can be shown in the player's language: the template is
// translated, then filled. Its original is the Japanese text the game always composed.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TMessage {
public:
    TMessage() = default;
    // A piece shown exactly as it is: a file name, a number, the bytes of a file (CP932).
    TMessage(std::string cp932) : Body(std::move(cp932)) {}
    TMessage(const char* cp932) : Body(cp932) {}
    // A template of the game's (CP932) with %1 to %9, or %s and %d taken in order, and its pieces.
    static TMessage Template(std::string cp932Template, std::vector<TMessage> pieces = {});
    // A text of the game shown whole (or line by line), with no pieces to fill in.
    static TMessage Whole(std::string cp932);

    bool IsVerbatim() const { return Kind == TKind::Verbatim; }
    bool IsTemplate() const { return Kind == TKind::Template; }
    // The template, the whole text, or the verbatim piece.
    const std::string& Text() const { return Body; }
    const std::vector<TMessage>& Pieces() const { return Parts; }
    // The message as the game always wrote it: every template as written, filled.
    std::string Original() const;

private:
    enum class TKind { Verbatim, Template, Whole };
    explicit TMessage(TKind kind, std::string body, std::vector<TMessage> pieces)
        : Kind(kind), Body(std::move(body)), Parts(std::move(pieces))
    {
    }
    TKind Kind = TKind::Verbatim;
    std::string Body;
    std::vector<TMessage> Parts;
};

// A template written in the source as UTF-8 (the extraction of shown texts finds it by this name).
TMessage MessageOf(const char8_t* utf8Template, std::vector<TMessage> pieces = {});

// A template filled with its pieces (each already as shown). %1 to %9 name a piece by its number,
// %s and %d take the next one; a placeholder without its piece stays as written.
std::string FillTemplate(std::string_view cp932Template, const std::vector<std::string>& pieces);

// What a translation of a template must keep: the numbers it names (in any order, each at least
// once) and its %s/%d in their order. Two texts whose marks differ are no translation of each other.
std::string PlaceholderMarks(std::string_view text);

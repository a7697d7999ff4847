/*
 * Reads a script into lines, finds sections and keys in them, and edits them without reformatting
 * the rest. FromBytes picks the encoding and splits the text; Reclassify then derives each line's
 * section, key and kind from its raw bytes. Lookups by name go through FirstHeader, so they and
 * the edits touch only the first section of a name. An edit that adds, removes or renames lines
 * must end in Reclassify, or later lookups would use stale marks. Raw bytes stay in the file's
 * encoding; Get and Set convert.
 */
#include "ScriptDocument.h"

#include <algorithm>

#include "platform/Text.h"

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string Upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool ValidUtf8(std::string_view s, bool& nonAscii)
{
    nonAscii = false;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = uint8_t(s[i]);
        if (c < 0x80) { ++i; continue; }
        nonAscii = true;
        int n = 0;
        uint32_t cp = 0;
        // The lead byte gives the number of trail bytes and the first bits: E3 81 82 has n = 2 and
        // cp = 3, which grows to 0xC1 and then 0x3042. C0, C1 and anything from F5 up cannot start
        // a valid character.
        if (c >= 0xC2 && c <= 0xDF) { n = 1; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { n = 2; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { n = 3; cp = c & 0x07; }
        else return false;
        for (int k = 1; k <= n; ++k) {
            if (i + size_t(k) >= s.size()) return false;
            const unsigned char t = uint8_t(s[i + size_t(k)]);
            if ((t & 0xC0) != 0x80) return false;
            cp = cp << 6 | (t & 0x3F);
        }
        // Values too small for their length are overlong forms: E0 80 80 decodes to 0 in three
        // bytes and is refused, as is ED A0 80, the surrogate D800.
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += size_t(n) + 1;
    }
    return true;
}

}  // namespace

TScriptEncoding DetectScriptEncoding(std::string_view bytes)
{
    if (bytes.substr(0, 3) == kBom) return TScriptEncoding::Utf8WithBom;
    bool nonAscii = false;
    // Plain ASCII reads the same in both encodings and falls through to CP932, so Japanese added
    // to such a script later is written as CP932.
    if (ValidUtf8(bytes, nonAscii) && nonAscii) return TScriptEncoding::Utf8;
    return TScriptEncoding::Cp932;
}

std::string TScriptDocument::Decode(std::string_view raw) const
{
    return Enc == TScriptEncoding::Cp932 ? Cp932ToUtf8(raw) : std::string(raw);
}

std::string TScriptDocument::Encode(std::string_view utf8) const
{
    return Enc == TScriptEncoding::Cp932 ? Utf8ToCp932(utf8) : std::string(utf8);
}

// Sorts one line as the game's settings reader does: ';' starts a comment, "[NAME]" a section,
// "KEY=value" an entry.
void TScriptDocument::Classify(TLine& line, std::string& current) const
{
    // The marks are cleared first because lines are classified again after edits. A '[' without
    // ']' is neither header nor entry and leaves the section as it was; "[unit3] ; tank" opens
    // UNIT3.
    line.Header = line.Entry = false;
    line.Key.clear();
    const std::string_view body = Trim(line.Raw);
    if (!body.empty() && body.front() == '[') {
        // ']' and '=' never occur as CP932 trail bytes.
        const size_t close = body.find(']');
        if (close != std::string_view::npos) {
            current = Upper(Trim(body.substr(1, close - 1)));
            line.Header = true;
        }
    } else if (!body.empty() && body.front() != ';') {
        const size_t eq = line.Raw.find('=');
        if (eq != std::string::npos && !Trim(std::string_view(line.Raw).substr(0, eq)).empty()) {
            line.Entry = true;
            line.Key = Upper(Trim(std::string_view(line.Raw).substr(0, eq)));
        }
    }
    line.Section = current;
}

void TScriptDocument::Reclassify()
{
    std::string current;
    for (TLine& line : Body) Classify(line, current);
}

TScriptDocument TScriptDocument::FromBytes(std::string_view bytes)
{
    TScriptDocument d;
    d.Enc = DetectScriptEncoding(bytes);
    std::string_view text = bytes;
    if (d.Enc == TScriptEncoding::Utf8WithBom) text.remove_prefix(kBom.size());
    // New lines get the line end the file uses most; every old line keeps its own.
    size_t crlf = 0, lf = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        TLine line;
        if (end == std::string_view::npos) {
            line.Raw = std::string(text.substr(pos));
            pos = text.size();
        } else {
            // The test end > pos keeps an empty first line from looking before the start of the
            // text.
            const bool cr = end > pos && text[end - 1] == '\r';
            line.Raw = std::string(text.substr(pos, end - pos - (cr ? 1 : 0)));
            line.End = cr ? "\r\n" : "\n";
            ++(cr ? crlf : lf);
            pos = end + 1;
        }
        d.Body.push_back(std::move(line));
    }
    // A tie, or a text without any line end, gives CR LF.
    d.LineEnd = lf > crlf ? "\n" : "\r\n";
    d.Reclassify();
    return d;
}

TScriptDocument TScriptDocument::Empty()
{
    TScriptDocument d;
    d.Enc = TScriptEncoding::Cp932;
    return d;
}

std::string TScriptDocument::ToBytes() const
{
    std::string out;
    if (Enc == TScriptEncoding::Utf8WithBom) out += kBom;
    for (const TLine& line : Body) {
        out += line.Raw;
        out += line.End;
    }
    return out;
}

size_t TScriptDocument::FirstHeader(std::string_view section) const
{
    const std::string name = Upper(section);
    for (size_t i = 0; i < Body.size(); ++i)
        if (Body[i].Header && Body[i].Section == name) return i;
    return std::string::npos;
}

bool TScriptDocument::HasSection(std::string_view section) const { return FirstHeader(section) != std::string::npos; }

std::vector<std::string> TScriptDocument::SectionNames() const
{
    std::vector<std::string> names;
    for (const TLine& line : Body)
        if (line.Header && std::find(names.begin(), names.end(), line.Section) == names.end())
            names.push_back(line.Section);
    return names;
}

std::vector<std::string> TScriptDocument::Keys(std::string_view section) const
{
    std::vector<std::string> keys;
    const size_t header = FirstHeader(section);
    if (header == std::string::npos) return keys;
    for (size_t i = header + 1; i < Body.size() && !Body[i].Header; ++i)
        if (Body[i].Entry && std::find(keys.begin(), keys.end(), Body[i].Key) == keys.end()) keys.push_back(Body[i].Key);
    return keys;
}

int TScriptDocument::LineOf(std::string_view section, std::string_view key) const
{
    const size_t header = FirstHeader(section);
    if (header == std::string::npos) return 0;
    if (key.empty()) return int(header) + 1;
    const std::string k = Upper(key);
    // The first section of a name counts, as the game's reader takes it.
    for (size_t i = header + 1; i < Body.size() && !Body[i].Header; ++i)
        if (Body[i].Entry && Body[i].Key == k) return int(i) + 1;
    return 0;
}

std::optional<std::string> TScriptDocument::Get(std::string_view section, std::string_view key) const
{
    const int line = LineOf(section, key);
    if (line == 0 || key.empty()) return std::nullopt;
    std::string_view raw = Body[size_t(line - 1)].Raw;
    std::string_view value = Trim(raw.substr(raw.find('=') + 1));
    // One matching pair of quotes is dropped: "M3" reads as M3, while a lone quote or an unequal
    // pair stays in the value.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return Decode(value);
}

void TScriptDocument::Set(std::string_view section, std::string_view key, std::string_view utf8Value)
{
    // A value is one line: a line break in it would start a new key.
    std::string value(utf8Value);
    for (char& c : value)
        if (c == '\r' || c == '\n') c = ' ';
    const int line = LineOf(section, key);
    if (line > 0) {
        if (Get(section, key) == value) return;      // unchanged: the line keeps its bytes
        TLine& l = Body[size_t(line - 1)];
        // Only the part from '=' on is replaced, so Kind = "M3" set to T34 becomes Kind =T34:
        // blanks and quotes around the old value go. Key and section stay the same, so no
        // Reclassify is needed.
        l.Raw = l.Raw.substr(0, l.Raw.find('=')) + "=" + Encode(value);
        return;
    }
    TLine entry;
    entry.Raw = Encode(std::string(key)) + "=" + Encode(value);
    entry.End = LineEnd;
    size_t header = FirstHeader(section);
    if (header == std::string::npos) {
        // The header must start on a line of its own, so an unfinished last line is closed first,
        // and a blank line is added unless one is there already.
        if (!Body.empty() && Body.back().End.empty()) Body.back().End = LineEnd;
        if (!Body.empty() && !Trim(Body.back().Raw).empty()) {
            TLine blank;
            blank.End = LineEnd;
            Body.push_back(blank);
        }
        TLine h;
        h.Raw = "[" + std::string(section) + "]";
        h.End = LineEnd;
        Body.push_back(h);
        Body.push_back(entry);
    } else {
        // With no entry in the section the new one goes right below the header. Comments after the
        // last entry stay beneath the new line, as they may belong to the next section.
        size_t at = header + 1;
        for (size_t i = header + 1; i < Body.size() && !Body[i].Header; ++i)
            if (Body[i].Entry) at = i + 1;
        // After a last line without a line end, that line gets one first.
        if (at == Body.size() && !Body.empty() && Body.back().End.empty()) {
            Body.back().End = LineEnd;
            // The new last line takes over the missing line end, so the file still ends without
            // one.
            entry.End.clear();
        }
        Body.insert(Body.begin() + long(at), entry);
    }
    Reclassify();
}

void TScriptDocument::Remove(std::string_view section, std::string_view key)
{
    const int line = LineOf(section, key);
    if (line == 0 || key.empty()) return;
    // Only the first entry of that key goes; a second one in the same section would then be the
    // one that Get finds.
    Body.erase(Body.begin() + (line - 1));
    Reclassify();
}

void TScriptDocument::RemoveSection(std::string_view section)
{
    const size_t header = FirstHeader(section);
    if (header == std::string::npos) return;
    size_t end = header + 1;
    while (end < Body.size() && !Body[end].Header) ++end;
    // The comments just above the next section belong to it; blank lines between go with this one.
    size_t keep = end;
    while (keep > header + 1 && end < Body.size()) {
        const std::string_view t = Trim(Body[keep - 1].Raw);
        if (t.empty() || t.front() != ';') break;
        --keep;
    }
    Body.erase(Body.begin() + long(header), Body.begin() + long(keep));
    Reclassify();
}

void TScriptDocument::RenameSection(std::string_view from, std::string_view to)
{
    const size_t header = FirstHeader(from);
    if (header == std::string::npos) return;
    TLine& h = Body[header];
    const size_t open = h.Raw.find('[');
    const size_t close = h.Raw.find(']', open);
    // Blanks before the bracket and a comment after it survive; only the name between the brackets
    // changes.
    h.Raw = h.Raw.substr(0, open + 1) + std::string(to) + h.Raw.substr(close);
    Reclassify();
}

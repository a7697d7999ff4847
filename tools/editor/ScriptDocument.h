// A mission script as its author wrote it: every line is kept, so whatever the editor does not
// change is saved byte for byte (comments, key order, spelling, spacing, line ends).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TScriptEncoding { Cp932, Utf8, Utf8WithBom };

// Which encoding a script's bytes are in: a byte-order mark, or valid UTF-8 holding any
// non-ASCII byte, is UTF-8; anything else is CP932 (real CP932 Japanese is almost never valid UTF-8).
TScriptEncoding DetectScriptEncoding(std::string_view bytes);

class TScriptDocument {
public:
    struct TLine {
        std::string Raw;          // the bytes as in the file, without the line end
        std::string End;          // its line end as in the file ("\r\n", "\n", or "" for a last line without)
        std::string Section;      // upper-case name of the section the line belongs to ("" before the first)
        bool Header = false;      // a "[NAME]" line
        bool Entry = false;       // a "KEY=value" line
        std::string Key;          // upper-case key of an entry
    };

    static TScriptDocument FromBytes(std::string_view bytes);
    // A new script (CP932, CR LF line ends, as the game's own tools write them).
    static TScriptDocument Empty();
    std::string ToBytes() const;

    TScriptEncoding Encoding() const { return Enc; }
    void SetEncoding(TScriptEncoding e) { Enc = e; }
    const std::vector<TLine>& Lines() const { return Body; }

    // Texts are UTF-8 here whatever the file's encoding.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // The 1-based line of an entry, or of a section header when key is empty; 0 when absent.
    int LineOf(std::string_view section, std::string_view key = {}) const;
    bool HasSection(std::string_view section) const;
    // Upper-case names of the sections in file order (each once: the first of a name counts).
    std::vector<std::string> SectionNames() const;
    // Upper-case keys of a section's entries in file order.
    std::vector<std::string> Keys(std::string_view section) const;

    // Changes the entry's value in place (the key keeps its spelling); a new entry goes after the
    // section's last entry; a new section goes at the end of the file.
    void Set(std::string_view section, std::string_view key, std::string_view utf8Value);
    void Remove(std::string_view section, std::string_view key);
    void RemoveSection(std::string_view section);
    void RenameSection(std::string_view from, std::string_view to);

private:
    std::string Decode(std::string_view raw) const;
    std::string Encode(std::string_view utf8) const;
    void Classify(TLine& line, std::string& current) const;
    size_t FirstHeader(std::string_view section) const;   // npos when absent
    void Reclassify();

    TScriptEncoding Enc = TScriptEncoding::Cp932;
    std::string LineEnd = "\r\n";   // for new lines
    std::vector<TLine> Body;
};

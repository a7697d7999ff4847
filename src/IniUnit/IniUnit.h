// Settings-file access. Every operation opens the file, does one access and closes it again.
// A FileName without a folder part is taken from the executable's folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The folder that bare file names are resolved against (set once at start-up; with a trailing separator).
void SetIniBaseDir(const std::string& dir);
std::string IniPath(const std::string& fileName);
// True when the CP932 name has a folder in it: a '/', or with Windows paths also a drive ("C:") or
// a backslash that is not the second byte of a double-byte character (ソ is 83 5C).
bool NamesAFolder(std::string_view cp932Name, bool windowsPaths);

bool IniReadBool(const std::string& fileName, const std::string& section, const std::string& ident, bool def);
std::string IniReadString(const std::string& fileName, const std::string& section, const std::string& ident,
                          const std::string& def);
int IniReadInteger(const std::string& fileName, const std::string& section, const std::string& ident, int def);
// Raise EGameError("%s に書き込めません") with the file path when the write fails. Writers of one
// file take turns: each holds a lock on "<file>.lock" across its read, change and replace.
void IniWriteString(const std::string& fileName, const std::string& section, const std::string& ident,
                    const std::string& value);
void IniWriteInteger(const std::string& fileName, const std::string& section, const std::string& ident, int value);

// Helpers shared by the game's file access (added for the mission file and the tools).
// The path the file system knows for a game path (game paths are CP932 bytes).
std::filesystem::path FileSystemPath(const std::string& cp932Path);
// The profile file's integer rule: decimal, or hexadecimal after "0x", "0X" or "$" (up to eight
// digits, read as a 32-bit pattern), optional sign, surrounding blanks; false for anything else.
bool ParseIniInteger(std::string_view text, int& value);
// Replaces the file's contents safely (a new file of its own name beside it, then renamed over the
// old one). Raises EGameError("%s に書き込めません") with the path when that fails; the old file then stays.
void ReplaceFileContents(const std::string& path, std::string_view contents);
// Appends one piece in a single write (for a file too big to write again, the error log). A kill
// inside a write that crosses a page of the file can leave that piece cut; what was there stays.
// Raises EGameError("%s に書き込めません") with the path when that fails.
void AppendFileContents(const std::string& path, std::string_view contents);
// Adds a line (its line break included) to a small file, the score log: under the file's lock the
// whole new file is written beside it and replaces it, so a kill leaves the old or the new file,
// whole, and two copies of the game keep both lines. A last line left without its line break (by
// an older program that died while writing) is ended first. Raises EGameError("%s に書き込めません").
void AddLineToFile(const std::string& path, std::string_view line);

// One line of a profile file, as byte offsets into its whole text.
struct TIniLine {
    enum TKind { Other, Section, Key } Kind = Other;
    size_t Begin = 0;        // first byte of the line
    size_t End = 0;          // one past the last byte before the line break
    size_t Next = 0;         // first byte of the next line
    std::string_view Name;   // section or key name, trimmed
    size_t ValueBegin = 0;   // key lines: first byte after '='
};

// The text of a profile file read once, for many look-ups under the same rules as the functions
// above (the script compiler reads every key of a script this way).
class TIniText {
public:
    explicit TIniText(std::string text);
    TIniText(const TIniText&) = delete;   // the lines point into the text
    TIniText& operator=(const TIniText&) = delete;
    bool Find(std::string_view section, std::string_view ident, std::string& value) const;
    std::string ReadString(std::string_view section, std::string_view ident, const std::string& def) const;
    int ReadInteger(std::string_view section, std::string_view ident, int def) const;
    bool ReadBool(std::string_view section, std::string_view ident, bool def) const;
    // The 1-based line of the key that a look-up reads (of the section's header when ident is
    // empty), or 0 when there is none.
    int LineOf(std::string_view section, std::string_view ident = {}) const;

    // Every section line and key line as written, for checks of what a file holds.
    struct TEntry {
        std::string Section;   // as written, trimmed
        std::string Key;       // empty for the section line itself
        int LineNumber = 0;    // 1-based
        bool FirstOfItsName = true;   // false for a later section of a name seen before, and its keys
    };
    std::vector<TEntry> Entries() const;

private:
    struct TSectionIndex {
        size_t Line = 0;
        std::unordered_map<std::string, size_t> Keys;   // upper-cased name -> first line of that key
    };
    std::string Text;
    std::vector<TIniLine> Lines;   // views into Text
    std::unordered_map<std::string, TSectionIndex> Sections;   // upper-cased name -> its first section
};

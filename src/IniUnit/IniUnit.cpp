// Settings-file access with the rules of a Windows profile file: [SECTION] lines and key=value
// lines, names compared without regard to ASCII case, CP932 bytes left as they are.
#include "IniUnit/IniUnit.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "platform/Cp932.h"
#include "platform/Text.h"
#include "platform/Types.h"

namespace {

std::string& BaseDir()
{
    static std::string dir;
    return dir;
}

constexpr size_t kMaxValueBytes = 1023;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The position of ch in s outside CP932 double-byte characters, or npos.
size_t FindSingleByte(std::string_view s, char ch)
{
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == ch) return i;
        if (IsCp932LeadByte(static_cast<unsigned char>(s[i]))) ++i;
    }
    return std::string_view::npos;
}

std::vector<TIniLine> SplitLines(std::string_view text)
{
    std::vector<TIniLine> lines;
    size_t pos = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;   // a byte-order mark is not part of the first line
    while (pos < text.size()) {
        TIniLine line;
        line.Begin = pos;
        size_t end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        line.End = end;
        if (end < text.size() && text[end] == '\r') {
            ++end;
            if (end < text.size() && text[end] == '\n') ++end;
        } else if (end < text.size()) {
            ++end;   // '\n'
        }
        line.Next = end;
        pos = end;

        std::string_view content = text.substr(line.Begin, line.End - line.Begin);
        std::string_view body = Trim(content);
        if (body.empty() || body.front() == ';') {
            // blank line or comment
        } else if (body.front() == '[') {
            size_t close = FindSingleByte(body, ']');
            if (close != std::string_view::npos) {
                line.Kind = TIniLine::Section;
                line.Name = Trim(body.substr(1, close - 1));
            }
        } else {
            size_t eq = content.find('=');   // '=' is never a CP932 trail byte
            if (eq != std::string_view::npos) {
                std::string_view name = Trim(content.substr(0, eq));
                if (!name.empty()) {
                    line.Kind = TIniLine::Key;
                    line.Name = name;
                    line.ValueBegin = line.Begin + eq + 1;
                }
            }
        }
        lines.push_back(line);
    }
    return lines;
}

bool ReadWholeFile(const std::string& path, std::string& text)
{
    FILE* f = OpenFile(FileSystemPath(path), "rb");
    if (!f) return false;
    text.clear();
    char buffer[16384];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The line index of the key in the first section of that name, or -1 (a later section of the same
// name is not looked at, as the platform's profile reading does). *sectionLine receives that first
// section (-1 when there is none).
int FindKey(const std::vector<TIniLine>& lines, std::string_view section, std::string_view ident,
            int* sectionLine)
{
    if (sectionLine) *sectionLine = -1;
    size_t i = 0;
    while (i < lines.size() && !(lines[i].Kind == TIniLine::Section && SameTextIgnoreCase(lines[i].Name, section))) ++i;
    if (i == lines.size()) return -1;
    if (sectionLine) *sectionLine = static_cast<int>(i);
    for (++i; i < lines.size() && lines[i].Kind != TIniLine::Section; ++i)
        if (lines[i].Kind == TIniLine::Key && SameTextIgnoreCase(lines[i].Name, ident)) return static_cast<int>(i);
    return -1;
}

// The value of a key line as the profile functions return it.
std::string ValueOf(std::string_view text, const TIniLine& line)
{
    std::string_view value = text.substr(line.ValueBegin, line.End - line.ValueBegin);
    size_t nul = value.find('\0');   // the value is handed back as a C string
    if (nul != std::string_view::npos) value = value.substr(0, nul);
    value = Trim(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    if (value.size() > kMaxValueBytes) {
        size_t cut = 0;
        // mended: a cut at 1023 bytes could keep half of a double-byte character
        while (cut < value.size()) {
            size_t step = IsCp932LeadByte(static_cast<unsigned char>(value[cut])) ? 2 : 1;
            if (cut + step > kMaxValueBytes) break;
            cut += step;
        }
        value = value.substr(0, cut);
    }
    return std::string(value);
}

bool LookUp(const std::string& fileName, const std::string& section, const std::string& ident, std::string& value)
{
    std::string text;
    if (!ReadWholeFile(IniPath(fileName), text)) return false;
    std::vector<TIniLine> lines = SplitLines(text);
    int keyLine = FindKey(lines, section, ident, nullptr);
    if (keyLine < 0) return false;
    value = ValueOf(text, lines[static_cast<size_t>(keyLine)]);
    return true;
}

int IntegerOr(const std::string& text, int def)
{
    int value = 0;
    return ParseIniInteger(text, value) ? value : def;
}

// Writers of one settings file take turns through a lock on a file of its own: a lock on the file
// that the rename replaces would not hold them back (the next writer opens the new file).
class TWriteLock {
public:
    explicit TWriteLock(const std::filesystem::path& nativeTarget)
    {
        std::filesystem::path lockPath = nativeTarget;
        lockPath += ".lock";
#ifdef _WIN32
        Handle = CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (Handle == INVALID_HANDLE_VALUE) return;
        OVERLAPPED whole{};
        Locked = LockFileEx(Handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole) != 0;
#else
        do Fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        while (Fd < 0 && errno == EINTR);
        if (Fd < 0) return;
        int rc;
        do rc = ::flock(Fd, LOCK_EX);
        while (rc != 0 && errno == EINTR);
        Locked = rc == 0;
#endif
    }
    ~TWriteLock()
    {
#ifdef _WIN32
        if (Handle != INVALID_HANDLE_VALUE) {
            if (Locked) {
                OVERLAPPED whole{};
                UnlockFileEx(Handle, 0, MAXDWORD, MAXDWORD, &whole);
            }
            CloseHandle(Handle);
        }
#else
        if (Fd >= 0) ::close(Fd);   // closing releases the lock
#endif
    }
    TWriteLock(const TWriteLock&) = delete;
    TWriteLock& operator=(const TWriteLock&) = delete;
    bool Locked = false;

private:
#ifdef _WIN32
    HANDLE Handle = INVALID_HANDLE_VALUE;
#else
    int Fd = -1;
#endif
};

// Temporary files of this target left by a writer that was killed before its rename. Only called
// with the lock held: every other writer's temporary file lives only while it holds the lock.
void RemoveStaleTemporaries(const std::filesystem::path& target)
{
    const std::string prefix = PathToUtf8(target.filename()) + ".tmp";
    std::error_code ec;
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = PathToUtf8(it->path().filename());
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

// A name beside the target that no other write uses: the process and a count of its writes.
std::filesystem::path TemporaryNameFor(const std::filesystem::path& nativeTarget)
{
    static std::atomic<unsigned> writes{0};
#ifdef _WIN32
    const unsigned long process = GetCurrentProcessId();
#else
    const unsigned long process = static_cast<unsigned long>(::getpid());
#endif
    std::filesystem::path name = nativeTarget;
    name += ".tmp" + std::to_string(process) + "-" + std::to_string(++writes);
    return name;
}

std::string_view LineBreakOf(std::string_view text)
{
    size_t lf = text.find('\n');
    if (lf != std::string_view::npos && (lf == 0 || text[lf - 1] != '\r')) return "\n";
    return "\r\n";
}

// mended: a name or value written into the file ends at its first line break, so it cannot add lines.
std::string_view OneLine(std::string_view s)
{
    size_t cut = s.find_first_of("\r\n");
    return cut == std::string_view::npos ? s : s.substr(0, cut);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}   // namespace

void SetIniBaseDir(const std::string& dir)
{
    BaseDir() = dir;
    if (!BaseDir().empty() && BaseDir().back() != '/') BaseDir() += '/';
}

bool NamesAFolder(std::string_view cp932Name, bool windowsPaths)
{
    if (cp932Name.find('/') != std::string_view::npos) return true;
    if (!windowsPaths) return false;
    if (cp932Name.size() >= 2 && cp932Name[1] == ':') return true;
    for (size_t i = 0; i < cp932Name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(cp932Name[i]);
        if (IsCp932LeadByte(c))
            ++i;
        else if (c == '\\')
            return true;
    }
    return false;
}

// mended: on Windows a full path written with backslashes only was taken for a bare name and put
// after the game folder, so the settings of a game in such a folder could never be written.
std::string IniPath(const std::string& fileName)
{
#ifdef _WIN32
    constexpr bool kWindowsPaths = true;
#else
    constexpr bool kWindowsPaths = false;
#endif
    if (NamesAFolder(fileName, kWindowsPaths)) return fileName;
    return BaseDir() + fileName;
}

std::filesystem::path FileSystemPath(const std::string& cp932Path)
{
    return NativePath(cp932Path);
}

bool ParseIniInteger(std::string_view text, int& value)
{
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return false;
    uint64_t magnitude = 0;
    for (char c : text) {
        int d = HexDigit(c);
        if (d < 0 || d >= base) return false;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        if (magnitude > 0xFFFFFFFFull) return false;
    }
    if (base == 10) {
        // decimal: the 32-bit signed range
        if (magnitude > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return false;
        int64_t v = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
        value = static_cast<int>(v);
    } else {
        // hexadecimal: up to eight digits, read as the 32-bit pattern ($FFFFFFFF is -1)
        uint32_t bits = static_cast<uint32_t>(magnitude);
        if (negative) bits = 0u - bits;
        value = static_cast<int>(static_cast<int32_t>(bits));
    }
    return true;
}

static EGameError CannotWriteError(const std::string& path)
{
    return EGameError(MessageOf(u8"%s に書き込めません", {path}));
}

// mended: a file rewritten in place is lost when the program dies mid-write; the new contents go to a
// file beside it, which then replaces the old one in one step.
// mended: each write has a temporary file of its own; with one fixed name two copies of the game
// wrote into the same file and one lost its write or renamed the other's half-written text.
void ReplaceFileContents(const std::string& path, std::string_view contents)
{
    auto fail = [&path]() { return CannotWriteError(path); };
    const std::filesystem::path target = FileSystemPath(path);
    const std::filesystem::path temporary = TemporaryNameFor(target);
    FILE* f = OpenFile(temporary, "wb");
    if (!f) throw fail();
    bool ok = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
    ok = std::fflush(f) == 0 && ok;
#ifndef _WIN32
    ok = ok && ::fsync(::fileno(f)) == 0;   // whole on disk before it replaces the old file
#endif
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) std::filesystem::rename(temporary, target, ec);
    if (!ok || ec) {
        std::filesystem::remove(temporary, ec);
        throw fail();
    }
}

void AppendFileContents(const std::string& path, std::string_view contents)
{
    FILE* f = OpenFile(FileSystemPath(path), "ab");
    if (!f) throw CannotWriteError(path);
    // Fully buffered and flushed once: the piece goes to the file in one write.
    std::setvbuf(f, nullptr, _IOFBF, std::max<size_t>(contents.size(), BUFSIZ));
    bool ok = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) throw CannotWriteError(path);
}

void AddLineToFile(const std::string& path, std::string_view line)
{
    const std::filesystem::path native = FileSystemPath(path);
    const TWriteLock lock(native);
    if (!lock.Locked) throw CannotWriteError(path);
    RemoveStaleTemporaries(native);
    std::string text;
    std::error_code ec;
    if (!ReadWholeFile(path, text) && std::filesystem::exists(native, ec)) throw CannotWriteError(path);
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    text += line;
    ReplaceFileContents(path, text);
}

TIniText::TIniText(std::string text) : Text(std::move(text)), Lines(SplitLines(Text))
{
    std::string current;   // upper-cased name of the section the lines belong to, when it is the first of its name
    bool inFirst = false;
    for (size_t i = 0; i < Lines.size(); ++i) {
        const TIniLine& line = Lines[i];
        if (line.Kind == TIniLine::Section) {
            current = AsciiUpper(line.Name);
            inFirst = Sections.find(current) == Sections.end();
            if (inFirst) Sections[current].Line = i;
        } else if (line.Kind == TIniLine::Key && inFirst) {
            Sections[current].Keys.emplace(AsciiUpper(line.Name), i);   // the first key of a name counts
        }
    }
}

bool TIniText::Find(std::string_view section, std::string_view ident, std::string& value) const
{
    auto s = Sections.find(AsciiUpper(section));
    if (s == Sections.end()) return false;
    auto k = s->second.Keys.find(AsciiUpper(ident));
    if (k == s->second.Keys.end()) return false;
    value = ValueOf(Text, Lines[k->second]);
    return true;
}

std::string TIniText::ReadString(std::string_view section, std::string_view ident, const std::string& def) const
{
    std::string value;
    return Find(section, ident, value) ? value : def;
}

int TIniText::ReadInteger(std::string_view section, std::string_view ident, int def) const
{
    std::string value;
    return Find(section, ident, value) ? IntegerOr(value, def) : def;
}

bool TIniText::ReadBool(std::string_view section, std::string_view ident, bool def) const
{
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

int TIniText::LineOf(std::string_view section, std::string_view ident) const
{
    auto s = Sections.find(AsciiUpper(section));
    if (s == Sections.end()) return 0;
    if (ident.empty()) return static_cast<int>(s->second.Line) + 1;
    auto k = s->second.Keys.find(AsciiUpper(ident));
    return k == s->second.Keys.end() ? 0 : static_cast<int>(k->second) + 1;
}

std::vector<TIniText::TEntry> TIniText::Entries() const
{
    std::vector<TEntry> entries;
    std::string section;
    bool first = true;
    for (size_t i = 0; i < Lines.size(); ++i) {
        const TIniLine& line = Lines[i];
        if (line.Kind == TIniLine::Other) continue;
        if (line.Kind == TIniLine::Section) {
            section = std::string(line.Name);
            auto s = Sections.find(AsciiUpper(line.Name));
            first = s != Sections.end() && s->second.Line == i;
        }
        TEntry e;
        e.Section = section;
        if (line.Kind == TIniLine::Key) e.Key = std::string(line.Name);
        e.LineNumber = static_cast<int>(i) + 1;
        e.FirstOfItsName = first;
        entries.push_back(std::move(e));
    }
    return entries;
}

bool IniReadBool(const std::string& fileName, const std::string& section, const std::string& ident, bool def)
{
    return IniReadInteger(fileName, section, ident, def ? 1 : 0) != 0;
}

std::string IniReadString(const std::string& fileName, const std::string& section, const std::string& ident,
                          const std::string& def)
{
    std::string value;
    return LookUp(fileName, section, ident, value) ? value : def;
}

int IniReadInteger(const std::string& fileName, const std::string& section, const std::string& ident, int def)
{
    std::string text;
    return LookUp(fileName, section, ident, text) ? IntegerOr(text, def) : def;
}

void IniWriteString(const std::string& fileName, const std::string& section, const std::string& ident,
                    const std::string& value)
{
    const std::string path = IniPath(fileName);
    // mended: two copies of the game writing at once lost each other's key; the lock makes them
    // take turns across the read, the change and the replace.
    const TWriteLock lock(FileSystemPath(path));
    if (!lock.Locked) throw CannotWriteError(path);
    RemoveStaleTemporaries(FileSystemPath(path));
    std::string text;
    std::error_code ec;
    if (!ReadWholeFile(path, text) && std::filesystem::exists(FileSystemPath(path), ec)) {
        throw CannotWriteError(path);   // rewriting a file we cannot read would lose its contents
    }
    const std::string_view sectionName = OneLine(section);
    const std::string_view key = OneLine(ident);
    const std::string_view newValue = OneLine(value);
    const std::string_view lineBreak = LineBreakOf(text);
    std::vector<TIniLine> lines = SplitLines(text);

    int sectionLine = -1;
    int keyLine = FindKey(lines, sectionName, key, &sectionLine);
    std::string result;
    result.reserve(text.size() + key.size() + newValue.size() + sectionName.size() + 8);
    if (keyLine >= 0) {
        const TIniLine& line = lines[static_cast<size_t>(keyLine)];
        result.append(text, 0, line.ValueBegin);
        result.append(newValue);
        result.append(text, line.End);
    } else if (sectionLine >= 0) {
        // after the section's last key, or right after its header when it has none
        size_t after = static_cast<size_t>(sectionLine);
        for (size_t i = after + 1; i < lines.size() && lines[i].Kind != TIniLine::Section; ++i)
            if (lines[i].Kind == TIniLine::Key) after = i;
        const TIniLine& line = lines[after];
        result.append(text, 0, line.Next);
        if (line.Next == line.End) result.append(lineBreak);
        result.append(key).append("=").append(newValue).append(lineBreak);
        result.append(text, line.Next);
    } else {
        result = text;
        if (!result.empty() && result.back() != '\n' && result.back() != '\r') result.append(lineBreak);
        result.append("[").append(sectionName).append("]").append(lineBreak);
        result.append(key).append("=").append(newValue).append(lineBreak);
    }
    ReplaceFileContents(path, result);
}

void IniWriteInteger(const std::string& fileName, const std::string& section, const std::string& ident, int value)
{
    IniWriteString(fileName, section, ident, std::to_string(value));
}

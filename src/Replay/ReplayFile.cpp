/*
 * Converts a replay between its structure in memory and a checksummed file of tagged chunks.
 * Encoding writes a fixed header, the information as text lines, the compressed mission and
 * events, and last a checksum of all that came before. Decoding goes the other way: Split checks
 * the frame and finds the chunks, Decompress restores the two blocks, and the event reader walks
 * the stream once before the replay is handed out. The event writer and reader share one set of
 * operation codes and one variable-length number form, so each change to one side needs its match
 * in the other.
 */
#include "Replay/ReplayFile.h"

#include <zlib.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Types.h"

namespace {

// Spelled as single characters so that no terminating zero is added: sizeof kMagic is the 8 bytes
// written and compared.
constexpr char kMagic[8] = {'M', 'V', 'R', 'P', 'L', 'A', 'Y', '\x1a'};
constexpr size_t kHeaderSize = 8 + 2 + 4;        // magic, format version, rules revision
constexpr size_t kChunkHead = 8;                  // tag, length
// Limits a reader enforces before it allocates: far above any real mission or recording.
constexpr uint32_t kMaxMissionBytes = 1u << 20;
constexpr uint32_t kMaxEventBytes = 64u << 20;
constexpr uint32_t kMaxInfoBytes = 64u << 10;

// These codes are stored in the event stream, so changing a value makes existing recordings fail
// or play as other events.
enum : uint8_t { kOpFrame = 1, kOpKeyDown = 2, kOpKeyUp = 3, kOpStates = 4, kOpMenu = 5, kOpActive = 6 };

std::string Text(const char* utf8) { return Utf8ToCp932(utf8); }

[[noreturn]] void Fail(const std::string& name, const char* whatUtf8)
{
    throw EGameError(MessageOf(u8"リプレイファイル '%1' を読めません: %2", {name, TMessage::Whole(Text(whatUtf8))}));
}

void Put16(std::string& out, uint16_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// Get16 and Get32 read the lowest byte first and do not check bounds, so the caller must have
// checked the length. The uint8_t casts keep a byte of 0x80 or more from being sign-extended into
// the higher bits.
uint16_t Get16(std::string_view s, size_t at) { return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8); }

uint32_t Get32(std::string_view s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(s[at + size_t(i)]);
    return v;
}

uint32_t Crc(std::string_view bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    size_t done = 0;
    while (done < bytes.size()) {
        // zlib takes the length as a uInt, which can be narrower than size_t, so long input is fed
        // in pieces of at most 1 GiB. The running value makes the result the same as for one pass.
        const uInt piece = uInt(std::min<size_t>(bytes.size() - done, 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + done), piece);
        done += piece;
    }
    return uint32_t(crc);
}

// A compressed block: the raw size, then zlib's stream.
std::string Compress(std::string_view raw)
{
    // compressBound gives the worst-case size, so the buffer cannot be too small. compress2 then
    // sets size to the length really used, and the resize below cuts off the rest while keeping
    // the 4 bytes in front for the raw size.
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(4 + size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data() + 4), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw EGameError(Text("リプレイを圧縮できません"));
    out.resize(4 + size);
    const uint32_t rawSize = uint32_t(raw.size());
    for (int i = 0; i < 4; ++i) out[size_t(i)] = char((rawSize >> (8 * i)) & 0xFF);
    return out;
}

std::string Decompress(std::string_view block, uint32_t limit, const std::string& name)
{
    if (block.size() < 4) Fail(name, "圧縮されたデータが短すぎます");
    const uint32_t rawSize = Get32(block, 0);
    // The raw size comes from the file, so it is held against the limit before that much memory is
    // allocated.
    if (rawSize > limit) Fail(name, "データが大きすぎます");
    std::string out(rawSize, '\0');
    uLongf size = rawSize;
    const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                              reinterpret_cast<const Bytef*>(block.data() + 4), uLong(block.size() - 4));
    // A stream longer than the stated size makes uncompress fail, and a shorter one leaves size
    // below rawSize; both count as damage.
    if (rc != Z_OK || size != rawSize) Fail(name, "圧縮されたデータが壊れています");
    return out;
}

// The information chunk: "key=value" lines, values in their own encoding (texts in CP932).
// Unknown keys are skipped, so a later version can add keys that this one ignores.
void Line(std::string& out, const char* key, const std::string& value)
{
    out += key;
    out += '=';
    // A line break ends an entry, so one inside a value would be read back as the start of another
    // key. An equals sign may stay, because DecodeInfo splits at the first one only.
    for (char c : value) out += (c == '\n' || c == '\r') ? ' ' : c;
    out += '\n';
}

std::string EncodeInfo(const TReplayInfo& i)
{
    std::string out;
    Line(out, "game", i.GameVersion);
    Line(out, "recorded", i.Recorded);
    Line(out, "mission", i.MissionName);
    Line(out, "title", i.MissionTitle);
    Line(out, "difficulty", std::to_string(i.Difficulty));
    Line(out, "seed", std::to_string(i.Seed));
    Line(out, "fixed_step", i.FixedTimeStep ? "1" : "0");
    Line(out, "draw_ground", i.DrawGround ? "1" : "0");
    Line(out, "pause_armed", i.PauseArmed ? "1" : "0");
    Line(out, "start_states", std::to_string(i.StartStates));
    Line(out, "start_previous", std::to_string(i.StartPrevious));
    Line(out, "outcome", std::to_string(int(i.Outcome)));
    Line(out, "score", std::to_string(i.Score));
    Line(out, "frames", std::to_string(i.Frames));
    Line(out, "game_ms", std::to_string(i.GameMilliseconds));
    return out;
}

// Accepts an optional minus sign and decimal digits, nothing else, and leaves out untouched when
// it returns false. The range includes both low and high.
bool Number(std::string_view text, int64_t low, int64_t high, int64_t& out)
{
    if (text.empty() || text.size() > 20) return false;
    size_t at = 0;
    const bool negative = text[0] == '-';
    if (negative) ++at;
    if (at == text.size()) return false;
    uint64_t v = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return false;
        // Subtracting 9 leaves room for whichever digit comes next, so the step below cannot wrap.
        // The later check against the int64_t maximum makes the negation representable.
        if (v > (std::numeric_limits<uint64_t>::max() - 9) / 10) return false;
        v = v * 10 + uint64_t(text[at] - '0');
    }
    if (v > uint64_t(std::numeric_limits<int64_t>::max())) return false;
    const int64_t signedValue = negative ? -int64_t(v) : int64_t(v);
    if (signedValue < low || signedValue > high) return false;
    out = signedValue;
    return true;
}

// Reads the state sets, which may use all 64 bits and so do not fit Number's signed result.
uint64_t Unsigned(std::string_view text, const std::string& name)
{
    if (text.empty() || text.size() > 20) Fail(name, "記録の項目が壊れています");
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') Fail(name, "記録の項目が壊れています");
        const uint64_t digit = uint64_t(c - '0');
        // The limit depends on the digit, so the largest value passes: with v at
        // 1844674407370955161 a final 5 gives 18446744073709551615, while a final 6 is refused.
        if (v > (std::numeric_limits<uint64_t>::max() - digit) / 10) Fail(name, "記録の項目が壊れています");
        v = v * 10 + digit;
    }
    return v;
}

// Keys may come in any order. A missing key keeps the value already in i, a repeated one takes its
// last value, and a line without an equals sign is skipped.
void DecodeInfo(std::string_view text, TReplayInfo& i, const std::string& name)
{
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
        int64_t n = 0;
        // The range is checked before the narrowing casts below, so a difficulty of 256 fails
        // instead of turning into 0.
        auto number = [&](int64_t low, int64_t high) {
            if (!Number(value, low, high, n)) Fail(name, "記録の項目が壊れています");
            return n;
        };
        if (key == "game") i.GameVersion = value;
        else if (key == "recorded") i.Recorded = value;
        else if (key == "mission") i.MissionName = value;
        else if (key == "title") i.MissionTitle = value;
        else if (key == "difficulty") i.Difficulty = uint8_t(number(0, 2));
        else if (key == "seed") i.Seed = uint32_t(number(0, 0xFFFFFFFFll));
        else if (key == "fixed_step") i.FixedTimeStep = number(0, 1) != 0;
        else if (key == "draw_ground") i.DrawGround = number(0, 1) != 0;
        else if (key == "pause_armed") i.PauseArmed = number(0, 1) != 0;
        else if (key == "start_states") i.StartStates = Unsigned(value, name);
        else if (key == "start_previous") i.StartPrevious = Unsigned(value, name);
        else if (key == "outcome") i.Outcome = TReplayOutcome(number(0, 3));
        else if (key == "score") i.Score = int32_t(number(INT32_MIN, INT32_MAX));
        else if (key == "frames") i.Frames = uint32_t(number(0, 0xFFFFFFFFll));
        else if (key == "game_ms") i.GameMilliseconds = uint64_t(number(0, std::numeric_limits<int64_t>::max()));
    }
}

void Chunk(std::string& out, const char tag[4], std::string_view data)
{
    out.append(tag, 4);
    Put32(out, uint32_t(data.size()));
    out.append(data);
}

// The views point into the bytes given to Split, so they must not outlive them. The flags tell an
// absent chunk from an empty one.
struct TChunks {
    std::string_view Info, Mission, Events;
    bool HasInfo = false, HasMission = false, HasEvents = false;
};

// Checks the frame of the file (magic, version, chunk lengths, checksum) and finds the chunks.
TChunks Split(std::string_view bytes, TReplayInfo& info, const std::string& name)
{
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        Fail(name, "リプレイファイルではありません");
    info.FormatVersion = Get16(bytes, 8);
    info.RulesRevision = Get32(bytes, 10);
    if (info.FormatVersion == 0) Fail(name, "リプレイファイルではありません");
    // Tested before the checksum, so a newer file is reported as newer even if its remaining
    // layout cannot be followed.
    if (info.FormatVersion > kReplayFormatVersion)
        Fail(name, "新しい版のゲームで記録されています。ゲームを更新してください");
    TChunks c;
    size_t at = kHeaderSize;
    for (;;) {
        // at never passes the end, because each length is checked before at moves on; the
        // subtraction therefore cannot wrap.
        if (bytes.size() - at < kChunkHead) Fail(name, "ファイルが途中で切れています");
        const std::string_view tag = bytes.substr(at, 4);
        const uint32_t length = Get32(bytes, at + 4);
        // Compared with what is left rather than added to at, so a huge length cannot overflow the
        // sum.
        if (length > bytes.size() - at - kChunkHead) Fail(name, "ファイルが途中で切れています");
        const std::string_view data = bytes.substr(at + kChunkHead, length);
        if (tag == "END ") {
            // The checksum covers everything from the magic up to, but not including, this chunk's
            // tag. EncodeReplay takes it at the same point.
            if (length != 4 || Get32(data, 0) != Crc(bytes.substr(0, at))) Fail(name, "ファイルが壊れています");
            if (at + kChunkHead + length != bytes.size()) Fail(name, "ファイルの後ろに余分なデータがあります");
            break;
        }
        if (tag == "INFO") { c.Info = data; c.HasInfo = true; }
        else if (tag == "MISN") { c.Mission = data; c.HasMission = true; }
        else if (tag == "EVTS") { c.Events = data; c.HasEvents = true; }
        // A chunk of a later version that this one does not know is skipped.
        at += kChunkHead + length;
    }
    if (!c.HasInfo || !c.HasMission || !c.HasEvents) Fail(name, "必要な部分が欠けています");
    if (c.Info.size() > kMaxInfoBytes) Fail(name, "記録の項目が大きすぎます");
    DecodeInfo(c.Info, info, name);
    return c;
}

// An empty file comes back as an empty string, which Split then refuses for being shorter than the
// header.
std::string ReadWhole(const std::string& path)
{
    std::ifstream in(NativePath(path), std::ios::binary);
    if (!in) throw EGameError(MessageOf(u8"リプレイファイル '%1' を開けません", {path}));
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

const char* ReplayOutcomeName(TReplayOutcome outcome)
{
    // Running and any value outside the enum leave the switch and share the last return.
    switch (outcome) {
    case TReplayOutcome::Won: return "won";
    case TReplayOutcome::Failed: return "failed";
    case TReplayOutcome::Aborted: return "aborted";
    case TReplayOutcome::Running: break;
    }
    return "running";
}

// ----- the event stream --------------------------------------------------------------------------

void TReplayEventWriter::Varint(uint64_t v)
{
    // Seven bits go out per byte, lowest first, with the top bit set while more follow. 300
    // becomes 0xAC 0x02, and 0 still takes one byte.
    while (v >= 0x80) {
        Bytes.push_back(char(uint8_t(v) | 0x80));
        v >>= 7;
    }
    Bytes.push_back(char(v));
}

void TReplayEventWriter::Frame(uint32_t lagCount)
{
    Bytes.push_back(char(kOpFrame));
    Varint(lagCount);
}

void TReplayEventWriter::Key(bool down, int key, uint8_t shift)
{
    Bytes.push_back(char(down ? kOpKeyDown : kOpKeyUp));
    Bytes.push_back(char(uint8_t(key)));
    Bytes.push_back(char(shift));
}

void TReplayEventWriter::InputStates(uint64_t states)
{
    Bytes.push_back(char(kOpStates));
    Varint(states);
}

void TReplayEventWriter::Menu(std::string_view itemName)
{
    // The length is stored in one byte, so a longer name is cut to 255 bytes.
    const std::string_view name = itemName.substr(0, 255);
    Bytes.push_back(char(kOpMenu));
    Bytes.push_back(char(uint8_t(name.size())));
    Bytes.append(name);
}

void TReplayEventWriter::Active(bool active)
{
    Bytes.push_back(char(kOpActive));
    Bytes.push_back(char(active ? 1 : 0));
}

uint8_t TReplayEventReader::Byte()
{
    if (Pos >= Bytes.size()) throw EGameError(Text("リプレイの入力記録が途中で切れています"));
    return uint8_t(Bytes[Pos++]);
}

uint64_t TReplayEventReader::Varint()
{
    uint64_t v = 0;
    // Ten bytes at most, enough for 64 bits; a tenth byte that still announces another is an
    // error. 0xAC 0x02 gives 44 + (2 << 7) = 300.
    for (int shift = 0; shift < 64; shift += 7) {
        const uint8_t b = Byte();
        v |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) return v;
    }
    throw EGameError(Text("リプレイの入力記録が壊れています"));
}

bool TReplayEventReader::Next(TReplayEvent& e)
{
    // The stream may end only here, between events. Running out inside an event raises an error
    // from Byte or from the menu length check.
    if (Pos >= Bytes.size()) return false;
    const uint8_t op = Byte();
    // Clears what the previous event left, since each case sets only its own fields.
    e = TReplayEvent{};
    switch (op) {
    case kOpFrame: {
        const uint64_t lag = Varint();
        if (lag > 0xFFFFFFFFu) throw EGameError(Text("リプレイの入力記録が壊れています"));
        e.Kind = TReplayEvent::Frame;
        e.Value = uint32_t(lag);
        return true;
    }
    case kOpKeyDown:
    case kOpKeyUp:
        e.Kind = op == kOpKeyDown ? TReplayEvent::KeyDown : TReplayEvent::KeyUp;
        e.Value = Byte();
        e.Shift = Byte();
        return true;
    case kOpStates:
        e.Kind = TReplayEvent::InputStates;
        e.States = Varint();
        return true;
    case kOpMenu: {
        const size_t length = Byte();
        if (length > Bytes.size() - Pos) throw EGameError(Text("リプレイの入力記録が途中で切れています"));
        e.Kind = TReplayEvent::Menu;
        // Item is a view into the stream, not a copy, so the bytes must live as long as the event
        // is used.
        e.Item = Bytes.substr(Pos, length);
        Pos += length;
        return true;
    }
    case kOpActive:
        e.Kind = TReplayEvent::Active;
        e.Value = Byte() != 0;
        return true;
    // Events carry no length, so an unknown one cannot be stepped over as an unknown chunk can.
    default: throw EGameError(Text("リプレイの入力記録に知らない種類の入力があります"));
    }
}

// ----- the file ----------------------------------------------------------------------------------

std::string EncodeReplay(const TReplay& replay)
{
    std::string out(kMagic, sizeof kMagic);
    Put16(out, kReplayFormatVersion);
    Put32(out, replay.Info.RulesRevision);
    Chunk(out, "INFO", EncodeInfo(replay.Info));
    Chunk(out, "MISN", Compress(replay.Mission));
    Chunk(out, "EVTS", Compress(replay.Events));
    // Must be taken after the last content chunk and before the END chunk is appended, or Split
    // will compute a different value.
    const uint32_t crc = Crc(out);
    std::string sum;
    Put32(sum, crc);
    Chunk(out, "END ", sum);
    return out;
}

TReplay DecodeReplay(std::string_view bytes, const std::string& name)
{
    TReplay r;
    const TChunks c = Split(bytes, r.Info, name);
    r.Mission = Decompress(c.Mission, kMaxMissionBytes, name);
    r.Events = Decompress(c.Events, kMaxEventBytes, name);
    // The whole stream is checked now, so playback never meets a bad event halfway.
    TReplayEventReader reader(r.Events);
    TReplayEvent e;
    try {
        while (reader.Next(e)) {}
    } catch (const EGameError&) {
        // Replaces the reader's own message, which does not name the file.
        Fail(name, "入力記録が壊れています");
    }
    return r;
}

TReplayInfo DecodeReplayInfo(std::string_view bytes, const std::string& name)
{
    TReplayInfo info;
    // Only the frame and the information are checked here; the mission and events are not
    // decompressed, so DecodeReplay can still refuse a file that passes.
    Split(bytes, info, name);
    return info;
}

void SaveReplay(const std::string& path, const TReplay& replay)
{
    namespace fs = std::filesystem;
    // Gives each save in this process its own temporary name (.tmp1, .tmp2 and so on), so two
    // saves to one path do not write into the same temporary file.
    static std::atomic<unsigned> counter{0};
    // Encoded before any file is opened, so a compression error leaves the disk untouched.
    const std::string bytes = EncodeReplay(replay);
    const fs::path target = NativePath(path);
    fs::path temporary = target;
    temporary += ".tmp" + std::to_string(++counter);
    auto failed = [&]() {
        // An error while removing the temporary file is dropped, so that the caller hears of the
        // failed save instead.
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw EGameError(MessageOf(u8"リプレイファイル '%1' を書き込めません", {path}));
    };
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) failed();
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Pushes buffered data out so that a write error, such as a full disk, shows in the test
        // below and stops the rename. The stream closes at the end of this block, before the file
        // is renamed.
        out.flush();
        if (!out) failed();
    }
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec) failed();
}

// The path serves twice: to open the file and to name it in error messages.
TReplay LoadReplay(const std::string& path) { return DecodeReplay(ReadWhole(path), path); }

TReplayInfo LoadReplayInfo(const std::string& path) { return DecodeReplayInfo(ReadWhole(path), path); }

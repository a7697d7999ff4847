// A replay: one mission as it was flown, kept as the mission's bytes and the input that reached
// the game frame by frame. The layout is in docs/replay-format.md.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Raised whenever a change of the rules makes a recorded run play differently (the recorded-run
// test says so when its expected results change). A replay of another revision plays with a warning.
constexpr uint32_t kRulesRevision = 1;

// The layout written by this program; a reader refuses a file of a higher major version.
constexpr uint16_t kReplayFormatVersion = 1;

// How the recorded mission ended (the codes are part of the file format).
enum class TReplayOutcome : uint8_t { Running = 0, Won = 1, Failed = 2, Aborted = 3 };
const char* ReplayOutcomeName(TReplayOutcome outcome);   // "won", "failed", "aborted", "running"

// What a replay says about itself: enough for a list of replays without decoding the events.
struct TReplayInfo {
    uint16_t FormatVersion = kReplayFormatVersion;
    uint32_t RulesRevision = kRulesRevision;
    std::string GameVersion;          // the program that recorded it
    std::string Recorded;             // local date and time, "2026-12-18 20:47" (ASCII)
    std::string MissionName;          // the mission file's bare name (CP932), e.g. "1.mis"
    std::string MissionTitle;         // the title shown in the briefing (CP932)
    uint8_t Difficulty = 0;
    uint32_t Seed = 0;                // the generator's seed right after the mission start seeded it
    bool FixedTimeStep = false;       // Alt+F7 at the mission start
    bool DrawGround = true;           // the ground-drawing switch at the mission start
    bool PauseArmed = false;          // the pause was marked before the mission started
    uint64_t StartStates = 0;         // the input device's state set at the mission start
    uint64_t StartPrevious = 0;       // and the raw states its next edges are taken against
    TReplayOutcome Outcome = TReplayOutcome::Running;
    int32_t Score = 0;
    uint32_t Frames = 0;              // mission frames
    uint64_t GameMilliseconds = 0;    // the lag counts added up: the mission's length in game time
};

// One input that reached the game, in the game's own codes (after the player's key bindings).
struct TReplayEvent {
    enum TKind : uint8_t {
        Frame = 1,        // one frame ran with lag count Value
        KeyDown = 2,      // key event: virtual-key code Value, Shift bits
        KeyUp = 3,
        InputStates = 4,  // the input device's new state set (before the frame that reads it)
        Menu = 5,         // a menu item chosen (Item)
        Active = 6,       // the application became active (Value 1) or inactive (0)
    };
    static constexpr uint8_t ShiftKey = 1, CtrlKey = 2, AltKey = 4;

    TKind Kind = Frame;
    uint32_t Value = 0;
    uint8_t Shift = 0;
    uint64_t States = 0;
    std::string_view Item;            // points into the replay's event bytes
};

// The event stream as bytes: appended while recording (no allocation once the buffer has grown),
// read in order while playing.
class TReplayEventWriter {
public:
    TReplayEventWriter() { Bytes.reserve(64 * 1024); }
    void Frame(uint32_t lagCount);
    void Key(bool down, int key, uint8_t shift);
    void InputStates(uint64_t states);
    void Menu(std::string_view itemName);
    void Active(bool active);
    const std::string& Data() const { return Bytes; }
    std::string& Data() { return Bytes; }

private:
    void Varint(uint64_t v);
    std::string Bytes;
};

class TReplayEventReader {
public:
    explicit TReplayEventReader(std::string_view bytes) : Bytes(bytes) {}
    // The next event; false at the end. A malformed stream raises EGameError.
    bool Next(TReplayEvent& event);
    size_t Offset() const { return Pos; }

private:
    uint64_t Varint();
    uint8_t Byte();
    std::string_view Bytes;
    size_t Pos = 0;
};

struct TReplay {
    TReplayInfo Info;
    std::string Mission;              // the mission file's bytes
    std::string Events;               // the event stream (TReplayEventWriter's bytes)
};

// The file's bytes; the writer compresses the mission and the events.
std::string EncodeReplay(const TReplay& replay);
// Reads a whole replay; a truncated, damaged, foreign or newer file raises EGameError with a
// message naming `nameForMessages` (CP932).
TReplay DecodeReplay(std::string_view bytes, const std::string& nameForMessages);
// Only the information (still checks the whole file's checksum).
TReplayInfo DecodeReplayInfo(std::string_view bytes, const std::string& nameForMessages);

// Files on disk (CP932 game paths). Saving writes a new file and renames it over the old one,
// so a crash leaves either no file or a whole one.
void SaveReplay(const std::string& path, const TReplay& replay);
TReplay LoadReplay(const std::string& path);
TReplayInfo LoadReplayInfo(const std::string& path);

// The wave list (DXWaveList): named sounds with a limit of copies playing at once.
#pragma once

#include <string>
#include <string_view>

class TWaveList {
public:
    virtual ~TWaveList() = default;
    // Plays the wave once without waiting. Name lookup ignores case; a missing name raises
    // "Wave '%s' が見つかりません". At the limit the oldest copy restarts; limit 0 adds a copy.
    virtual void Play(std::string_view name) = 0;
    virtual bool Initialized() const { return true; }
    virtual void Initialize() {}
};

// Index of a wave in kWaves by name ignoring case, or -1.
int FindWaveIndex(std::string_view name);
// Raises the missing-wave error for name.
[[noreturn]] void RaiseMissingWave(std::string_view name);

// Background music chosen by the player (the CD player's stand-in).
class TMusic {
public:
    virtual ~TMusic() = default;
    // Starts the file looped; false (nothing changes) when it cannot be played.
    virtual bool PlayLooped(const std::string& path) = 0;
    // The same for a file named in UTF-8 (a name CP932 cannot hold).
    virtual bool PlayLoopedUtf8(const std::string& utf8Path) { return false; }
    virtual void Stop() = 0;
};

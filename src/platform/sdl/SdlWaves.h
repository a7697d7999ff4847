// The wave list and the background music over SDL_mixer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/WaveList.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

// Every limited wave owns a group of reserved mixer channels, one per copy it may play;
// unlimited waves play on the free channels after them.
class TSdlWaves : public TWaveList {
public:
    TSdlWaves() = default;
    ~TSdlWaves() override;
    TSdlWaves(const TSdlWaves&) = delete;
    TSdlWaves& operator=(const TSdlWaves&) = delete;

    void Play(std::string_view name) override;
    bool Initialized() const override { return Opened; }
    // Opens the audio device and loads the waves; raises EGameError when the device cannot be opened.
    // The game runs on without sound then.
    void Initialize() override;
    bool InitializeCalled() const { return Reported; }
    // Opens the device without raising; false when it cannot be opened (the reason in LastError()).
    bool TryOpen();
    const std::string& LastError() const { return Error; }
    void Close();

    // Channels playing at the moment (tests).
    int PlayingCount() const;

private:
    struct TWaveSlot {
        Mix_Chunk* Chunk = nullptr;
        int FirstChannel = -1;      // the reserved group, or -1 for an unlimited wave
        int Limit = 0;
    };
    bool Opened = false;
    bool Reported = false;     // Initialize ran (and raised its error, if any)
    std::string Error;
    std::vector<TWaveSlot> Slots;
    std::vector<uint64_t> ChannelStarts;   // start order of the copy on each channel
    uint64_t StartCounter = 0;
};

class TSdlMusic : public TMusic {
public:
    explicit TSdlMusic(TSdlWaves& device) : Device(device) {}
    ~TSdlMusic() override;
    // path is CP932, like every file name of the game.
    bool PlayLooped(const std::string& path) override;
    void Stop() override;
private:
    TSdlWaves& Device;
    Mix_Music* Music = nullptr;
};

// The wave list and the background music over SDL_mixer.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WaveList.h"

struct Mix_Chunk;
struct SDL_AudioDeviceEvent;
typedef struct _Mix_Music Mix_Music;

// Every limited wave owns a group of reserved mixer channels, one per copy it may play;
// unlimited waves play on the free channels after them.
class TSdlWaves : public TWaveList {
public:
    // The player's effects volume, 0..100 % of the game's own level (kept for a device opened later).
    void SetVolume(int percent);
    TSdlWaves() = default;
    ~TSdlWaves() override;
    TSdlWaves(const TSdlWaves&) = delete;
    TSdlWaves& operator=(const TSdlWaves&) = delete;

    void Play(std::string_view name) override;
    bool Initialized() const override { return Opened; }
    // Reports a device that could not be opened by raising EGameError, once; the game runs on
    // without sound then. mended: the device is not tried again for every sound (each try cost a
    // stall, an error line and the rest of the frame); it opens when a new device appears.
    void Initialize() override;
    bool InitializeCalled() const { return Reported; }
    // Opens the device without raising; false when it cannot be opened (the reason in LastError()).
    // The back end tries once at start-up and again only when the system reports a new device.
    bool TryOpen();
    const std::string& LastError() const { return Error; }
    void Close();
    // A sound device appeared or went away: open the new one, or let go of the lost one and take
    // the system's default if there is one.
    void HandleDeviceEvent(const SDL_AudioDeviceEvent& e);
    int OpenAttempts() const { return Attempts; }
    // Run after the device opened and before it closes (the music follows the device).
    std::function<void()> OnOpened;
    std::function<void()> OnClosing;

    // Channels playing at the moment (tests).
    int PlayingCount() const;

private:
    struct TWaveSlot {
        Mix_Chunk* Chunk = nullptr;
        int FirstChannel = -1;      // the reserved group, or -1 for an unlimited wave
        int Limit = 0;
    };
    void CloseDevice();

    bool Opened = false;
    bool Reported = false;     // Initialize ran (and raised its error, if any)
    bool AudioInitialised = false;   // SDL's audio part stays up after a failed open, for device events
    int Attempts = 0;
    std::string Error;
    int VolumePercent = 100;
    std::vector<TWaveSlot> Slots;
    std::vector<uint64_t> ChannelStarts;   // start order of the copy on each channel
    uint64_t StartCounter = 0;
};

class TSdlMusic : public TMusic {
public:
    explicit TSdlMusic(TSdlWaves& device);
    // The player's music volume, 0..100 % of the game's own level.
    void SetVolume(int percent);
    ~TSdlMusic() override;
    // path is CP932, like every file name of the game.
    bool PlayLooped(const std::string& path) override;
    bool PlayLoopedUtf8(const std::string& utf8Path) override;
    void Stop() override;
private:
    void Release();
    TSdlWaves& Device;
    Mix_Music* Music = nullptr;
    std::string Path;          // the music that plays, or would play on a device that went away (UTF-8)
    int VolumePercent = 100;
};

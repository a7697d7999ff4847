/*
 * Plays the game's waves and looped music through SDL_mixer. TryOpen opens the device, loads the
 * wave list and gives each limited wave its own channels, which Play then uses. TSdlMusic hooks
 * OnOpened and OnClosing, so its music is freed before the mixer closes and started again after a
 * reopen. Device events drive closing and reopening while the game runs. The music object uses the
 * wave object in its destructor and so must be destroyed first.
 */
#include "SdlWaves.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Types.h"
#include "platform/WaveData.h"

namespace {

// The limits in kWaves have to add up to no more than this, as ChannelStarts is indexed by
// reserved channel; unlimited waves need some left over.
constexpr int kChannels = 64;
// Several guns, rockets and explosions overlap in a busy dogfight: keep each well below full
// scale so the sum does not clip.
constexpr int kWaveVolume = MIX_MAX_VOLUME * 3 / 8;
// MIX_MAX_VOLUME is 128, so at 100 % the music plays at 80 and the waves at 48; at 50 % they play
// at 40 and 24.
constexpr int kMusicVolume = MIX_MAX_VOLUME * 5 / 8;

}  // namespace

TSdlWaves::~TSdlWaves()
{
    Close();
}

bool TSdlWaves::TryOpen()
{
    if (Opened) return true;
    // Counts failed tries too; Initialize uses it to tell whether opening was already attempted.
    ++Attempts;
    if (!AudioInitialised) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Error = SDL_GetError();
            return false;
        }
        AudioInitialised = true;
    }
    // One try: the mixer lets the device change rate and channels itself.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Error = Mix_GetError();
        return false;
    }
    Mix_AllocateChannels(kChannels);

    Slots.assign(static_cast<size_t>(kWaveCount), TWaveSlot{});
    int reserved = 0;
    for (int i = 0; i < kWaveCount; ++i) reserved += kWaves[i].Limit > 0 ? kWaves[i].Limit : 0;
    // Reserves channels 0 to reserved - 1, which Mix_PlayChannel(-1) then passes over, so
    // unlimited waves cannot take a limited wave's place.
    Mix_ReserveChannels(reserved);
    ChannelStarts.assign(kChannels, 0);

    int channel = 0;
    for (int i = 0; i < kWaveCount; ++i) {
        TWaveSlot& slot = Slots[static_cast<size_t>(i)];
        slot.Limit = kWaves[i].Limit;
        // Limits of 3, 0 and 2 give the first wave channels 0 to 2 with tag 1, the second none,
        // and the third channels 3 and 4 with tag 3. Play relies on the tag being the index plus
        // one.
        if (slot.Limit > 0) {
            slot.FirstChannel = channel;
            Mix_GroupChannels(channel, channel + slot.Limit - 1, i + 1);
            channel += slot.Limit;
        }
        SDL_RWops* rw = SDL_RWFromConstMem(kWaves[i].Riff, static_cast<int>(kWaves[i].Size));
        // The 1 makes the mixer close rw itself, on failure too. A wave that does not load leaves
        // a null chunk and stays silent while the others work.
        slot.Chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (slot.Chunk) Mix_VolumeChunk(slot.Chunk, kWaveVolume * VolumePercent / 100);
        else Error = std::string("wave ") + kWaves[i].Name + ": " + Mix_GetError();
    }
    // Set before the callback, because the music checks Initialized() and would refuse to start
    // otherwise.
    Opened = true;
    if (OnOpened) OnOpened();
    return true;
}

void TSdlWaves::SetVolume(int percent)
{
    VolumePercent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    // With no device open there are no slots; the stored percentage is applied when TryOpen loads
    // the chunks.
    for (TWaveSlot& slot : Slots)
        if (slot.Chunk) Mix_VolumeChunk(slot.Chunk, kWaveVolume * VolumePercent / 100);
}

void TSdlMusic::SetVolume(int percent)
{
    VolumePercent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    if (Device.Initialized()) Mix_VolumeMusic(kMusicVolume * VolumePercent / 100);
}

void TSdlWaves::Initialize()
{
    if (Reported) return;
    // Set before the possible throw, so a second call returns quietly.
    Reported = true;
    // A failed try at start-up is reported from the stored Error without trying again.
    if (Opened || (Attempts == 0 && TryOpen())) return;
    throw EGameError(MessageOf(u8"サウンドデバイスを開けません（%1）。音なしで続けます。", {Error}));
}

void TSdlWaves::CloseDevice()
{
    if (!Opened) return;
    // Runs while the mixer is still open, since the music must be freed before Mix_CloseAudio.
    if (OnClosing) OnClosing();
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (TWaveSlot& slot : Slots)
        if (slot.Chunk) Mix_FreeChunk(slot.Chunk);
    Slots.clear();
    Mix_CloseAudio();
    Opened = false;
}

void TSdlWaves::Close()
{
    CloseDevice();
    // Checked apart from Opened: the audio subsystem can be up without an open device.
    if (AudioInitialised) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        AudioInitialised = false;
    }
}

void TSdlWaves::HandleDeviceEvent(const SDL_AudioDeviceEvent& e)
{
    if (e.iscapture) return;
    if (e.type == SDL_AUDIODEVICEADDED) {
        // Does nothing if a device is already open, so a further device does not interrupt the
        // sound.
        TryOpen();
        return;
    }
    // SDL reports the loss of an open device only: ours.
    if (e.type != SDL_AUDIODEVICEREMOVED || !Opened) return;
    CloseDevice();
    TryOpen();   // another device may be the default now; if not, the next one to appear
}

void TSdlWaves::Play(std::string_view name)
{
    const int index = FindWaveIndex(name);
    // The name is checked before the device, so a wrong one is raised even when running without
    // sound. RaiseMissingWave must not return, as a negative index would be used below.
    if (index < 0) RaiseMissingWave(name);
    if (!Opened) return;
    const TWaveSlot& slot = Slots[static_cast<size_t>(index)];
    if (!slot.Chunk) return;
    if (slot.Limit <= 0) {
        Mix_PlayChannel(-1, slot.Chunk, 0);   // all free channels busy: this copy is dropped
        return;
    }
    int channel = Mix_GroupAvailable(index + 1);
    if (channel < 0) {
        // The limit is reached: restart the copy that started first. Our own counter, since the
        // mixer's Mix_GroupOldest compares whole milliseconds.
        channel = slot.FirstChannel;
        // Start numbers are compared: with 7 on channel 3 and 5 on channel 4, channel 4 is
        // restarted.
        for (int c = slot.FirstChannel; c < slot.FirstChannel + slot.Limit; ++c)
            if (ChannelStarts[static_cast<size_t>(c)] < ChannelStarts[static_cast<size_t>(channel)]) channel = c;
    }
    if (Mix_PlayChannel(channel, slot.Chunk, 0) >= 0)
        ChannelStarts[static_cast<size_t>(channel)] = ++StartCounter;
}

int TSdlWaves::PlayingCount() const
{
    return Opened ? Mix_Playing(-1) : 0;
}

TSdlMusic::TSdlMusic(TSdlWaves& device) : Device(device)
{
    // Both callbacks hold this object's address, hence their removal in the destructor. The device
    // has one slot for each, so it serves one music object at a time.
    Device.OnClosing = [this] { Release(); };
    // Release keeps Path, so the same file starts again from its beginning; after Stop the path is
    // empty and nothing is started.
    Device.OnOpened = [this] {
        if (!Path.empty() && !Music) PlayLoopedUtf8(std::string(Path));
    };
}

TSdlMusic::~TSdlMusic()
{
    Stop();
    Device.OnClosing = nullptr;
    Device.OnOpened = nullptr;
}

void TSdlMusic::Release()
{
    if (!Music) return;
    Mix_HaltMusic();
    Mix_FreeMusic(Music);
    Music = nullptr;
}

bool TSdlMusic::PlayLooped(const std::string& path)
{
    return PlayLoopedUtf8(FileNameToUtf8(path));
}

bool TSdlMusic::PlayLoopedUtf8(const std::string& utf8Path)
{
    if (!Device.Initialized()) return false;
    Mix_Music* music = Mix_LoadMUS(utf8Path.c_str());
    // A file that cannot be loaded leaves the current music and Path as they were.
    if (!music) return false;
    if (Mix_PlayMusic(music, -1) != 0) {
        Mix_FreeMusic(music);
        return false;
    }
    if (Music) Mix_FreeMusic(Music);   // the old one was halted by the new start
    Music = music;
    Path = utf8Path;
    Mix_VolumeMusic(kMusicVolume * VolumePercent / 100);
    return true;
}

void TSdlMusic::Stop()
{
    // Cleared even when nothing plays, so that a device opened later does not bring the music
    // back.
    Path.clear();
    if (!Music) return;
    if (Device.Initialized()) Mix_HaltMusic();
    Mix_FreeMusic(Music);
    Music = nullptr;
}

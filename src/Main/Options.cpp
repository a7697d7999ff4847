/*
 * Turns the [OPTIONS] section of an ini file into a TGameOptions and back, and derives from it the
 * settings and the key map handed to the platform layer. The kActions table drives the bindings:
 * its rows stand in the order of TAction and give the setting names, the default keys and buttons,
 * and the codes a bound key or button sends. ReadOptions starts from defaults and lays over them
 * what it can parse, then checks the bindings as one set. WriteOptions compares two states through
 * OptionsEntries, so the text form decides what counts as changed.
 */
#include "Main/Options.h"

#include <algorithm>

#include "IniUnit/IniUnit.h"
#include "platform/Input.h"
#include "platform/VirtualKeys.h"

namespace {

const char kSection[] = "OPTIONS";
// The options window builds its list of sizes with its own literal 4, so the two limits have to
// change together.
constexpr int kMaxWindowScale = 4;
constexpr int kMaxVolume = 100;
// The numbers are indexes into the name table of PadButtonName, where 1 is "A" and 4 is "Y".
constexpr int kPadA = 1, kPadB = 2, kPadX = 3, kPadY = 4;

// The second slot of the steering keys and guns and rocket holds the letters the input device
// has always read (H, L, K, J, Z, X); P is the pause key of every scene.
const TActionInfo kActions[acCount] = {
    {"TURN_LEFT", u8"左旋回", {vkLeft, vkH}, isLeft, 0, 0},
    {"TURN_RIGHT", u8"右旋回", {vkRight, vkL}, isRight, 0, 0},
    {"THROTTLE_UP", u8"推進力アップ", {vkUp, vkK}, isUp, 0, 0},
    {"THROTTLE_DOWN", u8"推進力ダウン", {vkDown, vkJ}, isDown, 0, 0},
    {"GUNS", u8"前方機関銃発射", {vkSpace, vkZ}, isButton1, 0, kPadA},
    {"ROCKET", u8"ロケット弾発射", {vkV, vkX}, isButton2, 0, kPadB},
    {"BOMB", u8"爆弾投下", {vkB, 0}, isButton3, 0, kPadX},
    {"EVADE", u8"急上昇（回避行動）", {vkC, 0}, isButton4, 0, kPadY},
    {"WINGMEN", u8"僚機呼び寄せ/散開", {vkF, 0}, -1, vkF, 0},
    {"WIDE_MAP", u8"広域マップ表示切替", {vkM, 0}, -1, vkM, 0},
    {"PAUSE", u8"ゲーム一時停止", {vkPause, vkP}, -1, vkPause, 0},
    {"ABORT", u8"作戦中止", {vkEsc, 0}, -1, vkEsc, 0},
};

const std::string kTrue = "1", kFalse = "0";

std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t");
    // Without this return a blank text would pass npos to substr, which throws.
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// Writes value only when the text is there, parses and lies in low..high. The callers pass a field
// that already holds its default, so WINDOW_SCALE=5 returns false and leaves the field as it was.
bool ReadNumber(const std::string& path, const char* key, int low, int high, int& value)
{
    const std::string text = IniReadString(path, kSection, key, "");
    int n = 0;
    if (text.empty() || !ParseIniInteger(text, n) || n < low || n > high) return false;
    value = n;
    return true;
}

// The range 0..1 makes a 2 a bad value that keeps the default, not another way to say true.
void ReadFlag(const std::string& path, const char* key, bool& value)
{
    int n = 0;
    if (ReadNumber(path, key, 0, 1, n)) value = n != 0;
}

// "LEFT,H": up to two key names; false for anything else (an unknown name, a reserved key, a
// key given twice).
bool ParseKeys(const std::string& text, int keys[kKeysPerAction])
{
    // Parsed aside, so a text that fails halfway leaves the caller's keys untouched. The zeros
    // fill unused slots: one name gives {key, 0}.
    int parsed[kKeysPerAction] = {};
    int count = 0;
    size_t start = 0;
    const std::string all = Trim(text);
    // An empty text is valid and means no key at all: both slots become 0.
    if (!all.empty()) {
        // The <= matters for a trailing comma: with "LEFT," start becomes 5, equal to size(), and
        // one more pass looks up the empty name after the comma instead of ignoring it.
        while (start <= all.size()) {
            const size_t comma = all.find(',', start);
            const std::string name = Trim(all.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            const int vk = KeyFromName(name);
            // The count test refuses a third name before it could be stored past the end of
            // parsed.
            if (vk == 0 || ReservedKey(vk) || count == kKeysPerAction) return false;
            // Comparing with the first entry is enough, as at most one key has been stored when
            // this line is reached.
            if (count > 0 && parsed[0] == vk) return false;
            parsed[count++] = vk;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    std::copy(parsed, parsed + kKeysPerAction, keys);
    return true;
}

// The reverse of ParseKeys. Empty slots are skipped, so {0, vkH} gives the same text as {vkH, 0},
// and reading it fills the first slot.
std::string KeysText(const TBinding& b)
{
    std::string text;
    for (int vk : b.Keys) {
        if (vk == 0) continue;
        if (!text.empty()) text += ',';
        text += KeyName(vk);
    }
    return text;
}

// No key and no pad button may stand for two things.
bool Consistent(const TBindings& bindings)
{
    for (int a = 0; a < acCount; ++a) {
        for (int s = 0; s < kKeysPerAction; ++s) {
            const int vk = bindings[static_cast<size_t>(a)].Keys[s];
            // Only the slot being asked about is left out of the search, so one key in both slots
            // of the same action fails here too.
            if (vk != 0 && BoundElsewhere(bindings, a, s, vk, false) >= 0) return false;
        }
        const int pad = bindings[static_cast<size_t>(a)].Pad;
        // The slot argument plays no part in a pad search, hence the plain 0.
        if (pad != 0 && BoundElsewhere(bindings, a, 0, pad, true) >= 0) return false;
    }
    return true;
}

}  // namespace

// An action out of range yields the first or last row instead of reading outside the table.
const TActionInfo& ActionInfo(int action) { return kActions[std::clamp(action, 0, acCount - 1)]; }

// The default keys are the built-in codes themselves, so under these bindings KeyMap maps each
// bound key to its own code.
TBindings DefaultBindings()
{
    TBindings b;
    for (int a = 0; a < acCount; ++a) {
        for (int s = 0; s < kKeysPerAction; ++s) b[static_cast<size_t>(a)].Keys[s] = kActions[a].Codes[s];
        b[static_cast<size_t>(a)].Pad = kActions[a].DefaultPad;
    }
    return b;
}

// Both ParseKeys and BindKey ask here, so neither the ini file nor the options window can bind
// such a key.
bool ReservedKey(int vk)
{
    switch (vk) {
    case vkEnter: case vkShift: case vkCtrl: case vkAlt: case vkF1: case vkF2: case vkF7: case vkF10: return true;
    // Codes outside 1..kKeys-1 count as reserved, which also keeps 0, the mark of an empty slot,
    // from being bound as a key.
    default: return vk <= 0 || vk >= TKeyMap::kKeys;
    }
}

int BoundElsewhere(const TBindings& bindings, int action, int slot, int code, bool pad)
{
    // 0 means nothing bound. Many slots may be empty at once, and they must not clash with each
    // other.
    if (code == 0) return -1;
    for (int a = 0; a < acCount; ++a) {
        const TBinding& b = bindings[static_cast<size_t>(a)];
        if (pad) {
            // An action has a single pad button, so the whole action is left out and slot is
            // ignored.
            if (a != action && b.Pad == code) return a;
            continue;
        }
        for (int s = 0; s < kKeysPerAction; ++s)
            if ((a != action || s != slot) && b.Keys[s] == code) return a;
    }
    return -1;
}

TPlatformOptions TGameOptions::Platform() const
{
    TPlatformOptions p;
    p.WindowScale = WindowScale;
    p.FullScreenAspect = FullScreenAspect;
    p.VSync = VSync;
    p.SoundVolume = SoundVolume;
    // Switched-off music goes out as volume 0, while MusicVolume keeps the player's setting for
    // when it is switched on again.
    p.MusicVolume = Music ? MusicVolume : 0;
    return p;
}

// Clears the built-in keys and buttons first and binds afterwards. The order matters when a
// built-in key moves to another action: with vkH bound to BOMB, vkH is first set to 0 and then to
// vkB. Clearing last would wipe out the new binding.
TKeyMap TGameOptions::KeyMap() const
{
    TKeyMap map;
    // The built-in keys of every slot stand for nothing unless they are bound (to any slot).
    for (const TActionInfo& info : kActions)
        for (int code : info.Codes)
            if (code != 0) map.SetKey(code, 0);
    for (int a = 0; a < acCount; ++a) {
        if (kActions[a].DefaultPad != 0) map.SetPad(kActions[a].DefaultPad, {});
    }
    for (int a = 0; a < acCount; ++a) {
        const TBinding& b = Bindings[static_cast<size_t>(a)];
        for (int s = 0; s < kKeysPerAction; ++s) {
            // A key in the second slot of an action that has only one built-in key acts as the first.
            const int code = kActions[a].Codes[s] != 0 ? kActions[a].Codes[s] : kActions[a].Codes[0];
            // GUNS bound to some key in slot 0 makes that key send vkSpace, and in slot 1 vkZ. For
            // WINGMEN, whose second code is 0, both slots send vkF.
            if (b.Keys[s] != 0) map.SetKey(b.Keys[s], code);
        }
        if (b.Pad != 0) map.SetPad(b.Pad, TKeyMap::TPadTarget{kActions[a].PadState, kActions[a].PadKey});
    }
    return map;
}

// The order is also the order of the window's language list, whose index is turned back into a
// code through this vector.
const std::vector<TLanguage>& Languages()
{
    static const std::vector<TLanguage> languages = {{"ja", u8"日本語"}, {"en", u8"English"}};
    return languages;
}

TGameOptions ReadOptions(const std::string& iniPath, const std::string& localeLanguage)
{
    // The language is settled in two steps: the locale's choice replaces the default if it is on
    // offer, and a valid LANGUAGE entry further down replaces that.
    TGameOptions o;
    for (const TLanguage& l : Languages())
        if (localeLanguage == l.Code) o.Language = l.Code;
    ReadNumber(iniPath, "WINDOW_SCALE", 1, kMaxWindowScale, o.WindowScale);
    ReadFlag(iniPath, "FULLSCREEN_MISSIONS", o.FullScreenMissions);
    const std::string scale = Trim(IniReadString(iniPath, kSection, "FULLSCREEN_SCALE", ""));
    // Any other text, "integer" included, leaves the default false.
    if (scale == "aspect") o.FullScreenAspect = true;
    ReadFlag(iniPath, "VSYNC", o.VSync);
    ReadNumber(iniPath, "SOUND_VOLUME", 0, kMaxVolume, o.SoundVolume);
    ReadNumber(iniPath, "MUSIC_VOLUME", 0, kMaxVolume, o.MusicVolume);
    ReadFlag(iniPath, "MUSIC", o.Music);
    ReadFlag(iniPath, "CONFIRM_ABORT", o.ConfirmAbort);
    ReadFlag(iniPath, "SHOW_BEST_SCORE", o.ShowBestScore);
    ReadFlag(iniPath, "TEXT_OUTLINE", o.TextOutline);
    const std::string language = Trim(IniReadString(iniPath, kSection, "LANGUAGE", ""));
    for (const TLanguage& l : Languages())
        if (language == l.Code) o.Language = l.Code;
    o.BgmUtf8 = IniReadString(iniPath, kSection, "BGM_UTF8", "");

    // The final check sees file and default bindings mixed. If KEY_GUNS names vkB and KEY_BOMB is
    // absent, BOMB still holds its default vkB, the two clash, and all bindings return to their
    // defaults, not just that pair.
    TBindings bindings = DefaultBindings();
    const std::string missing = "\x01";   // no text of the file can be this
    for (int a = 0; a < acCount; ++a) {
        TBinding& b = bindings[static_cast<size_t>(a)];
        const std::string keys = IniReadString(iniPath, kSection, std::string("KEY_") + kActions[a].Key, missing);
        // A missing entry keeps the default keys, while an empty one unbinds the action; the
        // marker tells them apart. The result can be ignored because a failed parse leaves b.Keys
        // alone.
        if (keys != missing) ParseKeys(keys, b.Keys);
        int pad = 0;
        if (ReadNumber(iniPath, (std::string("PAD_") + kActions[a].Key).c_str(), 0, TKeyMap::kPadButtons, pad)) b.Pad = pad;
    }
    // A set in which a key stands for two actions cannot be played: the built-in one instead.
    o.Bindings = Consistent(bindings) ? bindings : DefaultBindings();
    return o;
}

// The names and texts here must stay ones that ReadOptions accepts, or a saved option would come
// back as its default.
std::vector<std::pair<std::string, std::string>> OptionsEntries(const TGameOptions& o)
{
    std::vector<std::pair<std::string, std::string>> e;
    // 0 means not chosen yet and lies outside the 1..4 that ReadOptions takes, so it gets no
    // entry.
    if (o.WindowScale != 0) e.emplace_back("WINDOW_SCALE", std::to_string(o.WindowScale));
    e.emplace_back("FULLSCREEN_MISSIONS", o.FullScreenMissions ? kTrue : kFalse);
    e.emplace_back("FULLSCREEN_SCALE", o.FullScreenAspect ? "aspect" : "integer");
    e.emplace_back("VSYNC", o.VSync ? kTrue : kFalse);
    e.emplace_back("SOUND_VOLUME", std::to_string(o.SoundVolume));
    e.emplace_back("MUSIC_VOLUME", std::to_string(o.MusicVolume));
    e.emplace_back("MUSIC", o.Music ? kTrue : kFalse);
    e.emplace_back("CONFIRM_ABORT", o.ConfirmAbort ? kTrue : kFalse);
    e.emplace_back("SHOW_BEST_SCORE", o.ShowBestScore ? kTrue : kFalse);
    e.emplace_back("TEXT_OUTLINE", o.TextOutline ? kTrue : kFalse);
    e.emplace_back("LANGUAGE", o.Language);
    for (int a = 0; a < acCount; ++a) {
        const TBinding& b = o.Bindings[static_cast<size_t>(a)];
        // Written even when no key is bound: the empty text is what keeps the action unbound at
        // the next read.
        e.emplace_back(std::string("KEY_") + kActions[a].Key, KeysText(b));
        e.emplace_back(std::string("PAD_") + kActions[a].Key, std::to_string(b.Pad));
    }
    if (!o.BgmUtf8.empty()) e.emplace_back("BGM_UTF8", o.BgmUtf8);
    return e;
}

// Leaves entries that did not change alone: if only SoundVolume went from 100 to 80, SOUND_VOLUME
// is the one entry written.
void WriteOptions(const std::string& iniPath, const TGameOptions& options, const TGameOptions* before)
{
    const auto now = OptionsEntries(options);
    std::vector<std::pair<std::string, std::string>> old;
    if (before) old = OptionsEntries(*before);
    for (const auto& entry : now) {
        // Name and text are compared as a pair, so an entry that before did not have at all is
        // written as well.
        if (before && std::find(old.begin(), old.end(), entry) != old.end()) continue;
        IniWriteString(iniPath, kSection, entry.first, entry.second);
    }
    // A music file chosen by its CP932 name again leaves no UTF-8 name behind.
    if (before && options.BgmUtf8.empty() && !before->BgmUtf8.empty())
        IniWriteString(iniPath, kSection, "BGM_UTF8", "");
}

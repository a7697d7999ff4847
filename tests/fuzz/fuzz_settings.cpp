// The settings reader and writer on any file: the text read once answers as the file reading does,
// and a write changes the written key only, which then reads back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "IniUnit/IniUnit.h"
#include "platform/Text.h"

namespace {

struct TName {
    std::string Section, Key;
};

// The names the file itself holds, and a few the game reads.
std::vector<TName> NamesOf(const TIniText& text)
{
    std::vector<TName> names = {{"GAME", "DIFFICULTY"}, {"GAME", "BGM"}, {"missions", "2"}, {"OPTIONS", "VSYNC"}};
    constexpr size_t kMaxNames = 64;
    for (const TIniText::TEntry& e : text.Entries()) {
        if (names.size() >= kMaxNames) break;
        if (!e.Key.empty()) names.push_back({e.Section, e.Key});
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzz::ScratchDir() + "movrak.ini";
    fuzz::WriteFile(path, bytes);

    const TIniText once(bytes);
    const std::vector<TName> names = NamesOf(once);
    std::vector<std::string> before;
    for (const TName& n : names) {
        const std::string value = IniReadString(path, n.Section, n.Key, "\x01none");
        fuzz::Check(once.ReadString(n.Section, n.Key, "\x01none") == value, "the text read once answers otherwise");
        fuzz::Check(once.ReadInteger(n.Section, n.Key, -7) == IniReadInteger(path, n.Section, n.Key, -7),
                    "the text read once reads another number");
        before.push_back(value);
    }

    // Two writes: a key the file holds (when it holds one) and one of the game's.
    const size_t picks[] = {names.size() > 4 ? 4 + size % (names.size() - 4) : 0, size % 4};
    for (size_t pick : picks) {
        const TName& n = names[pick];
        const std::string value = "v" + std::to_string(size + pick);
        IniWriteString(path, n.Section, n.Key, value);
        fuzz::Check(IniReadString(path, n.Section, n.Key, "") == value, "a written key does not read back");
        for (size_t i = 0; i < names.size(); ++i) {
            const bool same = SameTextIgnoreCase(names[i].Section, n.Section) && SameTextIgnoreCase(names[i].Key, n.Key);
            if (same) {
                before[i] = value;
                continue;
            }
            fuzz::Check(IniReadString(path, names[i].Section, names[i].Key, "\x01none") == before[i],
                        "a write changed another key");
        }
    }
    return 0;
}

#include "KeyMap.h"

#include <cctype>

#include "Input.h"

namespace {

struct TNamedKey {
    int Vk;
    const char* Name;
};

constexpr TNamedKey kNamed[] = {
    {8, "BACKSPACE"}, {9, "TAB"}, {12, "CLEAR"}, {13, "ENTER"}, {16, "SHIFT"}, {17, "CTRL"}, {18, "ALT"},
    {19, "PAUSE"}, {20, "CAPSLOCK"}, {27, "ESC"}, {32, "SPACE"}, {33, "PAGEUP"}, {34, "PAGEDOWN"},
    {35, "END"}, {36, "HOME"}, {37, "LEFT"}, {38, "UP"}, {39, "RIGHT"}, {40, "DOWN"}, {45, "INSERT"},
    {46, "DELETE"}, {0x6A, "MULTIPLY"}, {0x6B, "ADD"}, {0x6D, "SUBTRACT"}, {0x6E, "DECIMAL"},
    {0x6F, "DIVIDE"}, {0xBA, "SEMICOLON"}, {0xBB, "EQUALS"}, {0xBC, "COMMA"}, {0xBD, "MINUS"},
    {0xBE, "PERIOD"}, {0xBF, "SLASH"}, {0xC0, "BACKQUOTE"}, {0xDB, "LBRACKET"}, {0xDC, "BACKSLASH"},
    {0xDD, "RBRACKET"}, {0xDE, "QUOTE"},
};

constexpr int kNumpad0 = 0x60, kF1 = 0x70;

}  // namespace

void TKeyMap::Reset()
{
    for (int vk = 0; vk < kKeys; ++vk) Keys[static_cast<size_t>(vk)] = vk;
    for (int b = 1; b <= kPadButtons; ++b) Buttons[static_cast<size_t>(b)] = TPadTarget{ButtonState(b), 0};
}

void TKeyMap::SetKey(int physicalVk, int gameVk)
{
    if (physicalVk > 0 && physicalVk < kKeys) Keys[static_cast<size_t>(physicalVk)] = gameVk;
}

TKeyMap::TPadTarget TKeyMap::Pad(int physicalButton) const
{
    if (physicalButton < 1 || physicalButton > kPadButtons) return {};
    return Buttons[static_cast<size_t>(physicalButton)];
}

void TKeyMap::SetPad(int physicalButton, TPadTarget target)
{
    if (physicalButton >= 1 && physicalButton <= kPadButtons) Buttons[static_cast<size_t>(physicalButton)] = target;
}

uint64_t TKeyMap::PadStates(uint64_t physical) const
{
    constexpr uint64_t kDirections = (uint64_t(1) << isButton1) - 1;
    uint64_t states = physical & kDirections;
    for (int b = 1; b <= kPadButtons; ++b) {
        if (!((physical >> ButtonState(b)) & 1u)) continue;
        const TPadTarget& t = Buttons[static_cast<size_t>(b)];
        if (t.State >= 0) states |= uint64_t(1) << t.State;
    }
    return states;
}

std::string KeyName(int vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(vk));
    if (vk >= kF1 && vk < kF1 + 24) return "F" + std::to_string(vk - kF1 + 1);
    if (vk >= kNumpad0 && vk <= kNumpad0 + 9) return "NUMPAD" + std::to_string(vk - kNumpad0);
    for (const TNamedKey& k : kNamed)
        if (k.Vk == vk) return k.Name;
    return {};
}

int KeyFromName(const std::string& name)
{
    std::string upper;
    for (unsigned char c : name) upper += static_cast<char>(std::toupper(c));
    if (upper.empty()) return 0;
    for (int vk = 1; vk < TKeyMap::kKeys; ++vk)
        if (KeyName(vk) == upper) return vk;
    return 0;
}

/*
 * Holds two lookup tables, one for physical key codes and one for pad buttons, and converts key
 * codes to names and back. The constructor runs Reset, which maps each entry to itself, so lookups
 * work before any binding is set; SetKey and SetPad then replace single entries. PadStates applies
 * the button table to a whole state word. KeyFromName searches through KeyName, so both directions
 * share one set of names.
 */
#include "KeyMap.h"

#include <cctype>

#include "Input.h"
#include "VirtualKeys.h"

namespace {

struct TNamedKey {
    int Vk;
    const char* Name;
};

constexpr TNamedKey kNamed[] = {
    {vkBack, "BACKSPACE"}, {vkTab, "TAB"}, {vkClear, "CLEAR"}, {vkEnter, "ENTER"},
    {vkShift, "SHIFT"}, {vkCtrl, "CTRL"}, {vkAlt, "ALT"}, {vkPause, "PAUSE"},
    {vkCapital, "CAPSLOCK"}, {vkEsc, "ESC"}, {vkSpace, "SPACE"}, {vkPrior, "PAGEUP"},
    {vkNext, "PAGEDOWN"}, {vkEnd, "END"}, {vkHome, "HOME"}, {vkLeft, "LEFT"}, {vkUp, "UP"},
    {vkRight, "RIGHT"}, {vkDown, "DOWN"}, {vkInsert, "INSERT"}, {vkDelete, "DELETE"},
    {vkMultiply, "MULTIPLY"}, {vkAdd, "ADD"}, {vkSubtract, "SUBTRACT"}, {vkDecimal, "DECIMAL"},
    {vkDivide, "DIVIDE"}, {vkOem1, "SEMICOLON"}, {vkOemPlus, "EQUALS"}, {vkOemComma, "COMMA"},
    {vkOemMinus, "MINUS"}, {vkOemPeriod, "PERIOD"}, {vkOem2, "SLASH"}, {vkOem3, "BACKQUOTE"},
    {vkOem4, "LBRACKET"}, {vkOem5, "BACKSLASH"}, {vkOem6, "RBRACKET"}, {vkOem7, "QUOTE"},
};

}  // namespace

void TKeyMap::Reset()
{
    for (int vk = 0; vk < kKeys; ++vk) Keys[static_cast<size_t>(vk)] = vk;
    for (int b = 1; b <= kPadButtons; ++b) Buttons[static_cast<size_t>(b)] = TPadTarget{ButtonState(b), 0};
}

void TKeyMap::SetKey(int physicalVk, int gameVk)
{
    // Code 0 means no key and cannot be bound. The new value is stored unchecked, and 0 there
    // switches the key off.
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
    // isButton1 is 4, so the mask is binary 1111 and the four directions pass through unmapped.
    constexpr uint64_t kDirections = (uint64_t(1) << isButton1) - 1;
    uint64_t states = physical & kDirections;
    for (int b = 1; b <= kPadButtons; ++b) {
        if (!((physical >> ButtonState(b)) & 1u)) continue;
        const TPadTarget& t = Buttons[static_cast<size_t>(b)];
        // If button 3 (bit 6) is bound to state 4, holding it sets bit 4 and leaves bit 6 clear.
        if (t.State >= 0) states |= uint64_t(1) << t.State;
    }
    return states;
}

std::string KeyName(int vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(vk));
    if (vk >= vkF1 && vk < vkF1 + 24) return "F" + std::to_string(vk - vkF1 + 1);
    if (vk >= vkNumpad0 && vk <= vkNumpad0 + 9) return "NUMPAD" + std::to_string(vk - vkNumpad0);
    for (const TNamedKey& k : kNamed)
        if (k.Vk == vk) return k.Name;
    return {};
}

int KeyFromName(const std::string& name)
{
    std::string upper;
    for (unsigned char c : name) upper += static_cast<char>(std::toupper(c));
    // KeyName gives empty text for unnamed codes, so an empty name would match the first of them.
    if (upper.empty()) return 0;
    for (int vk = 1; vk < TKeyMap::kKeys; ++vk)
        if (KeyName(vk) == upper) return vk;
    return 0;
}

// Small value types shared by the platform layer and the game.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/Message.h"

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
};

// Left, Top inclusive; Right, Bottom exclusive (the Windows rectangle convention).
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
};

inline TRect Bounds(int32_t left, int32_t top, int32_t width, int32_t height)
{
    return TRect{left, top, left + width, top + height};
}

// The Windows point-in-rectangle rule: left and top edges inside, right and bottom outside.
inline bool PtInRect(const TRect& r, int32_t x, int32_t y)
{
    return r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom;
}

struct TRGB {
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    bool operator==(const TRGB&) const = default;
};

// One palette entry as the display keeps it (the flag byte is always 0 in the game).
struct TPaletteEntry {
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    uint8_t Flags = 0;
    bool operator==(const TPaletteEntry&) const = default;
};

// The one error type of the game. what() is the CP932 original; Message() keeps its pieces, so the
// text can be shown in the player's language.
class EGameError : public std::runtime_error {
public:
    explicit EGameError(const std::string& cp932Message) : std::runtime_error(cp932Message), Text(TMessage::Whole(cp932Message)) {}
    explicit EGameError(const char* cp932Message) : EGameError(std::string(cp932Message)) {}
    explicit EGameError(TMessage message) : std::runtime_error(message.Original()), Text(std::move(message)) {}
    const TMessage& Message() const { return Text; }

private:
    TMessage Text;
};

// Keyboard modifier state delivered with key events.
struct TShiftState {
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
};

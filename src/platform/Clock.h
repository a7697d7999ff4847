// Tick count in milliseconds and Sleep. The headless clock is simulated: Sleep advances it at once.
#pragma once

#include <cstdint>
#include <ctime>

class TClock {
public:
    virtual ~TClock() = default;
    virtual uint32_t GetTickCount() = 0;
    virtual void Sleep(uint32_t ms) = 0;
    // The local date and time now (for the error log and the score log).
    virtual std::tm LocalNow() = 0;
};

// The local date and time of a moment (localtime_r where there is one, localtime_s on Windows).
std::tm LocalTime(std::time_t moment);

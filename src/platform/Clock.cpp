/*
 * Converts a moment to local calendar fields without std::localtime's shared buffer.
 */
#include "Clock.h"

std::tm LocalTime(std::time_t moment)
{
    std::tm local{};
#ifdef _WIN32
    // The destination comes first here, second in localtime_r.
    localtime_s(&local, &moment);
#else
    localtime_r(&moment, &local);
#endif
    return local;
}

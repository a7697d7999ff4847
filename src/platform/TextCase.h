// Letter case in CP932 text: only ASCII letters have a case; lead and trail bytes are left alone.
#pragma once

#include <string>
#include <string_view>

std::string AsciiUpper(std::string_view cp932);
bool SameTextIgnoreCase(std::string_view a, std::string_view b);

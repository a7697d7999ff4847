// Line breaking for the memos and message boxes. Japanese text has no blanks between words, so a
// line may break between any two Japanese characters (not before closing punctuation such as
// "、。）」", not after an opening bracket); runs of Latin letters and digits break at blanks, and
// only when a run is wider than a whole line is it cut inside.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// utf8 with '\n' put in where a line would be wider than width; advance gives a character's width.
std::string WrapText(const std::string& utf8, float width, const std::function<float(uint32_t)>& advance);

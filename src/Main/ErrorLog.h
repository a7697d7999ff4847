// The lines of ERRORS.LOG.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// Each line of the log, its CR LF included, has at most this many bytes.
constexpr size_t kMaxErrorLogLine = 512;

// The log line for a message and its date-time text, without its line break: "message (date time)".
// Bytes that are no printable CP932 (control bytes, the bytes of a bad file) are shown as \xNN, and
// a message too long for one line is cut on a character boundary and ends in "...".
std::string ErrorLogLine(std::string_view cp932Message, std::string_view dateTime);

// What to append to the log at nativePath for the message: the line and its CR LF, after a CR LF
// first when the log's last line was left without one.
std::string ErrorLogPiece(const std::filesystem::path& nativePath, std::string_view cp932Message, std::string_view dateTime);

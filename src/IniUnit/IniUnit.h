// Settings-file access. Every operation opens the file, does one access and closes it again.
// A FileName without a folder part is taken from the executable's folder.
#pragma once

#include <string>
#include <string_view>

// The folder that bare file names are resolved against (set once at start-up; with a trailing separator).
void SetIniBaseDir(const std::string& dir);
std::string IniPath(const std::string& fileName);

bool IniReadBool(const std::string& fileName, const std::string& section, const std::string& ident, bool def);
std::string IniReadString(const std::string& fileName, const std::string& section, const std::string& ident,
                          const std::string& def);
int IniReadInteger(const std::string& fileName, const std::string& section, const std::string& ident, int def);
// Raise EGameError("%s に書き込めません") with the file path when the write fails.
void IniWriteString(const std::string& fileName, const std::string& section, const std::string& ident,
                    const std::string& value);
void IniWriteInteger(const std::string& fileName, const std::string& section, const std::string& ident, int value);

// Helpers shared by the game's file access (added for the mission file and the tools).
// The path the file system knows for a game path (game paths are CP932 bytes).
std::string FileSystemPath(const std::string& cp932Path);
// The profile file's integer rule: decimal, or hexadecimal after "0x", "0X" or "$" (up to eight
// digits, read as a 32-bit pattern), optional sign, surrounding blanks; false for anything else.
bool ParseIniInteger(std::string_view text, int& value);
// Replaces the file's contents safely (a new file beside it, then renamed over the old one).
// Raises EGameError("%s に書き込めません") with the path when that fails; the old file then stays.
void ReplaceFileContents(const std::string& path, std::string_view contents);

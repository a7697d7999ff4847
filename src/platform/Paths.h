// File names between the game and the file system.
//
// The game keeps every text, file names included, as CP932 bytes: ExeDir(), UserDataDir() and the
// open dialog's FileName are CP932. The back ends speak UTF-8 with the system, so a name from the
// system is converted with FileNameFromUtf8 before it reaches the game, and a name the game hands
// to the system with FileNameToUtf8 (NativePath where the game opens the file itself).
// A name that CP932 cannot hold (say, with an emoji) cannot reach the game: the open dialog shows
// such files greyed out.
//
// Linux names files in UTF-8 bytes; Windows in UTF-16, which a narrow name reaches only through
// the ANSI code page. Every name therefore goes to the file system as a std::filesystem::path
// made here (PathFromUtf8, NativePath), and files open through OpenFile.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

// The CP932 form of a UTF-8 file name, or nothing when CP932 cannot hold it unchanged.
std::optional<std::string> FileNameFromUtf8(const std::string& utf8);
// The UTF-8 file name of a CP932 one; bytes that are not CP932 text are passed on unchanged.
std::string FileNameToUtf8(const std::string& cp932);
// A UTF-8 name for the game: its CP932 form, or the bytes unchanged when CP932 cannot hold it.
std::string FileNameForGame(const std::string& utf8);

// The folder of the game's files for a program in programDir (UTF-8, with a trailing separator):
// the program's own folder in a game folder (build/game/), or the installed data (PREFIX/share/movrak/)
// for a program installed in PREFIX/bin/. `installed` tells which.
std::string GameFolder(const std::string& programDirUtf8, bool* installed = nullptr);

// The file-system name of a game path. A path that already is in file-system (UTF-8) bytes, from
// a caller that did not convert, is used as it is when only that reading names something.
std::filesystem::path NativePath(const std::string& cp932Path);

// Paths from and to UTF-8 text. Bytes that are not UTF-8 become U+FFFD on Windows; Linux takes
// and gives the bytes as they are.
std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string PathToUtf8(const std::filesystem::path& path);

// std::fopen for a path of any name.
std::FILE* OpenFile(const std::filesystem::path& path, const char* mode);

// The folder of the running program, UTF-8 with a trailing separator; "" when it cannot be told.
std::string ExecutableFolderUtf8();

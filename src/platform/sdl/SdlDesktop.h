// What the desktop does for the program beyond SDL: the box for an error before the window
// exists, opening a local file in its default application, and the folder for the player's files
// when the game's own folder cannot be written.
#pragma once

#include <filesystem>
#include <string>

// An error that stops the program before its window opens (UTF-8): a message box on Windows,
// where a windowed program has no terminal; stderr elsewhere.
void ReportStartupError(const std::string& utf8Title, const std::string& utf8Message);

// Opens a local file in its default application; nothing is reported on failure.
void OpenInDesktop(const std::filesystem::path& absolutePath);

// The per-user folder for settings and scores (UTF-8, trailing separator), "" when there is none:
// %APPDATA%\movrak\ on Windows, SDL's preference folder elsewhere.
std::string UserFolderUtf8();

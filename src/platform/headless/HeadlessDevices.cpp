#include "Headless.h"

#include <filesystem>
#include <fstream>

#include "platform/Paths.h"
#include "platform/Text.h"

bool THeadlessMusic::PlayLooped(const std::string& path) { return PlayLoopedUtf8(path); }

// The tests' file names are plain: the path is used as the file system has it.
bool THeadlessMusic::PlayLoopedUtf8(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path file(path);
    std::string extension = AsciiUpper(file.extension().string());
    if (extension != ".OGG" && extension != ".MP3" && extension != ".FLAC" && extension != ".WAV") return false;
    if (!fs::is_regular_file(file, error)) return false;
    std::ifstream probe(file, std::ios::binary);
    if (!probe) return false;
    Playing = path;
    return true;
}

bool THeadlessShell::OpenURL(const std::string& url)
{
    std::string upper = AsciiUpper(url);
    if (upper.rfind("HTTP://", 0) != 0 && upper.rfind("HTTPS://", 0) != 0) return false;
    OpenedURLs.push_back(url);
    return true;
}

bool THeadlessDialogs::ExecuteOpen(TOpenDialogModel& dialog)
{
    OpenRequests.push_back(dialog);
    if (OnModal) OnModal();
    if (OpenAnswers.empty()) return false;   // no answer scripted: the user cancels
    std::string answer = OpenAnswers.front();
    OpenAnswers.pop_front();
    if (answer.empty()) return false;
    dialog.FileName = answer;
    dialog.FileNameUtf8 = answer;
    // A dialog that takes any name: the answer is the file system's (UTF-8) path.
    if (dialog.AnyFileName) dialog.FileName = FileNameFromUtf8(answer).value_or(std::string());
    return true;
}

void THeadlessDialogs::MessageBox(const std::string& cp932Text, const std::string& cp932Caption)
{
    MessageBoxes.push_back(cp932Text);
    if (OnModal) OnModal();
}

void THeadlessDisplay::Present(const TSurface& page, const TPalette& palette)
{
    ++Flips;
    Presented = page;
    PresentedPalette = palette;
}

// Start-up, shutdown, the display mode, the window caption, the error log and the file places.
#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DDUtls/DDUtls.h"
#include "IniUnit/IniUnit.h"
#include "Main/MainForm.h"
#include "Main/MainTexts.h"
#include "SpriteClasses/Player.h"
#include "platform/Text.h"

namespace {

const char kSettingsFile[] = "movrak.ini";

// True when a file can be created in dir (the probe is removed again).
bool FolderWritable(const std::string& dir)
{
    const std::string probe = dir + ".movrak-write-probe";
    {
        std::ofstream f(NativePath(probe), std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f << 'x';
        if (!f.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::remove(NativePath(probe), ec);
    return true;
}

// The lines of a text file, CR LF or LF ended; none when it cannot be read.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream f(NativePath(path), std::ios::binary);
    if (!f) return lines;
    std::string line;
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

// The settings file lives with the other written files.
static std::string SettingsPath(const TMainForm& form) { return form.WritePath(kSettingsFile); }

void TMainForm::Guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        LogException(e.what());
    }
}

void TMainForm::ChooseWriteDir()
{
    WriteDir = ExeDir;
    if (FolderWritable(ExeDir)) return;
    const std::string dataDir = Backend.UserDataDir();
    if (dataDir.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(NativePath(dataDir), ec);
    // When neither folder can be written, writes to the executable's folder fail as usual.
    if (FolderWritable(dataDir)) WriteDir = dataDir;
}

std::string TMainForm::ReadPath(const std::string& bareName) const { return ExeDir + bareName; }
std::string TMainForm::WritePath(const std::string& bareName) const { return WriteDir + bareName; }

void TMainForm::FormCreate()
{
    // The error logger is this try block: an error ends start-up at the failing step, is logged,
    // and the window still opens.
    try {
        ChooseWriteDir();
        SetRandomizeClock([this] { return Backend.Clock().GetTickCount(); });
        Randomize();
        FixedTimeStep = false;
        SceneFrame = 0;
        MoveCount = 0;
        Advents.AdventIndex = 0;
        MissionFileName = ReadPath("tair.mis");

        DXDraw.Finalize();
        DXDraw.SetFullScreenOption(false);
        DXDraw.Initialize();

        // The difficulty menu marks "普通モード" until the settings are read.
        const int stored = IniReadInteger(SettingsPath(*this), "GAME", "DIFFICULTY", 0);
        // Our choice: a value outside 0..2 is clamped to the nearest valid one (a non-number
        // already reads as the default 0).
        const int clamped = std::clamp(stored, 0, 2);
        DifficultyClamped = clamped != stored;
        Difficulty = static_cast<uint8_t>(clamped);
        ShowDifficulty();
        LoadOptions();

        Backend.Window().SetCursorHidden(true);

        ImageList.LoadFromFile(ReadPath("img.dat"));
        DXMenuMapImageList.LoadFromFile(ReadPath("mapimg.dat"));

        // The player's background music of the last run.
        const std::string music = IniReadString(SettingsPath(*this), "GAME", "BGM", "");
        // With the music off it is only remembered, for when the player turns it on.
        if (!music.empty() && (!Options.Music || Backend.Music().PlayLooped(music))) MusicFileName = music;

        DeriveDebrisImages();

        // Our image lists need no surface restore; the colour tables are the archives' palettes.
        DXDraw.CurrentPalette() = ImageList.Palette();
        DXDraw.DefaultPalette() = ImageList.Palette();
        DXDraw.UpdatePalette();
        ColorWhite = DXDraw.NearestIndex({255, 255, 255});
        ColorAqua = DXDraw.NearestIndex({0, 255, 255});
        ColorRed = DXDraw.NearestIndex({255, 0, 0});
        ColorLime = DXDraw.NearestIndex({0, 255, 0});
        ColorYellow = DXDraw.NearestIndex({255, 255, 0});

        Advents.Create();
        StartScene(1);
    } catch (const std::exception& e) {
        LogException(e.what());
    }
}

void TMainForm::DeriveDebrisImages()
{
    // Only the images the archive delivered; the ones appended here are not looked at again.
    const int count = ImageList.Count();
    for (int i = 0; i < count; ++i) {
        const TPictureItem& src = ImageList.Item(i);   // items are held by pointer: Add keeps it valid
        if (src.Name != "bottle" && src.Name != "Fletcher" && src.Name != "Dam") continue;
        TPictureItem& debris = ImageList.Add();
        debris.Picture = src.Picture;
        debris.Name = src.Name + "_JIB";
        debris.Transparent = src.Transparent;
        debris.TransparentColor = src.TransparentColor;
        debris.SystemMemory = false;
        const int r1 = Random(3);
        debris.PatternWidth = src.Width() / (3 + r1);
        const int r2 = Random(3);
        debris.PatternHeight = src.Height() / (5 + r2);
    }
}

void TMainForm::FormClose()
{
    if (Scene == 4) Guarded([this] { MissionSceneEnds(0); });   // quitting mid-mission keeps its replay
    Advents.Free();
    DXTimer.SetEnabled(false);
}

void TMainForm::FormDestroy()
{
    Guarded([this] { IniWriteInteger(SettingsPath(*this), "GAME", "DIFFICULTY", Difficulty); });
}

void TMainForm::SetFullScreen(bool value)
{
    if (value == DXDraw.FullScreenOption()) return;
    DXDraw.Finalize();
    TWindow& window = Backend.Window();
    if (DXDraw.FullScreenOption()) {
        window.RestorePlacement();
        window.SetBorder(TWindow::TBorder::Sizeable);
        DXDraw.SetFullScreenOption(false);
        MainMenu1.Visible = true;
    } else {
        window.SavePlacement();
        window.SetBorder(TWindow::TBorder::None);
        DXDraw.SetFullScreenOption(true);
        MainMenu1.Visible = false;    // hidden in full screen; its short-cuts still work
    }
    DXDraw.Initialize();
}

void TMainForm::DXTimerActivate()
{
    Backend.Window().SetCaption(MainTexts().Title);
    if (!Playing()) Replays.Recorder.Activation(true);
}

void TMainForm::DXTimerDeactivate()
{
    Backend.Window().SetCaption(MainTexts().Title + MainTexts().Suspended);
    // A playback's input device follows the recording, not this window's focus.
    if (Playing()) return;
    Replays.Recorder.Activation(false);
    DXInput.Deactivate();
}

void TMainForm::ShowDifficulty()
{
    if (Difficulty > 2) return;
    for (int i = 0; i < 3; ++i)
        if (DiffItems[i]) DiffItems[i]->Checked = (i == Difficulty);
}

void TMainForm::LogException(const std::string& cp932Message)
{
    try {
        const std::string path = WritePath("ERRORS.LOG");
        std::vector<std::string> lines = ReadLines(path);
        lines.push_back(cp932Message + " (" + DateTimeText() + ")");
        std::ofstream f(NativePath(path), std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines) f << line << "\r\n";
    } catch (...) {
        // The logger itself has nowhere to report to; the program goes on.
    }
}

// The locale's short date and long time, as the program entry set LC_TIME. Without a locale (the
// C locale, as in the tests and the simulator) a fixed "2026/12/18 12:00:00" form is used.
std::string TMainForm::DateTimeText()
{
    const std::tm now = Backend.Clock().LocalNow();
    const char* locale = std::setlocale(LC_TIME, nullptr);
    const bool plain = !locale || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0 ||
                       std::strncmp(locale, "C.", 2) == 0;
    char date[128] = {};
    char time[128] = {};
    bool fromLocale = false;
    if (!plain) {
        fromLocale = std::strftime(date, sizeof date, "%x", &now) > 0 && std::strftime(time, sizeof time, "%X", &now) > 0;
    }
    if (!fromLocale) {
        std::snprintf(date, sizeof date, "%04d/%02d/%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
    }
    std::string text = date;
    // kept: at exactly midnight the platform's date-time text leaves the time out
    if (!(now.tm_hour == 0 && now.tm_min == 0 && now.tm_sec == 0)) {
        text += ' ';
        text += time;
    }
    if (fromLocale) {
        std::string name = locale;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos)
            text = Utf8ToCp932(text);
    }
    return text;
}

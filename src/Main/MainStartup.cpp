// Start-up, shutdown, the display mode, the window caption, the error log and the file places.
#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DDUtls/DDUtls.h"
#include "IniUnit/IniUnit.h"
#include "Main/ErrorLog.h"
#include "Main/MainForm.h"
#include "Main/MainTexts.h"
#include "SpriteClasses/Fighter.h"
#include "SpriteClasses/NoFighter.h"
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

// UTF-8 of a wide text (UTF-32, or UTF-16 where wchar_t has 16 bits).
std::string WideToUtf8(const wchar_t* wide)
{
    std::string out;
    for (const wchar_t* p = wide; *p; ++p) {
        char32_t c = static_cast<char32_t>(*p);
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(p[1]) - 0xDC00);
                ++p;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

// The settings file lives with the other written files.
static std::string SettingsPath(const TMainForm& form) { return form.WritePath(kSettingsFile); }

void TMainForm::Guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        LogError(e);
    }
}

void TMainForm::ChooseWriteDir()
{
    WriteDir = ExeDir;
    if (!Backend.WritesToUserData() && FolderWritable(ExeDir)) return;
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
        Difficulty = static_cast<uint8_t>(std::clamp(stored, 0, 2));
        ShowDifficulty();
        LoadOptions();

        Backend.Window().SetCursorHidden(true);

        ImageList.LoadFromFile(ReadPath("img.dat"));
        DXMenuMapImageList.LoadFromFile(ReadPath("mapimg.dat"));

        // The player's background music of the last run.
        StartMusic();

        DeriveDebrisImages();
        CheckRequiredPictures();

        // Our image lists need no surface restore; the colour tables are the archives' palettes.
        DXDraw.CurrentPalette() = ImageList.Palette();
        DXDraw.DefaultPalette() = ImageList.Palette();
        DXDraw.UpdatePalette();
        ColorWhite = DXDraw.NearestIndex({255, 255, 255});
        ColorAqua = DXDraw.NearestIndex({0, 255, 255});
        ColorRed = DXDraw.NearestIndex({255, 0, 0});
        ColorLime = DXDraw.NearestIndex({0, 255, 0});
        ColorYellow = DXDraw.NearestIndex({255, 255, 0});
        ColorBlack = DXDraw.NearestIndex({0, 0, 0});

        Advents.Create();
        StartScene(scStart);
    } catch (const std::exception& e) {
        LogError(e);
        const auto* gameError = dynamic_cast<const EGameError*>(&e);
        StartupFailure = gameError ? gameError->Message() : TMessage(std::string(e.what()));
    }
}

// mended: a start-up that failed (a damaged or missing archive, a missing picture) only wrote
// ERRORS.LOG, and the player saw an empty briefing with no word of why; the message is shown too.
void TMainForm::FormShown()
{
    if (!StartupFailure) return;
    const std::string message = Backend.Translation.ShownMessage(*StartupFailure);
    StartupFailure.reset();
    Backend.Dialogs().MessageBox(message, MainTexts().Title);
}

// mended: a picture missing from the archive made its sprite fail every time it was created (a blast
// every frame), so a mission could never end; start-up now says which one is missing.
void TMainForm::CheckRequiredPictures()
{
    // Shots, blasts, smoke, the ground and the wide map; every aircraft and unit with its debris.
    static const char* const kEffectPictures[] = {"50cal", "bomb", "cross", "Explosion", "explosion_s", "Smoke",
                                                  "rocket_smoke", "MAP", "widemap"};
    std::vector<std::string> required(std::begin(kEffectPictures), std::end(kEffectPictures));
    for (const auto& bodies : {FighterPictures(), UnitPictures()})
        for (std::string_view body : bodies) {
            required.emplace_back(body);
            required.push_back(std::string(body) + "_JIB");
        }
    for (std::string_view turret : TurretPictures()) required.emplace_back(turret);
    for (const std::string& name : required)
        if (!ImageList.TryFind(name)) throw EGameError(MessageOf(u8"%1 に画像「%2」がありません。", {ReadPath("img.dat"), name}));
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
    if (Scene == scMission) Guarded([this] { MissionSceneEnds(scNone); });   // quitting mid-mission keeps its replay
    Advents.Free();
    DXTimer.SetEnabled(false);
}

void TMainForm::FormDestroy()
{
    Guarded([this] { IniWriteInteger(SettingsPath(*this), "GAME", "DIFFICULTY", Difficulty); });
}

// mended: a page that the browser took out of full screen kept the game's full-screen state (the
// menu bar hidden, and the next Alt+Enter only "left" full screen).
void TMainForm::FormFullScreenLeft()
{
    if (DXDraw.FullScreenOption()) SetFullScreen(false);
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
    Backend.Window().SetCaption(ShownText(MainTexts().Title));
    if (!Playing()) Replays.Recorder.Activation(true);
}

void TMainForm::DXTimerDeactivate()
{
    Backend.Window().SetCaption(ShownText(MainTexts().Title) + ShownText(MainTexts().Suspended));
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
        // mended: the whole log was read and written again for every line (a kill during that
        // lost the log, and the cost grew with it); each line is now appended in one write.
        const std::string path = WritePath("ERRORS.LOG");
        AppendFileContents(path, ErrorLogPiece(NativePath(path), cp932Message, DateTimeText()));
    } catch (...) {
        // The logger itself has nowhere to report to; the program goes on.
    }
}

// The locale's short date and long time, as the program entry set LC_TIME, always in CP932 (the
// wide form of the locale's texts, whatever its own character set). Without a locale (the C locale,
// as in the tests and the simulator) a fixed "2026/12/18 12:00:00" form is used.
std::string TMainForm::DateTimeText()
{
    const std::tm now = Backend.Clock().LocalNow();
    const char* locale = std::setlocale(LC_TIME, nullptr);
    const bool plain = !locale || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0 ||
                       std::strncmp(locale, "C.", 2) == 0;
    std::string date, time;
    if (!plain) {
        // mended: an EUC-JP (or any other non-UTF-8) locale wrote its raw bytes into the CP932 logs
        wchar_t wide[128] = {};
        if (std::wcsftime(wide, std::size(wide), L"%x", &now) > 0) date = Utf8ToCp932(WideToUtf8(wide));
        if (std::wcsftime(wide, std::size(wide), L"%X", &now) > 0) time = Utf8ToCp932(WideToUtf8(wide));
    }
    if (date.empty() || time.empty()) {
        char text[64];
        std::snprintf(text, sizeof text, "%04d/%02d/%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
        date = text;
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
        time = text;
    }
    // kept: at exactly midnight the platform's date-time text leaves the time out
    if (now.tm_hour == 0 && now.tm_min == 0 && now.tm_sec == 0) return date;
    return date + ' ' + time;
}

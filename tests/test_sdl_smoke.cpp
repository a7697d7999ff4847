// The SDL back end under SDL's dummy video and audio drivers, and its pure helpers.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>
#include <imgui.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "Main/MainForm.h"
#include "platform/Text.h"
#include "platform/WaveData.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/Paths.h"
#include "platform/sdl/SdlTextWrap.h"

#include <imgui_internal.h>

namespace {

// Must run before a TSdlBackend is made, because SDL reads these variables when it starts its
// video and audio. Without them the tests would need a real screen and sound card.
void UseDummyDrivers()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// A form with a menu (one item with Ctrl+Q, one with F2) and the briefing panel.
class TFakeForm : public TFormHost {
public:
    // The callbacks hold this, so a form must stay where it was made: a copy would carry menu
    // items that count in the first object.
    TFakeForm()
    {
        TMenuItem& file = MainMenu.Add("MenuFile", Sjis(u8"ゲーム"));
        file.OnOpen = [this] { ++Opens; };
        TMenuItem& exit = file.Add("EXit1", Sjis(u8"終了"));
        exit.ShortCutText = "Ctrl+Q";
        // The key and the Ctrl flag are separate from the text shown beside the item. The item Off
        // below has a key and no text.
        exit.ShortCutKey = vkQ;
        exit.ShortCutCtrl = true;
        exit.OnClick = [this] { ++ExitClicks; };
        TMenuItem& options = MainMenu.Add("N1", Sjis(u8"オプション"));
        TMenuItem& ground = options.Add("OptionDrawBgd", Sjis(u8"地上描画"));
        ground.ShortCutText = "F2";
        ground.ShortCutKey = vkF2;
        ground.Checked = true;
        ground.OnClick = [this] { ++GroundClicks; };
        TMenuItem& off = options.Add("Off", "off");
        off.ShortCutKey = vkF3;
        off.Enabled = false;
        // Shares its counter with the ground item on purpose: if the disabled item were ever run,
        // GroundClicks would come out one too high.
        off.OnClick = [this] { ++GroundClicks; };
        // The signs ★, ①, Ⅱ and ※ are looked up by the font test, so a change of this text has to
        // be matched there.
        PanelModel.MissionMemoText = Sjis(u8"★作戦概要★\r\n①敵の補給路を断て。Ⅱ型戦車に注意※");
        PanelModel.MsgMemoText = Sjis(u8"★操作キー概略★");
        PanelModel.SpeedButton1 = {Sjis(u8"作戦発動"), Sjis(u8"ゲームを開始します"), Bounds(192, 448, 449, 33), {}};
        PanelModel.Open = {Sjis(u8"CDプレーヤを開く"), Sjis(u8"お好みのBGMでプレイできます"), Bounds(0, 448, 193, 33), {}};
        PanelModel.PaintBoxPicture.SetSize(300, 305);
        // The whole picture is palette index 3. The test of the first picture gives that entry a
        // colour and reads it back from the window.
        PanelModel.PaintBoxPicture.Fill(3);
        PanelModel.PaintBoxVersion = 1;
    }
    // Notes the keys that got past the menu, the windows and the modal boxes, in order. The tests
    // read this list to see what the game would have received.
    void FormKeyDown(int key, TShiftState shift) override { Downs.push_back(key); LastShift = shift; }
    void FormKeyUp(int key, TShiftState) override { Ups.push_back(key); }
    void FormClose() override {}
    void FormDestroy() override {}
    TMainMenu& Menu() override { return MainMenu; }
    TPanelModel& Panel() override { return PanelModel; }
    TFrameTimer& Timer() override { return FrameTimer; }

    void LogException(const std::string& cp932Message) override { Logged.push_back(cp932Message); }

    TMainMenu MainMenu;
    TPanelModel PanelModel;
    TFrameTimer FrameTimer;
    std::vector<std::string> Logged;
    std::vector<int> Downs, Ups;
    TShiftState LastShift;
    int Opens = 0, ExitClicks = 0, GroundClicks = 0;
};

// Goes through SDL's own queue, so the back end meets the event as it would a real one. The zeroed
// event leaves the repeat count at 0, as for a first press.
void PushKey(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod)
{
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    // Derived from the type, so that the state and the type of the event cannot contradict each
    // other.
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

// A key pressed and let go, then three passes of the loop, as a player's tap on it.
void TapKey(TSdlBackend& backend, TFormHost& form, SDL_Keycode sym, SDL_Scancode scancode)
{
    PushKey(SDL_KEYDOWN, sym, scancode, 0);
    PushKey(SDL_KEYUP, sym, scancode, 0);
    // Several passes, because a widget may take a key in one pass and show or act on the result in
    // a later one.
    for (int i = 0; i < 3; ++i) backend.PumpOnce(form);
}

void PushText(const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event holds a small fixed array. snprintf cuts a longer text to fit and still ends it
    // with a zero, so keep typed names short.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    SDL_PushEvent(&e);
}

// Feeds a modal box: text (if any) at pass 2, then a key pressed and released at once at pass 3
// (as a fast typist or a test tool does: the widgets must still see it pressed).
// A box that is still open after 200 passes gets a quit request, so a failing test cannot hang.
void FeedModal(TSdlBackend& backend, const char* text, SDL_Keycode key, SDL_Scancode scancode, int* passes)
{
    // The lambda copies the pointers, not what they point to: text and passes must live until the
    // box has closed. It stays in place for later boxes until another one is set.
    backend.OnModalPass = [=](int pass) {
        *passes = pass;
        if (pass == 2 && text) PushText(text);
        if (pass == 3) {
            PushKey(SDL_KEYDOWN, key, scancode, 0);
            PushKey(SDL_KEYUP, key, scancode, 0);
        }
        if (pass == 200) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    };
}

// One folder per test process: test runs of several trees at once must not share it.
std::filesystem::path FreshFolder(const char* name)
{
    // The process number keeps parallel runs apart. What an earlier process with the same number
    // left behind is removed before the folder is made.
    const auto dir = std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    // Makes the folder itself along with sub, so that each dialog test also has a directory among
    // its entries.
    std::filesystem::create_directories(dir / "sub");
    return dir;
}

void Touch(const std::filesystem::path& file)
{
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // when the function returns.
    std::ofstream(file) << "x";
}

}  // namespace

TEST(SdlKeys, VirtualKeyCodes)
{
    struct Case { SDL_Keycode sym; SDL_Scancode scan; Uint16 mod; int want; };
    // Letters give their capital's code, so SDLK_a (97) becomes 65. A keypad digit depends on Num
    // Lock: keypad 8 is 0x68 with it and 38, the up arrow, without. Left and right Shift share 16.
    // If the symbol is unknown the scan code decides, and 0 means that there is no key.
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 0, 65},           {SDLK_z, SDL_SCANCODE_Z, 0, 90},
        {SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL, 81},  {SDLK_0, SDL_SCANCODE_0, 0, 48},
        {SDLK_9, SDL_SCANCODE_9, 0, 57},           {SDLK_RETURN, SDL_SCANCODE_RETURN, 0, 13},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, 13}, {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, 27},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 0, 32},   {SDLK_LEFT, SDL_SCANCODE_LEFT, 0, 37},
        {SDLK_UP, SDL_SCANCODE_UP, 0, 38},         {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, 39},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 0, 40},     {SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0, 19},
        {SDLK_F1, SDL_SCANCODE_F1, 0, 112},        {SDLK_F2, SDL_SCANCODE_F2, 0, 113},
        {SDLK_F7, SDL_SCANCODE_F7, 0, 118},        {SDLK_F12, SDL_SCANCODE_F12, 0, 123},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, 0x68}, {SDLK_KP_2, SDL_SCANCODE_KP_2, KMOD_NUM, 0x62},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NUM, 0x60}, {SDLK_KP_8, SDL_SCANCODE_KP_8, 0, 38},
        {SDLK_KP_4, SDL_SCANCODE_KP_4, 0, 37},     {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0, 16},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0, 16}, {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0, 17},
        {SDLK_LALT, SDL_SCANCODE_LALT, 0, 18},     {SDLK_TAB, SDL_SCANCODE_TAB, 0, 9},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, 8}, {SDLK_DELETE, SDL_SCANCODE_DELETE, 0, 46},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, 0, 189},  {SDLK_UNKNOWN, SDL_SCANCODE_M, 0, 77},   // a non-Latin layout
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SdlKeyToVk(c.sym, c.scan, c.mod), c.want) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
}

TEST(SdlJoystick, AxisDeadZoneAndRange)
{
    struct Case { int value; int want; };
    // Dead zone 50 % of the travel, then beyond half of the range 1000: about 75 % of the travel.
    for (Case c : {Case{0, 0}, {16000, 0}, {-16000, 0}, {24000, 0}, {24800, 1}, {32767, 1}, {-24800, -1},
                   {-32768, -1}, {-24000, 0}})
        EXPECT_EQ(AxisDirection(static_cast<int16_t>(c.value)), c.want) << c.value;
}

TEST(SdlJoystick, ControllerButtonsNumberLikeDirectInput)
{
    struct Case { SDL_GameControllerButton button; int want; };
    // SDL's own order differs, so adding one to the enum would not do: the left shoulder is 9
    // there and must become 5. The d-pad gives 0, no button, as it serves for directions.
    for (Case c : {Case{SDL_CONTROLLER_BUTTON_A, 1}, {SDL_CONTROLLER_BUTTON_B, 2}, {SDL_CONTROLLER_BUTTON_X, 3},
                   {SDL_CONTROLLER_BUTTON_Y, 4}, {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 5},
                   {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 6}, {SDL_CONTROLLER_BUTTON_BACK, 7},
                   {SDL_CONTROLLER_BUTTON_START, 8}, {SDL_CONTROLLER_BUTTON_DPAD_UP, 0}})
        EXPECT_EQ(ControllerButtonNumber(c.button), c.want) << c.button;
}

TEST(SdlDialogs, FilterListAndPatterns)
{
    // The text is a chain of pairs divided by bars, a description and then its patterns, and a
    // semicolon divides the patterns of one pair. Four parts therefore make two filters.
    const auto filters = ParseFileFilter(reinterpret_cast<const char*>(
        u8"雲翼記ミッションファイル|*.mis|雲翼記ミッションスクリプト|*.msr;*.txt"));
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].Description, reinterpret_cast<const char*>(u8"雲翼記ミッションファイル"));
    EXPECT_EQ(filters[0].Patterns, std::vector<std::string>{"*.mis"});
    EXPECT_EQ(filters[1].Patterns, (std::vector<std::string>{"*.msr", "*.txt"}));

    struct Case { const char* name; const char* pattern; bool want; };
    // The pattern must cover the whole name, so x.mis.bak fails and mis fails for want of a dot.
    // Case does not matter. The pattern *.* also takes names without a dot, and ? stands for
    // exactly one character.
    for (Case c : {Case{"1.mis", "*.mis", true}, {"TAIR.MIS", "*.mis", true}, {"a.msr", "*.mis", false},
                   {"mis", "*.mis", false}, {"x.mis.bak", "*.mis", false}, {"README", "*.*", true},
                   {"a1.mis", "a?.mis", true}, {"ab1.mis", "a?.mis", false}})
        EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.want) << c.name << " " << c.pattern;
}

TEST(SdlTextWrap, BreaksJapaneseAnywhereAndLatinAtBlanks)
{
    // Latin characters 5 pixels wide, Japanese ones 10.
    const auto advance = [](uint32_t c) { return c < 0x2000 ? 5.0f : 10.0f; };
    struct Case { const char8_t* text; float width; const char8_t* want; };
    // First case: "abc def" is 7 x 5 = 35 wide and fits into 40, while " ghi" would make it 55, so
    // the line breaks there and the blank goes. Fourth case: three characters fill 30, but the
    // full stop may not start a line, so う moves down with it.
    const Case cases[] = {
        {u8"abc def ghi", 40, u8"abc def\nghi"},
        {u8"あいうえお", 25, u8"あい\nうえ\nお"},
        {u8"あいう。", 30, u8"あい\nう。"},              // a full stop does not begin a line
        {u8"あ「いう", 25, u8"あ\n「い\nう"},              // an opening bracket does not end one
        {u8"abcdefghij", 20, u8"abcd\nefgh\nij"},          // a run wider than the line is cut inside
        {u8"ab\r\ncd", 100, u8"ab\r\ncd"},
        {u8"ab\n\ncd", 100, u8"ab\n\ncd"},               // empty lines stay
        {u8"\u3000\u3000★操作", 100, u8"\u3000\u3000★操作"},  // leading ideographic spaces stay
        {u8"mis ファイル", 30, u8"mis\nファイ\nル"},
    };
    for (const Case& c : cases) {
        const std::string text = reinterpret_cast<const char*>(c.text);
        EXPECT_EQ(WrapText(text, c.width, advance), reinterpret_cast<const char*>(c.want)) << text;
    }
}

TEST(SdlShell, OnlyWebAddressesAreOpened)
{
    struct Case { const char* url; const char* want; };
    // The scheme is compared without regard to case and must be a web one. A blank or a line break
    // anywhere also refuses the address, and a refusal is an empty string.
    for (Case c : {Case{"http://example.com/movrak/", "http://example.com/movrak/"},
                   {"HTTPS://example.com/a?b=1", "HTTPS://example.com/a?b=1"},
                   {"file:///etc/passwd", ""}, {"javascript:alert(1)", ""}, {"ftp://example.com", ""},
                   {"http://example.com/a b", ""}, {"http://example.com/\n", ""}, {"-c", ""}})
        EXPECT_EQ(WebUrl(c.url), c.want) << c.url;
    // Every byte of the UTF-8 name outside the plain characters is escaped by itself, so the blank
    // becomes %20 and one kana becomes three groups. The slashes and the dot stay.
    EXPECT_EQ(FileUrl("/home/a b/スコア.log"), "file:///home/a%20b/%E3%82%B9%E3%82%B3%E3%82%A2.log");
}

TEST(SdlBackend, OpensWindowDrawsAndPresents)
{
    UseDummyDrivers();
    TSdlBackend backend;
    TDisplay& display = backend.Display();
    display.Initialize();
    ASSERT_TRUE(display.Initialized());
    TPalette palette;
    // Red, green, blue: 10, 200 and 30 are 0A, C8 and 1E in hexadecimal, which is the pixel value
    // expected below behind an opaque alpha of FF.
    palette.Entries[5] = {10, 200, 30, 0};
    palette.Entries[15] = {255, 255, 255, 0};
    display.CurrentPalette() = palette;
    display.BackBuffer().Fill(5);
    display.BackBuffer().TextOut(20, 20, Sjis(u8"任務成功！！"), TFontSpec{Sjis(u8"ＭＳ Ｐゴシック"), 24}, 15);
    // Has to come before the counted flip, because a flip to a hidden window presents nothing.
    backend.ShowWindow();
    const uint32_t before = backend.Video().PresentCount();
    display.Flip();
    EXPECT_EQ(backend.Video().PresentCount(), before + 1);

    // Without a form there is no menu bar: the picture fills the window 1:1.
    uint32_t pixel = 0;
    // Far from the text at (20, 20), so the spot holds the fill colour and nothing else.
    const SDL_Rect spot{600, 400, 1, 1};
    // The last argument is the length of a row in bytes: one pixel of four bytes.
    ASSERT_EQ(SDL_RenderReadPixels(backend.Video().Renderer(), &spot, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0);
    EXPECT_EQ(pixel, 0xFF0AC81Eu);

    // A palette change shows at once (palette animation), without another flip.
    display.CurrentPalette().Entries[5] = {200, 0, 0, 0};
    // No Flip follows, so the new colour can only reach the window if UpdatePalette presents by
    // itself.
    display.UpdatePalette();
    ASSERT_EQ(SDL_RenderReadPixels(backend.Video().Renderer(), &spot, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0);
    EXPECT_EQ(pixel, 0xFFC80000u);

    // Full screen and back keep working.
    display.SetFullScreenOption(true);
    display.Initialize();
    EXPECT_TRUE(display.IsFullScreenNow());
    display.Flip();
    display.SetFullScreenOption(false);
    display.Initialize();
    EXPECT_FALSE(display.IsFullScreenNow());
    display.Flip();
}

TEST(SdlBackend, AStillPictureIsPresentedOnceUntilSomethingChanges)
{
    UseDummyDrivers();
    TSdlBackend backend;
    TDisplay& display = backend.Display();
    display.Initialize();
    backend.ShowWindow();
    display.BackBuffer().Fill(3);
    display.Flip();
    const uint32_t first = backend.Video().PresentCount();
    struct Step { const char* what; std::function<void()> change; uint32_t presents; };
    // The steps build on each other: each is compared with the picture the step before left. Every
    // step paints its whole picture again, since after a flip the back buffer is the other page
    // and holds older contents.
    const std::vector<Step> steps = {
        {"the same picture on the other page", [&] { display.BackBuffer().Fill(3); }, 0},
        {"one pixel differs", [&] { display.BackBuffer().Fill(3); display.BackBuffer().Line(5)[5] = 4; }, 1},
        {"the same again", [&] { display.BackBuffer().Fill(3); display.BackBuffer().Line(5)[5] = 4; }, 0},
        {"a palette entry differs", [&] {
             display.BackBuffer().Fill(3);
             display.BackBuffer().Line(5)[5] = 4;
             // Flips the lowest bit, the smallest change there is. No pixel of this picture uses
             // entry 200, and the new palette still counts as a change.
             display.CurrentPalette().Entries[200].R ^= 1;
         }, 1},
        {"the window needs painting", [&] {
             display.BackBuffer().Fill(3);
             display.BackBuffer().Line(5)[5] = 4;
             backend.Video().Invalidate();
         }, 1},
    };
    uint32_t before = first;
    for (const Step& step : steps) {
        step.change();
        display.Flip();
        EXPECT_EQ(backend.Video().PresentCount() - before, step.presents) << step.what;
        // Moved on after each step, so that the difference above is the number of presents of that
        // step alone.
        before = backend.Video().PresentCount();
    }
}

TEST(SdlBackend, TheWidgetFontHoldsTheGlyphsOfTheTextsShownAndNoOthers)
{
    UseDummyDrivers();
    TSdlBackend backend;
    TFakeForm form;
    backend.Display().Initialize();
    struct Seen { bool noted, inFont; };
    auto seen = [&](char32_t c) {
        const ImFontGlyph* glyph = ImGui::GetFont()->FindGlyphNoFallback(static_cast<ImWchar>(c));
        return Seen{backend.Gui().HasGlyph(c), glyph != nullptr};
    };
    std::vector<Seen> panel, never, boxBefore, boxAfter;
    int frames = 0;
    form.FrameTimer.OnTimer = [&](int32_t) {
        backend.Display().Flip();
        // By the third frame the panel and the menu have been drawn, so their characters have had
        // time to reach the font.
        if (++frames == 3) {
            for (char32_t c : {U'★', U'①', U'Ⅱ', U'※', U'補', U'ゲ'}) panel.push_back(seen(c));
            // This character appears in neither the form's menu nor its panel, so it has to be
            // absent until the message box brings it.
            never.push_back(seen(U'鬱'));
            boxBefore.push_back(seen(U'鬱'));
            backend.OnModalPass = [](int pass) {
                if (pass == 3) {
                    PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, 0);
                    PushKey(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, 0);
                }
            };
            // Returns only after the box is closed, which the Enter of pass 3 does, so the next
            // line sees the font as the box left it.
            backend.Dialogs().MessageBox(Sjis(u8"鬱蒼とした森"), "");
            boxAfter.push_back(seen(U'鬱'));
        }
        if (frames == 5) backend.Window().Close();
    };
    form.FrameTimer.SetEnabled(true);
    backend.Run(form);
    ASSERT_EQ(panel.size(), 6u);
    for (const Seen& s : panel) EXPECT_TRUE(s.noted && s.inFont) << "a glyph of the panel or the menu";
    EXPECT_FALSE(never[0].noted || never[0].inFont) << "a glyph nothing showed";
    ASSERT_EQ(boxAfter.size(), 1u);
    EXPECT_TRUE(boxAfter[0].noted && boxAfter[0].inFont) << "the message box's text joined the font";
    EXPECT_LE(backend.Gui().AtlasBuildCount(), 4) << "built when new texts come, not every frame";
}

TEST(SdlBackend, PlaysAWaveWhenSoundOpens)
{
    UseDummyDrivers();
    TSdlBackend backend;
    try {
        // A machine without a usable driver throws here, and the test is skipped instead of
        // failing.
        backend.Waves().Initialize();
    } catch (const EGameError& e) {
        GTEST_SKIP() << "no audio device: " << e.what();
    }
    ASSERT_TRUE(backend.Waves().Initialized());
    // An unknown name is an error even though the sound is open, so a misspelt wave does not pass
    // in silence.
    EXPECT_THROW(backend.Waves().Play("no_such_wave"), EGameError);
    if (kWaveCount == 0) GTEST_SKIP() << "the waves are not generated in this build";
    // The first wave is started three times at once, so a limit of 1 or 2 is really reached.
    for (int i = 0; i < 3; ++i) backend.Waves().Play(kWaves[0].Name);   // at the limit the oldest restarts
    const int limit = kWaves[0].Limit;
    EXPECT_GE(backend.SdlWaves().PlayingCount(), 1);
    // A limit of 0 or less sets no upper bound, so there is nothing to compare then.
    if (limit > 0) {
        EXPECT_LE(backend.SdlWaves().PlayingCount(), limit);
    }
}

void PushAudioDevice(Uint32 type)
{
    SDL_Event e{};
    e.type = type;
    e.adevice.type = type;
    // SDL uses this field in two ways: an index for a device that was added, an instance number
    // for one that was removed. Index 0 is the first device; numbers given by SDL_OpenAudioDevice
    // start at 2, as 1 is kept for the older SDL_OpenAudio.
    e.adevice.which = type == SDL_AUDIODEVICEADDED ? 0 : 2;
    e.adevice.iscapture = 0;
    SDL_PushEvent(&e);
}

TEST(SdlBackend, NoSoundDeviceIsLoggedOnceThenSilentUntilADeviceAppears)
{
    UseDummyDrivers();
    // The back end is made while this name is set, so its sound finds no driver. The name is put
    // right again straight after, so that a later attempt can succeed.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    TSdlBackend backend;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TFakeForm form;
    backend.Display().Initialize();
    int frames = 0;
    form.FrameTimer.OnTimer = [&](int32_t) {
        ++frames;
        // What every positional sound of the game does.
        if (!backend.Waves().Initialized()) backend.Waves().Initialize();
        if (kWaveCount > 0) backend.Waves().Play(kWaves[0].Name);
        backend.Display().Flip();
        // Up to here twenty frames have asked for sound in vain, yet one log line is allowed in
        // the end: the failure must be remembered and not tried anew in each frame.
        if (frames == 20) PushAudioDevice(SDL_AUDIODEVICEADDED);
        // Ten frames after the new device was opened it is taken away, and the sound must come
        // back on the default device by itself.
        if (frames == 30) PushAudioDevice(SDL_AUDIODEVICEREMOVED);
        if (frames == 40) backend.Window().Close();
    };
    form.FrameTimer.SetEnabled(true);
    backend.Run(form);
    EXPECT_EQ(frames, 40) << "no frame lost to the missing device";
    ASSERT_EQ(form.Logged.size(), 1u);
    EXPECT_NE(form.Logged[0].find(Sjis(u8"音なしで続けます")), std::string::npos);
    // Once at start-up, once for the device that appeared, once for the default after the loss.
    EXPECT_EQ(backend.SdlWaves().OpenAttempts(), 3);
    EXPECT_TRUE(backend.Waves().Initialized()) << "the dummy device stands in for a new one";
}

// Start-up: nothing is presented to the hidden window nor before the first frame, and the frame
// that fills the panel (the start scene opening the briefing) shows it in its own picture.
TEST(SdlBackend, TheFirstPictureIsTheFirstFramesWithThePanelItFilled)
{
    UseDummyDrivers();
    TSdlBackend backend;
    TFakeForm form;
    // Hidden at first, so that what the window shows depends on the change made inside the first
    // frame.
    form.PanelModel.Visible = false;
    TDisplay& display = backend.Display();
    display.Initialize();
    const uint32_t hidden = backend.Video().PresentCount();
    display.Flip();
    EXPECT_EQ(backend.Video().PresentCount(), hidden) << "presented to the hidden window";

    uint32_t atFirstFrame = 0, afterFirstFrame = 0, pixel = 0;
    form.FrameTimer.OnTimer = [&](int32_t) {
        // Taken before anything else in the frame, so it would catch a picture presented between
        // showing the window and the first tick.
        atFirstFrame = backend.Video().PresentCount();
        form.PanelModel.Visible = true;
        form.PanelModel.PaintBoxPalette.Entries[3] = {1, 2, 250, 0};
        // The raised version tells the back end that the picture or its palette has changed and
        // must be taken over again.
        ++form.PanelModel.PaintBoxVersion;
        display.Flip();
        afterFirstFrame = backend.Video().PresentCount();
        // The picture is 300 by 305, so 150 to the right and 150 below the menu bar lies well
        // within it. The bar's height is added because the window's rows start at the bar.
        const SDL_Rect spot{form.PanelModel.PaintBoxPlace.Left + 150, backend.Gui().MenuBarHeight() + 150, 1, 1};
        // Read straight after the flip, before a later picture could replace it. The entry 1, 2,
        // 250 must come out as 01, 02 and FA.
        SDL_RenderReadPixels(backend.Video().Renderer(), &spot, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        backend.Window().Close();
    };
    form.FrameTimer.SetEnabled(true);
    backend.Run(form);
    EXPECT_EQ(atFirstFrame, hidden) << "an empty picture before the first frame";
    EXPECT_EQ(afterFirstFrame, hidden + 1);
    EXPECT_EQ(pixel, 0xFF0102FAu) << "the first picture lacks the panel the frame filled";
}

TEST(SdlBackend, MenuPanelAndKeysReachTheForm)
{
    UseDummyDrivers();
    TSdlBackend backend;
    TFakeForm form;
    backend.Display().Initialize();
    backend.ShowWindow();

    // Attach the form through a message loop that ends itself at once: the menu short-cut closes it.
    form.MainMenu.FindItem("EXit1")->OnClick = [&] {
        ++form.ExitClicks;
        backend.Window().Close();
    };
    // All events wait in the queue before Run starts and are taken in this order, so Ctrl+Q has to
    // be the last.
    PushKey(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT, 0);
    PushKey(SDL_KEYUP, SDLK_LEFT, SDL_SCANCODE_LEFT, 0);
    PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
    PushKey(SDL_KEYDOWN, SDLK_F2, SDL_SCANCODE_F2, 0);      // short-cut: taken by the menu
    PushKey(SDL_KEYDOWN, SDLK_F3, SDL_SCANCODE_F3, 0);      // a disabled item's short-cut: left to the form
    PushKey(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL);
    backend.Run(form);

    // Left is 37, Enter 13 even with Alt held, and F3 is 114. F2 and Q are missing because the
    // menu took them as short-cuts.
    EXPECT_EQ(form.Downs, (std::vector<int>{37, 13, 114}));
    EXPECT_EQ(form.Ups, std::vector<int>{37});
    // One from F2. F3 would have made it two if the disabled item had been run.
    EXPECT_EQ(form.GroundClicks, 1);
    EXPECT_EQ(form.ExitClicks, 1);
    EXPECT_TRUE(form.FrameTimer.AppActive());

    // The window holds the menu bar above the 640 x 480 picture.
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<TSdlWindow&>(backend.Window()).Handle(), &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480 + backend.Gui().MenuBarHeight());
}

TEST(SdlSmoke, ANewBriefingShowsItsMemoFromTheTop)
{
    UseDummyDrivers();
    TSdlBackend backend;
    TFakeForm form;
    std::string memo;
    // 120 lines make the memo much taller than its box, so a scroll position of 300 is really
    // possible and is not clipped back.
    for (int i = 0; i < 120; ++i) memo += Sjis(u8"作戦の説明の行") + std::to_string(i) + "\r\n";
    form.PanelModel.MissionMemoText = memo;
    backend.Display().Initialize();
    // The player scrolls the memo down (as the wheel or the scroll bar does).
    auto scrollMemo = [] {
        // ImGui builds the name of a child window from its parent's name and its own, so the memo
        // is found by a part of the name. The list belongs to ImGui's internals.
        for (ImGuiWindow* w : GImGui->Windows)
            if (std::string(w->Name).find("##MissionMemo") != std::string::npos) w->Scroll.y = 300;
    };
    // A value that no scroll position has, so a reading that was never taken cannot pass for 0.
    float scrolled = -1, afterNewBriefing = -1;
    int frames = 0;
    form.FrameTimer.OnTimer = [&](int32_t) {
        ++frames;
        backend.Display().Flip();
        if (frames == 3) scrollMemo();
        if (frames == 6) {
            scrolled = backend.Gui().MemoScrollY("##MissionMemo");
            // The text stays the same and only the version rises, so it is the version that marks
            // a new briefing and sends the memo to the top.
            ++form.PanelModel.MissionMemoVersion;
        }
        if (frames == 9) {
            afterNewBriefing = backend.Gui().MemoScrollY("##MissionMemo");
            backend.Window().Close();
        }
    };
    form.FrameTimer.SetEnabled(true);
    backend.Run(form);
    EXPECT_EQ(scrolled, 300.0f) << "kept while the same briefing is shown";
    EXPECT_EQ(afterNewBriefing, 0.0f);
}

// mended: the help memo's joystick line wrapped, leaving a lone 「な」 on a line of its own.
TEST(SdlSmoke, EveryLineOfTheHelpMemoFitsTheMemo)
{
    UseDummyDrivers();
    TSdlBackend backend;
    // The wrapping measures characters with the widget font, so it is done between the begin and
    // the end of a frame.
    backend.Gui().BeginFrame();
    std::string help = Cp932ToUtf8(TMainForm::HelpText());
    // Carriage returns go first, so that what is left to compare is line feeds alone.
    help.erase(std::remove(help.begin(), help.end(), '\r'), help.end());
    const std::string wrapped = TSdlGui::Wrapped(help, TSdlGui::MemoTextWidth(TPanelModel{}.MsgMemoPlace));
    backend.Gui().EndFrame();
    // If the wrapped text equals the text it was made from, no break was put in, so every line
    // fits.
    EXPECT_EQ(wrapped, help);
    EXPECT_EQ(wrapped.find("\n\xE3\x81\xAA\n"), std::string::npos);
}

TEST(SdlSmoke, OptionsAndHelpWindowsDrawAndTakeTheKeyboard)
{
    UseDummyDrivers();
    const auto dir = FreshFolder("movrak-sdl-options");
    TSdlBackend backend;
    TMainForm form(backend);
    // Set before any option changes, so that whatever the form saves goes to the test's folder and
    // not to the player's.
    form.WriteDir = dir.string() + "/";
    backend.Display().Initialize();
    backend.ShowWindow();
    auto windowShown = [](const char* name) {
        for (ImGuiWindow* w : GImGui->Windows)
            if (std::string(w->Name).find(name) != std::string::npos && w->Active) return true;
        return false;
    };
    auto pump = [&](int passes) {
        for (int i = 0; i < passes; ++i) backend.PumpOnce(form);
    };

    form.OpenOptionsWindow();
    pump(3);
    EXPECT_TRUE(windowShown("##Options"));
    // A key field waits for a key: the back end hands it the key as pressed, not to the game.
    form.OptionsWindow.Click("KEY_BOMB_1");
    PushKey(SDL_KEYDOWN, SDLK_n, SDL_SCANCODE_N, 0);
    PushKey(SDL_KEYUP, SDLK_n, SDL_SCANCODE_N, 0);
    pump(3);
    EXPECT_EQ(form.Options.Bindings[acBomb].Keys[0], 'N');
    // The other direction of the binding: the player's N is handed to the game as B, the key the
    // game itself knows for a bomb.
    EXPECT_EQ(backend.GameKey('N'), 'B');
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0);
    PushKey(SDL_KEYUP, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0);
    pump(3);
    EXPECT_FALSE(form.OptionsWindow.Visible) << "Esc closes the window";
    EXPECT_FALSE(windowShown("##Options"));

    // F1 is the help's short-cut.
    PushKey(SDL_KEYDOWN, SDLK_F1, SDL_SCANCODE_F1, 0);
    PushKey(SDL_KEYUP, SDLK_F1, SDL_SCANCODE_F1, 0);
    // The key passes through the whole path, from the queue through the menu's short-cuts to the
    // help window.
    pump(3);
    EXPECT_TRUE(form.HelpWindow.Visible);
    EXPECT_TRUE(windowShown("##Help"));
    form.HelpWindow.Close();
    pump(2);

    // F10 opens the menu bar; Esc closes it again.
    PushKey(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10, 0);
    PushKey(SDL_KEYUP, SDLK_F10, SDL_SCANCODE_F10, 0);
    pump(3);
    EXPECT_TRUE(backend.Gui().MenuOpen());
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0);
    PushKey(SDL_KEYUP, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0);
    pump(3);
    EXPECT_FALSE(backend.Gui().MenuOpen());
    // So does a lone Alt; Alt with another key does not.
    PushKey(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
    // F7 while Alt is down turns it into a combination, so letting Alt go afterwards must not open
    // the bar.
    PushKey(SDL_KEYDOWN, SDLK_F7, SDL_SCANCODE_F7, KMOD_LALT);
    PushKey(SDL_KEYUP, SDLK_LALT, SDL_SCANCODE_LALT, 0);
    pump(3);
    EXPECT_FALSE(backend.Gui().MenuOpen());
    PushKey(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
    // The menu opens for an Alt that was pressed and released with no key between, so the release
    // is needed before the check.
    PushKey(SDL_KEYUP, SDLK_LALT, SDL_SCANCODE_LALT, 0);
    pump(3);
    EXPECT_TRUE(backend.Gui().MenuOpen());
}

TEST(SdlSmoke, TheMenuBarWorksWithTheKeyboardAlone)
{
    UseDummyDrivers();
    TSdlBackend backend;
    TFakeForm form;
    backend.Display().Initialize();
    backend.ShowWindow();
    auto press = [&](SDL_Keycode sym, SDL_Scancode scan) { TapKey(backend, form, sym, scan); };
    // One pass draws the bar for the first time, so that there are menus for F10 to open.
    backend.PumpOnce(form);
    press(SDLK_F10, SDL_SCANCODE_F10);
    EXPECT_EQ(form.Opens, 1) << "the game menu opened";
    press(SDLK_DOWN, SDL_SCANCODE_DOWN);
    // Down moved the mark onto the first item. Enter runs it and closes the menu, which the checks
    // below tell apart from an Enter that went to the game.
    press(SDLK_RETURN, SDL_SCANCODE_RETURN);
    EXPECT_EQ(form.ExitClicks, 1) << "its first item chosen with Enter";
    EXPECT_FALSE(backend.Gui().MenuOpen());
    EXPECT_TRUE(form.Downs.empty()) << "no key reached the game";
}

TEST(SdlSmoke, LeftAndRightMoveBetweenTheMenusOfTheBar)
{
    UseDummyDrivers();
    TSdlBackend backend;
    TFakeForm form;
    TMenuItem& web = form.MainMenu.Add("WEB1", "WEB");   // a title that is a command of its own
    // An item with a command and no entries of its own has nothing to drop down, so the arrows
    // must pass over it.
    web.OnClick = [] {};
    backend.Display().Initialize();
    backend.ShowWindow();
    auto press = [&](SDL_Keycode sym, SDL_Scancode scan) { TapKey(backend, form, sym, scan); };
    backend.PumpOnce(form);
    press(SDLK_F10, SDL_SCANCODE_F10);
    ASSERT_EQ(form.Opens, 1) << "the game menu opened";
    press(SDLK_RIGHT, SDL_SCANCODE_RIGHT);
    EXPECT_TRUE(backend.Gui().MenuOpen()) << "Right keeps a menu open";
    press(SDLK_DOWN, SDL_SCANCODE_DOWN);
    press(SDLK_RETURN, SDL_SCANCODE_RETURN);
    EXPECT_EQ(form.GroundClicks, 1) << "Right opened the options menu, whose first item was chosen";
    EXPECT_EQ(form.ExitClicks, 0);

    // From the options menu Right passes over WEB and comes round to the game menu; Left goes back.
    press(SDLK_F10, SDL_SCANCODE_F10);
    press(SDLK_RIGHT, SDL_SCANCODE_RIGHT);
    press(SDLK_RIGHT, SDL_SCANCODE_RIGHT);
    // Opens counts the game menu alone: once for the first F10, once for the second, and once for
    // coming round past WEB.
    EXPECT_EQ(form.Opens, 3) << "round to the game menu again";
    press(SDLK_LEFT, SDL_SCANCODE_LEFT);
    press(SDLK_DOWN, SDL_SCANCODE_DOWN);
    press(SDLK_RETURN, SDL_SCANCODE_RETURN);
    // The count rises from 1 to 2 only if Left passed over WEB as well and stopped at the options
    // menu.
    EXPECT_EQ(form.GroundClicks, 2) << "Left went back to the options menu";
    EXPECT_TRUE(form.Downs.empty()) << "no arrow reached the game";
}

TEST(SdlSmoke, WindowScaleFromTheOptions)
{
    UseDummyDrivers();
    TSdlBackend backend;
    SDL_Window* window = static_cast<TSdlWindow&>(backend.Window()).Handle();
    // The height at scale 1: the picture's 480 rows plus the menu bar. The bar grows with the
    // picture, so scale 3 gives three times this sum.
    const int client = 480 + backend.Gui().MenuBarHeight();
    struct Case { int scale; int width, height; };
    // The order 3, 1, 2 makes each case a change from the one before, both up and down.
    for (Case c : {Case{3, 1920, 3 * client}, Case{1, 640, client}, Case{2, 1280, 2 * client}}) {
        TPlatformOptions options;
        options.WindowScale = c.scale;
        options.VSync = false;
        options.SoundVolume = 30;
        backend.ApplyOptions(options);
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        EXPECT_EQ(w, c.width) << c.scale;
        EXPECT_EQ(h, c.height) << c.scale;
        EXPECT_EQ(backend.CurrentWindowScale(), c.scale);
    }
    // Not chosen yet: the largest whole factor that fits the desktop, at most 2.
    backend.ApplyOptions(TPlatformOptions{});
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    // Scale 2 needs 1280 pixels of width, and twice the client height plus 40 more pixels. A
    // smaller desktop gets 1, so the expected value is worked out on the machine that runs the
    // test.
    const int fits = usable.w >= 1280 && usable.h >= 2 * client + 40 ? 2 : 1;
    EXPECT_EQ(backend.CurrentWindowScale(), fits);
}

// The fake form in a mission that asks before Esc.
class TAskingForm : public TFakeForm {
public:
    // Hands out the address of a member, which stays valid for as long as the form does. A result
    // other than null makes the back end ask before it passes Esc on.
    const TQuestion* EscQuestion() override { return &Question; }
    TQuestion Question{Sjis(u8"作戦中止？"), Sjis(u8"はい"), Sjis(u8"いいえ")};
};

TEST(SdlSmoke, EscAsksFirstAndTheGameHoldsWhileItIsAsked)
{
    UseDummyDrivers();
    TSdlBackend backend;
    TAskingForm form;
    backend.Display().Initialize();
    int frames = 0;
    std::vector<int> framesWhileAsked;
    std::vector<size_t> downsWhileAsked;
    form.FrameTimer.OnTimer = [&](int32_t) {
        ++frames;
        backend.Display().Flip();
        // Two rounds: at frame 3 the question is answered with N, at frame 6 with Y.
        if (frames == 3 || frames == 6) {
            const SDL_Keycode answer = frames == 3 ? SDLK_n : SDLK_y;
            const SDL_Scancode scan = frames == 3 ? SDL_SCANCODE_N : SDL_SCANCODE_Y;
            // The answer and its scan code are copied, because they are locals of this tick and
            // are gone when the box calls the lambda later. What is taken by reference belongs to
            // the test and lives on.
            backend.OnModalPass = [&, answer, scan](int pass) {
                // Waits ten passes, so that frames and keys which wrongly slipped through would
                // have had time to show.
                if (pass == 10) {
                    framesWhileAsked.push_back(frames);
                    downsWhileAsked.push_back(form.Downs.size());
                    PushKey(SDL_KEYDOWN, answer, scan, 0);
                    PushKey(SDL_KEYUP, answer, scan, 0);
                }
            };
            PushKey(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0);
            PushKey(SDL_KEYUP, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0);
        }
        if (frames == 9) backend.Window().Close();
    };
    form.FrameTimer.SetEnabled(true);
    backend.Run(form);
    EXPECT_EQ(framesWhileAsked, (std::vector<int>{3, 6})) << "no frame runs while the question is open";
    EXPECT_EQ(downsWhileAsked, (std::vector<size_t>{0, 0}));
    // 27 is Esc. It arrives once, from the second round, and neither the N nor the Y follows it.
    EXPECT_EQ(form.Downs, std::vector<int>{27}) << "いいえ keeps the Esc, はい hands it on";
}

TEST(SdlBackend, VirtualControllerSetsDirectionsAndButtons)
{
    UseDummyDrivers();
    TSdlBackend backend;
    backend.ShowWindow();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    backend.PumpOnce();   // the device-added event opens it as joystick 0
    SDL_Joystick* device = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(backend.RawInput().Joystick, 0u);

    // Nearly the full travel to the left, beyond the threshold. The 10000 on the other axis is
    // under the dead zone's edge of about 16384 and must add no direction.
    SDL_JoystickSetVirtualAxis(device, SDL_CONTROLLER_AXIS_LEFTX, -32000);
    SDL_JoystickSetVirtualAxis(device, SDL_CONTROLLER_AXIS_LEFTY, 10000);   // inside the dead zone
    SDL_JoystickSetVirtualButton(device, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(device, SDL_CONTROLLER_BUTTON_Y, 1);
    // Carries the values set on the virtual device into SDL's state and events. Without it the
    // next pass would still see the old ones.
    SDL_JoystickUpdate();
    backend.PumpOnce();
    // Each direction and button has one bit. A is button 1 and Y is button 4, so together with
    // left exactly three bits are set.
    const uint64_t want = (uint64_t(1) << isLeft) | (uint64_t(1) << ButtonState(1)) | (uint64_t(1) << ButtonState(4));
    EXPECT_EQ(backend.RawInput().Joystick, want);

    // The d-pad is a set of buttons to SDL but has to give a direction, the same bit as the stick
    // pulled down.
    SDL_JoystickSetVirtualButton(device, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
    SDL_JoystickUpdate();
    backend.PumpOnce();
    EXPECT_TRUE(backend.RawInput().Joystick & (uint64_t(1) << isDown));

    SDL_JoystickDetachVirtual(index);
    backend.PumpOnce();
    // A and Y were still held when the device went away. Nothing may stay pressed after that, or
    // the plane would go on firing.
    EXPECT_EQ(backend.RawInput().Joystick, 0u);
}

// A form that notes its pad buttons.
class TPadForm : public TFakeForm {
public:
    // Presses alone are noted, so one push of a button makes one entry in the list.
    void FormPadButton(int button, bool down) override { if (down) PadDowns.push_back(button); }
    std::vector<int> PadDowns;
};

TEST(SdlBackend, ThePadTakesOffAndWorksTheMenus)
{
    UseDummyDrivers();
    TSdlBackend backend;
    TPadForm form;
    backend.ShowWindow();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    backend.PumpOnce(form);
    SDL_Joystick* device = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(device, nullptr);
    // Holds the button for three passes and then leaves it released for three, so that each press
    // is seen as a new one.
    auto press = [&](SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(device, button, 1);
        SDL_JoystickUpdate();
        for (int i = 0; i < 3; ++i) backend.PumpOnce(form);
        SDL_JoystickSetVirtualButton(device, button, 0);
        SDL_JoystickUpdate();
        for (int i = 0; i < 3; ++i) backend.PumpOnce(form);
    };
    press(SDL_CONTROLLER_BUTTON_START);
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(form.PadDowns, (std::vector<int>{8, 1})) << "Start and A reach the form (the briefing takes off)";

    press(SDL_CONTROLLER_BUTTON_BACK);
    EXPECT_EQ(form.Opens, 1) << "Back opened the menu bar";
    EXPECT_TRUE(backend.Gui().MenuOpen());
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(form.ExitClicks, 1) << "A chose the item the d-pad moved to";
    // Still the two from before: Back, the d-pad and the second A worked the menu and did not
    // reach the form.
    EXPECT_EQ(form.PadDowns.size(), 2u) << "the menu took the buttons";
    // The virtual device belongs to SDL and not to the back end, so it is detached here and the
    // pass after it lets the back end close its side.
    SDL_JoystickDetachVirtual(index);
    backend.PumpOnce(form);
}

TEST(FileNames, NamesCp932CannotHoldStayOutOfTheGame)
{
    struct Case { const char8_t* utf8; bool holds; };
    // CP932 is wider than plain Shift JIS and holds 髙 and ①, so that name passes. It has no emoji
    // and no é, and such names give an empty optional instead of a replaced character.
    for (Case c : {Case{u8"/home/a/1.mis", true}, {u8"/tmp/ミッション/髙橋①.mis", true}, {u8"/tmp/\U0001F600.mis", false},
                   {u8"/tmp/caf\u00E9.mis", false}}) {
        const std::string utf8 = reinterpret_cast<const char*>(c.utf8);
        const auto cp932 = FileNameFromUtf8(utf8);
        EXPECT_EQ(cp932.has_value(), c.holds) << utf8;
        if (cp932) {
            // The way there and back must give the same bytes, or the game would open another file
            // than the one chosen.
            EXPECT_EQ(FileNameToUtf8(*cp932), utf8);
        }
    }
    EXPECT_EQ(FileNameFromUtf8(reinterpret_cast<const char*>(u8"/tmp/ミッション.mis")).value(), Sjis(u8"/tmp/ミッション.mis"));
}

TEST(SdlDialogs, OpenDialogChoosesATypedFileAndGivesItsCp932Path)
{
    UseDummyDrivers();
    const auto dir = FreshFolder("movrak_sdl_open");
    Touch(dir / "a.mis");
    Touch(dir / reinterpret_cast<const char*>(u8"作戦.mis"));
    TSdlBackend backend;
    int passes = 0;

    TOpenDialogModel dialog;
    dialog.Filter = Sjis(u8"雲翼記ミッションファイル|*.mis|雲翼記ミッションスクリプト|*.msr");
    dialog.FilterIndex = 1;
    dialog.InitialDir = FileNameForGame(dir.string());
    FeedModal(backend, "a.mis", SDLK_RETURN, SDL_SCANCODE_RETURN, &passes);
    ASSERT_TRUE(backend.Dialogs().ExecuteOpen(dialog));
    // At pass 200 the helper sends a quit request, so fewer passes mean that the Enter closed the
    // dialog.
    EXPECT_LT(passes, 200);
    EXPECT_EQ(dialog.FileName, (dir / "a.mis").string());

    dialog.FileName.clear();   // as the form does before every run
    FeedModal(backend, reinterpret_cast<const char*>(u8"作戦.mis"), SDLK_RETURN, SDL_SCANCODE_RETURN, &passes);
    ASSERT_TRUE(backend.Dialogs().ExecuteOpen(dialog));
    EXPECT_EQ(dialog.FileName, Sjis(reinterpret_cast<const char8_t*>((dir / reinterpret_cast<const char*>(u8"作戦.mis")).string().c_str())));

    // A name that is not there keeps the dialog open; Esc then cancels and changes nothing.
    dialog.FileName = "unchanged";
    // Own steps instead of FeedModal, because two keys are needed: the Enter at pass 3 must be
    // refused, and the Esc at pass 6 then has a dialog to close.
    backend.OnModalPass = [&](int pass) {
        passes = pass;
        if (pass == 2) PushText("missing.mis");
        if (pass == 3) PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, 0);
        if (pass == 4) PushKey(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, 0);
        if (pass == 6) PushKey(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0);
        if (pass == 7) PushKey(SDL_KEYUP, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0);
    };
    dialog.FileName.clear();
    EXPECT_FALSE(backend.Dialogs().ExecuteOpen(dialog));
    // The dialog was still open at pass 6, so the missing name did not close it.
    EXPECT_GE(passes, 6);
    EXPECT_TRUE(dialog.FileName.empty());
    std::filesystem::remove_all(dir);
}

TEST(SdlDialogs, EachDialogRemembersItsFolderAndMusicMayHaveAnyName)
{
    UseDummyDrivers();
    const std::string tag = std::to_string(::getpid());
    const auto missions = FreshFolder(("movrak_sdl_missions_" + tag).c_str());
    const auto music = FreshFolder(("movrak_sdl_music_" + tag).c_str());
    // CP932 has neither é nor ♫, so this name can only be handed over as UTF-8.
    const std::string song = reinterpret_cast<const char*>(u8"café ♫.ogg");
    Touch(missions / "a.mis");
    Touch(music / song);
    TSdlBackend backend;
    int passes = 0;

    TOpenDialogModel missionDialog;
    missionDialog.Filter = Sjis(u8"雲翼記ミッションファイル|*.mis");
    missionDialog.InitialDir = FileNameForGame(missions.string());
    TOpenDialogModel musicDialog;
    musicDialog.Filter = Sjis(u8"音楽ファイル|*.ogg");
    musicDialog.InitialDir = FileNameForGame(music.string());
    // Allows names the game's own encoding cannot hold. The dialog then gives the path in
    // FileNameUtf8 and leaves FileName empty.
    musicDialog.AnyFileName = true;

    FeedModal(backend, "a.mis", SDLK_RETURN, SDL_SCANCODE_RETURN, &passes);
    ASSERT_TRUE(backend.Dialogs().ExecuteOpen(missionDialog));
    FeedModal(backend, song.c_str(), SDLK_RETURN, SDL_SCANCODE_RETURN, &passes);
    ASSERT_TRUE(backend.Dialogs().ExecuteOpen(musicDialog));
    EXPECT_TRUE(musicDialog.FileName.empty()) << "CP932 cannot hold the name";
    EXPECT_EQ(musicDialog.FileNameUtf8, (music / song).string());

    // Without a starting folder each dialog opens where it was left.
    for (TOpenDialogModel* d : {&missionDialog, &musicDialog}) {
        d->InitialDir.clear();
        d->FileName.clear();   // as the form does before every run
    }
    // The music dialog was the last one used. If the two shared one remembered folder, a.mis would
    // be looked for among the songs and not found.
    FeedModal(backend, "a.mis", SDLK_RETURN, SDL_SCANCODE_RETURN, &passes);
    ASSERT_TRUE(backend.Dialogs().ExecuteOpen(missionDialog));
    EXPECT_EQ(missionDialog.FileName, (missions / "a.mis").string());
    FeedModal(backend, song.c_str(), SDLK_RETURN, SDL_SCANCODE_RETURN, &passes);
    ASSERT_TRUE(backend.Dialogs().ExecuteOpen(musicDialog));
    EXPECT_EQ(musicDialog.FileNameUtf8, (music / song).string());
    std::filesystem::remove_all(missions);
    std::filesystem::remove_all(music);
}

TEST(SdlDialogs, TheOpenDialogWorksWithTheKeyboardAlone)
{
    UseDummyDrivers();
    const auto dir = FreshFolder(("movrak_sdl_keys_" + std::to_string(::getpid())).c_str());
    Touch(dir / "a.mis");
    TSdlBackend backend;
    TOpenDialogModel dialog;
    dialog.Filter = Sjis(u8"雲翼記ミッションファイル|*.mis");
    dialog.InitialDir = FileNameForGame(dir.string());
    // Up from the file-name field to the list's last entry, then Enter opens it.
    backend.OnModalPass = [](int pass) {
        // Each press and release has a pass of its own, with one to spare before Enter, so that
        // the move to the list is complete when Enter comes.
        if (pass == 3) PushKey(SDL_KEYDOWN, SDLK_UP, SDL_SCANCODE_UP, 0);
        if (pass == 4) PushKey(SDL_KEYUP, SDLK_UP, SDL_SCANCODE_UP, 0);
        if (pass == 6) PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, 0);
        if (pass == 7) PushKey(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, 0);
        // The way out for a failing run: a quit request ends the dialog, and ExecuteOpen is then
        // expected to have failed.
        if (pass == 200) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    };
    ASSERT_TRUE(backend.Dialogs().ExecuteOpen(dialog));
    EXPECT_EQ(dialog.FileName, (dir / "a.mis").string());
    std::filesystem::remove_all(dir);
}

TEST(SdlDialogs, MessageBoxStopsTheFormsKeysUntilClosed)
{
    UseDummyDrivers();
    TSdlBackend backend;
    TFakeForm form;
    int passes = 0;
    bool boxReturned = false;
    // F2 shows the box; Enter closes it (neither that Enter nor an 'A' typed meanwhile reach the
    // form); then Ctrl+Q closes the window.
    form.MainMenu.FindItem("OptionDrawBgd")->OnClick = [&] {
        // Set inside the click, just before the box opens, so that pass 1 is the first pass of
        // this box. The references are to variables of the test, which outlive the loop.
        backend.OnModalPass = [&](int pass) {
            passes = pass;
            if (pass == 1) PushKey(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, 0);
            if (pass == 2) PushKey(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A, 0);
            if (pass == 3) PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, 0);
            if (pass == 4) PushKey(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, 0);
            if (pass == 200) backend.Terminate();
        };
        backend.Dialogs().MessageBox(Sjis(u8"オリジナルミッションを/tmp/test.misとして作成しました。"), "");
        boxReturned = true;
        // Queued after the box has returned. Sent earlier, the box would swallow it and the window
        // would stay open.
        PushKey(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL);
    };
    form.MainMenu.FindItem("EXit1")->OnClick = [&] { backend.Window().Close(); };
    backend.Display().Initialize();
    PushKey(SDL_KEYDOWN, SDLK_F2, SDL_SCANCODE_F2, 0);
    backend.Run(form);
    EXPECT_TRUE(boxReturned);
    EXPECT_LT(passes, 200);
    // Empty means that F2 and Ctrl+Q went to the menu, and A and Enter ended with the box.
    EXPECT_TRUE(form.Downs.empty());
}

// mended: the time a modal box stood open is no game time for the frame after it.
TEST(SdlBackend, FirstFrameAfterABoxDoesNotCountTheBoxTime)
{
    UseDummyDrivers();
    TSdlBackend backend;
    TFakeForm form;
    backend.Display().Initialize();
    std::vector<int32_t> lags;
    Uint32 boxMs = 0;
    form.FrameTimer.OnTimer = [&](int32_t lag) {
        lags.push_back(lag);
        backend.Display().Flip();   // presents are paced, so frames are some milliseconds apart
        // The box opens within the fourth tick, so lags[3] was measured before it and lags[4] is
        // the first lag that could contain it.
        if (lags.size() == 4) {
            backend.OnModalPass = [](int pass) {
                // Thirty passes keep the box open long enough to stand out from an ordinary frame.
                if (pass == 30) {
                    PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, 0);
                    PushKey(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, 0);
                }
            };
            const Uint32 opened = SDL_GetTicks();
            backend.Dialogs().MessageBox(Sjis(u8"画像 'x' が見つかりません"), "");
            boxMs = SDL_GetTicks() - opened;
        }
        if (lags.size() == 6) backend.Window().Close();
    };
    form.FrameTimer.SetEnabled(true);
    backend.Run(form);
    ASSERT_EQ(lags.size(), 6u);
    EXPECT_GT(lags[2], 1);    // an ordinary frame: the time since the one before
    // The frame after the box starts the measurement afresh: it does not count the time the box
    // stood open (compared with that time, so a loaded machine's slow frames do not matter).
    ASSERT_GT(boxMs, 100u);
    EXPECT_LT(uint32_t(lags[4]), boxMs / 2) << "the box stood open " << boxMs << " ms";
}

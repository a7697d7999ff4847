// The window's front end in both languages at 640 x 480: each text drawn in a place of fixed width
// (a button, a label's column, a field, a choice, a table column, a memo line) measured with the
// widget font at its size against that place; each place that grows with its texts (a menu, a
// box) inside the window; no widget beyond its window's edge or over another one of its line.
// The front end is the real SDL back end under SDL's dummy drivers, with the game's form.
#include <gtest/gtest.h>

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Level/Mission.h"
#include "Main/BriefingLabels.h"
#include "Main/MainForm.h"
#include "Main/MainReplay.h"
#include "Main/MainTexts.h"
#include "Main/WindowTexts.h"
#include "Replay/ReplayFile.h"
#include "platform/Text.h"
#include "platform/TextRenderer.h"
#include "platform/Translation.h"
#include "platform/sdl/SdlBackend.h"
#include "support/TempDir.h"

namespace {

constexpr float kScreenWidth = 640, kScreenHeight = 480;

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The game's form on the SDL back end, in one language.
struct TFrontEnd {
    TTempDir Dir{"movrak-layout"};
    TSdlBackend Backend;
    TMainForm Form{Backend};
    explicit TFrontEnd(const std::string& language)
    {
        Form.WriteDir = Dir.Str();
        Backend.SetApplicationTitle(MainTexts().Title);   // as the program does: the boxes' title
        Backend.Display().Initialize();
        Backend.ShowWindow();
        Form.Options.Language = language;
        Form.ApplyLanguage();
        Pump();
    }
    void Pump(int passes = 3)
    {
        for (int i = 0; i < passes; ++i) Backend.PumpOnce(Form);
    }
    // The text as shown (CP932 in), in UTF-8.
    std::string Shown(const std::string& cp932) const
    {
        std::string utf8 = Cp932ToUtf8(Backend.Translation.ShownLines(cp932));
        utf8.erase(std::remove(utf8.begin(), utf8.end(), '\r'), utf8.end());
        return utf8;
    }
    float Width(const std::string& cp932) { return Backend.Gui().TextWidth(Shown(cp932)); }
};

ImGuiWindow* ShownWindow(const std::string& nameEnd)
{
    for (ImGuiWindow* w : GImGui->Windows) {
        const std::string name = w->Name;
        if (w->Active && name.size() >= nameEnd.size() && name.compare(name.size() - nameEnd.size(), nameEnd.size(), nameEnd) == 0)
            return w;
    }
    return nullptr;
}

// Inside the 640 x 480 window, and nothing laid out beyond its right edge.
void ExpectInsideTheScreen(const ImGuiWindow* w, const std::string& what)
{
    EXPECT_GE(w->Pos.x, 0) << what;
    EXPECT_GE(w->Pos.y, 0) << what;
    EXPECT_LE(w->Pos.x + w->Size.x, kScreenWidth) << what;
    EXPECT_LE(w->Pos.y + w->Size.y, kScreenHeight) << what;
    EXPECT_LE(w->ContentSizeIdeal.x + 2 * w->WindowPadding.x, w->Size.x + 0.5f) << what << ": its widest line is cut";
}

struct TPlace {
    ImVec2 Min, Max;
    std::string What;
};

// A window of the form as drawn: on the screen, its title whole, every control inside its edge
// and apart from the others of its line, every text of a fixed-width widget within that width.
void ExpectWindowFits(TFrontEnd& f, TFormWindow& window)
{
    window.Visible = true;
    f.Pump();
    const ImGuiWindow* w = ShownWindow("##" + window.Name);
    ASSERT_NE(w, nullptr) << window.Name;
    ExpectInsideTheScreen(w, window.Name);
    const ImGuiStyle& style = ImGui::GetStyle();
    EXPECT_LE(f.Width(window.Caption) + 2 * TSdlGui::kFramePaddingX + TSdlGui::kFontPixels, w->Size.x) << window.Name << ": its title";
    const float right = w->InnerClipRect.Max.x;
    std::vector<TPlace> places;
    for (const TControl& c : window.Controls) {
        if (c.Kind == TControl::TKind::Separator) continue;
        const TSdlGui::TDrawnControl* drawn = f.Backend.Gui().DrawnControl(c);
        ASSERT_NE(drawn, nullptr) << c.Name;
        const std::string what = window.Name + "." + c.Name + " '" + f.Shown(c.Caption) + "'";
        if (drawn->HasLabel) places.push_back({drawn->LabelMin, drawn->LabelMax, what + " (label)"});
        places.push_back({drawn->Min, drawn->Max, what});
        EXPECT_LE(drawn->Max.x, right + 0.5f) << what << " goes beyond the window's edge";
        const float width = drawn->Max.x - drawn->Min.x;
        switch (c.Kind) {
        case TControl::TKind::Button:
        case TControl::TKind::KeyField:
            EXPECT_LE(f.Width(c.Caption), width - 2 * TSdlGui::kBevelEdge) << what;
            break;
        case TControl::TKind::Choice:
            // Any entry may be the one shown in the closed choice, beside its arrow.
            for (const std::string& item : c.Items)
                EXPECT_LE(f.Width(item), width - ImGui::GetFrameHeight() - 2 * TSdlGui::kFramePaddingX) << what << ": " << f.Shown(item);
            break;
        case TControl::TKind::Table:
            ASSERT_EQ(drawn->Columns.size(), c.Items.size()) << what;
            for (size_t i = 0; i < c.Items.size(); ++i) {
                const float room = drawn->Columns[i] - style.CellPadding.x;
                EXPECT_LE(f.Width(c.Items[i]), room) << what << ": column " << f.Shown(c.Items[i]);
                for (const auto& row : c.Rows)
                    if (i < row.size()) EXPECT_LE(f.Width(row[i]), room) << what << ": " << f.Shown(row[i]);
            }
            break;
        default:
            break;
        }
    }
    for (size_t i = 0; i < places.size(); ++i)
        for (size_t j = i + 1; j < places.size(); ++j) {
            const TPlace& a = places[i];
            const TPlace& b = places[j];
            const bool sameLine = a.Min.y < b.Max.y && b.Min.y < a.Max.y;
            const bool across = a.Min.x < b.Max.x && b.Min.x < a.Max.x;
            EXPECT_FALSE(sameLine && across) << a.What << " and " << b.What << " overlap";
        }
    window.Close();
    f.Pump();
}

// A score log and two replays of built-in missions, so the tables and the replay choice have rows.
void WriteScoresAndReplays(TFrontEnd& f)
{
    WriteAll(f.Dir.File("scores.log"), "2026/12/01 21:04:33,TAIR.MIS,1530\r\n2026/12/02 20:11:09,1.MIS,112250\r\n");
    fs::create_directories(f.Dir.Path() / kReplayFolder);
    for (const auto& [name, outcome] : {std::pair{"1.mis", TReplayOutcome::Aborted}, std::pair{"tgnd.mis", TReplayOutcome::Won}}) {
        TReplay replay;
        replay.Info.Recorded = "2026-12-18 20:47";
        replay.Info.MissionName = name;
        replay.Info.MissionTitle = std::string(name) == "1.mis" ? MainTexts().Load[0] : MainTexts().N8;
        replay.Info.Difficulty = 2;
        replay.Info.Outcome = outcome;
        replay.Info.Score = 123450;
        replay.Info.GameMilliseconds = 754000;
        SaveReplay((f.Dir.Path() / kReplayFolder / (std::string(name) + ".mvr")).string(), replay);
    }
}

class FrontEndLayout : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
};

TEST_P(FrontEndLayout, TheOptionsHelpScoreAndReplayWindowsFit)
{
    TFrontEnd f(GetParam());
    WriteScoresAndReplays(f);
    f.Form.OpenOptionsWindow();
    ExpectWindowFits(f, f.Form.OptionsWindow);
    // A refused key shows its message under the table.
    f.Form.OpenOptionsWindow();
    f.Form.OptionsWindow.Click("KEY_BOMB_1");
    f.Form.OptionsWindow.PressKey('Z', 0);
    ASSERT_FALSE(f.Form.OptionsWindow.Find("BindingMessage")->Caption.empty());
    ExpectWindowFits(f, f.Form.OptionsWindow);
    f.Form.OpenHelpWindow();
    ExpectWindowFits(f, f.Form.HelpWindow);
    f.Form.OpenScoreWindow();
    ASSERT_NE(f.Form.ScoreWindow.Find("ScoreTable"), nullptr);
    ExpectWindowFits(f, f.Form.ScoreWindow);
    f.Form.OpenReplayWindow();
    ASSERT_NE(f.Form.ReplayWindow.Find("ReplayChoice"), nullptr);
    ExpectWindowFits(f, f.Form.ReplayWindow);
}

// Each menu of the bar, and each submenu, opened as a player opens it: inside the window.
TEST_P(FrontEndLayout, TheMenuBarAndEveryMenuFit)
{
    TFrontEnd f(GetParam());
    // Every mission open, so the items are drawn as they are once unlocked.
    for (const char* name : {"Load2", "Load3", "Load4", "Load5"}) f.Form.MainMenu1.FindItem(name)->Enabled = true;
    f.Pump();
    const ImGuiWindow* bar = ShownWindow("##MainMenuBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_LE(bar->DC.CursorMaxPos.x, kScreenWidth) << "the menu bar's titles";
    int menus = 0;
    for (const auto& title : f.Form.MainMenu1.Items) {
        if (!title->Visible || title->Items.empty()) continue;
        std::vector<std::vector<const TMenuItem*>> paths{{title.get()}};
        for (const auto& item : title->Items)
            if (item->Visible && !item->Items.empty()) paths.push_back({title.get(), item.get()});
        for (const auto& path : paths) {
            f.Backend.Gui().OpenMenuPath(path);
            f.Pump();
            const std::string what = f.Shown(path.back()->Caption);
            const ImGuiWindow* menu = ShownWindow(path.size() == 1 ? "##Menu_00" : "##Menu_01");
            ASSERT_NE(menu, nullptr) << what << " did not open";
            ExpectInsideTheScreen(menu, what);
            ++menus;
        }
        f.Backend.Gui().OpenMenuPath({});
        ImGui::ClosePopupsExceptModals();
        f.Pump();
    }
    EXPECT_GE(menus, 5) << "the four menus and the difficulty";
}

// The briefing panel: its buttons' captions, and every line of the help memo in one line of the
// memo; in English the dot leaders end at one column (within a dot).
TEST_P(FrontEndLayout, ThePanelsButtonsAndTheHelpMemoFit)
{
    TFrontEnd f(GetParam());
    const TPanelModel& panel = f.Form.PanelModel;
    for (const TButtonModel* b : {&panel.SpeedButton1, &panel.Open})
        EXPECT_LE(f.Width(b->Caption), b->Place.Width() - 2 * TSdlGui::kBevelEdge) << f.Shown(b->Caption);
    const std::string memo = f.Shown(TMainForm::HelpText());
    const float room = TSdlGui::MemoTextWidth(panel.MsgMemoPlace);
    std::vector<float> leaderEnds;
    for (size_t start = 0; start <= memo.size();) {
        size_t end = memo.find('\n', start);
        if (end == std::string::npos) end = memo.size();
        const std::string line = memo.substr(start, end - start);
        EXPECT_LE(f.Backend.Gui().TextWidth(line), room) << line;
        const size_t leader = line.find("...");
        if (leader != std::string::npos) leaderEnds.push_back(f.Backend.Gui().TextWidth(line.substr(0, line.find_first_not_of('.', leader))));
        start = end + 1;
    }
    if (std::string(GetParam()) == "en") {
        ASSERT_EQ(leaderEnds.size(), 11u) << "one leader for each key";
        const auto [low, high] = std::minmax_element(leaderEnds.begin(), leaderEnds.end());
        EXPECT_LT(*high - *low, f.Backend.Gui().TextWidth(".")) << "the descriptions start at one column";
    }
}

// The boxes grow with their texts: each inside the window, its title whole; the open dialog's
// labels, buttons and file types within their places.
TEST_P(FrontEndLayout, TheBoxesAndTheOpenDialogFit)
{
    TFrontEnd f(GetParam());
    auto inspect = [&](const char* name, int* seen) {
        f.Backend.OnModalPass = [&f, name, seen](int pass) {
            if (pass == 3) {
                const ImGuiWindow* box = ShownWindow(name);
                if (box) {
                    ++*seen;
                    EXPECT_NE(std::string(box->Name).find(f.Shown(MainTexts().Title)), std::string::npos) << box->Name;
                    ExpectInsideTheScreen(box, name);
                    const std::string title = box->Name;
                    EXPECT_LE(f.Backend.Gui().TextWidth(title.substr(0, title.find("##"))) + 2 * TSdlGui::kFramePaddingX, box->Size.x)
                        << name << ": its title is cut";
                }
            }
            // Esc closes either box (as いいえ for the question); a box still open later is quit.
            if (pass == 4 || pass == 100) {
                SDL_Event e{};
                e.type = pass == 4 ? SDL_KEYDOWN : SDL_QUIT;
                e.key.state = SDL_PRESSED;
                e.key.keysym.sym = SDLK_ESCAPE;
                e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
                SDL_PushEvent(&e);
                if (pass == 4) {
                    e.type = SDL_KEYUP;
                    e.key.state = SDL_RELEASED;
                    SDL_PushEvent(&e);
                }
            }
        };
    };
    int seen = 0;
    inspect("##Question", &seen);
    f.Backend.Ask(TQuestion{Sjis(u8"作戦中止？"), Sjis(u8"はい"), Sjis(u8"いいえ")});
    inspect("##MessageBox", &seen);
    f.Backend.Dialogs().MessageBox(WindowTexts().BrowserFailed + "https://movrak.example.org/", MainTexts().Title);
    EXPECT_EQ(seen, 2) << "both boxes were drawn";
    f.Backend.OnModalPass = nullptr;
    for (const char8_t* yesNo : {u8"はい", u8"いいえ"})
        EXPECT_LE(f.Width(Sjis(yesNo)), TSdlDialogs::kBoxButtonWidth - 2 * TSdlGui::kBevelEdge);

    f.Backend.Gui().BeginFrame();
    const float arrow = ImGui::GetFrameHeight();
    f.Backend.Gui().EndFrame();
    for (const char8_t* label : {u8"ファイルの場所:", u8"ファイル名:", u8"ファイルの種類:"})
        EXPECT_LE(f.Width(Sjis(label)), TSdlDialogs::kOpenLabelWidth - TSdlGui::kItemSpacing) << f.Shown(Sjis(label));
    for (const char8_t* button : {u8"上へ", u8"開く", u8"キャンセル"})
        EXPECT_LE(f.Width(Sjis(button)), TSdlDialogs::kOpenButtonWidth - 2 * TSdlGui::kBevelEdge) << f.Shown(Sjis(button));
    for (const std::string& types : {f.Form.OpenDialog.Filter, MainTexts().MusicFilter, f.Form.ReplayDialog.Filter})
        for (const TFileFilter& filter : ParseFileFilter(f.Shown(types)))
            EXPECT_LE(f.Backend.Gui().TextWidth(filter.Description), TSdlDialogs::kOpenFieldWidth - arrow - 2 * TSdlGui::kFramePaddingX)
                << filter.Description;
}

// mended: the drop-down menus' mark column is an ideographic space, which no English text holds,
// so English menus showed "?" before every item; a slider's "%" vanished in its format.
TEST(FrontEndGlyphs, TheMenusMarkColumnAndASlidersUnitShow)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TFrontEnd f("en");
    EXPECT_NE(ImGui::GetIO().Fonts->Fonts[0]->FindGlyphNoFallback(0x3000), nullptr);
    char shown[32];
    for (const auto& [unit, text] : {std::pair{"%", "100%"}, std::pair{"", "100"}, std::pair{" px", "100 px"}}) {
        ImFormatString(shown, sizeof shown, TSdlGui::SliderFormat(unit).c_str(), 100);
        EXPECT_STREQ(shown, text) << unit;
    }
}

// Japanese script: CJK punctuation, kana, ideographs, full-width forms.
bool Japanese(uint32_t c)
{
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

std::string JapaneseIn(const std::string& utf8)
{
    std::string found;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        uint32_t c = n == 1 ? b : b & (0x3F >> (n - 1));
        for (size_t k = 1; k < n && i + k < utf8.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        if (Japanese(c)) found += utf8.substr(i, n);
        i += n;
    }
    return found;
}

// In English every text of the front end is English: the menus, the panel's buttons, hints and
// help memo, the windows (captions, labels, choices, tables, messages), the boxes and the open
// dialog; the one Japanese word is 日本語, the choice of Japanese. No Japanese glyph is even asked
// of the widget font while all of it but the options window is drawn.
TEST(FrontEndTexts, EverythingTheFrontEndShowsInEnglishIsEnglish)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TFrontEnd f("en");
    WriteScoresAndReplays(f);
    std::vector<std::pair<std::string, std::string>> texts;   // where, what
    auto add = [&](const std::string& where, const std::string& cp932) { texts.emplace_back(where, f.Shown(cp932)); };
    struct TWalk {
        decltype(add)& Add;
        void Items(const std::vector<std::unique_ptr<TMenuItem>>& items)
        {
            for (const auto& item : items) {
                Add("menu " + item->Name, item->Caption);
                Items(item->Items);
            }
        }
    };
    TWalk{add}.Items(f.Form.MainMenu1.Items);
    for (const TButtonModel* b : {&f.Form.PanelModel.SpeedButton1, &f.Form.PanelModel.Open}) {
        add("panel button", b->Caption);
        add("panel hint", b->Hint);
    }
    add("help memo", TMainForm::HelpText());
    auto addWindow = [&](TFormWindow& w) {
        add(w.Name, w.Caption);
        for (const TControl& c : w.Controls) {
            add(w.Name + "." + c.Name, c.Caption);
            for (const std::string& item : c.Items)
                if (c.Name != "Language" || item != Sjis(u8"日本語")) add(w.Name + "." + c.Name, item);
            for (const auto& row : c.Rows)
                for (const std::string& cell : row) add(w.Name + "." + c.Name, cell);
        }
    };
    f.Form.OpenOptionsWindow();
    f.Form.OptionsWindow.Click("KEY_BOMB_1");
    f.Form.OptionsWindow.PressKey('Z', 0);
    addWindow(f.Form.OptionsWindow);
    f.Form.OptionsWindow.Close();
    for (auto open : {&TMainForm::OpenHelpWindow, &TMainForm::OpenScoreWindow, &TMainForm::OpenReplayWindow}) (f.Form.*open)();
    for (TFormWindow* w : {&f.Form.HelpWindow, &f.Form.ScoreWindow, &f.Form.ReplayWindow}) addWindow(*w);
    for (const std::string& text : {WindowTexts().NoScoreYet, WindowTexts().OpenerFailed, WindowTexts().BrowserFailed, MainTexts().Title})
        add("message box", text);
    ASSERT_GT(texts.size(), 150u);
    for (const auto& [where, text] : texts) EXPECT_EQ(JapaneseIn(text), "") << where << ": " << text;

    // Drawn: the help, score and replay windows, every menu, the boxes and the open dialog.
    f.Pump();
    for (const auto& title : f.Form.MainMenu1.Items) {
        f.Backend.Gui().OpenMenuPath({title.get()});
        f.Pump();
    }
    f.Backend.Gui().OpenMenuPath({});
    f.Backend.OnModalPass = [](int pass) {
        if (pass != 4) return;
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = SDLK_ESCAPE;
            e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
            SDL_PushEvent(&e);
        }
    };
    f.Backend.Ask(TQuestion{Sjis(u8"作戦中止？"), Sjis(u8"はい"), Sjis(u8"いいえ")});
    f.Backend.Dialogs().MessageBox(WindowTexts().NoScoreYet, "");
    EXPECT_FALSE(f.Backend.Dialogs().ExecuteOpen(f.Form.OpenDialog));
    std::string glyphs;
    for (uint32_t c = 0x3000; c <= 0xFFEF; ++c)
        if (Japanese(c) && f.Backend.Gui().HasGlyph(c)) glyphs += "U+" + std::to_string(c) + " ";
    EXPECT_EQ(glyphs, "") << "Japanese glyphs asked for in English";
}

// A change of language in the options window shows in the very next pass of the window's front
// end: the menu bar's labels, the panel's buttons, the open window's title and controls.
TEST(FrontEndLanguage, ASwitchShowsInTheNextPassOfTheMenusPanelAndWindow)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TFrontEnd f("ja");
    f.Form.OpenOptionsWindow();
    f.Pump();
    TSdlGui& gui = f.Backend.Gui();
    const TMenuItem& game = *f.Form.MainMenu1.FindItem("MenuFile");
    const TButtonModel& takeOff = f.Form.PanelModel.SpeedButton1;
    const struct {
        const char* Language;
        int Index;
        std::string Menu, Button, Window, Heading;
    } steps[] = {
        {"ja", 0, U8(u8"ゲーム##MenuFile"), U8(u8"作戦発動"), U8(u8"設定##Options"), U8(u8"画面")},
        {"en", 1, "Game##MenuFile", "Take off", "Settings##Options", "Screen"},
        {"ja", 0, U8(u8"ゲーム##MenuFile"), U8(u8"作戦発動"), U8(u8"設定##Options"), U8(u8"画面")},
    };
    for (const auto& s : steps) {
        f.Form.OptionsWindow.Choose("Language", s.Index);
        ASSERT_EQ(f.Form.Options.Language, s.Language);
        f.Pump(1);
        ASSERT_NE(gui.DrawnMenuLabel(game), nullptr);
        EXPECT_EQ(*gui.DrawnMenuLabel(game), s.Menu) << s.Language;
        ASSERT_NE(gui.DrawnText(&takeOff.Caption), nullptr);
        EXPECT_EQ(*gui.DrawnText(&takeOff.Caption), s.Button) << s.Language;
        EXPECT_NE(ShownWindow(s.Window), nullptr) << s.Window;
        const TControl* heading = f.Form.OptionsWindow.Find("Screen");
        ASSERT_NE(gui.DrawnText(&heading->Caption), nullptr);
        EXPECT_EQ(*gui.DrawnText(&heading->Caption), s.Heading) << s.Language;
    }
}

// The briefing map's labels of the seven missions end inside the part of the picture the briefing
// shows, in either language (drawn into the picture: the game's renderer and label font).
TEST(BriefingMapLabels, EveryLabelOfTheSevenMissionsFitsThePictureInBothLanguages)
{
    TTextRenderer text;
    TTranslation english;
    english.SetLanguage("en");
    TTranslation japanese;
    int labels = 0;
    for (const char* name : {"tair", "tgnd", "1", "2", "3", "4", "5"}) {
        auto record = std::make_unique<MissionRecord>();
        ASSERT_TRUE(LoadMission(std::string(MOVRAK_GAME_DIR) + "/" + name + ".mis", *record, nullptr)) << name;
        for (const TMapLabel& entry : record->MapLabels) {
            const std::optional<TBriefingLabel> label = BriefingLabelOf(entry);
            if (!label) continue;
            ++labels;
            for (const TTranslation* language : {&japanese, &english}) {
                const std::string& shown = language->Shown(label->Text);
                EXPECT_LE(label->X + text.TextWidth(BriefingLabelFont(), shown), TPanelModel::kPaintBoxPlace.Width())
                    << name << ".mis: " << Cp932ToUtf8(shown);
            }
        }
    }
    EXPECT_GE(labels, 7) << "each mission has a label";
}

INSTANTIATE_TEST_SUITE_P(Languages, FrontEndLayout, testing::Values("ja", "en"),
                         [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace

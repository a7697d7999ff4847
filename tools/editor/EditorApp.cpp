// movrak-edit [FILE.msr|FILE.mis] [--dir GAME_DIR] [--do "COMMANDS"]: the mission editor.
//
// Place units on the map, draw their routes, check the mission and test-fly it at once. The
// model (EditorModel) holds the script; this file is the window: SDL2, SDL_Renderer and Dear ImGui.
// --do runs commands after start-up, separated by ';' (open PATH, select SECTION, zoom Z, move X Y,
// preview, label N X Y (a drag of label N on the preview), undo, redo, save PATH, texts PATH (the
// characters the window then draws, written to PATH), quit), so scripts and tests can drive the
// editor without a mouse.
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#include <imgui_stdlib.h>
#include <imgui_freetype.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <set>
#include <thread>
#include <tuple>

#include "BriefingPreview.h"
#include "EditorCanvas.h"
#include "EditorModel.h"
#include "EditorTexts.h"
#include "Level/Compiler.h"
#include "Level/Mission.h"
#include "Main/MainRules.h"
#include "MissionCheck.h"
#include "platform/ImageList.h"
#include "platform/Paths.h"
#include "platform/Message.h"
#include "platform/Text.h"
#include "platform/Translation.h"
#include "platform/sdl/SdlFonts.h"
#include "platform/sdl/SdlLanguage.h"
#include "platform/sdl/SdlSystem.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTitle = "モヴラク作戦 ミッションエディタ";
constexpr Uint32 kAutosaveMs = 60000;
constexpr float kFontPixels = 15.0f;
constexpr const char* kFlightFile = "test-flight.mis";
constexpr const char* kNewLabelText = "ラベル";   // a new label's text is the mission's own: not shown
constexpr float kFieldNarrowest = 80;     // a text box narrower than this would show too little of its value
constexpr float kDragSlack = 4.0f;         // a right button that moved less than this is a click
constexpr float kPreviewDoubleHeight = 760; // the window height a doubled briefing picture needs

// The keyboard through SDL's scancodes (the SDL back end of ImGui indexes its keys by them).
bool Pressed(SDL_Scancode key) { return ImGui::IsKeyPressed(int(key)); }
// True for as long as the key is held, which suits panning by frame time. Pressed is true when the
// key goes down and then again at ImGui's repeat rate, so holding an arrow walks a label step by
// step.
bool Down(SDL_Scancode key) { return ImGui::IsKeyDown(int(key)); }

// Runs parallel to kPaletteNames: entry i here is the keyword written to the script and entry i
// there is what the author reads. A kind added to one array needs its name at the same place in
// the other, and an entry in kPictures if the map is to show its picture.
const char* const kPalette[] = {"SPITFIRE", "HURRICANE", "P40", "F6F", "C47", "BURENIMU", "WM_HAYABUSA", "M3",
                                "AF_TRUCK", "AF_TRACTOR", "FLETCHER", "TAIKU_MG", "155MMHOU", "LONGTENT"};
const char* const kPaletteNames[] = {"スピットファイア", "ハリケーン", "P-40", "F6F", "C-47 輸送機", "ブレニム爆撃機",
                                     "僚機 隼", "M3 戦車", "トラック", "牽引車", "駆逐艦", "対空機銃", "155mm 砲", "天幕"};
// The picture of each kind in img.dat.
const std::map<std::string, std::string> kPictures = {
    {"SPITFIRE", "spitfire"}, {"HURRICANE", "hurricane"}, {"P40", "P40"}, {"F6F", "F6F"}, {"C47", "C47"},
    {"BURENIMU", "burenimu"}, {"WM_HAYABUSA", "hayabusa"}, {"M3", "M3_dai"}, {"AF_TRUCK", "Track"},
    {"AF_TRACTOR", "tractor"}, {"FLETCHER", "Fletcher"}, {"TAIKU_MG", "AAGun"}, {"155MMHOU", "155mm"},
    {"LONGTENT", "tent"}};

// Goes through u8string because path::string() gives the system's narrow encoding on Windows,
// while the editor keeps its paths as UTF-8. The copy turns char8_t into plain char without
// changing a byte.
std::string U8(const fs::path& p)
{
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

// The way back from U8. Building the path from a u8string tells the library that the bytes are
// UTF-8; building it from the plain string would read them in the system's narrow encoding on
// Windows.
fs::path FromU8(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps line ends as
// they are in the file.
std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The pictures of img.dat as textures: the ground at 1/4 size, chips and units at full size.
class TSdlPictures : public TPictureSource {
public:
    // The tile map is read here to paint the ground and is not kept. Without a "MAP" picture
    // GroundTexture stays null and the object still works for units.
    TSdlPictures(SDL_Renderer* renderer, const std::string& gameDir, const uint8_t* tileMap) : Renderer(renderer)
    {
        Images.LoadFromFile(Utf8ToCp932(gameDir + "/img.dat"));
        if (TPictureItem* map = Images.TryFind("MAP")) MakeGround(*map, tileMap);
    }
    // The textures belong to the renderer, so this has to run while the renderer still exists;
    // ~TEditorApp resets Pictures before it destroys Renderer for that reason.
    ~TSdlPictures() override
    {
        if (GroundTexture) SDL_DestroyTexture(GroundTexture);
        for (auto& [k, t] : Chips) SDL_DestroyTexture(t);
        for (auto& [k, u] : Units) SDL_DestroyTexture(u.Texture);
    }

    // The whole texture stands for 9000 by 9000 map units, that is 30 chips of 300, although it
    // holds a quarter of that many pixels along each side.
    TFrameImage Ground() const override { return {GroundTexture, {0, 0}, {1, 1}, 9000, 9000}; }

    TFrameImage Chip(int chip) const override
    {
        // Chips are turned into textures on first use and kept by number. A number past the
        // sheet's last pattern gives an empty image and leaves no entry behind.
        auto it = Chips.find(chip);
        if (it == Chips.end()) {
            // TryFind is not const, while the drawing code reaches the pictures through a const
            // interface. The cast together with the mutable caches lets a picture be loaded in the
            // middle of drawing.
            TPictureItem* map = const_cast<TImageList&>(Images).TryFind("MAP");
            if (!map || chip >= map->PatternCount()) return {};
            it = Chips.emplace(chip, Texture(*map, map->PatternRect(chip))).first;
        }
        return {it->second, {0, 0}, {1, 1}, 300, 300};
    }

    // Maps the script's keyword to a picture name through kPictures, uploads that picture's whole
    // sheet once, and then picks one frame of it by heading. An unknown keyword or an absent
    // picture gives an empty image.
    TFrameImage Unit(const std::string& keyword, int heading) const override
    {
        auto name = kPictures.find(keyword);
        if (name == kPictures.end()) return {};
        auto it = Units.find(keyword);
        if (it == Units.end()) {
            TPictureItem* item = const_cast<TImageList&>(Images).TryFind(name->second);
            if (!item) return {};
            TRect whole{0, 0, item->Picture.Width(), item->Picture.Height()};
            // The sheet keeps a pointer into Images, so Images must not be loaded again while
            // Units has entries. The texture covers all patterns at once, which makes a turn of
            // the unit a change of coordinates and not a new upload.
            it = Units.emplace(keyword, TUnitSheet{Texture(*item, whole), item}).first;
        }
        const TPictureItem& item = *it->second.Item;
        const int count = std::max(1, item.PatternCount());
        // Brings the heading into 0 to 359 and divides the circle evenly among the patterns,
        // rounding down. With 8 patterns a heading of -90 becomes 270, and 270 * 8 / 360 gives
        // frame 6; a heading of 44 still gives frame 0.
        const int frame = count == 1 ? 0 : (((heading % 360) + 360) % 360 * count / 360 + count) % count;
        const TRect r = item.PatternRect(frame);
        const float w = float(item.Picture.Width()), h = float(item.Picture.Height());
        // The corners are fractions of the sheet's size, as texture coordinates need; dividing by
        // the float w and h avoids integer division. The last two values are the frame's own size
        // in pixels.
        return {it->second.Texture, {r.Left / w, r.Top / h}, {r.Right / w, r.Bottom / h}, float(r.Width()), float(r.Height())};
    }

    const TImageList& List() const { return Images; }

private:
    struct TUnitSheet {
        SDL_Texture* Texture = nullptr;
        TPictureItem* Item = nullptr;
    };

    // Turns one rectangle of a palette picture into a texture, or returns null when SDL cannot
    // create one. The caller keeps the result and has to destroy it.
    SDL_Texture* Texture(const TPictureItem& item, const TRect& r) const
    {
        SDL_Texture* t = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, r.Width(), r.Height());
        if (!t) return nullptr;
        std::vector<uint32_t> pixels(size_t(r.Width()) * size_t(r.Height()));
        const TPalette& pal = Images.Palette();
        // Through the region, so a chip of the ground sheet decodes that chip alone.
        ptrdiff_t pitch = 0;
        // Region returns the first line of the rectangle and sets pitch to the step from one line
        // to the next, so lines are reached through pitch and not through the rectangle's width.
        const uint8_t* top = item.Picture.Region(r, pitch);
        for (int y = 0; y < r.Height(); ++y) {
            const uint8_t* line = top + y * pitch;
            for (int x = 0; x < r.Width(); ++x) {
                const uint8_t i = line[x];
                const TPaletteEntry& e = pal.Entries[i];
                // Compares the palette index, not the colour, so another entry with the same red,
                // green and blue stays opaque. An item not marked Transparent has no see-through
                // pixels at all.
                const uint32_t alpha = item.Transparent && i == item.TransparentColor ? 0 : 255;
                pixels[size_t(y) * size_t(r.Width()) + size_t(x)] = uint32_t(e.R) | uint32_t(e.G) << 8 | uint32_t(e.B) << 16 | alpha << 24;
            }
        }
        SDL_UpdateTexture(t, nullptr, pixels.data(), r.Width() * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return t;
    }

    void MakeGround(const TPictureItem& map, const uint8_t* tileMap)
    {
        // Each chip of 300 pixels shrinks to 75, so the ground is 2250 pixels on a side. At four
        // bytes a pixel the buffer and the texture take about 20 MB each; at full size it would be
        // sixteen times that.
        constexpr int kScale = 4, kChip = 300, kSide = 9000 / kScale;
        std::vector<uint32_t> pixels(size_t(kSide) * kSide);
        const TPalette& pal = Images.Palette();
        for (int cx = 0; cx < 30; ++cx)
            for (int cy = 0; cy < 30; ++cy) {
                // The tile map is stored column by column: the chip at column 2, row 5 is entry 2
                // * 30 + 5 = 65. Swapping cx and cy would mirror the map along its diagonal. With
                // no tile map chip 0 is used throughout.
                const int chip = tileMap ? tileMap[cx * 30 + cy] : 0;
                if (chip >= map.PatternCount()) continue;
                const TRect r = map.PatternRect(chip);
                ptrdiff_t pitch = 0;
                const uint8_t* top = map.Picture.Region(r, pitch);   // one chip decoded at a time
                for (int y = 0; y < kChip / kScale; ++y) {
                    // Takes one pixel of each 4 by 4 block with no averaging. The last column, x =
                    // 74, reads source pixel 296, so the reading stays inside the 300-pixel chip.
                    const uint8_t* line = top + y * kScale * pitch;
                    for (int x = 0; x < kChip / kScale; ++x) {
                        const TPaletteEntry& e = pal.Entries[line[x * kScale]];
                        // The target row is the chip's row times 75 plus y, and the column
                        // likewise. For column 2, row 5 the first pixel lands at 375 * 2250 + 150
                        // = 843900.
                        pixels[size_t(cy * kChip / kScale + y) * kSide + size_t(cx * kChip / kScale + x)] =
                            uint32_t(e.R) | uint32_t(e.G) << 8 | uint32_t(e.B) << 16 | 0xFF000000u;
                    }
                }
            }
        GroundTexture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
        if (GroundTexture) SDL_UpdateTexture(GroundTexture, nullptr, pixels.data(), kSide * 4);
    }

    SDL_Renderer* Renderer;
    TImageList Images;
    SDL_Texture* GroundTexture = nullptr;
    // Mutable because Chip and Unit are const but fill these maps as they are asked for pictures.
    mutable std::map<int, SDL_Texture*> Chips;
    mutable std::map<std::string, TUnitSheet> Units;
};

class TEditorApp {
public:
    TEditorApp(const std::string& gameDir, const std::string& programDir, const std::string& file, std::string commands,
               const TTranslation& language);
    ~TEditorApp();
    int Run();

private:
    void Frame();
    void MenuBar();
    void PalettePanel();
    void MissionPanel();
    void PropertiesPanel();
    void ProblemsPanel();
    void MapView();
    void Dialogs();
    void RunCommands();
    void WriteDrawnTexts() const;
    void Open(const std::string& path);
    void Save(const std::string& path, bool confirmed = false);
    // Holds one message. Saying a second one before Dialogs has opened the notice replaces the
    // first, so messages that belong together have to be joined by the caller, as Save does.
    void Say(const std::string& text) { Notice = text; OpenNotice = true; }
    // A message of the editor's in the author's language (UTF-8), its pieces filled in as they are.
    std::string Said(const char* utf8Template, const std::vector<std::string>& pieces = {}) const
    {
        // The template goes through the translation as CP932 and comes back as UTF-8. The pieces
        // are put in after that, so a file name or an error text is neither looked up nor
        // converted.
        return FillTemplate(Cp932ToUtf8(Language.Shown(Utf8ToCp932(utf8Template))), pieces);
    }
    std::string SaidError(const std::exception& e) const
    {
        // The game's own errors carry CP932 text that the translation knows; other exceptions are
        // passed on as they are, since converting them from CP932 would garble text in another
        // encoding.
        return dynamic_cast<const EGameError*>(&e) ? Cp932ToUtf8(Language.ShownError(e)) : e.what();
    }
    void CheckNow();
    void TestFlight(std::optional<TPoint> from);
    void PictureCombo();
    void PreviewWindow();
    void PreviewPicture();
    void UploadPreview();
    void DragLabel(int number, int x, int y);
    void MapMenu();
    void Autosave();
    bool Pointed(const std::string& section) const
    {
        return std::find(Selection.begin(), Selection.end(), section) != Selection.end();
    }
    std::string FieldText(const std::string& section, const std::string& key, const std::string& def = "") const
    {
        // The default stands in for a key that is absent. A key that is present with an empty
        // value yields the empty string.
        return Model->Document().Get(section, key).value_or(def);
    }
    // A text box of a key; width 0: the panel's, made room for the label.
    void Field(const char* label, const std::string& section, const std::string& key, bool number = false, float width = 0);

    std::string GameDir;               // img.dat, mapimg.dat, the missions (UTF-8)
    std::string ProgramDir;            // where the game's program is (UTF-8)
    SDL_Window* Window = nullptr;
    SDL_Renderer* Renderer = nullptr;
    // A second copy of the context the model was built with, kept so the destructor can hand it to
    // FinishBuild.
    TBuildContext BuildContext;
    std::unique_ptr<TEditorModel> Model;
    std::unique_ptr<TSdlPictures> Pictures;
    std::vector<TPlace> Places;
    std::vector<uint8_t> TileMap;
    std::vector<std::string> BriefingPictures;   // the pictures a mission may name (English twins aside)
    TImageList BriefingList;                     // mapimg.dat
    TTextRenderer LabelText;                     // the game's font, as the briefing writes labels
    TTranslation PreviewLanguage;
    std::unique_ptr<TBriefingPreview> Preview;
    SDL_Texture* PreviewTexture = nullptr;
    int PreviewTextureWidth = 0, PreviewTextureHeight = 0;
    // Starts at 0, as the preview's own count does. The first painting makes that count 1, and the
    // difference is what triggers the first upload.
    uint64_t UploadedPaint = 0;                  // the preview's painting the texture shows
    bool ShowPreview = false, PreviewFocused = false, PreviewDouble = true, PreviewPlaced = false;
    int PreviewLabel = 0;                        // the label chosen on the preview (0 for none)
    // True between the press on a label and the release, the span in which a Model->Begin is
    // waiting for its Commit. Frame ends it.
    bool LabelDragging = false;
    TPoint LabelDragStart;                       // where the dragged label stood
    ImVec2 LabelDragMouse{0, 0};
    int LabelMenuAt = 0;                         // the label under the preview's context menu
    TPoint LabelMenuPoint;
    bool PickingFlight = false;                  // the next click on the map starts a test flight there
    TPoint MapMenuPoint;                         // where the map's context menu was opened
    std::optional<TPoint> LastFlightFrom;
    std::optional<ImVec2> Pointer;               // where the last motion event put the mouse, while it is in the window
    TCamera Camera;
    bool CameraPlaced = false;
    std::vector<std::string> Selection;
    int SelectedPoint = -1;
    std::string Tool;                      // a kind to place, "TRIGGER", "SPAWNER:<kind>", or ""
    std::vector<std::string> Clipboard;
    bool Dragging = false;
    ImVec2 DragFrom{0, 0};
    int DragMapX = 0, DragMapY = 0;
    // Where each dragged item stood when the button went down. Positions are worked out from these
    // and the total mouse movement, so rounding or a limit in one frame does not add up over the
    // next ones.
    std::map<std::string, std::pair<int, int>> DragStart;
    int ProblemLine = 0;
    // A reference to the translation that main owns, which therefore has to outlive this object.
    // It is declared before Ui because members are initialised in order of declaration and Ui is
    // built from it.
    const TTranslation& Language;
    TEditorTexts Ui{Language};
    std::string Notice;
    bool OpenNotice = false;
    std::string PathInput;
    bool OpenDialog = false, SaveDialog = false, OverwriteAsk = false;
    std::string PendingSave;
    std::vector<TCheckRun> CheckRuns;
    // Guards CheckRuns and CheckError between the two threads: while it is true they belong to the
    // check's thread, and while it is false to the window. Reading or clearing them without
    // testing it first would be a data race.
    std::atomic<bool> Checking{false};
    std::thread CheckThread;
    std::string CheckError;
    Uint32 LastAutosave = 0;
    std::string Commands;
    std::string TextsPath;             // where "texts" writes what the window draws
    int TextsFrames = 0;               // frames to draw first (a new window shows from its second)
    bool Quit = false;
    std::string AutosaveOffer;
};

// Brings things up in the order they depend on each other: SDL, window, renderer, ImGui and its
// font, game data, model, and last the file to open. Without SDL, a window or a renderer it
// throws; missing archives are reported in a notice and the editor still starts.
TEditorApp::TEditorApp(const std::string& gameDir, const std::string& programDir, const std::string& file,
                       std::string commands, const TTranslation& language)
    : GameDir(gameDir), ProgramDir(programDir), Language(language), Commands(std::move(commands))
{
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) throw std::runtime_error(std::string("SDL_Init: ") + SDL_GetError());
    Window = SDL_CreateWindow(Ui(kTitle), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 800,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!Window) throw std::runtime_error(std::string("SDL_CreateWindow: ") + SDL_GetError());
    Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Falls back to SDL's software renderer when no accelerated one can be made, for example on a
    // machine without usable graphics drivers.
    if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
    if (!Renderer) throw std::runtime_error(std::string("SDL_CreateRenderer: ") + SDL_GetError());

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Without a file name ImGui neither reads nor writes its settings file, so each start uses the
    // layout given in the code, including the preview's first position.
    io.IniFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui_ImplSDL2_InitForSDLRenderer(Window);
    ImGui_ImplSDLRenderer_Init(Renderer);
    // Japanese texts and the route marks need their glyphs.
    static ImVector<ImWchar> ranges;
    // The ranges vector is static because the font atlas keeps the pointer to it until the atlas
    // is built, which happens after this constructor has returned. A local vector would be gone by
    // then.
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(io.Fonts->GetGlyphRangesJapanese());
    builder.AddText("↺✖✉✸■≤→←↑↓★①②③Ⅱ〜～");   // glyphs to have: not shown
    for (const char* name : kPaletteNames) builder.AddText(name);
    builder.BuildRanges(&ranges);
    // Has to be set before the atlas is built, because the builder set here is the one that turns
    // the font file into glyphs.
    io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    ImFontConfig config;
    config.OversampleH = config.OversampleV = 1;
    std::string font;
    try {
        // This renderer exists just to find the font's file. If the search throws, the name stays
        // empty and the test below falls back to ImGui's built-in font.
        TTextRenderer text;
        font = text.FontFileFor(Utf8ToCp932("ＭＳ Ｐゴシック"));   // a font name: not shown
    } catch (const std::exception&) {
    }
    // The order of the test matters: the file is not tried with an empty name, and a font that
    // fails to load also ends at the default font, so the atlas has at least one.
    if (font.empty() || !io.Fonts->AddFontFromFileTTF(font.c_str(), kFontPixels, &config, ranges.Data))
        io.Fonts->AddFontDefault();
    ImGui::StyleColorsDark();

    // The region's ground (the tile map of 1.mis), the briefing pictures, the place names.
    TileMap.assign(900, 0);
    {
        auto record = std::make_unique<MissionRecord>();
        if (LoadMission(Utf8ToCp932(gameDir + "/1.mis"), *record, nullptr))
            std::copy(record->TileMap, record->TileMap + 900, TileMap.begin());
    }
    std::set<std::string> pictureNames;
    // A missing mapimg.dat must not keep the author from editing, so the error becomes a notice
    // and the list of pictures stays as far as it got.
    try {
        BriefingList.LoadFromFile(Utf8ToCp932(gameDir + "/mapimg.dat"));
        for (int i = 0; i < BriefingList.Count(); ++i) pictureNames.insert(BriefingList.Item(i).Name);
        // An English twin is shown in its place to English players: it is not a mission's own choice.
        const std::string twin = kEnglishTwin;
        // A name is left out when it is longer than the twin's ending, ends with it, and the name
        // without the ending is in the archive too. If the base picture is absent, the twin stays
        // in the list. pictureNames itself keeps both, since the build context is prepared from
        // the full set.
        for (const std::string& name : pictureNames)
            if (name.size() <= twin.size() || name.compare(name.size() - twin.size(), twin.size(), twin) != 0 ||
                !pictureNames.count(name.substr(0, name.size() - twin.size())))
                BriefingPictures.push_back(name);
    } catch (const std::exception& e) {
        Say("mapimg.dat: " + SaidError(e));
    }
    LabelText.SetFontLocator(std::make_unique<TDesktopFonts>(programDir));
    // Used once the game's font has failed. It measures in the editor's font and rounds to the
    // nearest whole pixel: 12.4 becomes 12 and 12.6 becomes 13. CalcTextSize needs a current font,
    // so it must not be called before the first ImGui frame.
    Preview = std::make_unique<TBriefingPreview>(BriefingList, LabelText, [](const std::string& cp932) {
        const ImVec2 size = ImGui::CalcTextSize(Cp932ToUtf8(cp932).c_str());
        return TPoint{int32_t(size.x + 0.5f), int32_t(size.y + 0.5f)};
    });
    TBuildContext context = PrepareBuildFrom(TileMap, pictureNames);
    BuildContext = context;
    Model = std::make_unique<TEditorModel>(context);
    try {
        // If img.dat cannot be loaded Pictures stays null, and MapView then draws with a source
        // that returns empty images.
        Pictures = std::make_unique<TSdlPictures>(Renderer, gameDir, TileMap.data());
    } catch (const std::exception& e) {
        Say("img.dat: " + SaidError(e));
    }
    // The first file that exists wins: one beside the game's data, or the one in data/map two
    // folders above it. With neither, Places stays empty.
    for (const fs::path& p : {FromU8(gameDir) / "places.txt", FromU8(gameDir) / ".." / ".." / "data" / "map" / "places.txt"})
        if (fs::exists(p)) {
            Places = ReadPlaces(ReadText(p));
            break;
        }
    // Comes after everything else because Open uses the model, the window's title and the notice.
    if (!file.empty()) Open(file);
    LastAutosave = SDL_GetTicks();
}

// Undoes the constructor roughly in reverse. The order is part of the contract: thread, build
// context, textures, ImGui's back ends, renderer, window, SDL.
TEditorApp::~TEditorApp()
{
    // The check's thread writes members of this object, so it has to end before they go. Closing
    // the editor during a check waits for it here; destroying a thread that is still joinable
    // would end the program.
    if (CheckThread.joinable()) CheckThread.join();
    if (Model) FinishBuild(BuildContext);
    // Textures go before the renderer they were made with, and the preview's texture follows for
    // the same reason.
    Pictures.reset();
    if (PreviewTexture) SDL_DestroyTexture(PreviewTexture);
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    if (Renderer) SDL_DestroyRenderer(Renderer);
    if (Window) SDL_DestroyWindow(Window);
    SDL_Quit();
}

// On failure the selection, the title and any autosave offer stay as they were. On success a
// message may still come back; it lists what the mission file held that a script cannot express.
void TEditorApp::Open(const std::string& path)
{
    std::string message;
    if (!Model->Open(path, message)) {
        Say(Said("開けません: %1", {message}));
        return;
    }
    Selection.clear();
    // The old selection names sections of the previous document, and a point number is an index
    // into one of its routes, so both are dropped.
    SelectedPoint = -1;
    if (!message.empty()) Say(Said("ミッションファイルをスクリプトにしました。スクリプトで書けないもの:\n%1", {message}));
    // A crash-safe copy newer than the file is offered back.
    const std::string autosave = TEditorModel::AutosavePath(Model->Path());
    // The error_code forms are used so that an unreadable path gives "no" and not an exception.
    // The copy is offered when the file itself is gone or when the copy is strictly newer; equal
    // times count as saved.
    std::error_code ec;
    if (fs::exists(FromU8(autosave), ec) &&
        (!fs::exists(FromU8(Model->Path()), ec) || fs::last_write_time(FromU8(autosave), ec) > fs::last_write_time(FromU8(Model->Path()), ec)))
        AutosaveOffer = autosave;
    SDL_SetWindowTitle(Window, (std::string(Ui(kTitle)) + " - " + Model->Path()).c_str());
}

// Saves in one or two rounds. An unconfirmed save over the open file that has changed on disk
// stores the path and returns; the dialog's button then calls again with confirmed set. Saving
// under another path skips that question.
void TEditorApp::Save(const std::string& path, bool confirmed)
{
    if (!confirmed && path == Model->Path() && Model->ChangedOnDisk()) {
        PendingSave = path;
        OverwriteAsk = true;
        return;
    }
    std::string message;
    if (!Model->Save(path, message)) {
        Say(Said("保存できません: %1\n編集中の内容はそのまま残っています。別の場所に保存してください。", {message}));
        return;
    }
    // A message that comes back from a successful save takes the place of the plain "saved" text,
    // so the author sees what the model had to report.
    std::string said = message.empty() ? Said("保存しました: %1", {path}) : message;
    if (Model->Mission().UsesBuilderSections)
        said += Said("\n\nこのスクリプトはミッションビルダーだけが読む項目を使っています。ゲームのスクリプト読みこみはそれを無視するので、配るときは一緒に書き出した .mis を配ってください。");
    Say(said);
    SDL_SetWindowTitle(Window, (std::string(Ui(kTitle)) + " - " + Model->Path()).c_str());
}

// Run calls this after each frame. It does nothing while there is no unsaved change or less than a
// minute has passed. Unsigned subtraction keeps the interval right even when SDL's 32-bit tick
// count wraps.
void TEditorApp::Autosave()
{
    if (!Model->Modified() || SDL_GetTicks() - LastAutosave < kAutosaveMs) return;
    // Set before the writing, so a failed write is tried again after another minute and not on the
    // next frame.
    LastAutosave = SDL_GetTicks();
    std::string target = Model->Path();
    // A mission without a file yet goes to the user's own folder. SDL's path already ends with a
    // separator, so the name is simply appended, and the string has to be given back with
    // SDL_free. If SDL has no such folder the current one is used.
    if (target.empty()) {
        const char* base = SDL_GetPrefPath("movrak", "movrak-edit");
        target = std::string(base ? base : "./") + "untitled.msr";
        if (base) SDL_free(const_cast<char*>(base));
    }
    std::string error;
    Model->WriteAutosave(target, error);
}

// Starts the check on its own thread. It refuses while one is running, because the results are
// shared, and while the mission has problems.
void TEditorApp::CheckNow()
{
    if (Checking || !Model->Problems().empty()) return;
    // A finished thread still counts as joinable, and assigning a new one over it would end the
    // program. The join returns quickly here, since Checking was found false.
    if (CheckThread.joinable()) CheckThread.join();
    Checking = true;
    CheckRuns.clear();
    CheckError.clear();
    // The thread gets a copy of the record as it is now, so the author can go on editing during
    // the check. The result describes this copy and not any later change.
    auto record = std::make_shared<MissionRecord>(Model->Record());
    CheckThread = std::thread([this, record] {
        std::string error;
        std::vector<TCheckRun> runs = CheckMission(*record, GameDir, error);
        // The results are written first and Checking is cleared last. The atomic store publishes
        // the writes before it, so a window that sees false also sees complete results.
        CheckRuns = std::move(runs);
        CheckError = error;
        Checking = false;
    });
}

// Starts the game on a scratch copy of the mission, so a flight from another point changes nothing
// of the mission itself. The copy lives in the user's own folder, where no other user can plant a
// file under its name.
void TEditorApp::TestFlight(std::optional<TPoint> from)
{
    // The menu's F6 and F7 items are not greyed out for a mission with problems, so the refusal
    // has to be here, with a notice.
    if (!Model->Problems().empty()) {
        Say(Said("問題を直してから試験飛行してください。"));
        return;
    }
    char* base = SDL_GetPrefPath("movrak", "movrak-edit");
    if (!base) {
        Say(Said("試験飛行用のフォルダを作れません: %1", {SDL_GetError()}));
        return;
    }
    // The same name is used for each flight, so a new flight replaces the previous scratch copy.
    // SDL's folder ends with a separator.
    const std::string flight = std::string(base) + kFlightFile;
    SDL_free(base);
    std::string error;
    if (!Model->WriteTestFlight(flight, from, error)) {
        Say(Said("試験飛行を始められません: %1", {error}));
        return;
    }
    // An empty value, for a flight from the mission's own start, also clears the mark of an
    // earlier flight on the map. It is stored before the start is tried, so the mark appears even
    // if the game cannot be launched.
    LastFlightFrom = from;
    // The game and the mission as two arguments: no shell ever sees them (".exe" is added on Windows).
    const std::string game = U8(FromU8(ProgramDir) / "movrak");
    TSdlShell shell;
    if (!shell.StartProgram(FileNameForGame(game), {FileNameForGame(flight)})) Say(Said("ゲームを起動できません: %1", {game}));
}

// Shows one key of the script as a text box. The value is read from the document each frame and
// written back when an edit is finished, so an undo or a drag on the map shows up here without
// extra work.
void TEditorApp::Field(const char* label, const std::string& section, const std::string& key, bool number, float width)
{
    std::string value = FieldText(section, key);
    // Several sections have boxes labelled "X" or "Y". Section and key together make the ImGui
    // identity unique, which also allows the fixed label "##above" below.
    ImGui::PushID((section + key).c_str());
    // A label longer than the room beside the box narrows the box, down to kFieldNarrowest; one
    // longer still stands on its own lines above a box as wide as the panel.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float avail = ImGui::GetContentRegionAvail().x;
    // The text after "##" is not counted. With 280 pixels available and a usual box of 182, a
    // label needing 150 does not fit in the 98 left: the box shrinks to 130. A label needing 220
    // would leave 60, under the least width of 80, so it goes above the box.
    const float need = ImGui::CalcTextSize(label, nullptr, true).x + style.ItemInnerSpacing.x;
    if (width > 0) {
        ImGui::SetNextItemWidth(width);
    } else if (need > avail - ImGui::CalcItemWidth()) {
        if (avail - need >= kFieldNarrowest) {
            ImGui::SetNextItemWidth(avail - need);
        } else {
            const std::string_view whole(label);
            ImGui::PushTextWrapPos(0);
            // Without "##" in the label find returns npos, and min turns that into the label's
            // full length.
            ImGui::TextUnformatted(label, label + std::min(whole.find("##"), whole.size()));
            ImGui::PopTextWrapPos();
            ImGui::SetNextItemWidth(avail);
            label = "##above";
        }
    }
    const bool changed = number ? ImGui::InputText(label, &value, ImGuiInputTextFlags_CharsDecimal | ImGuiInputTextFlags_EnterReturnsTrue)
                                : ImGui::InputText(label, &value, ImGuiInputTextFlags_EnterReturnsTrue);
    // Enter stores the text, and so does leaving the box after an edit; without the second test a
    // click elsewhere would throw the typed text away. Nothing is stored for each letter typed.
    if (changed || (ImGui::IsItemDeactivatedAfterEdit())) Model->SetValue(section, key, value);
    ImGui::PopID();
}

void TEditorApp::MenuBar()
{
    if (!ImGui::BeginMainMenuBar()) return;
    if (ImGui::BeginMenu(Ui.Id("ファイル"))) {
        if (ImGui::MenuItem(Ui("新規"))) {
            Model->New();
            Selection.clear();
        }
        // The key names are just drawn by ImGui. The keys themselves are handled in Frame, so a
        // changed shortcut has to be changed in both places.
        if (ImGui::MenuItem(Ui("開く..."), "Ctrl+O")) {
            PathInput = Model->Path();
            // Sets a flag and does not open the popup here: ImGui forms a popup's identity from
            // the window it is opened in, and Dialogs both opens and draws it at one level.
            OpenDialog = true;
        }
        if (ImGui::MenuItem(Ui("保存"), "Ctrl+S", false, !Model->Path().empty())) Save(Model->Path());
        if (ImGui::MenuItem(Ui("名前を付けて保存..."))) {
            PathInput = Model->Path();
            SaveDialog = true;
        }
        ImGui::Separator();
        if (ImGui::MenuItem(Ui("終了"))) Quit = true;
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu(Ui.Id("編集"))) {
        if (ImGui::MenuItem(Ui("元に戻す"), "Ctrl+Z", false, Model->CanUndo())) Model->Undo();
        if (ImGui::MenuItem(Ui("やり直し"), "Ctrl+Y", false, Model->CanRedo())) Model->Redo();
        ImGui::Separator();
        // The clipboard holds section names, not contents. Pasting therefore copies the units as
        // they are at that moment, including changes made since the copy.
        if (ImGui::MenuItem(Ui("コピー"), "Ctrl+C", false, !Selection.empty())) Clipboard = Selection;
        // The copies are shifted by 150 map units both ways so they do not hide the originals, and
        // they become the selection, ready to be dragged.
        if (ImGui::MenuItem(Ui("貼り付け"), "Ctrl+V", false, !Clipboard.empty())) Selection = Model->Duplicate(Clipboard, 150, 150);
        if (ImGui::MenuItem(Ui("削除"), "Delete", false, !Selection.empty())) {
            Model->Delete(Selection);
            Selection.clear();
        }
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu(Ui.Id("ミッション"))) {
        if (ImGui::MenuItem(Ui("チェック (自動操縦で飛ぶ)"), "F5", false, !Checking && Model->Problems().empty())) CheckNow();
        if (ImGui::MenuItem(Ui("試験飛行 (出撃地点から)"), "F6")) TestFlight(std::nullopt);
        if (ImGui::MenuItem(Ui("試験飛行 (地図でクリックした地点から)..."), "F7")) {
            PickingFlight = true;
            // A kind waiting to be placed is dropped, so the next click on the map has one
            // meaning.
            Tool.clear();
        }
        ImGui::Separator();
        ImGui::MenuItem(Ui("説明図とラベル"), "F8", &ShowPreview);
        ImGui::EndMenu();
    }
    ImGui::EndMainMenuBar();
}

void TEditorApp::PalettePanel()
{
    ImGui::TextUnformatted(Ui("配置する (クリックで地図に置く)"));
    // Choosing the kind that is already chosen clears Tool, which is how placing is called off.
    // Tool holds the script's keyword, not the name on screen.
    for (size_t i = 0; i < std::size(kPalette); ++i)
        if (ImGui::Selectable(Ui(kPaletteNames[i]), Tool == kPalette[i])) Tool = Tool == kPalette[i] ? "" : kPalette[i];
    if (ImGui::Selectable(Ui("イベントトリガー (範囲とメッセージ)"), Tool == "TRIGGER")) Tool = Tool == "TRIGGER" ? "" : "TRIGGER";
    // MapView recognises this prefix and passes what follows its 8 characters to AddSpawner as the
    // kind, so the prefix has to be the same in both places.
    if (ImGui::Selectable(Ui("増援 (スピットファイア)"), Tool == "SPAWNER:SPITFIRE"))
        Tool = Tool == "SPAWNER:SPITFIRE" ? "" : "SPAWNER:SPITFIRE";
    ImGui::Separator();
    ImGui::TextWrapped("%s", Ui("左ドラッグで移動、右ドラッグでスクロール、ホイールで拡大縮小。Ctrl+クリックで選択中の部隊に経路点を追加。Q/E で砲の向きを回す。Shift+クリックで複数選択。"));
}

void TEditorApp::MissionPanel()
{
    if (!ImGui::CollapsingHeader(Ui.Id("ミッション"), ImGuiTreeNodeFlags_DefaultOpen)) return;
    static const std::pair<const char*, const char*> kTexts[] = {
        {"名前", "MAPNAME"}, {"説明1", "DESC"}, {"説明2", "DESC2"}, {"説明3", "DESC3"}, {"任務", "ORDER"},
        {"敵情", "SITUATION"}, {"成功条件", "CONDITION_WIN"}, {"失敗条件", "CONDITION_DEFEAT"}, {"搭乗機", "AIRCRAFT"},
        {"作成者", "BY"}};
    for (const auto& [label, key] : kTexts) Field(Ui(label), "GENERAL", key);
    Field(Ui("出撃 X"), "GENERAL", "START_X", true);
    Field(Ui("出撃 Y"), "GENERAL", "START_Y", true);
    Field(Ui("弾数"), "GENERAL", "TAMA_KAZU", true);
    Field(Ui("爆弾"), "GENERAL", "BOMB_KAZU", true);
    Field(Ui("ロケット"), "GENERAL", "ROCKET_KAZU", true);
    if (ImGui::TreeNode(Ui.Id("難易度ごとの搭載量"))) {
        // Builds nine keys from three weapons and three difficulties, such as TAMA_KAZU_EASY; the
        // key itself is used as the box's label.
        for (const char* w : {"TAMA_KAZU", "BOMB_KAZU", "ROCKET_KAZU"})
            for (const char* d : {"_EASY", "_NORMAL", "_REAL"}) Field((std::string(w) + d).c_str(), "LOADOUT", std::string(w) + d, true);
        ImGui::TreePop();
    }
    Field(Ui("DEFEND_MODE (1: 友軍目標全滅で失敗)"), "GENERAL", "DEFEND_MODE", true);
    Field(Ui("WIN_MODE (0: 敵目標全滅で成功)"), "WIN", "WIN_MODE", true);
    PictureCombo();
    if (ImGui::Button(ShowPreview ? Ui.Id("説明図のプレビューを閉じる") : Ui.Id("説明図のプレビューでラベルを置く..."))) ShowPreview = !ShowPreview;
    if (ImGui::TreeNode(Ui.Id("説明図のラベル (数値)"))) {
        const std::string name = Ui("ラベル");
        // The first label is kept apart from the others: its keys are in GENERAL under MAP_INFO_1,
        // while labels 2 to 10 are in LABELS as LABEL2 and so on, with _X and _Y added for the
        // place.
        Field((name + "1").c_str(), "GENERAL", "MAP_INFO_1");
        Field((name + "1 X").c_str(), "GENERAL", "MAP_INFO_1_X", true);
        Field((name + "1 Y").c_str(), "GENERAL", "MAP_INFO_1_Y", true);
        for (int i = 2; i <= 10; ++i) {
            const std::string k = "LABEL" + std::to_string(i);
            Field((name + std::to_string(i)).c_str(), "LABELS", k);
            Field((name + std::to_string(i) + " X").c_str(), "LABELS", k + "_X", true);
            Field((name + std::to_string(i) + " Y").c_str(), "LABELS", k + "_Y", true);
        }
        ImGui::TreePop();
    }
}

void TEditorApp::PictureCombo()
{
    // The current name is shown even if it is not among the pictures on offer, such as an English
    // twin or a name from an archive the author lacks. Both the mission panel and the preview
    // window call this and change the same key.
    const std::string image = FieldText("BRIEFING", "IMAGE");
    if (ImGui::BeginCombo(Ui.Id("説明図"), image.c_str())) {
        for (const std::string& name : BriefingPictures)
            if (ImGui::Selectable(name.c_str(), name == image)) Model->SetValue("BRIEFING", "IMAGE", name);
        ImGui::EndCombo();
    }
}

// The preview's picture as a texture: the part the briefing shows, in the archive's colours.
void TEditorApp::UploadPreview()
{
    // Recorded before any return below, so a missing picture or a texture that cannot be made is
    // not tried again each frame, but with the next painting.
    UploadedPaint = Preview->Paints();
    const TSurface& picture = Preview->Picture();
    const TRect shown = Preview->Shown();
    // With nothing to show the old texture is left alone; PreviewWindow shows the missing name in
    // its place and does not draw it.
    if (shown.Width() <= 0 || shown.Height() <= 0) return;
    // The texture is reused while the size stays the same, which makes a label's drag a matter of
    // replacing pixels. Another size needs a new one, as an SDL texture cannot be resized.
    if (!PreviewTexture || PreviewTextureWidth != shown.Width() || PreviewTextureHeight != shown.Height()) {
        if (PreviewTexture) SDL_DestroyTexture(PreviewTexture);
        PreviewTexture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, shown.Width(), shown.Height());
        PreviewTextureWidth = shown.Width();
        PreviewTextureHeight = shown.Height();
        if (!PreviewTexture) return;
        SDL_SetTextureScaleMode(PreviewTexture, SDL_ScaleModeNearest);   // whole pixels, as the game shows them
    }
    std::vector<uint32_t> pixels(size_t(shown.Width()) * size_t(shown.Height()));
    const TPalette& palette = Preview->Palette();
    for (int y = 0; y < shown.Height(); ++y) {
        // Skips to the shown part inside the larger painted picture: Top lines down and Left
        // pixels across. One byte is one palette index.
        const uint8_t* line = picture.Line(shown.Top + y) + shown.Left;
        for (int x = 0; x < shown.Width(); ++x) {
            const TPaletteEntry& e = palette.Entries[line[x]];
            pixels[size_t(y) * size_t(shown.Width()) + size_t(x)] = uint32_t(e.R) | uint32_t(e.G) << 8 | uint32_t(e.B) << 16 | 0xFF000000u;
        }
    }
    SDL_UpdateTexture(PreviewTexture, nullptr, pixels.data(), shown.Width() * 4);
}

// One step of a label's drag: kept where its text stays on the shown picture.
void TEditorApp::DragLabel(int number, int x, int y) { Model->MoveLabel(number, x, y, Preview->RoomFor(number)); }

// Draws the picture and handles the mouse on it. Screen positions turn into picture pixels by
// taking off the origin and dividing by the scale, and toScreen is the way back. A drag begins and
// moves here, but Frame commits it.
void TEditorApp::PreviewPicture()
{
    ImGuiIO& io = ImGui::GetIO();
    const TRect shown = Preview->Shown();
    const float scale = PreviewDouble ? 2.0f : 1.0f;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // ImGui does not accept a button of size 0, so each side is at least one pixel.
    const ImVec2 size(std::max(1.0f, shown.Width() * scale), std::max(1.0f, shown.Height() * scale));
    ImGui::InvisibleButton("picture", size, ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    auto toScreen = [&](int x, int y) { return ImVec2(origin.x + x * scale, origin.y + y * scale); };
    // Keeps frames and texts of labels that reach over the picture's edge from being drawn on the
    // controls around it.
    draw.PushClipRect(origin, ImVec2(origin.x + size.x, origin.y + size.y), true);
    if (PreviewTexture) draw.AddImage(reinterpret_cast<ImTextureID>(PreviewTexture), origin, ImVec2(origin.x + size.x, origin.y + size.y));
    for (const TBriefingPreview::TPlacedLabel& label : Preview->Labels()) {
        if (!label.Drawn) continue;
        // Without the game's font the editor writes the texts in its own, at the same places.
        if (!Preview->LabelsWritten())
            draw.AddText(nullptr, kFontPixels * scale * 0.8f, toScreen(label.Box.Left, label.Box.Top), IM_COL32_WHITE,
                         Cp932ToUtf8(label.ShownText).c_str());
        // The frame stands one picture pixel outside the text's box on each side, so its line does
        // not cover the letters.
        const ImVec2 low = toScreen(label.Box.Left - 1, label.Box.Top - 1), high = toScreen(label.Box.Right + 1, label.Box.Bottom + 1);
        if (label.Number == PreviewLabel) {
            draw.AddRect(low, high, IM_COL32(255, 220, 60, 255), 0, 0, 2.0f);
            draw.AddText(ImVec2(low.x, high.y), IM_COL32(255, 220, 60, 255), std::to_string(label.Number).c_str());
        } else {
            draw.AddRect(low, high, IM_COL32(255, 255, 255, 70));
        }
    }
    draw.PopClipRect();

    // Uses floor because plain conversion rounds toward zero: at double size a mouse one pixel
    // left of the picture gives -0.5, which must become -1 and not pixel 0.
    const int px = int(std::floor((io.MousePos.x - origin.x) / scale)), py = int(std::floor((io.MousePos.y - origin.y) / scale));
    const int under = hovered ? Preview->LabelAt(px, py) : 0;
    if (hovered && !LabelDragging) {
        if (under) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
        ImGui::SetTooltip("%d, %d", std::clamp(px, 0, shown.Width() - 1), std::clamp(py, 0, shown.Height() - 1));
    }
    // Tested before the single click, because ImGui reports the second press of a double click as
    // a click as well. A double click on a label falls through to the branch below and selects it.
    if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && !under) {
        // The room is measured from the text, since a label that does not exist yet has no box.
        // AddLabel returns the new number, or 0 when no more fit.
        const int made = Model->AddLabel(kNewLabelText, px, py, Preview->RoomForText(kNewLabelText, PreviewLanguage));
        if (made) PreviewLabel = made;
        else Say(Said("ラベルは 10 個までです。"));
    } else if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        // A click beside the labels gives 0 and so clears the choice.
        PreviewLabel = under;
        if (const TEditorLabel* label = under ? Model->FindLabel(under) : nullptr) {
            LabelDragging = true;
            LabelDragStart = {label->X, label->Y};
            LabelDragMouse = io.MousePos;
            // Opens a step that stays open for the whole drag. The matching Commit is in Frame, so
            // a drag over many frames is undone as one.
            Model->Begin();
        }
    }
    if (LabelDragging && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        // Screen distance since the press, in picture pixels and rounded to the nearest: at double
        // size a move of 5 screen pixels is 2.5 and gives 3.
        const int dx = int(std::lround((io.MousePos.x - LabelDragMouse.x) / scale));
        const int dy = int(std::lround((io.MousePos.y - LabelDragMouse.y) / scale));
        // Skips the move when the label is already there, so a click without movement leaves the
        // script as it was.
        if (const TEditorLabel* label = Model->FindLabel(PreviewLabel);
            label && (label->X != LabelDragStart.X + dx || label->Y != LabelDragStart.Y + dy))
            DragLabel(PreviewLabel, LabelDragStart.X + dx, LabelDragStart.Y + dy);
    }
    // A right release counts as a click if the mouse stayed within 4 pixels of the press.
    // Comparing squares, here with 16, saves the root.
    if (hovered && ImGui::IsMouseReleased(ImGuiMouseButton_Right) && io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Right] < kDragSlack * kDragSlack) {
        // Remembered at opening, because the mouse moves away over the menu and px, py and under
        // no longer tell which label was meant.
        LabelMenuAt = under;
        LabelMenuPoint = {px, py};
        if (under) PreviewLabel = under;
        ImGui::OpenPopup("labelmenu");
    }
    if (ImGui::BeginPopup("labelmenu")) {
        if (ImGui::MenuItem(Ui("ここにラベルを追加"))) {
            const int made = Model->AddLabel(kNewLabelText, LabelMenuPoint.X, LabelMenuPoint.Y,
                                             Preview->RoomForText(kNewLabelText, PreviewLanguage));
            if (made) PreviewLabel = made;
            else Say(Said("ラベルは 10 個までです。"));
        }
        if (LabelMenuAt && ImGui::MenuItem(Said("ラベル %1 を削除", {std::to_string(LabelMenuAt)}).c_str(), "Delete")) {
            Model->RemoveLabel(LabelMenuAt);
            PreviewLabel = 0;
        }
        ImGui::EndPopup();
    }
}

void TEditorApp::PreviewWindow()
{
    // Cleared before any early return. Otherwise a preview closed while it had the focus would go
    // on keeping Delete and the arrow keys from the map.
    PreviewFocused = false;
    if (!ShowPreview) return;
    Preview->Update(*Model, PreviewLanguage);
    // Compares the counts and does not use Update's answer, because the "label" command calls
    // Update too. A painting made there would otherwise not reach the texture.
    if (Preview->Paints() != UploadedPaint) UploadPreview();
    const ImGuiViewport* view = ImGui::GetMainViewport();
    // Decided once, at the first showing; after that the author's own choice in the check box
    // stands.
    if (!PreviewPlaced) {
        // Doubled where the window has the height for it; over the map, at its top.
        PreviewDouble = view->WorkSize.y >= kPreviewDoubleHeight;
        PreviewPlaced = true;
    }
    ImGui::SetNextWindowPos(ImVec2(view->WorkPos.x + 310, view->WorkPos.y + 2), ImGuiCond_FirstUseEver);
    // Begin returns false when the window is folded up, and ImGui still wants its End.
    if (!ImGui::Begin(Ui.Id("説明図とラベル"), &ShowPreview, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::End();
        return;
    }
    PreviewFocused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    ImGui::SetNextItemWidth(150);
    PictureCombo();
    ImGui::SameLine();
    ImGui::Checkbox(Ui.Id("2 倍"), &PreviewDouble);
    ImGui::SameLine();
    // The preview has a language of its own, apart from the editor's, so the author can see the
    // English briefing while the menus stay as they are. A change shows from the next frame,
    // because Update has already run in this one.
    bool english = PreviewLanguage.Language() == "en";
    if (ImGui::Checkbox(Ui.Id("英語版"), &english)) PreviewLanguage.SetLanguage(english ? "en" : "ja");
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", Ui("英語で遊ぶ人が見る説明図 (英語版の絵と、訳のあるラベルは訳)"));
    if (!Preview->Missing().empty()) {
        ImGui::TextColored(ImVec4(1, 0.5f, 0.5f, 1), Ui("説明図 '%s' が mapimg.dat にありません。"), Preview->Missing().c_str());
    } else {
        PreviewPicture();
        if (!Preview->LabelsWritten()) ImGui::TextWrapped("%s", Ui("ゲームのフォントが見つからないので、ラベルはエディタの文字で描いています。"));
    }
    // An undo or a deletion may have taken the chosen label away. Clearing the number here keeps
    // the fields below from editing keys of a label that is gone.
    if (PreviewLabel && !Model->FindLabel(PreviewLabel)) PreviewLabel = 0;
    // The chosen label's text and place in one line, then adding and the hint.
    if (PreviewLabel) {
        const TLabelKeys keys = LabelKeys(PreviewLabel);
        ImGui::AlignTextToFramePadding();
        ImGui::Text(Ui("ラベル %d"), PreviewLabel);
        // Shows which section and key the box writes to, since the first label's keys are named
        // differently from the others'.
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("[%s] %s", keys.Section.c_str(), keys.Text.c_str());
        ImGui::SameLine();
        Field("##text", keys.Section, keys.Text, false, PreviewDouble ? 220.0f : 120.0f);
        ImGui::SameLine();
        Field("X", keys.Section, keys.X, true, 48);
        ImGui::SameLine();
        Field("Y", keys.Section, keys.Y, true, 48);
        ImGui::SameLine();
        if (ImGui::Button(Ui.Id("削除"))) {
            Model->RemoveLabel(PreviewLabel);
            PreviewLabel = 0;
        }
        for (const TBriefingPreview::TPlacedLabel& label : Preview->Labels())
            if (label.Number == PreviewLabel && !label.Drawn)
                ImGui::TextColored(ImVec4(1, 0.8f, 0.4f, 1), "%s", Ui("このラベルはゲームでは表示されません (文字が NIL)。"));
    } else {
        ImGui::AlignTextToFramePadding();
        ImGui::TextDisabled("%s", Ui("ラベルを選ぶと、ここで文字と位置を直せます。"));
    }
    if (ImGui::Button(Ui.Id("ラベルを追加"))) {
        // A new label goes to the middle of the shown part, and the room passed along lets the
        // model keep its text on the picture.
        const TRect shown = Preview->Shown();
        const int made = Model->AddLabel(kNewLabelText, shown.Width() / 2, shown.Height() / 2,
                                         Preview->RoomForText(kNewLabelText, PreviewLanguage));
        if (made) PreviewLabel = made;
        else Say(Said("ラベルは 10 個までです。"));
    }
    ImGui::SameLine();
    // The hint wraps at the picture's width, so the window is as wide as the picture.
    ImGui::PushTextWrapPos(ImGui::GetCursorStartPos().x + std::max(300.0f, Preview->Shown().Width() * (PreviewDouble ? 2.0f : 1.0f)));
    ImGui::TextDisabled("%s", Ui("ドラッグで移動、ダブルクリックで追加、Delete で削除、矢印キーで1ドットずつ。右クリックでも追加と削除。"));
    ImGui::PopTextWrapPos();
    // These keys belong to the preview while it has the focus and no text box is being typed in.
    // During a drag they are ignored, because the drag works out its positions from where the
    // label stood at the press.
    if (PreviewFocused && !ImGui::GetIO().WantTextInput && PreviewLabel && !LabelDragging) {
        if (Pressed(SDL_SCANCODE_DELETE)) {
            Model->RemoveLabel(PreviewLabel);
            PreviewLabel = 0;
        } else if (const TEditorLabel* label = Model->FindLabel(PreviewLabel)) {
            for (const auto& [key, dx, dy] : {std::tuple{SDL_SCANCODE_LEFT, -1, 0}, std::tuple{SDL_SCANCODE_RIGHT, 1, 0},
                                              std::tuple{SDL_SCANCODE_UP, 0, -1}, std::tuple{SDL_SCANCODE_DOWN, 0, 1}})
                if (Pressed(key)) {
                    // One pixel through the same path as a mouse drag, with the same limits. The
                    // loop stops after one move, so the label pointer is not read again once the
                    // model has changed.
                    DragLabel(PreviewLabel, label->X + dx, label->Y + dy);
                    break;
                }
        }
    }
    ImGui::End();
}

// Shows the fields of the single selected thing: the player's start, a trigger, a unit or a
// spawner. Edits go through the model as script values, and item is looked up anew each frame.
void TEditorApp::PropertiesPanel()
{
    if (Selection.size() != 1) {
        ImGui::TextWrapped(Selection.empty() ? Ui("部隊を選ぶとここで編集できます。") : Ui("%zu 個を選択中"), Selection.size());
        return;
    }
    const std::string section = Selection[0];
    // GENERAL stands for the player's start. It can be picked and dragged on the map like a unit,
    // yet it has no kind and no route.
    if (section == "GENERAL") {
        ImGui::TextUnformatted(Ui("自機の出撃地点"));
        Field("X", "GENERAL", "START_X", true);
        Field("Y", "GENERAL", "START_Y", true);
        return;
    }
    const TEditorItem* item = Model->Find(section);
    // The selected name may have no item, for example after an undo or a "select" command with an
    // unknown name.
    if (!item) return;
    ImGui::Text("[%s]", section.c_str());
    if (item->Kind == TEditorItem::Trigger) {
        Field("X", section, "X", true);
        Field("Y", section, "Y", true);
        Field(Ui("幅"), section, "WIDTH", true);
        Field(Ui("高さ"), section, "HEIGHT", true);
        Field(Ui("メッセージ"), section, "MESSAGE");
        return;
    }
    // A spawner keeps the kind it sends out under a key of its own, so the choice below has to
    // write to that one.
    const std::string kindKey = item->Kind == TEditorItem::Spawner ? "SPAWN_KIND" : "KIND";
    if (ImGui::BeginCombo(Ui.Id("種類"), item->Keyword.c_str())) {
        for (size_t i = 0; i < std::size(kPalette); ++i)
            if (ImGui::Selectable(Ui(kPaletteNames[i]), item->Keyword == kPalette[i])) Model->SetValue(section, kindKey, kPalette[i]);
        ImGui::EndCombo();
    }
    // ImGui changes the local copy; the script is written when the box is clicked, as "1" or "0".
    bool goal = item->Goal;
    if (ImGui::Checkbox(Ui.Id("目標 (GOAL_WIN)"), &goal)) Model->SetValue(section, "GOAL_WIN", goal ? "1" : "0");
    bool enemy = item->Enemy;
    // Relies on the kinds from ukTruck to ukLongTent being numbered without a gap. Other kinds get
    // no box for changing sides.
    if (item->KindCode >= ukTruck && item->KindCode <= ukLongTent)
        if (ImGui::Checkbox(Ui.Id("敵 (ATTRIBUTE_ENEMY)"), &enemy)) Model->SetValue(section, "ATTRIBUTE_ENEMY", enemy ? "1" : "0");
    const bool unit = item->Kind == TEditorItem::Unit;
    // Units name their place START_X and START_Y, while spawners use X and Y, so the key depends
    // on the kind of item.
    Field("X", section, unit ? "START_X" : "X", true);
    Field("Y", section, unit ? "START_Y" : "Y", true);
    if (item->KindCode == ukTaikuMG || item->KindCode == uk155mm) {
        int facing = item->Facing;
        if (ImGui::SliderInt(Ui.Id("向き"), &facing, 0, 359)) Model->SetValue(section, "EX_VAL1", std::to_string(facing));
    }
    if (item->Kind == TEditorItem::Spawner) {
        Field(Ui("WATCH (0 友軍機 1 敵機 2 その他)"), section, "WATCH", true);
        Field("LIMIT", section, "LIMIT", true);
    }
    ImGui::Separator();
    ImGui::TextUnformatted(Ui("経路"));
    // The table edits a copy and notes what was pressed. The model is changed after the loop, so
    // the rows do not shift while they are being drawn.
    std::vector<TRoutePoint> route = item->Route;
    bool changed = false;
    int remove = -1, insert = -1;
    for (size_t i = 0; i < route.size(); ++i) {
        ImGui::PushID(int(i));
        const bool here = SelectedPoint == int(i);
        if (ImGui::Selectable(std::to_string(i + 1).c_str(), here, 0, ImVec2(24, 0))) SelectedPoint = int(i);
        ImGui::SameLine();
        ImGui::SetNextItemWidth(130);
        if (ImGui::BeginCombo("##order", Ui(RouteOrderName(route[i].Order)))) {
            for (int o = roStartOver; o <= roBlowUp; ++o)
                if (ImGui::Selectable(Ui(RouteOrderName(o)), route[i].Order == o)) {
                    route[i].Order = o;
                    changed = true;
                }
            ImGui::EndCombo();
        }
        ImGui::SameLine();
        ImGui::SetNextItemWidth(60);
        if (ImGui::InputInt("##x", &route[i].X, 0, 0, ImGuiInputTextFlags_EnterReturnsTrue)) changed = true;
        ImGui::SameLine();
        ImGui::SetNextItemWidth(60);
        if (ImGui::InputInt("##y", &route[i].Y, 0, 0, ImGuiInputTextFlags_EnterReturnsTrue)) changed = true;
        ImGui::SameLine();
        if (ImGui::SmallButton("+")) insert = int(i);
        ImGui::SameLine();
        if (ImGui::SmallButton("x")) remove = int(i);
        ImGui::PopID();
    }
    if (changed) Model->SetRoute(section, route);
    // A new point begins as a copy of the one whose "+" was pressed. On the second of three points
    // this passes index 1 with that point's values, and the author then changes the copy.
    if (insert >= 0) Model->InsertPoint(section, insert, route[size_t(insert)]);
    if (remove >= 0) Model->DeletePoint(section, remove);
    // The button goes away when the route has as many points as a script can hold. The new last
    // point lies 300 map units to the right of the item's own position, not of the route's end.
    if (route.size() < size_t(kScriptRoutePoints) && ImGui::Button(Ui.Id("経路点を追加")))
        Model->InsertPoint(section, int(route.size()), {roGo, item->X + 300, item->Y});
}

void TEditorApp::ProblemsPanel()
{
    const auto& problems = Model->Problems();
    if (problems.empty()) {
        ImGui::TextColored(ImVec4(0.5f, 1, 0.5f, 1), "%s", Ui("問題はありません。"));
    } else {
        ImGui::TextColored(ImVec4(1, 0.5f, 0.5f, 1), Ui("問題 %zu 件 (クリックで該当箇所を選択)"), problems.size());
        for (size_t i = 0; i < problems.size(); ++i) {
            const TBuildProblem& p = problems[i];
            // The reason comes from the build as CP932 and is converted before it joins the UTF-8
            // text.
            const std::string text = Said("%1 行目: %2", {std::to_string(p.Line), Cp932ToUtf8(p.Reason)});
            // Two problems may read the same, and the index after "##" keeps their rows apart for
            // ImGui without being shown.
            if (ImGui::Selectable((text + "##" + std::to_string(i)).c_str(), ProblemLine == p.Line)) {
                ProblemLine = p.Line;
                const auto& lines = Model->Document().Lines();
                // Problem lines count from 1, the document's lines from 0. A problem without a
                // line, or with one past the end, is marked but selects nothing.
                if (p.Line > 0 && size_t(p.Line) <= lines.size()) {
                    const std::string section = lines[size_t(p.Line - 1)].Section;
                    if (const TEditorItem* item = Model->Find(section)) {
                        // The item is selected and brought to the middle of the map; the zoom
                        // stays as it is.
                        Selection = {section};
                        Camera.CenterX = item->X;
                        Camera.CenterY = item->Y;
                    }
                }
            }
        }
    }
    ImGui::Separator();
    // The check's thread writes its results last: they are read only once it is done.
    if (Checking) {
        ImGui::TextUnformatted(Ui("チェック中... (待機6分と、自動操縦で三つの難易度)"));
        return;
    }
    if (!CheckError.empty()) ImGui::TextUnformatted(CheckError.c_str());
    for (const TCheckRun& r : CheckRuns) {
        const ImVec4 color = r.Good ? ImVec4(0.5f, 1, 0.5f, 1) : ImVec4(1, 0.5f, 0.5f, 1);
        const char* what = r.What == "idle" ? Ui("何もしない (勝ってはいけない)") : r.What.c_str();
        // A frame counts as 16 milliseconds, so 22500 frames are shown as 360 seconds.
        ImGui::TextColored(color, Ui("%s: %s  得点 %d  %ld 秒"), what, r.Outcome.c_str(), r.Score, r.Frames * 16 / 1000);
    }
}

// Draws the map first and handles the mouse after that, so what a click changes is seen in the
// next frame. One invisible button covers the pane and tells whether the mouse is over it. The
// order of the click tests matters: picking a flight's start, then placing a kind, then adding a
// route point, then selecting.
void TEditorApp::MapView()
{
    ImGuiIO& io = ImGui::GetIO();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 size = ImGui::GetContentRegionAvail();
    // Set each frame because the pane changes with the window; ToMap and ToScreen depend on both.
    Camera.Origin = origin;
    Camera.Size = size;
    // The whole map at first.
    if (!CameraPlaced && size.x > 1 && size.y > 1) {
        // The map's 9000 units plus a margin of 350 on each side must fit the shorter side of the
        // pane: 776 pixels give a zoom of 0.08. It waits until the pane has a real size, and
        // CameraPlaced keeps it from undoing the author's own zoom later.
        Camera.Zoom = std::min(size.x, size.y) / 9700.0;
        CameraPlaced = true;
    }
    ImGui::InvisibleButton("map", ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight | ImGuiButtonFlags_MouseButtonMiddle);
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    draw.PushClipRect(origin, ImVec2(origin.x + size.x, origin.y + size.y), true);
    draw.AddRectFilled(origin, ImVec2(origin.x + size.x, origin.y + size.y), IM_COL32(20, 30, 40, 255));
    TCanvasInput input;
    input.Model = Model.get();
    input.TileMap = TileMap.data();
    input.Selection = &Selection;
    input.Places = &Places;
    input.ProblemLine = ProblemLine;
    input.Texts = &Ui;
    // An empty source for when img.dat could not be loaded, so DrawMission gets a valid reference
    // and needs no second way of drawing.
    struct TNone : TPictureSource {
        TFrameImage Ground() const override { return {}; }
        TFrameImage Chip(int) const override { return {}; }
        TFrameImage Unit(const std::string&, int) const override { return {}; }
    } none;
    DrawMission(draw, Camera, input, Pictures ? static_cast<const TPictureSource&>(*Pictures) : none);
    int mx = 0, my = 0;
    // mx and my are the mouse in map units for the rest of this method. They are taken before the
    // wheel changes the camera.
    Camera.ToMap(io.MousePos, mx, my);
    // The last flight's start, and while a start is being picked a cross-hair under the mouse.
    auto flightMark = [&](ImVec2 at, ImU32 colour, const char* text) {
        // The arms begin 4 pixels from the centre, which leaves the exact point visible.
        constexpr float kArm = 14, kGap = 4;
        for (const auto& [dx, dy] : {std::pair{1.0f, 0.0f}, std::pair{-1.0f, 0.0f}, std::pair{0.0f, 1.0f}, std::pair{0.0f, -1.0f}})
            draw.AddLine(ImVec2(at.x + dx * kGap, at.y + dy * kGap), ImVec2(at.x + dx * kArm, at.y + dy * kArm), colour, 2.0f);
        draw.AddCircle(at, kArm * 0.6f, colour, 0, 1.5f);
        const ImVec2 place(at.x + kArm + 4, at.y - kArm - 4), extent = ImGui::CalcTextSize(text);
        draw.AddRectFilled(ImVec2(place.x - 3, place.y - 1), ImVec2(place.x + extent.x + 3, place.y + extent.y + 1), IM_COL32(10, 20, 30, 190), 3);
        draw.AddText(place, colour, text);
    };
    if (LastFlightFrom && !PickingFlight)
        flightMark(Camera.ToScreen(LastFlightFrom->X, LastFlightFrom->Y), IM_COL32(120, 230, 255, 200), Ui("試験飛行"));
    if (PickingFlight) {
        const ImU32 colour = InPlayArea(mx, my) ? IM_COL32(120, 230, 255, 255) : IM_COL32(255, 90, 90, 255);
        if (hovered) {
            char text[96];
            std::snprintf(text, sizeof text, "%s (%d, %d)", InPlayArea(mx, my) ? Ui("ここから試験飛行") : Ui("飛行範囲の外"), mx, my);
            flightMark(io.MousePos, colour, text);
        }
        const char* banner = Ui("試験飛行の出発地点を地図でクリックしてください (Esc で取り消し)");
        const ImVec2 at(origin.x + 10, origin.y + 8), extent = ImGui::CalcTextSize(banner);
        draw.AddRectFilled(ImVec2(at.x - 6, at.y - 4), ImVec2(at.x + extent.x + 6, at.y + extent.y + 4), IM_COL32(10, 20, 30, 220), 4);
        draw.AddText(at, IM_COL32(120, 230, 255, 255), banner);
    }
    draw.PopClipRect();
    if (hovered) {
        if (io.MouseWheel != 0) {
            const double factor = io.MouseWheel > 0 ? 1.25 : 0.8;
            // Limits the zoom to between 0.03 and 4 pixels for each map unit. The clamped value,
            // not the factor, is used for the centre below, so the map does not slide when the
            // limit is reached.
            const double zoom = std::clamp(Camera.Zoom * factor, 0.03, 4.0);
            // Zoom about the point under the mouse.
            Camera.CenterX = mx - (mx - Camera.CenterX) * Camera.Zoom / zoom;
            // With the mouse at 3000, the centre at 4500 and the zoom going from 0.1 to 0.125, the
            // centre becomes 3000 + 1500 * 0.8 = 4200. The point stays 150 pixels from the middle
            // before and after.
            Camera.CenterY = my - (my - Camera.CenterY) * Camera.Zoom / zoom;
            Camera.Zoom = zoom;
        }
        if (!PickingFlight) ImGui::SetTooltip("%d, %d", mx, my);
    }
    if (ImGui::IsItemActive() && (ImGui::IsMouseDragging(ImGuiMouseButton_Right) || ImGui::IsMouseDragging(ImGuiMouseButton_Middle))) {
        // Subtracted so the ground follows the hand, and divided by the zoom because the mouse
        // moves in pixels and the camera in map units.
        Camera.CenterX -= io.MouseDelta.x / Camera.Zoom;
        Camera.CenterY -= io.MouseDelta.y / Camera.Zoom;
    }
    // How near a click has to be, in map units: 12 screen pixels plus 10 units. That is 130 at a
    // zoom of 0.1 and 13 at a zoom of 4, so small marks stay easy to hit when zoomed out.
    const int reach = int(12 / Camera.Zoom) + 10;
    if (hovered && ImGui::IsMouseReleased(ImGuiMouseButton_Right) &&
        io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Right] < kDragSlack * kDragSlack && !PickingFlight) {
        // Kept for the menu, since the mouse leaves this point as soon as it moves over the
        // entries.
        MapMenuPoint = {mx, my};
        ImGui::OpenPopup("mapmenu");
    }
    MapMenu();
    if (PickingFlight && Pressed(SDL_SCANCODE_ESCAPE)) PickingFlight = false;
    if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left) && PickingFlight) {
        // A click outside the flying area is ignored and the picking goes on, with the mark drawn
        // in red; Esc ends it.
        if (InPlayArea(mx, my)) {
            PickingFlight = false;
            TestFlight(TPoint{mx, my});
        }
    } else if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        if (!Tool.empty()) {
            std::string made;
            if (Tool == "TRIGGER") made = Model->AddTrigger(mx, my);
            else if (Tool.rfind("SPAWNER:", 0) == 0) made = Model->AddSpawner(Tool.substr(8), mx, my);
            else made = Model->AddUnit(Tool, mx, my);
            // An empty name means the model had no place left; otherwise the new item is selected
            // so its fields show at once.
            if (made.empty()) Say(Said("これ以上置けません (256 個まで)。"));
            else Selection = {made};
            // Shift keeps the kind in hand for placing several in a row.
            if (!io.KeyShift) Tool.clear();
        } else if (io.KeyCtrl && Selection.size() == 1 && Selection[0] != "GENERAL") {
            // The new point goes to the end of the route with the order roGo. The player's start
            // is excluded by the test above, as it has no route.
            if (const TEditorItem* item = Model->Find(Selection[0]))
                Model->InsertPoint(Selection[0], int(item->Route.size()), {roGo, mx, my});
        } else {
            // Point is the index of a route point when one was hit and negative when the item
            // itself was hit.
            const std::optional<TPick> pick = Model->PickAt(mx, my, reach);
            if (!pick) {
                if (!io.KeyShift) Selection.clear();
                SelectedPoint = -1;
            } else {
                if (io.KeyShift) {
                    if (!Pointed(pick->Section)) Selection.push_back(pick->Section);
                } else if (!Pointed(pick->Section) || pick->Point >= 0) {
                    // Reached with a plain click on something unselected or on a route point. A
                    // click on a unit that is already selected keeps the whole group, so the group
                    // can be dragged together.
                    Selection = {pick->Section};
                }
                SelectedPoint = pick->Point;
                Dragging = true;
                DragMapX = mx;
                DragMapY = my;
                DragStart.clear();
                // Notes the start of each selected item. For a route point that was picked it is
                // the point's own place, because the drag then moves the point and not its unit.
                for (const std::string& s : Selection) {
                    if (s == "GENERAL") DragStart[s] = {Model->Mission().StartX, Model->Mission().StartY};
                    else if (const TEditorItem* item = Model->Find(s)) {
                        if (pick->Point >= 0 && s == pick->Section)
                            DragStart[s] = {item->Route[size_t(pick->Point)].X, item->Route[size_t(pick->Point)].Y};
                        else
                            DragStart[s] = {item->X, item->Y};
                    }
                }
                // Opens the step that the release closes with Commit, so a drag through many
                // frames is one undo.
                Model->Begin();
            }
        }
    }
    if (Dragging && ImGui::IsMouseDown(ImGuiMouseButton_Left) && (mx != DragMapX || my != DragMapY)) {
        for (const auto& [s, from] : DragStart) {
            // Start position plus the whole way since the press: an item at 1000 with the mouse
            // gone from 1010 to 1060 goes to 1050. The distance between the mouse and the item's
            // centre is kept.
            const int x = from.first + mx - DragMapX, y = from.second + my - DragMapY;
            if (SelectedPoint >= 0 && Selection.size() == 1) Model->MovePoint(s, SelectedPoint, x, y);
            else Model->MoveItem(s, x, y);
        }
    }
    // Does not ask whether the mouse is over the map, so letting go over a panel ends the drag as
    // well and the step is not left open.
    if (Dragging && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        Dragging = false;
        Model->Commit();
    }
}

// The map's context menu: a test flight from the clicked point, or the mission's start moved there.
void TEditorApp::MapMenu()
{
    if (!ImGui::BeginPopup("mapmenu")) return;
    const TPoint at = MapMenuPoint;
    ImGui::TextDisabled("%d, %d", at.X, at.Y);
    ImGui::Separator();
    // Both entries need a point in the flying area. The flight also needs a mission without
    // problems; moving the start does not, since it may be part of mending one.
    const bool inside = InPlayArea(at.X, at.Y);
    if (ImGui::MenuItem(Ui("ここから試験飛行"), nullptr, false, inside && Model->Problems().empty())) TestFlight(at);
    if (ImGui::MenuItem(Ui("出撃地点をここへ移す"), nullptr, false, inside)) Model->MoveItem("GENERAL", at.X, at.Y);
    if (!inside) ImGui::TextDisabled("%s", Ui("飛行範囲の外です"));
    ImGui::EndPopup();
}

// Opens and draws the modal windows. Other methods just set flags or texts; turning them into
// popups here keeps OpenPopup and BeginPopupModal at the same place in ImGui's identity stack,
// without which the popup would not be found.
void TEditorApp::Dialogs()
{
    if (OpenDialog) ImGui::OpenPopup(Ui.Id("開く"));
    if (SaveDialog) ImGui::OpenPopup(Ui.Id("名前を付けて保存"));
    if (OverwriteAsk) ImGui::OpenPopup(Ui.Id("上書きの確認"));
    if (OpenNotice) ImGui::OpenPopup(Ui.Id("お知らせ"));
    // Has no flag: the offer itself is the condition, and it is asked for each frame until one of
    // the two buttons empties it.
    if (!AutosaveOffer.empty()) ImGui::OpenPopup(Ui.Id("自動保存"));
    // Cleared at once, so each request opens its window a single time and closing the window is
    // final.
    OpenDialog = SaveDialog = OverwriteAsk = OpenNotice = false;
    for (const char* title : {"開く", "名前を付けて保存"}) {
        if (!ImGui::BeginPopupModal(Ui.Id(title), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) continue;
        ImGui::TextUnformatted(Ui("ファイルの場所 (.msr か .mis):"));
        ImGui::SetNextItemWidth(600);
        if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
        const bool enter = ImGui::InputText("##path", &PathInput, ImGuiInputTextFlags_EnterReturnsTrue);
        // The files of that folder, to pick with the mouse or the keys.
        std::error_code ec;
        // The list follows what is typed: a folder is listed itself, a file by the folder it is
        // in, and a bare name or an empty box by the game's folder.
        fs::path folder = FromU8(PathInput);
        if (!fs::is_directory(folder, ec)) folder = folder.parent_path();
        if (folder.empty()) folder = FromU8(GameDir);
        if (ImGui::BeginListBox("##files", ImVec2(600, 200))) {
            if (ImGui::Selectable("..")) PathInput = U8(folder.parent_path()) + "/";
            // An unreadable folder or entry sets the error code and ends the list; the throwing
            // form would close the editor.
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
                // Folders are kept whatever their name. Files are compared in capitals, so "a.mis"
                // and "A.MIS" both appear.
                const std::string ext = AsciiUpper(it->path().extension().string());
                if (!it->is_directory(ec) && ext != ".MSR" && ext != ".MIS") continue;
                const std::string name = U8(it->path().filename()) + (it->is_directory(ec) ? "/" : "");
                // Picking a file fills the box and waits for OK. A folder gets a "/" at its end,
                // and since the list is made from the box, the next frame shows its contents.
                if (ImGui::Selectable(name.c_str())) PathInput = U8(it->path()) + (it->is_directory(ec) ? "/" : "");
            }
            ImGui::EndListBox();
        }
        if (enter || ImGui::Button("OK")) {
            if (std::string(title) == "開く") Open(PathInput);
            else Save(PathInput);
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (ImGui::Button(Ui.Id("キャンセル")) || Pressed(SDL_SCANCODE_ESCAPE)) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    if (ImGui::BeginPopupModal(Ui.Id("上書きの確認"), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted(Ui("このファイルは開いたあとで別のプログラムに書き換えられています。上書きしますか？"));
        if (ImGui::Button(Ui.Id("上書きする"))) {
            // The second round of Save: the flag skips the question that led here.
            Save(PendingSave, true);
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (ImGui::Button(Ui.Id("やめる"))) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    if (ImGui::BeginPopupModal(Ui.Id("自動保存"), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::Text(Ui("前回の編集の自動保存があります:\n%s\n読みこみますか？"), AutosaveOffer.c_str());
        if (ImGui::Button(Ui.Id("読みこむ"))) {
            const std::string path = Model->Path();
            std::string message;
            if (Model->Open(AutosaveOffer, message)) Model->SetValue("GENERAL", "MAPNAME", FieldText("GENERAL", "MAPNAME"));
            AutosaveOffer.clear();
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (ImGui::Button(Ui.Id("捨てる"))) {
            std::error_code ec;
            // Turning the offer down deletes the copy, so it does not come back the next time the
            // file is opened. A failure to delete is ignored.
            fs::remove(FromU8(AutosaveOffer), ec);
            AutosaveOffer.clear();
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
    if (ImGui::BeginPopupModal(Ui.Id("お知らせ"), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::PushTextWrapPos(560);
        ImGui::TextUnformatted(Notice.c_str());
        ImGui::PopTextWrapPos();
        if (ImGui::Button("OK") || Pressed(SDL_SCANCODE_RETURN) || Pressed(SDL_SCANCODE_ESCAPE))
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
}

// Works through the commands given at start-up. Run calls it after a frame has been drawn, so the
// window and its fonts exist by then. The steps run one after the other in the same call until the
// list ends or "texts" asks for a pause.
void TEditorApp::RunCommands()
{
    if (Commands.empty()) return;
    std::string all;
    // Taken out before running, so no step runs twice and "texts" can put the rest back for later.
    all.swap(Commands);
    std::istringstream steps(all);
    std::string step;
    while (std::getline(steps, step, ';')) {
        std::istringstream words(step);
        std::string verb, rest;
        words >> verb;
        // The rest of the step is one argument, so a path may contain spaces. Spaces before it are
        // dropped but those after it are kept: a name must stand directly before its ';'.
        std::getline(words, rest);
        while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
        if (verb == "open") Open(rest);
        else if (verb == "select") {
            // The name is selected as given; the camera moves if there is such an item.
            Selection = {rest};
            if (const TEditorItem* item = Model->Find(rest)) {
                Camera.CenterX = item->X;
                Camera.CenterY = item->Y;
            }
        } else if (verb == "zoom") {
            double z = 0;
            std::istringstream(rest) >> z;
            if (z > 0) {
                Camera.Zoom = std::clamp(z, 0.03, 4.0);
                // Tells MapView that the zoom is set. Otherwise its first fit of the whole map
                // would overwrite it.
                CameraPlaced = true;
            }
        }
        else if (verb == "preview") ShowPreview = true;
        else if (verb == "label") {
            // A drag of the label on the preview: one step, kept on the picture.
            int number = 0, x = 0, y = 0;
            std::istringstream(rest) >> number >> x >> y;
            // DragLabel takes its limits from the boxes of the last painting. Updating first makes
            // them match the script, even with the preview window closed.
            Preview->Update(*Model, PreviewLanguage);
            Model->Begin();
            DragLabel(number, x, y);
            Model->Commit();
        }
        else if (verb == "texts") {
            // The steps after it wait until the window has drawn what the ones before it made.
            TextsPath = rest;
            TextsFrames = 2;
            std::string remainder;
            // Reads with a zero character as the separator, which these texts do not contain, so
            // it takes what is left including the semicolons.
            std::getline(steps, remainder, '\0');
            Commands = remainder;
            return;
        }
        else if (verb == "move" && !Selection.empty()) {
            int x = 0, y = 0;
            std::istringstream(rest) >> x >> y;
            Model->MoveItem(Selection[0], x, y);
        } else if (verb == "undo") Model->Undo();
        else if (verb == "redo") Model->Redo();
        else if (verb == "save") {
            std::string message;
            // Goes to the model directly, without the overwrite question or a notice, since no one
            // may be there to answer; an error goes to standard error.
            if (!Model->Save(rest, message)) std::fprintf(stderr, "movrak-edit: %s\n", message.c_str());
        } else if (verb == "quit") Quit = true;
        else if (!verb.empty()) std::fprintf(stderr, "movrak-edit: unknown command %s\n", verb.c_str());
    }
}

// The characters of the frame just drawn, in the order drawn, one line for each window: the
// glyphs are found by where their quads take them from in the font's atlas.
void TEditorApp::WriteDrawnTexts() const
{
    // The key is the upper left corner of a glyph in the atlas. Of the four corners ImGui writes
    // for a letter one carries exactly this pair, so a letter is counted once. The floats are
    // copied unchanged, which is why an exact comparison works.
    std::map<std::pair<float, float>, unsigned> glyphs;
    const ImFont* font = ImGui::GetFont();
    for (const ImFontGlyph& g : font->Glyphs)
        if (g.Visible) glyphs.emplace(std::pair{g.U0, g.V0}, unsigned(g.Codepoint));
    std::string out;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; data && i < data->CmdListsCount; ++i) {
        const ImVector<ImDrawVert>& vertices = data->CmdLists[i]->VtxBuffer;
        for (const ImDrawVert& v : vertices) {
            auto it = glyphs.find(std::pair{v.uv.x, v.uv.y});
            if (it == glyphs.end()) continue;
            const unsigned c = it->second;
            // Writes the character as UTF-8 in one, two or three bytes. U+30E9 takes the last
            // branch and becomes E3 83 A9. Characters from U+10000 up are left out.
            if (c < 0x80) {
                out += char(c);
            } else if (c < 0x800) {
                out += char(0xC0 | c >> 6);
                out += char(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                out += char(0xE0 | c >> 12);
                out += char(0x80 | (c >> 6 & 0x3F));
                out += char(0x80 | (c & 0x3F));
            }
        }
        out += '\n';
    }
    std::ofstream(FromU8(TextsPath), std::ios::binary) << out;
}

// Lays out and draws one frame, then handles the keys. The panels come before the keys because
// PreviewWindow sets PreviewFocused, which decides who gets Delete and the arrows in this same
// frame.
void TEditorApp::Frame()
{
    ImGuiIO& io = ImGui::GetIO();
    MenuBar();
    const ImGuiViewport* view = ImGui::GetMainViewport();
    const float top = view->WorkPos.y, width = view->WorkSize.x, height = view->WorkSize.y;
    // Fixed widths for the side panels and a fixed height for the problems; the map gets the rest.
    // In a window 1280 wide that is 620 pixels.
    const float left = 300, right = 360, bottom = 150;
    const ImGuiWindowFlags fixed = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse;
    ImGui::SetNextWindowPos(ImVec2(0, top));
    ImGui::SetNextWindowSize(ImVec2(left, height));
    if (ImGui::Begin(Ui.Id("部隊と任務"), nullptr, fixed)) {
        PalettePanel();
        MissionPanel();
    }
    // ImGui wants End for each Begin, whatever Begin returned, so it stands outside the condition.
    ImGui::End();
    ImGui::SetNextWindowPos(ImVec2(width - right, top));
    ImGui::SetNextWindowSize(ImVec2(right, height - bottom));
    if (ImGui::Begin(Ui.Id("選択中"), nullptr, fixed)) PropertiesPanel();
    ImGui::End();
    ImGui::SetNextWindowPos(ImVec2(left, top + height - bottom));
    ImGui::SetNextWindowSize(ImVec2(width - left, bottom));
    if (ImGui::Begin(Ui.Id("チェック"), nullptr, fixed)) ProblemsPanel();
    ImGui::End();
    ImGui::SetNextWindowPos(ImVec2(left, top));
    ImGui::SetNextWindowSize(ImVec2(width - left - right, height - bottom));
    // Without the padding the map fills its pane to the edge. It is pushed before Begin, which
    // reads it, and popped after End so the other windows keep theirs.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    // The map has no title bar, so its name is not shown.
    if (ImGui::Begin("地図", nullptr, fixed | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoTitleBar)) MapView();   // not shown
    ImGui::End();
    ImGui::PopStyleVar();
    PreviewWindow();
    // A label's drag ends wherever the button is let go (one step of undo).
    if (LabelDragging && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        // Done here and not in PreviewPicture, which does not run when the preview is closed or
        // folded. The open step would then wait without its Commit.
        LabelDragging = false;
        Model->Commit();
    }
    // After the panels, so a dialog asked for by a menu or a button opens in the same frame. One
    // asked for by a key below opens in the next.
    Dialogs();

    // Keys of the map (not while a text field has them).
    if (!io.WantTextInput) {
        if (io.KeyCtrl && Pressed(SDL_SCANCODE_Z)) Model->Undo();
        if (io.KeyCtrl && Pressed(SDL_SCANCODE_Y)) Model->Redo();
        if (io.KeyCtrl && Pressed(SDL_SCANCODE_S) && !Model->Path().empty()) Save(Model->Path());
        if (io.KeyCtrl && Pressed(SDL_SCANCODE_O)) {
            PathInput = Model->Path();
            OpenDialog = true;
        }
        if (io.KeyCtrl && Pressed(SDL_SCANCODE_C) && !Selection.empty()) Clipboard = Selection;
        if (io.KeyCtrl && Pressed(SDL_SCANCODE_V) && !Clipboard.empty()) Selection = Model->Duplicate(Clipboard, 150, 150);
        if (Pressed(SDL_SCANCODE_DELETE) && !PreviewFocused) {
            // With one item selected and one of its route points chosen, Delete removes the point
            // and leaves the unit. Otherwise the selected items go.
            if (Selection.size() == 1 && SelectedPoint >= 0) Model->DeletePoint(Selection[0], SelectedPoint);
            else Model->Delete(Selection);
            Selection.clear();
            SelectedPoint = -1;
        }
        // Together with the factor 5 below this makes 300 screen pixels a second at any zoom: at
        // 0.1 it is 3000 map units. It is 0 while the preview has the focus, where the arrows move
        // a label.
        const double pan = PreviewFocused ? 0 : 60 / Camera.Zoom;
        if (Down(SDL_SCANCODE_LEFT)) Camera.CenterX -= pan * io.DeltaTime * 5;
        if (Down(SDL_SCANCODE_RIGHT)) Camera.CenterX += pan * io.DeltaTime * 5;
        if (Down(SDL_SCANCODE_UP)) Camera.CenterY -= pan * io.DeltaTime * 5;
        if (Down(SDL_SCANCODE_DOWN)) Camera.CenterY += pan * io.DeltaTime * 5;
        if (Pressed(SDL_SCANCODE_HOME)) {
            // Clearing CameraPlaced as well makes MapView fit the whole map again in the next
            // frame.
            Camera = TCamera{};
            CameraPlaced = false;
        }
        if (Pressed(SDL_SCANCODE_F5)) CheckNow();
        if (Pressed(SDL_SCANCODE_F6)) TestFlight(std::nullopt);
        if (Pressed(SDL_SCANCODE_F7)) {
            PickingFlight = true;
            Tool.clear();
        }
        if (Pressed(SDL_SCANCODE_F8)) ShowPreview = !ShowPreview;
        // Turns the selected guns by 15 degrees and leaves other kinds alone. The sum is brought
        // back into 0 to 359: a facing of 5 turned by -15 gives -10 and is stored as 350.
        for (const auto& [key, turn] : {std::pair{SDL_SCANCODE_Q, -15}, std::pair{SDL_SCANCODE_E, 15}})
            if (Pressed(key) && !io.KeyCtrl)
                for (const std::string& s : Selection)
                    if (const TEditorItem* item = Model->Find(s); item && (item->KindCode == ukTaikuMG || item->KindCode == uk155mm))
                        Model->SetValue(s, "EX_VAL1", std::to_string(((item->Facing + turn) % 360 + 360) % 360));
    }
}

// One round is events, frame, presentation, then the work that needs a drawn frame: texts,
// commands, autosave.
int TEditorApp::Run()
{
    while (!Quit) {
        SDL_Event e;
        // Idle when idle: wait for an event unless something moves.
        const bool busy = Checking || Dragging || LabelDragging || !Commands.empty() || TextsFrames > 0;
        // While something is going on a frame comes at least about every 16 milliseconds;
        // otherwise about four a second, which is enough for the autosave to get its turn.
        if (SDL_WaitEventTimeout(&e, busy ? 16 : 250)) {
            // The wait has already taken one event, so that one is handled first and the rest of
            // the queue after it. A burst of mouse motion then costs one frame and not one for
            // each event.
            do {
                ImGui_ImplSDL2_ProcessEvent(&e);
                if (e.type == SDL_QUIT) Quit = true;
                if (e.type == SDL_MOUSEMOTION) Pointer = ImVec2(float(e.motion.x), float(e.motion.y));
                if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_LEAVE) Pointer.reset();
            } while (SDL_PollEvent(&e));
        }
        ImGui_ImplSDLRenderer_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        // The back end reads the desktop's pointer, which some X servers (those without raw input
        // events, such as virtual ones) leave standing still: the window's own motion events say
        // where the mouse is.
        if (Pointer) ImGui::GetIO().MousePos = *Pointer;
        // ImGui requires time to have passed since the last frame; two frames within one tick of
        // the clock could otherwise report 0.
        ImGui::GetIO().DeltaTime = std::max(ImGui::GetIO().DeltaTime, 0.001f);
        ImGui::NewFrame();
        Frame();
        ImGui::Render();
        SDL_SetRenderDrawColor(Renderer, 40, 40, 40, 255);
        SDL_RenderClear(Renderer);
        ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
        SDL_RenderPresent(Renderer);
        // Counts down after the drawing, while ImGui's draw data of this frame is still valid; the
        // next NewFrame would make it unusable.
        if (TextsFrames > 0 && --TextsFrames == 0) WriteDrawnTexts();
        // Held back while "texts" is waiting, so the commands after it cannot change the window
        // before its characters are written.
        if (TextsFrames == 0) RunCommands();
        Autosave();
    }
    return 0;
}

}  // namespace

// Reads the arguments, settles language and folders, and runs the editor. The last argument that
// is not an option is the file to open.
int main(int argc, char** argv)
{
    std::string file, dir, commands, language;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--dir" && i + 1 < argc) dir = argv[++i];
        else if (a == "--do" && i + 1 < argc) commands = argv[++i];
        else if (a == "--help" || a == "-h") {
            std::printf("usage: movrak-edit [FILE.msr|FILE.mis] [--dir GAME_DIR] [--lang ja|en] [--do \"open P; select S; move X Y; preview; label N X Y; undo; save P; texts P; quit\"]\n");
            return 0;
        } else if (a == "--lang" && i + 1 < argc) {
            language = argv[++i];
        } else file = a;
    }
    // The game hands on its own language; started alone, the editor takes the desktop's.
    TTranslation shown;
    // Any value other than "ja" or "en", including none, gives way to the desktop's language. It
    // is set before the app is made, which keeps a reference to this object.
    shown.SetLanguage(language == "ja" || language == "en" ? language : DesktopLanguage());
    char* base = SDL_GetBasePath();
    // SDL may not know the program's folder and then returns null; the current folder stands in.
    // Giving null to SDL_free is allowed.
    const std::string programDir = base ? base : "./";
    SDL_free(base);
    // Beside the game in its folder, or installed: the data then lie in PREFIX/share/movrak.
    if (dir.empty()) dir = GameFolder(programDir);
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    try {
        // Built inside the try so that errors from starting up and from running end in the same
        // message. If Run throws, the editor's window is already closed when the message box
        // opens.
        TEditorApp app(dir, programDir, file, commands, shown);
        return app.Run();
    } catch (const std::exception& e) {
        // The game's own errors are CP932 (and in the author's language); SDL's are UTF-8.
        const std::string said = dynamic_cast<const EGameError*>(&e) ? Cp932ToUtf8(shown.ShownError(e)) : e.what();
        std::fprintf(stderr, "movrak-edit: %s\n", said.c_str());
        // Has no parent window, so it can appear even when the start failed before there was one.
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, TEditorTexts(shown)(kTitle), said.c_str(), nullptr);
        return 1;
    }
}

// The widgets of the SDL back end (Dear ImGui): the menu bar, the briefing panel, and the pieces
// the dialogs are made of, in a dark-grey look of the 1990s.
//
// The widgets are built once per pass of the message loop, outside the game's frames; the
// display draws the last built lists over every picture it shows. What the user chose (a menu
// item, a button) is queued and run by the message loop after the build, so a handler never runs
// inside a frame or a present. The OnOpen of a menu title is the exception: it runs while the menu
// is built, before its items are drawn, so the items show its changes at once (it must therefore
// not open a box of its own).
#pragma once

#include <SDL.h>
#include <imgui.h>

#include <bitset>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/FormWindow.h"
#include "platform/Forms.h"
#include "platform/Translation.h"

class TSdlVideo;

class TSdlGui {
public:
    // fontFile: the widget face ("ＭＳ Ｐゴシック" resolved by fontconfig). Raises EGameError.
    TSdlGui(TSdlVideo& video, SDL_Window* window, const std::string& fontFile);
    ~TSdlGui();
    TSdlGui(const TSdlGui&) = delete;
    TSdlGui& operator=(const TSdlGui&) = delete;

    // The measures the widgets are laid out with, in pixels (the layout test measures the texts
    // against them).
    static constexpr float kFontPixels = 12.0f;      // the form's font: "ＭＳ Ｐゴシック", 12 pixels high
    static constexpr float kWindowPadding = 8;       // inside a window, each side
    static constexpr float kItemSpacing = 6;         // between two widgets on a line
    static constexpr float kFramePaddingX = 4;       // inside a field or a choice, each side
    static constexpr float kScrollbarSize = 16;
    static constexpr float kBevelEdge = 2;           // a bevelled button's edge, each side
    static constexpr float kFormLabelColumn = 200;   // where a choice or a slider starts after its label
    static constexpr float kFormFieldWidth = 240;    // a choice's or a slider's width unless the model sets one
    static constexpr float kFormKeyFieldWidth = 90;  // a key field's width unless the model sets one
    static constexpr float kFormButtonMinWidth = 88; // a button: its text and kFormButtonMargin, at least this
    static constexpr float kFormButtonMargin = 24;
    static constexpr float kFormButtonHeight = 22;
    static constexpr float kFormTableHeight = 260;

    // The height of the menu bar in pixels (known before the widgets exist, so the window is
    // made at its final size).
    static constexpr int kMenuBarHeight = 20;   // the 12-pixel face and its padding
    int MenuBarHeight() const { return MenuHeight; }

    // Events go to the widgets between BeginEvents and the next BeginFrame.
    void BeginEvents();
    void ProcessEvent(const SDL_Event& e);
    void BeginFrame();
    // True when the frame met glyphs the atlas lacks: they are there from the next BeginFrame.
    bool EndFrame();
    // The last built draw lists when they were built for a target of this height, else null.
    ImDrawData* DrawDataFor(int targetHeight) const;

    // openFirst: open the first menu for the keyboard (F10, a lone Alt, the pad's Back).
    void DrawMenuBar(TMainMenu& menu, bool openFirst = false);
    // Keeps these menus open from the next build on (a title, then submenus of it, as a player's
    // clicks open them) until the path is changed or the menus are closed; empty: none.
    void OpenMenuPath(std::vector<const TMenuItem*> path) { MenuPath = std::move(path); }
    // The keyboard and the pad move through the widgets only while a menu, a window of the form
    // or a box is open; otherwise their keys and buttons are the game's.
    void SetNavigation(bool on);
    void DrawPanel(TPanelModel& panel, int top);
    // A window of the form (SdlFormWindow.cpp); WindowHidden when the model is no longer visible.
    void DrawFormWindow(TFormWindow& window);
    void WindowHidden(const TFormWindow& window);
    // The format a slider shows its value with: the unit as text (mended: "%" alone vanished).
    static std::string SliderFormat(const std::string& unit);
    // A menu of the bar is open (the message loop stops the frames meanwhile, as a menu loop does).
    bool MenuOpen() const { return AnyMenuOpen; }
    // The mouse is over a widget (the cursor shows there even where it is hidden over the game).
    bool MouseOverWidgets() const;
    bool WantsTextInput() const;
    // How far a memo of the panel ("##MissionMemo", "##MsgMemo") is scrolled, as last drawn.
    float MemoScrollY(const char* id) const;

    // What the user chose since the last call, in order.
    std::vector<std::function<void()>> TakeActions();

    // Building blocks for the dialogs.
    // A push button with a raised 3-D edge (flat: the edge shows only under the mouse).
    bool BevelButton(const char* id, const char* utf8Label, ImVec2 size, bool flat = false, bool isDefault = false);
    // A sunken 3-D edge around a box (memos, lists, fields).
    static void SunkenEdge(ImDrawList* list, ImVec2 min, ImVec2 max);
    static void RaisedEdge(ImDrawList* list, ImVec2 min, ImVec2 max, bool pressed);
    // Texts about to be shown: the glyphs they use join the font atlas before the next frame.
    void NoteGlyphs(std::string_view utf8);
    void NoteCp932(const void* owner, const std::string& cp932);
    // The menu's and the panel's texts (before a frame, so their first frame has every glyph).
    void NoteModelTexts(const TMainMenu& menu, const TPanelModel& panel);
    int AtlasBuildCount() const { return AtlasBuilds; }
    bool HasGlyph(uint32_t c) const { return c <= 0xFFFF && Glyphs[c]; }
    // The UTF-8 text of a CP932 one, converted once and kept while the source text stays the same.
    const std::string& Utf8Of(const void* owner, const std::string& cp932);
    // The player's language, which every text shown goes through (none: the originals).
    void SetTranslation(const TTranslation* translation) { Translation = translation; }
    // A CP932 text as the player reads it, the "##" id of a label kept.
    std::string Shown(const std::string& cp932) const { return Translation ? Translation->ShownLines(cp932) : cp932; }
    uint32_t LanguageGeneration() const { return Translation ? Translation->Generation() : 0; }
    // The same, broken into lines no wider than width in the widget font.
    const std::string& WrappedUtf8Of(const void* owner, const std::string& cp932, float width);
    static std::string Wrapped(const std::string& utf8, float width);
    // The width a memo of the panel wraps its text at.
    static float MemoTextWidth(const TRect& place);
    // The narrowest box whose title bar shows this title ("title##id") whole (inside a frame).
    static float TitleBarWidth(const char* utf8Title);
    // The width of a UTF-8 text in the widget font (its glyphs are loaded first; not inside a frame).
    float TextWidth(std::string_view utf8);

    // Where a control of a form window was drawn in the last build (screen pixels): its label (a
    // choice's or a slider's) and the widget, and a table's column widths. Null before it was drawn.
    struct TDrawnControl {
        bool HasLabel = false;
        ImVec2 LabelMin, LabelMax;
        ImVec2 Min, Max;
        std::vector<float> Columns;
    };
    const TDrawnControl* DrawnControl(const TControl& control) const;
    // The UTF-8 label a menu item was last drawn with, and a text last drawn for its owner (a
    // panel button's caption, a control's): null before they were drawn. Nothing is converted.
    const std::string* DrawnMenuLabel(const TMenuItem& item) const;
    const std::string* DrawnText(const void* owner) const;

private:
    const TTranslation* Translation = nullptr;
    struct TCachedText {
        uint32_t Language = 0;
        std::string Source;
        std::string Utf8;
    };
    struct TMenuLabel {
        uint32_t Language = 0;
        std::string Caption;
        std::string Name;
        std::string Label;       // "caption##name" in UTF-8
        std::string ShortCut;
    };
    const TMenuLabel& LabelOf(const TMenuItem& item);
    void DrawMenuItems(std::vector<std::unique_ptr<TMenuItem>>& items);
    void MenuOpened(TMenuItem& item);
    void DrawMemo(const char* id, const TRect& place, int top, const std::string& cp932, bool fromTop);
    void DrawPaintBox(TPanelModel& panel, int top);
    void DrawPanelButton(TButtonModel& button, int top, bool flat);
    void DrawControl(TFormWindow& window, TControl& control);
    void ShowHint(const void* owner, const std::string& cp932Hint, bool hovered);
    void BuildAtlas();
    void ApplyStyle();

    TSdlVideo& Video;
    SDL_Window* Window;
    ImVector<ImWchar> GlyphRanges;
    std::string FontFile;
    std::bitset<0x10000> Glyphs;          // the glyphs asked for beyond ASCII and Latin-1
    bool GlyphsPending = false;
    int AtlasBuilds = 0;
    std::unordered_map<const void*, std::string> NotedTexts;
    // A key pressed and released within one pass would never be seen down (ImGui of this version
    // reads key states per frame): its release waits for the next pass.
    std::bitset<SDL_NUM_SCANCODES> DownThisPass;
    std::vector<SDL_Event> DeferredReleases;
    int MenuHeight = kMenuBarHeight;
    bool InFrame = false;
    bool Valid = false;
    int BuiltHeight = 0;
    bool AnyMenuOpen = false;
    std::vector<const TMenuItem*> OpenMenus, OpenMenusBefore;
    std::vector<std::function<void()>> Actions;
    std::unordered_map<const void*, TCachedText> Texts;
    struct TWrappedText {
        uint32_t Language = 0;
        std::string Source;
        float Width = -1;
        std::string Utf8;
    };
    std::unordered_map<const void*, TWrappedText> WrappedTexts;
    std::unordered_map<const TMenuItem*, TMenuLabel> MenuLabels;
    int MemoVersion = -1;
    std::unordered_map<const TFormWindow*, int> WindowVersions;
    std::unordered_map<const TFormWindow*, TCachedText> WindowTitles;
    std::unordered_map<const TFormWindow*, bool> WasVisible;
    std::unordered_map<const TControl*, int> SliderValues;
    std::unordered_map<const TControl*, TDrawnControl> DrawnControls;
    std::vector<const TMenuItem*> MenuPath;
    // Left and Right move between the bar's menus while one is open, as a menu bar of a desktop
    // does (this ImGui only closes the menu): the bar last drawn, whether the keyboard was on an
    // item that opens a submenu (Right opens that instead), and the menu to open next.
    const TMainMenu* DrawnMenuBar = nullptr;
    bool NavOnSubmenu = false, NavOnSubmenuNow = false;
    const TMenuItem* NextTitle = nullptr;
    // The title Left or Right leads to from the open one; null when there is none to go to.
    const TMenuItem* NeighbourTitle(bool right) const;
    const TControl* SliderOwner = nullptr;
    std::unordered_map<std::string, float> LastMemoScroll;
    // The hint under the mouse and how long it has been there.
    const void* HintOwner = nullptr;
    float HintTime = 0;
    bool HintSeen = false;
    // The paint box picture as a texture, rebuilt when its version changes.
    SDL_Texture* PaintTexture = nullptr;
    int PaintVersion = -1;
    int PaintWidth = 0, PaintHeight = 0;
    std::vector<uint32_t> PaintPixels;
};

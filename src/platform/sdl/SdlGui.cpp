/*
 * Draws the menu bar, the panel and the widgets over the game picture with Dear ImGui. A pass runs
 * BeginEvents, ProcessEvent for the input, BeginFrame, the Draw methods and EndFrame; DrawDataFor
 * then gives out the finished lists and TakeActions the handlers to run outside the build. Texts
 * arrive as CP932 and are converted through caches keyed by their owner's address, which also note
 * the glyphs used. A glyph the atlas lacks sets GlyphsPending, and the atlas is built again before
 * the next frame.
 */
#include "SdlGui.h"

#include <imgui_freetype.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <exception>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define MOVRAK_MAP_FONT 1
#endif

#include "SdlTextWrap.h"
#include "SdlVideo.h"
#include "platform/PresentPath.h"
#include "platform/Text.h"
#include "platform/Types.h"

namespace {

// The look: dark grey faces with the two-step 3-D edges of the 1990s.
constexpr ImU32 kHighlight = IM_COL32(136, 136, 144, 255);
constexpr ImU32 kFaceLight = IM_COL32(94, 94, 102, 255);
constexpr ImU32 kFace = IM_COL32(66, 66, 72, 255);
constexpr ImU32 kShadow = IM_COL32(36, 36, 40, 255);
constexpr ImU32 kDarkShadow = IM_COL32(12, 12, 14, 255);
constexpr ImU32 kText = IM_COL32(228, 228, 222, 255);

constexpr float kHintDelay = 0.5f;     // seconds before a hint shows
constexpr float kHintHide = 3.0f;      // and after which it goes away again
// Reserves the column at the left of a drop-down menu where check marks and radio dots stand.
const char* const kMarkColumn = "\xE3\x80\x80";   // one ideographic space

ImVec4 Rgb(int r, int g, int b, int a = 255)
{
    return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

void Fill(ImDrawList* list, float x0, float y0, float x1, float y1, ImU32 col)
{
    list->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), col);
}

// Two 1-pixel edges: top and left in one colour, bottom and right in another.
void Edge(ImDrawList* list, ImVec2 min, ImVec2 max, ImU32 topLeft, ImU32 bottomRight)
{
    Fill(list, min.x, min.y, max.x - 1, min.y + 1, topLeft);
    Fill(list, min.x, min.y, min.x + 1, max.y - 1, topLeft);
    Fill(list, min.x, max.y - 1, max.x, max.y, bottomRight);
    Fill(list, max.x - 1, min.y, max.x, max.y, bottomRight);
}

// Text that Cp932ToUtf8 refuses is still shown: ASCII bytes stay and each other byte becomes "?".
// Bytes are judged singly, so 83 5C comes out as "?" and a backslash.
std::string ToUtf8Lenient(const std::string& cp932)
{
    std::string out;
    try {
        out = Cp932ToUtf8(cp932);
    } catch (const std::exception&) {
        for (unsigned char c : cp932) out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());   // memos keep CR LF
    return out;
}

// The code points of a UTF-8 text (a broken sequence reads as one U+FFFD).
template <class F>
void ForEachCodePoint(std::string_view utf8, F&& f)
{
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The lead byte's top bits give the length: E3 shifted right by 4 is 14, so three bytes. A
        // continuation byte in the lead's place gives 0.
        const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + static_cast<size_t>(length) > utf8.size()) {
            f(0xFFFDu);
            ++i;
            continue;
        }
        // The mask strips the length bits, then each further byte adds six: E3 80 80 gives 3, then
        // C0, then 3000, the ideographic space.
        uint32_t cp = length == 1 ? c : c & (0x7Fu >> length);
        for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]) & 0x3Fu);
        f(cp);
        i += static_cast<size_t>(length);
    }
}

// The font file's bytes for one atlas build. Mapped where the system can, so only the pages of the
// glyphs built become resident (the file is several megabytes); read whole elsewhere.
class TFontBytes {
public:
    // Leaves Data() null when the file cannot be read; the caller has to test for it.
    explicit TFontBytes(const std::string& path)
    {
#ifdef MOVRAK_MAP_FONT
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st{};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size <= INT32_MAX) {
            void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                Mapped = p;
                Bytes = p;
                Length = static_cast<size_t>(st.st_size);
            }
        }
        if (fd >= 0) ::close(fd);
        if (Mapped) return;
#endif
        size_t size = 0;
        Bytes = ImFileLoadToMemory(path.c_str(), "rb", &size, 0);
        Length = size;
    }
    ~TFontBytes()
    {
#ifdef MOVRAK_MAP_FONT
        if (Mapped) {
            ::munmap(Mapped, Length);
            return;
        }
#endif
        // ImFileLoadToMemory allocates with ImGui's allocator, so the bytes go back the same way.
        IM_FREE(Bytes);
    }
    TFontBytes(const TFontBytes&) = delete;
    TFontBytes& operator=(const TFontBytes&) = delete;
    void* Data() const { return Bytes; }
    int Size() const { return static_cast<int>(Length); }

private:
    void* Mapped = nullptr;
    void* Bytes = nullptr;
    size_t Length = 0;
};

}  // namespace

// The order matters: the context comes before any use of io, and both back ends before BuildAtlas,
// which makes its texture through the renderer. Raises EGameError when the font cannot be loaded.
// The video object and the window must outlive this one.
TSdlGui::TSdlGui(TSdlVideo& video, SDL_Window* window, const std::string& fontFile) : Video(video), Window(window)
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;   // the back end shows and hides the cursor
    io.ConfigWindowsMoveFromTitleBarOnly = true;
    ImGui_ImplSDL2_InitForSDLRenderer(window);
    ImGui_ImplSDLRenderer_Init(video.Renderer());
    FontFile = fontFile;
    BuildAtlas();   // the printable ASCII and Latin-1 now; every other glyph when a text needs it
    ApplyStyle();
    // Ties the bar to the font: DrawMenuBar halves the 8 spare pixels into 4 above and 4 below the
    // text.
    static_assert(kMenuBarHeight == static_cast<int>(kFontPixels) + 8);
    MenuHeight = kMenuBarHeight;
}

// Takes things down in the reverse order of the constructor. PaintTexture belongs to Video's
// renderer, so that must still exist here.
TSdlGui::~TSdlGui()
{
    if (PaintTexture) SDL_DestroyTexture(PaintTexture);
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

// Marks code points for the next BuildAtlas, leaving out control characters and those above FFFF.
// A glyph already marked does not set GlyphsPending, so a text of known glyphs costs no rebuild.
void TSdlGui::NoteGlyphs(std::string_view utf8)
{
    ForEachCodePoint(utf8, [this](uint32_t c) {
        if (c > 0xFFFF || c < 0x20 || Glyphs[c]) return;
        Glyphs[c] = true;
        GlyphsPending = true;
    });
}

// Notes the glyphs of a text before it is drawn. The last text per owner is kept, so an unchanged
// one is not converted again.
void TSdlGui::NoteCp932(const void* owner, const std::string& cp932)
{
    auto [it, added] = NotedTexts.try_emplace(owner);
    if (!added && it->second == cp932) return;
    it->second = cp932;
    NoteGlyphs(ToUtf8Lenient(Shown(cp932)));
}

// Collects the glyphs of the whole menu tree, closed submenus included, and of the visible panel,
// so that one atlas build can cover them before they are first drawn. LabelOf also fills the label
// cache on the way.
void TSdlGui::NoteModelTexts(const TMainMenu& menu, const TPanelModel& panel)
{
    struct TWalk {
        TSdlGui& Gui;
        void Items(const std::vector<std::unique_ptr<TMenuItem>>& items)
        {
            for (const auto& item : items) {
                Gui.LabelOf(*item);
                Items(item->Items);
            }
        }
    };
    TWalk{*this}.Items(menu.Items);
    if (!panel.Visible) return;
    NoteCp932(&panel.MissionMemoText, panel.MissionMemoText);
    NoteCp932(&panel.MsgMemoText, panel.MsgMemoText);
    for (const TButtonModel* button : {&panel.SpeedButton1, &panel.Open}) {
        NoteCp932(&button->Caption, button->Caption);
        NoteCp932(&button->Hint, button->Hint);
    }
}

// The atlas holds the glyphs the texts shown so far use (a few hundred), not all 7,500 of CP932:
// it builds in milliseconds and takes a fraction of the memory.
void TSdlGui::BuildAtlas()
{
    ImGuiIO& io = ImGui::GetIO();
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(io.Fonts->GetGlyphRangesDefault());
    for (uint32_t c = 0x100; c <= 0xFFFF; ++c)
        if (Glyphs[c]) builder.AddChar(static_cast<ImWchar>(c));
    builder.AddChar(0xFFFD);
    // mended: the menus' mark column showed as "?" when no text shown had an ideographic space
    builder.AddText(kMarkColumn);
    // A member, since the atlas keeps the pointer to the ranges until Build has read them.
    GlyphRanges.clear();
    builder.BuildRanges(&GlyphRanges);

    // The old texture goes first, then Clear frees the old fonts. An ImFont pointer from before is
    // dead after this, so BuildAtlas must not run between NewFrame and Render.
    ImGui_ImplSDLRenderer_DestroyFontsTexture();
    io.Fonts->Clear();
    io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    io.Fonts->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_MonoHinting | ImGuiFreeTypeBuilderFlags_Monochrome;
    ImFontConfig config;
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    // Declared before detach, so that it is destroyed after it: when something below throws, the
    // atlas forgets the bytes before they are unmapped or freed.
    const TFontBytes font(FontFile);
    // The atlas is handed the bytes as its own (it copies anything else whole) and lets go of them
    // again before they are given back, whatever happens in between.
    struct TDetach {
        ImFontAtlas& Atlas;
        const void* Bytes;
        void Now()
        {
            for (ImFontConfig& c : Atlas.ConfigData)
                if (c.FontData == Bytes) c.FontData = nullptr;
        }
        ~TDetach() { Now(); }
    } detach{*io.Fonts, font.Data()};
    if (!font.Data() || !io.Fonts->AddFontFromMemoryTTF(font.Data(), font.Size(), kFontPixels, &config, GlyphRanges.Data))
        throw EGameError("cannot load the widget font " + FontFile);
    if (!io.Fonts->Build()) throw EGameError("cannot build the widget font atlas from " + FontFile);
    if (!ImGui_ImplSDLRenderer_CreateFontsTexture()) throw EGameError("cannot make the widget font texture");
    // The texture holds the pixels now; the font's bytes and the atlas's own copies are not needed.
    detach.Now();
    // Frees the font data the atlas still points to, which is why detach.Now() has to run before
    // it.
    io.Fonts->ClearInputData();
    io.Fonts->ClearTexData();
    GlyphsPending = false;
    ++AtlasBuilds;
    // Texts wrapped with the old glyphs' widths are wrapped again.
    WrappedTexts.clear();
}

// Some measures come from class constants that other layouts also count on (the open dialog's
// field width uses kWindowPadding), so change those at the constant, not here.
void TSdlGui::ApplyStyle()
{
    ImGuiStyle& s = ImGui::GetStyle();
    s.WindowPadding = ImVec2(kWindowPadding, kWindowPadding);
    s.FramePadding = ImVec2(kFramePaddingX, 3);
    s.ItemSpacing = ImVec2(kItemSpacing, 5);
    s.ItemInnerSpacing = ImVec2(4, 4);
    s.ScrollbarSize = kScrollbarSize;
    s.GrabMinSize = 12;
    s.WindowRounding = s.ChildRounding = s.FrameRounding = s.PopupRounding = 0;
    s.ScrollbarRounding = s.GrabRounding = s.TabRounding = 0;
    s.WindowBorderSize = 1;
    s.ChildBorderSize = 0;
    s.PopupBorderSize = 1;
    s.FrameBorderSize = 0;
    s.DisplaySafeAreaPadding = ImVec2(0, 0);
    s.DisplayWindowPadding = ImVec2(0, 0);
    s.DisabledAlpha = 0.45f;
    s.WindowTitleAlign = ImVec2(0.0f, 0.5f);
    s.AntiAliasedLines = false;
    s.AntiAliasedLinesUseTex = false;

    ImVec4* c = s.Colors;
    c[ImGuiCol_Text] = Rgb(228, 228, 222);
    c[ImGuiCol_TextDisabled] = Rgb(140, 140, 140);
    c[ImGuiCol_WindowBg] = Rgb(66, 66, 72);
    c[ImGuiCol_ChildBg] = Rgb(0, 0, 0, 0);
    c[ImGuiCol_PopupBg] = Rgb(66, 66, 72);
    c[ImGuiCol_Border] = Rgb(12, 12, 14);
    c[ImGuiCol_BorderShadow] = Rgb(0, 0, 0, 0);
    c[ImGuiCol_FrameBg] = Rgb(26, 26, 30);
    c[ImGuiCol_FrameBgHovered] = Rgb(32, 32, 38);
    c[ImGuiCol_FrameBgActive] = Rgb(32, 32, 38);
    c[ImGuiCol_TitleBg] = Rgb(72, 72, 80);
    c[ImGuiCol_TitleBgActive] = Rgb(16, 36, 112);
    c[ImGuiCol_TitleBgCollapsed] = Rgb(72, 72, 80);
    c[ImGuiCol_MenuBarBg] = Rgb(66, 66, 72);
    c[ImGuiCol_ScrollbarBg] = Rgb(46, 46, 50);
    c[ImGuiCol_ScrollbarGrab] = Rgb(88, 88, 96);
    c[ImGuiCol_ScrollbarGrabHovered] = Rgb(104, 104, 112);
    c[ImGuiCol_ScrollbarGrabActive] = Rgb(118, 118, 126);
    c[ImGuiCol_CheckMark] = Rgb(228, 228, 222);
    c[ImGuiCol_SliderGrab] = Rgb(94, 94, 102);
    c[ImGuiCol_SliderGrabActive] = Rgb(118, 118, 126);
    c[ImGuiCol_Button] = Rgb(66, 66, 72);
    c[ImGuiCol_ButtonHovered] = Rgb(78, 78, 86);
    c[ImGuiCol_ButtonActive] = Rgb(50, 50, 56);
    c[ImGuiCol_Header] = Rgb(24, 52, 128);
    c[ImGuiCol_HeaderHovered] = Rgb(24, 52, 128);
    c[ImGuiCol_HeaderActive] = Rgb(30, 62, 150);
    c[ImGuiCol_Separator] = Rgb(36, 36, 40);
    c[ImGuiCol_TextSelectedBg] = Rgb(24, 52, 128);
    c[ImGuiCol_ModalWindowDimBg] = Rgb(0, 0, 0, 0);   // a modal box does not dim the window behind it
    c[ImGuiCol_NavHighlight] = Rgb(240, 200, 60);   // where the keyboard or the pad is
}

// Opens an input pass: the releases held back in the last one reach ImGui before any new event.
// Call it once, ahead of the pass's ProcessEvent calls.
void TSdlGui::BeginEvents()
{
    for (const SDL_Event& e : DeferredReleases) ImGui_ImplSDL2_ProcessEvent(&e);
    DeferredReleases.clear();
    DownThisPass.reset();
}

// Finds the menu beside the open one, going by the menus open in the last pass. Null when no menu
// is open or there is no other title to move to.
const TMenuItem* TSdlGui::NeighbourTitle(bool right) const
{
    if (!DrawnMenuBar || OpenMenusBefore.empty()) return nullptr;
    // The titles that open a drop-down; a title that is a command of its own (WEB) is passed over.
    std::vector<const TMenuItem*> titles;
    for (const auto& title : DrawnMenuBar->Items)
        if (title->Visible && !title->IsSeparator() && title->Enabled && !title->Items.empty()) titles.push_back(title.get());
    const auto open = std::find(titles.begin(), titles.end(), OpenMenusBefore.front());
    if (open == titles.end() || titles.size() < 2) return nullptr;
    const size_t at = static_cast<size_t>(open - titles.begin());
    // Wraps at both ends; adding size - 1 is a step to the left without going below zero. With
    // three titles, left from 0 gives (0 + 2) % 3 = 2.
    return titles[(at + (right ? 1 : titles.size() - 1)) % titles.size()];
}

// Passes an event to ImGui, with two exceptions: an arrow key that moves to another top menu is
// kept for DrawMenuBar, and the release of a key pressed in this same pass waits for the next
// BeginEvents.
void TSdlGui::ProcessEvent(const SDL_Event& e)
{
    if (e.type == SDL_KEYDOWN && (e.key.keysym.mod & (KMOD_CTRL | KMOD_SHIFT | KMOD_ALT)) == 0 &&
        (e.key.keysym.scancode == SDL_SCANCODE_RIGHT || e.key.keysym.scancode == SDL_SCANCODE_LEFT)) {
        const bool right = e.key.keysym.scancode == SDL_SCANCODE_RIGHT;
        // Right on an item with a submenu opens it; Left in a submenu closes it: ImGui's own.
        const bool ownMove = right ? NavOnSubmenu : OpenMenusBefore.size() > 1;
        if (!ownMove) {
            if (const TMenuItem* next = NeighbourTitle(right)) {
                // Not opened here, as that needs a frame; DrawMenuBar takes it up and clears it.
                NextTitle = next;
                return;
            }
        }
    }
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        const auto scancode = static_cast<size_t>(e.key.keysym.scancode);
        if (scancode < DownThisPass.size()) {
            if (e.type == SDL_KEYDOWN) {
                DownThisPass.set(scancode);
            } else if (DownThisPass.test(scancode)) {
                // The key states are read once a frame, so a press and its release in the same
                // pass would cancel out and a quick tap would be lost.
                DeferredReleases.push_back(e);
                return;
            }
        }
    }
    ImGui_ImplSDL2_ProcessEvent(&e);
}

// Switches keyboard and pad navigation together and leaves the other flags alone. BeginFrame's
// handling of Enter hangs on the keyboard flag set here.
void TSdlGui::SetNavigation(bool on)
{
    ImGuiIO& io = ImGui::GetIO();
    const ImGuiConfigFlags nav = ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    if (on) io.ConfigFlags |= nav;
    else io.ConfigFlags &= ~nav;
}

void TSdlGui::BeginFrame()
{
    // The place in a pass where the fonts may be replaced, as no frame is open yet.
    if (GlyphsPending) BuildAtlas();
    ImGui_ImplSDLRenderer_NewFrame();
    // Sets the display size from the window; the lines below overwrite it, and the mouse, in
    // target pixels, so they must stay between this call and ImGui::NewFrame.
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // The widgets live in the target's pixels, not the window's.
    io.DisplaySize = ImVec2(static_cast<float>(Video.TargetWidth()), static_cast<float>(Video.TargetHeight()));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    int mx = 0, my = 0;
    const Uint32 buttons = SDL_GetMouseState(&mx, &my);
    // With a button held the mouse is followed outside the window too, so a drag goes on.
    // Otherwise -FLT_MAX tells ImGui that there is no mouse.
    if (SDL_GetMouseFocus() == Window || buttons != 0) {
        float tx = 0, ty = 0;
        Video.WindowToTarget(mx, my, tx, ty);
        io.MousePos = ImVec2(tx, ty);
    } else {
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    }
    // Enter chooses, as Space does (this ImGui gives Enter to text fields only).
    if ((io.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) &&
        (io.KeysDown[SDL_SCANCODE_RETURN] || io.KeysDown[SDL_SCANCODE_KP_ENTER]))
        io.NavInputs[ImGuiNavInput_Activate] = 1.0f;
    ImGui::NewFrame();
    InFrame = true;
    BuiltHeight = Video.TargetHeight();
}

// Closes the build and makes its draw lists available. A true result means that some glyphs were
// missing, so another pass is needed to show them.
bool TSdlGui::EndFrame()
{
    ImGui::Render();
    InFrame = false;
    Valid = true;
    // The menus open in this pass become the ones to compare with in the next; OpenMenus starts
    // empty again.
    std::swap(OpenMenus, OpenMenusBefore);
    OpenMenus.clear();
    AnyMenuOpen = !OpenMenusBefore.empty();
    return GlyphsPending;   // the frame met glyphs the atlas does not hold yet
}

// Null during a build, before the first one has ended, or when the target's height has changed
// since the build.
ImDrawData* TSdlGui::DrawDataFor(int targetHeight) const
{
    if (InFrame || !Valid || targetHeight != BuiltHeight) return nullptr;
    return ImGui::GetDrawData();
}

bool TSdlGui::MouseOverWidgets() const
{
    return ImGui::GetIO().WantCaptureMouse;
}

bool TSdlGui::WantsTextInput() const
{
    return ImGui::GetIO().WantTextInput;
}

// Empties the queue as it hands it over, so an action that queues more adds to a fresh list and
// does not disturb the one being run.
std::vector<std::function<void()>> TSdlGui::TakeActions()
{
    std::vector<std::function<void()>> taken;
    taken.swap(Actions);
    return taken;
}

// The converted text is kept per owner and made again when the source text or the language
// differs. The text is compared as well as the address, since another object may later stand at
// the same address.
const std::string& TSdlGui::Utf8Of(const void* owner, const std::string& cp932)
{
    auto [it, added] = Texts.try_emplace(owner);
    TCachedText& cached = it->second;
    if (added || cached.Source != cp932 || cached.Language != LanguageGeneration()) {
        cached.Source = cp932;
        cached.Language = LanguageGeneration();
        cached.Utf8 = ToUtf8Lenient(Shown(cp932));
        NoteGlyphs(cached.Utf8);
    }
    return cached.Utf8;
}

float TSdlGui::TitleBarWidth(const char* utf8Title)
{
    return ImGui::CalcTextSize(utf8Title, nullptr, true).x + 2 * ImGui::GetStyle().FramePadding.x;
}

// Can be called outside a frame, and then builds missing glyphs at once so that they are measured
// too. Inside a frame the atlas cannot change, and a glyph it lacks counts with the fallback's
// width.
float TSdlGui::TextWidth(std::string_view utf8)
{
    NoteGlyphs(utf8);
    if (GlyphsPending && !InFrame) BuildAtlas();
    ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    return font->CalcTextSizeA(kFontPixels, FLT_MAX, 0, utf8.data(), utf8.data() + utf8.size()).x;
}

std::string TSdlGui::Wrapped(const std::string& utf8, float width)
{
    ImFont* font = ImGui::GetFont();
    return WrapText(utf8, width, [font](uint32_t c) {
        return c <= 0xFFFF ? font->GetCharAdvance(static_cast<ImWchar>(c)) : font->FallbackAdvanceX;
    });
}

// Like Utf8Of, with the wrap width as part of the test. A text with new glyphs is first wrapped by
// the fallback's width; BuildAtlas then clears this cache, and the next pass breaks the lines by
// the real widths.
const std::string& TSdlGui::WrappedUtf8Of(const void* owner, const std::string& cp932, float width)
{
    auto [it, added] = WrappedTexts.try_emplace(owner);
    TWrappedText& cached = it->second;
    if (added || cached.Width != width || cached.Source != cp932 || cached.Language != LanguageGeneration()) {
        cached.Source = cp932;
        cached.Language = LanguageGeneration();
        cached.Width = width;
        const std::string utf8 = ToUtf8Lenient(Shown(cp932));
        NoteGlyphs(utf8);
        cached.Utf8 = Wrapped(utf8, width);
    }
    return cached.Utf8;
}

// Labels read "caption##Name", so two items with the same caption keep separate ids. OpenPopup,
// IsPopupOpen and BeginMenu must all get this same string to mean the same menu.
const TSdlGui::TMenuLabel& TSdlGui::LabelOf(const TMenuItem& item)
{
    auto [it, added] = MenuLabels.try_emplace(&item);
    TMenuLabel& label = it->second;
    if (added || label.Caption != item.Caption || label.Name != item.Name || label.ShortCut != item.ShortCutText ||
        label.Language != LanguageGeneration()) {
        label.Language = LanguageGeneration();
        label.Caption = item.Caption;
        label.Name = item.Name;
        label.ShortCut = item.ShortCutText;
        label.Label = ToUtf8Lenient(Shown(item.Caption)) + "##" + item.Name;
        NoteGlyphs(label.Label);
    }
    return label;
}

const std::string* TSdlGui::DrawnMenuLabel(const TMenuItem& item) const
{
    const auto it = MenuLabels.find(&item);
    return it == MenuLabels.end() ? nullptr : &it->second.Label;
}

const std::string* TSdlGui::DrawnText(const void* owner) const
{
    const auto it = Texts.find(owner);
    return it == Texts.end() ? nullptr : &it->second.Utf8;
}

// Called on each pass in which a menu is open. OnOpen runs on the first of these alone, told by
// the menu's absence from the last pass, and at once, so what it changes is in the drop-down drawn
// right after. It may rebuild the item's own children but not the list the item stands in, which
// the caller is walking.
void TSdlGui::MenuOpened(TMenuItem& item)
{
    OpenMenus.push_back(&item);
    if (std::find(OpenMenusBefore.begin(), OpenMenusBefore.end(), &item) != OpenMenusBefore.end()) return;
    if (!item.OnOpen) return;
    try {
        item.OnOpen();
    } catch (const std::exception& e) {
        // Not thrown through the widget build: handed to the message loop, which logs it.
        Actions.push_back([error = std::current_exception()] { std::rethrow_exception(error); });
    }
}

// With openFirst the first enabled title that has items is opened. MenuPath names menus to be
// opened from code, and NextTitle is the move made with an arrow key. Chosen items queue their
// OnClick.
void TSdlGui::DrawMenuBar(TMainMenu& menu, bool openFirst)
{
    const float padY = (static_cast<float>(MenuHeight) - kFontPixels) / 2;
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(6, padY));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(3, 3));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    DrawnMenuBar = &menu;
    NavOnSubmenuNow = false;
    if (ImGui::BeginMainMenuBar()) {
        ImDrawList* list = ImGui::GetWindowDrawList();
        const ImVec2 barMin = ImGui::GetWindowPos();
        const ImVec2 barMax(barMin.x + ImGui::GetWindowWidth(), barMin.y + ImGui::GetWindowHeight());
        Fill(list, barMin.x, barMax.y - 1, barMax.x, barMax.y, kShadow);
        ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, 0.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(3, 4));
        for (auto& title : menu.Items) {
            if (!title->Visible || title->IsSeparator()) continue;
            const TMenuLabel& label = LabelOf(*title);
            // F10 or a lone Alt: the first menu opens for the arrow keys (or the pad).
            const bool onPath = !MenuPath.empty() && MenuPath.front() == title.get() && !ImGui::IsPopupOpen(label.Label.c_str());
            // Cleared on use, so the menu is opened once and the player can close it again.
            const bool next = NextTitle == title.get();
            if (next) NextTitle = nullptr;
            if ((openFirst || onPath || next) && title->Enabled && !title->Items.empty()) {
                // The bar takes the focus first, or the menu would close as a focus elsewhere does.
                ImGui::FocusWindow(ImGui::GetCurrentWindow());
                ImGui::OpenPopup(label.Label.c_str());
                openFirst = false;
            }
            if (title->Items.empty()) {
                if (ImGui::MenuItem(label.Label.c_str(), nullptr, false, title->Enabled) && title->OnClick)
                    Actions.push_back(title->OnClick);
                continue;
            }
            if (ImGui::BeginMenu(label.Label.c_str(), title->Enabled)) {
                MenuOpened(*title);
                DrawMenuItems(title->Items);
                ImGui::EndMenu();
            }
        }
        ImGui::PopStyleVar(2);
        ImGui::EndMainMenuBar();
    }
    ImGui::PopStyleVar(3);
    // Published after the whole bar is drawn, for ProcessEvent to read between passes.
    NavOnSubmenu = NavOnSubmenuNow;
}

// Draws one open drop-down into the current popup window and calls itself for each open submenu.
void TSdlGui::DrawMenuItems(std::vector<std::unique_ptr<TMenuItem>>& items)
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 6));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, 3));
    const float fontSize = ImGui::GetFontSize();
    for (auto& item : items) {
        if (!item->Visible) continue;
        if (item->IsSeparator()) {
            const ImVec2 p = ImGui::GetCursorScreenPos();
            const float x0 = ImGui::GetWindowPos().x + 2;
            const float x1 = ImGui::GetWindowPos().x + ImGui::GetWindowWidth() - 2;
            ImGui::Dummy(ImVec2(1, 2));
            Fill(list, x0, p.y + 1, x1, p.y + 2, kShadow);
            Fill(list, x0, p.y + 2, x1, p.y + 3, kFaceLight);
            continue;
        }
        const TMenuLabel& label = LabelOf(*item);
        const ImVec2 pos = ImGui::GetCursorScreenPos();
        if (!item->Items.empty()) {
            // Notes that the keyboard is on an entry with a submenu, where ProcessEvent must leave
            // Right to ImGui.
            if (ImGui::GetID(label.Label.c_str()) == ImGui::GetFocusID()) NavOnSubmenuNow = true;
            if (std::find(MenuPath.begin(), MenuPath.end(), item.get()) != MenuPath.end() && item->Enabled &&
                !ImGui::IsPopupOpen(label.Label.c_str()))
                ImGui::OpenPopup(label.Label.c_str());
            if (ImGui::BeginMenuEx(label.Label.c_str(), kMarkColumn, item->Enabled)) {
                MenuOpened(*item);
                DrawMenuItems(item->Items);
                ImGui::EndMenu();
            }
            continue;
        }
        const char* shortCut = label.ShortCut.empty() ? nullptr : label.ShortCut.c_str();
        // The check is passed as false and drawn by hand below, in the column at the left that
        // kMarkColumn keeps free.
        if (ImGui::MenuItemEx(label.Label.c_str(), kMarkColumn, shortCut, false, item->Enabled) && item->OnClick)
            Actions.push_back(item->OnClick);
        if (item->Checked) {
            const ImU32 col = ImGui::GetColorU32(item->Enabled ? ImGuiCol_Text : ImGuiCol_TextDisabled);
            if (item->RadioItem) {
                list->AddCircleFilled(ImVec2(pos.x + fontSize * 0.5f, pos.y + fontSize * 0.5f), fontSize * 0.22f, col, 12);
            } else {
                ImGui::RenderCheckMark(list, ImVec2(pos.x + fontSize * 0.12f, pos.y + fontSize * 0.1f), col,
                                       fontSize * 0.8f);
            }
        }
    }
    ImGui::PopStyleVar(2);
    // The drop-down's own raised edge, over its border.
    const ImVec2 min = ImGui::GetWindowPos();
    const ImVec2 max(min.x + ImGui::GetWindowWidth(), min.y + ImGui::GetWindowHeight());
    // Not cut to the inner clip rectangle, or the edge along the border would be lost.
    list->PushClipRect(min, max, false);
    RaisedEdge(list, min, max, false);
    list->PopClipRect();
}

void TSdlGui::SunkenEdge(ImDrawList* list, ImVec2 min, ImVec2 max)
{
    Edge(list, min, max, kShadow, kHighlight);
    Edge(list, ImVec2(min.x + 1, min.y + 1), ImVec2(max.x - 1, max.y - 1), kDarkShadow, kFaceLight);
}

void TSdlGui::RaisedEdge(ImDrawList* list, ImVec2 min, ImVec2 max, bool pressed)
{
    if (pressed) {
        Edge(list, min, max, kDarkShadow, kDarkShadow);
        Edge(list, ImVec2(min.x + 1, min.y + 1), ImVec2(max.x - 1, max.y - 1), kShadow, kFace);
        return;
    }
    Edge(list, min, max, kHighlight, kDarkShadow);
    Edge(list, ImVec2(min.x + 1, min.y + 1), ImVec2(max.x - 1, max.y - 1), kFaceLight, kShadow);
}

// An invisible button supplies the clicking and the id, and the face is then painted over its
// place through the draw list alone. So it stays ImGui's last item, and a caller may ask
// IsItemHovered straight after.
bool TSdlGui::BevelButton(const char* id, const char* utf8Label, ImVec2 size, bool flat, bool isDefault)
{
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const bool clicked = ImGui::InvisibleButton(id, size);
    const ImGuiID itemId = ImGui::GetItemID();
    const bool hovered = ImGui::IsItemHovered();
    // The button comes up again while the pointer is dragged off it, when letting go would not
    // click.
    const bool held = ImGui::IsItemActive() && hovered;
    const ImVec2 max(min.x + size.x, min.y + size.y);
    ImDrawList* list = ImGui::GetWindowDrawList();
    Fill(list, min.x, min.y, max.x, max.y, kFace);
    if (flat) {
        if (held) Edge(list, min, max, kShadow, kHighlight);
        else if (hovered) Edge(list, min, max, kHighlight, kShadow);
    } else if (isDefault) {
        Edge(list, min, max, kDarkShadow, kDarkShadow);
        RaisedEdge(list, ImVec2(min.x + 1, min.y + 1), ImVec2(max.x - 1, max.y - 1), held);
    } else {
        RaisedEdge(list, min, max, held);
    }
    ImGui::RenderNavHighlight(ImRect(min, max), itemId, ImGuiNavHighlightFlags_TypeThin);
    const ImVec2 text = ImGui::CalcTextSize(utf8Label);
    const float shift = held ? 1.0f : 0.0f;
    list->AddText(ImVec2(IM_FLOOR(min.x + (size.x - text.x) / 2 + shift), IM_FLOOR(min.y + (size.y - text.y) / 2 + shift)),
                  kText, utf8Label);
    return clicked;
}

// Call it for each control on every pass. The clock starts when the pointer comes to a new owner
// and counts on while it stays: the hint is seen from 0.5 to 3 seconds, then not again until the
// pointer has left.
void TSdlGui::ShowHint(const void* owner, const std::string& cp932Hint, bool hovered)
{
    if (!hovered) return;
    // Tells DrawPanel that the pointer is still on a control; otherwise it forgets HintOwner and
    // the clock starts over.
    HintSeen = true;
    if (HintOwner != owner) {
        HintOwner = owner;
        HintTime = 0;
    } else {
        HintTime += ImGui::GetIO().DeltaTime;
    }
    if (cp932Hint.empty() || HintTime < kHintDelay || HintTime > kHintHide) return;
    const std::string& text = Utf8Of(&cp932Hint, cp932Hint);
    // The classic pale yellow hint window.
    ImGui::PushStyleColor(ImGuiCol_PopupBg, Rgb(255, 255, 225));
    ImGui::PushStyleColor(ImGuiCol_Text, Rgb(0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Border, Rgb(0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(3, 2));
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
    ImGui::EndTooltip();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(3);
}

// The model's places are relative to the panel, and top shifts them all down to where the panel
// stands in the target.
void TSdlGui::DrawPanel(TPanelModel& panel, int top)
{
    const float y0 = static_cast<float>(top);
    ImGui::SetNextWindowPos(ImVec2(0, y0));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(TSdlVideo::kGameWidth), static_cast<float>(TSdlVideo::kGameHeight)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoScrollWithMouse |
                                   ImGuiWindowFlags_NoFocusOnAppearing;   // an open menu stays open
    if (ImGui::Begin("##Panel", nullptr, flags)) {
        ImDrawList* list = ImGui::GetWindowDrawList();
        // The panel's lowered bevel.
        Edge(list, ImVec2(0, y0), ImVec2(TSdlVideo::kGameWidth, y0 + TSdlVideo::kGameHeight), kShadow, kHighlight);

        HintSeen = false;
        // The controls overlap by a pixel here and there. As on the form, the picture and the flat
        // button are painted on the panel itself, under the memos and the push button, which
        // stack in the order they were made.
        DrawPaintBox(panel, top);
        DrawPanelButton(panel.SpeedButton1, top, true);
        // A new mission text starts at its first line; the message memo keeps the place the player
        // scrolled to.
        const bool fromTop = panel.MissionMemoVersion != MemoVersion;
        MemoVersion = panel.MissionMemoVersion;
        DrawMemo("##MissionMemo", panel.MissionMemoPlace, top, panel.MissionMemoText, fromTop);
        DrawMemo("##MsgMemo", panel.MsgMemoPlace, top, panel.MsgMemoText, false);
        DrawPanelButton(panel.Open, top, false);
        if (!HintSeen) HintOwner = nullptr;
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
}

namespace {
// A memo's sunken edge and its inner margins, as narrow as the edit control's, so the help memo's
// lines (broken by hand to fit the original memo) fit without a lone character wrapping over.
constexpr float kEdge = 2, kPadX = 2, kPadY = 3;
}  // namespace

// What is left for text after both edges, both margins and the scroll bar: a memo 200 wide has 192
// less the bar. The text is wrapped to this, so it must match the child window made in DrawMemo.
float TSdlGui::MemoTextWidth(const TRect& place)
{
    return static_cast<float>(place.Width()) - 2 * kEdge - 2 * kPadX - ImGui::GetStyle().ScrollbarSize;
}

void TSdlGui::DrawMemo(const char* id, const TRect& place, int top, const std::string& cp932, bool fromTop)
{
    const ImVec2 min(static_cast<float>(place.Left), static_cast<float>(place.Top + top));
    const ImVec2 max(static_cast<float>(place.Right), static_cast<float>(place.Bottom + top));
    ImDrawList* list = ImGui::GetWindowDrawList();
    Fill(list, min.x, min.y, max.x, max.y, IM_COL32(26, 26, 30, 255));
    SunkenEdge(list, min, max);
    const float textWidth = MemoTextWidth(place);
    const std::string& text = WrappedUtf8Of(&cp932, cp932, textWidth);
    ImGui::SetCursorScreenPos(ImVec2(min.x + kEdge, min.y + kEdge));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kPadX, kPadY));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    // The scroll bar is there even when the text fits, so the width for wrapping does not depend
    // on the text's length.
    ImGui::BeginChild(id, ImVec2(max.x - min.x - 2 * kEdge, max.y - min.y - 2 * kEdge), false,
                      ImGuiWindowFlags_AlwaysVerticalScrollbar | ImGuiWindowFlags_NoNav);
    ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
    if (fromTop) ImGui::SetScrollY(0);
    // SetScrollY takes effect on the next pass, so after a jump to the top this still notes the
    // place of the present one.
    LastMemoScroll[id] = ImGui::GetScrollY();
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
}

float TSdlGui::MemoScrollY(const char* id) const
{
    const auto it = LastMemoScroll.find(id);
    return it == LastMemoScroll.end() ? 0 : it->second;
}

// The picture is turned into a texture when PaintBoxVersion changes, and that texture is drawn
// again on the other passes. Whoever alters the picture must therefore change the version to have
// it seen.
void TSdlGui::DrawPaintBox(TPanelModel& panel, int top)
{
    const TSurface& picture = panel.PaintBoxPicture;
    if (panel.PaintBoxVersion != PaintVersion) {
        PaintVersion = panel.PaintBoxVersion;
        Video.Invalidate();   // the same draw lists show a new picture
        // A texture's size is fixed, so another picture size needs a new one; at the same size the
        // old one is filled again.
        if (PaintTexture && (PaintWidth != picture.Width() || PaintHeight != picture.Height())) {
            SDL_DestroyTexture(PaintTexture);
            PaintTexture = nullptr;
        }
        PaintWidth = picture.Width();
        PaintHeight = picture.Height();
        if (PaintWidth > 0 && PaintHeight > 0) {
            if (!PaintTexture)
                PaintTexture = SDL_CreateTexture(Video.Renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                                 PaintWidth, PaintHeight);
            PaintPixels.resize(static_cast<size_t>(PaintWidth) * static_cast<size_t>(PaintHeight));
            ConvertToArgb(picture, panel.PaintBoxPalette, PaintPixels.data(), PaintWidth);
            if (PaintTexture) {
                SDL_SetTextureBlendMode(PaintTexture, SDL_BLENDMODE_NONE);
                // The pitch is in bytes, four to a pixel: 100 wide makes 400.
                SDL_UpdateTexture(PaintTexture, nullptr, PaintPixels.data(), PaintWidth * 4);
            }
        }
    }
    if (!PaintTexture || PaintWidth <= 0 || PaintHeight <= 0) return;
    const TRect& place = panel.PaintBoxPlace;
    const ImVec2 min(static_cast<float>(place.Left), static_cast<float>(place.Top + top));
    const ImVec2 max(static_cast<float>(place.Right), static_cast<float>(place.Bottom + top));
    ImDrawList* list = ImGui::GetWindowDrawList();
    // No stretching, no centring: the picture's top-left at the box's, cut at its edges.
    list->PushClipRect(min, max, true);
    list->AddImage(reinterpret_cast<ImTextureID>(PaintTexture), min,
                   ImVec2(min.x + static_cast<float>(PaintWidth), min.y + static_cast<float>(PaintHeight)));
    list->PopClipRect();
}

void TSdlGui::DrawPanelButton(TButtonModel& button, int top, bool flat)
{
    const TRect& place = button.Place;
    ImGui::SetCursorScreenPos(ImVec2(static_cast<float>(place.Left), static_cast<float>(place.Top + top)));
    // The panel's buttons share the id "##button"; the model's address keeps them apart.
    ImGui::PushID(&button);
    const bool clicked = BevelButton("##button", Utf8Of(&button.Caption, button.Caption).c_str(),
                                     ImVec2(static_cast<float>(place.Width()), static_cast<float>(place.Height())), flat);
    ImGui::PopID();
    if (clicked && button.OnClick) Actions.push_back(button.OnClick);
    // Relies on the button still being the last item, so nothing that adds an item may come in
    // between.
    ShowHint(&button, button.Hint, ImGui::IsItemHovered());
}

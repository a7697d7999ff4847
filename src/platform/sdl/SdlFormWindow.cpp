// The form's own windows (options, help, scores) drawn from their models. What the player does
// is queued as the model's own operations, which the message loop runs after the build.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>

#include "SdlGui.h"
#include "platform/FormWindow.h"

namespace {

using TKind = TControl::TKind;

const ImVec4 kHeadingColour(0.62f, 0.80f, 1.0f, 1.0f);
const ImVec4 kErrorColour(1.0f, 0.55f, 0.45f, 1.0f);
constexpr float kLabelWidth = TSdlGui::kFormLabelColumn;
constexpr float kButtonHeight = TSdlGui::kFormButtonHeight;

}  // namespace

// Runs inside a frame: sizes and places the window, draws each control through DrawControl, and
// queues what the player did in Actions. The handlers hold a pointer to w, so w must still exist
// when the queue is run.
void TSdlGui::DrawFormWindow(TFormWindow& w)
{
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Keeps 8 pixels free on either side: a 640-pixel target caps the width at 624.
    const float width = std::min(w.Width, display.x - 16);
    // A model height of 0 is passed on as 0, and AlwaysAutoResize below then fits the window to
    // its controls.
    const float height = w.Height > 0 ? std::min(w.Height, display.y - MenuHeight - 16) : 0;
    // Fresh means rebuilt, or shown again after WindowHidden: such a window is centred, sized,
    // focused and scrolled to the top anew. This has to be worked out before the two maps are
    // updated below, or it would never be true.
    const bool fresh = WindowVersions[&w] != w.Version || !WasVisible[&w];
    // Rebuilt controls are new objects: the places of the old ones go (each is noted again when drawn).
    if (WindowVersions[&w] != w.Version) DrawnControls.clear();
    WindowVersions[&w] = w.Version;
    WasVisible[&w] = true;
    // A fresh pass forces the place; on later ones the window stays where the player dragged it.
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, (display.y + MenuHeight) * 0.5f), fresh ? ImGuiCond_Always : ImGuiCond_Appearing,
                            ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(width, height), fresh ? ImGuiCond_Always : ImGuiCond_Appearing);
    if (fresh) ImGui::SetNextWindowFocus();
    TCachedText& cachedTitle = WindowTitles[&w];
    if (cachedTitle.Utf8.empty() || cachedTitle.Source != w.Caption || cachedTitle.Language != LanguageGeneration()) {
        cachedTitle.Source = w.Caption;
        cachedTitle.Language = LanguageGeneration();
        // ImGui shows the text before "##" and takes the whole string as the window's identity, so
        // the name tells apart windows with equal captions.
        cachedTitle.Utf8 = Utf8Of(&w.Caption, w.Caption) + "##" + w.Name;
    }
    const std::string& title = cachedTitle.Utf8;
    bool open = true;
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.26f, 0.26f, 0.28f, 1.0f));
    const bool shown = ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                                              (height > 0 ? 0 : ImGuiWindowFlags_AlwaysAutoResize));
    ImGui::PopStyleColor();
    TFormWindow* window = &w;
    // Queued, because the controls of this window are still to be drawn below and Close must not
    // run in the middle of that.
    if (!open) Actions.push_back([window] { window->Close(); });
    if (shown) {
        if (fresh) ImGui::SetScrollY(0);
        for (TControl& c : w.Controls) DrawControl(w, c);
    }
    ImGui::End();
}

// Makes the printf format of a slider's value. A percent sign in the unit is doubled so that it
// prints as itself: the unit "%" gives "%d%%", and 50 shows as "50%".
std::string TSdlGui::SliderFormat(const std::string& unit)
{
    std::string format = "%d";
    for (char ch : unit) {
        format += ch;
        if (ch == '%') format += '%';
    }
    return format;
}

// Makes the next DrawFormWindow treat the window as fresh, even when its version is unchanged.
void TSdlGui::WindowHidden(const TFormWindow& w) { WasVisible[&w] = false; }

// Draws one control from its model and notes its rectangle in DrawnControls. The widgets work on
// copies of the model's values, and a change goes into Actions under the control's name, so the
// look follows on a pass after the handler has run.
void TSdlGui::DrawControl(TFormWindow& w, TControl& c)
{
    TFormWindow* window = &w;
    const std::string& name = c.Name;   // copied into a handler only when the player acts
    if (c.SameLine) {
        // SameLine counts from the window's edge, the model's Column from inside the padding.
        if (c.Column > 0) ImGui::SameLine(c.Column + ImGui::GetStyle().WindowPadding.x);
        else ImGui::SameLine();
    }
    // Widget ids such as "##button" and "##slider" repeat from control to control; the name on the
    // id stack keeps them apart.
    ImGui::PushID(c.Name.c_str());
    if (!c.Enabled) ImGui::BeginDisabled();
    TDrawnControl& drawn = DrawnControls[&c];
    drawn.HasLabel = false;
    auto noteLabel = [&drawn] {
        drawn.HasLabel = true;
        drawn.LabelMin = ImGui::GetItemRectMin();
        drawn.LabelMax = ImGui::GetItemRectMax();
    };
    const std::string& caption = Utf8Of(&c.Caption, c.Caption);
    switch (c.Kind) {
    case TKind::Heading:
        ImGui::Dummy(ImVec2(1, 4));
        ImGui::PushStyleColor(ImGuiCol_Text, kHeadingColour);
        ImGui::TextUnformatted(caption.c_str());
        ImGui::PopStyleColor();
        drawn.Min = ImGui::GetItemRectMin();
        drawn.Max = ImGui::GetItemRectMax();
        ImGui::Separator();
        break;
    case TKind::Text:
        if (c.Error) ImGui::PushStyleColor(ImGuiCol_Text, kErrorColour);
        if (c.SameLine || c.Column > 0) ImGui::TextUnformatted(caption.c_str());
        else ImGui::TextWrapped("%s", caption.c_str());
        if (c.Error) ImGui::PopStyleColor();
        break;
    case TKind::Check: {
        bool checked = c.Checked;
        if (ImGui::Checkbox(caption.c_str(), &checked)) Actions.push_back([window, name] { window->Click(name); });
        break;
    }
    case TKind::Choice: {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(caption.c_str());
        noteLabel();
        ImGui::SameLine(kLabelWidth);
        // A positive width is taken as pixels, kToTheEdge reaches to the right edge (ImGui's
        // -FLT_MIN), and anything else gets the common field width.
        ImGui::SetNextItemWidth(c.Width > 0 ? c.Width : c.Width == TControl::kToTheEdge ? -FLT_MIN : TSdlGui::kFormFieldWidth);
        // An index out of range shows the nearest item: with three items, 7 becomes 2. An empty
        // list gives 0, which the next line does not use.
        const int index = std::clamp(c.Index, 0, std::max(0, static_cast<int>(c.Items.size()) - 1));
        const char* preview = c.Items.empty() ? "" : Utf8Of(&c.Items[static_cast<size_t>(index)], c.Items[static_cast<size_t>(index)]).c_str();
        if (ImGui::BeginCombo("##choice", preview)) {
            for (int i = 0; i < static_cast<int>(c.Items.size()); ++i) {
                const std::string& item = Utf8Of(&c.Items[static_cast<size_t>(i)], c.Items[static_cast<size_t>(i)]);
                ImGui::PushID(i);
                if (ImGui::Selectable(item.c_str(), i == index)) Actions.push_back([window, name, i] { window->Choose(name, i); });
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
        break;
    }
    case TKind::Slider: {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(caption.c_str());
        noteLabel();
        ImGui::SameLine(kLabelWidth);
        ImGui::SetNextItemWidth(c.Width > 0 ? c.Width : TSdlGui::kFormFieldWidth);
        // The value under the player's hand. While this slider is SliderOwner it runs ahead of the
        // model; at other times it is set back to c.Value on each pass.
        int& shown = SliderValues[&c];
        if (SliderOwner != &c) shown = c.Value;
        const std::string format = SliderFormat(c.Unit);
        ImGui::SliderInt("##slider", &shown, c.Min, c.Max, format.c_str(), ImGuiSliderFlags_AlwaysClamp);
        if (ImGui::IsItemActivated()) SliderOwner = &c;
        // Taken into effect (and kept) when the player lets go, not at every step of the drag.
        if (ImGui::IsItemDeactivated()) {
            SliderOwner = nullptr;
            const int value = shown;
            if (value != c.Value) Actions.push_back([window, name, value] { window->Slide(name, value); });
        }
        break;
    }
    case TKind::Button: {
        const ImVec2 size(c.Width > 0 ? c.Width
                                      : std::max(TSdlGui::kFormButtonMinWidth, ImGui::CalcTextSize(caption.c_str()).x + TSdlGui::kFormButtonMargin),
                          kButtonHeight);
        if (BevelButton("##button", caption.c_str(), size)) Actions.push_back([window, name] { window->Click(name); });
        break;
    }
    case TKind::KeyField: {
        static const std::string kWaiting = "...";
        const std::string& label = c.Listening ? kWaiting : caption;
        if (BevelButton("##key", label.c_str(), ImVec2(c.Width > 0 ? c.Width : TSdlGui::kFormKeyFieldWidth, kButtonHeight), false,
                        c.Listening))
            Actions.push_back([window, name] { window->Click(name); });
        break;
    }
    case TKind::Table: {
        const int columns = static_cast<int>(c.Items.size());
        if (columns > 0 && ImGui::BeginTable("##table", columns,
                                             ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY |
                                                 ImGuiTableFlags_SizingStretchProp,
                                             ImVec2(0, TSdlGui::kFormTableHeight))) {
            ImGui::TableSetupScrollFreeze(0, 1);
            for (const std::string& head : c.Items) ImGui::TableSetupColumn(Utf8Of(&head, head).c_str());
            ImGui::TableHeadersRow();
            // Draws just the rows in view, so a long table converts its cells, and asks for their
            // glyphs, as they are scrolled to.
            ImGuiListClipper clipper;
            clipper.Begin(static_cast<int>(c.Rows.size()));
            while (clipper.Step()) {
                for (int r = clipper.DisplayStart; r < clipper.DisplayEnd; ++r) {
                    ImGui::TableNextRow();
                    for (const std::string& cell : c.Rows[static_cast<size_t>(r)]) {
                        ImGui::TableNextColumn();
                        ImGui::TextUnformatted(Utf8Of(&cell, cell).c_str());
                    }
                }
            }
            drawn.Columns.resize(static_cast<size_t>(columns));
            // Has to be read before EndTable, after which this table is no longer the current one.
            for (int i = 0; i < columns; ++i) drawn.Columns[static_cast<size_t>(i)] = ImGui::GetCurrentTable()->Columns[i].WidthGiven;
            ImGui::EndTable();
        }
        break;
    }
    case TKind::Separator:
        ImGui::Dummy(ImVec2(1, 2));
        ImGui::Separator();
        ImGui::Dummy(ImVec2(1, 2));
        break;
    }
    // A table's rectangle is its whole box, a heading's its text (its rule spans the window); any
    // other control's is its last widget's. A separator has none.
    if (c.Kind != TKind::Heading && c.Kind != TKind::Separator) {
        drawn.Min = ImGui::GetItemRectMin();
        drawn.Max = ImGui::GetItemRectMax();
    }
    // Handlers are queued, so a click on this control cannot have changed Enabled since the
    // matching BeginDisabled.
    if (!c.Enabled) ImGui::EndDisabled();
    ImGui::PopID();
}

// Null for a control not drawn since the last rebuild cleared the map. Do not keep the pointer:
// the next rebuild clears it again.
const TSdlGui::TDrawnControl* TSdlGui::DrawnControl(const TControl& control) const
{
    const auto it = DrawnControls.find(&control);
    return it == DrawnControls.end() ? nullptr : &it->second;
}

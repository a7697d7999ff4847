// The model of the form's own windows (options, help, scores, a question): controls stacked top to
// bottom. Form code builds and changes the model; the SDL back end draws it with ImGui and calls
// the same operations a test calls on the headless back end, so a test clicks what a player clicks.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TControl {
    static constexpr float kToTheEdge = -1;
    enum class TKind {
        Text,        // Caption, wrapped
        Heading,     // Caption, a section title with a rule
        Check,       // Caption, Checked
        Choice,      // Caption, Items, Index
        Slider,      // Caption, Value in Min..Max (shown with Unit)
        Button,      // Caption
        KeyField,    // Caption (the bound key's name); clicked, it waits for a key or pad button
        Table,       // Items: the column titles; Rows: the cells
        Separator,
    };
    TKind Kind = TKind::Text;
    std::string Name;                  // what tests and the form find it by
    std::string Caption;               // CP932
    bool Enabled = true;
    bool SameLine = false;             // beside the control before it
    float Column = 0;                  // with SameLine: its x offset in the window, 0 = just after
    float Width = 0;                   // 0 = the back end's choice, kToTheEdge = to the window's right edge
    bool Checked = false;
    std::vector<std::string> Items;    // CP932
    int Index = 0;
    int Value = 0, Min = 0, Max = 100;
    std::string Unit;                  // "%"
    std::vector<std::vector<std::string>> Rows;   // CP932
    bool Listening = false;            // a key field waiting for its key
    bool Error = false;                // a text shown as a warning
    // After the player changed the value, or clicked a button or key field.
    std::function<void()> OnChange;
    // The key (physical code, 0 none) or pad button (1..32, 0 none) pressed while Listening.
    std::function<void(int vk, int padButton)> OnKey;
};

struct TFormWindow {
    std::string Name;
    std::string Caption;               // CP932
    bool Visible = false;
    float Width = 520, Height = 0;     // pixels; height 0: as high as the controls
    std::vector<TControl> Controls;
    int Version = 0;                   // bumped when the controls are rebuilt (the view scrolls to the top)
    std::function<void()> OnClose;     // the close box, or Esc

    TControl* Find(const std::string& name);
    TControl& Add(TControl::TKind kind, const std::string& name, const std::string& caption);
    // What the player does, as the back end and the tests do it.
    void Click(const std::string& name);                 // a button, a check box (toggles), a key field (listens)
    void Choose(const std::string& name, int index);     // a choice
    void Slide(const std::string& name, int value);      // a slider (kept to Min..Max)
    void PressKey(int vk, int padButton);                // to the key field that listens
    void Close();
    // The key field waiting for a key, or null.
    TControl* ListeningField();
};

// A question with two answers (CP932), asked by the window's front end in a box of its own.
struct TQuestion {
    std::string Text;
    std::string Yes;
    std::string No;
};

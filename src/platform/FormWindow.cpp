/*
 * Turns player actions into changes of the window's controls. Each action looks its control up by
 * name, or by its listening state for a key press, and does nothing if that control is missing.
 * Otherwise it updates the model first and then runs the handler, so the handler reads the new
 * state.
 */
#include "FormWindow.h"

#include <algorithm>

TControl* TFormWindow::Find(const std::string& name)
{
    for (TControl& c : Controls)
        if (c.Name == name) return &c;
    return nullptr;
}

TControl& TFormWindow::Add(TControl::TKind kind, const std::string& name, const std::string& caption)
{
    // Growing the vector may move the controls, so the returned reference holds only until the
    // next Add.
    Controls.emplace_back();
    TControl& c = Controls.back();
    c.Kind = kind;
    c.Name = name;
    c.Caption = caption;
    return c;
}

void TFormWindow::Click(const std::string& name)
{
    TControl* c = Find(name);
    if (!c || !c->Enabled) return;
    switch (c->Kind) {
    case TControl::TKind::Check: c->Checked = !c->Checked; break;
    case TControl::TKind::KeyField:
        // Clearing the others first leaves one listening field, the one PressKey will serve.
        for (TControl& other : Controls) other.Listening = false;
        c->Listening = true;
        break;
    case TControl::TKind::Button: break;
    default: return;
    }
    // The handler may rebuild the controls: it runs on a copy.
    if (auto handler = c->OnChange) handler();
}

void TFormWindow::Choose(const std::string& name, int index)
{
    TControl* c = Find(name);
    if (!c || !c->Enabled || c->Kind != TControl::TKind::Choice) return;
    if (index < 0 || index >= static_cast<int>(c->Items.size()) || index == c->Index) return;
    c->Index = index;
    if (auto handler = c->OnChange) handler();
}

void TFormWindow::Slide(const std::string& name, int value)
{
    TControl* c = Find(name);
    if (!c || !c->Enabled || c->Kind != TControl::TKind::Slider) return;
    // With a range of 0 to 100, 130 becomes 100; if the slider already stood at 100, no handler
    // runs.
    value = std::clamp(value, c->Min, c->Max);
    if (value == c->Value) return;
    c->Value = value;
    if (auto handler = c->OnChange) handler();
}

void TFormWindow::PressKey(int vk, int padButton)
{
    TControl* c = ListeningField();
    if (!c) return;
    // Cleared before the handler runs, so the handler can start listening again.
    c->Listening = false;
    if (auto handler = c->OnKey) handler(vk, padButton);
}

void TFormWindow::Close()
{
    for (TControl& c : Controls) c.Listening = false;
    Visible = false;
    if (auto handler = OnClose) handler();
}

TControl* TFormWindow::ListeningField()
{
    for (TControl& c : Controls)
        if (c.Listening) return &c;
    return nullptr;
}

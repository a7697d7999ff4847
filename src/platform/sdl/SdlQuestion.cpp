// A question with はい / いいえ in a modal box of the SDL back end: the frames stop while it is asked.
#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "SdlBackend.h"
#include "platform/Paths.h"

bool TSdlBackend::Ask(const TQuestion& question)
{
    const std::string text = FileNameToUtf8(Translation.ShownLines(question.Text));
    const std::string yes = FileNameToUtf8(Translation.Shown(question.Yes));
    const std::string no = FileNameToUtf8(Translation.Shown(question.No));
    const std::string caption = FileNameToUtf8(Translation.Shown(Title)) + "##Question";
    bool first = true;
    bool done = false;
    bool answer = false;
    for (const std::string* t : {&text, &yes, &no, &caption}) GuiDev.NoteGlyphs(*t);
    RunModal([&] {
        if (first) ImGui::OpenPopup(caption.c_str());
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
        // mended: a short question left the title (the program's name) cut
        ImGui::SetNextWindowSizeConstraints(ImVec2(TSdlGui::TitleBarWidth(caption.c_str()), 0), ImVec2(FLT_MAX, FLT_MAX));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(18, 14));
        const bool shown = ImGui::BeginPopupModal(caption.c_str(), nullptr,
                                                  ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
        ImGui::PopStyleVar();
        if (!shown) return false;
        ImGui::TextUnformatted(text.c_str());
        ImGui::Dummy(ImVec2(1, 8));
        if (first) ImGui::SetKeyboardFocusHere();
        if (GuiDev.BevelButton("##yes", yes.c_str(), ImVec2(TSdlDialogs::kBoxButtonWidth, TSdlDialogs::kBoxButtonHeight), false, true)) {
            answer = true;
            done = true;
        }
        ImGui::SameLine();
        if (GuiDev.BevelButton("##no", no.c_str(), ImVec2(TSdlDialogs::kBoxButtonWidth, TSdlDialogs::kBoxButtonHeight))) done = true;
        // Y or Enter answers はい, N or Esc いいえ (the pad moves between the buttons and presses them).
        if (!first && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                       ImGui::IsKeyPressed(SDL_SCANCODE_Y, false))) {
            answer = true;
            done = true;
        }
        if (!first && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) || ImGui::IsKeyPressed(SDL_SCANCODE_N, false)))
            done = true;
        first = false;
        if (done) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return !done;
    });
    return answer;
}

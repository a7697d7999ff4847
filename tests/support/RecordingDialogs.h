// Dialogs that keep every message box shown and answer every open dialog with "cancelled".
#pragma once

#include <string>
#include <vector>

#include "platform/Forms.h"

struct TRecordingDialogs : TDialogs {
    bool ExecuteOpen(TOpenDialogModel&) override { return false; }
    void MessageBox(const std::string& text, const std::string&) override { Boxes.push_back(text); }
    std::vector<std::string> Boxes;   // CP932, in the order shown
};

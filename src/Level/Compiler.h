// The mission script compiler: a .msr script into a mission record.
#pragma once

#include <string>

#include "Level/MissionRecord.h"

class TDialogs;

// Reads scriptPath (a path without a folder is taken from the executable's folder) and fills record.
// Needs "1.mis" in the executable's folder for the ground map; false when that load failed (the
// load's message has been shown through dialogs when given).
bool CompileMissionScript(const std::string& scriptPath, MissionRecord& record, TDialogs* dialogs);

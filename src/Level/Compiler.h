// The mission script compiler: a .msr script into a mission record.
#pragma once

#include <string>

#include "Level/MissionRecord.h"

class TDialogs;

// Reads scriptPath (a path without a folder is taken from the executable's folder) and fills record.
// Needs "1.mis" in the executable's folder for the ground map; false when that load failed (the
// load's message has been shown through dialogs when given).
bool CompileMissionScript(const std::string& scriptPath, MissionRecord& record, TDialogs* dialogs);

// The unit kind a script's KIND keyword names (letter case counts); ukNone for any other text.
uint8_t UnitKindOfKeyword(const std::string& keyword);

// Compiles one [UNITn] section of the script as CompileMissionScript does for UNIT0 to UNIT50.
// wingmen counts the wingmen compiled so far: past six, a WM_HAYABUSA flies for the enemy.
void CompileUnitSection(const std::string& scriptPath, const std::string& section, int& wingmen, TUnitEntry& unit);

// The wingmen among the record's units, as the count CompileUnitSection goes on from.
int WingmenIn(const MissionRecord& record);

// The mission script compiler: a .msr script into a mission record.
#pragma once

#include <string>
#include <vector>

#include "Level/MissionRecord.h"
#include "platform/Message.h"

class TDialogs;

// What a compile found besides the record.
struct TCompileReport {
    std::string Encoding;                // the script's character set as read: "CP932" or "UTF-8"
    std::vector<TMessage> Warnings;      // each naming its line: what an author surely did not mean
};

// Reads scriptPath (a path without a folder is taken from the executable's folder) and fills record.
// Needs "1.mis" in the executable's folder for the ground map; false when that load failed (the
// load's message has been shown through dialogs when given). Raises EGameError with a message
// naming the script when it is missing or unreadable, is no text script (it holds zero bytes, as
// a mission file does), or holds a character that CP932 lacks (its line and character named).
bool CompileMissionScript(const std::string& scriptPath, MissionRecord& record, TDialogs* dialogs,
                          TCompileReport* report = nullptr);

// The menu item's and movrak-msr's whole step: compiles scriptPath and saves the mission as
// targetPath. Nothing is written unless the compile succeeds; a target that is the script itself
// raises EGameError. False as CompileMissionScript.
bool CompileScriptToMission(const std::string& scriptPath, const std::string& targetPath, TDialogs* dialogs,
                            TCompileReport& report);

// The line that the success message adds: which character set the script was read in.
TMessage ScriptEncodingNote(const TCompileReport& report);

// The unit kind a script's KIND keyword names (letter case counts); ukNone for any other text.
uint8_t UnitKindOfKeyword(const std::string& keyword);

// Compiles one [UNITn] section of the script as CompileMissionScript does for UNIT0 to UNIT50.
// wingmen counts the wingmen compiled so far: past six, a WM_HAYABUSA flies for the enemy.
void CompileUnitSection(const std::string& scriptPath, const std::string& section, int& wingmen, TUnitEntry& unit);

// The wingmen among the record's units, as the count CompileUnitSection goes on from.
int WingmenIn(const MissionRecord& record);

// Mission record operations: defaults, save, load, text scrambling.
#pragma once

#include <string>

#include "Level/MissionRecord.h"
#include "platform/Message.h"

class TDialogs;

constexpr int kMissionRecordSize = sizeof(MissionRecord);
// The fixed offset of the scrambled text bytes.
constexpr unsigned char kScrambleOffset = 0x4D;

void SetMissionDefaults(MissionRecord& record);
// Raises EGameError on an input/output failure; shows nothing itself.
void SaveMission(const MissionRecord& record, const std::string& fileName);
// Reads the first 399796 bytes. On failure shows the message box (file name as passed, then the
// fixed text) through dialogs (when given) and returns false; the record is then not to be used.
bool LoadMission(const std::string& fileName, MissionRecord& record, TDialogs* dialogs);
// The message LoadMission shows for fileName, and its original text.
TMessage LoadFailure(const std::string& fileName);
std::string LoadFailureMessage(const std::string& fileName);

void ScrambleText(char* block);
void UnscrambleText(char* block);
// The text of an unscrambled block: up to the first zero byte, or all 3000 bytes.
std::string BlockText(const char* block);
// A fixed-size zero-terminated name field as text (up to the first zero or the whole field).
std::string FieldText(const char* field, size_t size);

// The mission record: defaults, the .mis file image, text scrambling.
#include "Level/Mission.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "IniUnit/IniUnit.h"
#include "platform/Forms.h"
#include "platform/Text.h"

namespace {

// Equals the length of ReservedText, BriefingText and BriefingImageName in the record;
// FillBlankBlock writes this many bytes, so a shorter field would be overrun.
constexpr size_t kTextBlockSize = 3000;
// Only this leading part of a block is shifted; bytes 1024 to 2999 are stored as they are.
constexpr size_t kScrambledBytes = 1024;
constexpr char kSignature[18] = {'f', 'o', 'r', 'K', 'O', 'R', 'I', 'N', 'Z', 'A', '(', 'M', ')', 'V', '2', '.', 'X', 'X'};

void FillBlankBlock(char* block)
{
    // Spaces, not zeros: once unscrambled, a blank block reads through BlockText as 3000 spaces,
    // not as an empty string.
    std::memset(block, ' ', kTextBlockSize);
    ScrambleText(block);
}

}   // namespace

void SetMissionDefaults(MissionRecord& record)
{
    // Clears the reserved bytes too, since SaveMission writes the struct byte for byte.
    std::memset(&record, 0, sizeof record);
    std::memcpy(record.Signature, kSignature, sizeof kSignature);
    FillBlankBlock(record.ReservedText);
    FillBlankBlock(record.BriefingText);
    FillBlankBlock(record.BriefingImageName);
    // The terminator comes from the memset above; BriefingDrawsLabel skips exactly this text.
    for (TMapLabel& label : record.MapLabels) std::memcpy(label.Name, "NIL", 3);
    record.PlayerStartX = 0;
    record.PlayerStartY = 8850;
    for (TUnitEntry& unit : record.Units) unit.IsEnemy = 1;
}

void SaveMission(const MissionRecord& record, const std::string& fileName)
{
    // mended: a failed write no longer leaves a cut-off file; the old file stays until the new one is whole.
    ReplaceFileContents(fileName, std::string_view(reinterpret_cast<const char*>(&record), sizeof record));
}

TMessage LoadFailure(const std::string& fileName)
{
    return MessageOf(u8"%1のファイル形式が違います。このファイルは本バージョンでは読みこめません。msrファイルがある場合はmisファイルを再構築してください。詳しくはヘルプをどうぞ。",
                     {fileName});
}

std::string LoadFailureMessage(const std::string& fileName) { return LoadFailure(fileName).Original(); }

bool LoadMission(const std::string& fileName, MissionRecord& record, TDialogs* dialogs)
{
    // Reads into a separate buffer, so a short file leaves the caller's record untouched; on the
    // heap because the image takes nearly 400 KB.
    auto image = std::make_unique<MissionRecord>();
    bool ok = false;
    if (FILE* f = OpenFile(FileSystemPath(fileName), "rb")) {
        // A shorter file fails; bytes past the record's size are ignored.
        ok = std::fread(image.get(), 1, sizeof(MissionRecord), f) == sizeof(MissionRecord);
        std::fclose(f);
    }
    if (!ok) {
        // No caption of its own: the box shows the application's title.
        if (dialogs) dialogs->ShowMessage(LoadFailure(fileName), "");
        return false;
    }
    std::memcpy(&record, image.get(), sizeof record);
    return true;
}

// Adds the offset modulo 256, so 0x20 becomes 0x6D and 0xFF wraps to 0x4C. Running it twice shifts
// twice; only UnscrambleText undoes it.
void ScrambleText(char* block)
{
    for (size_t i = 0; i < kScrambledBytes; ++i)
        block[i] = static_cast<char>(static_cast<unsigned char>(block[i]) + kScrambleOffset);
}

void UnscrambleText(char* block)
{
    for (size_t i = 0; i < kScrambledBytes; ++i)
        block[i] = static_cast<char>(static_cast<unsigned char>(block[i]) - kScrambleOffset);
}

std::string BlockText(const char* block)
{
    return FieldText(block, kTextBlockSize);
}

std::string FieldText(const char* field, size_t size)
{
    // The search stops at size, so a completely filled field without a terminator is still read
    // within bounds.
    const void* zero = std::memchr(field, 0, size);
    return std::string(field, zero ? static_cast<const char*>(zero) - field : size);
}

// The replay reader on any file: a replay or a message, and a replay it reads is written back to
// a file that reads the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "Replay/ReplayFile.h"
#include "platform/Types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string name = "fuzz.mvr";
    TReplay replay;
    try {
        DecodeReplayInfo(bytes, name);
        replay = DecodeReplay(bytes, name);
    } catch (const EGameError& e) {
        fuzz::Check(std::string(e.what()).find(name) != std::string::npos, "a message that does not name the file");
        return 0;
    }
    const std::string again = EncodeReplay(replay);
    const TReplay second = DecodeReplay(again, name);
    fuzz::Check(EncodeReplay(second) == again, "a replay read back differs");
    return 0;
}

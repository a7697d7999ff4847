// The picture archive reader on any file: a picture list or a message, never more.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/ImageArchive.h"
#include "platform/Types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::ScratchDir() + "img.dat";
    fuzz::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        const TImageArchive archive = ReadImageArchive(path);
        for (const TArchiveImage& image : archive.Images) {
            // The sign is tested first because the next check casts both sides to size_t, where a
            // negative one would turn into a huge value.
            fuzz::Check(image.Width >= 0 && image.Height >= 0, "a picture of negative size");
            fuzz::Check(image.Pixels.size() == static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height),
                        "a picture whose pixels do not fill it");
        }
    } catch (const EGameError& e) {
        // Only EGameError counts as a refusal; any other exception leaves the function uncaught,
        // which libFuzzer reports as a crash.
        fuzz::Check(std::string(e.what()).find(path) != std::string::npos, "a message that does not name the file");
    }
    return 0;
}

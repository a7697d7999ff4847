/*
 * Streams packed 8-bit pixels row by row through libpng into a file; the unique_ptr closes the
 * FILE on every way out, while the two libpng structs are destroyed by hand on each path.
 */
#include "Png.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "platform/Types.h"

namespace assets {

void WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, bool alpha)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) throw EGameError(path + ": cannot write");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        throw EGameError(path + ": cannot start libpng");
    }
    // libpng reports an error with longjmp, which lands here, so this stands before the writing
    // calls. png and info are not changed afterwards, so they still hold their values after the
    // jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw EGameError(path + ": libpng failed while writing");
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed without padding: at width 10 with alpha, row 2 starts at byte 80.
    for (int y = 0; y < height; ++y) png_write_row(png, rgb.data() + size_t(y) * size_t(width) * (alpha ? 4 : 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

}  // namespace assets

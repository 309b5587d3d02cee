// PNG pictures of the displayed page, through libpng.
#include "platform/host_png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>

namespace {

// libpng hands the output over in pieces as it compresses, so each call adds to the end; the
// vector arrives through the io pointer set in Encode.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

// Passed instead of null, for which libpng would fall back to its own flush and treat the io
// pointer as a FILE.
void NoFlush(png_structp) {}

// libpng leaves by longjmp on an error: this frame holds nothing that needs
// its destructor run, and rows is the caller's.
bool Encode(png_structp png, png_infop info, int width, int height, png_bytep* rows, std::vector<uint8_t>& bytes) {
    // Set before the calls below, since an error in any of them comes back here with a nonzero
    // value; bytes may then hold part of a picture.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &bytes, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

bool HostEncodePng(const uint32_t* pixels, int width, int height, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (width <= 0 || height <= 0) return false;
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    std::vector<uint8_t> rgb(rowBytes * static_cast<size_t>(height));
    // The top byte is dropped: 0x00123456 becomes 0x12, 0x34, 0x56.
    for (size_t i = 0; i < static_cast<size_t>(width) * height; i++) {
        rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    // These point into rgb, which must not be resized until Encode returns.
    for (int y = 0; y < height; y++) rows[static_cast<size_t>(y)] = rgb.data() + rowBytes * static_cast<size_t>(y);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    const bool encoded = info != nullptr && Encode(png, info, width, height, rows.data(), bytes);
    // Reached whether or not encoding succeeded, as Encode catches libpng's jump itself.
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return encoded;
}

bool HostWritePng(const std::string& path, const uint32_t* pixels, int width, int height) {
    std::vector<uint8_t> bytes;
    if (!HostEncodePng(pixels, width, height, bytes)) {
        // The encoder leaves no errno of its own, and the caller is promised one.
        errno = EINVAL;
        return false;
    }
    return HostWriteFile(path, bytes.data(), bytes.size());
}

bool HostWriteFile(const std::string& path, const void* bytes, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    // Kept because fclose may overwrite it.
    const int reason = errno;
    // fclose comes first so the file is closed even after a short write; it also flushes, so a
    // full disk may show only here.
    if (std::fclose(file) != 0 || !written) {
        if (!written) errno = reason;
        return false;
    }
    return true;
}

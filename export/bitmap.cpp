// The BMP screenshot writer.
#include "export/export.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>

#include "guest/layout.h"
#include "kernel/kernel.h"
#include "platform/platform.h"

namespace {

// ---- Constants ---------------------------------------------------------------------

constexpr uint16_t BMP_SIGNATURE = 0x4D42;  // "BM"
constexpr uint32_t BMP_MAX_SCREEN_BYTES_PER_PIXEL = 4;
// The factor in the precision the palette rule names: 4.05f is a little
// above 4.05, so 10, 30 and 50 give 41, 122 and 203 rather than rounding down.
constexpr float BMP_DAC_FACTOR = 4.05f;

// Header fields, offsets from the start of the file.
constexpr uint32_t BMP_SIGNATURE_AT = 0;
constexpr uint32_t BMP_FILE_SIZE_AT = 2;
constexpr uint32_t BMP_DATA_OFFSET_AT = 10;
constexpr uint32_t BMP_INFO_SIZE_AT = 14;
constexpr uint32_t BMP_WIDTH_AT = 18;
constexpr uint32_t BMP_HEIGHT_AT = 22;
constexpr uint32_t BMP_PLANES_AT = 26;
constexpr uint32_t BMP_BITS_AT = 28;
constexpr uint32_t BMP_IMAGE_SIZE_AT = 34;
// Reserved words, compression, resolutions and colour counts stay 0.

// ---- Helpers ---------------------------------------------------------------------------

// The file name by the naming rule: a name without a dot gets ".bmp" after
// its trailing spaces are gone.
void BitmapApplyName(std::string& name) {
    if (name.find('.') != std::string::npos) return;
    size_t end = name.find_last_not_of(' ');
    name.erase(end == std::string::npos ? 0 : end + 1);
    name += ".bmp";
}

void BitmapFillHeader(uint8_t* header, int32_t width, int32_t height, bool indexed, uint32_t rowBytes) {
    const uint32_t dataOffset = BMP_HEADER_BYTES + (indexed ? BMP_PALETTE_BYTES : 0);
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    WriteLe16(header, BMP_SIGNATURE_AT, BMP_SIGNATURE);
    WriteLe32(header, BMP_FILE_SIZE_AT, dataOffset + imageBytes);
    WriteLe32(header, BMP_DATA_OFFSET_AT, dataOffset);
    WriteLe32(header, BMP_INFO_SIZE_AT, BMP_INFO_HEADER_BYTES);
    WriteLe32(header, BMP_WIDTH_AT, static_cast<uint32_t>(width));
    WriteLe32(header, BMP_HEIGHT_AT, static_cast<uint32_t>(height));
    WriteLe16(header, BMP_PLANES_AT, 1);
    WriteLe16(header, BMP_BITS_AT, indexed ? 8 : 24);
    WriteLe32(header, BMP_IMAGE_SIZE_AT, imageBytes);
}

// 256 entries of blue, green, red, 0 from the colour table.
void BitmapReadPalette(uint8_t* palette) {
    for (int index = 0; index < 256; ++index) {
        PortOut(PORT_DAC_READ_INDEX, static_cast<uint8_t>(index));
        uint8_t red = PortIn(PORT_DAC_DATA);
        uint8_t green = PortIn(PORT_DAC_DATA);
        uint8_t blue = PortIn(PORT_DAC_DATA);
        palette[4 * index + 0] = BitmapDacComponent(blue);
        palette[4 * index + 1] = BitmapDacComponent(green);
        palette[4 * index + 2] = BitmapDacComponent(red);
        palette[4 * index + 3] = 0;
    }
}

}  // namespace

// ---- Operations --------------------------------------------------------------------------

uint32_t BitmapRowBytes(int32_t width, int32_t bytesPerPixel) {
    return (static_cast<uint32_t>(width) * static_cast<uint32_t>(bytesPerPixel) + 3) & ~3u;
}

uint8_t BitmapDacComponent(uint8_t v) {
    // A colour register holds six bits, as the DAC ports give them; anything
    // above would scale past a byte. v x 4.05f is exact in double precision,
    // so "halves up" sees the true product.
    v &= 0x3F;
    return static_cast<uint8_t>(std::floor(static_cast<double>(v) * static_cast<double>(BMP_DAC_FACTOR) + 0.5));
}

int16_t SaveScreenBitmap(std::string& name) {
    if (name.empty()) return -1;
    BitmapApplyName(name);
    // No file can have a zero byte in its name: opening the name would write
    // the bitmap under the part before it.
    if (name.find('\0') != std::string::npos) {
        errno = EINVAL;
        return 0;
    }

    const PixelFormatCode format = GraphicsState.PixelFormat;
    const bool indexed = format == PIXEL_FORMAT_8;
    // A screen without a mode (size 0) gives a bitmap with no rows; no
    // position past 32,767 can be read through the kernel's 16-bit x.
    const int32_t width = std::max<int32_t>(GetScreenWidth(), 0);
    const int32_t height = std::max<int32_t>(GetScreenHeight(), 0);
    const uint32_t rowBytes = BitmapRowBytes(width, indexed ? 1 : 3);

    // Written over in place, never emptied first: an existing file keeps its
    // name, owner and permissions, and is cut to length at the end.
    uint16_t file = 0;
    uint16_t failure = DosCreateFile(name.c_str(), file);
    if (failure != 0) {
        errno = DosHostErrorNumber();
        return 0;
    }

    // The first failure is the one the caller is told.
    std::vector<uint8_t> head(BMP_HEADER_BYTES + (indexed ? BMP_PALETTE_BYTES : 0), 0);
    BitmapFillHeader(head.data(), width, height, indexed, rowBytes);
    if (indexed) BitmapReadPalette(head.data() + BMP_HEADER_BYTES);
    failure = DosWriteFile(file, head.data(), static_cast<uint32_t>(head.size()));

    // The kernel reads each row straight into the file row: as it is in
    // 8-bit modes, converted to blue, green, red otherwise. The row is zeroed
    // once, and its padding bytes are never written again. It has room for
    // the widest pixel whatever the kernel's record holds: GetRow writes
    // BytesPerPixel bytes a pixel, which only the format code's own setter
    // keeps in step with it.
    std::vector<uint8_t> fileRow(
        std::max<size_t>(rowBytes, static_cast<size_t>(width) * BMP_MAX_SCREEN_BYTES_PER_PIXEL), 0);
    for (int32_t y = height - 1; failure == 0 && width > 0 && y >= 0; --y) {
        const auto row = static_cast<int16_t>(y);
        const auto right = static_cast<int16_t>(width - 1);
        if (indexed)
            GetRow(row, 0, right, fileRow.data());
        else
            GetRowRgb(row, 0, right, fileRow.data());
        failure = DosWriteFile(file, fileRow.data(), rowBytes);
    }

    if (failure == 0) failure = DosSetEndOfFile(file);
    // A failure sticks to the handle, so the close answers with the first
    // one and the host's reason behind it is the one the caller is told.
    const uint16_t closed = DosCloseFile(file);
    if (failure == 0) failure = closed;
    errno = failure == 0 ? 0 : DosHostErrorNumber();
    return failure == 0 ? -1 : 0;
}

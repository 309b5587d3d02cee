// The adapter's mode table and its two VBE blocks, controller and mode information.
//
// The default table offers every preset resolution of the toolkit at 8, 15,
// 16, 24 and 32 bits, under the VESA numbers where the standard has one and
// under numbers of our own from 120h upwards otherwise (all below 400h, the
// end of the range a mode search probes), plus the three standard 4-bit
// planar modes. Masks follow what real adapters report: 5:5:5 with one
// reserved bit on top for 15 bits, 5:6:5 for 16, 8:8:8 for 24, and 8:8:8
// with an 8-bit reserved byte on top for 32.
//
// A scan line is the picture's width in bytes, except where that is a
// whole number of 4 KB (1024 x 768 at 32 bits, 2048 x 1536 at 15, 16 and
// 32):
// there the adapter reports one 64-byte line more, as a real adapter
// reports the line length its memory wants rather than the picture's.
// Ours is ordinary host memory, whose caches sort addresses into sets that
// repeat every 4 KB: on such a line every pixel of a column falls into the
// same few sets, and a column drawn down the screen (a bevel's edge, a glyph
// drawn down its rows) pushed itself out of the caches pixel by pixel. A
// full repaint of the demonstration at 1024 x 768 x 32 took a quarter less
// time on the longer line. Everything that draws or reads the screen takes
// the length from the mode information, so only the time changes.
#include <cstring>

#include "guest/layout.h"
#include "platform/devices.h"
#include "platform/machine.h"

namespace {

struct Resolution {
    uint16_t width, height;
};

// The toolkit's preset resolutions, in the order its presets list them.
constexpr Resolution PRESET_RESOLUTIONS[] = {
    {320, 200},  {320, 240},   {320, 400},   {320, 480},   {400, 300},   {512, 384},   {640, 350},
    {640, 400},  {640, 480},   {720, 480},   {720, 576},   {800, 600},   {1024, 768},  {1152, 864},
    {1280, 960}, {1280, 1024}, {1600, 1200}, {1920, 1080}, {1920, 1200}, {1920, 1440}, {2048, 1536},
};

constexpr uint8_t DEPTHS[] = {8, 15, 16, 24, 32};

struct StandardMode {
    uint16_t number, width, height;
    uint8_t bits;
};

// The VESA-defined numbers (text modes 108h to 10Ch are not offered).
constexpr StandardMode STANDARD_MODES[] = {
    {0x100, 640, 400, 8},    {0x101, 640, 480, 8},    {0x102, 800, 600, 4},    {0x103, 800, 600, 8},
    {0x104, 1024, 768, 4},   {0x105, 1024, 768, 8},   {0x106, 1280, 1024, 4},  {0x107, 1280, 1024, 8},
    {0x10D, 320, 200, 15},   {0x10E, 320, 200, 16},   {0x10F, 320, 200, 24},   {0x110, 640, 480, 15},
    {0x111, 640, 480, 16},   {0x112, 640, 480, 24},   {0x113, 800, 600, 15},   {0x114, 800, 600, 16},
    {0x115, 800, 600, 24},   {0x116, 1024, 768, 15},  {0x117, 1024, 768, 16},  {0x118, 1024, 768, 24},
    {0x119, 1280, 1024, 15}, {0x11A, 1280, 1024, 16}, {0x11B, 1280, 1024, 24},
};

constexpr uint16_t FIRST_OWN_MODE = 0x120;

// The padding of a scan line of a whole number of PADDED_LINE_MULTIPLE bytes.
constexpr uint32_t PADDED_LINE_MULTIPLE = 4096;
constexpr uint32_t LINE_PADDING_BYTES = 64;

// ModeAttributes: supported, optional information present, colour, graphics.
constexpr uint16_t MODE_ATTRIBUTES = 0x001B;
// Window attributes: exists, readable, writable.
constexpr uint8_t WINDOW_ATTRIBUTES = 0x07;
constexpr uint16_t WINDOW_SEGMENT = 0xA000;

int StandardNumber(uint16_t width, uint16_t height, uint8_t bits) {
    for (const StandardMode& mode : STANDARD_MODES) {
        if (mode.width == width && mode.height == height && mode.bits == bits) return mode.number;
    }
    return -1;
}

}  // namespace

MachineMode MachineMakeMode(uint16_t number, uint16_t width, uint16_t height, uint8_t bitsPerPixel) {
    MachineMode mode{};
    mode.number = number;
    mode.width = width;
    mode.height = height;
    mode.bitsPerPixel = bitsPerPixel;
    switch (bitsPerPixel) {
        case 4:
            mode.memoryModel = MEMORY_MODEL_PLANAR;
            break;
        case 8:
            mode.memoryModel = MEMORY_MODEL_PACKED;
            break;
        case 15:
            mode.memoryModel = MEMORY_MODEL_DIRECT;
            mode.redSize = 5, mode.redPosition = 10;
            mode.greenSize = 5, mode.greenPosition = 5;
            mode.blueSize = 5, mode.bluePosition = 0;
            mode.reservedSize = 1, mode.reservedPosition = 15;
            break;
        case 16:
            mode.memoryModel = MEMORY_MODEL_DIRECT;
            mode.redSize = 5, mode.redPosition = 11;
            mode.greenSize = 6, mode.greenPosition = 5;
            mode.blueSize = 5, mode.bluePosition = 0;
            break;
        case 24:
        case 32:
            mode.memoryModel = MEMORY_MODEL_DIRECT;
            mode.redSize = 8, mode.redPosition = 16;
            mode.greenSize = 8, mode.greenPosition = 8;
            mode.blueSize = 8, mode.bluePosition = 0;
            if (bitsPerPixel == 32) mode.reservedSize = 8, mode.reservedPosition = 24;
            break;
        default:
            mode.memoryModel = MEMORY_MODEL_PACKED;
            break;
    }
    mode.bytesPerScanLine = 0;
    return mode;
}

std::vector<MachineMode> MachineDefaultModes() {
    std::vector<MachineMode> modes;
    for (const StandardMode& standard : STANDARD_MODES) {
        if (standard.bits == 4) {
            modes.push_back(MachineMakeMode(standard.number, standard.width, standard.height, 4));
        }
    }
    uint16_t own = FIRST_OWN_MODE;
    for (const Resolution& resolution : PRESET_RESOLUTIONS) {
        for (uint8_t bits : DEPTHS) {
            int standard = StandardNumber(resolution.width, resolution.height, bits);
            uint16_t number = standard >= 0 ? static_cast<uint16_t>(standard) : own++;
            MachineMode mode = MachineMakeMode(number, resolution.width, resolution.height, bits);
            const uint32_t lineBytes = VideoModeBytesPerLine(mode);
            if (lineBytes % PADDED_LINE_MULTIPLE == 0)
                mode.bytesPerScanLine = static_cast<uint16_t>(lineBytes + LINE_PADDING_BYTES);
            modes.push_back(mode);
        }
    }
    return modes;
}

uint16_t VideoModeBytesPerLine(const MachineMode& mode) {
    if (mode.bytesPerScanLine != 0) return mode.bytesPerScanLine;
    uint32_t bytes;
    switch (mode.bitsPerPixel) {
        case 4: bytes = (mode.width + 7u) / 8u; break;
        case 15:
        case 16: bytes = mode.width * 2u; break;
        case 24: bytes = mode.width * 3u; break;
        case 32: bytes = mode.width * 4u; break;
        default: bytes = mode.width; break;
    }
    return static_cast<uint16_t>(bytes > 0xFFFF ? 0xFFFF : bytes);
}

uint64_t VideoModePageBytes(const MachineMode& mode) {
    uint64_t bytes = static_cast<uint64_t>(VideoModeBytesPerLine(mode)) * mode.height;
    // A planar mode's four planes each take a page's worth of the memory.
    return mode.bitsPerPixel == 4 ? bytes * 4 : bytes;
}

void VideoFillControllerInfo(uint32_t videoMemoryBytes, uint8_t* block) {
    std::memset(block, 0, VBE_BLOCK_BYTES);
    std::memcpy(block + CI_SIGNATURE, "VESA", 4);
    WriteLe16(block, CI_VERSION, 0x0200);
    // The far pointers name a ROM area of the adapter that nothing here reads:
    // the toolkit probes mode numbers instead of walking the list.
    WriteLe32(block, CI_OEM_STRING, 0xC0000000u);  // C000:0000
    WriteLe32(block, CI_CAPABILITIES, 0);          // fixed 6-bit DAC, VGA compatible
    WriteLe32(block, CI_MODE_LIST, 0xC0000100u);   // C000:0100
    uint32_t units = videoMemoryBytes / 65536u;
    WriteLe16(block, CI_TOTAL_MEMORY, static_cast<uint16_t>(units > 0xFFFF ? 0xFFFF : units));
}

// Fields at the offsets of the VBE mode information block; everything the
// toolkit does not read is still filled the way a VBE 2.0 adapter fills it.
void VideoFillModeInfo(const MachineMode& mode, uint16_t granularityKb, uint32_t videoMemoryBytes,
                       uint8_t* block) {
    std::memset(block, 0, VBE_BLOCK_BYTES);
    uint16_t bytesPerLine = VideoModeBytesPerLine(mode);
    uint64_t pageBytes = VideoModePageBytes(mode);
    uint64_t pages = pageBytes == 0 ? 1 : videoMemoryBytes / pageBytes;
    uint64_t imagePages = pages == 0 ? 0 : pages - 1;
    if (imagePages > 255) imagePages = 255;

    WriteLe16(block, MI_MODE_ATTRIBUTES, MODE_ATTRIBUTES);
    WriteLe8(block, MI_WIN_A_ATTRIBUTES, WINDOW_ATTRIBUTES);
    WriteLe8(block, MI_WIN_B_ATTRIBUTES, WINDOW_ATTRIBUTES);
    WriteLe16(block, MI_WIN_GRANULARITY, granularityKb);
    WriteLe16(block, MI_WIN_SIZE, 64);
    WriteLe16(block, MI_WIN_A_SEGMENT, WINDOW_SEGMENT);
    WriteLe16(block, MI_WIN_B_SEGMENT, WINDOW_SEGMENT);
    // MI_WIN_FUNC_PTR stays 0: there is no far-call window function.
    WriteLe16(block, MI_BYTES_PER_SCAN_LINE, bytesPerLine);
    WriteLe16(block, MI_X_RESOLUTION, mode.width);
    WriteLe16(block, MI_Y_RESOLUTION, mode.height);
    WriteLe8(block, MI_X_CHAR_SIZE, 8);
    WriteLe8(block, MI_Y_CHAR_SIZE, 16);
    WriteLe8(block, MI_NUMBER_OF_PLANES, mode.bitsPerPixel == 4 ? 4 : 1);
    WriteLe8(block, MI_BITS_PER_PIXEL, mode.bitsPerPixel);
    WriteLe8(block, MI_NUMBER_OF_BANKS, 1);
    WriteLe8(block, MI_MEMORY_MODEL, mode.memoryModel);
    WriteLe8(block, MI_BANK_SIZE, 0);
    WriteLe8(block, MI_NUMBER_OF_IMAGE_PAGES, static_cast<uint8_t>(imagePages));
    WriteLe8(block, MI_RESERVED, 1);  // 1 as the standard asks
    WriteLe8(block, MI_RED_MASK_SIZE, mode.redSize);
    WriteLe8(block, MI_RED_FIELD_POSITION, mode.redPosition);
    WriteLe8(block, MI_GREEN_MASK_SIZE, mode.greenSize);
    WriteLe8(block, MI_GREEN_FIELD_POSITION, mode.greenPosition);
    WriteLe8(block, MI_BLUE_MASK_SIZE, mode.blueSize);
    WriteLe8(block, MI_BLUE_FIELD_POSITION, mode.bluePosition);
    WriteLe8(block, MI_RSVD_MASK_SIZE, mode.reservedSize);
    WriteLe8(block, MI_RSVD_FIELD_POSITION, mode.reservedPosition);
    // DirectColorModeInfo: fixed colour ramp, reserved bits not usable.
    WriteLe8(block, MI_DIRECT_COLOR_MODE_INFO, 0);
    // MI_PHYS_BASE_PTR stays 0: no linear frame buffer is offered, only the window.
}

// A screen for the fuzz targets that draw: a mode of any pixel format, size,
// window granularity, scan line padding and page count, entered the way the
// mode set enters it, with every byte of video memory and its guard known.
// After each drawing call FuzzCheckOnlyClipChanged checks that nothing
// outside the clip rectangle of the active page has changed.
//
//   FuzzEnterMode(in);            // the mode from the input's first bytes
//   DrawSomething(FuzzX(in), FuzzY(in), FuzzColour(in));
//   FuzzCheckOnlyClipChanged();
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/fuzz.h"
#include "kernel/kernel.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "support/test_reset.h"
#include "svga/svga.h"

struct FuzzScreen {
    int width, height, bytes;
    uint32_t pitch;
    bool formatMatchesMode;  // false once the format was changed under the mode
};

inline FuzzScreen fuzzScreen;
inline std::vector<uint8_t> fuzzShadow;  // video memory and guard as they must be

inline constexpr uint32_t FUZZ_GUARD_BYTES = 65536;

inline uint8_t* FuzzVideo() { return MachineVideoMemory(); }
inline size_t FuzzVideoBytes() { return MachineVideoMemoryBytes() + FUZZ_GUARD_BYTES; }
inline uint32_t FuzzRowStart(int row) { return static_cast<uint32_t>(row) * fuzzScreen.pitch; }
inline uint32_t FuzzColumnByte(int x) { return static_cast<uint32_t>(x) * static_cast<uint32_t>(fuzzScreen.bytes); }

// Bytes that repeat every 256, made by doubling copies: buffers of megabytes
// are made for every input, and a loop per byte would be most of the run.
inline std::vector<uint8_t> FuzzPattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size && i < 256; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + seed);
    for (size_t done = 256; done < size; done *= 2)
        std::memcpy(bytes.data() + done, bytes.data(), std::min(done, size - done));
    return bytes;
}

// Mostly small screens, now and then a preset one; any format, granularity
// 1 to 64 KB, padding, one to three pages and some memory to spare.
inline void FuzzEnterMode(FuzzBytes& in) {
    constexpr uint16_t kMode = 0x120;
    constexpr int kBits[] = {8, 15, 16, 24, 32};
    constexpr uint16_t kPresets[][2] = {{320, 200}, {320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    const uint32_t format = in.Below(5);
    const int bits = kBits[format];
    FuzzScreen& screen = fuzzScreen;
    screen.bytes = bits == 8 ? 1 : bits <= 16 ? 2 : bits == 24 ? 3 : 4;
    if (in.Byte() < 248) {
        screen.width = 1 + static_cast<int>(in.Below(96));
        screen.height = 1 + static_cast<int>(in.Below(64));
    } else {
        const uint16_t* preset = kPresets[in.Below(6)];
        screen.width = preset[0];
        screen.height = preset[1];
    }
    const uint32_t padding = in.Byte() < 128 ? 0 : in.Below(64);
    screen.pitch = FuzzColumnByte(screen.width) + padding;
    screen.formatMatchesMode = true;
    const uint64_t pageBytes = static_cast<uint64_t>(screen.pitch) * screen.height;

    MachineConfig config = TestMachineConfig();
    config.windowGranularityKb = static_cast<uint16_t>(1u << in.Below(7));
    config.videoMemoryBytes = static_cast<uint32_t>(pageBytes * (1 + in.Below(3)) + in.Below(65536));
    MachineMode mode = MachineMakeMode(kMode, static_cast<uint16_t>(screen.width),
                                       static_cast<uint16_t>(screen.height), static_cast<uint8_t>(bits));
    mode.bytesPerScanLine = static_cast<uint16_t>(screen.pitch);
    config.modes = {mode};
    TestReset(config);
    QueryControllerInfo();
    uint8_t info[VBE_BLOCK_BYTES] = {};
    VbeModeInfo(kMode, info);
    VbeSetMode(kMode);
    KernelEnterMode(info, {.windowAtStart = true, .keepWindowShift = false});
    int16_t depth = static_cast<int16_t>(bits);
    SelectPixelFormat(depth);  // the mode set's own record of it too, which the screenshot reads
    SelectFont(1);
    // Video memory starts with every byte known, so a write anywhere shows.
    fuzzShadow = FuzzPattern(FuzzVideoBytes(), 17);
    std::memcpy(FuzzVideo(), fuzzShadow.data(), fuzzShadow.size());
}

// Everything outside the clip rectangle of the active page is as it was;
// the shadow then takes the clip rectangle's new bytes.
inline void FuzzCheckOnlyClipChanged() {
    const GraphicsRecord& g = GraphicsState;
    if (!fuzzScreen.formatMatchesMode) return;
    const uint8_t* video = FuzzVideo();
    size_t at = 0;
    const auto same = [&](size_t end) {
        if (end > at) FUZZ_CHECK(std::memcmp(video + at, fuzzShadow.data() + at, end - at) == 0);
    };
    if (g.ClipLeft < g.ClipRight) {
        for (int y = g.ClipTop; y < g.ClipBottom; ++y) {
            const size_t start = FuzzRowStart(y + g.OriginY) + FuzzColumnByte(g.ClipLeft);
            const size_t end = FuzzRowStart(y + g.OriginY) + FuzzColumnByte(g.ClipRight);
            same(start);
            std::memcpy(fuzzShadow.data() + start, video + start, end - start);
            at = end;
        }
    }
    same(FuzzVideoBytes());
}

inline int16_t FuzzX(FuzzBytes& in) { return in.Coordinate(static_cast<int16_t>(fuzzScreen.width)); }
inline int16_t FuzzY(FuzzBytes& in) { return in.Coordinate(static_cast<int16_t>(fuzzScreen.height)); }

inline ColourValue FuzzColour(FuzzBytes& in) {
    switch (in.Byte() % 4) {
        case 0: return COLOUR_NONE;
        case 1: return static_cast<ColourValue>(in.Byte()) * 0x010101;
        default: return static_cast<ColourValue>(in.Dword());
    }
}

// Two corners anywhere around the screen, read in order.
struct FuzzCorners {
    int16_t x1, y1, x2, y2;
};
inline FuzzCorners FuzzBox(FuzzBytes& in) { return {FuzzX(in), FuzzY(in), FuzzX(in), FuzzY(in)}; }

// A clip rectangle anywhere, the whole screen now and then.
inline void FuzzClip(FuzzBytes& in) {
    if (in.Byte() < 64) return SetClipRect(0, 0, static_cast<int16_t>(fuzzScreen.width), static_cast<int16_t>(fuzzScreen.height));
    const FuzzCorners c = FuzzBox(in);
    SetClipRect(c.x1, c.y1, c.x2, c.y2);
}

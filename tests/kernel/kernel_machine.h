// A fresh emulated PC with a mode entered the way the mode set enters it,
// for the kernel's tests: the machine's own modes and window granularity,
// and the raw video memory to read back what the kernel wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "support/test_reset.h"

inline constexpr uint16_t TEST_MODE = 0x120;

inline PixelFormatCode FormatForBits(int bits) {
    switch (bits) {
        case 8: return PIXEL_FORMAT_8;
        case 15: return PIXEL_FORMAT_15;
        case 16: return PIXEL_FORMAT_16;
        case 24: return PIXEL_FORMAT_24;
        default: return PIXEL_FORMAT_32;
    }
}

inline int BytesForBits(int bits) { return bits == 8 ? 1 : bits <= 16 ? 2 : bits == 24 ? 3 : 4; }

// Resets the machine with one mode (number TEST_MODE), sets it and hands
// its information block to the kernel as the mode set does, in the pixel
// format of `bits`.
inline void EnterTestMode(int bits, uint16_t width, uint16_t height, uint16_t granularityKb = 64,
                          uint16_t bytesPerScanLine = 0, uint32_t videoMemoryBytes = 8u << 20) {
    MachineConfig config = TestMachineConfig();
    config.windowGranularityKb = granularityKb;
    config.videoMemoryBytes = videoMemoryBytes;
    MachineMode mode = MachineMakeMode(TEST_MODE, width, height, static_cast<uint8_t>(bits));
    mode.bytesPerScanLine = bytesPerScanLine;
    config.modes = {mode};
    TestReset(config);
    QueryControllerInfo();
    uint8_t info[VBE_BLOCK_BYTES] = {};
    VbeModeInfo(TEST_MODE, info);
    VbeSetMode(TEST_MODE);
    KernelEnterMode(info, {.windowAtStart = true, .keepWindowShift = false});
    SetPixelFormat(FormatForBits(bits));
}

inline uint32_t TestPitch() { return ReadLe16(GraphicsState.ModeInfo, MI_BYTES_PER_SCAN_LINE); }

// Linear address of (x, y) on page 0, by the address rule.
inline uint32_t TestAddress(int x, int y) {
    return static_cast<uint32_t>(y) * TestPitch() + static_cast<uint32_t>(x) * GraphicsState.BytesPerPixel;
}

// The pixel's bytes in video memory, little-endian.
inline uint32_t VideoPixel(int x, int y, int bytes = -1) {
    if (bytes < 0) bytes = GraphicsState.BytesPerPixel;
    const uint8_t* memory = MachineVideoMemory() + TestAddress(x, y);
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(memory[i]) << (8 * i);
    return value;
}

inline void SetVideoPixel(int x, int y, uint32_t value) {
    uint8_t* memory = MachineVideoMemory() + TestAddress(x, y);
    for (int i = 0; i < GraphicsState.BytesPerPixel; ++i) memory[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The pixel a colour becomes, written out from the packing rules.
inline uint32_t TestPixelValue(int bits, ColourValue colour) {
    const uint32_t c = static_cast<uint32_t>(colour);
    const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    switch (bits) {
        case 8: return b;
        case 15: return (r * 1024 + (g % 32) * 32 + b % 32) % 65536;
        case 16: return (r % 32) * 2048 + (g % 64) * 32 + b % 32;
        case 24: return c & 0xFFFFFF;
        default: return c;
    }
}

// The pixel (x, y) the test wants at address `offset` of bank `bank`, on a
// screen `width` pixels wide without padding.
inline void PixelAtBankOffset(uint32_t bank, uint32_t offset, int width, int& x, int& y) {
    const uint32_t pixel = (bank * 65536 + offset) / static_cast<uint32_t>(GraphicsState.BytesPerPixel);
    x = static_cast<int>(pixel % static_cast<uint32_t>(width));
    y = static_cast<int>(pixel / static_cast<uint32_t>(width));
}

// Window moves a byte-by-byte walk over these byte ranges would make, in
// order, from the kernel's current window position: two calls per move.
struct ByteRange {
    uint32_t address;
    uint32_t bytes;
};
inline uint32_t WalkWindowCalls(const std::vector<ByteRange>& ranges) {
    uint16_t position = GraphicsState.WindowPosition;
    uint32_t calls = 0;
    for (const ByteRange& range : ranges) {
        for (uint32_t a = range.address; a < range.address + range.bytes; ++a) {
            const uint16_t wanted = static_cast<uint16_t>((a >> 16) << GraphicsState.WindowShift);
            if (wanted != position) {
                position = wanted;
                calls += 2;
            }
        }
    }
    return calls;
}

// Seeded random arguments for the randomised drawing tests: the same seed
// draws the same operations on every run.
struct TestDice {
    std::mt19937 engine;
    explicit TestDice(uint32_t seed) : engine(seed) {}
    int32_t In(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(engine); }
    bool OneIn(int n) { return In(0, n - 1) == 0; }
};

// A screen for the pointer tests: a mode entered through the mode set, its
// pages filled with a byte pattern that differs from pixel to pixel, and the
// raw bytes of any pixel read straight from video memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "kernel/kernel.h"
#include "mouse/mouse.h"
#include "pointer/pointer.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "support/picture.h"
#include "support/test_reset.h"
#include "svga/svga.h"

struct PointerScreen {
    int16_t width = 0, height = 0, bits = 0;
    uint32_t bytesPerPixel = 0, pitch = 0;

    // A fresh machine (manual clock unless told otherwise) in the given mode.
    void Enter(int16_t w, int16_t h, int16_t b, const MachineConfig& config = TestMachineConfig()) {
        TestReset(config);
        width = w;
        height = h;
        bits = b;
        int16_t wv = w, hv = h, bv = b;
        SetGraphicsMode(wv, hv, bv);
        bytesPerPixel = static_cast<uint32_t>(GraphicsState.BytesPerPixel);
        pitch = GetBytesPerLine();
    }

    uint32_t PageBytes() const { return pitch * static_cast<uint32_t>(height); }
    uint8_t* Page(int page) const { return MachineVideoMemory() + static_cast<size_t>(page) * PageBytes(); }

    // Every byte of the page different from its neighbours, and from the
    // same place on other pages; never the pointer's white or black.
    void FillPattern(int page = 0) const {
        uint8_t* bytes = Page(page);
        for (uint32_t i = 0; i < PageBytes(); ++i) bytes[i] = static_cast<uint8_t>(0x21 + (i * 7 + page * 13) % 0xC0);
    }

    std::vector<uint8_t> Snapshot(int page = 0) const {
        return std::vector<uint8_t>(Page(page), Page(page) + PageBytes());
    }

    // The raw pixel at (x, y) of a page, least significant byte first.
    uint32_t RawPixel(int x, int y, int page = 0) const {
        const uint8_t* p = Page(page) + static_cast<uint32_t>(y) * pitch + static_cast<uint32_t>(x) * bytesPerPixel;
        uint32_t value = 0;
        for (uint32_t b = 0; b < bytesPerPixel; ++b) value |= static_cast<uint32_t>(p[b]) << (8 * b);
        return value;
    }

    // The same pixel in a snapshot.
    uint32_t RawPixelIn(const std::vector<uint8_t>& snapshot, int x, int y) const {
        const uint8_t* p = snapshot.data() + static_cast<uint32_t>(y) * pitch + static_cast<uint32_t>(x) * bytesPerPixel;
        uint32_t value = 0;
        for (uint32_t b = 0; b < bytesPerPixel; ++b) value |= static_cast<uint32_t>(p[b]) << (8 * b);
        return value;
    }

    // The page shows exactly the snapshot, as a picture test: on a mismatch
    // the images are written and the first differing pixel named.
    ::testing::AssertionResult Shows(const std::vector<uint8_t>& snapshot, int page = 0) const {
        return ScreenMatches({0, 0, width, height, page}, [&](int x, int y) { return RawPixelIn(snapshot, x, y); });
    }
};

// The arrow: 't' transparent, 'w' white, 'b' black, from its two mask tables.
inline const char* const ARROW_PICTURE[16] = {
    "bbtttttttttttttt",
    "bwbttttttttttttt",
    "bwwbtttttttttttt",
    "bwwwbttttttttttt",
    "bwwwwbtttttttttt",
    "bwwwwwbttttttttt",
    "bwwwwwwbtttttttt",
    "bwwwwwwwbttttttt",
    "bwwwwwwwwbtttttt",
    "bwwwwbbbbbtttttt",
    "bwwbwwbttttttttt",
    "bwbtbwwbtttttttt",
    "bbttbwwbtttttttt",
    "tttttbwwbttttttt",
    "tttttbwwbttttttt",
    "ttttttbbbttttttt",
};

// Fuzz targets: one file per input surface, each defining the entry that
// libFuzzer calls with one input. The fuzz build (clang, scripts/fuzz) links
// them with libFuzzer; every other build links them with replay.cpp, which
// runs a target over its kept inputs in tests/fuzz/corpus/<target>/, so the
// inputs that once found a fault stay tests in the normal and sanitizer builds.
//
// A target turns its bytes into calls with FuzzBytes, checks what must hold
// after them with FUZZ_CHECK, and returns 0. A fault is a sanitizer report or
// a failed check: both abort, which libFuzzer keeps as a crashing input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The input read front to back as arguments, little-endian. Past its end
// every read gives 0, so any input is a whole run and a short one a short run.
// Read each argument into a variable of its own (or in braces) before the
// call: the arguments of one call are read in an order each compiler picks,
// and a kept input must mean the same calls in every build.
struct FuzzBytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool Empty() const { return at >= size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint16_t Word() {
        uint16_t low = Byte();
        return static_cast<uint16_t>(low | Byte() << 8);
    }
    int16_t Int16() { return static_cast<int16_t>(Word()); }
    uint32_t Dword() {
        uint32_t low = Word();
        return low | static_cast<uint32_t>(Word()) << 16;
    }
    // A value in 0 ... count - 1 (count > 0).
    uint32_t Below(uint32_t count) { return (count <= 256 ? Byte() : Dword()) % count; }
    // Small values most of the time, any 16-bit value now and then: the edges
    // of a screen or a store are where the faults hide, but so is 32767.
    int16_t Coordinate(int16_t typical) {
        uint8_t kind = Byte();
        if (kind < 192) return static_cast<int16_t>(Word() % (typical + 64) - 32);
        return Int16();
    }
    // Up to `length` bytes of the input as a string.
    std::string Text(size_t length) {
        std::string text;
        while (text.size() < length && !Empty()) text.push_back(static_cast<char>(Byte()));
        return text;
    }
    // The rest of the input.
    std::string Rest() { return Text(size - (at < size ? at : size)); }
};

// What must hold after a call; a failure names the check and aborts.
#define FUZZ_CHECK(condition)                                                         \
    do {                                                                              \
        if (!(condition)) {                                                           \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                             \
        }                                                                             \
    } while (0)

// The byte layouts the toolkit and the emulated PC share: little-endian
// words at byte offsets, and the two VBE information blocks.
//
// Guest data (the VBE blocks, the XMS move record, property records, image
// headers, words kept in extended memory) is little-endian whatever the
// host, and is always read and written at byte offsets through these calls;
// no host struct is ever laid over it. The VBE offsets are named here once,
// for the adapter that fills the blocks and the kernel and mode set that
// read them.
//
// The bottom of the tree: every module may include it, it includes no module.
// Builds on: nothing. State: none.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// ---- Little-endian words -----------------------------------------------------------
// On a little-endian host each is a single (unaligned) load or store.

template <typename Word>
inline Word LoadLe(const uint8_t* at) {
    Word value = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, at, sizeof value);
    } else {
        for (size_t i = 0; i < sizeof value; ++i) value |= static_cast<Word>(static_cast<Word>(at[i]) << (8 * i));
    }
    return value;
}

template <typename Word>
inline void StoreLe(uint8_t* at, Word value) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &value, sizeof value);
    } else {
        for (size_t i = 0; i < sizeof value; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

inline uint8_t ReadLe8(const uint8_t* block, uint32_t offset) { return block[offset]; }
inline uint16_t ReadLe16(const uint8_t* block, uint32_t offset) { return LoadLe<uint16_t>(block + offset); }
inline uint32_t ReadLe32(const uint8_t* block, uint32_t offset) { return LoadLe<uint32_t>(block + offset); }
inline uint64_t ReadLe64(const uint8_t* block, uint32_t offset) { return LoadLe<uint64_t>(block + offset); }

inline void WriteLe8(uint8_t* block, uint32_t offset, uint8_t value) { block[offset] = value; }
inline void WriteLe16(uint8_t* block, uint32_t offset, uint16_t value) { StoreLe(block + offset, value); }
inline void WriteLe32(uint8_t* block, uint32_t offset, uint32_t value) { StoreLe(block + offset, value); }
inline void WriteLe64(uint8_t* block, uint32_t offset, uint64_t value) { StoreLe(block + offset, value); }

// ---- VBE information blocks ----------------------------------------------------------

inline constexpr uint32_t VBE_BLOCK_BYTES = 256;

// Controller information (VBE 00h).
inline constexpr uint32_t CI_SIGNATURE = 0;      // 4 bytes, "VESA" when present
inline constexpr uint32_t CI_VERSION = 4;        // word, 0200h for VBE 2.0
inline constexpr uint32_t CI_OEM_STRING = 6;     // dword, far pointer
inline constexpr uint32_t CI_CAPABILITIES = 10;  // dword
inline constexpr uint32_t CI_MODE_LIST = 14;     // dword, far pointer
inline constexpr uint32_t CI_TOTAL_MEMORY = 18;  // word, 64 KB units

// Mode information (VBE 01h).
inline constexpr uint32_t MI_MODE_ATTRIBUTES = 0;          // word
inline constexpr uint32_t MI_WIN_A_ATTRIBUTES = 2;         // byte
inline constexpr uint32_t MI_WIN_B_ATTRIBUTES = 3;         // byte
inline constexpr uint32_t MI_WIN_GRANULARITY = 4;          // word, KB
inline constexpr uint32_t MI_WIN_SIZE = 6;                 // word, KB
inline constexpr uint32_t MI_WIN_A_SEGMENT = 8;            // word
inline constexpr uint32_t MI_WIN_B_SEGMENT = 10;           // word
inline constexpr uint32_t MI_WIN_FUNC_PTR = 12;            // dword, far pointer
inline constexpr uint32_t MI_BYTES_PER_SCAN_LINE = 16;     // word
inline constexpr uint32_t MI_X_RESOLUTION = 18;            // word
inline constexpr uint32_t MI_Y_RESOLUTION = 20;            // word
inline constexpr uint32_t MI_X_CHAR_SIZE = 22;             // byte
inline constexpr uint32_t MI_Y_CHAR_SIZE = 23;             // byte
inline constexpr uint32_t MI_NUMBER_OF_PLANES = 24;        // byte
inline constexpr uint32_t MI_BITS_PER_PIXEL = 25;          // byte
inline constexpr uint32_t MI_NUMBER_OF_BANKS = 26;         // byte
inline constexpr uint32_t MI_MEMORY_MODEL = 27;            // byte
inline constexpr uint32_t MI_BANK_SIZE = 28;               // byte
inline constexpr uint32_t MI_NUMBER_OF_IMAGE_PAGES = 29;   // byte
inline constexpr uint32_t MI_RESERVED = 30;                // byte
inline constexpr uint32_t MI_RED_MASK_SIZE = 31;           // byte
inline constexpr uint32_t MI_RED_FIELD_POSITION = 32;      // byte
inline constexpr uint32_t MI_GREEN_MASK_SIZE = 33;         // byte
inline constexpr uint32_t MI_GREEN_FIELD_POSITION = 34;    // byte
inline constexpr uint32_t MI_BLUE_MASK_SIZE = 35;          // byte
inline constexpr uint32_t MI_BLUE_FIELD_POSITION = 36;     // byte
inline constexpr uint32_t MI_RSVD_MASK_SIZE = 37;          // byte
inline constexpr uint32_t MI_RSVD_FIELD_POSITION = 38;     // byte
inline constexpr uint32_t MI_DIRECT_COLOR_MODE_INFO = 39;  // byte
inline constexpr uint32_t MI_PHYS_BASE_PTR = 40;           // dword

// MemoryModel values the toolkit and the adapter use.
inline constexpr uint8_t MEMORY_MODEL_PLANAR = 3;
inline constexpr uint8_t MEMORY_MODEL_PACKED = 4;  // packed pixel
inline constexpr uint8_t MEMORY_MODEL_DIRECT = 6;  // direct colour

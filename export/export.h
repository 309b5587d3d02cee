// The bitmap screenshot: the whole screen of the active page written to a
// BMP file (40-byte information header, no compression).
//
// 8-bit modes give an 8-bit file whose palette is read from the adapter's
// colour table (DAC); every other mode a 24-bit file, the pixels converted
// from the screen's format by the kernel as it reads them. Rows are read one
// at a time through the kernel and written one write per row, bottom row
// first.
//
//   offset 0     14          54           1,078 (8-bit) / 54
//          [file][info 40  ][palette 1KB ][rows: bottom first, each padded to 4 bytes]
//
// Builds on: kernel.h (the pixel format code, GetRow, GetRowRgb, screen size),
// platform.h (the DAC ports, the DOS file handles), guest/layout.h (header words). State: none; the row buffer lives for one call.
#pragma once

#include <cstdint>
#include <string>

inline constexpr uint32_t BMP_FILE_HEADER_BYTES = 14;
inline constexpr uint32_t BMP_INFO_HEADER_BYTES = 40;
inline constexpr uint32_t BMP_HEADER_BYTES = BMP_FILE_HEADER_BYTES + BMP_INFO_HEADER_BYTES;  // 54
inline constexpr uint32_t BMP_PALETTE_BYTES = 256 * 4;

// Bytes of one file row: width pixels of 1 or 3 bytes, made up to a multiple of 4.
uint32_t BitmapRowBytes(int32_t width, int32_t bytesPerPixel);

// The palette entry component a 6-bit DAC value v becomes: v x 4.05 (the
// single-precision value) to the nearest integer, halves up; 63 gives 255.
// Only the six bits a colour register holds count.
uint8_t BitmapDacComponent(uint8_t v);

// Writes the screen to the file called name. An empty name writes nothing. A
// name without any "." loses its trailing spaces and gains ".bmp", in the
// caller's string as well; a name with a dot is used as it stands. An
// existing file is written over and cut to the bitmap's length.
// Returns -1 when the bitmap was written whole (or the name was empty), 0
// when the file could not be created or written (EINVAL for a name holding
// a zero byte, which no file can have); errno then tells why, the
// screen is untouched, and a file that was opened is closed (holding what
// was written before the failure).
int16_t SaveScreenBitmap(std::string& name);

// PNG pictures of the displayed page, for the hosts: the headless host's
// screenshot command and the window host's picture key both write them.
//
// A picture is 8-bit RGB without any chunk that would change from one run
// to the next (no time, no text), so the same page always gives the same
// bytes.
//
// Builds on: libpng. State: none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The pixels (width x height, 0x00RRGGBB, row by row) as the bytes of a PNG
// file; false when libpng refuses (a picture of no pixels, say).
bool HostEncodePng(const uint32_t* pixels, int width, int height, std::vector<uint8_t>& bytes);
// Writes them to path; false, with errno saying why, when the file cannot be written.
bool HostWritePng(const std::string& path, const uint32_t* pixels, int width, int height);
// A picture file of any kind (the headless host's PPM too): the bytes to
// path, false with errno saying why when the file cannot be written whole.
bool HostWriteFile(const std::string& path, const void* bytes, size_t size);

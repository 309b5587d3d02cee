/*
 * Compares a region of the emulated screen, or a decoded picture, with what a test expects and
 * returns a googletest result. Screen checks read raw pixel values out of video memory through a
 * layout computed from the current display state, and colours enter only when a mismatch is
 * written out as image files. Both ScreenMatches forms reduce to one Compare that takes callbacks,
 * while PicturesMatch works on 0xRRGGBB pixels from a PPM file, the displayed screen or a crop of
 * either. The numbering of the image files is static state that lasts across calls.
 */
#include "support/picture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/machine.h"

namespace {

// Where one page lies in video memory: pitch is the bytes per scan line and pageStart the byte
// offset of the page's top left pixel.
struct ScreenLayout {
    uint32_t bits = 0, bytesPerPixel = 0, pitch = 0;
    size_t pageStart = 0;
};

ScreenLayout LayoutOf(int page) {
    const MachineDisplay display = MachineDisplayState();
    ScreenLayout layout;
    layout.bits = display.bitsPerPixel;
    // Rounds up to whole bytes, so 15 bits per pixel gives (15 + 7) / 8 = 2.
    layout.bytesPerPixel = (layout.bits + 7) / 8;
    layout.pitch = display.bytesPerScanLine;
    // A negative page means whatever the display start currently shows, panning included.
    // Otherwise pages are taken as lying one after another, each height * pitch bytes long.
    layout.pageStart = page < 0 ? size_t{display.startY} * layout.pitch + size_t{display.startX} * layout.bytesPerPixel
                                : size_t(page) * display.height * layout.pitch;
    return layout;
}

size_t AddressOf(const ScreenLayout& layout, int x, int y) {
    return layout.pageStart + size_t(y) * layout.pitch + size_t(x) * layout.bytesPerPixel;
}

uint32_t ReadPixel(const ScreenLayout& layout, int x, int y) {
    const size_t address = AddressOf(layout, x, y);
    // A pixel that would reach past the end of video memory reads as 0, which a caller can't tell
    // from a real zero pixel. Compare therefore checks its region before reading.
    if (address + layout.bytesPerPixel > MachineVideoMemoryBytes()) return 0;
    const uint8_t* bytes = MachineVideoMemory() + address;
    uint32_t value = 0;
    // Assembles the pixel with its lowest byte first: bytes 11 22 33 (hex) give 0x332211.
    for (uint32_t i = 0; i < layout.bytesPerPixel; ++i) value |= uint32_t{bytes[i]} << (8 * i);
    return value;
}

// Stretches a 4 to 8 bit channel to 8 bits by repeating its top bits below, so that full intensity
// becomes 255 and zero stays 0. With 5 bits, 31 gives 248 | 7 = 255 and 16 gives 128 | 4 = 132.
uint8_t Widen(uint32_t value, int bits) {
    // Callers pass the pixel merely shifted, so the neighbouring channels above this one have to
    // be masked off here.
    value &= (1u << bits) - 1;
    return static_cast<uint8_t>((value << (8 - bits)) | (value >> (2 * bits - 8)));
}

// The colour a person sees for a raw pixel, as the adapter shows it.
void PixelToRgb(uint32_t bits, uint32_t pixel, uint8_t rgb[3]) {
    switch (bits) {
        // The pixel is a palette index, looked up in the DAC as it stands now. Comparisons use the
        // index itself, so two indices of the same colour still count as different.
        case 8: {
            uint8_t r, g, b;
            MachineDacEntry(static_cast<uint8_t>(pixel), r, g, b);
            rgb[0] = Widen(r, 6), rgb[1] = Widen(g, 6), rgb[2] = Widen(b, 6);
            break;
        }
        case 15: rgb[0] = Widen(pixel >> 10, 5), rgb[1] = Widen(pixel >> 5, 5), rgb[2] = Widen(pixel, 5); break;
        case 16: rgb[0] = Widen(pixel >> 11, 5), rgb[1] = Widen(pixel >> 5, 6), rgb[2] = Widen(pixel, 5); break;
        default:
            rgb[0] = static_cast<uint8_t>(pixel >> 16), rgb[1] = static_cast<uint8_t>(pixel >> 8);
            rgb[2] = static_cast<uint8_t>(pixel);
            break;
    }
}

// A stable name per test, numbered from the second comparison on.
std::string PictureBaseName() {
    static std::string lastTest;
    static int comparisons = 0;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "picture";
    // Parameterised tests have slashes in their names, which would otherwise act as directory
    // separators in the file name.
    std::replace(test.begin(), test.end(), '/', '_');
    // Each call advances the count, so call this once per pair of files. WriteBoth is the caller,
    // so only failed comparisons are numbered: the first gets the bare name, the second "-2".
    if (test != lastTest) lastTest = test, comparisons = 0;
    ++comparisons;
    return comparisons == 1 ? test : test + "-" + std::to_string(comparisons);
}

std::filesystem::path PictureDirectory() {
#ifdef TOOLKIT_BINARY_DIR
    return std::filesystem::path(TOOLKIT_BINARY_DIR) / "test-pictures";
#else
    return std::filesystem::temp_directory_path() / "test-pictures";
#endif
}

// Regions smaller than about 256 pixels are scaled up by a whole factor.
bool WritePpm(const std::filesystem::path& path, uint32_t bits, int width, int height,
              const std::vector<uint32_t>& pixels) {
    // Integer division keeps the factor whole: a longer side of 100 gives 2, 8 gives 32 cut to 16,
    // and 640 gives 0 raised to 1.
    const int scale = std::clamp(256 / std::max(width, height), 1, 16);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fprintf(file, "P6\n%d %d\n255\n", width * scale, height * scale);
    std::vector<uint8_t> row(size_t(width) * scale * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t rgb[3];
            PixelToRgb(bits, pixels[size_t(y) * width + x], rgb);
            for (int s = 0; s < scale; ++s) std::copy(rgb, rgb + 3, &row[(size_t(x) * scale + s) * 3]);
        }
        // Repeating the widened row scale times stretches the picture vertically by the same
        // factor.
        for (int s = 0; s < scale; ++s) std::fwrite(row.data(), 1, row.size(), file);
    }
    // Buffered data may only reach the disk on closing, so a failure there counts as a failed
    // write.
    return std::fclose(file) == 0;
}

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// The first line of a mismatch's report: where, and the two pixels there.
::testing::AssertionResult DifferAt(int x, int y, uint32_t actual, uint32_t expected) {
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    result << "pictures differ at (" << x << ", " << y << "): actual " << Hex(actual) << ", expected " << Hex(expected)
           << "\n";
    return result;
}

// The rest of it: both pictures written as files, and where they are.
void WriteBoth(::testing::AssertionResult& result, uint32_t bits, int width, int height,
               const std::vector<uint32_t>& actual, const std::vector<uint32_t>& wanted) {
    // An error from creating the directory is not examined; it surfaces when the files can't be
    // opened, and the report then says so. The test result stays the pixel mismatch.
    std::error_code error;
    const std::filesystem::path directory = PictureDirectory();
    std::filesystem::create_directories(directory, error);
    const std::string base = PictureBaseName();
    for (const auto& [kind, pixels] : {std::pair{"actual", &actual}, std::pair{"expected", &wanted}}) {
        const std::filesystem::path path = directory / (base + "." + kind + ".ppm");
        if (WritePpm(path, bits, width, height, *pixels))
            result << kind << " image: " << path.string() << "\n";
        else
            result << kind << " image could not be written to " << path.string() << "\n";
    }
}

// Compares; `accepts` says whether a pixel counts as expected (for '?').
::testing::AssertionResult Compare(const ScreenRegion& region, const ExpectedPixel& expected,
                                   const std::function<bool(int, int, uint32_t)>& accepts,
                                   const std::function<std::string(uint32_t)>& symbolOf) {
    // The checks run from the mode to the region to video memory, and each returns its own message
    // before any pixel is read.
    const MachineDisplay display = MachineDisplayState();
    if (!display.graphics) return ::testing::AssertionFailure() << "the text screen is showing, not a graphics mode";
    if (region.width <= 0 || region.height <= 0) return ::testing::AssertionFailure() << "an empty region";
    const ScreenLayout layout = LayoutOf(region.page);
    const int right = region.left + region.width - 1, bottom = region.top + region.height - 1;
    if (region.left < 0 || region.top < 0 || right >= display.width || bottom >= display.height)
        return ::testing::AssertionFailure() << "the region (" << region.left << ", " << region.top << ") to ("
                                             << right << ", " << bottom << ") leaves the " << display.width
                                             << " x " << display.height << " screen";
    // Addresses grow with x and y, so if the bottom right pixel fits, the whole region does.
    if (AddressOf(layout, right, bottom) + layout.bytesPerPixel > MachineVideoMemoryBytes())
        return ::testing::AssertionFailure() << "the region leaves video memory";

    std::vector<uint32_t> actual(size_t(region.width) * region.height), wanted(actual.size());
    bool mismatch = false;
    int firstX = 0, firstY = 0;
    for (int y = 0; y < region.height; ++y)
        for (int x = 0; x < region.width; ++x) {
            const int sx = region.left + x, sy = region.top + y;
            const size_t i = size_t(y) * region.width + x;
            actual[i] = ReadPixel(layout, sx, sy);
            const bool ok = accepts(sx, sy, actual[i]);
            // An accepted pixel is copied into the wanted picture, so a '?' position looks the
            // same in both image files and only real differences stand out.
            wanted[i] = ok ? actual[i] : expected(sx, sy);
            if (!ok && !mismatch) mismatch = true, firstX = sx, firstY = sy;
        }
    if (!mismatch) return ::testing::AssertionSuccess();

    // Turns screen coordinates back into an index within the region, whose rows are region.width
    // long.
    const size_t first = size_t(firstY - region.top) * region.width + (firstX - region.left);
    ::testing::AssertionResult result = DifferAt(firstX, firstY, actual[first], wanted[first]);
    // The text picture needs a symbol lookup, which the predicate form of ScreenMatches does not
    // supply, and a region small enough to read in a terminal.
    if (symbolOf && region.width <= 80 && region.height <= 40) {
        result << "actual picture:\n";
        for (int y = 0; y < region.height; ++y) {
            result << "  ";
            for (int x = 0; x < region.width; ++x) result << symbolOf(actual[size_t(y) * region.width + x]);
            result << "\n";
        }
    }
    WriteBoth(result, layout.bits, region.width, region.height, actual, wanted);
    return result;
}

}  // namespace

uint32_t ScreenPixel(int x, int y, int page) { return ReadPixel(LayoutOf(page), x, y); }

::testing::AssertionResult ScreenMatches(const ScreenRegion& region, const ExpectedPixel& expected) {
    // The predicate receives screen coordinates, not offsets in the region. It is asked again for
    // a pixel that failed, so it should answer the same each time.
    return Compare(region, expected, [&](int x, int y, uint32_t pixel) { return pixel == expected(x, y); }, nullptr);
}

::testing::AssertionResult ScreenMatches(int left, int top, const std::vector<std::string>& rows,
                                         const PictureLegend& legend, int page) {
    // No rows gives width 0, which Compare rejects as an empty region.
    const int width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    for (const std::string& row : rows)
        if (static_cast<int>(row.size()) != width)
            return ::testing::AssertionFailure() << "the picture's rows differ in length";
    const auto lookup = [&](char symbol, uint32_t& pixel) {
        // The first legend entry for a symbol wins. A '?' listed in the legend is compared like
        // any other symbol; unlisted, it accepts every pixel.
        for (const auto& [s, p] : legend)
            if (s == symbol) return pixel = p, true;
        return false;
    };
    for (const std::string& row : rows)
        for (char symbol : row) {
            uint32_t pixel;
            // Rejecting unknown symbols up front means that a failed lookup in accepts can only be
            // a '?'.
            if (!lookup(symbol, pixel) && symbol != '?')
                return ::testing::AssertionFailure() << "'" << symbol << "' is not in the legend";
        }
    // Compare passes screen coordinates, so the picture's corner is subtracted to index the rows.
    const auto symbolAt = [&](int x, int y) { return rows[size_t(y - top)][size_t(x - left)]; };
    const ExpectedPixel expected = [&](int x, int y) {
        uint32_t pixel = 0;
        lookup(symbolAt(x, y), pixel);
        return pixel;
    };
    const auto accepts = [&](int x, int y, uint32_t actual) {
        uint32_t pixel;
        return lookup(symbolAt(x, y), pixel) ? pixel == actual : true;
    };
    const auto symbolOf = [&](uint32_t actual) {
        // Pixels with no legend entry print as '?', and where symbols share a value the first one
        // is shown.
        for (const auto& [s, p] : legend)
            if (p == actual) return std::string(1, s);
        return std::string("?");
    };
    return Compare({left, top, width, static_cast<int>(rows.size()), page}, expected, accepts, symbolOf);
}

::testing::AssertionResult PicturesMatch(const RgbPicture& actual, const RgbPicture& expected) {
    // Both sizes are checked against their pixel counts first, because the index arithmetic below
    // relies on them.
    for (const auto& [kind, picture] : {std::pair{"actual", &actual}, std::pair{"expected", &expected}})
        if (picture->width <= 0 || picture->height <= 0 ||
            picture->pixels.size() != size_t(picture->width) * picture->height)
            return ::testing::AssertionFailure() << "the " << kind << " picture holds " << picture->pixels.size()
                                                 << " pixels, not " << picture->width << " x " << picture->height;
    if (actual.width != expected.width || actual.height != expected.height)
        return ::testing::AssertionFailure() << "the actual picture is " << actual.width << " x " << actual.height
                                             << ", the expected one " << expected.width << " x " << expected.height;
    size_t first = 0;
    while (first < actual.pixels.size() && actual.pixels[first] == expected.pixels[first]) ++first;
    if (first == actual.pixels.size()) return ::testing::AssertionSuccess();
    // Rows are stored one after another: at width 320, index 645 is x = 5, y = 2.
    const int x = static_cast<int>(first % size_t(actual.width)), y = static_cast<int>(first / size_t(actual.width));
    ::testing::AssertionResult result = DifferAt(x, y, actual.pixels[first], expected.pixels[first]);
    // A depth of 24 makes PixelToRgb split the pixels as 0xRRGGBB, without the DAC.
    WriteBoth(result, 24, actual.width, actual.height, actual.pixels, expected.pixels);
    return result;
}

// Reads a binary PPM with 8 bits per channel. Any failure returns a value-initialised picture
// instead of an error, and a header containing comment lines is refused.
RgbPicture ReadPpmPicture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    // Exactly one newline is consumed after the maximum, since the next byte is already pixel data
    // and might look like white space. The size limit also bounds the allocation below.
    if (!in || magic != "P6" || maximum != 255 || width <= 0 || height <= 0 || width > 4096 || height > 4096 ||
        in.get() != '\n')
        return {};
    std::vector<uint8_t> bytes(size_t(width) * height * 3);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return {};
    RgbPicture picture{width, height, std::vector<uint32_t>(size_t(width) * height)};
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = uint32_t{bytes[3 * i]} << 16 | uint32_t{bytes[3 * i + 1]} << 8 | bytes[3 * i + 2];
    return picture;
}

RgbPicture DisplayedPicture() {
    const MachineDisplay display = MachineDisplayState();
    if (!display.graphics) return {};
    // The pixel buffer gets its full size here because MachineReadDisplay is handed only a raw
    // pointer into it.
    RgbPicture picture{display.width, display.height, std::vector<uint32_t>(size_t(display.width) * display.height)};
    MachineReadDisplay(picture.pixels.data(), display.width);
    return picture;
}

// A region that does not lie wholly inside the picture yields an empty result rather than a
// clipped one. The region's page is not consulted.
RgbPicture CropPicture(const RgbPicture& picture, const ScreenRegion& region) {
    if (region.left < 0 || region.top < 0 || region.width <= 0 || region.height <= 0 ||
        region.left + region.width > picture.width || region.top + region.height > picture.height)
        return {};
    RgbPicture part{region.width, region.height, {}};
    for (int y = region.top; y < region.top + region.height; ++y) {
        const auto row = picture.pixels.begin() + (size_t(y) * picture.width + region.left);
        part.pixels.insert(part.pixels.end(), row, row + region.width);
    }
    return part;
}

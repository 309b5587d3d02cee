// The screenshot writer: the bytes of the files it writes, in every pixel
// format, read back whole and through ImageMagick as an outside reader.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/export.h"
#include "kernel/kernel.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "support/test_reset.h"
#include "support/scratch_directory.h"
#include "svga/svga.h"

namespace {

constexpr uint16_t kTestMode = 0x120;

// A machine offering one mode, entered through the mode set as the program does.
void EnterMode(uint16_t width, uint16_t height, int16_t bits) {
    MachineConfig config = TestMachineConfig();
    config.modes = {MachineMakeMode(kTestMode, width, height, static_cast<uint8_t>(bits))};
    TestReset(config);
    int16_t w = static_cast<int16_t>(width), h = static_cast<int16_t>(height), b = bits;
    SetGraphicsMode(w, h, b);
    ASSERT_EQ(GetScreenWidth(), width);
}

int BytesOf(int bits) { return bits == 8 ? 1 : bits <= 16 ? 2 : bits == 24 ? 3 : 4; }

uint8_t* PixelAt(int x, int y, int bits) {
    return MachineVideoMemory() + static_cast<size_t>(y) * GetBytesPerLine() + static_cast<size_t>(x) * BytesOf(bits);
}

uint32_t ScreenPixel(int x, int y, int bits) {
    const uint8_t* p = PixelAt(x, y, bits);
    uint32_t value = 0;
    for (int i = 0; i < BytesOf(bits); ++i) value |= static_cast<uint32_t>(p[i]) << (8 * i);
    return value;
}

void SetScreenPixel(int x, int y, int bits, uint32_t value) {
    uint8_t* p = PixelAt(x, y, bits);
    for (int i = 0; i < BytesOf(bits); ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Every byte of the screen from a fixed pseudo-random sequence, the unused
// byte of 32-bit pixels and the top bit of 15-bit ones included.
void FillScreenNoise(int width, int height, int bits) {
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            SetScreenPixel(x, y, bits, state ^ (state >> 16));
        }
    }
}

void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    PortOut(PORT_DAC_WRITE_INDEX, index);
    PortOut(PORT_DAC_DATA, red);
    PortOut(PORT_DAC_DATA, green);
    PortOut(PORT_DAC_DATA, blue);
}

struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

// The colour a screen pixel stands for, as the file must give it: the DAC
// entry scaled to 8 bits in 8-bit modes, each component's bits moved to the
// top of its byte in 15 and 16 bits, the bytes themselves in 24 and 32,
// written out with shifts rather than the writer's divisions.
Rgb ExpectedColour(uint32_t p, int bits) {
    switch (bits) {
        case 8: {
            uint8_t r, g, b;
            MachineDacEntry(static_cast<uint8_t>(p), r, g, b);
            return {BitmapDacComponent(r), BitmapDacComponent(g), BitmapDacComponent(b)};
        }
        case 15: return {static_cast<int>((p >> 10 & 31) << 3), static_cast<int>((p >> 5 & 31) << 3),
                         static_cast<int>((p & 31) << 3)};
        case 16: return {static_cast<int>((p >> 11 & 31) << 3), static_cast<int>((p >> 5 & 63) << 2),
                         static_cast<int>((p & 31) << 3)};
        default: return {static_cast<int>(p >> 16 & 255), static_cast<int>(p >> 8 & 255), static_cast<int>(p & 255)};
    }
}

void PutLe(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The whole file the screen as it stands must give: the two headers, the
// palette in 8 bits, then the rows bottom first, each padded to 4 bytes.
std::vector<uint8_t> ExpectedFile(int width, int height, int bits) {
    const bool indexed = bits == 8;
    const size_t rowBytes = (static_cast<size_t>(width) * (indexed ? 1 : 3) + 3) / 4 * 4;
    const size_t dataOffset = indexed ? 1078 : 54;
    std::vector<uint8_t> file(dataOffset + rowBytes * height, 0);
    file[0] = 'B';
    file[1] = 'M';
    PutLe(file, 2, static_cast<uint32_t>(file.size()), 4);
    PutLe(file, 10, static_cast<uint32_t>(dataOffset), 4);
    PutLe(file, 14, 40, 4);
    PutLe(file, 18, static_cast<uint32_t>(width), 4);
    PutLe(file, 22, static_cast<uint32_t>(height), 4);
    PutLe(file, 26, 1, 2);
    PutLe(file, 28, indexed ? 8 : 24, 2);
    PutLe(file, 34, static_cast<uint32_t>(rowBytes * height), 4);
    if (indexed) {
        for (int i = 0; i < 256; ++i) {
            Rgb c = ExpectedColour(static_cast<uint32_t>(i), 8);
            file[54 + 4 * i + 0] = static_cast<uint8_t>(c.blue);
            file[54 + 4 * i + 1] = static_cast<uint8_t>(c.green);
            file[54 + 4 * i + 2] = static_cast<uint8_t>(c.red);
        }
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* row = file.data() + dataOffset + rowBytes * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint32_t p = ScreenPixel(x, y, bits);
            if (indexed) {
                row[x] = static_cast<uint8_t>(p);
                continue;
            }
            Rgb c = ExpectedColour(p, bits);
            row[3 * x + 0] = static_cast<uint8_t>(c.blue);
            row[3 * x + 1] = static_cast<uint8_t>(c.green);
            row[3 * x + 2] = static_cast<uint8_t>(c.red);
        }
    }
    return file;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// The first differing byte, named, or an empty string when both agree.
std::string FirstDifference(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
    if (actual.size() != expected.size()) {
        return "file is " + std::to_string(actual.size()) + " bytes, expected " + std::to_string(expected.size());
    }
    for (size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] != expected[i]) {
            return "byte " + std::to_string(i) + " is " + std::to_string(actual[i]) + ", expected " +
                   std::to_string(expected[i]);
        }
    }
    return "";
}

// One pixel as ImageMagick reads the file, or red -1 when it cannot.
Rgb ReaderPixel(const std::string& path, int x, int y) {
    std::string command = "convert '" + path + "' -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                          " -depth 8 -format '%[fx:int(255*r+.5)] %[fx:int(255*g+.5)] %[fx:int(255*b+.5)]' info: 2>/dev/null";
    Rgb c{-1, -1, -1};
    if (FILE* pipe = popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "%d %d %d", &c.red, &c.green, &c.blue) != 3) c = {-1, -1, -1};
        pclose(pipe);
    }
    return c;
}

// Width and height as ImageMagick reports them.
std::string ReaderSize(const std::string& path) {
    std::string command = "identify -format '%w %h' '" + path + "' 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[64];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

bool ReaderAvailable() { return std::system("command -v convert >/dev/null && command -v identify >/dev/null") == 0; }

class BitmapTest : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    std::string dir;

    void SetUp() override {
        ASSERT_TRUE(scratch.Make("bitmap_test"));
        dir = scratch.path.string();
    }
    void TearDown() override { scratch.Remove(); }

    std::string PathOf(const std::string& name) const { return dir + "/" + name; }
};

// ---- The file, byte by byte ---------------------------------------------------------------

struct FormatCase {
    int bits;
    uint16_t width, height;
};

TEST_F(BitmapTest, EveryPixelFormatGivesTheFileTheRulesDescribe) {
    // 321 wide: rows of 321 or 963 bytes made up to 324 and 964. At 32 bits
    // the widths also leave each of the conversion's narrower steps some
    // pixels after the wider ones: 107 = 64 + 2 x 16 + 8 + 3, 103 = 64 + 2 x 16 + 4 + 3.
    const FormatCase cases[] = {{8, 321, 9},  {15, 321, 9}, {16, 321, 9}, {24, 321, 9},
                                {32, 321, 9}, {32, 320, 4}, {32, 107, 3}, {32, 103, 3}};
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.width) + " wide");
        EnterMode(c.width, c.height, static_cast<int16_t>(c.bits));
        FillScreenNoise(c.width, c.height, c.bits);
        if (c.bits == 8) {
            SetDacEntry(1, 63, 0, 32);
            SetDacEntry(2, 10, 30, 50);
        }
        std::string name = PathOf("shot" + std::to_string(c.bits) + ".bmp");
        ASSERT_EQ(SaveScreenBitmap(name), -1);
        const std::vector<uint8_t> file = ReadFileBytes(name);
        const std::vector<uint8_t> expected = ExpectedFile(c.width, c.height, c.bits);
        EXPECT_EQ(FirstDifference(file, expected), "");
        if (c.bits == 8) {
            // Palette entries 1 and 2 as blue, green, red, 0.
            EXPECT_EQ(std::vector<uint8_t>(file.begin() + 58, file.begin() + 66),
                      (std::vector<uint8_t>{130, 0, 255, 0, 203, 122, 41, 0}));
        }
        if (c.width % 4 != 0) {
            // The padding at the end of the first row in the file is zero.
            const size_t rowBytes = (c.width * (c.bits == 8 ? 1 : 3) + 3) / 4 * 4;
            const size_t pixelBytes = c.width * (c.bits == 8 ? 1 : 3);
            const size_t rowStart = (c.bits == 8 ? 1078 : 54);
            for (size_t i = pixelBytes; i < rowBytes; ++i) EXPECT_EQ(file[rowStart + i], 0) << "padding byte " << i;
        }
    }
}

TEST_F(BitmapTest, AnOutsideReaderSeesTheScreenAtNamedPixels) {
    if (!ReaderAvailable()) GTEST_SKIP() << "ImageMagick is not installed";
    for (int bits : {8, 15, 16, 24, 32}) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        EnterMode(321, 9, static_cast<int16_t>(bits));
        FillScreenNoise(321, 9, bits);
        std::string name = PathOf("reader" + std::to_string(bits) + ".bmp");
        ASSERT_EQ(SaveScreenBitmap(name), -1);
        EXPECT_EQ(ReaderSize(name), "321 9");
        // The corners tell the row order and the byte order; the last column sits before the padding.
        const int points[][2] = {{0, 0}, {320, 0}, {0, 8}, {320, 8}, {160, 4}, {7, 1}};
        for (const auto& point : points) {
            SCOPED_TRACE("pixel (" + std::to_string(point[0]) + ", " + std::to_string(point[1]) + ")");
            EXPECT_EQ(ReaderPixel(name, point[0], point[1]), ExpectedColour(ScreenPixel(point[0], point[1], bits), bits));
        }
    }
}

TEST_F(BitmapTest, NamedPixelsConvertAsTheTableSays) {
    struct PixelCase {
        int bits;
        uint32_t pixel;
        Rgb colour;
    } cases[] = {
        {16, 0xFFFF, {248, 252, 248}}, {15, 0x7FFF, {248, 248, 248}}, {15, 0x0000, {0, 0, 0}},
        {15, 0x7C00, {248, 0, 0}},     {16, 0x07E0, {0, 252, 0}},     {16, 0x001F, {0, 0, 248}},
        {32, 0xAB123456, {0x12, 0x34, 0x56}}, {24, 0x123456, {0x12, 0x34, 0x56}},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, pixel " + std::to_string(c.pixel));
        EnterMode(4, 2, static_cast<int16_t>(c.bits));
        SetScreenPixel(0, 0, c.bits, c.pixel);  // top-left: the last row in the file
        std::string name = PathOf("pixel.bmp");
        ASSERT_EQ(SaveScreenBitmap(name), -1);
        const std::vector<uint8_t> file = ReadFileBytes(name);
        ASSERT_EQ(file.size(), 54u + 2 * 12);
        EXPECT_EQ((Rgb{file[54 + 12 + 2], file[54 + 12 + 1], file[54 + 12 + 0]}), c.colour);
    }
}

TEST(BitmapPalette, DacValuesScaleByTheSinglePrecisionFactorWithHalvesUp) {
    const int cases[][2] = {{0, 0}, {1, 4}, {10, 41}, {30, 122}, {32, 130}, {50, 203}, {62, 251}, {63, 255},
                            // above six bits, only those count
                            {64, 0}, {65, 4}, {127, 255}, {255, 255}};
    for (const auto& c : cases) EXPECT_EQ(BitmapDacComponent(static_cast<uint8_t>(c[0])), c[1]) << "value " << c[0];
}

TEST_F(BitmapTest, A640By480SixteenBitScreenGivesA921654ByteFile) {
    EnterMode(640, 480, 16);
    std::string name = PathOf("big.bmp");
    ASSERT_EQ(SaveScreenBitmap(name), -1);
    EXPECT_EQ(ReadFileBytes(name).size(), 921654u);
}

TEST_F(BitmapTest, ALongerExistingFileIsCutToTheBitmap) {
    EnterMode(321, 9, 8);
    FillScreenNoise(321, 9, 8);
    std::string name = PathOf("Screen.JPG");
    {
        std::ofstream junk(name, std::ios::binary);
        junk << std::string(100000, 'x');
    }
    ASSERT_EQ(SaveScreenBitmap(name), -1);
    EXPECT_EQ(FirstDifference(ReadFileBytes(name), ExpectedFile(321, 9, 8)), "");
}

TEST_F(BitmapTest, TheActivePageIsTheOneWritten) {
    EnterMode(16, 8, 32);
    ASSERT_GE(GetPageCount(), 1);
    SetActivePage(1);
    PutPixel(3, 2, 0x00A0B0C0);
    std::string name = PathOf("page.bmp");
    ASSERT_EQ(SaveScreenBitmap(name), -1);
    const std::vector<uint8_t> file = ReadFileBytes(name);
    const size_t at = 54 + (8 - 1 - 2) * 48 + 3 * 3;
    EXPECT_EQ((Rgb{file[at + 2], file[at + 1], file[at]}), (Rgb{0xA0, 0xB0, 0xC0}));
}

// The kernel's pixel format code names the file's kind; its bytes per pixel
// are what a row read brings. Apart (the code set back behind the mode's
// back), no row read may leave its buffer.
TEST_F(BitmapTest, AKernelFormatApartFromTheModeSetsStaysInsideTheRowBuffers) {
    EnterMode(321, 9, 32);
    FillScreenNoise(321, 9, 32);
    SvgaResetState();  // the format code back to 8 bits, the pixels still 4 bytes
    std::string name = PathOf("apart.bmp");
    ASSERT_EQ(SaveScreenBitmap(name), -1);
    EXPECT_EQ(ReadFileBytes(name).size(), 1078u + 324 * 9);
}

// ---- Names ------------------------------------------------------------------------------------

TEST_F(BitmapTest, NamesFollowTheDotRule) {
    EnterMode(8, 2, 32);
    struct NameCase {
        std::string given, used;
    } cases[] = {
        {"Screen.JPG", "Screen.JPG"},  // a dot: used as it stands
        {"shot  ", "shot.bmp"},        // no dot: trailing spaces go, ".bmp" comes
        {"a b", "a b.bmp"},            // inner spaces stay
        {"x.", "x."},                  // a dot at the end still counts
        {"pic.tar gz  ", "pic.tar gz  "},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE("name \"" + c.given + "\"");
        std::string name = PathOf(c.given);
        ASSERT_EQ(SaveScreenBitmap(name), -1);
        EXPECT_EQ(name, PathOf(c.used));
        EXPECT_EQ(ReadFileBytes(PathOf(c.used)).size(), 54u + 2 * 24);
    }
}

TEST_F(BitmapTest, AnEmptyNameWritesNothing) {
    EnterMode(8, 2, 32);
    // In the test's own directory, so that a file of any name would show.
    ASSERT_TRUE(scratch.Enter());
    std::string name;
    EXPECT_EQ(SaveScreenBitmap(name), -1);
    EXPECT_EQ(name, "");
    EXPECT_EQ(std::system("test -z \"$(ls -A)\""), 0) << "the directory is no longer empty";
    scratch.Leave();
}

// ---- Failures -----------------------------------------------------------------------------

TEST_F(BitmapTest, AFileThatCannotBeWrittenIsReportedAndTheScreenStays) {
    EnterMode(16, 4, 32);
    FillScreenNoise(16, 4, 32);
    const std::vector<uint8_t> before(MachineVideoMemory(), MachineVideoMemory() + 16 * 4 * 4);
    ASSERT_EQ(mkdir(PathOf("folder.bmp").c_str(), 0755), 0);
    ASSERT_EQ(symlink("/dev/full", PathOf("full.bmp").c_str()), 0);
    struct FailCase {
        std::string name;
        int error;
    } cases[] = {
        {PathOf("missing/Screen.JPG"), ENOENT},  // no such directory
        {PathOf("folder.bmp"), EISDIR},          // a directory by that name
        {PathOf("full.bmp"), ENOSPC},            // a full disk: the device that always is
        {PathOf("Scr") + '\0' + "een.JPG", EINVAL},  // no file has a zero byte in its name
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = c.name;
        errno = 0;
        EXPECT_EQ(SaveScreenBitmap(name), 0);
        EXPECT_EQ(errno, c.error);
        EXPECT_EQ(MachineOpenFileCount(), 0) << "the file was left open";
        EXPECT_EQ(std::vector<uint8_t>(MachineVideoMemory(), MachineVideoMemory() + before.size()), before);
    }
    EXPECT_FALSE(FileExists(PathOf("missing")));
    EXPECT_FALSE(FileExists(PathOf("Scr")));
}

}  // namespace

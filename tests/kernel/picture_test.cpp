// The picture comparison every pixel test uses: what it reads, what it says
// and what it writes when a picture differs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kernel/kernel.h"
#include "kernel/kernel_machine.h"
#include "platform/platform.h"
#include "support/picture.h"

namespace {

// Binary mode keeps every byte, so the size checks and pixel offsets below hold. A file that can't
// be opened gives an empty string.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The path the message gives after "<kind> image: ".
std::string ImagePath(const std::string& message, const std::string& kind) {
    const std::string label = kind + " image: ";
    const size_t at = message.find(label);
    if (at == std::string::npos) return "";
    const size_t start = at + label.size();
    // The path runs to the end of its line. With no newline after it, npos - start is still larger
    // than what remains, and substr stops at the end of the message.
    return message.substr(start, message.find('\n', start) - start);
}

TEST(Picture, AsciiArtMatchesPixelForPixelAndQuestionMarksAcceptAnything) {
    EnterTestMode(16, 64, 16);
    PutPixel(1, 0, 0xFFFFFF);
    PutPixel(3, 1, 0x00FF00);
    // Legend values are pixels as the mode stores them, not colours: white in 16 bits is 0xFFFF.
    // The green at (3, 1) has no entry, so only '?' can accept it.
    const PictureLegend legend = {{'.', 0}, {'w', 0xFFFF}};
    EXPECT_TRUE(ScreenMatches(0, 0, {".w..", "...?"}, legend));
    EXPECT_FALSE(ScreenMatches(0, 0, {".w..", "...."}, legend));
    EXPECT_FALSE(ScreenMatches(0, 0, {".w..", "...?"}, {{'.', 0}, {'w', 0xFFFF}, {'?', 0}}))
        << "a '?' the legend names is a pixel like any other";
}

TEST(Picture, AMismatchNamesTheFirstDifferingPixelAndWritesBothImages) {
    EnterTestMode(32, 64, 16);
    PutPixel(2, 1, 0x00FF00);
    // A second difference, further down than the one at (2, 1), so the message has to pick the
    // first in row order.
    PutPixel(5, 3, 0x0000FF);
    const ::testing::AssertionResult result =
        ScreenMatches(0, 0, {"........", "..r.....", "........", "........"}, {{'.', 0}, {'r', 0xFF0000}});
    ASSERT_FALSE(result);
    const std::string message = result.message();
    EXPECT_NE(message.find("differ at (2, 1): actual 0xFF00, expected 0xFF0000"), std::string::npos) << message;
    // The green pixel matches no legend entry and is shown as '?'.
    EXPECT_NE(message.find("  ..?....."), std::string::npos) << "the actual picture in the legend's characters\n"
                                                             << message;

    const std::string actualPath = ImagePath(message, "actual"), expectedPath = ImagePath(message, "expected");
    ASSERT_FALSE(actualPath.empty()) << message;
    ASSERT_FALSE(expectedPath.empty()) << message;
    EXPECT_NE(actualPath.find("Picture.AMismatchNamesTheFirstDifferingPixelAndWritesBothImages.actual.ppm"),
              std::string::npos);
    // 8 x 4 pixels scaled by 16: the header, then 128 x 64 RGB triples.
    const std::string header = "P6\n128 64\n255\n";
    const std::string actual = FileBytes(actualPath), expected = FileBytes(expectedPath);
    // These sizes are asserted, not just expected, because substr throws when rgbAt starts past
    // the end of the image.
    ASSERT_EQ(actual.size(), header.size() + 128 * 64 * 3);
    ASSERT_EQ(expected.size(), actual.size());
    EXPECT_EQ(actual.substr(0, header.size()), header);
    const auto rgbAt = [&](const std::string& image, int x, int y) {
        return image.substr(header.size() + (size_t(y) * 128 + x) * 3, 3);
    };
    // Screen pixel (2, 1) becomes the block x 32 to 47, y 16 to 31. This samples (39, 23) inside
    // it, the next line its top left corner. The length 3 is spelled out because a zero byte would
    // otherwise end the literal.
    EXPECT_EQ(rgbAt(actual, 2 * 16 + 7, 1 * 16 + 7), std::string("\x00\xFF\x00", 3));
    EXPECT_EQ(rgbAt(expected, 2 * 16, 1 * 16), std::string("\xFF\x00\x00", 3));
    EXPECT_EQ(rgbAt(actual, 5 * 16, 3 * 16), std::string("\x00\x00\xFF", 3));
    EXPECT_EQ(rgbAt(expected, 5 * 16, 3 * 16), std::string("\x00\x00\x00", 3));

    // A second comparison in the same test gets a name of its own.
    const ::testing::AssertionResult second = ScreenMatches(0, 0, {"r"}, {{'r', 0xFF0000}});
    // The first comparison's images keep their names, so the second can't overwrite them.
    EXPECT_NE(ImagePath(second.message(), "actual").find("WritesBothImages-2.actual.ppm"), std::string::npos)
        << second.message();
}

TEST(Picture, EightBitImagesShowTheColourTable) {
    EnterTestMode(8, 64, 16);
    PutPixel(0, 0, 4);  // the default table's red: 2Ah, 0, 0
    const ::testing::AssertionResult result = ScreenMatches(0, 0, {"."}, {{'.', 0}});
    ASSERT_FALSE(result);
    const std::string image = FileBytes(ImagePath(result.message(), "actual"));
    // A level of 2Ah out of 3Fh becomes 42 * 255 / 63 = 170, or AAh, in the image's 8-bit range.
    EXPECT_EQ(image.substr(std::string("P6\n16 16\n255\n").size(), 3), std::string("\xAA\x00\x00", 3));
}

TEST(Picture, AFunctionOfXAndYOverTheDisplayedPageOrANamedOne) {
    EnterTestMode(8, 320, 200);
    // Fills two pages of 200 rows, one byte per pixel. The cast drops the ninth bit of x ^ y, as
    // the mask in pattern does.
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 320; ++x) MachineVideoMemory()[y * 320 + x] = static_cast<uint8_t>(x ^ y);
    // The inner function outlives this call, so it holds its own copy of dy.
    const auto pattern = [](int dy) { return [dy](int x, int y) { return uint32_t((x ^ (y + dy)) & 0xFF); }; };
    EXPECT_TRUE(ScreenMatches({0, 0, 320, 200}, pattern(0)));
    // The fifth value names the page: page 1 begins at row 200, so its pixel (0, 0) holds 0 ^ 200
    // = 200.
    EXPECT_TRUE(ScreenMatches({0, 0, 320, 200, 1}, pattern(200)));
    ASSERT_EQ(VbeSetDisplayStart(0, 150), VBE_OK);
    // The function gets screen coordinates, not ones relative to the region: the first pixel is
    // (10, 20), in memory row 170, and holds 10 ^ 170 = 160.
    EXPECT_TRUE(ScreenMatches({10, 20, 300, 100}, pattern(150))) << "the displayed page starts at row 150";
    EXPECT_FALSE(ScreenMatches({0, 0, 320, 200}, pattern(0)));
}

// Pictures from files compare with the same report, in their own coordinates.
TEST(Picture, PicturesInMemoryNameTheFirstDifferingPixelAndWriteBothImages) {
    const RgbPicture expected{3, 2, {0, 0, 0, 0, 0xFF0000, 0}};
    RgbPicture actual = expected;
    EXPECT_TRUE(PicturesMatch(actual, expected));
    // Pixels are stored row by row, so index 4 is 1 * 3 + 1, the pixel (1, 1), and index 5 is (2,
    // 1).
    actual.pixels[4] = 0x00FF00;
    actual.pixels[5] = 0x0000FF;
    const ::testing::AssertionResult result = PicturesMatch(actual, expected);
    ASSERT_FALSE(result);
    const std::string message = result.message();
    EXPECT_NE(message.find("differ at (1, 1): actual 0xFF00, expected 0xFF0000"), std::string::npos) << message;
    // 3 x 2 pixels scaled by 16.
    const std::string header = "P6\n48 32\n255\n";
    const std::string actualImage = FileBytes(ImagePath(message, "actual"));
    const std::string expectedImage = FileBytes(ImagePath(message, "expected"));
    ASSERT_EQ(actualImage.size(), header.size() + 48 * 32 * 3) << message;
    ASSERT_EQ(expectedImage.size(), actualImage.size()) << message;
    const auto rgbAt = [&](const std::string& image, int x, int y) {
        return image.substr(header.size() + (size_t(y) * 48 + x) * 3, 3);
    };
    EXPECT_EQ(rgbAt(actualImage, 2 * 16, 16), std::string("\x00\x00\xFF", 3));
    EXPECT_EQ(rgbAt(expectedImage, 16, 16), std::string("\xFF\x00\x00", 3));

    // Both pictures hold six pixels, so only the width and height tell these shapes apart.
    const ::testing::AssertionResult sizes = PicturesMatch({2, 3, actual.pixels}, expected);
    EXPECT_NE(std::string(sizes.message()).find("the actual picture is 2 x 3, the expected one 3 x 2"),
              std::string::npos)
        << sizes.message();
}

TEST(Picture, ABadPictureOrRegionFailsWithAReason) {
    EnterTestMode(8, 320, 200);
    // The comparisons run while this array is built, so all of them see the 320 x 200 mode. Page
    // 200 would start at byte 200 * 64,000 = 12,800,000, past the 8 MB of video memory, and a
    // region from x = 300 that is 21 wide ends one column beyond the screen.
    struct {
        ::testing::AssertionResult result;
        const char* reason;
    } const cases[] = {
        {ScreenMatches(0, 0, {"..", "."}, {{'.', 0}}), "rows differ in length"},
        {ScreenMatches(0, 0, {".x"}, {{'.', 0}}), "'x' is not in the legend"},
        {ScreenMatches({0, 0, 0, 5}, [](int, int) { return 0u; }), "empty region"},
        {ScreenMatches({0, 0, 320, 200, 200}, [](int, int) { return 0u; }), "leaves video memory"},
        {ScreenMatches({-1, 0, 2, 2}, [](int, int) { return 0u; }), "leaves the 320 x 200 screen"},
        {ScreenMatches({300, 0, 21, 2}, [](int, int) { return 0u; }), "leaves the 320 x 200 screen"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.result) << c.reason;
        EXPECT_NE(std::string(c.result.message()).find(c.reason), std::string::npos) << c.result.message();
    }
    // Mode 3 has character cells instead of pixels. It is set last because the cases above need
    // the graphics mode.
    BiosSetVideoMode(3);
    EXPECT_FALSE(ScreenMatches(0, 0, {"."}, {{'.', 0}})) << "the text screen";
}

}  // namespace

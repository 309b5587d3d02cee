// Build-time font converter: turns console fonts (PSF1 or PSF2, gzipped,
// 8 pixels wide, with a Unicode table) into the video BIOS glyph tables of
// the emulated PC: 256 glyphs in CP437 order, one byte per row, bit 7 leftmost.
//
//   fontconv [-v] OUTPUT.cpp NAME HEIGHT PRIMARY.psf.gz [FALLBACK.psf.gz ...]
//
// writes `extern const uint8_t NAME[256 * HEIGHT]` to OUTPUT.cpp. Each CP437
// code takes the glyph of its Unicode character from the first font that has
// it (the primary, then the fallbacks in order), then a near-equivalent
// character from any of them, and only then a hollow box. The few codes that
// end up as boxes are expected (no console font draws them), so they are
// named in the generated file's opening comment, and on standard error only
// with -v: a build prints nothing unless something went wrong.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// CP437 code -> Unicode, the IBM PC's character set as the video BIOS draws it.
constexpr uint16_t CP437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Characters that stand in, in order of preference, for one no font has.
const std::map<uint32_t, std::vector<uint32_t>> NEAR_EQUIVALENTS = {
    {0x25BA, {0x25B6, 0x25B8}},  // black right-pointing pointer: triangle
    {0x25C4, {0x25C0, 0x25C2}},  // black left-pointing pointer: triangle
    {0x25B2, {0x25B4}},
    {0x25BC, {0x25BE}},
    {0x2022, {0x2219, 0x00B7}},
    {0x2219, {0x2022, 0x00B7}},
    {0x00B7, {0x2219, 0x2022}},
    {0x25CB, {0x25EF, 0x25E6}},
    {0x2666, {0x25C6, 0x2662}},
    {0x2665, {0x2661}},
    {0x2663, {0x2667}},
    {0x2660, {0x2664}},
    {0x221F, {0x2514}},
    {0x25AC, {0x2583}},
    {0x25A0, {0x25AE, 0x25FC}},
    {0x00DF, {0x03B2}},
    {0x00B5, {0x03BC}},
    {0x03A9, {0x2126}},
    {0x03A3, {0x2211}},
    {0x03C6, {0x03D5, 0x0278}},
    {0x03B5, {0x2208, 0x03F5}},
    {0x2229, {0x22C2}},
    {0x2261, {0x2263}},
    {0x00A0, {0x0020}},
};

struct Font {
    int height = 0;
    std::vector<uint8_t> glyphs;          // count x height bytes
    std::map<uint32_t, int> glyphOfCode;  // Unicode -> glyph index, first mapping wins
};

bool ReadGzip(const std::string& path, std::vector<uint8_t>& bytes) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    uint8_t buffer[65536];
    int count;
    while ((count = gzread(file, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + count);
    gzclose(file);
    return count == 0;
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void MapCode(Font& font, uint32_t code, int glyph) { font.glyphOfCode.emplace(code, glyph); }

// PSF1: 4-byte header; Unicode table of 16-bit entries, FFFEh starts a sequence, FFFFh ends a glyph.
bool ParsePsf1(const std::vector<uint8_t>& b, Font& font) {
    uint8_t mode = b[2];
    font.height = b[3];
    int count = (mode & 0x01) ? 512 : 256;
    size_t size = static_cast<size_t>(count) * font.height;
    if (b.size() < 4 + size) return false;
    font.glyphs.assign(b.begin() + 4, b.begin() + 4 + size);
    if (!(mode & 0x02)) return true;
    size_t at = 4 + size;
    for (int glyph = 0; glyph < count && at + 1 < b.size(); glyph++) {
        bool sequence = false;
        while (at + 1 < b.size()) {
            uint16_t value = static_cast<uint16_t>(b[at] | b[at + 1] << 8);
            at += 2;
            if (value == 0xFFFF) break;
            if (value == 0xFFFE) sequence = true;
            else if (!sequence) MapCode(font, value, glyph);
        }
    }
    return true;
}

// PSF2: 32-byte header; Unicode table in UTF-8, FEh starts a sequence, FFh ends a glyph.
bool ParsePsf2(const std::vector<uint8_t>& b, Font& font) {
    if (b.size() < 32) return false;
    uint32_t headerSize = Le32(b, 8), flags = Le32(b, 12), count = Le32(b, 16), glyphBytes = Le32(b, 20);
    uint32_t height = Le32(b, 24), width = Le32(b, 28);
    if (width != 8 || glyphBytes != height) return false;
    font.height = static_cast<int>(height);
    size_t size = static_cast<size_t>(count) * glyphBytes;
    if (b.size() < headerSize + size) return false;
    font.glyphs.assign(b.begin() + headerSize, b.begin() + headerSize + size);
    if (!(flags & 1)) return true;
    size_t at = headerSize + size;
    for (uint32_t glyph = 0; glyph < count && at < b.size(); glyph++) {
        bool sequence = false;
        while (at < b.size()) {
            uint8_t lead = b[at];
            if (lead == 0xFF) {
                at++;
                break;
            }
            if (lead == 0xFE) {
                sequence = true;
                at++;
                continue;
            }
            int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
            uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
            at++;
            for (int i = 0; i < extra && at < b.size(); i++) code = code << 6 | (b[at++] & 0x3F);
            if (!sequence) MapCode(font, code, static_cast<int>(glyph));
        }
    }
    return true;
}

bool LoadFont(const std::string& path, Font& font) {
    std::vector<uint8_t> bytes;
    if (!ReadGzip(path, bytes) || bytes.size() < 4) return false;
    if (bytes[0] == 0x36 && bytes[1] == 0x04) return ParsePsf1(bytes, font);
    if (bytes.size() >= 4 && Le32(bytes, 0) == 0x864AB572u) return ParsePsf2(bytes, font);
    return false;
}

const uint8_t* FindGlyph(const std::vector<Font>& fonts, uint32_t code) {
    for (const Font& font : fonts) {
        auto found = font.glyphOfCode.find(code);
        if (found != font.glyphOfCode.end()) return &font.glyphs[static_cast<size_t>(found->second) * font.height];
    }
    return nullptr;
}

void HollowBox(uint8_t* rows, int height) {
    for (int row = 1; row < height - 1; row++) rows[row] = (row == 1 || row == height - 2) ? 0x7E : 0x42;
}

}  // namespace

int main(int argc, char** argv) {
    const bool verbose = argc > 1 && std::string(argv[1]) == "-v";
    if (verbose) {
        argv++;
        argc--;
    }
    if (argc < 5) {
        std::fprintf(stderr, "usage: fontconv [-v] OUTPUT.cpp NAME HEIGHT PRIMARY.psf.gz [FALLBACK.psf.gz ...]\n");
        return 2;
    }
    std::string output = argv[1], name = argv[2];
    int height = std::atoi(argv[3]);
    std::vector<Font> fonts;
    for (int i = 4; i < argc; i++) {
        Font font;
        if (!LoadFont(argv[i], font)) {
            if (i == 4) {
                std::fprintf(stderr, "fontconv: cannot read %s\n", argv[i]);
                return 1;
            }
            continue;  // a fallback that does not load is simply not used
        }
        if (font.height == height) fonts.push_back(std::move(font));
        else if (i == 4) {
            std::fprintf(stderr, "fontconv: %s is %d lines high, not %d\n", argv[i], font.height, height);
            return 1;
        }
    }

    std::vector<uint8_t> table(static_cast<size_t>(256) * height, 0);
    std::string boxed;
    for (int code = 1; code < 256; code++) {  // code 0 stays blank, as the ROM fonts have it
        uint8_t* rows = &table[static_cast<size_t>(code) * height];
        const uint8_t* glyph = FindGlyph(fonts, CP437[code]);
        if (glyph == nullptr) {
            auto alternatives = NEAR_EQUIVALENTS.find(CP437[code]);
            if (alternatives != NEAR_EQUIVALENTS.end()) {
                for (uint32_t alternative : alternatives->second) {
                    if ((glyph = FindGlyph(fonts, alternative)) != nullptr) break;
                }
            }
        }
        if (glyph != nullptr) {
            for (int row = 0; row < height; row++) rows[row] = glyph[row];
        } else {
            HollowBox(rows, height);
            char text[8];
            std::snprintf(text, sizeof text, " %02Xh", code);
            boxed += text;
        }
    }
    if (boxed.empty()) boxed = " none";
    if (verbose) std::fprintf(stderr, "fontconv: note: %s: codes drawn as hollow boxes:%s\n", name.c_str(), boxed.c_str());

    FILE* out = std::fopen(output.c_str(), "w");
    if (out == nullptr) {
        std::fprintf(stderr, "fontconv: cannot write %s\n", output.c_str());
        return 1;
    }
    std::fprintf(out, "// Generated by tools/fontconv from %s; do not edit.\n", argv[4]);
    std::fprintf(out, "// Codes no font has a glyph for, drawn as hollow boxes:%s\n#include <cstdint>\n\n", boxed.c_str());
    std::fprintf(out, "extern const uint8_t %s[256 * %d];\nconst uint8_t %s[256 * %d] = {\n", name.c_str(), height,
                 name.c_str(), height);
    for (int code = 0; code < 256; code++) {
        std::fprintf(out, "   ");
        for (int row = 0; row < height; row++) std::fprintf(out, " 0x%02X,", table[static_cast<size_t>(code) * height + row]);
        std::fprintf(out, "  // %02Xh\n", code);
    }
    std::fprintf(out, "};\n");
    return std::fclose(out) == 0 ? 0 : 1;
}

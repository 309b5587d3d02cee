// What every program on the toolkit starts with: its command line's numbers,
// the screen sizes, the standard settings, and the graphics start-up.
#include "program/program.h"

#include <climits>
#include <iterator>

#include "core/forms.h"
#include "core/globals.h"
#include "core/objects.h"
#include "core/window.h"
#include "gfx/outline.h"
#include "gfx/paint.h"
#include "platform/platform.h"
#include "pointer/pointer.h"
#include "svga/svga.h"
#include "xms/xms.h"

// ---- The command line ---------------------------------------------------------------------

namespace {

constexpr int16_t kDepths[] = {8, 15, 16, 24, 32};

// A whole decimal number of at most four digits (every valid value has fewer).
bool ParseSmallNumber(std::string_view text, int& value) {
    if (text.empty() || text.size() > 4) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

bool ProgramParseDepth(std::string_view text, int16_t& depth) {
    int value = 0;
    if (!ParseSmallNumber(text, value)) return false;
    for (int16_t allowed : kDepths) {
        if (value == allowed) {
            depth = allowed;
            return true;
        }
    }
    return false;
}

bool ProgramParseResolution(std::string_view text, int& choice) {
    int value = 0;
    if (!ParseSmallNumber(text, value) || value < 1 || value > PROGRAM_RESOLUTION_CHOICES) return false;
    choice = value;
    return true;
}

ProgramOption ProgramTakeOption(int count, const char* const* arguments, int& i, int16_t& depth, int& resolution,
                                std::string& record, std::string& error) {
    const std::string_view argument = arguments[i];
    std::string_view name = argument, value;
    bool hasValue = false;
    if (const size_t equals = argument.find('='); argument.starts_with("--") && equals != std::string_view::npos) {
        name = argument.substr(0, equals);
        value = argument.substr(equals + 1);
        hasValue = true;
    }
    if (name != "--depth" && name != "--resolution" && name != "--record") return ProgramOption::NOT_OURS;
    const bool isDepth = name == "--depth", isRecord = name == "--record";
    const char* wanted = isDepth ? "8, 15, 16, 24 or 32" : isRecord ? "a file name" : "1 to 5";
    if (!hasValue) {
        if (i + 1 >= count) {
            error = std::string(name) + " needs a value: " + wanted;
            return ProgramOption::REFUSED;
        }
        value = arguments[++i];
    }
    if (isRecord) {
        if (value.empty()) {
            error = std::string(name) + " needs a value: " + wanted;
            return ProgramOption::REFUSED;
        }
        record = std::string(value);
        return ProgramOption::TAKEN;
    }
    if (isDepth ? !ProgramParseDepth(value, depth) : !ProgramParseResolution(value, resolution)) {
        error = std::string(name) + " must be " + wanted + ", not " + ProgramQuoted(value);
        return ProgramOption::REFUSED;
    }
    return ProgramOption::TAKEN;
}

std::string ProgramQuoted(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string quoted = "'";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            quoted += "\\x";
            quoted += kHex[byte >> 4];
            quoted += kHex[byte & 0xF];
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// Control bytes stay in the word; the recording writes them as \xNN.
std::string ProgramShellWord(std::string_view text) {
    constexpr std::string_view kPlain =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-+=.,/:@%";
    if (!text.empty() && text.find_first_not_of(kPlain) == std::string_view::npos) return std::string(text);
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ProgramCommandLineComment(int count, const char* const* arguments) {
    std::string line = "command line:";
    for (int i = 0; i < count; ++i) line += " " + ProgramShellWord(arguments[i]);
    return line;
}

// ---- The screen ---------------------------------------------------------------------------

namespace {

struct Resolution {
    int16_t width;
    int16_t height;
};

// Choice n selects entry n - 1.
constexpr Resolution kResolutions[] = {
    {320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024},
};
static_assert(std::size(kResolutions) == PROGRAM_RESOLUTION_CHOICES);

}  // namespace

bool ProgramSetResolution(int choice) {
    if (choice < 1 || choice > PROGRAM_RESOLUTION_CHOICES) return false;
    ScreenWidth = kResolutions[choice - 1].width;
    ScreenHeight = kResolutions[choice - 1].height;
    return true;
}

int ProgramResolutionChoice() {
    for (int i = 0; i < PROGRAM_RESOLUTION_CHOICES; ++i) {
        if (kResolutions[i].width == ScreenWidth && kResolutions[i].height == ScreenHeight) return i + 1;
    }
    return 0;
}

// ---- Settings and colours -----------------------------------------------------------------

namespace {

constexpr int DAC_ENTRIES = 256;

// The table entry nearest the colour (each component compared at the DAC's
// 6 bits); the lowest index among equals.
int16_t NearestPaletteIndex(uint32_t rgb) {
    const int wanted[3] = {static_cast<int>(rgb >> 16 & 0xFF) >> 2, static_cast<int>(rgb >> 8 & 0xFF) >> 2,
                           static_cast<int>(rgb & 0xFF) >> 2};
    PortOut(PORT_DAC_READ_INDEX, 0);
    int best = 0;
    int bestDistance = INT_MAX;
    for (int index = 0; index < DAC_ENTRIES; ++index) {
        int distance = 0;
        for (int component : wanted) {
            const int difference = (PortIn(PORT_DAC_DATA) & 0x3F) - component;
            distance += difference * difference;
        }
        if (distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return static_cast<int16_t>(best);
}

}  // namespace

void ProgramSetUpToolkit() {
    CreateObjectTables();
    TitleHeight = DEFAULT_TITLE_HEIGHT;
    ColourActiveTitle = 0x0000FF;
    ColourFace = 0x808080;
    ColourHighlight = 0xFFFFFF;
    ColourShadow = 0x3C3C3C;
    ColourFieldFace = 0x808080;
}

ColourValue ProgramColourForMode(uint32_t rgb) {
    const int16_t red = static_cast<int16_t>(rgb >> 16 & 0xFF), green = static_cast<int16_t>(rgb >> 8 & 0xFF),
                  blue = static_cast<int16_t>(rgb & 0xFF);
    switch (GetBitsPerPixel()) {
        case 8: return NearestPaletteIndex(rgb);
        case 15:
        case 16: return RgbToColour(red, green, blue);
        default: return static_cast<ColourValue>(rgb & 0xFFFFFF);
    }
}

void ProgramFitColoursToMode() {
    for (ColourValue* colour : {&ColourFace, &ColourHighlight, &ColourShadow, &ColourActiveTitle, &ColourFieldFace}) {
        *colour = ProgramColourForMode(static_cast<uint32_t>(*colour));
    }
}

void ProgramGraphicsStartUp(int16_t depth) {
    ColourDepth = depth;
    SetGraphicsMode(ScreenWidth, ScreenHeight, ColourDepth);
    ProgramFitColoursToMode();
    // Without a driver the extended-memory calls run on the program's own
    // small store, which holds a program's line stores with room to spare.
    XmsDetect();
    ShowCursor();
    // Dragging and resizing follow the mouse in the outline loops, which
    // draw and so live above the dispatcher that starts them.
    FormMoveTracker = TrackFormMove;
    FormResizeTracker = TrackFormResize;
}

void ProgramPaintAndEndPass() {
    // Read once, before the paint: the walk may mark a form again on its way
    // (core/globals.h), and the pointer is to come back only if it went.
    const bool hide = RepaintPending != 0;
    if (hide) HideCursor();
    PaintAllForms();
    if (hide) ShowCursor();
    RepaintPending = 0;
    ClearEventFlags();
}

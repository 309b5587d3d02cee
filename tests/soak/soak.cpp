// The soak: the real demonstration over the headless host, fed seeded random
// input, pass after pass, across every preset resolution and pixel format,
// 4 KB and 64 KB window granularity, with and without an XMS driver, and
// the invariants checked after every pass.
//
//   soak [--seed S] [--passes N | --seconds T] [--segment P] [--quiet] [--trace]
//   soak --repeat-check [--seed S] [--passes N]   the same seed twice: the same end
//   soak --stuck-press [--pass-limit T]             a press never released: the pass bound must fire
//
// A run is a sequence of segments. Each segment starts the program afresh
// in one configuration (the seed shuffles the order of the 100) and runs it
// for P to 5P passes (--segment P, 100 unless given), or until the input
// ends it (Escape, or the desktop's close button). The input is headless script text, one action at
// a time (moves, clicks, drags across forms and title-bar buttons, resizes
// by the grip, held keys, every key the text and list boxes act on, F5), so
// the loops inside a pass (a drag follows the mouse until the release) are
// fed as a person's hand would feed them.
//
// After every pass: the FormList is a prefix of forms, the desktop first and
// every form once; the seventeen objects keep their handles and records and
// no other is made; both line stores keep count and width and no line
// reaches its width; a painted scroll bar's value lies in its range; with
// the pointer hidden the screen is exactly the one before the pass when
// nothing was drawn, and otherwise exactly what painting every object anew
// gives (so the pointer's saved background, and every partial repaint,
// restore the screen exactly); video memory past the screen and the guard
// behind it are untouched. A pass that does not end within the bound is a
// fault too. A fault prints the seed and the pass; the same seed and pass
// count run again reproduce it.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/forms.h"
#include "core/globals.h"
#include "core/hierarchy.h"
#include "core/objects.h"
#include "demo/demo.h"
#include "demo/options.h"
#include "gfx/paint.h"
#include "memo/memo.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "pointer/pointer.h"
#include "support/test_reset.h"

namespace {

namespace fs = std::filesystem;

// ---- Configurations ----------------------------------------------------------------------

struct SoakConfig {
    int choice;  // the menu's 1 to 5
    int16_t depth;
    uint16_t granularityKb;
    bool xms;
};

constexpr int kChoices = 5;
constexpr int16_t kDepths[] = {8, 15, 16, 24, 32};
constexpr uint16_t kGranularities[] = {4, 64};
constexpr int16_t kWidths[] = {320, 640, 800, 1024, 1280};
constexpr int16_t kHeights[] = {240, 480, 600, 768, 1024};

std::vector<SoakConfig> AllConfigs() {
    std::vector<SoakConfig> configs;
    for (int choice = 1; choice <= kChoices; ++choice) {
        for (int16_t depth : kDepths) {
            for (uint16_t granularity : kGranularities) {
                for (bool xms : {true, false}) configs.push_back({choice, depth, granularity, xms});
            }
        }
    }
    return configs;
}

std::string Describe(const SoakConfig& c) {
    return std::to_string(kWidths[c.choice - 1]) + "x" + std::to_string(kHeights[c.choice - 1]) + "x" +
           std::to_string(c.depth) + ", " + std::to_string(c.granularityKb) + " KB windows, " +
           (c.xms ? "XMS driver" : "no XMS driver");
}

int BytesPerPixel(int16_t depth) { return depth == 8 ? 1 : depth <= 16 ? 2 : depth == 24 ? 3 : 4; }

// ---- The run's state ------------------------------------------------------------------------

// The demonstration's objects, as the construction numbers them.
constexpr int kObjects = 17;
constexpr ObjectHandle kForms[] = {1, 2, 6, 8, 13};
constexpr ObjectHandle kScrollBar = 3, kListBox = 5, kTextBox = 7;
constexpr int16_t kListLines = 25, kListWidth = 7, kTextLines = 200, kTextWidth = 100;
// A pass that takes longer than this has hung (a sanitizer build at the
// largest screen needs well under a second for the slowest pass).
constexpr unsigned kPassLimitSeconds = 20;
unsigned passLimitSeconds = kPassLimitSeconds;
constexpr uint32_t kGuardBytes = 65536;

struct Run {
    uint64_t seed = 1;
    uint64_t pass = 0;  // passes so far, over all segments
    std::mt19937_64 random;
    SoakConfig config{};
    uint8_t* records[kObjects + 1] = {};  // the record each handle had at start
    std::vector<uint8_t> screen;          // the screen's bytes without the pointer after the last pass
    uint64_t state = 0;                   // StateDigest after the last pass
    std::vector<uint8_t> tail;            // video memory past the screen, and the guard, as set
    size_t screenBytes = 0;
    uint64_t segments = 0;
};

Run run;
bool trace = false;  // --trace: each action's script on standard error, with its pass

uint32_t Below(uint32_t count) { return static_cast<uint32_t>(run.random() % count); }
bool Chance(uint32_t percent) { return Below(100) < percent; }

// ---- Faults and the pass bound ----------------------------------------------------------------

// Written before every pass so the alarm handler has only to write it out.
char stuckMessage[512];

char folder[] = "/tmp/soak_XXXXXX";

void OnPassTimeout(int) {
    const ssize_t ignored = write(STDERR_FILENO, stuckMessage, std::strlen(stuckMessage));
    (void)ignored;
    rmdir(folder);  // empty unless a screenshot was written; /tmp keeps it then
    _exit(1);
}

std::string Reproduce() {
    return "soak --seed " + std::to_string(run.seed) + " --passes " + std::to_string(run.pass);
}

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "soak: FAULT at pass %llu (seed %llu; %s): %s\nreproduce: %s\n",
                 static_cast<unsigned long long>(run.pass), static_cast<unsigned long long>(run.seed),
                 Describe(run.config).c_str(), what.c_str(), Reproduce().c_str());
    std::exit(1);
}

void Check(bool holds, const std::string& what) {
    if (!holds) Fault(what);
}

// ---- Screen ---------------------------------------------------------------------------------------

int Width() { return kWidths[run.config.choice - 1]; }
int Height() { return kHeights[run.config.choice - 1]; }

// The screen as video memory holds it: the one page, its rows a scan line
// apart (longer than a row where the adapter pads its lines).
const uint8_t* ScreenBytes() { return MachineVideoMemory(); }
size_t ScanLineBytes() { return MachineDisplayState().bytesPerScanLine; }

bool ScreenIs(const std::vector<uint8_t>& bytes) {
    return bytes.size() == run.screenBytes && std::memcmp(ScreenBytes(), bytes.data(), run.screenBytes) == 0;
}

// Every object painted anew, with the pointer hidden.
void RepaintEverything() {
    for (ObjectHandle h = 1; h <= kObjects; ++h) SetProp(h, PR_PAINTED, 0);
    PaintAllForms();
    RepaintPending = 0;
}

// The first pixel in which the screen differs from the bytes it had.
std::string FirstDifference(const std::vector<uint8_t>& before) {
    const size_t bytes = static_cast<size_t>(BytesPerPixel(run.config.depth));
    for (size_t i = 0; i < run.screenBytes; i += bytes) {
        if (std::memcmp(ScreenBytes() + i, before.data() + i, bytes) == 0) continue;
        uint32_t was = 0, now = 0;
        for (size_t b = 0; b < bytes; ++b) {
            was |= static_cast<uint32_t>(before[i + b]) << (8 * b);
            now |= static_cast<uint32_t>(ScreenBytes()[i + b]) << (8 * b);
        }
        char text[160];
        std::snprintf(text, sizeof text, "first at (%zu, %zu): pixel %X, a full repaint gives %X",
                      i % ScanLineBytes() / bytes, i / ScanLineBytes(), was, now);
        return text;
    }
    return "no pixel differs";
}

// Video memory past the screen, and the guard, filled with bytes of their
// own after the mode set, so any write there shows.
void MarkTail() {
    uint8_t* memory = MachineVideoMemory();
    const size_t end = MachineVideoMemoryBytes() + kGuardBytes;
    for (size_t i = run.screenBytes; i < end; ++i) memory[i] = static_cast<uint8_t>(i * 29 + 3);
    run.tail.assign(memory + run.screenBytes, memory + end);
}

// ---- Start of a segment ------------------------------------------------------------------------------

void StartSegment(const SoakConfig& config) {
    run.config = config;
    run.segments++;
    MachineConfig machine = TestMachineConfig();
    machine.windowGranularityKb = config.granularityKb;
    machine.xmsPresent = config.xms;
    // Just room for the screen, so the memory past it is small enough to
    // check every pass: its rows, each with room for the cache line an
    // adapter may pad a scan line with.
    const size_t room = (static_cast<size_t>(Width()) * BytesPerPixel(config.depth) + 64) * Height();
    machine.videoMemoryBytes = static_cast<uint32_t>((room + 65535) / 65536 * 65536 + 65536);
    TestReset(machine);
    DemoLoopReset();
    DemoCommandLine.depth = config.depth;
    DemoSetUpToolkit();
    DemoSetResolution(config.choice);
    DemoGraphicsStartUp();
    run.screenBytes = ScanLineBytes() * static_cast<size_t>(Height());
    BuildDemoObjects();
    DemoCreateLineStores();
    MarkTail();
    for (ObjectHandle h = 1; h <= kObjects; ++h) run.records[h] = ObjectTable[h].record;
    // Each draw from the seed in a statement of its own: the order of the
    // operands of one expression is the compiler's to pick.
    const auto x = static_cast<int16_t>(Below(static_cast<uint32_t>(Width())));
    const auto y = static_cast<int16_t>(Below(static_cast<uint32_t>(Height())));
    SetMousePosition(x, y);
    DemoLoopBegin();
    run.screen.clear();  // the first pass draws everything
}

// ---- Input ------------------------------------------------------------------------------------------

struct Point {
    int x, y;
};

// A point worth aiming at: a form's title bar and its buttons, its grip, a
// control, anywhere on the screen, or off it (the driver clamps).
Point Target() {
    const ObjectHandle form = kForms[Below(5)];
    const int left = GetProp(form, PR_LEFT), top = GetProp(form, PR_TOP);
    const int right = left + GetProp(form, PR_WIDTH), bottom = top + GetProp(form, PR_HEIGHT);
    switch (Below(8)) {
        case 0: return {left + static_cast<int>(Below(static_cast<uint32_t>(std::max(right - left, 1)))),
                        top + static_cast<int>(Below(static_cast<uint32_t>(TitleHeight)))};
        case 1: return {right - static_cast<int>(Below(70)), top + static_cast<int>(Below(static_cast<uint32_t>(TitleHeight)))};
        case 2: return {right - static_cast<int>(Below(14)), bottom - static_cast<int>(Below(14))};
        case 3:
        case 4: {
            const ObjectHandle control = static_cast<ObjectHandle>(1 + Below(kObjects));
            const int x = GetProp(control, PR_ABSLEFT), y = GetProp(control, PR_ABSTOP);
            return {x + static_cast<int>(Below(static_cast<uint32_t>(std::max<int>(GetProp(control, PR_WIDTH), 1)))),
                    y + static_cast<int>(Below(static_cast<uint32_t>(std::max<int>(GetProp(control, PR_HEIGHT), 1))))};
        }
        case 5: return {static_cast<int>(Below(static_cast<uint32_t>(Width() + 200))) - 100,
                        static_cast<int>(Below(static_cast<uint32_t>(Height() + 200))) - 100};
        default: return {static_cast<int>(Below(static_cast<uint32_t>(Width()))),
                         static_cast<int>(Below(static_cast<uint32_t>(Height())))};
    }
}

std::string Move(Point p) { return "move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nwait 1\n"; }

const char* Button() {
    const uint32_t b = Below(10);
    return b < 8 ? "left" : b == 8 ? "right" : "middle";
}

struct Key {
    int scan;
    int character;  // -1: none (a key without a character enters as 0 and its scan code)
};

// Every key the text and list boxes act on, F5, printable characters; Escape rarely.
Key AnyKey() {
    static constexpr Key kKeys[] = {
        {0x48, -1}, {0x50, -1}, {0x4B, -1}, {0x4D, -1}, {0x47, -1}, {0x4F, -1}, {0x49, -1}, {0x51, -1},
        {0x53, -1}, {0x1C, 0x0D}, {0x0E, 0x08}, {0x0F, 0x09}, {0x39, 0x20}, {0x3F, -1}, {0x3B, -1},
    };
    const uint32_t kind = Below(100);
    if (kind < 1) return {0x01, 0x1B};
    if (kind < 50) return kKeys[Below(static_cast<uint32_t>(std::size(kKeys)))];
    // A printable character on the letter row's scan codes (CP437, 32 to 254).
    return {0x10 + static_cast<int>(Below(26)), 32 + static_cast<int>(Below(223))};
}

std::string KeyDown(Key key) {
    char line[40];
    if (key.character >= 0) {
        std::snprintf(line, sizeof line, "keydown 0x%02X 0x%02X\n", key.scan, key.character);
    } else {
        std::snprintf(line, sizeof line, "keydown 0x%02X\n", key.scan);
    }
    return line;
}

// One action as script text; every button pressed is released and every
// key that goes down comes up within the action.
std::string NextAction() {
    const uint32_t kind = Below(100);
    std::string script;
    if (kind < 20) return Move(Target());
    if (kind < 45) {
        const char* button = Button();
        const std::string move = Move(Target());
        return move + "press " + button + "\nwait " + std::to_string(1 + Below(2)) + "\nrelease " + button +
               "\nwait 1\n";
    }
    if (kind < 60) {
        // A drag: pressed somewhere (a title bar or a grip most often), moved
        // a few times, released, all inside the pass that follows it.
        const Point from = Chance(60) ? Target() : Point{static_cast<int>(Below(static_cast<uint32_t>(Width()))), 0};
        script = Move(from) + "press left\nwait 1\n";
        for (uint32_t step = 0, steps = 1 + Below(6); step < steps; ++step) {
            const Point to = Chance(50) ? Target()
                                        : Point{from.x + static_cast<int>(Below(401)) - 200,
                                                from.y + static_cast<int>(Below(401)) - 200};
            script += Move(to);
        }
        return script + "release left\nwait 1\n";
    }
    if (kind < 92) {
        const Key key = AnyKey();
        // Held now and then, long enough for the repeat to start.
        const std::string hold = Chance(15) ? "waitms " + std::to_string(400 + Below(800)) + "\nwait 2\n" : "wait 1\n";
        return KeyDown(key) + hold + "keyup " + std::to_string(key.scan) + "\nwait 1\n";
    }
    return "waitms " + std::to_string(Below(1500)) + "\nwait 1\n";
}

// ---- Invariants -------------------------------------------------------------------------------------

void CheckObjects() {
    int forms = 0;
    bool seen[OBJECT_TABLE_ENTRIES] = {};
    bool ended = false;
    for (int i = 0; i < OBJECT_TABLE_ENTRIES; ++i) {
        const ObjectHandle h = FormList[i];
        if (h == 0) {
            ended = true;
            continue;
        }
        Check(!ended, "FormList has a form after an empty entry (index " + std::to_string(i) + ")");
        Check(h > 0 && h <= kObjects && GetProp(h, PR_TYPE) == OT_FORM, "FormList holds " + std::to_string(h) + ", no form");
        Check(!seen[h], "FormList holds form " + std::to_string(h) + " twice");
        seen[h] = true;
        forms++;
    }
    Check(FormList[0] == 1, "the desktop is not first in the FormList");
    Check(forms == 5, "FormList holds " + std::to_string(forms) + " forms, not 5");
    for (ObjectHandle h = 1; h < OBJECT_TABLE_ENTRIES; ++h) {
        const bool ours = h <= kObjects;
        Check((ObjectTable[h].inUse != 0) == ours, "object " + std::to_string(h) + (ours ? " is gone" : " appeared"));
        if (ours) {
            Check(ObjectTable[h].record == run.records[h], "object " + std::to_string(h) + " has another record");
            Check(GetProp(h, PR_HANDLE) == h, "object " + std::to_string(h) + " names another handle");
        }
    }
}

// Everything the picture is painted from, in one number: the lines of both
// stores (mixed in by CheckStore as it reads them), then the records, the
// captions, the active form and the focus.
uint64_t storeDigest = 0;

void Mix(uint64_t& digest, const void* bytes, size_t size) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i) digest = (digest ^ p[i]) * 1099511628211ull;
}

uint64_t StateDigest() {
    uint64_t digest = storeDigest;
    for (ObjectHandle h = 1; h <= kObjects; ++h) {
        Mix(digest, ObjectTable[h].record, ObjectTable[h].sizeBytes);
        Mix(digest, CaptionTable[h].data(), CaptionTable[h].size());
    }
    Mix(digest, &ActiveForm, sizeof ActiveForm);
    Mix(digest, &FocusHandle, sizeof FocusHandle);
    return digest;
}

void CheckStore(ObjectHandle box, int16_t count, int16_t width) {
    const XmsHandle store = static_cast<XmsHandle>(GetProp(box, PR_LINESTORE));
    const std::string name = box == kListBox ? "the list box's store" : "the text box's store";
    Check(store != 0, name + " is gone");
    Check(LineStoreCount(store) == count && LineStoreWidth(store) == width, name + " changed its count or width");
    for (int16_t i = 0; i <= count; ++i) {
        const std::string line = LineStoreGetLine(store, i);
        Mix(storeDigest, line.data(), line.size() + 1);
        Check(line.size() < static_cast<size_t>(width), name + ": line " + std::to_string(i) + " reaches the width");
    }
}

void CheckScrollBar() {
    if (GetProp(kScrollBar, PR_PAINTED) == 0 || GetProp(kScrollBar, PR_SHOWN) == 0) return;
    const int value = GetProp(kScrollBar, PR_VALUE), low = GetProp(kScrollBar, PR_MIN), high = GetProp(kScrollBar, PR_MAX);
    Check(value >= std::min(low, high) && value <= std::max(low, high),
          "the painted scroll bar's value " + std::to_string(value) + " is outside " + std::to_string(low) + " to " +
              std::to_string(high));
}

void CheckMemoryPastScreen() {
    const uint8_t* memory = MachineVideoMemory();
    Check(std::memcmp(memory + run.screenBytes, run.tail.data(), run.tail.size()) == 0,
          "video memory past the screen, or the guard, was written");
}

// With the pointer hidden the screen is the last one when nothing it is
// painted from changed and nothing was drawn, else exactly a full repaint;
// the pointer is shown again afterwards.
void CheckScreen() {
    const bool drawn = CursorDrawn != 0;
    HideCursor();
    if (!ScreenIs(run.screen) || StateDigest() != run.state) {
        static std::vector<uint8_t> now;
        now.assign(ScreenBytes(), ScreenBytes() + run.screenBytes);
        RepaintEverything();
        Check(ScreenIs(now), "the screen differs from a full repaint: " + FirstDifference(now) + " (pointer hidden)");
        run.screen.swap(now);
        run.state = StateDigest();  // after the repaint, which marks and clamps
    }
    if (drawn) ShowCursor();
}

void CheckInvariants() {
    storeDigest = 1469598103934665603ull;
    CheckObjects();
    CheckStore(kListBox, kListLines, kListWidth);
    CheckStore(kTextBox, kTextLines, kTextWidth);
    CheckScrollBar();
    CheckScreen();
    CheckMemoryPastScreen();
}

// ---- The run ------------------------------------------------------------------------------------------

struct Budget {
    uint64_t passes = 0;    // 0: no pass limit
    double seconds = 0;     // 0: no time limit
    uint32_t segment = 100; // a segment runs segment to 5 x segment passes
};

// One pass under the bound, the invariants after it; false when the program ended.
bool SoakPass() {
    run.pass++;
    std::snprintf(stuckMessage, sizeof stuckMessage,
                  "soak: FAULT at pass %llu (seed %llu; %s): the pass did not end within %u seconds\n"
                  "reproduce: soak --seed %llu --passes %llu\n",
                  static_cast<unsigned long long>(run.pass), static_cast<unsigned long long>(run.seed),
                  Describe(run.config).c_str(), passLimitSeconds, static_cast<unsigned long long>(run.seed),
                  static_cast<unsigned long long>(run.pass));
    alarm(passLimitSeconds);
    const bool going = DemoPass();
    alarm(0);
    if (trace) {
        std::fprintf(stderr, "  after pass %llu: focus %d, active form %d\n", static_cast<unsigned long long>(run.pass),
                     FocusHandle, ActiveForm);
    }
    CheckInvariants();
    return going;
}

// Runs the budget from the seed; the digest of the end state.
uint64_t SoakRun(uint64_t seed, const Budget& budget, bool quiet) {
    run = Run{};
    run.seed = seed;
    run.random.seed(seed);
    std::vector<SoakConfig> configs = AllConfigs();
    std::shuffle(configs.begin(), configs.end(), run.random);
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    const auto more = [&] {
        return (budget.passes == 0 || run.pass < budget.passes) && (budget.seconds == 0 || elapsed() < budget.seconds);
    };
    for (size_t next = 0; more(); ++next) {
        StartSegment(configs[next % configs.size()]);
        bool going = true;
        for (uint64_t left = budget.segment + Below(4 * budget.segment); going && left > 0 && more(); --left) {
            if (HeadlessScriptFinished()) {
                const std::string action = NextAction();
                if (trace) {
                    std::string line = action;
                    std::replace(line.begin(), line.end(), '\n', ';');
                    std::fprintf(stderr, "pass %llu: %s\n", static_cast<unsigned long long>(run.pass + 1), line.c_str());
                }
                std::string error;
                if (!HeadlessLoadScript(action, &error)) Fault("the soak's own script does not parse: " + error);
            }
            going = SoakPass();
        }
    }
    // The end state in one number: the screen and the stacking order.
    uint64_t digest = 1469598103934665603ull;
    const auto mix = [&](uint64_t v) { digest = (digest ^ v) * 1099511628211ull; };
    for (size_t i = 0; i < run.screenBytes; ++i) mix(ScreenBytes()[i]);
    for (ObjectHandle form : FormList) mix(static_cast<uint64_t>(form));
    if (!quiet) {
        const double seconds = elapsed();
        std::printf("soak: seed %llu, %llu passes in %llu segments (%zu configurations), %.1f s (%.0f passes per "
                    "second), no fault\n",
                    static_cast<unsigned long long>(seed), static_cast<unsigned long long>(run.pass),
                    static_cast<unsigned long long>(run.segments), std::min<size_t>(run.segments, configs.size()),
                    seconds, seconds > 0 ? run.pass / seconds : 0.0);
    }
    return digest;
}

// A press on a form's title bar that is never released keeps the drag loop
// waiting for ever: the pass bound must report it.
int StuckPress() {
    run = Run{};
    run.seed = 0;
    StartSegment({2, 32, 64, true});
    SoakPass();
    HeadlessLoadScript("move 100 15\nwait 1\npress left\nwait 2\nmove 300 200\n");
    for (;;) SoakPass();
}

[[noreturn]] void Usage() {
    std::fprintf(stderr,
                 "usage: soak [--seed S] [--passes N | --seconds T] [--segment P] [--quiet] [--trace] [--pass-limit T]\n"
                 "       soak --repeat-check [--seed S] [--passes N]\n"
                 "       soak --stuck-press [--pass-limit T]\n");
    std::exit(2);
}

uint64_t Number(const char* text) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0') Usage();
    return value;
}

// The folder the soak runs in, for the screenshots F5 writes; gone at the end.
void RemoveFolder() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t seed = 1;
    Budget budget;
    bool quiet = false, repeatCheck = false, stuck = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--seed" && hasValue) seed = Number(argv[++i]);
        else if (option == "--passes" && hasValue) budget.passes = Number(argv[++i]);
        else if (option == "--seconds" && hasValue) budget.seconds = static_cast<double>(Number(argv[++i]));
        else if (option == "--segment" && hasValue) budget.segment = static_cast<uint32_t>(std::max<uint64_t>(Number(argv[++i]), 1));
        else if (option == "--quiet") quiet = true;
        else if (option == "--trace") trace = true;
        else if (option == "--repeat-check") repeatCheck = true;
        else if (option == "--stuck-press") stuck = true;
        else if (option == "--pass-limit" && hasValue) passLimitSeconds = static_cast<unsigned>(Number(argv[++i]));
        else Usage();
    }
    if (budget.passes == 0 && budget.seconds == 0) budget.passes = 10000;
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0) {
        std::perror("soak: a folder of its own");
        return 1;
    }
    std::atexit(RemoveFolder);
    signal(SIGALRM, OnPassTimeout);
    if (stuck) return StuckPress();
    if (repeatCheck) {
        if (budget.passes == 0) budget.passes = 2000;
        budget.seconds = 0;
        const uint64_t first = SoakRun(seed, budget, true), second = SoakRun(seed, budget, true);
        std::printf("soak: seed %llu, %llu passes twice: %s\n", static_cast<unsigned long long>(seed),
                    static_cast<unsigned long long>(budget.passes), first == second ? "the same end" : "DIFFERENT ENDS");
        return first == second ? 0 : 1;
    }
    SoakRun(seed, budget, quiet);
    return 0;
}

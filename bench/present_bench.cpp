// The SDL window host presenting a changed page at 1280 x 1024 x 32, the
// whole path a frame takes once it is due (the change found, the page
// converted, uploaded and drawn into the window), against memcpy of the
// page, and against the same work done plainly: the changed rows copied and
// converted. A program of its own, linked with the SDL host instead of the
// headless one, run by bench_sdl.sh under a virtual X server, once as the
// host chooses its path there and once on the renderer path.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "bench/ratio.h"
#include "platform/host_sdl.h"
#include "platform/machine.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t BENCH_MODE = 0x120;
constexpr int WIDTH = 1280;
constexpr int HEIGHT = 1024;
constexpr size_t PAGE_BYTES = size_t{WIDTH} * HEIGHT * 4;

uint32_t frame = 0;

// The pixel at linear byte address through the window, moved as a program moves it.
void StoreThroughWindow(uint32_t address, uint32_t pixel) {
    static uint32_t bank = 0x10000;
    if (address >> 16 != bank) {
        bank = address >> 16;
        VbeSetWindow(0, static_cast<uint16_t>(bank));
        VbeSetWindow(1, static_cast<uint16_t>(bank));
    }
    std::memcpy(VideoWindow() + (address & 0xFFFF), &pixel, 4);
}

// A region repainted, every pixel of it different from the last frame.
void RepaintRegion(int left, int top, int width, int height) {
    ++frame;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            StoreThroughWindow(static_cast<uint32_t>(y * WIDTH + x) * 4, 0x00102030u + frame * 0x00050301u + x);
}

// The host's calls are long (a page compared and converted, a window drawn),
// so each side's round runs long enough for many of them: some 200 of a
// changed form's frames, some 30 of a whole page's, whose repaint before
// every call takes longer still.
constexpr double PRESENT_ROUND_SECONDS = 0.04;
constexpr double PRESENT_WHOLE_ROUND_SECONDS = 0.02;

// A machine in the bench mode, its page repainted once and presented.
const uint8_t* EnterPresentMode() {
    MachineConfig config;
    config.modes = {MachineMakeMode(BENCH_MODE, WIDTH, HEIGHT, 32)};
    MachineReset(config);
    // The baselines' source; taken before the mode set, which ends the
    // whole-page comparisons a handed-out pointer asks the host for.
    const uint8_t* page = MachineVideoMemory();
    VbeSetMode(BENCH_MODE);
    RepaintRegion(0, 0, WIDTH, HEIGHT);
    HostSdlPresentFrame();
    return page;
}

// The whole path for one frame that a repaint changed.
BenchPair Present(void (*repaint)(), double roundSeconds) {
    const uint8_t* page = EnterPresentMode();
    auto copy = std::make_shared<std::vector<uint8_t>>(PAGE_BYTES);
    BenchPair pair{BenchLoop([] { HostSdlPresentFrame(); }),
                   {BenchLoop([=] { std::memcpy(copy->data(), page, PAGE_BYTES); })}};
    pair.prepare = repaint;
    pair.leastRoundSeconds = roundSeconds;
    return pair;
}

constexpr int FORM_LEFT = 440, FORM_TOP = 362, FORM_WIDTH = 400, FORM_HEIGHT = 300;

void RepaintForm() { RepaintRegion(FORM_LEFT, FORM_TOP, FORM_WIDTH, FORM_HEIGHT); }

// The same work done plainly: the rows the form covers, copied out of video
// memory into a picture of the screen with each pixel's fourth byte cleared
// (the conversion the host makes for its window's 32-bit format).
BenchSide ConvertRows(const uint8_t* page, int first, int rows) {
    auto picture = std::make_shared<std::vector<uint32_t>>(size_t{WIDTH} * HEIGHT);
    return BenchLoop([=] {
        for (int y = first; y < first + rows; ++y) {
            const uint8_t* from = page + size_t(y) * WIDTH * 4;
            uint32_t* to = picture->data() + size_t(y) * WIDTH;
            int x = 0;
#if defined(__SSE2__)
            // Four pixels a step, as a compiler's vector loop does.
            const __m128i mask = _mm_set1_epi32(0x00FFFFFF);
            for (; x + 4 <= WIDTH; x += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x),
                                 _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 4 * x)), mask));
#endif
            for (; x < WIDTH; ++x) {
                uint32_t pixel;
                std::memcpy(&pixel, from + 4 * x, 4);
                to[x] = pixel & 0x00FFFFFFu;
            }
        }
    });
}

// Under SDL_RENDER_DRIVER the host keeps the renderer it is given (the
// texture path: upload, copy, present) where otherwise, on a processor-drawn
// display such as a virtual X server, it draws into the window's surface:
// the name says which path was timed.
const char* PresentChangedName() {
    static const std::string name = [] {
        const char* driver = std::getenv("SDL_RENDER_DRIVER");
        return driver && *driver ? std::string("present_changed_vs_copy_") + driver + "_renderer"
                                 : std::string("present_changed_vs_copy");
    }();
    return name.c_str();
}

}  // namespace

BENCH_FIGURE("present_changed_1280x1024x32_vs_memcpy",
             "the SDL window host presenting a frame in which a form of 400 x 300 pixels was repainted at "
             "1280 x 1024 x 32 (found, converted, uploaded, drawn into the window) / memcpy of the whole page",
             [] { return Present(RepaintForm, PRESENT_ROUND_SECONDS); });
BENCH_FIGURE("present_whole_1280x1024x32_vs_memcpy",
             "the same for a frame in which every pixel changed / memcpy of the page",
             [] { return Present([] { RepaintRegion(0, 0, WIDTH, HEIGHT); }, PRESENT_WHOLE_ROUND_SECONDS); });
BENCH_FIGURE(PresentChangedName(),
             "the SDL window host presenting a frame in which a form of 400 x 300 pixels was repainted at "
             "1280 x 1024 x 32, by the path the host takes for this display (on a virtual X server the window's "
             "surface; under SDL_RENDER_DRIVER the texture: upload, copy, present) / copying the form's 300 rows "
             "out of video memory into a picture, converted to the window's format; rounds of many calls",
             [] {
                 const uint8_t* page = EnterPresentMode();
                 BenchPair pair{BenchLoop([] { HostSdlPresentFrame(); }), {ConvertRows(page, FORM_TOP, FORM_HEIGHT)}};
                 pair.prepare = RepaintForm;
                 pair.leastRoundSeconds = PRESENT_ROUND_SECONDS;
                 return pair;
             });

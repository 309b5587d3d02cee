// The SDL window host presenting a changed page at 1280 x 1024 x 32, the
// whole path a frame takes once it is due (the change found, the page
// converted, uploaded and drawn into the window), against memcpy of the
// page. A program of its own, linked with the SDL host instead of the
// headless one, run by bench_sdl.sh under a virtual X server.
#include <cstring>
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

// The whole path for one frame that a repaint changed.
BenchPair Present(void (*repaint)()) {
    MachineConfig config;
    config.modes = {MachineMakeMode(BENCH_MODE, WIDTH, HEIGHT, 32)};
    MachineReset(config);
    // The baseline's source; taken before the mode set, which ends the
    // whole-page comparisons a handed-out pointer asks the host for.
    const uint8_t* page = MachineVideoMemory();
    VbeSetMode(BENCH_MODE);
    RepaintRegion(0, 0, WIDTH, HEIGHT);
    HostSdlPresentFrame();
    auto copy = std::make_shared<std::vector<uint8_t>>(PAGE_BYTES);
    BenchPair pair{BenchLoop([] { HostSdlPresentFrame(); }),
                   {BenchLoop([=] { std::memcpy(copy->data(), page, PAGE_BYTES); })}};
    pair.prepare = repaint;
    return pair;
}

}  // namespace

BENCH_FIGURE("present_changed_1280x1024x32_vs_memcpy",
             "the SDL window host presenting a frame in which a form of 400 x 300 pixels was repainted at "
             "1280 x 1024 x 32 (found, converted, uploaded, drawn into the window) / memcpy of the whole page",
             [] { return Present([] { RepaintRegion(440, 362, 400, 300); }); });
BENCH_FIGURE("present_whole_1280x1024x32_vs_memcpy",
             "the same for a frame in which every pixel changed / memcpy of the page",
             [] { return Present([] { RepaintRegion(0, 0, WIDTH, HEIGHT); }); });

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

// Every bank of the page written through the window, as a full repaint
// writes it, with a pattern that differs from the last one.
void RepaintPage() {
    static uint32_t frame = 0;
    ++frame;
    const uint32_t pixel = 0x00102030u + frame * 0x00050301u;
    for (uint32_t bank = 0; bank * VIDEO_WINDOW_BYTES < PAGE_BYTES; ++bank) {
        VbeSetWindow(0, static_cast<uint16_t>(bank));
        VbeSetWindow(1, static_cast<uint16_t>(bank));
        uint32_t* window = reinterpret_cast<uint32_t*>(VideoWindow());
        for (uint32_t i = 0; i < VIDEO_WINDOW_BYTES / 4; ++i) window[i] = pixel + i;
    }
}

}  // namespace

BENCH_FIGURE("present_changed_1280x1024x32_vs_memcpy",
             "the SDL window host presenting a page whose every bank changed at 1280 x 1024 x 32 (found, "
             "converted, uploaded, drawn into the window) / memcpy of the page",
             [] {
                 MachineConfig config;
                 config.modes = {MachineMakeMode(BENCH_MODE, WIDTH, HEIGHT, 32)};
                 MachineReset(config);
                 VbeSetMode(BENCH_MODE);
                 RepaintPage();
                 HostSdlPresentFrame();
                 auto copy = std::make_shared<std::vector<uint8_t>>(PAGE_BYTES);
                 const uint8_t* page = MachineVideoMemory();
                 BenchPair pair{BenchLoop([] { HostSdlPresentFrame(); }),
                                {BenchLoop([=] { std::memcpy(copy->data(), page, PAGE_BYTES); })}};
                 pair.prepare = RepaintPage;
                 return pair;
             });

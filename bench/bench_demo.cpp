// The demonstration at 1280 x 1024 x 32: an idle pass of its event loop,
// in nanoseconds and against filling the screen's bytes once, and the F5
// screenshot against writing as many bytes to a file in the same directory.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/test_reset.h"
#include "bench/ratio.h"
#include "demo/demo.h"
#include "export/export.h"
#include "platform/machine.h"
#include "svga/svga.h"

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 1024;
constexpr size_t SCREEN_BYTES = size_t{WIDTH} * HEIGHT * 4;
constexpr size_t BITMAP_BYTES = 54 + size_t{WIDTH} * 3 * HEIGHT;

// A fresh machine whose clock moves only with the program's reads, so an
// idle loop never waits on the host.
void FreshMachine() {
    TestReset(TestMachineConfig());
}

const char* const SHOT_FILE = "shot.bmp";
const char* const PLAIN_FILE = "plain.bin";

// A directory of the bench's own for the files both sides write, gone again
// when the bench ends (a plain array, so it outlives every exit handler).
char benchDirectory[] = "/tmp/toolkit_bench_XXXXXX";

void RemoveBenchDirectory() {
    for (const char* file : {SHOT_FILE, PLAIN_FILE}) std::remove((std::string(benchDirectory) + "/" + file).c_str());
    rmdir(benchDirectory);
}

std::string BenchDirectory() {
    static const bool made = mkdtemp(benchDirectory) != nullptr && std::atexit(RemoveBenchDirectory) == 0;
    return made ? benchDirectory : "/tmp";
}

}  // namespace

namespace {

// The demonstration at 1280 x 1024 x 32 with its first pass, which paints
// everything, behind it: every pass after it has nothing to do.
void EnterIdleDemo() {
    FreshMachine();
    DemoLoopReset();
    DemoSetUpToolkit();
    DemoSetResolution(5);
    DemoGraphicsStartUp();
    BuildDemoObjects();
    DemoCreateLineStores();
    DemoLoopBegin();
    DemoPass();
}

}  // namespace

// The ratio cannot fail (a pass many times slower would still be a small
// part of a screen fill); the absolute figure beside it can.
BENCH_FIGURE("pass_idle_vs_memset",
             "one main-loop pass of the demonstration with no input and nothing marked, 1280 x 1024 x 32 / memset "
             "of the screen's bytes",
             [] {
                 EnterIdleDemo();
                 uint8_t* screen = MachineVideoMemory();
                 return BenchPair{BenchLoop([] { DemoPass(); }),
                                  {BenchLoop([screen] { std::memset(screen, 0x5A, SCREEN_BYTES); })}};
             });
BENCH_ABSOLUTE("pass_idle_ns",
               "nanoseconds per main-loop pass of the demonstration with no input and nothing marked, 1280 x 1024 x 32",
               1.0, [] {
                   EnterIdleDemo();
                   return BenchLoop([] { DemoPass(); });
               });

BENCH_FIGURE("screenshot_1280x1024x32_vs_write",
             "SaveScreenBitmap of a 1280 x 1024 x 32 screen / one write of as many bytes to a file in the same "
             "directory",
             [] {
                 FreshMachine();
                 int16_t width = WIDTH, height = HEIGHT, bits = 32;
                 SetGraphicsMode(width, height, bits);
                 uint8_t* memory = MachineVideoMemory();
                 for (size_t i = 0; i < SCREEN_BYTES; ++i) memory[i] = static_cast<uint8_t>(i * 131 >> 3);
                 const std::string shot = BenchDirectory() + "/" + SHOT_FILE;
                 const std::string plain = BenchDirectory() + "/" + PLAIN_FILE;
                 auto bytes = std::make_shared<std::vector<uint8_t>>(BITMAP_BYTES, 0x5A);
                 return BenchPair{BenchLoop([shot] {
                                      std::string name = shot;
                                      SaveScreenBitmap(name);
                                  }),
                                  {BenchLoop([plain, bytes] {
                                      const int fd = open(plain.c_str(), O_WRONLY | O_CREAT, 0666);
                                      if (fd < 0) return;
                                      if (write(fd, bytes->data(), bytes->size()) < 0) std::abort();
                                      close(fd);
                                  })}};
             });

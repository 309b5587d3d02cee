// The painting walk over the demonstration's objects at 1280 x 1024 x 32,
// against a memset of the whole screen at the same addresses: a full repaint
// is one whole-screen fill for the desktop's body and far less than the
// screen again for the forms and their text; a walk with nothing marked only
// lays out and checks flags, so it is given in nanoseconds too. And a full
// repaint at 1024 x 768 against one at 1280 x 1024, pixel for pixel.
#include <cstring>

#include "support/test_reset.h"
#include "bench/ratio.h"
#include "core/globals.h"
#include "core/hierarchy.h"
#include "demo/demo.h"
#include "gfx/paint.h"
#include "kernel/kernel.h"
#include "platform/machine.h"
#include "svga/svga.h"
#include "xms/xms.h"

namespace {

constexpr int16_t WIDTH = 1280;
constexpr int16_t HEIGHT = 1024;
constexpr size_t SCREEN_BYTES = static_cast<size_t>(WIDTH) * HEIGHT * 4;

// The demonstration as its start-up leaves it, painted once, at 1280 x 1024
// x 32 unless told another size.
void EnterDemo(int16_t width = WIDTH, int16_t height = HEIGHT) {
    TestReset(MachineConfig());
    DemoSetUpToolkit();
    ScreenWidth = width;
    ScreenHeight = height;
    int16_t w = width, h = height, bits = 32;
    SetGraphicsMode(w, h, bits);
    XmsDetect();
    BuildDemoObjects();
    DemoCreateLineStores();
    PaintAllForms();
}

void FullRepaint() {
    MarkForRepaint(1);
    PaintAllForms();
}

BenchSide ScreenMemset() {
    uint8_t* screen = MachineVideoMemory();
    return BenchLoop([screen] { std::memset(screen, 0x5A, SCREEN_BYTES); });
}

}  // namespace

BENCH_FIGURE("repaint_demo_1280x1024x32_vs_memset",
             "PaintAllForms after MarkForRepaint(1) on the demonstration at 1280 x 1024 x 32 / memset of the screen",
             [] {
                 EnterDemo();
                 return BenchPair{BenchLoop(FullRepaint), {ScreenMemset()}};
             });

BENCH_FIGURE("idle_walk_vs_memset",
             "PaintAllForms with nothing marked on the demonstration at 1280 x 1024 x 32 / memset of the screen",
             [] {
                 EnterDemo();
                 return BenchPair{BenchLoop([] { PaintAllForms(); }), {ScreenMemset()}};
             });
// The ratio above cannot fail (a walk many times slower would still be a
// small part of a screen fill); the absolute figure beside it can.
BENCH_ABSOLUTE("idle_walk_ns",
               "nanoseconds per PaintAllForms with nothing marked on the demonstration at 1280 x 1024 x 32", 1.0, [] {
                   EnterDemo();
                   return BenchLoop([] { PaintAllForms(); });
               });

// A full repaint at 1024 x 768, whose 4,096-byte scan lines put a column's
// pixels into few cache sets, against one at 1280 x 1024, per pixel of
// each screen: each side in a demonstration of its own, entered before its
// rounds.
BENCH_FIGURE("repaint_per_pixel_1024x768_vs_1280x1024",
             "PaintAllForms after MarkForRepaint(1) on the demonstration at 1024 x 768 x 32 / the same at "
             "1280 x 1024 x 32, per pixel of each screen",
             [] {
                 BenchPair pair{BenchLoop(FullRepaint), {BenchLoop(FullRepaint)}};
                 pair.enter = [](size_t side) {
                     static size_t entered = 2;  // neither yet
                     if (side == entered) return;
                     entered = side;
                     if (side == 0) EnterDemo(1024, 768); else EnterDemo();
                 };
                 pair.operationItems = 1024.0 * 768.0;
                 pair.baselineItems = double{WIDTH} * HEIGHT;
                 return pair;
             });

// What follows a drag: the list form moved (as the form section applies the
// outline's distance) and the whole screen marked and painted again.
BENCH_FIGURE("full_repaint_after_move_vs_memset",
             "moving the list form by a pixel and the PaintAllForms after MarkForRepaint(1) that follows, on the "
             "demonstration at 1280 x 1024 x 32 / memset of the screen",
             [] {
                 EnterDemo();
                 return BenchPair{BenchLoop([] {
                                      const ObjectHandle listForm = 2;
                                      SetProp(listForm, PR_LEFT, static_cast<int16_t>(GetProp(listForm, PR_LEFT) ^ 1));
                                      MarkForRepaint(1);
                                      PaintAllForms();
                                  }),
                                  {ScreenMemset()}};
             });

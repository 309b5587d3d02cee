// The toolkit's public interface in one header: what a program built on the
// installed package (find_package(vesatk), vesatk::toolkit) may call.
//
//   #include "vesatk/toolkit.h"
//
// The headers below are the public ones, and they are exactly what the
// package installs (vesatk/CMakeLists.txt reads this list): each is the
// interface of its module, and none of them includes a header that is not
// on the list (tests/layers checks both, and that the demonstration needs
// nothing else). Installed, they keep the tree's "module/header.h" names
// under include/vesatk/, so they find each other as they do here.
//
// What stays inside, and why:
//   kernel/frame.h, kernel/frame_blocks.h   the kernel's own walk of the 64 KB window and its block
//                                            routines; drawing goes through kernel.h, and only the
//                                            image slots move pixels through the window themselves
//   gfx/paint_parts.h                       the painter's pieces, one file per group of types
//   platform/machine.h                      the emulated PC from the outside: configuration, reset,
//                                            the clock by hand, input fed in, picture read out; for
//                                            the hosts and the tests, never for the toolkit
//   platform/host.h, platform/devices.h,    what the devices ask of the host, how they reach each
//   platform/video.h                         other, and the adapter's page for the read-back
//   platform/headless.h, platform/host_sdl*.h  the hosts' insides: a program picks its host by the
//                                            target it links (vesatk::headless or vesatk::window),
//                                            never by a call
//
// Builds on: every module below the demonstration. State: none.
#pragma once

// ---- Byte layouts and the platform: start-up, console, firmware services ----------------
#include "guest/layout.h"
#include "platform/platform.h"

// ---- Kernel: the graphics state, pixel formats, drawing, images, text, pages ------------
#include "kernel/kernel.h"

// ---- Mode set, mouse words, software pointer --------------------------------------------
#include "mouse/mouse.h"
#include "pointer/pointer.h"
#include "svga/svga.h"

// ---- Extended memory: blocks, screen image slots, line stores ---------------------------
#include "memo/memo.h"
#include "slots/slots.h"
#include "xms/xms.h"

// ---- The screenshot ---------------------------------------------------------------------
#include "export/export.h"

// ---- Objects and forms, hierarchy, input, dispatcher, window management, metrics --------
#include "core/dispatch.h"
#include "core/forms.h"
#include "core/globals.h"
#include "core/hierarchy.h"
#include "core/input.h"
#include "core/metrics.h"
#include "core/objects.h"
#include "core/window.h"

// ---- The painter, its walk, the move and resize outline ---------------------------------
#include "gfx/outline.h"
#include "gfx/paint.h"

// ---- What every program starts with: its numbers, screen sizes, colours, the mode -------
#include "program/program.h"

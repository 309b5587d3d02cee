// What the hosts' read-back of the screen (video_readback.cpp) needs of the
// display adapter (video.cpp), and nothing more.
//
// The adapter keeps its record to itself: the read-back is handed the facts
// of the page it converts, and says when it has caught up with what the
// window may have written. Neither the toolkit nor a host includes it; hosts
// read the screen through machine.h.
//
// Builds on: machine.h. State: none of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/machine.h"

// The page the adapter shows: the mode and display start, video memory
// (memoryBytes of it, a 64 KB guard after them), and per 64 KB of it whether
// the window has shown it since the read-back last caught up, so that it may
// have been written.
struct VideoPage {
    bool graphics;  // false: the text screen, whose characters are the host terminal's business
    MachineMode mode;
    uint16_t startX, startY;
    const uint8_t* memory;
    uint32_t memoryBytes;
    const uint16_t* windowedBlocks;
    size_t windowedBlockCount;
};
VideoPage VideoShownPage();

// True when pixels may have changed anywhere: a mode set or a new display
// start since the last call, or video memory handed out to a test since the
// last mode set.
bool VideoTakeDisplayChanged();
// The read-back has caught up: from now on only what the window shows counts,
// beginning with the blocks it shows now.
void VideoWindowedCaughtUp();

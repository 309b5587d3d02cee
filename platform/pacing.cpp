// The pacing rules of the interactive hosts: see pacing.h.
#include "platform/pacing.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "platform/machine.h"

namespace {

// A loop of the program that watches the mouse words and not port 60h (the
// drag loop) has had its look at a change after this many interrupt points.
// The toolkit passes three at each poll of the words (x, y, buttons), and its
// main loop polls them once a pass, so there two port reads come long before.
constexpr uint32_t GATE_INTERRUPT_POINTS = 32;
// The main loop has taken in a change once it reads port 60h for the third
// time since: the pass that saw the change, then one whose events follow
// from it (a hold after a press, nothing after a release), are behind it,
// and every pass after only repeats the last until the input or the clock moves.
constexpr uint32_t SETTLED_PORT_READS = 3;
// A loop that reads one kind of input alone (the drag loop the mouse words,
// a wait on the clock or on the keyboard buffer) has taken in a change after
// this many reads of it in a row.
constexpr uint32_t SETTLED_RUN_READS = 3 * GATE_INTERRUPT_POINTS;
// Reads of the keyboard buffer alone in a row after which keys are welcome
// at them: a wait for a key.
constexpr uint32_t KEY_BUFFER_ALONE_READS = 32;

int ReadIndex(HostRead read) { return static_cast<int>(read); }

}  // namespace

void PacingNoteChange(HostPacing& pacing) {
    std::fill(std::begin(pacing.readsSinceChange), std::end(pacing.readsSinceChange), 0u);
    pacing.runLength = 0;
}

void PacingCountRead(HostPacing& pacing, HostRead read) {
    uint32_t& count = pacing.readsSinceChange[ReadIndex(read)];
    if (count < UINT32_MAX) count++;
    if (read == pacing.runKind && pacing.runLength > 0) {
        if (pacing.runLength < UINT32_MAX) pacing.runLength++;
    } else {
        pacing.runKind = read;
        pacing.runLength = 1;
    }
}

bool PacingSettled(const HostPacing& pacing, HostRead read) {
    switch (read) {
        case HostRead::KEYBOARD_PORT:
            return pacing.readsSinceChange[ReadIndex(HostRead::KEYBOARD_PORT)] >= SETTLED_PORT_READS;
        case HostRead::MOUSE:
        case HostRead::CLOCK:
        case HostRead::KEY_BUFFER: return pacing.runLength >= SETTLED_RUN_READS;
        case HostRead::RETRACE: return false;
    }
    return false;
}

bool PacingWatchesClock(const HostPacing& pacing) { return pacing.readsSinceChange[ReadIndex(HostRead::CLOCK)] > 0; }

bool PacingKeysWelcome(const HostPacing& pacing, HostRead read) {
    return read != HostRead::KEY_BUFFER || pacing.runLength >= KEY_BUFFER_ALONE_READS;
}

bool PacingGateOpen(HostPacing& pacing) {
    if (pacing.gateClosed && MachineKeyboardPortReads() - pacing.gatePortReads < 2 &&
        MachineInterruptPoints() - pacing.gateInterruptPoints < GATE_INTERRUPT_POINTS) {
        return false;
    }
    pacing.gateClosed = false;
    return true;
}

void PacingCloseGate(HostPacing& pacing) {
    pacing.gateClosed = true;
    pacing.gatePortReads = MachineKeyboardPortReads();
    pacing.gateInterruptPoints = MachineInterruptPoints();
}

void PacingOpenGate(HostPacing& pacing) { pacing.gateClosed = false; }

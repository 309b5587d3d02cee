// The keyboard: the last byte it sent (port 60h) and the BIOS type-ahead
// buffer behind the non-blocking read of INT 16h.
#include "platform/devices.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/platform.h"

// ---- State ----------------------------------------------------------------------

namespace {

// The BIOS keeps 16 words in a ring and never fills the last one, so 15 keystrokes wait at most.
constexpr int TYPE_AHEAD_KEYS = 15;

struct Keystroke {
    uint8_t character;  // CP437, 0 for keys without one
    uint8_t scan;
};

struct KeyboardState {
    uint8_t portByte;  // set-1 make code while down, make + 80h after release
    Keystroke buffer[TYPE_AHEAD_KEYS];
    int head;
    int count;
};

KeyboardState keyboard;

}  // namespace

// ---- Power-on -----------------------------------------------------------------------

void KeyboardReset() { keyboard = KeyboardState{}; }

uint8_t KeyboardPortByte() { return keyboard.portByte; }

// ---- Keyboard BIOS --------------------------------------------------------------------

// INT 16h AH=01h then AH=00h: take a keystroke only when one waits.
bool BiosReadKey(uint8_t& character, uint8_t& scan) {
    MachineEnsurePoweredOn();
    HostService(HostRead::KEY_BUFFER);
    if (keyboard.count == 0) return false;
    Keystroke key = keyboard.buffer[keyboard.head];
    keyboard.head = (keyboard.head + 1) % TYPE_AHEAD_KEYS;
    keyboard.count--;
    character = key.character;
    scan = key.scan;
    return true;
}

// ---- Input, as a host delivers it --------------------------------------------------------

void MachineKeyScan(uint8_t make, bool down) {
    MachineEnsurePoweredOn();
    keyboard.portByte = down ? static_cast<uint8_t>(make & 0x7F) : static_cast<uint8_t>(make | 0x80);
}

void MachineKeyStroke(uint8_t character, uint8_t scan) {
    MachineEnsurePoweredOn();
    if (keyboard.count == TYPE_AHEAD_KEYS) return;  // full: the BIOS beeps and drops the key
    keyboard.buffer[(keyboard.head + keyboard.count) % TYPE_AHEAD_KEYS] = Keystroke{character, scan};
    keyboard.count++;
}

int MachineKeyBufferCount() {
    MachineEnsurePoweredOn();
    return keyboard.count;
}

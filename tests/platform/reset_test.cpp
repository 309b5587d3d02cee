// The machine's reset: every device back to its power-on state, whatever the
// program before it left behind, so each test starts from a fresh PC.
#include "support/machine_fixture.h"

namespace {

class ResetTest : public MachineTest {};

void IgnoreMouse(uint16_t, uint16_t, int16_t, int16_t) {}

TEST_F(ResetTest, EveryDeviceReturnsToPowerOn) {
    VbeSetMode(0x112);
    VbeSetWindow(0, 3);
    VbeSetWindow(1, 3);
    VideoWindow()[10] = 0x5A;
    VbeSetDisplayStart(4, 480);
    PortOut(PORT_DAC_WRITE_INDEX, 0);
    for (int i = 0; i < 3; i++) PortOut(PORT_DAC_DATA, 33);
    PortOut(PORT_DAC_READ_INDEX, 7);
    MachineKeyScan(0x1E, true);
    MachineKeyStroke('a', 0x1E);
    MouseDriverSetRangeX(0, 1000);
    MouseDriverSetRangeY(0, 1000);
    MouseDriverSetHandler(MOUSE_EVENT_ALL, IgnoreMouse);
    MachineMouseMoveTo(700, 600);
    MachineMouseButtons(MOUSE_BUTTON_RIGHT);
    MouseDriverSetSensitivity(1, 2, 3);
    PortIn(PORT_TIMER2);  // the high byte is due next
    ClockAdvanceMicros(5000000);
    XmsRegisters registers = {0x0900, 0, 64, nullptr};
    XmsDriverCall(XmsDriverEntry(), registers);
    ASSERT_EQ(registers.ax, 1);

    MachineReset(config);

    MachineDisplay display = MachineDisplayState();
    EXPECT_FALSE(display.graphics);
    EXPECT_EQ(display.textColumns, 80);
    EXPECT_EQ(VbeCurrentMode(), 0x03);
    EXPECT_EQ(display.startX, 0);
    EXPECT_EQ(display.startY, 0);
    EXPECT_EQ(MachineWindowPosition(0), 0);
    EXPECT_EQ(MachineWindowPosition(1), 0);
    EXPECT_EQ(MachineVideoMemory()[3 * 65536 + 10], 0);
    uint8_t r, g, b;
    MachineDacEntry(0, r, g, b);
    EXPECT_EQ(r + g + b, 0);
    EXPECT_EQ(PortIn(PORT_DAC_READ_INDEX), 0x00);  // the DAC is in write state
    EXPECT_EQ(PortIn(PORT_KEYBOARD_DATA), 0);
    EXPECT_EQ(MachineKeyBufferCount(), 0);
    EXPECT_EQ(MachineMouseHandlerMask(), 0);
    int16_t minX, maxX, minY, maxY;
    MachineMouseRange(minX, maxX, minY, maxY);
    EXPECT_EQ(maxX, 639);
    EXPECT_EQ(maxY, 199);
    int16_t x, y;
    uint16_t buttons;
    MouseDriverPosition(x, y, buttons);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(buttons, 0);
    uint16_t horizontal, vertical, threshold;
    MachineMouseSensitivity(horizontal, vertical, threshold);
    EXPECT_EQ(threshold, 64);
    EXPECT_EQ(MachineXmsHandlesInUse(), 0);
    EXPECT_EQ(MachineXmsFreeKb(), config.xmsPoolKb);
    // The hand clock starts at 0 again (the reads above moved it by a few poll steps).
    EXPECT_LT(ClockMicros(), 10 * HEADLESS_POLL_MICROS);
    uint8_t low = PortIn(PORT_TIMER2);
    uint8_t high = PortIn(PORT_TIMER2);
    EXPECT_GT(low | high << 8, 60000);  // a fresh count from its low byte, not a stale high byte
}

}  // namespace

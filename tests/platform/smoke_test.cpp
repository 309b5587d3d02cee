/*
 * Checks the power-on state alone: text, not graphics, 80 columns, mode 3.
 */
#include "support/machine_fixture.h"

class SmokeTest : public MachineTest {};

TEST_F(SmokeTest, PowerOnShowsTheTextScreen) {
    MachineDisplay display = MachineDisplayState();
    EXPECT_FALSE(display.graphics);
    EXPECT_EQ(display.textColumns, 80);
    EXPECT_EQ(VbeCurrentMode(), 3);
}

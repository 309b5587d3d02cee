// How the devices of the emulated PC reach each other, and nothing more.
//
// Each device keeps its state in its own file; this header lists the few
// hooks one device needs of another (the clock for the ports, the colour
// table for the display read-back, the resets for the machine) so that no
// device reaches into another's record. Neither the toolkit nor a host
// includes it.
//
// Builds on: machine.h. State: none of its own.
#pragma once

#include <cstdint>

#include "platform/machine.h"

// True once the machine has been reset at least once; every service checks
// it so a program that never calls MachineReset still finds a powered-on PC.
extern bool MachinePoweredOn;
inline void MachineEnsurePoweredOn() {
    if (!MachinePoweredOn) MachineReset();
}

// Power-on state of each device under the configuration.
void ClockReset(const MachineConfig& config);
void VideoReset(const MachineConfig& config);
void DacReset();
void PortsReset();
void KeyboardReset();
void MouseReset();
void XmsReset(const MachineConfig& config);

// The colour table, for the display read-back: 256 entries, 6 bits each.
const uint8_t (&DacTable())[256][3];
// True (once) when the colour table was written since the last call.
bool DacTakeChanged();

// The byte port 60h shows.
uint8_t KeyboardPortByte();
void DosClockReset(const MachineConfig& config);
// Every file handle written out, closed and free; no host error kept.
void DosFileReset();
// Every directory search ended.
void DosDirectoryReset();

// The DOS error code for a host error number. ENOENT says "file not found"
// when the directory the name is in is there, "path not found" when not.
uint16_t DosErrorOf(int hostError);
uint16_t DosErrorOfName(int hostError, const char* name);
// Keeps hostError for DosHostErrorNumber and answers code: every file
// service answers through it.
uint16_t DosAnswer(uint16_t code, int hostError);
inline uint16_t DosAnswerHost(int hostError) { return DosAnswer(DosErrorOf(hostError), hostError); }

// The timer chip's input clock: channel 2 counts at this rate, and the BIOS
// tick behind the DOS clock is 65,536 of its periods.
inline constexpr uint64_t PIT_INPUT_HZ = 1193182;

// The mode table as the adapter reports it.
// Bytes per scan line of a mode (its own value, or the packed width).
uint16_t VideoModeBytesPerLine(const MachineMode& mode);
// Video memory one page of the mode takes (all four planes for planar modes).
uint64_t VideoModePageBytes(const MachineMode& mode);
// The 256-byte VBE controller information block of an adapter with this much memory.
void VideoFillControllerInfo(uint32_t videoMemoryBytes, uint8_t* block);
// The 256-byte VBE mode information block of a mode on this adapter.
void VideoFillModeInfo(const MachineMode& mode, uint16_t granularityKb, uint32_t videoMemoryBytes,
                       uint8_t* block);

// The glyph tables: 256 glyphs of 8, 14 or 16 rows, one byte per row.
const uint8_t* FontGlyphs(int rows);

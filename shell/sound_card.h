// The sound-card unit: the state of a sound card driven through its DSP, with DMA output and an
// IRQ, and the exit procedure that leaves the card quiet whenever a program ends.
//
// SoundUnitInit runs at start-up, after the services and the console and before the dialogue. It
// installs SoundExitHook in ExitHook, reserves the two DMA half-buffers from the program heap and
// asks DOS for the InDOS flag and the PSP segment. The programs start no playback, so at exit
// the hook finds nothing to stop and only puts back the exit procedure it displaced; halting the
// DSP and releasing the IRQ are there for when a transfer or a handler has been set up.
//
// The ports and DOS are reached through the platform in use, Pc() (pc_platform.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc_platform.h"
#include "termination.h"

// DSP command that halts 8-bit DMA output.
inline constexpr std::uint8_t kDspHaltDma8Bit = 0xD0;
// Bit 7 of the status port reads 1 while the DSP cannot take a byte.
inline constexpr std::uint8_t kDspBusyBit = 0x80;
// Status reads before DspWrite gives up: a port with no card behind it reads all ones for ever.
inline constexpr std::uint32_t kDspPollLimit = 65536;

// A half-buffer is kept only if at least this many paragraphs (4,096 bytes) stay free above the
// top of the heap after it.
inline constexpr std::size_t LowMemoryReserve = 256;
// The largest count ReserveAlignedBlock takes: rounded up and with 8 added, it must still fit
// one AllocateBlock request.
inline constexpr std::uint16_t kLargestAlignedBlock = 65520;

// Initialised state.
extern std::uint16_t BufSize;  // the whole DMA buffer; each half-buffer asks for half of it
extern bool IrqInstalled;      // the card's handler is on IrqVector

// Variables; they hold zero, false or none at program start.
extern std::byte* HalfBufferA;  // 16,384 bytes on a 16-byte boundary, or none
extern std::byte* HalfBufferB;
extern bool DmaActive;  // a DSP DMA transfer is running
extern bool AuxFlagA;
extern std::uint16_t DspCommandPort;
extern std::uint16_t DspStatusPort;
extern FarAddress InDosFlag;
extern RegisterBlock DosRegisters;  // the registers through which the unit calls DOS
extern std::uint16_t PspSegment;
extern bool AuxFlagB;
extern std::uint8_t IrqVector;
extern FarAddress SavedIrqHandler;  // what was on IrqVector before the card's handler
extern std::uint8_t PicMaskPort;    // mask register of the interrupt controller
extern std::uint8_t IrqMaskBit;     // the bit of the card's IRQ line
extern ExitProcedure PreviousExitHook;

void SoundUnitInit();
void SoundExitHook();

// Waits until the DSP can take a byte, then writes it to the command port. Gives up without
// writing after kDspPollLimit status reads that all showed it busy.
void DspWrite(std::uint8_t value);
void DspHaltDma();

// Sets the card's IRQ bit in the interrupt controller's mask register.
void MaskIrq();
// Masks the IRQ, puts SavedIrqHandler back on IrqVector and records that no handler is in place.
void ReleaseIrq();

// Fills InDosFlag and PspSegment from DOS.
void QueryDos();

// Reserves `n` bytes rounded up to a multiple of 8, starting on a 16-byte boundary, from the
// program heap. Returns none, with nothing kept, when fewer than LowMemoryReserve paragraphs
// would stay free above the top of the heap. Runtime error 203 when the heap cannot supply the
// block at all, or `n` is above kLargestAlignedBlock.
std::byte* ReserveAlignedBlock(std::uint16_t n);

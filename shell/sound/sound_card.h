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

// The unit's variables, in one record so that one reset gives them their values at program
// start; the unit and its tests reach them by their own names, bound to the record.
struct SoundUnitState {
  // Initialised state.
  std::uint16_t BufSize = 32767;  // the whole DMA buffer; each half-buffer asks for half of it
  bool IrqInstalled = false;      // the card's handler is on IrqVector

  // Variables; they hold zero, false or none at program start.
  std::byte* HalfBufferA = nullptr;  // 16,384 bytes on a 16-byte boundary, or none
  std::byte* HalfBufferB = nullptr;
  bool DmaActive = false;  // a DSP DMA transfer is running
  bool AuxFlagA = false;
  std::uint16_t DspCommandPort = 0;
  std::uint16_t DspStatusPort = 0;
  FarAddress InDosFlag;
  RegisterBlock DosRegisters;  // the registers through which the unit calls DOS
  std::uint16_t PspSegment = 0;
  bool AuxFlagB = false;
  std::uint8_t IrqVector = 0;
  FarAddress SavedIrqHandler;    // what was on IrqVector before the card's handler
  std::uint8_t PicMaskPort = 0;  // mask register of the interrupt controller
  std::uint8_t IrqMaskBit = 0;   // the bit of the card's IRQ line
  ExitProcedure PreviousExitHook = nullptr;
};

extern SoundUnitState SoundUnit;

inline std::uint16_t& BufSize = SoundUnit.BufSize;
inline bool& IrqInstalled = SoundUnit.IrqInstalled;
inline std::byte*& HalfBufferA = SoundUnit.HalfBufferA;
inline std::byte*& HalfBufferB = SoundUnit.HalfBufferB;
inline bool& DmaActive = SoundUnit.DmaActive;
inline bool& AuxFlagA = SoundUnit.AuxFlagA;
inline std::uint16_t& DspCommandPort = SoundUnit.DspCommandPort;
inline std::uint16_t& DspStatusPort = SoundUnit.DspStatusPort;
inline FarAddress& InDosFlag = SoundUnit.InDosFlag;
inline RegisterBlock& DosRegisters = SoundUnit.DosRegisters;
inline std::uint16_t& PspSegment = SoundUnit.PspSegment;
inline bool& AuxFlagB = SoundUnit.AuxFlagB;
inline std::uint8_t& IrqVector = SoundUnit.IrqVector;
inline FarAddress& SavedIrqHandler = SoundUnit.SavedIrqHandler;
inline std::uint8_t& PicMaskPort = SoundUnit.PicMaskPort;
inline std::uint8_t& IrqMaskBit = SoundUnit.IrqMaskBit;
inline ExitProcedure& PreviousExitHook = SoundUnit.PreviousExitHook;

// Every variable of the unit back to its value at program start.
void ResetSoundUnitState();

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

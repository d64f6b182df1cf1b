// The signals raw mode answers: every standard signal by its default action, ending or stopping
// (the table in signal_table.cpp), and the real-time signals, which all end the process.
#pragma once

#include <cstddef>

// Every system numbers its standard signals 1 to 31, though not all by the same names.
inline constexpr std::size_t kStandardSignalCount = 31;
// The real-time signals that raw mode can answer at most: Linux has them from 32 to 64 (to 127
// on MIPS), the C library keeping the first few for itself.
inline constexpr std::size_t kRealTimeSignalsAtMost = 96;
// How many signals raw mode answers at most: stores of one entry for each answered signal are
// sized so.
inline constexpr std::size_t kAnsweredSignalsAtMost = kStandardSignalCount + kRealTimeSignalsAtMost;

// How many signals raw mode answers on this system, and the number of the one at `place` (0 to
// that count less 1). Async-signal-safe.
std::size_t AnsweredSignalCount();
int AnsweredSignalAt(std::size_t place);

// Calls visit(place, number) for each answered signal, in order. Async-signal-safe.
template <typename Visit>
void ForEachAnsweredSignal(Visit visit) {
  const std::size_t count = AnsweredSignalCount();
  for (std::size_t place = 0; place < count; ++place) {
    visit(place, AnsweredSignalAt(place));
  }
}

#pragma once
// Skip-ahead primitives of the content matchers: finding one or either of two
// byte values, or 16-bit units, in a buffer (SSE2 where the machine has it),
// and a guess at how rare a byte is in ordinary text, for picking the byte of
// a phrase to look for.

#include <cstddef>
#include <cstdint>

namespace zelk {

// First position in [P, End) holding A or B, or End.
const uint8_t* FindEitherByte(const uint8_t* P, const uint8_t* End, uint8_t A, uint8_t B);
// First position in [P, End) holding A, or End.
const uint8_t* FindByte(const uint8_t* P, const uint8_t* End, uint8_t A);
// First 16-bit unit (read in native byte order) in the units [P, P + Count)
// equal to A or B; Count when there is none. P need not be aligned.
size_t FindEitherUnit(const uint8_t* P, size_t Count, uint16_t A, uint16_t B);

// Two bytes of a phrase at their offsets from its start, each with one or
// two accepted values (the second equal to the first when there is one).
struct TBytePair {
  size_t Offset1;
  uint8_t A1, B1;
  size_t Offset2;
  uint8_t A2, B2;
};

// First I in [0, Count) with P[I + Offset1] in {A1, B1} and P[I + Offset2] in
// {A2, B2}; Count when there is none. Reads P up to Count - 1 + the larger offset.
// Uses AVX2 when the processor has it.
size_t FindPair(const uint8_t* P, size_t Count, const TBytePair& Pair);

// Higher is more frequent in typical text and source files (0..255).
int ByteFrequencyRank(uint8_t Byte);

}  // namespace zelk

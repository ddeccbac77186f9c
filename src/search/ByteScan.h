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

// Higher is more frequent in typical text and source files (0..255).
int ByteFrequencyRank(uint8_t Byte);

}  // namespace zelk

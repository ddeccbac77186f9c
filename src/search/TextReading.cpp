#include "TextReading.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelk {
namespace {

// The first position at or after I in [P, P + N) whose byte is not ASCII, or N.
size_t SkipAscii(const uint8_t* P, size_t I, size_t N) {
#if defined(__SSE2__)
  for (; I + 32 <= N; I += 32) {
    const __m128i X = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + I));
    const __m128i Y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + I + 16));
    if (_mm_movemask_epi8(_mm_or_si128(X, Y)) != 0) break;
  }
#endif
  while (I < N && P[I] < 0x80) ++I;
  return I;
}

bool InRange(uint8_t B, uint8_t Low, uint8_t High) { return B >= Low && B <= High; }

// The bytes of the UTF-8 sequence Lead begins (0: none), and the range its
// second byte must lie in (no overlong form, surrogate or value beyond U+10FFFF).
size_t Utf8Need(uint8_t Lead, uint8_t& Low, uint8_t& High) {
  Low = 0x80;
  High = 0xBF;
  if (Lead >= 0xC2 && Lead <= 0xDF) return 2;
  if (Lead >= 0xE0 && Lead <= 0xEF) {
    if (Lead == 0xE0) Low = 0xA0;
    if (Lead == 0xED) High = 0x9F;
    return 3;
  }
  if (Lead >= 0xF0 && Lead <= 0xF4) {
    if (Lead == 0xF0) Low = 0x90;
    if (Lead == 0xF4) High = 0x8F;
    return 4;
  }
  return 0;
}

}  // namespace

size_t TTextCheck::ScanUtf8(const uint8_t* P, size_t N) {
  size_t I = 0;
  while (true) {
    I = SkipAscii(P, I, N);
    if (I >= N) return I;
    uint8_t Low, High;
    const size_t Need = Utf8Need(P[I], Low, High);
    bool Valid = Need != 0;
    for (size_t K = 1; Valid && K < Need && I + K < N; ++K)
      Valid = K == 1 ? InRange(P[I + K], Low, High) : InRange(P[I + K], 0x80, 0xBF);
    if (!Valid) {
      FUtf8 = false;
      return I;
    }
    if (I + Need > N) return I;  // cut by the end of the piece
    I += Need;
  }
}

size_t TTextCheck::ScanLegacy(const uint8_t* P, size_t N) {
  size_t I = 0;
  while (true) {
    I = SkipAscii(P, I, N);
    if (I >= N) return I;
    const uint8_t Lead = P[I];
    if (!InRange(Lead, 0x81, 0xFE)) {
      FLegacy = false;
      return I;
    }
    if (I + 1 >= N) return I;
    const uint8_t Second = P[I + 1];
    if (InRange(Second, 0x40, 0x7E) || InRange(Second, 0x80, 0xFE)) {
      if (Second <= 0x7E)
        ++FAsciiTrail;
      else if (Lead >= 0xA1 && Second >= 0xA1)
        ++FCommon;
      I += 2;
      continue;
    }
    const bool Four = InRange(Second, 0x30, 0x39) && (I + 2 >= N || InRange(P[I + 2], 0x81, 0xFE)) &&
                      (I + 3 >= N || InRange(P[I + 3], 0x30, 0x39));
    if (!Four) {
      FLegacy = false;
      return I;
    }
    if (I + 4 > N) return I;
    ++FFourByte;
    I += 4;
  }
}

void TTextCheck::FeedUtf8(const uint8_t* P, size_t N) {
  TCarry& C = FUtf8Carry;
  for (; C.Length > 0 && N > 0; ++P, --N) {
    C.Bytes[C.Length++] = *P;
    const size_t Used = ScanUtf8(C.Bytes, C.Length);
    if (!FUtf8) return;
    if (Used == C.Length) C.Length = 0;
  }
  if (C.Length > 0) return;  // the piece ended inside the character
  const size_t Used = ScanUtf8(P, N);
  if (!FUtf8) return;
  C.Length = N - Used;  // at most three bytes of one character
  std::memcpy(C.Bytes, P + Used, C.Length);
}

void TTextCheck::FeedLegacy(const uint8_t* P, size_t N) {
  TCarry& C = FLegacyCarry;
  for (; C.Length > 0 && N > 0; ++P, --N) {
    C.Bytes[C.Length++] = *P;
    const size_t Used = ScanLegacy(C.Bytes, C.Length);
    if (!FLegacy) return;
    if (Used == C.Length) C.Length = 0;
  }
  if (C.Length > 0) return;  // the piece ended inside the character
  const size_t Used = ScanLegacy(P, N);
  if (!FLegacy) return;
  C.Length = N - Used;
  std::memcpy(C.Bytes, P + Used, C.Length);
}

void TTextCheck::Feed(const uint8_t* Bytes, size_t Count) {
  if (Count == 0) return;
  if (!FNul && std::memchr(Bytes, 0, Count) != nullptr) {
    FNul = true;
    FLegacy = false;
  }
  if (FUtf8) FeedUtf8(Bytes, Count);
  if (FLegacy) FeedLegacy(Bytes, Count);
}

void TTextCheck::Finish() {
  if (FUtf8Carry.Length > 0) FUtf8 = false;
  if (FLegacyCarry.Length > 0) FLegacy = false;
  FFinished = true;
}

}  // namespace zelk

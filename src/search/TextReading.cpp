#include "TextReading.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define ZELK_X86 1
#elif defined(__SSE2__)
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

#if defined(ZELK_X86)
const bool CpuHasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

// UTF-8 validation a block of 32 bytes at a time, by looking up the kinds of
// error each pair of neighbouring bytes may show (after Keiser and Lemire,
// "Validating UTF-8 in less than one instruction per byte", 2021).
constexpr uint8_t TooShort = 1 << 0;   // a lead not followed by a continuation
constexpr uint8_t TooLong = 1 << 1;    // ASCII followed by a continuation
constexpr uint8_t Overlong3 = 1 << 2;  // E0 80..9F
constexpr uint8_t TooLarge = 1 << 3;   // F4 90.., F5..
constexpr uint8_t Surrogate = 1 << 4;  // ED A0..BF
constexpr uint8_t Overlong2 = 1 << 5;  // C0, C1
constexpr uint8_t TooLarge1000 = 1 << 6;
constexpr uint8_t Overlong4 = 1 << 6;  // F0 80..8F
constexpr uint8_t TwoConts = 1 << 7;   // a continuation after a continuation (allowed where a lead wants it)
constexpr uint8_t Carry = TooShort | TooLong | TwoConts;

__attribute__((target("avx2"))) inline __m256i Table(uint8_t A0, uint8_t A1, uint8_t A2, uint8_t A3, uint8_t A4,
                                                     uint8_t A5, uint8_t A6, uint8_t A7, uint8_t A8, uint8_t A9,
                                                     uint8_t A10, uint8_t A11, uint8_t A12, uint8_t A13, uint8_t A14,
                                                     uint8_t A15) {
  return _mm256_setr_epi8(static_cast<char>(A0), static_cast<char>(A1), static_cast<char>(A2), static_cast<char>(A3),
                          static_cast<char>(A4), static_cast<char>(A5), static_cast<char>(A6), static_cast<char>(A7),
                          static_cast<char>(A8), static_cast<char>(A9), static_cast<char>(A10), static_cast<char>(A11),
                          static_cast<char>(A12), static_cast<char>(A13), static_cast<char>(A14),
                          static_cast<char>(A15), static_cast<char>(A0), static_cast<char>(A1), static_cast<char>(A2),
                          static_cast<char>(A3), static_cast<char>(A4), static_cast<char>(A5), static_cast<char>(A6),
                          static_cast<char>(A7), static_cast<char>(A8), static_cast<char>(A9), static_cast<char>(A10),
                          static_cast<char>(A11), static_cast<char>(A12), static_cast<char>(A13),
                          static_cast<char>(A14), static_cast<char>(A15));
}

// Input shifted by N bytes, the bytes before it taken from Prev.
template <int N>
__attribute__((target("avx2"))) inline __m256i Before(__m256i Input, __m256i Prev) {
  return _mm256_alignr_epi8(Input, _mm256_permute2x128_si256(Prev, Input, 0x21), 16 - N);
}

__attribute__((target("avx2"))) inline __m256i HighNibble(__m256i X) {
  return _mm256_and_si256(_mm256_srli_epi16(X, 4), _mm256_set1_epi8(0x0F));
}

// The error bits of one block that follows Prev: zero when it is valid so far.
__attribute__((target("avx2"))) inline __m256i BlockErrors(__m256i Input, __m256i Prev) {
  const __m256i Prev1 = Before<1>(Input, Prev);
  const __m256i Byte1High =
      _mm256_shuffle_epi8(Table(TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TwoConts,
                                TwoConts, TwoConts, TwoConts, TooShort | Overlong2, TooShort,
                                TooShort | Overlong3 | Surrogate, TooShort | TooLarge | TooLarge1000 | Overlong4),
                          HighNibble(Prev1));
  constexpr uint8_t Big = Carry | TooLarge | TooLarge1000;
  const __m256i Byte1Low =
      _mm256_shuffle_epi8(Table(Carry | Overlong3 | Overlong2 | Overlong4, Carry | Overlong2, Carry, Carry,
                                Carry | TooLarge, Big, Big, Big, Big, Big, Big, Big, Big, Big | Surrogate, Big, Big),
                          _mm256_and_si256(Prev1, _mm256_set1_epi8(0x0F)));
  const __m256i Byte2High = _mm256_shuffle_epi8(
      Table(TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort,
            TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge1000 | Overlong4,
            TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge,
            TooLong | Overlong2 | TwoConts | Surrogate | TooLarge,
            TooLong | Overlong2 | TwoConts | Surrogate | TooLarge, TooShort, TooShort, TooShort, TooShort),
      HighNibble(Input));
  const __m256i Special = _mm256_and_si256(_mm256_and_si256(Byte1High, Byte1Low), Byte2High);
  // Where a three- or four-byte lead wants a second continuation in a row.
  const __m256i Third = _mm256_subs_epu8(Before<2>(Input, Prev), _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m256i Fourth = _mm256_subs_epu8(Before<3>(Input, Prev), _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m256i Wanted = _mm256_and_si256(_mm256_or_si256(Third, Fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
  return _mm256_xor_si256(Wanted, Special);
}

// Checks Count whole blocks at P after the block in Prev, whose last bytes
// left the sequences Incomplete marks open; updates both. False on an error.
__attribute__((target("avx2"))) bool Utf8BlocksValid(const uint8_t* P, size_t Count, uint8_t* PrevBytes,
                                                     uint8_t* IncompleteBytes) {
  __m256i Prev = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(PrevBytes));
  __m256i Incomplete = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(IncompleteBytes));
  __m256i Error = _mm256_setzero_si256();
  // The greatest byte each of the last three positions may hold and end the block.
  const __m256i Max = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                       -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1),
                                       static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));
  size_t B = 0;
  // Two blocks a round: ASCII text skips the lookups, and text with a letter
  // beyond ASCII every few dozen bytes takes the same branch every time.
  for (; B + 2 <= Count; B += 2) {
    const __m256i First = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P + 32 * B));
    const __m256i Second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P + 32 * B + 32));
    if (_mm256_movemask_epi8(_mm256_or_si256(First, Second)) == 0) {
      Error = _mm256_or_si256(Error, Incomplete);
      Incomplete = _mm256_setzero_si256();
    } else {
      Error = _mm256_or_si256(Error, _mm256_or_si256(BlockErrors(First, Prev), BlockErrors(Second, First)));
      Incomplete = _mm256_subs_epu8(Second, Max);
    }
    Prev = Second;
    if ((B & 126) == 126 && !_mm256_testz_si256(Error, Error)) return false;
  }
  for (; B < Count; ++B) {
    const __m256i Input = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P + 32 * B));
    Error = _mm256_or_si256(Error, BlockErrors(Input, Prev));
    Incomplete = _mm256_subs_epu8(Input, Max);
    Prev = Input;
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(PrevBytes), Prev);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(IncompleteBytes), Incomplete);
  return _mm256_testz_si256(Error, Error) != 0;
}
#endif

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

void TTextCheck::FeedCarried(TCarry& Carry, const bool& Valid, const uint8_t* P, size_t N, TScanner Scan) {
  for (; Carry.Length > 0 && N > 0; ++P, --N) {
    Carry.Bytes[Carry.Length++] = *P;
    const size_t Used = (this->*Scan)(Carry.Bytes, Carry.Length);
    if (!Valid) return;
    if (Used == Carry.Length) Carry.Length = 0;
  }
  if (Carry.Length > 0) return;  // the piece ended inside the character
  const size_t Used = (this->*Scan)(P, N);
  if (!Valid) return;
  Carry.Length = N - Used;  // at most three bytes of one character
  std::memcpy(Carry.Bytes, P + Used, Carry.Length);
}

void TTextCheck::FeedUtf8(const uint8_t* P, size_t N) { FeedCarried(FUtf8Carry, FUtf8, P, N, &TTextCheck::ScanUtf8); }

void TTextCheck::FeedLegacy(const uint8_t* P, size_t N) {
  FeedCarried(FLegacyCarry, FLegacy, P, N, &TTextCheck::ScanLegacy);
}

void TTextCheck::FeedUtf8Blocks(const uint8_t* P, size_t N) {
#if defined(ZELK_X86)
  TUtf8Blocks& B = FBlocks;
  if (B.StagedLength > 0) {
    const size_t Take = std::min(N, sizeof B.Staged - B.StagedLength);
    std::memcpy(B.Staged + B.StagedLength, P, Take);
    B.StagedLength += Take;
    P += Take;
    N -= Take;
    if (B.StagedLength < sizeof B.Staged) return;
    B.StagedLength = 0;
    if (!Utf8BlocksValid(B.Staged, 1, B.Prev, B.Incomplete)) {
      FUtf8 = false;
      return;
    }
  }
  const size_t Whole = N / 32;
  if (Whole > 0 && !Utf8BlocksValid(P, Whole, B.Prev, B.Incomplete)) {
    FUtf8 = false;
    return;
  }
  B.StagedLength = N - 32 * Whole;
  std::memcpy(B.Staged, P + 32 * Whole, B.StagedLength);
#else
  (void)P;
  (void)N;
#endif
}

void TTextCheck::FinishUtf8Blocks() {
#if defined(ZELK_X86)
  // The last bytes, padded with ASCII, which ends every sequence still open.
  TUtf8Blocks& B = FBlocks;
  std::memset(B.Staged + B.StagedLength, 0, sizeof B.Staged - B.StagedLength);
  B.StagedLength = 0;
  if (!Utf8BlocksValid(B.Staged, 1, B.Prev, B.Incomplete)) FUtf8 = false;
#endif
}

TTextCheck::TTextCheck(bool Utf8, bool Legacy, bool Nul, TUtf8Check How)
    : FUtf8(Utf8), FLegacy(Legacy), FFindNul(Nul || Legacy) {
#if defined(ZELK_X86)
  FUtf8Blocks = How == TUtf8Check::Fastest && CpuHasAvx2;
#else
  (void)How;
  FUtf8Blocks = false;
#endif
}

void TTextCheck::Feed(const uint8_t* Bytes, size_t Count) {
  if (Count == 0) return;
  if (FFindNul && !FNul && std::memchr(Bytes, 0, Count) != nullptr) {
    FNul = true;
    FLegacy = false;
  }
  if (FUtf8) {
#if defined(ZELK_X86)
    if (FUtf8Blocks)
      FeedUtf8Blocks(Bytes, Count);
    else
#endif
      FeedUtf8(Bytes, Count);
  }
  if (FLegacy) FeedLegacy(Bytes, Count);
}

void TTextCheck::Finish() {
  if (FFinished) return;
#if defined(ZELK_X86)
  if (FUtf8 && FUtf8Blocks) FinishUtf8Blocks();
#endif
  if (FUtf8Carry.Length > 0) FUtf8 = false;
  if (FLegacyCarry.Length > 0) FLegacy = false;
  FFinished = true;
}

}  // namespace zelk

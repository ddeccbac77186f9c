/*
 * Scanning primitives that find one or either of two byte values, either of two 16-bit units, or a
 * pair of bytes at fixed offsets in a phrase. They work in SSE2 blocks, or AVX2 blocks for pairs
 * when the processor reports AVX2, and finish with a plain loop. Each returns the first hit or the
 * end, so a caller can jump there and check the match. ByteFrequencyRank is a fixed guess at how
 * common a byte is, used to choose which phrase bytes to look for.
 */
#include "ByteScan.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define ZELK_X86 1
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelk {

const uint8_t* FindByte(const uint8_t* P, const uint8_t* End, uint8_t A) {
  if (P >= End) return End;
  const void* Hit = std::memchr(P, A, static_cast<size_t>(End - P));
  return Hit != nullptr ? static_cast<const uint8_t*>(Hit) : End;
}

const uint8_t* FindEitherByte(const uint8_t* P, const uint8_t* End, uint8_t A, uint8_t B) {
  // Equal values need only memchr.
  if (A == B) return FindByte(P, End, A);
#if defined(__SSE2__)
  const __m128i VA = _mm_set1_epi8(static_cast<char>(A));
  const __m128i VB = _mm_set1_epi8(static_cast<char>(B));
  // Works in blocks of 32 bytes. The two 16-byte movemasks are joined so that bit k stands for
  // byte k, and the lowest set bit marks the first hit.
  while (End - P >= 32) {
    const __m128i X = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
    const __m128i Y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + 16));
    const __m128i HX = _mm_or_si128(_mm_cmpeq_epi8(X, VA), _mm_cmpeq_epi8(X, VB));
    const __m128i HY = _mm_or_si128(_mm_cmpeq_epi8(Y, VA), _mm_cmpeq_epi8(Y, VB));
    const unsigned Mask =
        static_cast<unsigned>(_mm_movemask_epi8(HX)) | (static_cast<unsigned>(_mm_movemask_epi8(HY)) << 16);
    if (Mask != 0) return P + __builtin_ctz(Mask);
    P += 32;
  }
#endif
  // Handles the last fewer than 32 bytes, or the whole range when SSE2 is absent.
  for (; P < End; ++P)
    if (*P == A || *P == B) return P;
  return End;
}

size_t FindEitherUnit(const uint8_t* P, size_t Count, uint16_t A, uint16_t B) {
  size_t I = 0;
#if defined(__SSE2__)
  const __m128i VA = _mm_set1_epi16(static_cast<short>(A));
  const __m128i VB = _mm_set1_epi16(static_cast<short>(B));
  // Works eight units at a time. An equal unit sets two adjacent mask bits, so halving the lowest
  // set bit gives its index: bit 6 is unit 3.
  for (; I + 8 <= Count; I += 8) {
    const __m128i X = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + 2 * I));
    const unsigned Mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(X, VA), _mm_cmpeq_epi16(X, VB))));
    if (Mask != 0) return I + static_cast<size_t>(__builtin_ctz(Mask)) / 2;
  }
#endif
  for (; I < Count; ++I) {
    uint16_t U;
    std::memcpy(&U, P + 2 * I, 2);
    if (U == A || U == B) return I;
  }
  return Count;
}

namespace {

size_t FindPairScalar(const uint8_t* P, size_t I, size_t Count, const TBytePair& Q) {
  for (; I < Count; ++I) {
    const uint8_t X = P[I + Q.Offset1];
    // The second byte is read only when the first one matches.
    if (X != Q.A1 && X != Q.B1) continue;
    const uint8_t Y = P[I + Q.Offset2];
    if (Y == Q.A2 || Y == Q.B2) return I;
  }
  return Count;
}

#if defined(ZELK_X86)
// Bytes of 32 starts whose two probe bytes both match: 0xFF, else 0. With
// Two false each probe byte has one value (A), as in a case-sensitive search.
template <bool Two>
__attribute__((target("avx2"))) inline __m256i PairHits(const uint8_t* P, const TBytePair& Q, __m256i A1, __m256i B1,
                                                        __m256i A2, __m256i B2) {
  const __m256i X = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P + Q.Offset1));
  const __m256i Y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P + Q.Offset2));
  if constexpr (Two) {
    const __m256i HitX = _mm256_or_si256(_mm256_cmpeq_epi8(X, A1), _mm256_cmpeq_epi8(X, B1));
    const __m256i HitY = _mm256_or_si256(_mm256_cmpeq_epi8(Y, A2), _mm256_cmpeq_epi8(Y, B2));
    return _mm256_and_si256(HitX, HitY);
  } else {
    // This form is used only when A equals B for both bytes, so comparing against B would repeat
    // the same test.
    return _mm256_and_si256(_mm256_cmpeq_epi8(X, A1), _mm256_cmpeq_epi8(Y, A2));
  }
}

template <bool Two>
__attribute__((target("avx2"))) size_t FindPairAvx2(const uint8_t* P, size_t Count, const TBytePair& Q) {
  const __m256i A1 = _mm256_set1_epi8(static_cast<char>(Q.A1)), B1 = _mm256_set1_epi8(static_cast<char>(Q.B1));
  const __m256i A2 = _mm256_set1_epi8(static_cast<char>(Q.A2)), B2 = _mm256_set1_epi8(static_cast<char>(Q.B2));
  size_t I = 0;
  // Two vectors a round: one test of both for the common case of no hit.
  for (; I + 64 <= Count; I += 64) {
    const __m256i H0 = PairHits<Two>(P + I, Q, A1, B1, A2, B2);
    const __m256i H1 = PairHits<Two>(P + I + 32, Q, A1, B1, A2, B2);
    const __m256i Any = _mm256_or_si256(H0, H1);
    // testz is true only when no byte of either block hit, so the common case moves on without
    // building any masks.
    if (_mm256_testz_si256(Any, Any)) continue;
    const auto M0 = static_cast<uint32_t>(_mm256_movemask_epi8(H0));
    // H0 covers the earlier 32 starts, so a hit there comes first.
    if (M0 != 0) return I + static_cast<size_t>(__builtin_ctz(M0));
    return I + 32 + static_cast<size_t>(__builtin_ctz(static_cast<uint32_t>(_mm256_movemask_epi8(H1))));
  }
  // At most one more block of 32 starts remains, then the scalar loop takes the rest.
  for (; I + 32 <= Count; I += 32) {
    const auto Mask = static_cast<uint32_t>(_mm256_movemask_epi8(PairHits<Two>(P + I, Q, A1, B1, A2, B2)));
    if (Mask != 0) return I + static_cast<size_t>(__builtin_ctz(Mask));
  }
  return FindPairScalar(P, I, Count, Q);
}

// Asked once during static initialization; FindPair only reads it.
const bool HasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

}  // namespace

size_t FindPair(const uint8_t* P, size_t Count, const TBytePair& Q) {
#if defined(ZELK_X86)
  if (HasAvx2) {
    return (Q.A1 == Q.B1 && Q.A2 == Q.B2) ? FindPairAvx2<false>(P, Count, Q) : FindPairAvx2<true>(P, Count, Q);
  }
#endif
  size_t I = 0;
#if defined(__SSE2__)
  const __m128i A1 = _mm_set1_epi8(static_cast<char>(Q.A1)), B1 = _mm_set1_epi8(static_cast<char>(Q.B1));
  const __m128i A2 = _mm_set1_epi8(static_cast<char>(Q.A2)), B2 = _mm_set1_epi8(static_cast<char>(Q.B2));
  for (; I + 16 <= Count; I += 16) {
    const __m128i X = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + I + Q.Offset1));
    const __m128i Y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + I + Q.Offset2));
    const __m128i HitX = _mm_or_si128(_mm_cmpeq_epi8(X, A1), _mm_cmpeq_epi8(X, B1));
    const __m128i HitY = _mm_or_si128(_mm_cmpeq_epi8(Y, A2), _mm_cmpeq_epi8(Y, B2));
    const auto Mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(HitX, HitY)));
    if (Mask != 0) return I + static_cast<size_t>(__builtin_ctz(Mask));
  }
#endif
  return FindPairScalar(P, I, Count, Q);
}

int ByteFrequencyRank(uint8_t Byte) {
  // Lower-case letters in English order of frequency, most frequent first.
  static constexpr char LettersByFrequency[] = "etaoinsrhldcumfpgwybvkxjqz";
  // Space ranks highest at 255. Letters start at 250 for 'e' and drop by 5 each, so 'z', the 26th,
  // gets 125.
  if (Byte == ' ') return 255;
  if (Byte >= 'a' && Byte <= 'z') {
    for (int I = 0; LettersByFrequency[I] != '\0'; ++I)
      if (LettersByFrequency[I] == Byte) return 250 - 5 * I;
  }
  // A capital letter ranks half its lower-case form, so 'E' gets 125.
  if (Byte >= 'A' && Byte <= 'Z') return ByteFrequencyRank(static_cast<uint8_t>(Byte + 32)) / 2;
  if (Byte >= '0' && Byte <= '9') return 125;
  if (Byte == '\n' || Byte == '\t') return 190;
  if (Byte == '\r') return 120;
  switch (Byte) {
    case '.':
    case ',':
    case '(':
    case ')':
    case ';':
    case '=':
    case '_':
    case '"':
    case '-':
    case '/':
    case '\'':
    case ':':
    case '*':
    case '{':
    case '}':
    case '<':
    case '>': return 140;
    default: break;
  }
  // NUL ranks 60; the other controls and DEL rank 20.
  if (Byte < 32 || Byte == 127) return Byte == 0 ? 60 : 20;
  if (Byte < 127) return 80;                     // other punctuation
  if (Byte < 0xC0) return 150;                   // UTF-8 continuation bytes
  if (Byte >= 0xE0 && Byte <= 0xEF) return 170;  // leads of CJK text
  // Reached only by bytes 0xC0..0xDF and 0xF0..0xFF.
  return 60;
}

}  // namespace zelk

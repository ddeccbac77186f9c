/*
 * Computes a 64-bit checksum. Whole 32-byte stripes go through four lanes of multiply-rotate
 * rounds, and the lanes are then merged. The remaining 8-byte words and single bytes are folded in
 * one at a time, and shifts and multiplies mix the result.
 */
#include "Checksum.h"

#include <bit>
#include <cstring>

namespace zelk {
namespace {

constexpr uint64_t Prime1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t Prime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr uint64_t Prime3 = 0x165667B19E3779F9ULL;

uint64_t LoadLittle64(const char* P) {
  uint64_t V;
  std::memcpy(&V, P, sizeof V);
  if constexpr (std::endian::native == std::endian::big) V = __builtin_bswap64(V);
  return V;
}

uint64_t Round(uint64_t Acc, uint64_t Value) { return std::rotl(Acc + Value * Prime2, 31) * Prime1; }

}  // namespace

uint64_t Checksum64(std::string_view Bytes) {
  const char* P = Bytes.data();
  size_t Left = Bytes.size();
  // Seeding with the length starts inputs of different lengths from different values.
  uint64_t Acc = Prime3 ^ (Bytes.size() * Prime1);
  if (Left >= 32) {
    uint64_t Lane[4] = {Prime1 + Prime2, Prime2, 0, 0 - Prime1};
    for (; Left >= 32; P += 32, Left -= 32)
      for (int I = 0; I < 4; ++I) Lane[I] = Round(Lane[I], LoadLittle64(P + 8 * I));
    Acc ^= std::rotl(Lane[0], 1) + std::rotl(Lane[1], 7) + std::rotl(Lane[2], 12) + std::rotl(Lane[3], 18);
    for (uint64_t L : Lane) Acc = (Acc ^ Round(0, L)) * Prime1 + Prime3;
  }
  // Handles what the stripes left (all of an input under 32 bytes): first 8-byte words, then
  // single bytes.
  for (; Left >= 8; P += 8, Left -= 8) Acc = std::rotl(Acc ^ Round(0, LoadLittle64(P)), 27) * Prime1 + Prime3;
  for (; Left > 0; ++P, --Left) Acc = std::rotl(Acc ^ (static_cast<uint8_t>(*P) * Prime3), 11) * Prime1;
  Acc ^= Acc >> 33;
  Acc *= Prime2;
  Acc ^= Acc >> 29;
  Acc *= Prime3;
  Acc ^= Acc >> 32;
  return Acc;
}

}  // namespace zelk

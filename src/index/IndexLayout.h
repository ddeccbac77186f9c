#pragma once
// The layout of the index file, shared by its writer (IndexFormat.cpp) and
// its reader (IndexView.cpp); IndexFormat.h describes it. Internal to the
// index library.

#include <cstdint>
#include <string>
#include <string_view>

namespace zelk::layout {

inline constexpr char Magic[8] = {'Z', 'E', 'L', 'K', 'N', 'I', 'D', 'X'};
inline constexpr uint32_t ByteOrderMark = 0x0A0B0C0D;
inline constexpr size_t HeaderSize = 48;
inline constexpr size_t HeaderChecked = 40;  // the header bytes its checksum covers
inline constexpr size_t TableEntrySize = 32;
inline constexpr size_t ChunkSize = 32768;   // the unit of the lazy checks
inline constexpr unsigned MinBucketBits = 10;
inline constexpr unsigned MaxBucketBits = 22;

enum TSection : uint32_t {
  Roots = 1,
  FolderParents,
  FolderNameEnds,
  FolderNames,
  FolderTimes,
  NameBlockStarts,
  Names,
  DetailBlockStarts,
  Details,
  TrigramBuckets,
  Postings,
  Checksums,
  SectionCount = Checksums,
};

inline void PutU32(std::string& Out, uint32_t V) {
  for (int I = 0; I < 4; ++I) Out += static_cast<char>(V >> (8 * I));
}
inline void PutU64(std::string& Out, uint64_t V) {
  for (int I = 0; I < 8; ++I) Out += static_cast<char>(V >> (8 * I));
}
inline void SetU64(std::string& Out, size_t At, uint64_t V) {
  for (int I = 0; I < 8; ++I) Out[At + I] = static_cast<char>(V >> (8 * I));
}
inline void PutVarint(std::string& Out, uint64_t V) {
  while (V >= 0x80) {
    Out += static_cast<char>(V | 0x80);
    V >>= 7;
  }
  Out += static_cast<char>(V);
}
inline size_t VarintLength(uint64_t V) {
  size_t N = 1;
  for (; V >= 0x80; V >>= 7) ++N;
  return N;
}
inline uint32_t GetU32(const char* P) {
  uint32_t V = 0;
  for (int I = 3; I >= 0; --I) V = (V << 8) | static_cast<uint8_t>(P[I]);
  return V;
}
inline uint64_t GetU64(const char* P) {
  uint64_t V = 0;
  for (int I = 7; I >= 0; --I) V = (V << 8) | static_cast<uint8_t>(P[I]);
  return V;
}
inline uint64_t Zigzag(uint64_t Difference) {
  const auto S = static_cast<int64_t>(Difference);
  return (Difference << 1) ^ static_cast<uint64_t>(S >> 63);
}
inline uint64_t Unzigzag(uint64_t V) { return (V >> 1) ^ (0 - (V & 1)); }

// The trigram bucket of three folded bytes, for a table of 2^Bits buckets.
inline uint32_t TrigramBucket(const char* Trigram, unsigned Bits) {
  const uint32_t Key = uint32_t{static_cast<uint8_t>(Trigram[0])} | uint32_t{static_cast<uint8_t>(Trigram[1])} << 8 |
                       uint32_t{static_cast<uint8_t>(Trigram[2])} << 16;
  return (Key * 0x9E3779B1u) >> (32 - Bits);
}

// Reads varints front to back; a read past the end or a number beyond 64
// bits makes it fail, and every later read then answers 0.
class TVarintReader {
public:
  explicit TVarintReader(std::string_view Bytes) : FRest(Bytes) {}
  bool Failed() const { return FFailed; }
  bool AtEnd() const { return FRest.empty(); }
  size_t Left() const { return FRest.size(); }
  std::string_view Rest() const { return FRest; }
  void Fail() { FFailed = true, FRest = {}; }

  uint64_t Varint() {
    uint64_t V = 0;
    for (int Shift = 0; Shift < 64; Shift += 7) {
      if (FRest.empty()) break;
      const auto B = static_cast<uint8_t>(FRest.front());
      FRest.remove_prefix(1);
      if (Shift == 63 && B > 1) break;  // beyond 64 bits
      V |= uint64_t{B & 0x7Fu} << Shift;
      if (B < 0x80) return V;
    }
    Fail();
    return 0;
  }
  std::string_view Bytes(uint64_t Size) {
    if (Size > FRest.size()) {
      Fail();
      return {};
    }
    const std::string_view Part = FRest.substr(0, Size);
    FRest.remove_prefix(Size);
    return Part;
  }

private:
  std::string_view FRest;
  bool FFailed = false;
};

}  // namespace zelk::layout

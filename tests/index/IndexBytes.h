#pragma once
// Reading and mending the bytes of an index file in tests: where a section
// lies, and every checksum made right again after a deliberate change, so
// that only the checks of the content can refuse it.

#include <algorithm>
#include <cstdint>
#include <string>

#include "index/Checksum.h"

namespace zelk::test {

inline constexpr size_t HeaderSize = 48, TableEntry = 32, ChunkSize = 32768;
inline constexpr uint32_t ChecksumsKind = 12;

inline uint32_t Get32(const std::string& B, size_t At) {
  uint32_t V = 0;
  for (int I = 3; I >= 0; --I) V = (V << 8) | static_cast<uint8_t>(B[At + I]);
  return V;
}
inline uint64_t Get64(const std::string& B, size_t At) {
  uint64_t V = 0;
  for (int I = 7; I >= 0; --I) V = (V << 8) | static_cast<uint8_t>(B[At + I]);
  return V;
}
inline void Put32(std::string& B, size_t At, uint32_t V) {
  for (int I = 0; I < 4; ++I) B[At + I] = static_cast<char>(V >> (8 * I));
}
inline void Put64(std::string& B, size_t At, uint64_t V) {
  for (int I = 0; I < 8; ++I) B[At + I] = static_cast<char>(V >> (8 * I));
}

inline size_t SectionCountOf(const std::string& File) { return Get32(File, 20); }

struct TSectionPlace {
  size_t TableAt, Offset, Length;
};
// The section of kind Kind (1 to 12, IndexFormat.h).
inline TSectionPlace SectionOfKind(const std::string& File, uint32_t Kind) {
  for (size_t I = 0; I < SectionCountOf(File); ++I) {
    const size_t T = HeaderSize + I * TableEntry;
    if (Get32(File, T) == Kind)
      return {T, static_cast<size_t>(Get64(File, T + 8)), static_cast<size_t>(Get64(File, T + 16))};
  }
  return {0, 0, 0};
}

inline void FixChecksums(std::string& File) {
  const TSectionPlace Sums = SectionOfKind(File, ChecksumsKind);
  size_t At = Sums.Offset;
  for (uint32_t Kind = 1; Kind < ChecksumsKind; ++Kind) {
    const TSectionPlace S = SectionOfKind(File, Kind);
    const size_t First = At;
    for (size_t C = 0; C < S.Length; C += ChunkSize, At += 8)
      Put64(File, At, Checksum64(std::string_view(File).substr(S.Offset + C, std::min(ChunkSize, S.Length - C))));
    Put64(File, S.TableAt + 24, Checksum64(std::string_view(File).substr(First, At - First)));
  }
  Put64(File, Sums.TableAt + 24, Checksum64(std::string_view(File).substr(Sums.Offset, Sums.Length)));
  const size_t TableEnd = HeaderSize + SectionCountOf(File) * TableEntry;
  Put64(File, 40, Checksum64(File.substr(0, 40) + File.substr(HeaderSize, TableEnd - HeaderSize)));
}

}  // namespace zelk::test

#include "LegacyText.h"

#include <map>
#include <string>
#include <memory>
#include <mutex>

#include "platform/CharDecoder.h"

namespace zelk {
namespace {

constexpr char32_t Replacement = 0xFFFD;

}  // namespace

TLegacyTable::TLegacyTable(const std::string& CodePage) {
  const TCharDecoder Convert(CodePage);
  for (unsigned Lead = 0x81; Lead < 0xFF; ++Lead) {
    for (unsigned Trail = 0x40; Trail < 0xFF; ++Trail) {
      const uint8_t Bytes[2] = {static_cast<uint8_t>(Lead), static_cast<uint8_t>(Trail)};
      FTwoByte[(Lead - 0x81) * TrailCount + (Trail - 0x40)] = Trail == 0x7F ? Replacement : Convert(Bytes, 2);
    }
  }
  // One conversion for the whole basic-plane range of four-byte sequences
  // would stop at the first one iconv refuses; each is converted alone.
  for (size_t I = 0; I < FourByteBasic; ++I) {
    const uint8_t Bytes[4] = {static_cast<uint8_t>(0x81 + I / 12600), static_cast<uint8_t>(0x30 + I / 1260 % 10),
                              static_cast<uint8_t>(0x81 + I / 10 % 126), static_cast<uint8_t>(0x30 + I % 10)};
    const char32_t C = Convert(Bytes, 4);
    FFourByte[I] = C < 0x10000 ? static_cast<char16_t>(C) : static_cast<char16_t>(Replacement);
  }
}

const TLegacyTable& TLegacyTable::For(const std::string& CodePage) {
  static std::mutex Lock;
  static std::map<std::string, std::unique_ptr<TLegacyTable>> Tables;
  std::lock_guard Guard(Lock);
  std::unique_ptr<TLegacyTable>& Table = Tables[CodePage];
  if (!Table) Table.reset(new TLegacyTable(CodePage));  // the constructor is private
  return *Table;
}

char32_t TLegacyTable::Decode(const uint8_t* Bytes, size_t Count) const {
  if (Count == 1) return Bytes[0] < 0x80 ? Bytes[0] : Replacement;
  if (Count == 2) return FTwoByte[(Bytes[0] - 0x81) * TrailCount + (Bytes[1] - 0x40)];
  const size_t Index = FourByteIndex(Bytes);
  if (Index < FourByteBasic) return FFourByte[Index];
  // GB18030 maps 90 30 81 30 onwards in order onto the planes beyond the basic one.
  if (Bytes[0] >= 0x90 && Bytes[0] <= 0xE3) {
    const size_t Beyond = Index - (0x90 - 0x81) * 12600u;
    if (Beyond < 0x100000) return static_cast<char32_t>(0x10000 + Beyond);
  }
  return Replacement;
}

}  // namespace zelk

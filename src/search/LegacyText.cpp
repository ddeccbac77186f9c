#include "LegacyText.h"

#include <iconv.h>

#include <map>
#include <string>
#include <memory>
#include <mutex>

namespace zelk {
namespace {

constexpr char32_t Replacement = 0xFFFD;

// One character through an open converter to UTF-32LE, or U+FFFD.
char32_t ConvertOne(iconv_t Converter, const uint8_t* Bytes, size_t Count) {
  iconv(Converter, nullptr, nullptr, nullptr, nullptr);
  char In[4];
  for (size_t I = 0; I < Count; ++I) In[I] = static_cast<char>(Bytes[I]);
  unsigned char Out[8];
  char* InPtr = In;
  char* OutPtr = reinterpret_cast<char*>(Out);
  size_t InLeft = Count, OutLeft = sizeof Out;
  if (iconv(Converter, &InPtr, &InLeft, &OutPtr, &OutLeft) == static_cast<size_t>(-1) || InLeft != 0 ||
      sizeof Out - OutLeft != 4)
    return Replacement;
  return static_cast<char32_t>(Out[0] | (Out[1] << 8) | (Out[2] << 16) | (static_cast<uint32_t>(Out[3]) << 24));
}

class TConverter {
public:
  explicit TConverter(const std::string& CodePage) : FHandle(iconv_open("UTF-32LE", CodePage.c_str())) {}
  ~TConverter() {
    if (Ok()) iconv_close(FHandle);
  }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;
  bool Ok() const { return FHandle != reinterpret_cast<iconv_t>(-1); }
  char32_t operator()(const uint8_t* Bytes, size_t Count) const {
    return Ok() ? ConvertOne(FHandle, Bytes, Count) : Replacement;
  }

private:
  iconv_t FHandle;
};

}  // namespace

TLegacyTable::TLegacyTable(const std::string& CodePage) {
  const TConverter Convert(CodePage);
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

#pragma once
// The character structure of legacy Chinese text (GB18030 and the code pages
// it extends: GBK, GB2312/EUC-CN; Big5 has the same one- and two-byte shape):
// a byte below 0x80 is a character of its own; a lead byte 0x81-0xFE takes a
// trail byte 0x40-0x7E or 0x80-0xFE (two bytes), or a digit, a lead and a digit
// (four bytes). Anything else (0x80, 0xFF, a lead without its trail) is one
// invalid byte. Characters are cut the same way from any character start, and
// a byte that can never be a trail (below 0x40 except the digits, 0x7F, 0xFF)
// is always a one-byte character, so a reader may resume right after one.
//
// The decode table answers which Unicode character a two- or four-byte
// sequence stands for, for the word rule and case folding; it is built once
// per code page (platform/CharDecoder.h) and never freed, and a lookup never allocates.
// Thread-safe.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zelk {

// Bytes of the character that starts at Text[0] of Count bytes (1, 2 or 4);
// a sequence cut short by Count is one invalid byte.
inline size_t LegacyCharLength(const uint8_t* Text, size_t Count) {
  const uint8_t Lead = Text[0];
  if (Lead < 0x81 || Lead == 0xFF || Count < 2) return 1;
  const uint8_t Second = Text[1];
  if ((Second >= 0x40 && Second <= 0x7E) || (Second >= 0x80 && Second <= 0xFE)) return 2;
  if (Second >= 0x30 && Second <= 0x39 && Count >= 4 && Text[2] >= 0x81 && Text[2] <= 0xFE && Text[3] >= 0x30 &&
      Text[3] <= 0x39)
    return 4;
  return 1;
}

// A byte that is never part of a longer character.
inline bool IsLegacySyncByte(uint8_t B) { return B < 0x30 || (B >= 0x3A && B < 0x40) || B == 0x7F || B == 0xFF; }

class TLegacyTable {
public:
  // The table of the code page (an iconv name); every lookup answers U+FFFD
  // when the system does not know it.
  static const TLegacyTable& For(const std::string& CodePage);

  // The character of the sequence Bytes[0, Count) (1, 2 or 4 bytes as cut by
  // LegacyCharLength), or U+FFFD when it stands for none.
  char32_t Decode(const uint8_t* Bytes, size_t Count) const;

private:
  explicit TLegacyTable(const std::string& CodePage);
  static constexpr size_t TrailCount = 0xFF - 0x40;
  // Four-byte sequences 81 30 81 30 to 84 39 FE 39 in order: the basic plane.
  static constexpr size_t FourByteBasic = 4 * 12600;
  static size_t FourByteIndex(const uint8_t* Bytes) {
    return (Bytes[0] - 0x81) * 12600u + (Bytes[1] - 0x30) * 1260u + (Bytes[2] - 0x81) * 10u + (Bytes[3] - 0x30);
  }
  char32_t FTwoByte[(0xFF - 0x81) * TrailCount];
  char16_t FFourByte[FourByteBasic];
};

}  // namespace zelk

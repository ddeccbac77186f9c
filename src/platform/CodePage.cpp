/*
 * Utf8ToWide decodes each UTF-8 sequence into one or two UTF-16 units. WideToUtf8 joins surrogate
 * pairs and hands each code point to AppendUtf8, which writes one to four bytes. Invalid input is
 * never rejected; it becomes U+FFFD.
 */
#include "CodePage.h"

// The conversions between UTF-8 and UTF-16, the same on every platform.

namespace zelk {
namespace {

constexpr char16_t ReplacementChar = 0xFFFD;

}  // namespace

std::u16string Utf8ToWide(std::string_view Text) {
  std::u16string Out;
  // The output never needs more than one unit per input byte: a four-byte sequence gives only two
  // units.
  Out.reserve(Text.size());
  const auto* P = reinterpret_cast<const unsigned char*>(Text.data());
  const size_t N = Text.size();
  size_t I = 0;
  while (I < N) {
    const unsigned char B = P[I];
    if (B < 0x80) {
      Out += static_cast<char16_t>(B);
      ++I;
      continue;
    }
    size_t Len = 0;
    char32_t C = 0;
    char32_t MinValue = 0;
    // 0xC0 and 0xC1 are left out because they could only encode values below 0x80, and 0xF4 is the
    // last lead byte that can reach U+10FFFF. Any other byte from 0x80 up leaves Len at 0 and is
    // invalid.
    if (B >= 0xC2 && B <= 0xDF) {
      Len = 2;
      C = B & 0x1F;
      MinValue = 0x80;
    } else if (B >= 0xE0 && B <= 0xEF) {
      Len = 3;
      C = B & 0x0F;
      MinValue = 0x800;
    } else if (B >= 0xF0 && B <= 0xF4) {
      Len = 4;
      C = B & 0x07;
      MinValue = 0x10000;
    }
    // A sequence cut off by the end of the text is invalid too.
    bool Valid = Len != 0 && I + Len <= N;
    for (size_t K = 1; Valid && K < Len; ++K) {
      if ((P[I + K] & 0xC0) != 0x80)
        Valid = false;
      else
        C = (C << 6) | (P[I + K] & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values past U+10FFFF (F4 90 80
    // 80), and surrogates (ED A0 80 is U+D800).
    if (Valid && (C < MinValue || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF))) Valid = false;
    if (!Valid) {
      Out += ReplacementChar;
      // Only the lead byte is skipped. The bytes after it are examined again, and a stray
      // continuation byte fails on its own, so a bad sequence of n bytes can give up to n
      // replacement characters.
      ++I;
      continue;
    }
    // For example, U+1F600 minus 0x10000 is 0xF600. That gives the units 0xD800 + 0x3D = 0xD83D
    // and 0xDC00 + 0x200 = 0xDE00.
    if (C >= 0x10000) {
      C -= 0x10000;
      Out += static_cast<char16_t>(0xD800 + (C >> 10));
      Out += static_cast<char16_t>(0xDC00 + (C & 0x3FF));
    } else {
      Out += static_cast<char16_t>(C);
    }
    I += Len;
  }
  return Out;
}

std::string WideToUtf8(std::u16string_view Text) {
  std::string Out;
  // Each UTF-16 unit needs at most three bytes, and a pair needs four bytes for its two units.
  Out.reserve(Text.size() * 3);
  for (size_t I = 0; I < Text.size(); ++I) {
    char32_t C = Text[I];
    // Only a high surrogate followed directly by a low one is joined into one code point.
    if (C >= 0xD800 && C <= 0xDBFF && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 && Text[I + 1] <= 0xDFFF) {
      C = 0x10000 + ((C - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
      ++I;
    }
    AppendUtf8(Out, C);  // a lone surrogate becomes U+FFFD
  }
  return Out;
}

void AppendUtf8(std::string& Out, char32_t C) {
  if ((C >= 0xD800 && C <= 0xDFFF) || C > 0x10FFFF) C = ReplacementChar;
  if (C < 0x80) {
    Out += static_cast<char>(C);
  } else if (C < 0x800) {
    Out += static_cast<char>(0xC0 | (C >> 6));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    Out += static_cast<char>(0xE0 | (C >> 12));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (C >> 18));
    Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  }
}

}  // namespace zelk

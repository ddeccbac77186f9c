#include "CharClass.h"

#include <windows.h>

namespace zelk {
namespace {

// C as one or two UTF-16 units; the count.
int ToUnits(char32_t C, wchar_t (&Units)[2]) {
  if (C < 0x10000) {
    Units[0] = static_cast<wchar_t>(C);
    return 1;
  }
  C -= 0x10000;
  Units[0] = static_cast<wchar_t>(0xD800 + (C >> 10));
  Units[1] = static_cast<wchar_t>(0xDC00 + (C & 0x3FF));
  return 2;
}

// The one character of an ANSI byte, 0 when the byte is not a whole one.
wchar_t AnsiByteChar(unsigned char C) {
  const char Byte = static_cast<char>(C);
  wchar_t Wide = 0;
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &Byte, 1, &Wide, 1) != 1) return 0;
  return Wide;
}

}  // namespace

char32_t LowerChar(char32_t C) {
  if (C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) return C;
  wchar_t Units[2];
  const int Count = ToUnits(C, Units);
  wchar_t Lower[2];
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, Units, Count, Lower, Count, nullptr, nullptr, 0) != Count)
    return C;
  if (Count == 1) return (Lower[0] >= 0xD800 && Lower[0] <= 0xDFFF) ? C : Lower[0];
  if (Lower[0] < 0xD800 || Lower[0] > 0xDBFF || Lower[1] < 0xDC00 || Lower[1] > 0xDFFF) return C;
  return 0x10000 + ((static_cast<char32_t>(Lower[0]) - 0xD800) << 10) + (Lower[1] - 0xDC00);
}

char32_t FoldChar(char32_t C) {
  // Simple case folding is the lower case, except for the characters whose
  // fold is another form of their lower case (Unicode's CaseFolding.txt,
  // status C, where it differs from the lower-case mapping).
  static constexpr struct {
    char32_t From, To;
  } Differ[] = {{0x00B5, 0x03BC}, {0x0345, 0x03B9}, {0x03C2, 0x03C3}, {0x03D0, 0x03B2}, {0x03D1, 0x03B8},
                {0x03D5, 0x03C6}, {0x03D6, 0x03C0}, {0x03F0, 0x03BA}, {0x03F1, 0x03C1}, {0x03F5, 0x03B5},
                {0x1E9B, 0x1E61}, {0x1E9E, 0x00DF}, {0x1FBE, 0x03B9}, {0x017F, 0x0073}};
  for (const auto& D : Differ)
    if (C == D.From) return D.To;
  // Cherokee folds to the capital letters, which stay as they are.
  if (C >= 0x13A0 && C <= 0x13F5) return C;
  if (C >= 0xAB70 && C <= 0xABBF) return C - 0xAB70 + 0x13A0;
  if (C >= 0x13F8 && C <= 0x13FD) return C - 8;
  return LowerChar(C);
}

bool IsLetterOrDigit(char32_t C) {
  if (C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) return false;
  wchar_t Units[2];
  const int Count = ToUnits(C, Units);
  WORD Types[2] = {0, 0};
  if (!GetStringTypeW(CT_CTYPE1, Units, Count, Types)) return false;
  return (Types[0] & (C1_ALPHA | C1_DIGIT)) != 0;
}

bool AnsiIsSingleByte() {
  CPINFO Info;
  return GetCPInfo(CP_ACP, &Info) && Info.MaxCharSize == 1;
}

unsigned char AnsiLowerByte(unsigned char C) {
  const wchar_t Wide = AnsiByteChar(C);
  if (Wide == 0) return C;
  const wchar_t Lower = static_cast<wchar_t>(LowerChar(Wide));
  char Byte = 0;
  BOOL Substituted = FALSE;
  if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &Lower, 1, &Byte, 1, nullptr, &Substituted) != 1 || Substituted)
    return C;
  return static_cast<unsigned char>(Byte);
}

bool AnsiIsLetterOrDigit(unsigned char C) {
  const wchar_t Wide = AnsiByteChar(C);
  return Wide != 0 && IsLetterOrDigit(Wide);
}

}  // namespace zelk

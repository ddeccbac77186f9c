#pragma once
// The character tables of the matchers: identity and lower-case maps and the
// "not a letter or digit" tables, for the 256 codes of the locale's narrow code
// page ("ANSI") and the 65536 UTF-16 code units.
//
// ANSI: in a single-byte code page its own classes decide (AnsiLowerByte,
// AnsiIsLetterOrDigit); in a multi-byte one (UTF-8, GB18030, CP936) only A-Z
// fold and only ASCII letters and digits are word characters. Wide: Unicode
// simple case folding (FoldChar) and IsLetterOrDigit (platform/CharClass.h),
// the same on every machine. Code 0 is never a word character.
//
// The fold never joins a character outside ASCII to an ASCII one (KELVIN SIGN
// stays apart from k, LONG S from s), so the fold class of every ASCII letter
// is its two cases and ASCII text can be compared byte by byte in every
// encoding. WideFoldAlone marks the units that are the only member of their
// fold class (all CJK ideographs, digits, punctuation): such a character is
// compared exactly even without csoCaseSensitive.
//
// Threads: the tables are built once and then only read. CharTables() builds
// them on first use, thread-safely; InitCharTables() rebuilds them for the
// current locale and must run right after setlocale(LC_ALL, ""), before any
// search starts. Tables already handed out stay valid.

#include <cstdint>
#include <vector>

namespace zelk {

struct TCharTables {
  uint8_t AnsiExactMap[256];
  uint8_t AnsiFoldMap[256];
  uint8_t AnsiNonWord[256];
  char16_t WideExactMap[65536];
  char16_t WideFoldMap[65536];
  uint8_t WideNonWord[65536];
  uint8_t WideFoldAlone[65536];
  // The characters beyond the basic plane that share a fold class with
  // another (Deseret, Osage, Adlam...), in order.
  std::vector<char32_t> CasedBeyondBasic;
};

void InitCharTables();
const TCharTables& CharTables();

// One rule for a whole code point C (U+0000 to U+10FFFF), in content and in
// names: the fold (WideFoldMap in the basic plane, Unicode simple case
// folding beyond it), whether C is alone in its fold class, and whether C is
// a letter or digit (CJK ideographs of every plane are letters).
char32_t FoldCodePoint(const TCharTables& T, char32_t C);
bool FoldsAlone(const TCharTables& T, char32_t C);
bool IsWordCodePoint(const TCharTables& T, char32_t C);

}  // namespace zelk

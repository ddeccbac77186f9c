#pragma once
// Letter case and letters-or-digits, for the character tables of the matchers
// and the folding of names. Unicode: the same answers on every machine
// (ICU on POSIX, the system's invariant tables on Windows). ANSI: the narrow
// code page of text without a byte-order mark; only a single-byte code page
// has classes of its own beyond ASCII.
//
// Threads: every function may be called from any thread.

namespace zelk {

// The simple lower-case mapping of C (one character to one), C when it has none.
char32_t LowerChar(char32_t C);
// The simple case folding of C (one character to one), C when it has none.
char32_t FoldChar(char32_t C);
// The folding every case-insensitive matcher applies, to names and to content
// alike: FoldChar, except that a character beyond ASCII never folds onto an
// ASCII one (the Kelvin sign stays apart from "k", the long s from "s"), as
// ASCII text is compared byte by byte. Characters beyond the BMP fold too.
inline char32_t MatchFoldChar(char32_t C) {
  const char32_t Folded = FoldChar(C);
  return C >= 0x80 && Folded < 0x80 ? C : Folded;
}
// Whether C is a letter or a digit of any script.
bool IsLetterOrDigit(char32_t C);

// Whether the ANSI code page is a single-byte one: the locale's on POSIX
// (MB_CUR_MAX), the system's (GetACP) on Windows.
bool AnsiIsSingleByte();
// The byte C of a single-byte ANSI code page in lower case, and whether it is
// a letter or digit there (decided by the code page's own rules).
unsigned char AnsiLowerByte(unsigned char C);
bool AnsiIsLetterOrDigit(unsigned char C);

}  // namespace zelk

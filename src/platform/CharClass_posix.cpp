/*
 * On POSIX, the Unicode answers come from ICU's per-character functions. The ANSI answers come
 * from the C library under the current locale, so they follow setlocale.
 */
#include "CharClass.h"

#include <unicode/uchar.h>

#include <cctype>
#include <cstdlib>

namespace zelk {

char32_t LowerChar(char32_t C) { return static_cast<char32_t>(u_tolower(static_cast<UChar32>(C))); }

char32_t FoldChar(char32_t C) {
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(C), U_FOLD_CASE_DEFAULT));
}

bool IsLetterOrDigit(char32_t C) { return u_isalnum(static_cast<UChar32>(C)) != 0; }

// MB_CUR_MAX is the longest character of the locale's code page, in bytes; it is 1 only for a
// single-byte code page.
bool AnsiIsSingleByte() { return MB_CUR_MAX == 1; }

unsigned char AnsiLowerByte(unsigned char C) { return static_cast<unsigned char>(std::tolower(C)); }

bool AnsiIsLetterOrDigit(unsigned char C) { return std::isalnum(C) != 0; }

}  // namespace zelk

#pragma once
// Where a phrase occurs: every occurrence the content matchers accept, by
// byte offset, beside the yes-or-no answer of FileContainsPhrase. The same
// scanners decide (ContentScanners.h), so the case, whole-word and encoding
// rules are the same, and an occurrence straddling two blocks is found whole.
//
// Occurrences come in order of their first byte. Two may overlap ("aa" in
// "aaa" occurs at 0 and at 1); a consumer that marks them merges them.
//
// Cost: one forward pass in blocks, linear in text plus phrase, plus the list.
// Blocking; safe to call from any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "AbortTest.h"
#include "ContentCriteria.h"
#include "ContentSearch.h"

namespace zelk {

// How the text of a file is read.
enum class TTextEncoding {
  Plain,    // no mark: the locale's code page (UTF-8 rules in a UTF-8 locale, valid UTF-8 text), the phrase as typed
  Legacy,   // no mark, legacy text (the variants' LegacyCodePage), the legacy form
  Bytes,    // no mark, neither: the bytes as they are, the phrase as typed; shown in the locale's code page
  Utf8,     // EF BB BF
  Utf16LE,  // FF FE
  Utf16BE,  // FE FF
};

struct TOccurrence {
  uint64_t Offset;  // of the first byte
  uint64_t Length;  // in bytes
};

// Every occurrence in the text of Stream, read from its current position
// (offsets count from there), of the form of the phrase that Encoding takes,
// appended to Out until it holds MaxCount. Answers false when MaxCount or
// Abort cut the search short. Throws EReadError on a read error.
bool FindOccurrencesInStream(TInputStream& Stream, TTextEncoding Encoding, const TStringVariants& Variants,
                             TContentSearchOptions Options, size_t MaxCount, std::vector<TOccurrence>& Out,
                             const TAbortTest& Abort = {}, const TContentReadOptions& Read = {});

struct TFileOccurrences {
  TTextEncoding Encoding = TTextEncoding::Plain;
  uint64_t TextOffset = 0;         // bytes of the byte-order mark
  std::vector<TOccurrence> Items;  // offsets from the start of the file
  bool Complete = true;            // false when MaxCount or an abort stopped the search
  bool HasNul = false;             // no mark, and a NUL byte in the bytes read
};

// The occurrences in a regular file, its encoding chosen as FileContainsPhrase
// chooses it: a mark, else the one reading the file's content allows
// (TextReading.h: UTF-8, legacy text, the bytes as they are), decided on a
// first pass over the file. At most MaxBytes of the file are read (the rest
// is neither checked nor searched: Complete is false).
// Throws EFOpenError when the file cannot be opened, EReadError on a read
// error; anything but a regular file has no occurrences.
TFileOccurrences FindOccurrencesInFile(const std::string& FileName, const TStringVariants& Variants,
                                       TContentSearchOptions Options, size_t MaxCount = SIZE_MAX,
                                       uint64_t MaxBytes = UINT64_MAX, const TAbortTest& Abort = {},
                                       const TContentReadOptions& Read = {});

// The same for bytes in memory, read as a regular file holding them would be
// (the text of a document, a member of an archive). Offsets count from the
// first byte of Bytes. Never throws a stream error.
TFileOccurrences FindOccurrencesInBuffer(std::string_view Bytes, const TStringVariants& Variants,
                                         TContentSearchOptions Options, size_t MaxCount = SIZE_MAX,
                                         uint64_t MaxBytes = UINT64_MAX, const TAbortTest& Abort = {},
                                         const TContentReadOptions& Read = {});

}  // namespace zelk

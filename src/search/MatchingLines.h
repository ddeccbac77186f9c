#pragma once
// The lines of a file that hold the phrase, decoded from the file's own
// encoding (UTF-8, the legacy code page, UTF-16 in either byte order, the
// locale's code page) into UTF-8, with the places of the phrase in each line,
// as the content matchers find them (ContentOccurrences.h): the preview of a
// match and zelkfind --lines.
//
// A line ends at a line feed (a carriage return before it is dropped); an
// occurrence belongs to the line it begins on. Bytes that stand for no
// character become U+FFFD. Binary: a file without a byte-order mark that
// holds a NUL byte anywhere (in the part read) is binary, wherever its
// occurrences lie; its lines are never decoded. A line longer than the limit
// is cut, marked "…" where it was cut (Cut is set): shown from its start, or,
// when its first occurrence lies beyond the limit, from a little before that
// occurrence, so the line keeps its first hit.
//
// Cost: one pass to find the occurrences, one to count the lines up to the
// last of them (stopping there), and a read of each matching line. Blocking;
// safe to call from any thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AbortTest.h"
#include "ContentCriteria.h"
#include "ContentOccurrences.h"

namespace zelk {

struct TMatchingLine {
  uint64_t Number = 0;  // from 1
  std::string Text;     // UTF-8, without the line break
  // Where the phrase is in Text: [first byte, end) of UTF-8, in order, merged
  // where occurrences overlap.
  std::vector<std::pair<size_t, size_t>> Hits;
  bool Cut = false;  // the line was longer than the limit: Text shows part of it, "…" where it was cut
};

struct TMatchingLines {
  TTextEncoding Encoding = TTextEncoding::Plain;
  bool Binary = false;   // the phrase is there, but the file is no text
  bool Complete = true;  // false when MaxLines, MaxBytes or an abort cut the list short
  std::vector<TMatchingLine> Lines;
};

// The lines of FileName holding the phrase, at most MaxLines of them, from
// the first MaxBytes of the file; of a line longer than MaxLineBytes that
// many bytes are shown (the hits past the cut are dropped, the first is kept). Throws
// EFOpenError and EReadError as FindOccurrencesInFile does.
TMatchingLines FindMatchingLines(const std::string& FileName, const TStringVariants& Variants,
                                 TContentSearchOptions Options, size_t MaxLines = SIZE_MAX,
                                 uint64_t MaxBytes = UINT64_MAX, size_t MaxLineBytes = size_t{1} << 20,
                                 const TAbortTest& Abort = {}, const TContentReadOptions& Read = {});

// The same, handing each line to OnLine as it is decoded instead of keeping
// them (Result.Lines stays empty); OnLine answers false to stop (Complete is
// then false).
TMatchingLines ForEachMatchingLine(const std::string& FileName, const TStringVariants& Variants,
                                   TContentSearchOptions Options, const std::function<bool(TMatchingLine&)>& OnLine,
                                   uint64_t MaxBytes = UINT64_MAX, size_t MaxLineBytes = size_t{1} << 20,
                                   const TAbortTest& Abort = {}, const TContentReadOptions& Read = {});

// The same for bytes in memory, read as a regular file holding them would be
// (the text of a document, a member of an archive). Never throws a stream error.
TMatchingLines FindMatchingLinesInBuffer(std::string_view Bytes, const TStringVariants& Variants,
                                         TContentSearchOptions Options, size_t MaxLines = SIZE_MAX,
                                         uint64_t MaxBytes = UINT64_MAX, size_t MaxLineBytes = size_t{1} << 20,
                                         const TAbortTest& Abort = {}, const TContentReadOptions& Read = {});
TMatchingLines ForEachMatchingLineInBuffer(std::string_view Bytes, const TStringVariants& Variants,
                                           TContentSearchOptions Options,
                                           const std::function<bool(TMatchingLine&)>& OnLine,
                                           uint64_t MaxBytes = UINT64_MAX, size_t MaxLineBytes = size_t{1} << 20,
                                           const TAbortTest& Abort = {}, const TContentReadOptions& Read = {});

// Text of Encoding decoded into UTF-8 (U+FFFD for what stands for no
// character); legacy text is in LegacyCodePage.
std::string DecodeToUtf8(std::string_view Text, TTextEncoding Encoding, const std::string& LegacyCodePage);

}  // namespace zelk

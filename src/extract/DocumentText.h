#pragma once
// The text of one document as the format readers build it: paragraphs,
// cells, slides and pages each end their line; text that would pass the
// limit is dropped at a character boundary and Full() turns true, so that a
// reader can stop early.
//
// Threads: one object per thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "ExtractTypes.h"

namespace zelk {

class TDocumentText {
public:
  // At most MaxBytes of text, counting the byte-order mark the result gets.
  explicit TDocumentText(uint64_t MaxBytes);

  // Text of the current line (UTF-8), as it is.
  void Append(std::string_view Utf8);
  // Text whose runs of white space read as one space, with none at the start
  // of a line and none kept at its end (HTML and OpenDocument text).
  void AppendCollapsing(std::string_view Utf8);
  // A break inside a paragraph: always a new line.
  void LineBreak();
  // The end of a paragraph, cell, slide or page: a new line unless the
  // current one is empty.
  void EndBlock();

  bool Full() const { return FFull; }
  const std::string& Text() const { return FText; }

  // The document's own text as a result: Ok, or TooLarge when text was
  // dropped; one part, the text behind a UTF-8 byte-order mark.
  TExtractResult Result() &&;

private:
  void Put(std::string_view Utf8);

  std::string FText;
  uint64_t FMaxText;
  bool FFull = false;
  bool FPendingSpace = false;
};

// A result without text: Unreadable or TooLarge with the reason.
TExtractResult FailedResult(TExtractStatus Status, std::string Why);

}  // namespace zelk

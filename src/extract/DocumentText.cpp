/*
 * Collects one document's text under a byte budget and hands it out as a single part behind a
 * UTF-8 byte-order mark. Readers feed it through Append and AppendCollapsing, and end lines with
 * LineBreak and EndBlock. All writes go through Put, which stops for good at the first text that
 * does not fit. Result() is the last call: it moves the text out and reports TooLarge if anything
 * was dropped.
 */
#include "DocumentText.h"

#include <utility>

namespace zelk {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool IsSpace(char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\f'; }
bool IsContinuationByte(char C) { return (static_cast<unsigned char>(C) & 0xC0) == 0x80; }

}  // namespace

// The mark's three bytes come out of the budget up front, so MaxBytes of 3 or less leaves room for
// no text at all.
TDocumentText::TDocumentText(uint64_t MaxBytes)
    : FMaxText(MaxBytes > ByteOrderMark.size() ? MaxBytes - ByteOrderMark.size() : 0) {}

// FText never grows past FMaxText. Once FFull is set, every later call is a no-op.
void TDocumentText::Put(std::string_view Utf8) {
  if (FFull) return;
  const uint64_t Room = FMaxText - FText.size();
  if (Utf8.size() <= Room) {
    FText += Utf8;
    return;
  }
  // Cut before the character that would not fit whole.
  size_t Keep = static_cast<size_t>(Room);
  while (Keep > 0 && IsContinuationByte(Utf8[Keep])) --Keep;
  FText += Utf8.substr(0, Keep);
  FFull = true;
}

void TDocumentText::Append(std::string_view Utf8) {
  if (Utf8.empty()) return;
  // A space owed by an earlier AppendCollapsing is written only in front of real text, so a space
  // is never left at the end of a line.
  if (FPendingSpace) {
    FPendingSpace = false;
    Put(" ");
  }
  Put(Utf8);
}

void TDocumentText::AppendCollapsing(std::string_view Utf8) {
  size_t I = 0;
  while (I < Utf8.size()) {
    if (IsSpace(Utf8[I])) {
      while (I < Utf8.size() && IsSpace(Utf8[I])) ++I;
      // A run at the start of a line, or right after a space, owes nothing. The owed space can
      // carry across calls, so "a " then "b" reads "a b".
      if (!FText.empty() && FText.back() != '\n' && FText.back() != ' ') FPendingSpace = true;
      continue;
    }
    size_t End = I;
    while (End < Utf8.size() && !IsSpace(Utf8[End])) ++End;
    Append(Utf8.substr(I, End - I));
    I = End;
  }
}

void TDocumentText::LineBreak() {
  FPendingSpace = false;
  Put("\n");
}

void TDocumentText::EndBlock() {
  FPendingSpace = false;
  if (!FText.empty() && FText.back() != '\n') Put("\n");
}

TExtractResult TDocumentText::Result() && {
  TExtractResult Result;
  if (FFull) {
    Result.Status = TExtractStatus::TooLarge;
    Result.Why = "text over the limit of " + std::to_string(FMaxText + ByteOrderMark.size()) + " bytes";
  }
  TExtractedPart Part;
  Part.Bytes.reserve(ByteOrderMark.size() + FText.size());
  Part.Bytes += ByteOrderMark;
  Part.Bytes += FText;
  FText.clear();
  Result.Parts.push_back(std::move(Part));
  return Result;
}

TExtractResult FailedResult(TExtractStatus Status, std::string Why) {
  TExtractResult Result;
  Result.Status = Status;
  Result.Why = std::move(Why);
  return Result;
}

}  // namespace zelk

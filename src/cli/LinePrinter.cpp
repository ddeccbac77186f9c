/*
 * Prints each matching line of a file, a buffer or the extracted parts of a document through the
 * shared output writer. Print takes the document path when a source is set and the name is a
 * document kind, and falls back to the plain file when the source answers that it is not a
 * document. Every path ends in WriteLines, which builds each line in the reused FText.
 */
#include "LinePrinter.h"

#include <cstdio>
#include <exception>

#include "platform/ConsoleText.h"
#include "search/MatchingLines.h"

namespace zelk::cli {
namespace {

// Writes each matching line as "Shown:LINE:TEXT" through Out; the answer of
// the matching-lines walk tells whether the text was binary.
template <class TWalk>
bool WriteLines(TOutputWriter& Out, std::string& Text, const std::string& Shown, const TWalk& Walk) {
  bool Written = true;
  // Each line is built and written at once, and the lambda hands the write's success back to the
  // walk.
  const auto PrintLine = [&](const TMatchingLine& Line) {
    Text.clear();
    Text += Shown;
    Text += ':';
    Text += std::to_string(Line.Number);
    Text += ':';
    Text += Line.Text;
    Text += '\n';
    Written = Out.Write(Text);
    return Written;
  };
  // The binary notice is written after the walk, so its result replaces whatever the line writes
  // left in Written.
  if (Walk(PrintLine).Binary) {
    Text = "Binary file " + Shown + " matches\n";
    Written = Out.Write(Text);
  }
  return Written;
}

}  // namespace

bool TLinePrinter::PrintFile(const std::string& Path) {
  try {
    return WriteLines(FOut, FText, Path,
                      [&](const auto& OnLine) { return ForEachMatchingLine(Path, FVariants, FOptions, OnLine); });
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "zelkfind: %s\n", Error.what());
  }
  // A file that cannot be read is reported but does not count as a write failure, so the search
  // goes on.
  return true;
}

bool TLinePrinter::PrintBuffer(const std::string& Shown, const std::string& Bytes) {
  return WriteLines(FOut, FText, Shown, [&](const auto& OnLine) {
    return ForEachMatchingLineInBuffer(Bytes, FVariants, FOptions, OnLine);
  });
}

bool TLinePrinter::PrintDocument(const std::string& Path, bool& Handled) {
  Handled = true;
  TExtractResult Result;
  try {
    Result = FDocuments->Extract(Path, {});
  } catch (const std::exception& Error) {
    Result.Status = TExtractStatus::Unreadable;
    Result.Why = Error.what();
  }
  switch (Result.Status) {
    case TExtractStatus::NotADocument: Handled = false; return true;
    case TExtractStatus::Unreadable:
      WriteText(stderr, "zelkfind: cannot read " + Path + ": " + Result.Why + "\n");
      return true;
    case TExtractStatus::Ok:
    case TExtractStatus::TooLarge: break;
  }
  // TooLarge still prints the parts that Result holds.
  for (const TExtractedPart& Part : Result.Parts) {
    std::string Shown = Path;
    for (const std::string& Member : Part.Members) Shown += "{" + Member + "}";
    if (!PrintBuffer(Shown, Part.Bytes)) return false;
  }
  return true;
}

bool TLinePrinter::Print(const std::string& Path) {
  if (FDocuments && DocumentKindOf(Path) != TDocumentKind::None) {
    bool Handled = false;
    const bool Written = PrintDocument(Path, Handled);
    if (Handled) return Written;
  }
  return PrintFile(Path);
}

}  // namespace zelk::cli

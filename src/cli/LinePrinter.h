#pragma once
// zelkfind --lines: for each matched file, each line that holds the phrase,
// as "path:line:text" (the line number from 1), in UTF-8 whatever the file's
// encoding, as the engine's matchers find the phrase (search/MatchingLines.h).
// A binary file is reported as "Binary file PATH matches"; a file that can no
// longer be read gets a warning on standard error and no lines.
//
// With a document source (zelkfind --documents), a file whose name is a
// document kind is shown in the text the source gives: the document's own
// text as "PATH:LINE:TEXT", a member of an archive as "PATH{MEMBER}:LINE:TEXT"
// (nested members one after the other: "PATH{a.zip}{b.docx}:..."), each part
// read as a file with its bytes would be. A document that cannot be read gets
// a warning on standard error and no lines.

#include <memory>
#include <string>

#include "OutputWriter.h"
#include "documents/DocumentSource.h"
#include "search/ContentCriteria.h"

namespace zelk::cli {

class TLinePrinter {
public:
  TLinePrinter(TOutputWriter& Out, TStringVariants Variants, TContentSearchOptions Options)
      : FOut(Out), FVariants(std::move(Variants)), FOptions(Options) {}

  // Where the text of documents comes from; none: every file as it is.
  void SetDocumentSource(std::unique_ptr<TDocumentSource> Source) { FDocuments = std::move(Source); }

  // False once writing failed.
  bool Print(const std::string& Path);

private:
  // The lines of Bytes, read as a file with those bytes, under the name Shown.
  bool PrintBuffer(const std::string& Shown, const std::string& Bytes);
  bool PrintFile(const std::string& Path);
  // False once writing failed; Handled false when Path is no document.
  bool PrintDocument(const std::string& Path, bool& Handled);

  TOutputWriter& FOut;
  TStringVariants FVariants;
  TContentSearchOptions FOptions;
  std::unique_ptr<TDocumentSource> FDocuments;
  std::string FText;
};

}  // namespace zelk::cli

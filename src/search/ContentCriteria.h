#pragma once
// Content criteria: the phrase a file must contain, in the encodings the
// files may use, and the search options.

#include <cstdint>
#include <string>

#include "AbortTest.h"
#include "ContentReadOptions.h"
#include "Persistent.h"
#include "platform/CodePage.h"

namespace zelk {

// Stored bit values of the options byte.
enum TContentSearchOption : uint8_t { csoCaseSensitive = 1, csoWholeWord = 2 };
using TContentSearchOptions = uint8_t;

// The phrase in every form a file may hold it.
struct TStringVariants {
  std::string Ansi;     // the phrase as typed (locale code page): files without a byte-order mark
  std::u16string Wide;  // UTF-16: files with a UTF-16 mark
  std::string Utf8;     // UTF-8: files with a UTF-8 mark
  // The phrase in LegacyCodePage: files without a mark are also searched for
  // it. Empty when the legacy search is off, when the phrase cannot be
  // written in that code page, or when it equals Ansi.
  std::string Legacy;
  // The code page of legacy text files (an iconv name) the variants were
  // prepared for; the matchers read legacy text in it. Empty: no file is
  // read as legacy text.
  std::string LegacyCodePage = DefaultLegacyCodePage();
};

// The variants of Phrase, with legacy text in LegacyCodePage (by default
// DefaultLegacyCodePage(), platform/CodePage.h: "GB18030" on POSIX, the ANSI
// code page on Windows; empty turns the legacy search off).
TStringVariants PrepareVariants(const std::string& Phrase, const std::string& LegacyCodePage = DefaultLegacyCodePage());

class TContentCriteria : public TCustomCriteria {
public:
  const std::string& Phrase() const { return FPhrase; }
  // Rebuilds Variants when the text changes.
  void SetPhrase(const std::string& Value);
  TContentSearchOptions Options() const { return FOptions; }
  void SetOptions(TContentSearchOptions Value) { FOptions = Value; }
  const TStringVariants& Variants() const { return FVariants; }
  // The code page of legacy text files (see PrepareVariants); rebuilds
  // Variants when it changes.
  const std::string& LegacyCodePage() const { return FVariants.LegacyCodePage; }
  void SetLegacyCodePage(const std::string& Value);
  // How files are read (ContentReadOptions.h).
  const TContentReadOptions& ReadOptions() const { return FReadOptions; }
  void SetReadOptions(const TContentReadOptions& Value) { FReadOptions = Value; }

  // True when the phrase is empty (no file is opened) or the file FileName
  // contains it. Every failure (missing, unreadable, not a regular file) and
  // an abort answer false.
  bool Matches(const std::string& FileName, const TAbortTest& Abort = {}) const;
  // The same for the entry Name of the open folder FolderFd (KnownRegular:
  // see FileContainsPhraseAt).
  bool MatchesAt(int FolderFd, const std::string& Name, const TAbortTest& Abort = {}, bool KnownRegular = false) const;

  // Assign copies the phrase, the options and the configuration (legacy code
  // page, read options); Clear empties the phrase and the options and keeps
  // the configuration.
  void Assign(const TPersistent* Source) override;
  void Clear() override;
  const char* ClassName() const override { return "TContentCriteria"; }

private:
  std::string FPhrase;
  TContentSearchOptions FOptions = 0;
  TStringVariants FVariants;
  TContentReadOptions FReadOptions;
};

}  // namespace zelk

/*
 * Keeps a content criterion's phrase together with its forms in every encoding, rebuilding them
 * through PrepareVariants whenever the phrase or the legacy code page changes. Matches and
 * MatchesAt hand those forms, the options and the read options to the content search and turn any
 * exception into no match.
 */
#include "ContentCriteria.h"

#include "ContentSearch.h"

namespace zelk {

TStringVariants PrepareVariants(const std::string& Phrase, const std::string& LegacyCodePage) {
  TStringVariants V;
  V.Ansi = Phrase;
  V.Wide = AnsiToWide(Phrase);
  V.Utf8 = WideToUtf8(V.Wide);
  V.LegacyCodePage = LegacyCodePage;
  // Legacy stays empty for an empty phrase, an empty code page, a failed conversion, or a
  // conversion whose bytes equal the typed phrase, so no file is searched twice for the same
  // bytes.
  if (!Phrase.empty() && !LegacyCodePage.empty()) {
    if (std::optional<std::string> Converted = ConvertCodePage(Phrase, LocaleCodePage(), LegacyCodePage);
        Converted && *Converted != Phrase)
      V.Legacy = std::move(*Converted);
  }
  return V;
}

void TContentCriteria::SetPhrase(const std::string& Value) {
  if (Value == FPhrase) return;
  FPhrase = Value;
  // The phrase changes, the code page stays.
  FVariants = PrepareVariants(FPhrase, FVariants.LegacyCodePage);
}

void TContentCriteria::SetLegacyCodePage(const std::string& Value) {
  if (Value == FVariants.LegacyCodePage) return;
  FVariants = PrepareVariants(FPhrase, Value);
}

bool TContentCriteria::Matches(const std::string& FileName, const TAbortTest& Abort) const {
  if (FPhrase.empty()) return true;
  try {
    return FileContainsPhrase(FileName, FVariants, FOptions, Abort, FReadOptions);
  } catch (const std::exception&) {
    return false;
  }
}

bool TContentCriteria::MatchesAt(int FolderFd, const std::string& Name, const TAbortTest& Abort,
                                 bool KnownRegular) const {
  if (FPhrase.empty()) return true;
  try {
    return FileContainsPhraseAt(FolderFd, Name, FVariants, FOptions, Abort, KnownRegular, FReadOptions);
  } catch (const std::exception&) {
    return false;
  }
}

void TContentCriteria::Assign(const TPersistent* Source) {
  const auto* Other = dynamic_cast<const TContentCriteria*>(Source);
  if (Other == nullptr) AssignError(Source);
  // With the code page set first, a changed phrase is then built straight for the new code page.
  SetLegacyCodePage(Other->LegacyCodePage());
  SetPhrase(Other->FPhrase);
  FOptions = Other->FOptions;
  FReadOptions = Other->FReadOptions;
}

void TContentCriteria::Clear() {
  // Only the phrase and options go; the legacy code page and read options stay.
  SetPhrase({});
  FOptions = 0;
}

}  // namespace zelk

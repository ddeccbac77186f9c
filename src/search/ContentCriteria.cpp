#include "ContentCriteria.h"

#include <mutex>

#include "ContentSearch.h"
#include "platform/CodePage.h"

namespace zelk {
namespace {

std::mutex GLegacyLock;
std::string& LegacyCodePageSetting() {
  static std::string Setting = DefaultLegacyCodePage();
  return Setting;
}

}  // namespace

std::string LegacyCodePage() {
  std::lock_guard Guard(GLegacyLock);
  return LegacyCodePageSetting();
}

void SetLegacyCodePage(const std::string& CodePage) {
  std::lock_guard Guard(GLegacyLock);
  LegacyCodePageSetting() = CodePage;
}

TStringVariants PrepareVariants(const std::string& Phrase) {
  TStringVariants V;
  V.Ansi = Phrase;
  V.Wide = AnsiToWide(Phrase);
  V.Utf8 = WideToUtf8(V.Wide);
  const std::string Legacy = LegacyCodePage();
  if (!Phrase.empty() && !Legacy.empty()) {
    if (std::optional<std::string> Converted = ConvertCodePage(Phrase, LocaleCodePage(), Legacy);
        Converted && *Converted != Phrase)
      V.Legacy = std::move(*Converted);
  }
  return V;
}

void TContentCriteria::SetPhrase(const std::string& Value) {
  if (Value == FPhrase) return;
  FPhrase = Value;
  FVariants = PrepareVariants(FPhrase);
}

bool TContentCriteria::Matches(const std::string& FileName, const TAbortTest& Abort) const {
  if (FPhrase.empty()) return true;
  try {
    return FileContainsPhrase(FileName, FVariants, FOptions, Abort);
  } catch (const std::exception&) {
    return false;
  }
}

bool TContentCriteria::MatchesAt(int FolderFd, const std::string& Name, const TAbortTest& Abort,
                                 bool KnownRegular) const {
  if (FPhrase.empty()) return true;
  try {
    return FileContainsPhraseAt(FolderFd, Name, FVariants, FOptions, Abort, KnownRegular);
  } catch (const std::exception&) {
    return false;
  }
}

void TContentCriteria::Assign(const TPersistent* Source) {
  const auto* Other = dynamic_cast<const TContentCriteria*>(Source);
  if (Other == nullptr) AssignError(Source);
  SetPhrase(Other->FPhrase);
  FOptions = Other->FOptions;
}

void TContentCriteria::Clear() {
  SetPhrase({});
  FOptions = 0;
}

}  // namespace zelk

#include "ContentSearch.h"

namespace zelk {
// Matchers: being written.
size_t TMemoryInputStream::Read(void*, size_t) { throw EReadError("not yet"); }
size_t TFdInputStream::Read(void*, size_t) { throw EReadError("not yet"); }
void SetContentBlockSize(size_t) {}
size_t ContentBlockSize() { return DefaultContentBlockSize; }
char16_t Utf8CharToWide(const char*, size_t) { return 0; }
bool FileContainsPhrase(const std::string&, const TStringVariants&, TContentSearchOptions, const TAbortTest&) {
  throw EFOpenError("not yet");
}
bool FileContainsPhraseAt(int, const std::string&, const TStringVariants&, TContentSearchOptions,
                          const TAbortTest&) {
  throw EFOpenError("not yet");
}
}  // namespace zelk

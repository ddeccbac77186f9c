#pragma once
// Searching a file's content for a phrase.
//
// FileContainsPhrase reads each file in ONE encoding (TextReading.h): FF FE
// is UTF-16 little-endian and FE FF big-endian (searched for Wide), EF BB BF
// is UTF-8 (searched for Utf8); a file without a mark is UTF-8 text when all
// of it is valid UTF-8 (the phrase as typed, with the UTF-8 rules; Utf8 in a
// locale of another code page), else legacy text when all of it is text in
// the variants' legacy code page (searched for Legacy, or an ASCII phrase as typed),
// else its bytes as they are (Ansi, byte by byte). A match counts only in
// the reading the whole file allows (see ContentSearch.cpp). A mark is never
// searched.
// Only regular files are read (platform/ContentFile.h): the name is examined
// first and anything else is never opened; on POSIX the file is opened with
// O_NONBLOCK, O_NOCTTY and O_CLOEXEC and checked again with fstat, so a FIFO,
// a device or a blocking pseudo file answers false at once.
//
// The matchers find every occurrence, also one that starts inside a partial
// one and one that straddles two blocks, and stop at the first accepted one.
// Occurrences start and end on characters of the text's encoding (UTF-8,
// UTF-16 units or pairs, the legacy code page's one-, two- and four-byte
// characters). Case folding is the same in every encoding: Unicode simple case
// folding of whole characters (FoldCodePoint), so é finds É and 𐐀 finds 𐐨
// in UTF-8 as in UTF-16; legacy text folds its single-byte ASCII letters and
// its multi-byte characters as the characters they stand for, never byte by
// byte; the bytes reading folds through AnsiFoldMap; csoCaseSensitive
// compares exactly. Whole word (csoWholeWord): the character before and the
// one after the occurrence, decoded, must not be letters or digits of any
// plane (start and end of the file count as boundaries); CJK ideographs are
// letters everywhere.
//
// Cost: one forward pass in blocks with a skip-ahead scan (memchr for a rare
// byte of the phrase, then a check), time linear in text plus phrase whatever
// the phrase (ContentScanners.h), beside the check of the reading (SIMD over
// ASCII); a file without a mark whose reading a late byte disproves is
// searched again from its start in the next reading (at most three passes).
// No buffer is allocated per block or per file: a file is read window by
// window into a buffer its thread keeps and checked and searched there (a
// file that fits in one window costs one read, whatever the passes). Files
// are read, never mapped: a mapping's page faults cost more than the copy
// into a kept buffer, for small and large files alike (bench/content). The
// abort test is asked before each block, so a stop takes effect within one
// block. Block and window sizes come with each call (TContentReadOptions).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "AbortTest.h"
#include "ContentCriteria.h"
#include "ContentReadOptions.h"
#include "platform/ContentFile.h"

namespace zelk {

class EStreamError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
class EFOpenError : public EStreamError {
public:
  using EStreamError::EStreamError;
};
class EReadError : public EStreamError {
public:
  using EStreamError::EStreamError;
};

// The bytes the matchers read. Read answers 0 at the end and throws
// EReadError on failure.
class TInputStream {
public:
  virtual ~TInputStream() = default;
  virtual size_t Read(void* Buffer, size_t Count) = 0;
};

class TMemoryInputStream final : public TInputStream {
public:
  explicit TMemoryInputStream(std::string_view Data) : FData(Data) {}
  size_t Read(void* Buffer, size_t Count) override;

private:
  std::string_view FData;
  size_t FPos = 0;
};

// Reads an open content file (not owned) from its current position.
class TFileInputStream final : public TInputStream {
public:
  explicit TFileInputStream(TContentFile& File) : FFile(File) {}
  size_t Read(void* Buffer, size_t Count) override;

private:
  TContentFile& FFile;
};

// The first UTF-16 unit of the UTF-8 character in Bytes, or 0 when there are
// no bytes; an invalid or incomplete sequence gives U+FFFD (not a letter or digit).
char16_t Utf8CharToWide(const char* Bytes, size_t Count);

// Raise EFOpenError when the file cannot be opened, EReadError on a read error;
// answer false for anything that is not a regular file, and on abort. Read:
// the block size and read window (ContentReadOptions.h).
bool FileContainsPhrase(const std::string& FileName, const TStringVariants& Variants, TContentSearchOptions Options,
                        const TAbortTest& Abort = {}, const TContentReadOptions& Read = {});
// KnownRegular: the folder's listing says Name is a regular file, so it is
// opened without asking its type first (the open does not follow a link and
// the type is checked again on the open file).
bool FileContainsPhraseAt(int FolderFd, const std::string& Name, const TStringVariants& Variants,
                          TContentSearchOptions Options, const TAbortTest& Abort = {}, bool KnownRegular = false,
                          const TContentReadOptions& Read = {});

// The same for bytes in memory, read as a regular file holding them would be
// (the text of a document, a member of an archive): the same choice of
// encoding, the same rules. Never throws a stream error.
bool BufferContainsPhrase(std::string_view Bytes, const TStringVariants& Variants, TContentSearchOptions Options,
                          const TAbortTest& Abort = {}, const TContentReadOptions& Read = {});

// The matchers, on a stream positioned at the first byte to search, read in
// blocks of Read.BlockSize. An empty phrase is found at once.
bool SearchAnsiStream(TInputStream& Stream, std::string_view Phrase, TContentSearchOptions Options,
                      const TAbortTest& Abort = {}, const TContentReadOptions& Read = {});
bool SearchWideStream(TInputStream& Stream, std::u16string_view Phrase, bool Swap, TContentSearchOptions Options,
                      const TAbortTest& Abort = {}, const TContentReadOptions& Read = {});
bool SearchUtf8Stream(TInputStream& Stream, std::string_view Phrase, TContentSearchOptions Options,
                      const TAbortTest& Abort = {}, const TContentReadOptions& Read = {});
// Text in the legacy code page CodePage (LegacyText.h), Phrase in its Legacy form.
bool SearchLegacyStream(TInputStream& Stream, std::string_view Phrase, const std::string& CodePage,
                        TContentSearchOptions Options, const TAbortTest& Abort = {},
                        const TContentReadOptions& Read = {});

}  // namespace zelk

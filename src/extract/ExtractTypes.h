#pragma once
// What reading a document gives: its searchable text, in parts. Shared by
// the extractor program (which links the format libraries) and the search
// (which never does: it asks the extractor).
//
// A part is either the document's own text or one member of an archive. Its
// Bytes are searched as a file with those bytes would be (the search reads
// each file in one encoding, chosen from its content): text taken out of a
// document format is UTF-8 behind a UTF-8 byte-order mark, with a line break
// after each paragraph, table cell, slide and page; a plain member of an
// archive is its own bytes, so the same choice of encoding applies to it as
// to a file on disk.
//
// Threads: plain values; DocumentKindOf is a pure function.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

// The limits one document is read under.
struct TExtractLimits {
  uint64_t MaxText = uint64_t{64} << 20;        // bytes of all parts of one document together
  uint64_t MaxMemberSize = uint64_t{256} << 20;  // unpacked bytes of one archive member
  unsigned MaxDepth = 3;                         // archives and documents nested inside archives
};

struct TExtractedPart {
  // Where the text lies: empty for the document's own text, else the member
  // names from the outermost archive inwards (UTF-8; a zip name without the
  // UTF-8 flag is read as code page 936).
  std::vector<std::string> Members;
  std::string Bytes;

  bool operator==(const TExtractedPart&) const = default;
};

enum class TExtractStatus : uint8_t {
  Ok,            // every part read
  NotADocument,  // no format this reader knows: search the file as it is
  Unreadable,    // damaged, encrypted or refused; Why says which
  TooLarge,      // a limit was reached: Parts hold what was read before it
};

struct TExtractResult {
  TExtractStatus Status = TExtractStatus::Ok;
  std::string Why;  // for people, when Status is not Ok: "加密的 PDF", "damaged zip archive"
  std::vector<TExtractedPart> Parts;

  bool operator==(const TExtractResult&) const = default;
};

enum class TDocumentKind : uint8_t {
  None,           // a plain file
  Pdf,            // .pdf
  OfficeOpenXml,  // .docx .docm .xlsx .xlsm .pptx .pptm
  OpenDocument,   // .odt .ods .odp
  Epub,           // .epub
  Archive,        // .zip .tar .tgz .tar.gz .tbz2 .tar.bz2 .txz .tar.xz .tzst .tar.zst .7z .gz .bz2 .xz .zst
};

// The kind a file's name gives it (the extension, any letter case).
TDocumentKind DocumentKindOf(std::string_view Name);
// Whether Name ends in Suffix, ASCII letters in any case (Suffix in lower case).
bool EndsWithNoCase(std::string_view Name, std::string_view Suffix);

}  // namespace zelk

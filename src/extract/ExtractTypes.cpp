/*
 * Tells a file's document kind from its name. DocumentKindOf tries each suffix of the table in
 * order and answers the kind of the first one that EndsWithNoCase finds at the end of the name, or
 * None when none does.
 */
#include "ExtractTypes.h"

#include <array>
#include <utility>

namespace zelk {
namespace {

// Longer suffixes first where one ends another (".tar.gz" before ".gz").
constexpr std::array<std::pair<std::string_view, TDocumentKind>, 26> Suffixes{{
    {".pdf", TDocumentKind::Pdf},
    {".docx", TDocumentKind::OfficeOpenXml},
    {".docm", TDocumentKind::OfficeOpenXml},
    {".xlsx", TDocumentKind::OfficeOpenXml},
    {".xlsm", TDocumentKind::OfficeOpenXml},
    {".pptx", TDocumentKind::OfficeOpenXml},
    {".pptm", TDocumentKind::OfficeOpenXml},
    {".odt", TDocumentKind::OpenDocument},
    {".ods", TDocumentKind::OpenDocument},
    {".odp", TDocumentKind::OpenDocument},
    {".epub", TDocumentKind::Epub},
    {".zip", TDocumentKind::Archive},
    {".tar", TDocumentKind::Archive},
    {".tgz", TDocumentKind::Archive},
    {".tar.gz", TDocumentKind::Archive},
    {".tbz2", TDocumentKind::Archive},
    {".tar.bz2", TDocumentKind::Archive},
    {".txz", TDocumentKind::Archive},
    {".tar.xz", TDocumentKind::Archive},
    {".tzst", TDocumentKind::Archive},
    {".tar.zst", TDocumentKind::Archive},
    {".7z", TDocumentKind::Archive},
    {".gz", TDocumentKind::Archive},
    {".bz2", TDocumentKind::Archive},
    {".xz", TDocumentKind::Archive},
    {".zst", TDocumentKind::Archive},
}};

}  // namespace

bool EndsWithNoCase(std::string_view Name, std::string_view Suffix) {
  if (Name.size() < Suffix.size()) return false;
  const std::string_view Tail = Name.substr(Name.size() - Suffix.size());
  for (size_t I = 0; I < Suffix.size(); ++I) {
    char C = Tail[I];
    // Only the name's ASCII letters are folded to lower case, so a suffix must be written in lower
    // case: "REPORT.PDF" matches ".pdf", but no name could ever match ".PDF".
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    if (C != Suffix[I]) return false;
  }
  return true;
}

TDocumentKind DocumentKindOf(std::string_view Name) {
  // The first match in table order wins, so "a.tar.gz" is answered by ".tar.gz", which comes
  // before ".gz".
  for (const auto& [Suffix, Kind] : Suffixes)
    if (EndsWithNoCase(Name, Suffix)) return Kind;
  return TDocumentKind::None;
}

}  // namespace zelk

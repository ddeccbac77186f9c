// OpenDocument text, spreadsheets and presentations: content.xml holds the
// body of all three.
#include "ContainerText.h"
#include "DocumentReaders.h"
#include "XmlText.h"

namespace zelk {
namespace {

TXmlRole OpenDocumentRole(std::string_view Name) {
  if (Name == "p" || Name == "h") return TXmlRole::TextBlock;  // text:p, text:h
  if (Name == "table-cell" || Name == "covered-table-cell" || Name == "page") return TXmlRole::Block;
  if (Name == "s") return TXmlRole::Spaces;
  if (Name == "tab") return TXmlRole::Tab;
  if (Name == "line-break") return TXmlRole::LineBreak;
  // Deleted text kept for change tracking, comments, speaker notes, and the
  // styles and scripts ahead of the body.
  for (const char* Skipped :
       {"tracked-changes", "annotation", "notes", "automatic-styles", "font-face-decls", "scripts", "forms"})
    if (Name == Skipped) return TXmlRole::Skip;
  return TXmlRole::Inline;
}

constexpr TXmlTextRules OpenDocumentRules{OpenDocumentRole, true, false};

bool ReadContent(std::string& Bytes, TDocumentText& Out, std::string& Why) {
  pugi::xml_document Document;
  if (!ParseXml(Bytes, Document, Why)) return false;
  AppendXmlText(Document, OpenDocumentRules, Out);
  return true;
}

}  // namespace

TExtractResult ReadOpenDocument(TZipContainer& Zip, const TExtractLimits& Limits) {
  return ReadMembersInOrder(Zip, {"content.xml"}, ReadContent, Limits, TMissingMembers::Refuse);
}

}  // namespace zelk

// Office Open XML: WordprocessingML, SpreadsheetML and PresentationML share
// the names that matter here (p, t, br, tc), so one set of rules serves all.
#include <charconv>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "ContainerText.h"
#include "DocumentReaders.h"
#include "XmlText.h"

namespace zelk {
namespace {

enum class TOfficeKind : uint8_t { Word, Sheets, Slides };

TXmlRole OfficeRole(std::string_view Name) {
  if (Name == "p") return TXmlRole::Block;  // w:p, a:p
  if (Name == "t") return TXmlRole::Text;   // w:t, a:t, the t of a shared string
  if (Name == "tab") return TXmlRole::Tab;  // in a run (tab stops sit in the skipped pPr)
  if (Name == "br" || Name == "cr") return TXmlRole::LineBreak;
  if (Name == "tc") return TXmlRole::Block;  // a table cell
  // Properties, field codes, deleted and moved-away text, phonetic guides,
  // and the second copy of a text box kept for older readers.
  for (const char* Skipped : {"pPr", "rPr", "sectPr", "tblPr", "trPr", "tcPr", "endParaRPr", "instrText", "delText",
                              "delInstrText", "moveFrom", "rPh", "Fallback"})
    if (Name == Skipped) return TXmlRole::Skip;
  return TXmlRole::Inline;
}

constexpr TXmlTextRules OfficeRules{OfficeRole, false, false};

bool ReadOfficeXml(std::string& Bytes, TDocumentText& Out, std::string& Why) {
  pugi::xml_document Document;
  if (!ParseXml(Bytes, Document, Why)) return false;
  AppendXmlText(Document, OfficeRules, Out);
  return true;
}

// The text of each shared string (a workbook's xl/sharedStrings.xml), by
// index. Whole, whatever the limit of the document's text: a string cut
// short would show words a cell does not hold. Their size is bounded by the
// member's.
bool ReadSharedStrings(std::string& Bytes, std::vector<std::string>& Strings, std::string& Why) {
  pugi::xml_document Document;
  if (!ParseXml(Bytes, Document, Why)) return false;
  ForEachChildNamed(Document.document_element(), "si", [&](pugi::xml_node Item) {
    TDocumentText Text(std::numeric_limits<uint64_t>::max());
    AppendXmlText(Item, OfficeRules, Text);
    Strings.push_back(Text.Text());
  });
  return true;
}

// A worksheet: a line per cell that holds something, row by row.
bool ReadWorksheet(std::string& Bytes, const std::vector<std::string>& SharedStrings, TDocumentText& Out,
                   std::string& Why) {
  pugi::xml_document Document;
  if (!ParseXml(Bytes, Document, Why)) return false;
  const pugi::xml_node SheetData = ChildNamed(Document.document_element(), "sheetData");
  ForEachChildNamed(SheetData, "row", [&](pugi::xml_node Row) {
    ForEachChildNamed(Row, "c", [&](pugi::xml_node Cell) {
      if (Out.Full()) return;
      const std::string_view Type = AttributeNamed(Cell, "t");
      if (Type == "inlineStr") {
        AppendXmlText(ChildNamed(Cell, "is"), OfficeRules, Out);
      } else if (const char* Value = ChildNamed(Cell, "v").child_value(); Type == "s") {
        size_t Index = 0;
        const char* End = Value + std::strlen(Value);
        if (std::from_chars(Value, End, Index).ec == std::errc{} && Index < SharedStrings.size())
          Out.Append(SharedStrings[Index]);
      } else {
        Out.Append(Value);  // a number, a formula's text or a truth value, as stored
      }
      Out.EndBlock();
    });
  });
  return true;
}

// The package's main part, named by its relationships (_rels/.rels).
std::string MainPart(std::string& Relationships) {
  pugi::xml_document Document;
  std::string Why;
  if (!ParseXml(Relationships, Document, Why)) return {};
  std::string Main;
  ForEachChildNamed(Document.document_element(), "Relationship", [&](pugi::xml_node Relationship) {
    if (!Main.empty() || !AttributeNamed(Relationship, "Type").ends_with("/officeDocument")) return;
    std::string_view Target = AttributeNamed(Relationship, "Target");
    while (Target.starts_with('/')) Target.remove_prefix(1);
    Main = Target;
  });
  return Main;
}

TOfficeKind KindOf(std::string_view MainPart, std::string_view Name) {
  if (MainPart.starts_with("xl/")) return TOfficeKind::Sheets;
  if (MainPart.starts_with("ppt/")) return TOfficeKind::Slides;
  if (MainPart.starts_with("word/")) return TOfficeKind::Word;
  for (std::string_view Extension : {".xlsx", ".xlsm"})
    if (EndsWithNoCase(Name, Extension)) return TOfficeKind::Sheets;
  for (std::string_view Extension : {".pptx", ".pptm"})
    if (EndsWithNoCase(Name, Extension)) return TOfficeKind::Slides;
  return TOfficeKind::Word;
}

bool Contains(const std::vector<std::string>& Names, std::string_view Name) {
  for (const std::string& Each : Names)
    if (Each == Name) return true;
  return false;
}

}  // namespace

TExtractResult ReadOfficeOpenXml(TZipContainer& Zip, std::string_view Name, const TExtractLimits& Limits) {
  // First pass: the names, the relationships and the shared strings.
  std::vector<std::string> Names;
  std::string Relationships;
  std::string SharedStringsXml;
  const TZipOutcome Listed = Zip.ForEachMember(
      [&](std::string_view Member) {
        Names.emplace_back(Member);
        return Member == "_rels/.rels" || Member == "xl/sharedStrings.xml";
      },
      [&](std::string_view Member, std::string& Bytes) {
        (Member == "_rels/.rels" ? Relationships : SharedStringsXml) = std::move(Bytes);
        return true;
      },
      Limits.MaxMemberSize);
  if (!Listed.Ok()) {
    return FailedResult(Listed.Status == TZipStatus::TooLarge ? TExtractStatus::TooLarge : TExtractStatus::Unreadable,
                        Listed.Why);
  }

  std::string Main = MainPart(Relationships);
  const TOfficeKind Kind = KindOf(Main, Name);
  switch (Kind) {
    case TOfficeKind::Word: {
      if (Main.empty() || !Contains(Names, Main)) Main = "word/document.xml";
      std::vector<std::string> Order{Main};
      for (const char* Notes : {"word/footnotes.xml", "word/endnotes.xml"})
        if (Contains(Names, Notes)) Order.emplace_back(Notes);
      for (const char* Margin : {"word/header", "word/footer"})
        for (std::string& Part : NumberedMembers(Names, Margin, ".xml")) Order.push_back(std::move(Part));
      return ReadMembersInOrder(Zip, Order, ReadOfficeXml, Limits, TMissingMembers::Refuse);
    }
    case TOfficeKind::Slides:
      return ReadMembersInOrder(Zip, NumberedMembers(Names, "ppt/slides/slide", ".xml"), ReadOfficeXml, Limits,
                                TMissingMembers::Refuse);
    case TOfficeKind::Sheets: {
      std::vector<std::string> SharedStrings;
      std::string Why;
      if (!SharedStringsXml.empty() && !ReadSharedStrings(SharedStringsXml, SharedStrings, Why))
        return FailedResult(TExtractStatus::Unreadable, "xl/sharedStrings.xml: " + Why);
      return ReadMembersInOrder(
          Zip, NumberedMembers(Names, "xl/worksheets/sheet", ".xml"),
          [&](std::string& Bytes, TDocumentText& Out, std::string& SheetWhy) {
            return ReadWorksheet(Bytes, SharedStrings, Out, SheetWhy);
          },
          Limits, TMissingMembers::Refuse);
    }
  }
  return FailedResult(TExtractStatus::Unreadable, "unknown Office document");
}

}  // namespace zelk

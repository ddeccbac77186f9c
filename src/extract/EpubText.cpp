// EPUB: META-INF/container.xml names the package document, whose spine
// lists the XHTML content documents in reading order.
#include <unordered_map>
#include <utility>
#include <vector>

#include "ContainerText.h"
#include "DocumentReaders.h"
#include "XmlText.h"

namespace zelk {
namespace {

// Maps an XHTML element name to how its content is read. Names not listed read as inline text
// inside the current line.
TXmlRole XhtmlRole(std::string_view Name) {
  if (Name == "body") return TXmlRole::Text;
  if (Name == "br") return TXmlRole::LineBreak;
  // Scripts, styles and the head hold no reading text; ruby annotations
  // would cut the words they annotate apart.
  for (const char* Skipped : {"head", "script", "style", "template", "rt", "rp"})
    if (Name == Skipped) return TXmlRole::Skip;
  for (const char* Block :
       {"p",          "div", "h1",      "h2",      "h3",    "h4",      "h5",     "h6",  "li",     "dt",         "dd",
        "blockquote", "pre", "section", "article", "aside", "header",  "footer", "nav", "figure", "figcaption", "table",
        "tr",         "td",  "th",      "caption", "hr",    "address", "main",   "ul",  "ol",     "dl"})
    if (Name == Block) return TXmlRole::Block;
  return TXmlRole::Inline;
}

constexpr TXmlTextRules XhtmlRules{XhtmlRole, true, true};

// Reads one spine member for ReadMembersInOrder: false, with the parser's reason in Why, when the
// XHTML does not parse.
bool ReadXhtml(std::string& Bytes, TDocumentText& Out, std::string& Why) {
  pugi::xml_document Document;
  if (!ParseXml(Bytes, Document, Why)) return false;
  AppendXmlText(Document, XhtmlRules, Out);
  return true;
}

// Answers -1 for anything that is not a hexadecimal digit, which lets ResolveMember keep a stray
// '%' as it is.
int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// The member a reference in the package document names: Reference (a URL
// path: percent escapes, "..", a fragment) taken from the folder of Base.
std::string ResolveMember(std::string_view Base, std::string_view Reference) {
  // The fragment or query is cut off before decoding, so an escaped "%23" still decodes to '#' in
  // the name.
  Reference = Reference.substr(0, Reference.find_first_of("#?"));
  std::string Decoded;
  for (size_t I = 0; I < Reference.size(); ++I) {
    // A '%' is decoded only when two hex digits follow it. Otherwise it is copied as a plain
    // character.
    if (Reference[I] == '%' && I + 2 < Reference.size() && HexValue(Reference[I + 1]) >= 0 &&
        HexValue(Reference[I + 2]) >= 0) {
      Decoded += static_cast<char>(HexValue(Reference[I + 1]) * 16 + HexValue(Reference[I + 2]));
      I += 2;
    } else {
      Decoded += Reference[I];
    }
  }
  // A leading '/' starts from the container's root. Otherwise the path is joined to Base's folder;
  // when Base has no '/', rfind gives npos and npos + 1 is 0, so there is no folder.
  std::string Joined =
      Decoded.starts_with('/') ? Decoded.substr(1) : std::string(Base.substr(0, Base.rfind('/') + 1)) + Decoded;
  std::vector<std::string_view> Segments;
  std::string_view Rest = Joined;
  // Example: Base "OEBPS/content.opf" and "../Text/ch%201.xhtml#n" join to "OEBPS/../Text/ch
  // 1.xhtml", which resolves to "Text/ch 1.xhtml". Empty and "." segments vanish, and ".." above
  // the root is dropped, so the result never climbs out of the container.
  while (!Rest.empty()) {
    const size_t Slash = Rest.find('/');
    const std::string_view Segment = Rest.substr(0, Slash);
    Rest = Slash == std::string_view::npos ? std::string_view() : Rest.substr(Slash + 1);
    if (Segment.empty() || Segment == ".") continue;
    if (Segment == "..") {
      if (!Segments.empty()) Segments.pop_back();
      continue;
    }
    Segments.push_back(Segment);
  }
  std::string Member;
  for (std::string_view Segment : Segments) {
    if (!Member.empty()) Member += '/';
    Member += Segment;
  }
  return Member;
}

// Maps a failed zip read to a result: a member over the size limit stays TooLarge, and every other
// failure is Unreadable.
TExtractResult Failed(const TZipOutcome& Outcome) {
  return FailedResult(Outcome.Status == TZipStatus::TooLarge ? TExtractStatus::TooLarge : TExtractStatus::Unreadable,
                      Outcome.Why);
}

}  // namespace

TExtractResult ReadEpub(TZipContainer& Zip, const TExtractLimits& Limits) {
  std::string Bytes;
  std::string Why;
  // Bytes is reused for the container document and then the package document; each is parsed
  // before the next read overwrites it.
  if (TZipOutcome Outcome = Zip.ReadMember("META-INF/container.xml", Bytes, Limits.MaxMemberSize); !Outcome.Ok())
    return Failed(Outcome);
  std::string PackagePath;
  {
    pugi::xml_document Container;
    if (!ParseXml(Bytes, Container, Why))
      return FailedResult(TExtractStatus::Unreadable, "META-INF/container.xml: " + Why);
    const pugi::xml_node RootFile = ChildNamed(ChildNamed(Container.document_element(), "rootfiles"), "rootfile");
    // Resolving against an empty base only normalises the path. A missing attribute ends up empty
    // and is rejected just below.
    PackagePath = ResolveMember("", AttributeNamed(RootFile, "full-path"));
  }
  if (PackagePath.empty()) return FailedResult(TExtractStatus::Unreadable, "EPUB without a package document");

  if (TZipOutcome Outcome = Zip.ReadMember(PackagePath, Bytes, Limits.MaxMemberSize); !Outcome.Ok())
    return Failed(Outcome);
  std::vector<std::string> Order;
  {
    pugi::xml_document Package;
    if (!ParseXml(Bytes, Package, Why)) return FailedResult(TExtractStatus::Unreadable, PackagePath + ": " + Why);
    // The views point into Package's parsed text and die with it; Order keeps owned strings, so it
    // outlives this scope. With a duplicate id, emplace keeps the first href.
    std::unordered_map<std::string_view, std::string_view> Manifest;  // id -> href
    ForEachChildNamed(ChildNamed(Package.document_element(), "manifest"), "item", [&](pugi::xml_node Item) {
      Manifest.emplace(AttributeNamed(Item, "id"), AttributeNamed(Item, "href"));
    });
    ForEachChildNamed(ChildNamed(Package.document_element(), "spine"), "itemref", [&](pugi::xml_node Reference) {
      const auto Item = Manifest.find(AttributeNamed(Reference, "idref"));
      // Spine entries whose idref is not in the manifest, or whose href is empty, add nothing to
      // the reading order.
      if (Item != Manifest.end() && !Item->second.empty()) Order.push_back(ResolveMember(PackagePath, Item->second));
    });
  }
  return ReadMembersInOrder(Zip, Order, ReadXhtml, Limits, TMissingMembers::Skip);
}

}  // namespace zelk

/*
 * Turns a parsed XML tree into searchable text under each format's rules. AppendXmlText walks the
 * tree depth first without recursion, calling TXmlTextWalk's Enter before a node's children and
 * Leave after them. For each element, the rules' RoleOf, given its local name, decides whether it
 * ends blocks, holds text, is skipped, or adds a tab, line break or spaces. Character data counts
 * only inside a Text or TextBlock element, with some HTML entities decoded and spaces collapsed
 * where the rules ask.
 */
#include "XmlText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace zelk {
namespace {

// More spaces than a line could show are no text anyone searches for; the
// cap keeps a hostile count from costing time.
constexpr unsigned MaxSpacesRun = 1024;

// The named entities of HTML that books use most; pugixml keeps any other
// "&name;" as written.
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> HtmlEntities{{
    {"nbsp", "\u00A0"},  {"ensp", "\u2002"},   {"emsp", "\u2003"},  {"thinsp", "\u2009"}, {"mdash", "\u2014"},
    {"ndash", "\u2013"}, {"hellip", "\u2026"}, {"lsquo", "\u2018"}, {"rsquo", "\u2019"},  {"ldquo", "\u201C"},
    {"rdquo", "\u201D"}, {"laquo", "\u00AB"},  {"raquo", "\u00BB"}, {"middot", "\u00B7"}, {"bull", "\u2022"},
    {"copy", "\u00A9"},  {"reg", "\u00AE"},    {"trade", "\u2122"}, {"deg", "\u00B0"},    {"times", "\u00D7"},
    {"shy", "\u00AD"},   {"zwj", "\u200D"},
}};

// Each "&name;" whose name is in HtmlEntities becomes its character; any other ampersand is copied
// and the scan resumes just after it. The semicolon must lie within 8 bytes, so names have at most
// 7 letters: "a&mdash;b" gives "a—b", and "&foo;" stays as written.
std::string WithHtmlEntities(std::string_view Text) {
  std::string Result;
  Result.reserve(Text.size());
  size_t I = 0;
  while (I < Text.size()) {
    const size_t Amp = Text.find('&', I);
    if (Amp == std::string_view::npos) break;
    Result += Text.substr(I, Amp - I);
    const size_t Semicolon = Text.find(';', Amp);
    std::string_view Replacement;
    if (Semicolon != std::string_view::npos && Semicolon - Amp <= 8) {
      const std::string_view Name = Text.substr(Amp + 1, Semicolon - Amp - 1);
      for (const auto& [Entity, Character] : HtmlEntities)
        if (Entity == Name) Replacement = Character;
    }
    if (Replacement.empty()) {
      Result += '&';
      I = Amp + 1;
    } else {
      Result += Replacement;
      I = Semicolon + 1;
    }
  }
  Result += Text.substr(std::min(I, Text.size()));
  return Result;
}

// Reads the c attribute. A missing or unreadable count gives 1, "5" gives 5 and "0" gives 0. Any
// count over MaxSpacesRun, even one past the range of unsigned, gives MaxSpacesRun.
unsigned SpacesOf(pugi::xml_node Node) {
  const std::string_view Value = AttributeNamed(Node, "c");
  if (Value.empty()) return 1;
  unsigned Count = 1;
  const std::errc Error = std::from_chars(Value.data(), Value.data() + Value.size(), Count).ec;
  if (Error == std::errc::result_out_of_range) return MaxSpacesRun;
  return Error == std::errc{} ? std::min(Count, MaxSpacesRun) : 1;
}

// FTextDepth counts the Text and TextBlock elements open around the current node, and character
// data is appended only while it is above zero.
class TXmlTextWalk {
public:
  TXmlTextWalk(const TXmlTextRules& Rules, TDocumentText& Out) : FRules(Rules), FOut(Out) {}

  // Handles Node before its children; false: its children are not text.
  bool Enter(pugi::xml_node Node) {
    switch (Node.type()) {
      case pugi::node_pcdata:
      case pugi::node_cdata:
        // Whitespace between elements, which parse_ws_pcdata keeps, is dropped here unless a text
        // element is open.
        if (FTextDepth > 0) AppendCharacterData(Node.value());
        return false;
      case pugi::node_element: break;
      default: return false;
    }
    switch (FRules.RoleOf(LocalName(Node.name()))) {
      case TXmlRole::Inline: return true;
      case TXmlRole::Text: ++FTextDepth; return true;
      // Block and TextBlock end the pending block on entry and again in Leave, so their text
      // stands on lines of its own.
      case TXmlRole::Block: FOut.EndBlock(); return true;
      case TXmlRole::TextBlock:
        FOut.EndBlock();
        ++FTextDepth;
        return true;
      case TXmlRole::Skip: return false;
      case TXmlRole::Tab: FOut.Append("\t"); return false;
      case TXmlRole::LineBreak: FOut.LineBreak(); return false;
      case TXmlRole::Spaces: FOut.Append(std::string(SpacesOf(Node), ' ')); return false;
    }
    return false;
  }

  // Handles Node after its children (or after Enter when it has none).
  void Leave(pugi::xml_node Node) {
    if (Node.type() != pugi::node_element) return;
    switch (FRules.RoleOf(LocalName(Node.name()))) {
      case TXmlRole::Text: --FTextDepth; break;
      case TXmlRole::Block: FOut.EndBlock(); break;
      case TXmlRole::TextBlock:
        --FTextDepth;
        FOut.EndBlock();
        break;
      default: break;
    }
  }

private:
  // Decoded owns the copy that Data views, so it must live until the append below; without an
  // ampersand, nothing is copied.
  void AppendCharacterData(std::string_view Data) {
    std::string Decoded;
    if (FRules.HtmlEntities && Data.find('&') != std::string_view::npos) {
      Decoded = WithHtmlEntities(Data);
      Data = Decoded;
    }
    if (FRules.CollapseSpaces)
      FOut.AppendCollapsing(Data);
    else
      FOut.Append(Data);
  }

  const TXmlTextRules& FRules;
  TDocumentText& FOut;
  unsigned FTextDepth = 0;
};

}  // namespace

// Drops a prefix up to the first colon, so "w:p" gives "p".
std::string_view LocalName(const char* QualifiedName) {
  const std::string_view Name(QualifiedName);
  const size_t Colon = Name.find(':');
  return Colon == std::string_view::npos ? Name : Name.substr(Colon + 1);
}

pugi::xml_node ChildNamed(pugi::xml_node Node, std::string_view Name) {
  for (pugi::xml_node Child : Node.children())
    if (Child.type() == pugi::node_element && LocalName(Child.name()) == Name) return Child;
  return {};
}

// A missing attribute and an attribute with an empty value both answer an empty view.
std::string_view AttributeNamed(pugi::xml_node Node, std::string_view Name) {
  for (pugi::xml_attribute Attribute : Node.attributes())
    if (LocalName(Attribute.name()) == Name) return Attribute.value();
  return {};
}

// Parses in place: pugixml rewrites Bytes and the document's strings point into it, so Bytes must
// outlive Document. Why is set only on failure.
bool ParseXml(std::string& Bytes, pugi::xml_document& Document, std::string& Why) {
  // parse_default has no parse_doctype: a document type definition, with any
  // entities it declares, is skipped and never expanded.
  const unsigned Options = pugi::parse_default | pugi::parse_ws_pcdata;
  const pugi::xml_parse_result Parsed =
      Document.load_buffer_inplace(Bytes.data(), Bytes.size(), Options, pugi::encoding_auto);
  if (Parsed) return true;
  Why = std::string("damaged XML: ") + Parsed.description();
  return false;
}

// Root itself is neither entered nor left, only its descendants. Once Out is full, the walk stops
// before the next node, leaving any still-open elements unleft.
void AppendXmlText(pugi::xml_node Root, const TXmlTextRules& Rules, TDocumentText& Out) {
  TXmlTextWalk Walk(Rules, Out);
  pugi::xml_node Node = Root.first_child();
  while (Node && !Out.Full()) {
    if (Walk.Enter(Node) && Node.first_child()) {
      Node = Node.first_child();
      continue;
    }
    Walk.Leave(Node);
    // Climbs past each last child, leaving each parent in turn, until a sibling turns up or the
    // climb reaches Root.
    while (!Node.next_sibling()) {
      Node = Node.parent();
      if (Node == Root) return;
      Walk.Leave(Node);
    }
    Node = Node.next_sibling();
  }
}

}  // namespace zelk

#pragma once
// Text out of the XML of a document format, read with pugixml.
//
// ParseXml parses a member's bytes in place without a document type
// definition: pugixml expands only the five predefined entities and
// character references, never entities a document declares, so an
// entity-expansion document stays as small as its bytes. White space is kept
// (a run of one space is text in Office Open XML).
//
// AppendXmlText walks the elements under Root in document order without
// recursion (any depth of nesting is safe) and lets Roles say what each
// element is by its local name (the part after the namespace prefix). It
// stops once Out is full.
//
// Threads: pure functions of their arguments.

#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "DocumentText.h"

namespace zelk {

// Parses Bytes in place into Document (so Bytes must outlive Document);
// false when it is not well-formed XML, with the reason in Why.
bool ParseXml(std::string& Bytes, pugi::xml_document& Document, std::string& Why);

// "w:p" -> "p".
std::string_view LocalName(const char* QualifiedName);

// The first child element of Node with the local name Name (empty if none).
pugi::xml_node ChildNamed(pugi::xml_node Node, std::string_view Name);
// The value of Node's attribute with the local name Name ("" if none).
std::string_view AttributeNamed(pugi::xml_node Node, std::string_view Name);
// Calls Visit for each child element of Node with the local name Name.
template <class TVisit>
void ForEachChildNamed(pugi::xml_node Node, std::string_view Name, TVisit&& Visit) {
  for (pugi::xml_node Child : Node.children())
    if (Child.type() == pugi::node_element && LocalName(Child.name()) == Name) Visit(Child);
}

enum class TXmlRole : uint8_t {
  Inline,     // its content counts as text where its parent's does
  Text,       // its character data is text (w:t, a:t, text:p, body)
  Block,      // a paragraph, cell, slide or page: its content ends in a new line
  TextBlock,  // both: a paragraph whose character data is text (text:p, p)
  Skip,       // nothing of it is text (properties, deleted runs, scripts)
  Tab,        // a tab character
  LineBreak,  // a new line inside a paragraph
  Spaces,     // text:s: as many spaces as its text:c says (1 without it)
};

struct TXmlTextRules {
  TXmlRole (*RoleOf)(std::string_view LocalName);
  // Character data collapses its white space (OpenDocument, XHTML) rather
  // than keeping it as it is (Office Open XML).
  bool CollapseSpaces = false;
  // Turns the named HTML entities that a document without its type
  // definition leaves as written ("&nbsp;") into their characters.
  bool HtmlEntities = false;
};

void AppendXmlText(pugi::xml_node Root, const TXmlTextRules& Rules, TDocumentText& Out);

}  // namespace zelk

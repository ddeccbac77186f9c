#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Turns the raw body of the ad server's answer into the two forms the ad
// manager reads: the response text and a parsed XML document. Pure functions,
// no I/O; callers bound the size of Body.

// Decodes Body as text the way a browser's XML HTTP request does: a byte-order
// mark wins, then the charset parameter of ContentType ("text/xml;
// charset=gbk"), then UTF-8. Invalid sequences become U+FFFD.
QString DecodeAdResponseText(const QByteArray& Body, const QByteArray& ContentType);

// One element of an ad document: its name, its attributes in document order
// and its child elements. Text, comments and processing instructions are not
// kept; the ad document carries everything in attributes.
struct TZelkXmlElement {
  QString Name;
  std::vector<std::pair<QString, QString>> Attributes;
  std::vector<TZelkXmlElement> Children;

  // The value of the attribute Name; empty when the element has none.
  QString Attribute(QStringView AttributeName) const;
  bool HasAttribute(QStringView AttributeName) const;
  // The first child element named ChildName, or null.
  const TZelkXmlElement* Child(QStringView ChildName) const;
};

// A parsed ad document: either a whole tree under one root element, or empty
// (no root at all) with the reason in Error().
class TZelkAdDocument {
public:
  // Elements nest at most this deep; a deeper document is refused, so that
  // neither reading nor freeing it can exhaust the stack.
  static constexpr int MaxDepth = 256;

  TZelkAdDocument() = default;
  explicit TZelkAdDocument(TZelkXmlElement Root) : FRoot(std::move(Root)) {}
  static TZelkAdDocument Failed(QString Why);

  bool IsEmpty() const { return !FRoot.has_value(); }
  // The document element, or null for an empty document.
  const TZelkXmlElement* Root() const { return FRoot ? &*FRoot : nullptr; }
  // Why the document is empty; empty for a read document.
  const QString& Error() const { return FError; }

  // The elements reached by Path, a "/"-separated list of element names taken
  // from the document down ("adinfo" is the root element of that name,
  // "adinfo/ad" every "ad" child of it), in document order. A leading "/" is
  // allowed. Returns nullopt for a path that is not such a list (an empty
  // step, a character that no element name has); a valid path that reaches
  // nothing gives an empty list.
  std::optional<std::vector<const TZelkXmlElement*>> Select(QStringView Path) const;

private:
  std::optional<TZelkXmlElement> FRoot;
  QString FError;
};

// Parses Body as XML whatever content type the server declared. The encoding
// comes from a byte-order mark or the XML declaration (UTF-8 without either);
// any encoding the system's converters know is read (GB18030, GBK, Big5...),
// an unknown one is an error. A body that is not well-formed XML, that nests
// deeper than MaxDepth or that declares entities gives an empty document with
// the reason, never a partial tree. Nothing outside Body is ever loaded: no
// external DTD or entity is fetched, and only the five predefined entities and
// character references are expanded.
std::unique_ptr<TZelkAdDocument> ParseAdDocument(const QByteArray& Body);

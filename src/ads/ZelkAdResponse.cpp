/*
 * Decodes the ad server's raw body into text and builds from it a tree that keeps only elements
 * and attributes. DecodeAdResponseText picks a decoder from a byte-order mark, then the
 * Content-Type charset, then UTF-8. ParseAdDocument streams the body through QXmlStreamReader,
 * refuses a DTD that declares entities, and hands the first top-level element to the recursive
 * ReadElement, which copies names and attributes and skips every other token. Any reader error
 * turns the result into an empty document carrying line, column and message. Select then walks the
 * finished tree by name, one step at a time.
 */
#include "ZelkAdResponse.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// The encoding named by a charset parameter of a Content-Type value, or empty.
QByteArray CharsetOf(const QByteArray& ContentType) {
  // Only the first charset parameter counts; a bare "charset=" of exactly 8 characters is passed
  // over.
  for (const QByteArray& Param : ContentType.split(';')) {
    const QByteArray Trimmed = Param.trimmed();
    if (Trimmed.size() > 8 && Trimmed.first(8).toLower() == "charset=") {
      QByteArray Name = Trimmed.mid(8).trimmed();
      // A leading quote drops the first and last characters, so charset="gbk" yields gbk.
      if (Name.size() >= 2 && (Name.front() == '"' || Name.front() == '\'')) Name = Name.mid(1, Name.size() - 2);
      return Name;
    }
  }
  return {};
}

bool HasByteOrderMark(const QByteArray& Body) {
  // The UTF-32 mark begins with NUL bytes, which would end a plain string literal, so it is given
  // as a view of explicit length 4.
  return Body.startsWith("\xEF\xBB\xBF") || Body.startsWith("\xFE\xFF") || Body.startsWith("\xFF\xFE") ||
         Body.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4));
}

// Reads the element whose start tag the reader stands on, with everything
// inside it. Returns false (the reader then holds the error) when the
// document breaks off, is not well-formed or nests deeper than allowed.
bool ReadElement(QXmlStreamReader& Reader, TZelkXmlElement& Element, int Depth) {
  // The root is read at depth 1, so MaxDepth levels pass; the first element one level deeper
  // raises the error, and that also ends the reader.
  if (Depth > TZelkAdDocument::MaxDepth) {
    Reader.raiseError(QStringLiteral("elements nest deeper than %1 levels").arg(TZelkAdDocument::MaxDepth));
    return false;
  }
  Element.Name = Reader.name().toString();
  const QXmlStreamAttributes Attributes = Reader.attributes();
  Element.Attributes.reserve(static_cast<size_t>(Attributes.size()));
  for (const QXmlStreamAttribute& Attribute : Attributes)
    Element.Attributes.emplace_back(Attribute.qualifiedName().toString(), Attribute.value().toString());
  while (!Reader.atEnd()) {
    switch (Reader.readNext()) {
      case QXmlStreamReader::StartElement:
        // The child is added first and filled through back(); the reference stays valid because
        // the recursive call ends before the next emplace_back can move the vector.
        Element.Children.emplace_back();
        if (!ReadElement(Reader, Element.Children.back(), Depth + 1)) return false;
        break;
      // Nested end tags are consumed by the recursive calls, so the first end tag seen here closes
      // this element.
      case QXmlStreamReader::EndElement: return true;
      default: break;
    }
  }
  return false;
}

bool IsNameCharacter(QChar C) {
  return C.isLetterOrNumber() || C == u'_' || C == u'-' || C == u'.' || C == u':' || C.isMark();
}

}  // namespace

QString DecodeAdResponseText(const QByteArray& Body, const QByteArray& ContentType) {
  if (HasByteOrderMark(Body)) {
    const auto Encoding = QStringConverter::encodingForData(Body);
    QStringDecoder Decoder(Encoding.value_or(QStringConverter::Utf8));
    return Decoder.decode(Body);
  }
  const QByteArray Charset = CharsetOf(ContentType);
  if (!Charset.isEmpty()) {
    QStringDecoder Decoder(Charset.constData());
    // An unknown charset name gives an invalid decoder, and the text then falls back to UTF-8.
    if (Decoder.isValid()) return Decoder.decode(Body);
  }
  return QString::fromUtf8(Body);
}

QString TZelkXmlElement::Attribute(QStringView AttributeName) const {
  // Compares qualified names, prefix included, and returns the first match; a missing attribute
  // and an empty value look the same here.
  for (const auto& [Name, Value] : Attributes)
    if (Name == AttributeName) return Value;
  return {};
}

bool TZelkXmlElement::HasAttribute(QStringView AttributeName) const {
  for (const auto& Attribute : Attributes)
    if (Attribute.first == AttributeName) return true;
  return false;
}

const TZelkXmlElement* TZelkXmlElement::Child(QStringView ChildName) const {
  for (const TZelkXmlElement& Element : Children)
    if (Element.Name == ChildName) return &Element;
  return nullptr;
}

TZelkAdDocument TZelkAdDocument::Failed(QString Why) {
  TZelkAdDocument Document;
  Document.FError = std::move(Why);
  return Document;
}

std::optional<std::vector<const TZelkXmlElement*>> TZelkAdDocument::Select(QStringView Path) const {
  // Only one leading slash is dropped: "//adinfo", "", "/" and a trailing slash all leave an empty
  // step and give nullopt.
  if (Path.startsWith(u'/')) Path = Path.mid(1);
  const auto Steps = Path.split(u'/');
  for (QStringView Step : Steps)
    if (Step.isEmpty() || !std::all_of(Step.begin(), Step.end(), IsNameCharacter)) return std::nullopt;

  std::vector<const TZelkXmlElement*> Reached;
  // Traced on a root adinfo with children ad, img, ad: "adinfo/ad" reaches the root at step 0,
  // then both ad children in order at step 1. The pointers point into FRoot.
  if (FRoot && FRoot->Name == Steps.front()) Reached.push_back(&*FRoot);
  for (qsizetype I = 1; I < Steps.size(); ++I) {
    std::vector<const TZelkXmlElement*> Next;
    for (const TZelkXmlElement* Element : Reached)
      for (const TZelkXmlElement& Child : Element->Children)
        if (Child.Name == Steps[I]) Next.push_back(&Child);
    Reached = std::move(Next);
  }
  return Reached;
}

std::unique_ptr<TZelkAdDocument> ParseAdDocument(const QByteArray& Body) {
  // The reader takes the encoding from a byte-order mark or the declaration,
  // fetches nothing external and reports an undeclared entity as an error.
  QXmlStreamReader Reader(Body);
  std::optional<TZelkXmlElement> Root;
  while (!Reader.atEnd()) {
    switch (Reader.readNext()) {
      case QXmlStreamReader::DTD:
        // Entities declared here would be expanded: a document that needs
        // them is not an ad document, and refusing them ends any expansion bomb.
        if (!Reader.entityDeclarations().isEmpty())
          Reader.raiseError(QStringLiteral("the document declares entities"));
        break;
      case QXmlStreamReader::StartElement:
        Root.emplace();
        // The result is not checked here; the error ReadElement leaves on the reader is tested
        // after the loop.
        ReadElement(Reader, *Root, 1);
        break;
      default: break;
    }
  }
  if (Reader.hasError()) {
    const QString Why = QStringLiteral("line %1, column %2: %3")
                            .arg(Reader.lineNumber())
                            .arg(Reader.columnNumber())
                            .arg(Reader.errorString());
    return std::make_unique<TZelkAdDocument>(TZelkAdDocument::Failed(Why));
  }
  if (!Root) return std::make_unique<TZelkAdDocument>(TZelkAdDocument::Failed(QStringLiteral("no root element")));
  return std::make_unique<TZelkAdDocument>(std::move(*Root));
}

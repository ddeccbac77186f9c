#include "ZelkAdResponse.h"

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// The encoding named by a charset parameter of a Content-Type value, or empty.
QByteArray CharsetOf(const QByteArray& ContentType) {
  for (const QByteArray& Param : ContentType.split(';')) {
    const QByteArray Trimmed = Param.trimmed();
    if (Trimmed.size() > 8 && Trimmed.first(8).toLower() == "charset=") {
      QByteArray Name = Trimmed.mid(8).trimmed();
      if (Name.size() >= 2 && (Name.front() == '"' || Name.front() == '\'')) Name = Name.mid(1, Name.size() - 2);
      return Name;
    }
  }
  return {};
}

bool HasByteOrderMark(const QByteArray& Body) {
  return Body.startsWith("\xEF\xBB\xBF") || Body.startsWith("\xFE\xFF") || Body.startsWith("\xFF\xFE") ||
         Body.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4));
}

// The encoding named in an XML declaration at the very start of Body, or empty.
QByteArray DeclaredEncoding(const QByteArray& Body) {
  if (!Body.startsWith("<?xml")) return {};
  const qsizetype End = Body.indexOf("?>");
  if (End < 0 || End > 512) return {};
  static const QRegularExpression Pattern(QStringLiteral(R"(\sencoding\s*=\s*["']([A-Za-z0-9._:-]{1,40})["'])"));
  const QRegularExpressionMatch Match = Pattern.match(QString::fromLatin1(Body.first(End)));
  return Match.hasMatch() ? Match.captured(1).toLatin1() : QByteArray();
}

// Encodings pugixml reads by itself (an unknown name makes it read UTF-8).
bool ParserReadsEncoding(const QByteArray& Name) {
  const QByteArray Lower = Name.toLower();
  return Lower.startsWith("utf") || Lower.startsWith("ucs") || Lower == "iso-8859-1" || Lower == "latin1" ||
         Lower == "latin-1" || Lower == "us-ascii" || Lower == "ascii";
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
    if (Decoder.isValid()) return Decoder.decode(Body);
  }
  return QString::fromUtf8(Body);
}

std::unique_ptr<pugi::xml_document> ParseAdDocument(const QByteArray& Body) {
  auto Doc = std::make_unique<pugi::xml_document>();
  pugi::xml_parse_result Result;

  const QByteArray Declared = HasByteOrderMark(Body) ? QByteArray() : DeclaredEncoding(Body);
  QStringDecoder Decoder;
  if (!Declared.isEmpty() && !ParserReadsEncoding(Declared)) Decoder = QStringDecoder(Declared.constData());

  if (Decoder.isValid()) {
    // The declaration inside still names the legacy encoding; an explicit
    // encoding makes pugixml ignore it.
    const QByteArray Utf8 = QString(Decoder.decode(Body)).toUtf8();
    Result =
        Doc->load_buffer(Utf8.constData(), static_cast<size_t>(Utf8.size()), pugi::parse_default, pugi::encoding_utf8);
  } else {
    Result =
        Doc->load_buffer(Body.constData(), static_cast<size_t>(Body.size()), pugi::parse_default, pugi::encoding_auto);
  }
  if (!Result) Doc->reset();  // like the platform's DOM: not well-formed means empty
  return Doc;
}

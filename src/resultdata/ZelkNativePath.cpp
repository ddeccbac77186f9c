/*
 * Converts file names between raw bytes and QString without losing any byte. Decoding keeps each
 * valid UTF-8 sequence as text and turns every other byte B into the lone unit U+DC00+B; encoding
 * reverses this, so encoding a decoded name gives back its bytes. ZelkFileUrl and ZelkShellPath
 * first scan for such escaped units and take their byte-exact route only when one is present.
 * ZelkVisibleText only swaps control characters for visible symbols.
 */
#include "ZelkNativePath.h"

namespace {

constexpr char16_t EscapeBase = 0xDC00;

bool IsEscapedByte(QStringView Text, qsizetype I) {
  const char16_t Unit = Text[I].unicode();
  // A unit counts as an escaped byte only if it is in U+DC80..U+DCFF and does not follow a high
  // surrogate; after a high surrogate it is the low half of a real character. ASCII bytes are
  // always valid UTF-8, so they are never escaped.
  return Unit >= EscapeBase + 0x80 && Unit <= EscapeBase + 0xFF && (I == 0 || !Text[I - 1].isHighSurrogate());
}

// Length of the valid UTF-8 sequence at bytes[i], or 0 when there is none.
size_t ValidSequenceLength(std::string_view Bytes, size_t I) {
  const auto At = [&](size_t K) { return static_cast<unsigned char>(Bytes[K]); };
  const unsigned char Lead = At(I);
  // A byte below 0x80 is a whole one-byte sequence.
  if (Lead < 0x80) return 1;
  size_t Length = 0;
  unsigned char Low = 0x80, High = 0xBF;  // range of the second byte
  // Leads 0xC0 and 0xC1 (overlong two-byte forms), stray continuation bytes 0x80..0xBF and
  // 0xF5..0xFF all reach the final else, so none of them can start a sequence.
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    Length = 2;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Length = 3;
    if (Lead == 0xE0)
      Low = 0xA0;  // no overlong forms
    else if (Lead == 0xED)
      High = 0x9F;  // no surrogates
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Length = 4;
    if (Lead == 0xF0)
      Low = 0x90;
    else if (Lead == 0xF4)
      High = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // The bounds test comes before any read. For example, "E2 82" at the end of the input gives 0 +
  // 3 > 2, so E2 is escaped, and 82 is then escaped on its own.
  if (I + Length > Bytes.size() || At(I + 1) < Low || At(I + 1) > High) return 0;
  for (size_t K = 2; K < Length; ++K)
    if (At(I + K) < 0x80 || At(I + K) > 0xBF) return 0;
  return Length;
}

}  // namespace

QString ZelkDecodePath(std::string_view bytes) {
  QString text;
  size_t RunStart = 0;
  size_t i = 0;
  const auto FlushRun = [&] {
    // A run holds only bytes that ValidSequenceLength accepted, so fromUtf8 decodes it without
    // replacement characters.
    if (i > RunStart) text += QString::fromUtf8(bytes.data() + RunStart, qsizetype(i - RunStart));
  };
  while (i < bytes.size()) {
    const size_t Length = ValidSequenceLength(bytes, i);
    if (Length > 0) {
      i += Length;
      continue;
    }
    FlushRun();
    // For example, byte 0xFF becomes U+DCFF, and the next run starts after it.
    text += QChar(char16_t(EscapeBase + static_cast<unsigned char>(bytes[i])));
    RunStart = ++i;
  }
  // No byte was escaped, so the input is valid UTF-8 and one conversion of the whole input gives
  // the same text.
  if (RunStart == 0) return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
  FlushRun();
  return text;
}

QByteArray ZelkEncodePath(QStringView Path) {
  QByteArray Bytes;
  qsizetype RunStart = 0;
  for (qsizetype I = 0; I < Path.size(); ++I) {
    if (!IsEscapedByte(Path, I)) continue;
    Bytes += Path.mid(RunStart, I - RunStart).toUtf8();
    // The escaped unit yields its byte: U+DCFF - 0xDC00 = 0xFF. The text before it was encoded as
    // ordinary UTF-8 on the line above.
    Bytes += char(Path[I].unicode() - EscapeBase);
    RunStart = I + 1;
  }
  // Without escaped units, a plain UTF-8 conversion is exact.
  if (RunStart == 0) return Path.toUtf8();
  Bytes += Path.mid(RunStart).toUtf8();
  return Bytes;
}

QUrl ZelkFileUrl(const QString& Path) {
  for (qsizetype I = 0; I < Path.size(); ++I)
    if (IsEscapedByte(Path, I)) return QUrl::fromEncoded("file://" + ZelkEncodePath(Path).toPercentEncoding("/"));
  return QUrl::fromLocalFile(Path);
}

QString ZelkShellPath(const QString& Path) {
  bool HasEscapedByte = false;
  for (qsizetype I = 0; I < Path.size() && !HasEscapedByte; ++I) HasEscapedByte = IsEscapedByte(Path, I);
  if (!HasEscapedByte) return Path;
  // For example, byte 0x9C gives \x9c: two lowercase hex digits.
  const auto HexByte = [](unsigned Byte) { return QStringLiteral("\\x%1").arg(Byte, 2, 16, QLatin1Char('0')); };
  QString Quoted = QStringLiteral("$'");
  for (qsizetype I = 0; I < Path.size(); ++I) {
    const char16_t Unit = Path[I].unicode();
    if (IsEscapedByte(Path, I))
      Quoted += HexByte(Unit - EscapeBase);
    else if (Unit == u'\\' || Unit == u'\'')
      Quoted.append(u'\\').append(QChar(Unit));
    else if (Unit < 0x20 || Unit == 0x7F)
      Quoted += HexByte(Unit);
    else
      Quoted += QChar(Unit);
  }
  Quoted += u'\'';
  return Quoted;
}

// Text is taken by value and written only where a control character is found.
QString ZelkVisibleText(QString Text) {
  for (qsizetype I = 0; I < Text.size(); ++I) {
    const char16_t Code = Text.at(I).unicode();
    if (Code == u'\n')
      Text[I] = QChar(char16_t(0x23CE));  // RETURN SYMBOL: in the common fonts, unlike U+2424
    else if (Code < 0x20)
      Text[I] = QChar(char16_t(0x2400 + Code));
    else if (Code == 0x7F)
      Text[I] = QChar(char16_t(0x2421));
  }
  return Text;
}

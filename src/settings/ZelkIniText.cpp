/*
 * Parses ini text into per-line records and edits it by splicing bytes into FText. Parse stores
 * each line's byte offsets, kind, trimmed name and value, and in FSectionOf the index of the
 * heading above it; Read, Keys and Write find lines through InSection with case-insensitive names.
 * Each Replace reparses the whole text, so offsets and line indexes from before a change are stale
 * after it.
 */
#include "ZelkIniText.h"

#include <limits>

namespace zelk::ini {
namespace {

// Parse starts after this UTF-8 byte order mark, so it is never part of a line, and edits splice
// around it so it stays.
const QByteArray kByteOrderMark("\xEF\xBB\xBF");

bool IsBlank(QChar C) { return C == u' ' || C == u'\t'; }

// Blanks and tabs only: other white space (an ideographic space, say) is part
// of a value.
QString TrimBlanks(const QString& S) {
  qsizetype Begin = 0;
  qsizetype End = S.size();
  while (Begin < End && IsBlank(S[Begin])) ++Begin;
  while (End > Begin && IsBlank(S[End - 1])) --End;
  return S.mid(Begin, End - Begin);
}

bool SameName(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

bool IsQuote(QChar C) { return C == u'"' || C == u'\''; }

bool IsEnclosedInQuotes(const QString& S) { return S.size() >= 2 && IsQuote(S.front()) && S.back() == S.front(); }

bool HasOuterBlanks(const QString& S) { return !S.isEmpty() && (IsBlank(S.front()) || IsBlank(S.back())); }

bool HasLineBreakOrNul(const QString& S) { return S.contains(u'\n') || S.contains(u'\r') || S.contains(QChar(u'\0')); }

// Sets Kind, Name and Value from one line without its line end; a line matching no rule, such as
// "[abc" or "= x", keeps Kind Other. Example: "  Width = 640 " gives Key, "Width", "640".
void Classify(const QString& Text, TLine& Line) {
  const QString T = TrimBlanks(Text);
  if (T.isEmpty()) {
    Line.Kind = TLineKind::Blank;
  } else if (T.front() == u';' || T.front() == u'#') {
    Line.Kind = TLineKind::Comment;
  } else if (T.front() == u'[') {
    const qsizetype Close = T.indexOf(u']');
    if (Close > 0) {
      Line.Kind = TLineKind::Section;
      Line.Name = TrimBlanks(T.mid(1, Close - 1));
    }
  } else if (const qsizetype Equals = T.indexOf(u'='); Equals > 0) {
    Line.Name = TrimBlanks(T.left(Equals));
    if (!Line.Name.isEmpty()) {
      Line.Kind = TLineKind::Key;
      Line.Value = TrimBlanks(T.mid(Equals + 1));
    }
  }
}

bool AllDigits(QStringView S, int Base) {
  if (S.isEmpty()) return false;
  for (QChar C : S) {
    const bool Decimal = C >= u'0' && C <= u'9';
    const bool Hex = (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F');
    if (!Decimal && !(Base == 16 && Hex)) return false;
  }
  return true;
}

}  // namespace

TIniText::TIniText(QByteArray Text) : FText(std::move(Text)) { Parse(); }

void TIniText::Parse() {
  FLines.clear();
  FSectionOf.clear();
  qsizetype Pos = FText.startsWith(kByteOrderMark) ? kByteOrderMark.size() : 0;
  int CurrentSection = -1;
  while (Pos < FText.size()) {
    const qsizetype Break = FText.indexOf('\n', Pos);
    TLine Line;
    Line.Begin = Pos;
    Line.End = Break < 0 ? FText.size() : Break + 1;
    Line.ContentEnd = Break < 0 ? FText.size() : Break;
    // Only "\n" splits lines; a "\r" just before it, or at the very end, is left out of the
    // content, so "a=1\r\n" gives "a=1".
    if (Line.ContentEnd > Pos && FText[Line.ContentEnd - 1] == '\r') --Line.ContentEnd;
    Classify(QString::fromUtf8(FText.constData() + Pos, Line.ContentEnd - Pos), Line);
    // A heading maps to -1 itself, and lines above the first heading also get -1, so InSection
    // puts them in no section.
    if (Line.Kind == TLineKind::Section) CurrentSection = static_cast<int>(FLines.size());
    FSectionOf.push_back(Line.Kind == TLineKind::Section ? -1 : CurrentSection);
    FLines.push_back(std::move(Line));
    Pos = FLines.back().End;
  }
}

bool TIniText::InSection(std::size_t LineIndex, const QString& Section) const {
  const int S = FSectionOf[LineIndex];
  // Matching by the heading's name makes keys under two headings of the same name both count; Read
  // then takes the first in file order.
  return S >= 0 && SameName(FLines[static_cast<std::size_t>(S)].Name, Section);
}

std::optional<QString> TIniText::Read(const QString& Section, const QString& Ident) const {
  for (std::size_t I = 0; I < FLines.size(); ++I) {
    const TLine& L = FLines[I];
    if (L.Kind == TLineKind::Key && SameName(L.Name, Ident) && InSection(I, Section)) return Unquoted(L.Value);
  }
  return std::nullopt;
}

QStringList TIniText::Keys(const QString& Section) const {
  QStringList Result;
  for (std::size_t I = 0; I < FLines.size(); ++I) {
    const TLine& L = FLines[I];
    if (L.Kind == TLineKind::Key && InSection(I, Section) && !Result.contains(L.Name, Qt::CaseInsensitive))
      Result.append(L.Name);
  }
  return Result;
}

bool TIniText::HasSection(const QString& Section) const {
  for (const TLine& L : FLines)
    if (L.Kind == TLineKind::Section && SameName(L.Name, Section)) return true;
  return false;
}

QByteArray TIniText::NewLine() const {
  const qsizetype Break = FText.indexOf('\n');
  // The first line break decides the style of added lines: "a=1\r\nb=2\n" gives "\r\n", a text
  // without "\n" gives "\n".
  return Break > 0 && FText[Break - 1] == '\r' ? QByteArray("\r\n") : QByteArray("\n");
}

QByteArray TIniText::LineEndToClose(qsizetype End, const QByteArray& NL) const {
  if (End > 0 && FText[End - 1] == '\n') return {};
  // A last line that ends in a lone "\r" reads as if that were its line end;
  // completing it to "\r\n" keeps its value as read. Any other break after
  // it would make the "\r" part of the value.
  if (End > 0 && FText[End - 1] == '\r') return QByteArray("\n");
  return NL;
}

void TIniText::Replace(qsizetype Begin, qsizetype End, const QByteArray& With) {
  FText.replace(Begin, End - Begin, With);
  Parse();
}

void TIniText::Write(const QString& Section, const QString& Ident, const QString& Value) {
  const QByteArray StoredText = StoredValue(Value).toUtf8();

  // The key exists: change its line only, keeping the line end.
  for (std::size_t I = 0; I < FLines.size(); ++I) {
    const TLine& L = FLines[I];
    if (L.Kind == TLineKind::Key && SameName(L.Name, Ident) && InSection(I, Section)) {
      // Only the bytes up to ContentEnd are replaced, keeping the file's key spelling and line
      // end: "width = 5\r\n" written as WIDTH=7 becomes "width=7\r\n".
      Replace(L.Begin, L.ContentEnd, L.Name.toUtf8() + '=' + StoredText);
      return;
    }
  }

  const QByteArray NL = NewLine();
  const QByteArray NewKeyLine = Ident.toUtf8() + '=' + StoredText;

  // The section exists: add the key after its last key (or its heading), so
  // that blank lines and comments before the next section stay where they are.
  for (std::size_t S = 0; S < FLines.size(); ++S) {
    if (FLines[S].Kind != TLineKind::Section || !SameName(FLines[S].Name, Section)) continue;
    std::size_t Anchor = S;
    // The scan stops at the next heading, whose FSectionOf is -1, so Anchor ends on the section's
    // last key: "[A]\nx=1\n\n[B]\n" with A/y=2 becomes "[A]\nx=1\ny=2\n\n[B]\n". Only the first
    // heading of that name receives the key.
    for (std::size_t I = S + 1; I < FLines.size() && FSectionOf[I] == static_cast<int>(S); ++I)
      if (FLines[I].Kind == TLineKind::Key) Anchor = I;
    const TLine& A = FLines[Anchor];
    Replace(A.End, A.End, LineEndToClose(A.End, NL) + NewKeyLine + NL);
    return;
  }

  // A new section at the end, set off by a blank line.
  QByteArray Tail;
  // Example: "[A]\nx=1" with B/k=v gains "\n\n[B]\nk=v\n": the last line is closed, then a blank
  // line added unless the last line is already blank. A text that is empty or only a byte order
  // mark gets just the section.
  if (!FLines.empty()) {
    Tail += LineEndToClose(FText.size(), NL);
    if (FLines.back().Kind != TLineKind::Blank) Tail += NL;
  }
  Tail += '[' + Section.toUtf8() + ']' + NL + NewKeyLine + NL;
  Replace(FText.size(), FText.size(), Tail);
}

QString CheckWrite(const QString& Section, const QString& Ident, const QString& Value) {
  if (HasLineBreakOrNul(Section) || HasLineBreakOrNul(Ident) || HasLineBreakOrNul(Value))
    return QStringLiteral("a section name, key or value must not hold a line break");
  // Names with blanks at either end are refused because reading trims them, so they would never
  // match again.
  if (Section.isEmpty() || HasOuterBlanks(Section) || Section.contains(u']'))
    return QStringLiteral("invalid section name \"%1\"").arg(Section);
  if (Ident.isEmpty() || HasOuterBlanks(Ident) || Ident.contains(u'=') || Ident.front() == u'[' ||
      Ident.front() == u';' || Ident.front() == u'#')
    return QStringLiteral("invalid key name \"%1\"").arg(Ident);
  return QString();
}

QString StoredValue(const QString& Value) {
  // Example: a value with a leading blank, or 'x' with its single quotes, goes inside double
  // quotes; Unquoted strips one pair and gives each back. A lone quote character is too short to
  // count as enclosed and stays verbatim.
  if (HasOuterBlanks(Value) || IsEnclosedInQuotes(Value)) return u'"' + Value + u'"';
  return Value;
}

QString Unquoted(const QString& Value) { return IsEnclosedInQuotes(Value) ? Value.mid(1, Value.size() - 2) : Value; }

std::optional<int> ParseInteger(const QString& Value) {
  // trimmed() drops all white space here, and the sign comes before any "$" or "0x", so "-0x10" is
  // -16.
  QStringView S = QStringView(Value).trimmed();
  bool Negative = false;
  if (!S.isEmpty() && (S.front() == u'-' || S.front() == u'+')) {
    Negative = S.front() == u'-';
    S = S.mid(1);
  }
  int Base = 10;
  if (S.startsWith(u'$')) {
    Base = 16;
    S = S.mid(1);
  } else if (S.startsWith(u"0x", Qt::CaseInsensitive)) {
    Base = 16;
    S = S.mid(2);
  }
  // At most 20 digits pass; toULongLong still reports a larger value through Ok.
  if (!AllDigits(S, Base) || S.size() > 20) return std::nullopt;
  bool Ok = false;
  const qulonglong Magnitude = S.toULongLong(&Ok, Base);
  if (!Ok) return std::nullopt;
  if (Base == 16) {
    // Hexadecimal gives the 32-bit pattern, so "$FFFFFFFF" is -1.
    if (Magnitude > std::numeric_limits<quint32>::max()) return std::nullopt;
    // Example: "$FFFFFFFF" is the bit pattern of -1, and "-$10" negates in unsigned arithmetic to
    // -16.
    const int Bits = static_cast<int>(static_cast<quint32>(Magnitude));
    return Negative ? static_cast<int>(0u - static_cast<quint32>(Bits)) : Bits;
  }
  const long long Signed = Negative ? -static_cast<long long>(Magnitude) : static_cast<long long>(Magnitude);
  // Decimal values must fit int: "2147483648" gives nothing, while "-2147483648" gives INT_MIN.
  if (Magnitude > 1ULL << 32 || Signed < std::numeric_limits<int>::min() || Signed > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(Signed);
}

}  // namespace zelk::ini

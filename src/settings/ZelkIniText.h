#pragma once
// The ini text itself: parsing into lines and changing one key, on bytes, so
// that every line a change does not touch stays byte for byte. Used by
// TZelkCustomIniFile; the rules are described in ZelkIniFile.h.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zelk::ini {

enum class TLineKind { Blank, Comment, Section, Key, Other };

struct TLine {
  TLineKind Kind = TLineKind::Other;
  QString Name;              // section or key name, trimmed
  QString Value;             // key value, trimmed, quotes not yet removed
  qsizetype Begin = 0;       // first byte of the line
  qsizetype ContentEnd = 0;  // end of the text, before "\r\n" or "\n"
  qsizetype End = 0;         // after the line end
};

class TIniText {
public:
  explicit TIniText(QByteArray Text);

  // The stored value of the first Ident in a section named Section, with one
  // pair of enclosing quotation marks removed; nothing when absent.
  std::optional<QString> Read(const QString& Section, const QString& Ident) const;
  // Key names of the section, once each, in file order.
  QStringList Keys(const QString& Section) const;
  bool HasSection(const QString& Section) const;

  // Sets Ident to the stored form of Value (see StoredValue). The names and
  // the value must have passed CheckWrite.
  void Write(const QString& Section, const QString& Ident, const QString& Value);

  const QByteArray& Text() const { return FText; }

private:
  void Parse();
  bool InSection(std::size_t LineIndex, const QString& Section) const;
  QByteArray NewLine() const;
  // What must follow the line ending at End before another line can: nothing
  // after a complete line end, else the rest of one.
  QByteArray LineEndToClose(qsizetype End, const QByteArray& NL) const;
  void Replace(qsizetype Begin, qsizetype End, const QByteArray& With);

  QByteArray FText;
  std::vector<TLine> FLines;
  std::vector<int> FSectionOf;  // per line: index of the section line above it, -1 for none
};

// Why Section/Ident/Value cannot be written, or an empty text when they can.
QString CheckWrite(const QString& Section, const QString& Ident, const QString& Value);
// The value as written after "=": verbatim, or in double quotes when reading
// the verbatim form would not give Value back.
QString StoredValue(const QString& Value);
// Value without one pair of enclosing quotation marks.
QString Unquoted(const QString& Value);
// The integer of a stored value: decimal, or hexadecimal after "$" or "0x".
std::optional<int> ParseInteger(const QString& Value);

}  // namespace zelk::ini

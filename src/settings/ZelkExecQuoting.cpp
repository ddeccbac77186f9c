/*
 * Escapes text for three targets: arguments of a Desktop Entry Exec key, Desktop Entry string
 * values, and POSIX shell words; DesktopExecLine joins DesktopExecArg results with single blanks.
 */
#include "ZelkExecQuoting.h"

namespace zelk::quoting {

QString DesktopExecArg(const QString& Arg) {
  QString Result = QStringLiteral("\"");
  for (QChar C : Arg) {
    // Example: the argument a"b%c gives "a\"b%%c", the enclosing quotes included.
    if (C == u'"' || C == u'`' || C == u'$' || C == u'\\') Result += u'\\';
    if (C == u'%') Result += u'%';
    Result += C;
  }
  return Result + u'"';
}

QString DesktopExecLine(const QStringList& Arguments, const QString& FieldCode) {
  QStringList Words;
  for (const QString& Arg : Arguments) Words.append(DesktopExecArg(Arg));
  if (!FieldCode.isEmpty()) Words.append(FieldCode);
  return Words.join(u' ');
}

QString DesktopEntryString(const QString& Value) {
  QString Result;
  for (qsizetype I = 0; I < Value.size(); ++I) {
    const QChar C = Value[I];
    // Only a blank at index 0 becomes \s; later blanks stay as they are, so " a b" gives "\sa b".
    if (C == u'\\')
      Result += QStringLiteral("\\\\");
    else if (C == u'\n')
      Result += QStringLiteral("\\n");
    else if (C == u'\r')
      Result += QStringLiteral("\\r");
    else if (C == u'\t')
      Result += QStringLiteral("\\t");
    else if (C == u' ' && I == 0)
      Result += QStringLiteral("\\s");
    else
      Result += C;
  }
  return Result;
}

QString ShellWord(const QString& Word) {
  QString Result = Word;
  // Example: it's gives 'it'\''s': close the quote, write an escaped quote, reopen.
  Result.replace(u'\'', QStringLiteral("'\\''"));
  return u'\'' + Result + u'\'';
}

}  // namespace zelk::quoting

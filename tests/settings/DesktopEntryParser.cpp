/*
 * Reads Desktop Entry text back into plain values. ParseKeyFile splits UTF-8 key file text into
 * groups of raw key and value strings, UnescapeString resolves one string value, and ExecArguments
 * turns an unescaped Exec value into argument strings. A caller uses them in that order. Each
 * returns std::nullopt, never a partial result, as soon as its input breaks a rule.
 */
#include "DesktopEntryParser.h"

namespace testing_desktop_entry {

std::optional<TKeyFile> ParseKeyFile(const QByteArray& Text) {
  TKeyFile Result;
  QString Group;
  for (const QString& Line : QString::fromUtf8(Text).split(u'\n')) {
    if (Line.isEmpty() || Line.startsWith(u'#')) continue;
    if (Line.startsWith(u'[')) {
      if (!Line.endsWith(u']')) return std::nullopt;
      Group = Line.mid(1, Line.size() - 2);
      if (Result.contains(Group)) return std::nullopt;  // groups may not repeat
      // Creating the entry here keeps a group with no keys in the result and lets the check above
      // catch a second heading of the same name.
      Result[Group];
      continue;
    }
    const qsizetype Equals = Line.indexOf(u'=');
    // indexOf gives -1 without '=' and 0 for a line starting with '=', so both are refused, as is
    // any key line before the first group heading.
    if (Equals <= 0 || Group.isEmpty()) return std::nullopt;
    const QString Key = Line.left(Equals).trimmed();
    if (Result[Group].contains(Key)) return std::nullopt;  // keys may not repeat
    // Spaces before and after "=" are ignored.
    QString Value = Line.mid(Equals + 1);
    while (Value.startsWith(u' ')) Value.remove(0, 1);
    Result[Group][Key] = Value;
  }
  return Result;
}

std::optional<QString> UnescapeString(const QString& Raw) {
  QString Result;
  for (qsizetype I = 0; I < Raw.size(); ++I) {
    if (Raw[I] != u'\\') {
      Result += Raw[I];
      continue;
    }
    // A backslash as the last character has nothing to escape, so the whole value is refused.
    if (++I == Raw.size()) return std::nullopt;
    switch (Raw[I].unicode()) {
      case u's': Result += u' '; break;
      case u'n': Result += u'\n'; break;
      case u't': Result += u'\t'; break;
      case u'r': Result += u'\r'; break;
      case u'\\': Result += u'\\'; break;
      default: return std::nullopt;
    }
  }
  return Result;
}

std::optional<QStringList> ExecArguments(const QString& Exec, const QString& File) {
  // 1. Undo the quoting.
  QStringList Raw;
  QString Current;
  bool InWord = false;
  for (qsizetype I = 0; I < Exec.size(); ++I) {
    const QChar C = Exec[I];
    if (C == u' ') {
      if (InWord) {
        Raw.append(Current);
        Current.clear();
        InWord = false;
      }
      continue;
    }
    // Set before the quote test as well, so an empty quoted argument such as `""` still yields an
    // empty argument when the blank after it closes the word.
    InWord = true;
    if (C != u'"') {
      // Reserved characters must be quoted.
      if (QStringLiteral("\t\n'\\><~|&;$*?#()`").contains(C)) return std::nullopt;
      Current += C;
      continue;
    }
    for (++I;; ++I) {
      if (I == Exec.size()) return std::nullopt;  // no closing quote
      const QChar Q = Exec[I];
      if (Q == u'"') break;
      if (Q == u'\\') {
        if (I + 1 == Exec.size()) return std::nullopt;
        const QChar Next = Exec[I + 1];
        if (Next != u'"' && Next != u'`' && Next != u'$' && Next != u'\\') return std::nullopt;
        Current += Next;
        ++I;
        continue;
      }
      if (Q == u'`' || Q == u'$') return std::nullopt;  // must be escaped
      Current += Q;
    }
  }
  if (InWord) Raw.append(Current);

  // 2. Expand the field codes.
  QStringList Result;
  // Codes are expanded only after unquoting, so a quoted "%f" still expands: `app --open "%f"`
  // with File "/tmp/a b" gives ["app", "--open", "/tmp/a b"], one argument despite the blank.
  for (const QString& Arg : Raw) {
    QString Expanded;
    for (qsizetype I = 0; I < Arg.size(); ++I) {
      if (Arg[I] != u'%') {
        Expanded += Arg[I];
        continue;
      }
      if (++I == Arg.size()) return std::nullopt;
      const QChar Code = Arg[I];
      if (Code == u'%')
        Expanded += u'%';
      else if (Code == u'f' || Code == u'F' || Code == u'u' || Code == u'U')
        Expanded += File;
      else
        return std::nullopt;  // no other code is expected in our files
    }
    Result.append(Expanded);
  }
  return Result;
}

}  // namespace testing_desktop_entry

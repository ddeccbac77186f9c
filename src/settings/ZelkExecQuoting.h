#pragma once
// Quoting of paths and commands for the files that the file managers read, so
// that any path (blanks, quotes, "%", "$", "\", non-ASCII letters) reaches the
// started program unchanged.

#include <QString>
#include <QStringList>

namespace zelk::quoting {

// One argument of a Desktop Entry "Exec" key: in double quotes, with "\"",
// "`", "$" and "\" escaped by a backslash and "%" doubled (a literal percent
// sign). The result still needs DesktopEntryString before it goes into a file.
QString DesktopExecArg(const QString& Arg);
// An "Exec" line: every argument quoted as above, then FieldCode (such as
// "%f") as the last, unquoted, argument when it is not empty.
QString DesktopExecLine(const QStringList& Arguments, const QString& FieldCode);
// A value of type string in a Desktop Entry or GLib key file: "\" as "\\",
// line breaks and tabs as "\n", "\r", "\t", and a leading blank as "\s".
QString DesktopEntryString(const QString& Value);

// One word for a POSIX shell (and GLib's g_shell_parse_argv): in single
// quotes, a single quote written as '\''.
QString ShellWord(const QString& Word);

}  // namespace zelk::quoting

#pragma once
// A reader of Desktop Entry files after the freedesktop.org Desktop Entry
// rules, independent of the code that writes them: the key file
// syntax, the escapes of string values, and the quoting and field codes of
// the Exec key. The tests use it to read back what the verbs wrote, as a file
// manager would.

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace testing_desktop_entry {

// Group name -> key -> raw value (not unescaped), from a UTF-8 key file.
using TKeyFile = QMap<QString, QMap<QString, QString>>;
std::optional<TKeyFile> ParseKeyFile(const QByteArray& Text);

// The value of a string key with "\s", "\n", "\t", "\r" and "\\" resolved;
// nothing when it holds another, invalid escape.
std::optional<QString> UnescapeString(const QString& Raw);

// The arguments of an (unescaped) Exec value: split at blanks, quoted
// arguments unquoted, then the field codes expanded: "%f" and "%F" give File,
// "%u" and "%U" give File as given, "%%" a percent sign. Nothing when the
// quoting is malformed.
std::optional<QStringList> ExecArguments(const QString& Exec, const QString& File);

}  // namespace testing_desktop_entry

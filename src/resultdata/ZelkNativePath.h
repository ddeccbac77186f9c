#pragma once
// File names as the file system holds them (bytes, normally UTF-8) and as the
// results list holds them (QString), without losing a byte either way.
//
// QFile::decodeName turns bytes that are not valid UTF-8 into U+FFFD, so such
// a file could be listed but never opened again. Here every such byte B
// becomes the lone surrogate U+DC00 + B (B >= 0x80), which no valid text
// contains, and encoding gives the very byte back.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <string_view>

QString ZelkDecodePath(std::string_view Bytes);
QByteArray ZelkEncodePath(QStringView Path);
// The file: URL of a path; bytes that are not valid UTF-8 stay percent-encoded.
QUrl ZelkFileUrl(const QString& Path);
// The path as text for the clipboard. A path that is valid text is given as
// it is. A path holding bytes that are not valid UTF-8 is given in bash's
// ANSI-C quoting, $'...', each such byte as \xNN (and \, ' and control
// characters escaped), so that pasted into a shell it names the very file.
QString ZelkShellPath(const QString& Path);
// A name or path as one line of text for the list: a line break becomes
// U+23CE (⏎, RETURN SYMBOL) and every other control character its symbol
// from the Control Pictures block (U+2400 + code, DEL U+2421), so that a name
// holding a line break shows whole on one line. Other text is kept.
// A text without control characters is returned as it is, shared, not copied.
QString ZelkVisibleText(QString Text);

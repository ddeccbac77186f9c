/*
 * Opens a file at a given line by asking xdg-mime, without blocking, which desktop entry is the
 * default for text/plain, turning a known entry into an editor command that takes a line number,
 * and starting that command detached. When there is no line, the query cannot start, the editor is
 * unknown or the launch fails, the file is opened through Shell.OpenUrl instead. The query process
 * deletes itself from whichever of its two handlers ends it.
 */
#include "ZelkLineOpener.h"

#include "resultdata/ZelkNativePath.h"

#include <QProcess>

namespace {

// Trims the trailing newline of the xdg-mime output and drops ".desktop". For example,
// "org.kde.kate.desktop\n" gives "kate". A name without a dot is kept whole, because lastIndexOf
// gives -1 and mid(0) is the whole string.
QString EntryName(QString DesktopEntry) {
  DesktopEntry = DesktopEntry.trimmed();
  if (DesktopEntry.endsWith(QLatin1String(".desktop"))) DesktopEntry.chop(8);
  // Reverse-domain names: the last part names the program.
  return DesktopEntry.mid(DesktopEntry.lastIndexOf(u'.') + 1).toLower();
}

void OpenFile(const QString& Path, const TZelkShellActions& Shell) {
  if (Shell.OpenUrl) Shell.OpenUrl(ZelkFileUrl(Path));
}

}  // namespace

QStringList ZelkEditorCommandAtLine(const QString& DesktopEntry, const QString& Path, quint64 Line) {
  const QString Name = EntryName(DesktopEntry);
  const QString Number = QString::number(Line);
  if (Name == QLatin1String("kate") || Name == QLatin1String("kwrite"))
    return {Name, QStringLiteral("--line"), Number, Path};
  if (Name == QLatin1String("gedit") || Name == QLatin1String("gvim")) return {Name, QLatin1Char('+') + Number, Path};
  if (Name == QLatin1String("code")) return {Name, QStringLiteral("--goto"), Path + QLatin1Char(':') + Number};
  if (Name == QLatin1String("vim") || Name == QLatin1String("nvim"))
    return {QStringLiteral("x-terminal-emulator"), QStringLiteral("-e"), Name, QLatin1Char('+') + Number, Path};
  return {};
}

void ZelkOpenAtLine(const QString& Path, quint64 Line, const TZelkShellActions& Shell) {
  if (Line == 0) {
    OpenFile(Path, Shell);
    return;
  }
  auto* Query = new QProcess;
  // The process is deleted only after its output is read. An empty entry gives no command, which
  // leads to the same fallback as a failed launch.
  QObject::connect(Query, &QProcess::finished, Query, [Query, Path, Line, Shell] {
    const QString Entry = QString::fromUtf8(Query->readAllStandardOutput());
    Query->deleteLater();
    QStringList Command = ZelkEditorCommandAtLine(Entry, Path, Line);
    if (Command.isEmpty() || !QProcess::startDetached(Command.takeFirst(), Command)) OpenFile(Path, Shell);
  });
  QObject::connect(Query, &QProcess::errorOccurred, Query, [Query, Path, Shell](QProcess::ProcessError Error) {
    // Only FailedToStart is handled here, because finished is not emitted after it. Handling other
    // errors as well would delete the process and open the file a second time.
    if (Error != QProcess::FailedToStart) return;  // finished follows
    Query->deleteLater();
    OpenFile(Path, Shell);
  });
  Query->start(QStringLiteral("xdg-mime"),
               {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")});
}

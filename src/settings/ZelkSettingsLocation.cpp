#include "ZelkSettingsLocation.h"

#include "GlobalFuncs.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {

// Whether a file can be created in Folder. Asked of the system (access(2)),
// not guessed from permission bits.
bool FolderWritable(const QString& Folder) {
  const QByteArray Native = QFile::encodeName(Folder);
  return !Native.isEmpty() && ::access(Native.constData(), W_OK | X_OK) == 0;
}

}  // namespace

QString ChooseSettingsFile(const QString& ExecutableFolder, const QString& UserConfigFolder,
                           const QString& FileName) {
  const QString Beside = QDir(ExecutableFolder).filePath(FileName);
  if (!ExecutableFolder.isEmpty() && (QFileInfo::exists(Beside) || FolderWritable(ExecutableFolder)))
    return Beside;
  return QDir(UserConfigFolder).filePath(FileName);
}

QString SettingsFileLocation() {
  return ChooseSettingsFile(QFileInfo(RunningExecutablePath()).absolutePath(),
                            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
                            QString::fromLatin1(kSettingsFileName));
}

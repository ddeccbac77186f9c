/*
 * Decides where the settings file goes: beside the executable when that works, otherwise in the
 * per-user configuration folder.
 */
#include "ZelkSettingsLocation.h"

#include "GlobalFuncs.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/PathNames.h"

namespace {

// Whether a file can be created in Folder.
bool FolderWritable(const QString& Folder) { return zelk::IsWritableFolder(QFile::encodeName(Folder).toStdString()); }

}  // namespace

QString ChooseSettingsFile(const QString& ExecutableFolder, const QString& UserConfigFolder, const QString& FileName) {
  const QString Beside = QDir(ExecutableFolder).filePath(FileName);
  // An existing file beside the program wins even when that folder is read-only. An empty
  // executable folder always leads to the user folder.
  if (!ExecutableFolder.isEmpty() && (QFileInfo::exists(Beside) || FolderWritable(ExecutableFolder))) return Beside;
  return QDir(UserConfigFolder).filePath(FileName);
}

QString SettingsFileLocation() {
  return ChooseSettingsFile(QFileInfo(RunningExecutablePath()).absolutePath(),
                            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
                            QString::fromLatin1(kSettingsFileName));
}

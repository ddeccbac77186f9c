#pragma once
// Where the settings file lies.

#include <QString>

// ExecutableFolder/FileName when that folder is writable or already holds the
// file (portable use: the settings move with the program), otherwise
// UserConfigFolder/FileName (an installed program cannot write beside itself).
QString ChooseSettingsFile(const QString& ExecutableFolder, const QString& UserConfigFolder, const QString& FileName);

// ChooseSettingsFile for the running program and zelksearch.ini, with the
// per-user folder QStandardPaths::AppConfigLocation. Needs the QCoreApplication.
QString SettingsFileLocation();

#pragma once
// Qt's own Chinese texts (the "Cancel" and "OK" of message boxes, the whole
// file dialog, the context menu of a line edit), so that the standard parts of
// the window read Chinese like the rest of it.

#include <QString>
#include <QStringList>

class QCoreApplication;

// The folders searched for Qt's translation files, in this order: Qt's own
// translations folder (QLibraryInfo::TranslationsPath), then, for a program
// copied or installed beside its own Qt, "translations" beside ProgramDir and
// "../share/qt6/translations" above it. Folders that do not exist are left out.
QStringList QtTranslationFolders(const QString& ProgramDir);

// Installs the translator of "qtbase_zh_CN" from the first of those folders
// that holds it, owned by App, and a few texts of the file dialog that the
// catalog lacks ("Folder" in its type column). Returns false when no folder
// holds the catalog; the standard texts then stay English.
bool InstallQtChineseTranslations(QCoreApplication& App);

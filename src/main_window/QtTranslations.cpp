#include "QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

const QString QtBaseCatalog = QStringLiteral("qtbase_zh_CN");

}  // namespace

QStringList QtTranslationFolders(const QString& ProgramDir) {
  QStringList Candidates{QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
  if (!ProgramDir.isEmpty()) {
    const QDir Program(ProgramDir);
    Candidates.append(Program.filePath(QStringLiteral("translations")));
    Candidates.append(Program.filePath(QStringLiteral("../share/qt6/translations")));
  }
  QStringList Folders;
  for (const QString& Candidate : Candidates) {
    const QString Clean = QDir::cleanPath(Candidate);
    if (!Clean.isEmpty() && QDir(Clean).exists() && !Folders.contains(Clean)) Folders.append(Clean);
  }
  return Folders;
}

bool InstallQtChineseTranslations(QCoreApplication& App) {
  for (const QString& Folder : QtTranslationFolders(QCoreApplication::applicationDirPath())) {
    auto* Translator = new QTranslator(&App);
    if (Translator->load(QtBaseCatalog, Folder) && QCoreApplication::installTranslator(Translator)) return true;
    delete Translator;
  }
  return false;
}

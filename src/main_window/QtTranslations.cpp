/*
 * Installs Qt's Chinese texts. A supplement translator that answers a few texts of
 * QAbstractFileIconProvider is installed first. Then the first candidate folder whose qtbase_zh_CN
 * loads supplies the main translator. Qt asks the most recently installed translator first, so the
 * catalog is consulted before the supplement, which only answers where the catalog returns
 * nothing.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

const QString QtBaseCatalog = QStringLiteral("qtbase_zh_CN");

// Texts of the file dialog that Qt's own catalog leaves out (the type column's
// "Folder" and its kin); asked after the catalog, answering only these.
class TQtTextsSupplement final : public QTranslator {
public:
  using QTranslator::QTranslator;

  // Reports itself as non-empty even though it loads no file, so that it counts as a translator
  // with content.
  bool isEmpty() const override { return false; }

  QString translate(const char* Context, const char* SourceText, const char*, int) const override {
    // An empty result means "no translation", and Qt then falls back to the source text.
    if (qstrcmp(Context, "QAbstractFileIconProvider") != 0 || !SourceText) return {};
    static const struct {
      const char* Source;
      const char16_t* Text;
    } Texts[] = {{"Folder", u"文件夹"},
                 {"Drive", u"驱动器"},
                 {"Shortcut", u"快捷方式"},
                 {"Unknown", u"未知"},
                 {"File", u"文件"}};
    for (const auto& Entry : Texts)
      if (qstrcmp(SourceText, Entry.Source) == 0) return QString::fromUtf16(Entry.Text);
    return {};
  }
};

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
    // cleanPath turns "<dir>/../share/qt6/translations" into a plain path. This lets a folder
    // reached two ways compare equal, so it is listed once.
    if (!Clean.isEmpty() && QDir(Clean).exists() && !Folders.contains(Clean)) Folders.append(Clean);
  }
  return Folders;
}

bool InstallQtChineseTranslations(QCoreApplication& App) {
  QCoreApplication::installTranslator(new TQtTextsSupplement(&App));
  for (const QString& Folder : QtTranslationFolders(QCoreApplication::applicationDirPath())) {
    auto* Translator = new QTranslator(&App);
    // The loop stops at the first translator that both loads and installs. A failed one is
    // deleted, since it would otherwise stay owned by App unused.
    if (Translator->load(QtBaseCatalog, Folder) && QCoreApplication::installTranslator(Translator)) return true;
    delete Translator;
  }
  return false;
}

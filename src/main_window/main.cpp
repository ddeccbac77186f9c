// zelksearch: the search window. The first argument, when given, is the
// folder to search; it only fills the folder field. A saved search file
// (*.zelksearch) given instead is opened.

#include "QtTranslations.h"
#include "SaveSearchCommands.h"
#include "SignalCloser.h"
#include "TestProbe.h"
#include "ZelkRtlUtils.h"
#include "ZelkSearchMain.h"
#include "resultdata/ZelkNativePath.h"

#include "controls/ZelkHint.h"
#include "search/CharTables.h"
#include "settings/GlobalFuncs.h"

#if ZELK_DOCUMENTS
#include "documents/ExtractorClient.h"
#include "documents/ExtractorSources.h"
#include "documents/TextCache.h"

#include <unistd.h>
#endif

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

#include <clocale>
#include <memory>

zelk::TDocumentSourceFactory ProgramDocumentSources() {
#if ZELK_DOCUMENTS
  // Without the extractor (a program copied without it) the window offers
  // no document search rather than calling every document unreadable.
  const std::string Extractor = zelk::ExtractorProgramPath();
  if (Extractor.empty() || ::access(Extractor.c_str(), X_OK) != 0) return {};
  // One cache for the searches and the preview pane.
  return zelk::MakeCachedSourceFactory(std::make_shared<zelk::TTextCache>(), zelk::ExtractorVersion(),
                                       zelk::MakeExtractorSourceFactory());
#else
  return {};
#endif
}

int main(int argc, char* argv[]) {
  std::setlocale(LC_ALL, "");
  zelk::InitCharTables();

  QApplication App(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zelksearch"));
  QApplication::setOrganizationName(QStringLiteral("Zelk"));
  QApplication::setApplicationDisplayName(TForm_SearchMain::ApplicationTitle);
  QApplication::setWindowIcon(ZelkAppIcon());
  InstallQtChineseTranslations(App);  // the standard dialogs' buttons in Chinese
  InstallBalloonHints();

  TGlobalFuncsScope Globals;
  // The folder as the file system names it, even when it is not valid text.
  const QString Argument = argc > 1 ? ZelkDecodePath(argv[1]) : QString();
  const bool IsSearchFile =
      Argument.endsWith(QStringLiteral(".zelksearch"), Qt::CaseInsensitive) && QFileInfo(Argument).isFile();
  StartupFolder = IsSearchFile ? QString() : Argument;

  int ExitCode = 0;
  {
    TForm_SearchMain Form(TWindowServices::Program());
    TSignalCloser Closer(&Form);
    TTestProbe Probe(&Form);  // acceptance runs only: see TestProbe.h
    Form.show();
    if (IsSearchFile) Form.OpenSearchFile(Argument);
    ExitCode = QApplication::exec();
  }  // the window writes its settings here, before the settings object goes
  return ExitCode;
}

#pragma once
// TWindowServices: what the search window uses of the process around it — the
// settings store, the browser, the file-manager verbs and the folder named on
// the command line. main() hands in the program's own (Program()); tests hand
// in theirs, so that nothing process-wide is replaced and restored.
//
// A default-made value uses none of them: no settings (the window starts from
// its defaults and saves nothing), an opener that opens nothing, no verbs, no
// document sources (documents are searched as plain files).

#include "documents/DocumentSource.h"
#include "settings/GlobalFuncs.h"
#include "weblink/ZelkWebUtils.h"

#include <QString>

class TZelkAppModule;

// The program's document sources: the text cache in front of the extractor
// program; none where there is no extractor (a Windows build, or zelkextract
// not found beside the program). Defined by the program (main.cpp), which
// links the extractor's client.
zelk::TDocumentSourceFactory ProgramDocumentSources();

struct TWindowServices {
  // The settings file's module "General" (SettingsKeys.h); outlives the window.
  TZelkAppModule* Settings = nullptr;
  // Opens the home page and the links of the ads.
  TUrlOpener UrlOpener;
  // Makes the backend of the file-manager verbs for each use.
  TShellVerbsFactory ShellVerbs;
  // The folder field's text at start; empty: the latest folder of the history.
  QString StartupFolder;
  // Where the text of documents (PDF, Office, archives) comes from, one
  // source per thread that reads them (the searches and the preview pane);
  // none: the 搜索文档内容 box is disabled. main() hands in the text cache in
  // front of the extractor program where there is one.
  zelk::TDocumentSourceFactory DocumentSources;

  // The program's: GeneralSettings(), the browser, the platform's verbs,
  // StartupFolder and ProgramDocumentSources().
  static TWindowServices Program() {
    return TWindowServices{GeneralSettings(), OpenInBrowser, PlatformShellVerbs, ::StartupFolder,
                           ProgramDocumentSources()};
  }
};

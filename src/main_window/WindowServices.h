#pragma once
// TWindowServices: what the search window uses of the process around it — the
// settings store, the browser, the file-manager verbs and the folder named on
// the command line. main() hands in the program's own (Program()); tests hand
// in theirs, so that nothing process-wide is replaced and restored.
//
// A default-made value uses none of them: no settings (the window starts from
// its defaults and saves nothing), an opener that opens nothing, no verbs.

#include "settings/GlobalFuncs.h"
#include "weblink/ZelkWebUtils.h"

#include <QString>

class TZelkAppModule;

struct TWindowServices {
  // The settings file's module "General" (SettingsKeys.h); outlives the window.
  TZelkAppModule* Settings = nullptr;
  // Opens the home page and the links of the ads.
  TUrlOpener UrlOpener;
  // Makes the backend of the file-manager verbs for each use.
  TShellVerbsFactory ShellVerbs;
  // The folder field's text at start; empty: the latest folder of the history.
  QString StartupFolder;

  // The program's: GeneralSettings(), the browser, the platform's verbs and
  // StartupFolder.
  static TWindowServices Program() {
    return TWindowServices{GeneralSettings(), OpenInBrowser, PlatformShellVerbs, ::StartupFolder};
  }
};

#pragma once
// "打开方式": the applications the desktop associates with a file, found the
// way the freedesktop MIME applications standard describes: the user's and the
// system's mimeapps.list (defaults first, added and removed associations) and
// each data folder's applications/mimeinfo.cache (or, where that index was
// never built, the desktop files' own MimeType keys), for the file's MIME type and
// then its parent types; each application's desktop entry gives its name and
// Exec line. No desktop session, D-Bus or other program is needed, and
// nothing here blocks beyond reading those small files.

#include <QString>
#include <QStringList>

struct TZelkDesktopApp {
  QString Id;        // the desktop file's id, e.g. "org.gnome.gedit.desktop"
  QString Name;      // Name[zh_CN], Name[zh] or Name
  QString Exec;      // the Exec line, field codes unexpanded
  QString IconName;  // the Icon key: a theme name or a path
  QString Terminal;  // for a program that runs in a terminal (Terminal=true): the terminal to run it in
};

// The folders searched (XDG base directories): config first
// ($XDG_CONFIG_HOME, $XDG_CONFIG_DIRS) and data ($XDG_DATA_HOME, $XDG_DATA_DIRS),
// with the specified defaults where a variable is unset.
struct TZelkXdgFolders {
  QStringList Config;
  QStringList Data;
  static TZelkXdgFolders FromEnvironment();
};

// The applications for a MIME type (its ancestors' after its own), the
// default first, each once; entries that are hidden, not shown or without an
// Exec line are left out, and so are terminal programs when no terminal
// (x-terminal-emulator, xterm) is installed. Empty when none.
QList<TZelkDesktopApp> ZelkAppsForMimeType(const QString& MimeType, const TZelkXdgFolders& Folders);

// The command line of an Exec field for the given files, as program and
// arguments: quoting and escapes undone as the Desktop Entry standard says, %f/%u
// give the first file (as path or file URL), %F/%U all of them, %i the icon
// ("--icon NAME"), %c the name, %k nothing here, %% a "%"; other codes go.
// When the line names no file code, the files are appended; a terminal
// program's command is run as "TERMINAL -e COMMAND...". Empty when the line is
// empty or its quoting is broken.
QStringList ZelkExpandExec(const TZelkDesktopApp& App, const QStringList& Paths);

// The commands that open Paths with App: one for all of them when its Exec
// line takes several files (%F, %U), else one per file.
QList<QStringList> ZelkOpenWithCommands(const TZelkDesktopApp& App, const QStringList& Paths);

#pragma once
// Opening a file at one of its lines: with the desktop's default text editor
// when its desktop entry is one known to take a line number, otherwise the
// file itself through the results list's shell actions.

#include "main_window/results/ZelkExplorerListView.h"

#include <QString>
#include <QStringList>

// The command (program first) that opens Path at Line with the editor of the
// desktop entry DesktopEntry ("org.kde.kate.desktop", "code.desktop", ...);
// empty when that editor is not known to take a line.
QStringList ZelkEditorCommandAtLine(const QString& DesktopEntry, const QString& Path, quint64 Line);

// Opens Path at Line (0: just the file). Asks xdg-mime for the default text
// editor without blocking; falls back to Shell.OpenUrl.
void ZelkOpenAtLine(const QString& Path, quint64 Line, const TZelkShellActions& Shell);

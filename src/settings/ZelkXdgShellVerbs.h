#pragma once
// The file-manager verbs on a Linux desktop: files under a data folder
// ($XDG_DATA_HOME, by default ~/.local/share) that the common file managers
// read.
//
//   folder verb (folders, mount points)
//     kio/servicemenus/zelksearch-folder.desktop     KDE service menu (Dolphin...)
//     nemo/actions/zelksearch-folder.nemo_action     Nemo action
//     nemo/actions/zelksearch-folder.sh              its command
//     nautilus/scripts/Zarvo文件搜索                  Nautilus script
//   locate verb (files)
//     kio/servicemenus/zelksearch-locate.desktop
//     nemo/actions/zelksearch-locate.nemo_action
//     nemo/actions/zelksearch-locate.sh
//     nautilus/scripts/打开所在文件夹
//
// Captions drop the access-key mark (none of these menus takes "&").
//
// The folder verb runs the program with the folder as its only argument; the
// program's path is written into each file quoted for that file's rules
// (Desktop Entry quoting, POSIX shell quoting), so any path passes through
// unchanged. The locate verb runs a short POSIX shell snippet that turns the
// file's path into a file:// URI and calls org.freedesktop.FileManager1.ShowItems
// on the session bus with dbus-send (or gdbus); when neither works it opens the
// file's folder with xdg-open. It does not need the program.
//
// A verb counts as present while any of its files exists; adding writes all of
// them again (atomically, each), removing deletes all of them. Failures answer
// false and throw nothing.

#include "ZelkShellVerbs.h"

#include <QString>
#include <QStringList>

class TZelkXdgShellVerbs final : public IZelkShellVerbs {
public:
  // DataHome: the base folder for the files; empty means the current
  // $XDG_DATA_HOME, or ~/.local/share when that is unset or not absolute.
  explicit TZelkXdgShellVerbs(const QString& DataHome = QString());

  bool FolderVerbRegistered() const override;
  bool LocateVerbRegistered() const override;
  bool AddFolderVerb(const QString& ProgramPath) override;
  bool AddLocateVerb() override;
  bool RemoveFolderVerb() override;
  bool RemoveLocateVerb() override;

  const QString& DataHome() const { return FDataHome; }
  // Full paths of every file of each verb.
  QStringList FolderVerbFiles() const;
  QStringList LocateVerbFiles() const;

  // $XDG_DATA_HOME when it is set and absolute, otherwise ~/.local/share.
  static QString DefaultDataHome();

private:
  QString FDataHome;
};

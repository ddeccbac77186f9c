/*
 * Registers the two verbs on Linux by writing files under the XDG data home. For each verb it
 * writes a KDE service menu, a Nemo action with its script, and a Nautilus script. The scripts are
 * built from command lists: the folder verb embeds the program path as a quoted shell word, and
 * the locate verb asks the file manager over D-Bus to show the file. A verb counts as registered
 * when any of its four files exists, and removal deletes all four. No state is kept beyond the
 * data home folder.
 */
#include "ZelkXdgShellVerbs.h"

#include "ZelkExecQuoting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace zelk::quoting;

namespace {

const QString kKdeFolder = QStringLiteral("kio/servicemenus/zelksearch-folder.desktop");
const QString kKdeLocate = QStringLiteral("kio/servicemenus/zelksearch-locate.desktop");
const QString kNemoFolder = QStringLiteral("nemo/actions/zelksearch-folder.nemo_action");
const QString kNemoFolderScript = QStringLiteral("nemo/actions/zelksearch-folder.sh");
const QString kNemoLocate = QStringLiteral("nemo/actions/zelksearch-locate.nemo_action");
const QString kNemoLocateScript = QStringLiteral("nemo/actions/zelksearch-locate.sh");
const QString kNautilusScripts = QStringLiteral("nautilus/scripts/");

// These permissions are rwxr-xr-x, used for the scripts and the KDE service menus; kPlain below is
// rw-r--r--, used for the Nemo action files.
constexpr QFileDevice::Permissions kExecutable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
constexpr QFileDevice::Permissions kPlain =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

QString FolderCaption() { return CaptionWithoutAccessKey(QString::fromUtf16(kFolderVerbCaption)); }
QString LocateCaption() { return CaptionWithoutAccessKey(QString::fromUtf16(kLocateVerbCaption)); }

// The commands of the folder verb's scripts: the chosen folder (or the folder
// of a chosen file, or the current folder when nothing is chosen) as the
// program's only argument.
QStringList FolderCommands(const QString& ProgramPath) {
  // Traced: with no argument, d becomes $PWD; a relative "sub" becomes $PWD/sub; a file such as
  // /x/f.txt fails the -d test and becomes /x.
  return {
      QStringLiteral("d=${1:-$PWD}"),
      QStringLiteral("case $d in /*) ;; *) d=$PWD/$d ;; esac"),
      QStringLiteral("[ -d \"$d\" ] || d=$(dirname -- \"$d\")"),
      QStringLiteral("exec ") + ShellWord(ProgramPath) + QStringLiteral(" \"$d\""),
  };
}

// The commands of the locate verb: the file's path as a file:// URI (every
// byte but "/" percent-encoded, with POSIX tools only), handed to the file
// manager's ShowItems on the session bus; the folder in the default file
// manager when no file manager answers.
QStringList LocateCommands() {
  return {
      QStringLiteral("[ -n \"$1\" ] || exit 0"),
      QStringLiteral("p=$1"),
      QStringLiteral("case $p in /*) ;; *) p=$PWD/$p ;; esac"),
      QStringLiteral("u=file://$(printf '%s' \"$p\" | od -An -v -tx1 | tr -d ' \\n' | sed 's/../%&/g; s,%2f,/,g')"),
      QStringLiteral("dbus-send --session --print-reply --type=method_call --dest=org.freedesktop.FileManager1"
                     " /org/freedesktop/FileManager1 org.freedesktop.FileManager1.ShowItems"
                     " array:string:\"$u\" string: >/dev/null 2>&1 && exit 0"),
      QStringLiteral("gdbus call --session --dest org.freedesktop.FileManager1 --object-path"
                     " /org/freedesktop/FileManager1 --method org.freedesktop.FileManager1.ShowItems"
                     " \"['$u']\" '' >/dev/null 2>&1 && exit 0"),
      QStringLiteral("exec xdg-open \"$(dirname -- \"$p\")\""),
  };
}

QString Script(const QString& Purpose, const QStringList& Commands) {
  // The script is made of the shebang line, a comment naming its purpose, then one command per
  // line.
  return QStringLiteral("#!/bin/sh\n# ZelkSearch: ") + Purpose + u'\n' + Commands.join(u'\n') + u'\n';
}

QString KdeServiceMenu(const QString& MimeTypes, const QString& ActionId, const QString& Caption, const QString& Exec) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Service\n"
             "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
             "MimeType=%1\n"
             "Actions=%2;\n"
             "X-KDE-Priority=TopLevel\n"
             "\n"
             "[Desktop Action %2]\n"
             "Name=%3\n"
             "Icon=zelksearch\n"
             "Exec=%4\n")
      .arg(MimeTypes, ActionId, DesktopEntryString(Caption), DesktopEntryString(Exec));
}

// Nemo replaces its tokens ("%F"...) anywhere in the command, so a literal
// "%" of the script's path is doubled.
QString NemoAction(const QString& Caption, const QString& Extensions, const QString& ScriptPath) {
  QString Command = ShellWord(ScriptPath);
  // For example, a literal "50%" in the script path becomes "50%%", which Nemo reads back as
  // "50%".
  Command.replace(u'%', QStringLiteral("%%"));
  return QStringLiteral(
             "[Nemo Action]\n"
             "Name=%1\n"
             "Exec=%2 %F\n"
             "Icon-Name=zelksearch\n"
             "Selection=s\n"
             "Extensions=%3\n")
      .arg(DesktopEntryString(Caption), DesktopEntryString(Command), Extensions);
}

bool WriteFile(const QString& Path, const QString& Text, QFileDevice::Permissions Permissions) {
  // The parent folders are created first. QSaveFile writes to a temporary file and replaces the
  // target only on commit, so a failed write leaves any old file in place.
  if (!QDir().mkpath(QFileInfo(Path).absolutePath())) return false;
  QSaveFile File(Path);
  if (!File.open(QIODevice::WriteOnly)) return false;
  const QByteArray Bytes = Text.toUtf8();
  if (File.write(Bytes) != Bytes.size()) {
    File.cancelWriting();
    return false;
  }
  // Permissions are set after commit, because the file at Path exists only from then on.
  return File.commit() && QFile::setPermissions(Path, Permissions);
}

bool RemoveFiles(const QStringList& Paths) {
  bool AllGone = true;
  for (const QString& Path : Paths) {
    QFileInfo Info(Path);
    // A dangling symlink reports exists() as false, so isSymLink counts it too. A file that is
    // already absent does not make the answer false.
    if ((Info.exists() || Info.isSymLink()) && !QFile::remove(Path)) AllGone = false;
  }
  return AllGone;
}

bool AnyExists(const QStringList& Paths) {
  for (const QString& Path : Paths)
    if (QFileInfo(Path).exists()) return true;
  return false;
}

}  // namespace

TZelkXdgShellVerbs::TZelkXdgShellVerbs(const QString& DataHome)
    : FDataHome(DataHome.isEmpty() ? DefaultDataHome() : DataHome) {}

QString TZelkXdgShellVerbs::DefaultDataHome() {
  const QString FromEnvironment = qEnvironmentVariable("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, and ~/.local/share is used instead.
  if (!FromEnvironment.isEmpty() && QDir::isAbsolutePath(FromEnvironment)) return FromEnvironment;
  return QDir::homePath() + QStringLiteral("/.local/share");
}

QStringList TZelkXdgShellVerbs::FolderVerbFiles() const {
  const QString Base = FDataHome + u'/';
  // AddFolderVerb and AddLocateVerb index this list, so the order matters: [0] the KDE menu, [1]
  // the Nemo action, [2] its script, [3] the Nautilus script named by the caption without its
  // access key.
  return {Base + kKdeFolder, Base + kNemoFolder, Base + kNemoFolderScript, Base + kNautilusScripts + FolderCaption()};
}

QStringList TZelkXdgShellVerbs::LocateVerbFiles() const {
  const QString Base = FDataHome + u'/';
  return {Base + kKdeLocate, Base + kNemoLocate, Base + kNemoLocateScript, Base + kNautilusScripts + LocateCaption()};
}

bool TZelkXdgShellVerbs::FolderVerbRegistered() const { return AnyExists(FolderVerbFiles()); }

bool TZelkXdgShellVerbs::LocateVerbRegistered() const { return AnyExists(LocateVerbFiles()); }

bool TZelkXdgShellVerbs::AddFolderVerb(const QString& ProgramPath) {
  const QStringList Files = FolderVerbFiles();
  const QString Purpose = QStringLiteral("search in the chosen folder.");
  const QString Kde = KdeServiceMenu(QStringLiteral("inode/directory;"), QStringLiteral("ZelkSearchFolder"),
                                     FolderCaption(), DesktopExecLine({ProgramPath}, QStringLiteral("%f")));
  // Each file is written even when one before it failed.
  const bool KdeWritten = WriteFile(Files[0], Kde, kExecutable);
  // The Nemo script is written before the action that points at it.
  const bool NemoScriptWritten = WriteFile(Files[2], Script(Purpose, FolderCommands(ProgramPath)), kExecutable);
  const bool NemoWritten = WriteFile(Files[1], NemoAction(FolderCaption(), QStringLiteral("dir;"), Files[2]), kPlain);
  const bool NautilusWritten = WriteFile(Files[3], Script(Purpose, FolderCommands(ProgramPath)), kExecutable);
  return KdeWritten && NemoScriptWritten && NemoWritten && NautilusWritten;
}

bool TZelkXdgShellVerbs::AddLocateVerb() {
  const QStringList Files = LocateVerbFiles();
  const QString Purpose = QStringLiteral("show the chosen file in its folder.");
  // The commands are joined by "; " into one line for sh -c. The "sh" after them fills $0, so a
  // path appended after it arrives as $1.
  const QString OneLine = LocateCommands().join(QStringLiteral("; "));
  const QString Exec = DesktopExecLine({QStringLiteral("sh"), QStringLiteral("-c"), OneLine, QStringLiteral("sh")},
                                       QStringLiteral("%f"));
  const QString Kde =
      KdeServiceMenu(QStringLiteral("all/allfiles;"), QStringLiteral("ZelkSearchLocate"), LocateCaption(), Exec);
  const bool KdeWritten = WriteFile(Files[0], Kde, kExecutable);
  const bool NemoScriptWritten = WriteFile(Files[2], Script(Purpose, LocateCommands()), kExecutable);
  const bool NemoWritten =
      WriteFile(Files[1], NemoAction(LocateCaption(), QStringLiteral("nodirs;"), Files[2]), kPlain);
  const bool NautilusWritten = WriteFile(Files[3], Script(Purpose, LocateCommands()), kExecutable);
  return KdeWritten && NemoScriptWritten && NemoWritten && NautilusWritten;
}

// True only when every file is gone or was never there.
bool TZelkXdgShellVerbs::RemoveFolderVerb() { return RemoveFiles(FolderVerbFiles()); }

bool TZelkXdgShellVerbs::RemoveLocateVerb() { return RemoveFiles(LocateVerbFiles()); }

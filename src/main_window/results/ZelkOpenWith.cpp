/*
 * Finds the applications associated with a MIME type and builds the command lines that open files
 * with one of them, reading only XDG config and data files. ZelkAppsForMimeType gathers ids from
 * the mimeapps.list groups and the per-folder caches for the type and its ancestors.
 * ReadDesktopApp then turns each id into a TZelkDesktopApp, dropping those that cannot be shown or
 * run. ZelkOpenWithCommands chooses between one command and one per file, and ZelkExpandExec
 * splits the Exec line with ExecWords and substitutes the field codes.
 */
#include "ZelkOpenWith.h"

#include "resultdata/ZelkNativePath.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMimeDatabase>
#include <QHash>
#include <QSet>
#include <QStandardPaths>

#include <optional>

namespace {

QStringList PathList(const char* Variable, const QStringList& Defaults) {
  const QString Value = qEnvironmentVariable(Variable);
  QStringList Paths;
  for (const QString& Path : Value.split(u':', Qt::SkipEmptyParts))
    if (QDir::isAbsolutePath(Path)) Paths.append(Path);
  // Relative entries are skipped. If none remain, including when the variable is unset or empty,
  // the defaults are used.
  return Paths.isEmpty() ? Defaults : Paths;
}

QString HomeFolder(const char* Variable, const QString& Default) {
  const QString Value = qEnvironmentVariable(Variable);
  // An unset or relative value falls back to the home folder plus Default, e.g. the home path
  // followed by "/.config".
  return QDir::isAbsolutePath(Value) ? Value : QDir::homePath() + Default;
}

// The key-value lines of one group of a desktop-style file.
QList<QPair<QString, QString>> ReadGroup(const QString& File, const QString& Group) {
  QList<QPair<QString, QString>> Entries;
  QFile In(File);
  // A file that cannot be opened yields no entries, so folders without a mimeapps.list are simply
  // passed over.
  if (!In.open(QIODevice::ReadOnly | QIODevice::Text)) return Entries;
  bool InGroup = false;
  const QString Header = u'[' + Group + u']';
  while (!In.atEnd()) {
    const QString Line = QString::fromUtf8(In.readLine()).trimmed();
    if (Line.isEmpty() || Line.startsWith(u'#')) continue;
    if (Line.startsWith(u'[')) {
      // Every header switches the state, so only lines between the wanted header and the next
      // header count; repeated keys are all kept, in file order.
      InGroup = Line == Header;
      continue;
    }
    const qsizetype Equals = Line.indexOf(u'=');
    // Equals > 0 skips lines without a key, such as "=x".
    if (InGroup && Equals > 0) Entries.append({Line.left(Equals).trimmed(), Line.mid(Equals + 1).trimmed()});
  }
  return Entries;
}

QStringList IdsOf(const QString& Value) { return Value.split(u';', Qt::SkipEmptyParts); }

QString DesktopFilePath(const QString& Id, const QStringList& DataFolders) {
  // "vendor-app.desktop" may lie at applications/vendor/app.desktop.
  for (const QString& Folder : DataFolders) {
    const QString Direct = Folder + QStringLiteral("/applications/") + Id;
    if (QFile::exists(Direct)) return Direct;
    QString Nested = Id;
    // Dashes are replaced cumulatively from the left: for "a-b-c.desktop" it tries
    // "a/b-c.desktop", then "a/b/c.desktop".
    for (qsizetype Dash = Nested.indexOf(u'-'); Dash > 0; Dash = Nested.indexOf(u'-', Dash + 1)) {
      Nested[Dash] = u'/';
      if (QFile::exists(Folder + QStringLiteral("/applications/") + Nested))
        return Folder + QStringLiteral("/applications/") + Nested;
    }
  }
  return {};
}

bool ReadDesktopApp(const QString& Id, const QStringList& DataFolders, TZelkDesktopApp& App) {
  const QString Path = DesktopFilePath(Id, DataFolders);
  if (Path.isEmpty()) return false;
  QHash<QString, QString> Keys;
  // A key repeated in the group keeps its last value.
  for (const auto& [Key, Value] : ReadGroup(Path, QStringLiteral("Desktop Entry"))) Keys.insert(Key, Value);
  // A missing Type key counts as Application.
  if (Keys.value(QStringLiteral("Type"), QStringLiteral("Application")) != QStringLiteral("Application")) return false;
  if (Keys.value(QStringLiteral("Hidden")) == QStringLiteral("true")) return false;
  if (Keys.value(QStringLiteral("NoDisplay")) == QStringLiteral("true")) return false;
  App.Id = Id;
  App.Exec = Keys.value(QStringLiteral("Exec"));
  App.IconName = Keys.value(QStringLiteral("Icon"));
  // Example: with Name[zh] and Name present but no Name[zh_CN], Name[zh] is used; with no Name
  // keys at all, the id itself.
  App.Name = Keys.value(QStringLiteral("Name[zh_CN]"),
                        Keys.value(QStringLiteral("Name[zh]"), Keys.value(QStringLiteral("Name"), Id)));
  if (Keys.value(QStringLiteral("Terminal")) == QStringLiteral("true")) {
    App.Terminal = QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
    if (App.Terminal.isEmpty()) App.Terminal = QStandardPaths::findExecutable(QStringLiteral("xterm"));
    if (App.Terminal.isEmpty()) return false;  // it could not be shown
  }
  // On a false result App may already be partly filled; the caller discards it.
  return !App.Exec.isEmpty();
}

// Splits an Exec line into words; nothing when its quoting is broken.
std::optional<QStringList> ExecWords(const QString& Exec) {
  QStringList Words;
  QString Word;
  bool InWord = false;
  bool Quoted = false;
  for (qsizetype I = 0; I < Exec.size(); ++I) {
    const QChar Ch = Exec[I];
    if (Quoted) {
      // Inside quotes a backslash takes the next character literally; outside quotes a backslash
      // is kept as an ordinary character.
      if (Ch == u'"') {
        Quoted = false;
      } else if (Ch == u'\\' && I + 1 < Exec.size()) {
        Word += Exec[++I];
      } else {
        Word += Ch;
      }
    } else if (Ch == u'"') {
      Quoted = true;
      // Setting InWord here makes an empty pair of quotes produce an empty word.
      InWord = true;
    } else if (Ch == u' ' || Ch == u'\t') {
      if (InWord) Words.append(Word);
      Word.clear();
      InWord = false;
    } else {
      Word += Ch;
      InWord = true;
    }
  }
  // Example: `prog "a b" c` gives prog, a b and c; `prog "a` ends inside quotes and gives nothing.
  if (Quoted) return std::nullopt;
  if (InWord) Words.append(Word);
  return Words;
}

// The ids of a folder's applications for a MIME type: from its
// mimeinfo.cache, or, where that index was never built, from the MimeType keys
// of the desktop files themselves.
QStringList CachedIds(const QString& Applications, const QString& MimeType) {
  QStringList Ids;
  const QString Cache = Applications + QStringLiteral("/mimeinfo.cache");
  if (QFile::exists(Cache)) {
    for (const auto& [Key, Value] : ReadGroup(Cache, QStringLiteral("MIME Cache")))
      if (Key == MimeType) Ids += IdsOf(Value);
    // Once the cache file exists it alone decides, even when it lists nothing for this type.
    return Ids;
  }
  const QStringList Files = QDir(Applications).entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
  for (const QString& File : Files)
    for (const auto& [Key, Value] : ReadGroup(Applications + u'/' + File, QStringLiteral("Desktop Entry")))
      if (Key == QStringLiteral("MimeType") && IdsOf(Value).contains(MimeType)) Ids.append(File);
  return Ids;
}

QString FileUrlText(const QString& Path) { return QString::fromUtf8(ZelkFileUrl(Path).toEncoded()); }

}  // namespace

TZelkXdgFolders TZelkXdgFolders::FromEnvironment() {
  TZelkXdgFolders Folders;
  Folders.Config.append(HomeFolder("XDG_CONFIG_HOME", QStringLiteral("/.config")));
  Folders.Config += PathList("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
  Folders.Data.append(HomeFolder("XDG_DATA_HOME", QStringLiteral("/.local/share")));
  Folders.Data += PathList("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
  return Folders;
}

QList<TZelkDesktopApp> ZelkAppsForMimeType(const QString& MimeType, const TZelkXdgFolders& Folders) {
  const QMimeDatabase Db;
  const QMimeType Type = Db.mimeTypeForName(MimeType);
  // mimeTypeForName resolves an alias to its canonical name; an unknown type is searched under the
  // given name only, with no ancestors.
  QStringList Types{Type.isValid() ? Type.name() : MimeType};
  if (Type.isValid()) Types += Type.allAncestors();

  // mimeapps.list: in the config folders, then in each data folder's applications.
  QStringList Lists;
  for (const QString& Folder : Folders.Config) Lists.append(Folder + QStringLiteral("/mimeapps.list"));
  for (const QString& Folder : Folders.Data) Lists.append(Folder + QStringLiteral("/applications/mimeapps.list"));

  QStringList Ids;
  // Removed is shared by all types, so an id removed under one type is also skipped for every type
  // handled after it, unless that type lists it as a default.
  QSet<QString> Removed;
  for (const QString& Name : Types) {
    QStringList Defaults, Added;
    for (const QString& List : Lists) {
      // Groups from every list are merged, earlier lists first, so entries from the user's config
      // folder come before system ones.
      for (const auto& [Key, Value] : ReadGroup(List, QStringLiteral("Default Applications")))
        if (Key == Name) Defaults += IdsOf(Value);
      for (const auto& [Key, Value] : ReadGroup(List, QStringLiteral("Added Associations")))
        if (Key == Name) Added += IdsOf(Value);
      for (const auto& [Key, Value] : ReadGroup(List, QStringLiteral("Removed Associations")))
        if (Key == Name)
          for (const QString& Id : IdsOf(Value)) Removed.insert(Id);
    }
    QStringList Cached;
    for (const QString& Folder : Folders.Data) Cached += CachedIds(Folder + QStringLiteral("/applications"), Name);
    // Within a type the order is defaults, then added, then cached; an id already taken keeps its
    // first place.
    for (const QString& Id : Defaults + Added + Cached)
      if (!Ids.contains(Id) && (!Removed.contains(Id) || Defaults.contains(Id))) Ids.append(Id);
  }

  QList<TZelkDesktopApp> Apps;
  for (const QString& Id : Ids) {
    TZelkDesktopApp App;
    // Ids whose desktop file is missing or unusable are dropped here, after the order was fixed.
    if (ReadDesktopApp(Id, Folders.Data, App)) Apps.append(App);
  }
  return Apps;
}

QStringList ZelkExpandExec(const TZelkDesktopApp& App, const QStringList& Paths) {
  const std::optional<QStringList> Words = ExecWords(App.Exec);
  if (!Words || Words->isEmpty()) return {};
  QStringList Command;
  bool FilesGiven = false;
  for (const QString& Word : *Words) {
    // %F and %U count only as whole words; each path becomes its own argument, as a path for %F
    // and as a file URL for %U.
    if (Word == QStringLiteral("%F") || Word == QStringLiteral("%U")) {
      for (const QString& Path : Paths) Command.append(Word == QStringLiteral("%F") ? Path : FileUrlText(Path));
      FilesGiven = true;
      continue;
    }
    if (Word == QStringLiteral("%i")) {
      if (!App.IconName.isEmpty()) Command << QStringLiteral("--icon") << App.IconName;
      continue;
    }
    QString Expanded;
    bool DropWord = false;
    for (qsizetype I = 0; I < Word.size(); ++I) {
      // A '%' that ends the word is copied as it is.
      if (Word[I] != u'%' || I + 1 >= Word.size()) {
        Expanded += Word[I];
        continue;
      }
      const QChar Code = Word[++I];
      if (Code == u'%') {
        Expanded += u'%';
      } else if (Code == u'f' || Code == u'u') {
        FilesGiven = true;
        if (Paths.isEmpty()) {
          // With no files, the whole word holding %f or %u is left out, not just the code.
          DropWord = true;
        } else {
          Expanded += Code == u'f' ? Paths.first() : FileUrlText(Paths.first());
        }
      } else if (Code == u'c') {
        Expanded += App.Name;
      }  // %k, %d, %D, %n, %N, %v, %m and unknown codes expand to nothing
    }
    // A word starting with '%' that expands to nothing, such as "%k", is dropped, while "x%k"
    // stays as "x".
    if (!DropWord && !(Expanded.isEmpty() && Word.startsWith(u'%'))) Command.append(Expanded);
  }
  // Example: Exec "viewer --new" with /a and /b gives viewer, --new, /a, /b.
  if (!FilesGiven) Command += Paths;
  if (!App.Terminal.isEmpty()) Command = QStringList{App.Terminal, QStringLiteral("-e")} + Command;
  return Command;
}

QList<QStringList> ZelkOpenWithCommands(const TZelkDesktopApp& App, const QStringList& Paths) {
  QList<QStringList> Commands;
  const std::optional<QStringList> Words = ExecWords(App.Exec);
  // With broken quoting TakesMany is false and every ZelkExpandExec call returns empty, so the
  // result is an empty list.
  const bool TakesMany = Words && (Words->contains(QStringLiteral("%F")) || Words->contains(QStringLiteral("%U")));
  // With no files this still gives one command; %f and %u words are then dropped and nothing is
  // appended.
  if (TakesMany || Paths.size() <= 1) {
    const QStringList Command = ZelkExpandExec(App, Paths);
    if (!Command.isEmpty()) Commands.append(Command);
    return Commands;
  }
  for (const QString& Path : Paths) {
    // Example: Exec "vlc %f" with three paths gives three commands, each naming one file.
    const QStringList Command = ZelkExpandExec(App, {Path});
    if (!Command.isEmpty()) Commands.append(Command);
  }
  return Commands;
}

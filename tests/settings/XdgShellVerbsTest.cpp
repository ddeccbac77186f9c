// The file-manager verbs on Linux: the files under $XDG_DATA_HOME, read back
// the way each file manager reads them and run with stand-ins for the program
// and the D-Bus tools, with paths full of characters that need quoting.

#include "settings/GlobalFuncs.h"
#include "settings/ZelkShellVerbs.h"
#include "settings/ZelkXdgShellVerbs.h"

#include "DesktopEntryParser.h"
#include "TestFiles.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using namespace testing_desktop_entry;

// Blanks, both quotes, "%" with and without a field-code letter, "$", a
// backslash, a backtick, a semicolon and Chinese letters.
const QString kAwkward = QStringLiteral("a b 'q' \"dq\" %f %% $HOME \\back `x`; 中文");

// The script prints its name and then each argument, each ended by a NUL byte, and appends them to
// the file named by ZELK_TEST_OUT, so any argument, blanks and quotes included, comes back
// exactly; Name sits inside single quotes, so it must hold none.
QString ScriptRecordingArguments(const QString& Name, int ExitCode) {
  return QStringLiteral("#!/bin/sh\nprintf '%s\\0' '") + Name +
         QStringLiteral("' \"$@\" >> \"$ZELK_TEST_OUT\"\nexit ") + QString::number(ExitCode) + u'\n';
}

void WriteExecutable(const QString& Path, const QString& Text) {
  WriteBytes(Path, Text.toUtf8());
  // Owner read, write and execute are enough for QProcess and the shell to run the script.
  QFile::setPermissions(Path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

class XdgShellVerbsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    // Every path holds kAwkward, so a verb that quotes badly for the shell or for key files sends
    // the program a different path.
    FDataHome = FDir.filePath(QStringLiteral("data ") + kAwkward);
    FProgram = FDir.filePath(QStringLiteral("bin ") + kAwkward + QStringLiteral("/zelk stand-in"));
    FFolder = FDir.filePath(QStringLiteral("folder ") + kAwkward);
    FFile = FFolder + QStringLiteral("/file ") + kAwkward + QStringLiteral(".txt");
    FOut = FDir.filePath(QStringLiteral("out"));
    FFakeBin = FDir.filePath(QStringLiteral("fakebin"));
    WriteExecutable(FProgram, ScriptRecordingArguments(QStringLiteral("program"), 0));
    WriteBytes(FFile, "content");
    // Both D-Bus tools succeed by default; tests that need failures rewrite them.
    SetFakeTools(0, 0);
    // The code under test must never see the real home.
    FSavedDataHome = qgetenv("XDG_DATA_HOME");
    FSavedHome = qgetenv("HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(FDataHome));
    qputenv("HOME", QFile::encodeName(FDir.filePath(QStringLiteral("home"))));
  }
  void TearDown() override {
    qputenv("XDG_DATA_HOME", FSavedDataHome);
    qputenv("HOME", FSavedHome);
  }

  // Stand-ins for dbus-send and gdbus that end with the given codes, and for
  // xdg-open; each records its name and arguments.
  void SetFakeTools(int DbusSendExit, int GdbusExit) {
    WriteExecutable(FFakeBin + QStringLiteral("/dbus-send"),
                    ScriptRecordingArguments(QStringLiteral("dbus-send"), DbusSendExit));
    WriteExecutable(FFakeBin + QStringLiteral("/gdbus"), ScriptRecordingArguments(QStringLiteral("gdbus"), GdbusExit));
    WriteExecutable(FFakeBin + QStringLiteral("/xdg-open"), ScriptRecordingArguments(QStringLiteral("xdg-open"), 0));
  }

  // Runs Program and gives what the stand-ins recorded: for each call, the
  // stand-in's name followed by its arguments.
  QList<QStringList> Run(const QString& Program, const QStringList& Arguments,
                         const QString& WorkingFolder = QString()) {
    // Removing the record first leaves only the calls of this run in it.
    QFile::remove(FOut);
    QProcess Process;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    // FFakeBin comes first on PATH, so its scripts are found before any installed dbus-send, gdbus
    // or xdg-open.
    Env.insert(QStringLiteral("PATH"), FFakeBin + QStringLiteral(":/usr/bin:/bin"));
    Env.insert(QStringLiteral("ZELK_TEST_OUT"), FOut);
    Process.setProcessEnvironment(Env);
    if (!WorkingFolder.isEmpty()) Process.setWorkingDirectory(WorkingFolder);
    Process.start(Program, Arguments);
    // Twenty seconds at most, so a run that hangs fails the test instead of blocking it.
    EXPECT_TRUE(Process.waitForFinished(20000)) << Program.toStdString();
    EXPECT_EQ(Process.exitCode(), 0) << Process.readAllStandardError().toStdString();
    QList<QStringList> Calls;
    const QStringList Fields = QString::fromUtf8(ReadBytes(FOut)).split(QChar(u'\0'));
    const QStringList Names{"program", "dbus-send", "gdbus", "xdg-open"};
    // The text ends with a NUL, so the empty last field is dropped: "program\0/x\0" splits to
    // "program", "/x" and "" and gives the one call {program, /x}. A known name opens a new call,
    // other fields join the latest call, and a field before any name is dropped.
    for (const QString& Field : Fields.mid(0, Fields.size() - 1)) {
      if (Names.contains(Field))
        Calls.append(QStringList{Field});
      else if (!Calls.isEmpty())
        Calls.back().append(Field);
    }
    return Calls;
  }

  // The Exec line of a KDE service menu's action, run as a file manager runs
  // it for File.
  QList<QStringList> RunKdeAction(const QString& MenuFile, const QString& Action, const QString& File) {
    // Each step that fails returns a one-call list naming the step, so the comparison in the test
    // fails with a readable message.
    const auto Keys = ParseKeyFile(ReadBytes(MenuFile));
    if (!Keys) return {{QStringLiteral("unparsable key file")}};
    // A service menu must declare Type=Service.
    EXPECT_EQ(Keys->value(QStringLiteral("Desktop Entry")).value(QStringLiteral("Type")), QStringLiteral("Service"));
    const auto Exec =
        UnescapeString(Keys->value(QStringLiteral("Desktop Action ") + Action).value(QStringLiteral("Exec")));
    if (!Exec) return {{QStringLiteral("bad escape in Exec")}};
    // ExecArguments expands the field codes with File and splits the line into program and
    // arguments.
    const auto Argv = ExecArguments(*Exec, File);
    if (!Argv || Argv->isEmpty()) return {{QStringLiteral("bad quoting in Exec")}};
    return Run(Argv->front(), Argv->mid(1));
  }

  // The Exec line of a Nemo action run as Nemo runs it: key-file escapes
  // undone, its tokens replaced from the left ("%%", "%F" with the path quoted
  // for the shell), then split like a shell command line.
  QList<QStringList> RunNemoAction(const QString& ActionFile, const QString& File) {
    const auto Keys = ParseKeyFile(ReadBytes(ActionFile));
    if (!Keys) return {{QStringLiteral("unparsable key file")}};
    const auto Exec = UnescapeString(Keys->value(QStringLiteral("Nemo Action")).value(QStringLiteral("Exec")));
    if (!Exec) return {{QStringLiteral("bad escape in Exec")}};
    QString Expanded;
    qsizetype I = 0;
    for (qsizetype Percent; (Percent = Exec->indexOf(u'%', I)) >= 0;) {
      Expanded += Exec->mid(I, Percent - I);
      const QChar Token = Percent + 1 < Exec->size() ? Exec->at(Percent + 1) : QChar();
      if (Token == u'%') {
        Expanded += u'%';
      } else if (Token == u'F') {
        QString Quoted = File;
        // The path goes inside single quotes, each quote in it becoming '\'': a'b becomes
        // 'a'\''b', which the shell reads back as a'b.
        Expanded += u'\'' + Quoted.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
      } else {
        break;  // Nemo stops at the first "%" that is no token
      }
      // Skips the "%" and its letter.
      I = Percent + 2;
    }
    // After the loop, or at the break, the rest of the line is copied unchanged.
    Expanded += Exec->mid(I);
    // sh -c does the splitting and quote removal.
    return Run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), Expanded});
  }

  // Relative uses "/" separators and may hold UTF-8 letters.
  QString FileIn(const char* Relative) const { return FDataHome + u'/' + QString::fromUtf8(Relative); }

  QTemporaryDir FDir;
  QString FDataHome, FProgram, FFolder, FFile, FOut, FFakeBin;
  QByteArray FSavedDataHome, FSavedHome;
};

// The ShowItems call that a recorded dbus-send made, as the file's path.
QString ShownPath(const QStringList& Call) {
  EXPECT_EQ(Call.value(0), QStringLiteral("dbus-send"));
  EXPECT_TRUE(Call.contains(QStringLiteral("--dest=org.freedesktop.FileManager1")));
  EXPECT_TRUE(Call.contains(QStringLiteral("/org/freedesktop/FileManager1")));
  EXPECT_TRUE(Call.contains(QStringLiteral("org.freedesktop.FileManager1.ShowItems")));
  // dbus-send takes the array as one "array:string:" argument, and exactly one must be there.
  const QStringList Uris = Call.filter(QRegularExpression(QStringLiteral("^array:string:")));
  if (Uris.size() != 1) return QStringLiteral("no single URI");
  const QString Uri = Uris.front().mid(QStringLiteral("array:string:").size());
  EXPECT_FALSE(Uri.contains(u',')) << "dbus-send splits arrays at commas";
  // The URI must be strictly percent-encoded ASCII, and decoding it back to a local path must give
  // the file exactly.
  return QUrl::fromEncoded(Uri.toLatin1(), QUrl::StrictMode).toLocalFile();
}

TEST_F(XdgShellVerbsTest, AddQueryAndRemoveTheFolderVerb) {
  TZelkXdgShellVerbs Verbs;
  // DataHome follows XDG_DATA_HOME, set in SetUp.
  EXPECT_EQ(Verbs.DataHome(), FDataHome);
  EXPECT_FALSE(Verbs.FolderVerbRegistered());
  EXPECT_TRUE(Verbs.AddFolderVerb(FProgram));
  EXPECT_TRUE(Verbs.FolderVerbRegistered());
  EXPECT_FALSE(Verbs.LocateVerbRegistered());
  for (const QString& Path : Verbs.FolderVerbFiles()) EXPECT_TRUE(QFileInfo::exists(Path)) << Path.toStdString();
  // Both files must carry the execute bit.
  EXPECT_TRUE(QFileInfo(FileIn("nautilus/scripts/Zarvo文件搜索")).isExecutable());
  EXPECT_TRUE(QFileInfo(FileIn("kio/servicemenus/zelksearch-folder.desktop")).isExecutable());

  EXPECT_TRUE(Verbs.RemoveFolderVerb());
  EXPECT_FALSE(Verbs.FolderVerbRegistered());
  // Every file the verb lists must be gone after removal.
  for (const QString& Path : Verbs.FolderVerbFiles()) EXPECT_FALSE(QFileInfo::exists(Path)) << Path.toStdString();
}

TEST_F(XdgShellVerbsTest, AddingAgainWritesTheSameFilesWithTheCurrentPath) {
  TZelkXdgShellVerbs Verbs;
  ASSERT_TRUE(Verbs.AddFolderVerb(FProgram));
  ASSERT_TRUE(Verbs.AddLocateVerb());
  QList<QByteArray> Before;
  // Snapshot of every verb file's bytes and of the two folders' listings, to compare after adding
  // both verbs again.
  for (const QString& Path : Verbs.FolderVerbFiles() + Verbs.LocateVerbFiles()) Before.append(ReadBytes(Path));
  const QStringList ListingBefore = FolderEntries(FileIn("nemo/actions")) + FolderEntries(FileIn("nautilus/scripts"));

  ASSERT_TRUE(Verbs.AddFolderVerb(FProgram));
  ASSERT_TRUE(Verbs.AddLocateVerb());
  QList<QByteArray> After;
  for (const QString& Path : Verbs.FolderVerbFiles() + Verbs.LocateVerbFiles()) After.append(ReadBytes(Path));
  EXPECT_EQ(After, Before);
  // Same bytes and same names: a repeated add neither changes the files nor leaves extra ones.
  EXPECT_EQ(FolderEntries(FileIn("nemo/actions")) + FolderEntries(FileIn("nautilus/scripts")), ListingBefore);

  // The program moved: the next add points every file at the new place.
  const QString Moved = FDir.filePath(QStringLiteral("moved/zelk"));
  WriteExecutable(Moved, ScriptRecordingArguments(QStringLiteral("program"), 0));
  // Adding with the moved path must rewrite the files, so the KDE action runs the new program and
  // the Nautilus script no longer names the old folder, whose name starts with "bin a b".
  ASSERT_TRUE(Verbs.AddFolderVerb(Moved));
  const auto Calls =
      RunKdeAction(FileIn("kio/servicemenus/zelksearch-folder.desktop"), QStringLiteral("ZelkSearchFolder"), FFolder);
  EXPECT_EQ(Calls, (QList<QStringList>{{QStringLiteral("program"), FFolder}}));
  EXPECT_FALSE(
      QString::fromUtf8(ReadBytes(FileIn("nautilus/scripts/Zarvo文件搜索"))).contains(QStringLiteral("bin a b")));
}

TEST_F(XdgShellVerbsTest, RemovingWhenHalfIsMissingRemovesTheRest) {
  TZelkXdgShellVerbs Verbs;
  ASSERT_TRUE(Verbs.AddFolderVerb(FProgram));
  ASSERT_TRUE(Verbs.AddLocateVerb());
  // Half of the folder verb's files are deleted by hand before the query.
  ASSERT_TRUE(QFile::remove(FileIn("kio/servicemenus/zelksearch-folder.desktop")));
  ASSERT_TRUE(QFile::remove(FileIn("nemo/actions/zelksearch-folder.sh")));
  EXPECT_TRUE(Verbs.FolderVerbRegistered());  // what is left still shows, and is removed by the box
  EXPECT_TRUE(Verbs.RemoveFolderVerb());
  EXPECT_FALSE(Verbs.FolderVerbRegistered());
  EXPECT_TRUE(Verbs.LocateVerbRegistered());  // the other verb is untouched
  EXPECT_TRUE(Verbs.RemoveLocateVerb());
  EXPECT_TRUE(FolderEntries(FileIn("nemo/actions")).isEmpty());
  EXPECT_TRUE(FolderEntries(FileIn("nautilus/scripts")).isEmpty());
  EXPECT_TRUE(FolderEntries(FileIn("kio/servicemenus")).isEmpty());
  EXPECT_TRUE(Verbs.RemoveLocateVerb());  // nothing there: nothing happens
}

TEST_F(XdgShellVerbsTest, FailuresAreSilent) {
  // The data home lies under a plain file, so no folder under it can be made.
  WriteBytes(FDir.filePath(QStringLiteral("plainfile")), "x");
  TZelkXdgShellVerbs Verbs(FDir.filePath(QStringLiteral("plainfile/share")));
  EXPECT_FALSE(Verbs.AddFolderVerb(FProgram));
  EXPECT_FALSE(Verbs.AddLocateVerb());
  EXPECT_FALSE(Verbs.FolderVerbRegistered());
  EXPECT_FALSE(Verbs.LocateVerbRegistered());
  // Removing absent files is no failure, so it answers true.
  EXPECT_TRUE(Verbs.RemoveFolderVerb());
}

TEST_F(XdgShellVerbsTest, KdeServiceMenuStartsTheProgramWithTheFolder) {
  TZelkXdgShellVerbs Verbs;
  ASSERT_TRUE(Verbs.AddFolderVerb(FProgram));
  const QString Menu = FileIn("kio/servicemenus/zelksearch-folder.desktop");
  const auto Keys = ParseKeyFile(ReadBytes(Menu));
  ASSERT_TRUE(Keys.has_value());
  // The menu is offered for folders only.
  EXPECT_EQ(Keys->value(QStringLiteral("Desktop Entry")).value(QStringLiteral("MimeType")),
            QStringLiteral("inode/directory;"));
  EXPECT_EQ(Keys->value(QStringLiteral("Desktop Action ZelkSearchFolder")).value(QStringLiteral("Name")),
            QStringLiteral("Zarvo文件搜索"));
  EXPECT_EQ(RunKdeAction(Menu, QStringLiteral("ZelkSearchFolder"), FFolder),
            (QList<QStringList>{{QStringLiteral("program"), FFolder}}));
  // A mount point's root folder, as the file manager passes it.
  EXPECT_EQ(RunKdeAction(Menu, QStringLiteral("ZelkSearchFolder"), QStringLiteral("/")),
            (QList<QStringList>{{QStringLiteral("program"), QStringLiteral("/")}}));
}

TEST_F(XdgShellVerbsTest, NemoActionStartsTheProgramWithTheFolder) {
  TZelkXdgShellVerbs Verbs;
  ASSERT_TRUE(Verbs.AddFolderVerb(FProgram));
  const QString Action = FileIn("nemo/actions/zelksearch-folder.nemo_action");
  const auto Keys = ParseKeyFile(ReadBytes(Action));
  ASSERT_TRUE(Keys.has_value());
  // "dir;" limits the action to folders.
  EXPECT_EQ(Keys->value(QStringLiteral("Nemo Action")).value(QStringLiteral("Extensions")), QStringLiteral("dir;"));
  EXPECT_EQ(Keys->value(QStringLiteral("Nemo Action")).value(QStringLiteral("Name")), QStringLiteral("Zarvo文件搜索"));
  EXPECT_EQ(RunNemoAction(Action, FFolder), (QList<QStringList>{{QStringLiteral("program"), FFolder}}));
}

TEST_F(XdgShellVerbsTest, NautilusScriptStartsTheProgramWithTheFolder) {
  TZelkXdgShellVerbs Verbs;
  ASSERT_TRUE(Verbs.AddFolderVerb(FProgram));
  const QString Script = FileIn("nautilus/scripts/Zarvo文件搜索");
  const QList<QStringList> Expected{{QStringLiteral("program"), FFolder}};
  EXPECT_EQ(Run(Script, {FFolder}), Expected);
  // A file argument gives its folder, and with no argument the script uses its working folder.
  EXPECT_EQ(Run(Script, {FFile}), Expected) << "a chosen file gives its folder";
  EXPECT_EQ(Run(Script, {}, FFolder), Expected) << "nothing chosen gives the open folder";
}

TEST_F(XdgShellVerbsTest, LocateVerbShowsTheFileThroughTheFileManager) {
  TZelkXdgShellVerbs Verbs;
  ASSERT_TRUE(Verbs.AddLocateVerb());
  EXPECT_FALSE(Verbs.FolderVerbRegistered());
  // The program is deleted first, so the locate verb must work without it.
  ASSERT_TRUE(QFile::remove(FProgram));  // the verb does not need the program

  const QString Menu = FileIn("kio/servicemenus/zelksearch-locate.desktop");
  const auto Keys = ParseKeyFile(ReadBytes(Menu));
  ASSERT_TRUE(Keys.has_value());
  // "all/allfiles;" offers the menu for every file.
  EXPECT_EQ(Keys->value(QStringLiteral("Desktop Entry")).value(QStringLiteral("MimeType")),
            QStringLiteral("all/allfiles;"));
  EXPECT_EQ(Keys->value(QStringLiteral("Desktop Action ZelkSearchLocate")).value(QStringLiteral("Name")),
            QStringLiteral("打开所在文件夹"));

  // The same file is shown through the KDE, Nemo and Nautilus entries.
  const QList<QList<QStringList>> Runs{
      RunKdeAction(Menu, QStringLiteral("ZelkSearchLocate"), FFile),
      RunNemoAction(FileIn("nemo/actions/zelksearch-locate.nemo_action"), FFile),
      Run(FileIn("nautilus/scripts/打开所在文件夹"), {FFile}),
  };
  for (const auto& Calls : Runs) {
    // Each run must make a single call, the dbus-send one, and on failure the message lists the
    // calls.
    ASSERT_EQ(Calls.size(), 1) << (Calls.isEmpty() ? std::string() : Calls.front().join(u' ').toStdString());
    EXPECT_EQ(ShownPath(Calls.front()), FFile);
  }
}

TEST_F(XdgShellVerbsTest, LocateVerbFallsBackToGdbusThenToTheFolder) {
  TZelkXdgShellVerbs Verbs;
  ASSERT_TRUE(Verbs.AddLocateVerb());
  const QString Script = FileIn("nautilus/scripts/打开所在文件夹");

  // dbus-send now exits with 1, so the verb goes on to gdbus, which succeeds, giving two calls.
  SetFakeTools(1, 0);
  auto Calls = Run(Script, {FFile});
  ASSERT_EQ(Calls.size(), 2);
  EXPECT_EQ(Calls[1].value(0), QStringLiteral("gdbus"));
  const QString Items = Calls[1].filter(QRegularExpression(QStringLiteral("^\\['file://"))).value(0);
  ASSERT_TRUE(Items.endsWith(QStringLiteral("']")));
  EXPECT_EQ(QUrl::fromEncoded(Items.mid(2, Items.size() - 4).toLatin1(), QUrl::StrictMode).toLocalFile(), FFile);

  // With both D-Bus tools failing, xdg-open on the file's folder is the third call.
  SetFakeTools(1, 1);
  Calls = Run(Script, {FFile});
  ASSERT_EQ(Calls.size(), 3);
  EXPECT_EQ(Calls[2], (QStringList{QStringLiteral("xdg-open"), FFolder}));
}

TEST_F(XdgShellVerbsTest, GlobalRoutinesUseTheDataHomeAndTheRunningProgram) {
  // The data home is fresh, so neither verb is registered yet.
  EXPECT_FALSE(ExplorerMenuRegistered());
  EXPECT_FALSE(LocateItemRegistered());
  EXPECT_TRUE(RegisterExplorerMenu(true));
  EXPECT_TRUE(RegisterLocateItem(true));
  EXPECT_TRUE(ExplorerMenuRegistered());
  EXPECT_TRUE(LocateItemRegistered());

  const auto Keys = ParseKeyFile(ReadBytes(FileIn("kio/servicemenus/zelksearch-folder.desktop")));
  ASSERT_TRUE(Keys.has_value());
  const auto Exec =
      UnescapeString(Keys->value(QStringLiteral("Desktop Action ZelkSearchFolder")).value(QStringLiteral("Exec")));
  ASSERT_TRUE(Exec.has_value());
  // The Exec line must start the running program with the folder as its one argument.
  EXPECT_EQ(ExecArguments(*Exec, FFolder), (QStringList{RunningExecutablePath(), FFolder}));

  EXPECT_TRUE(RegisterExplorerMenu(false));
  EXPECT_FALSE(ExplorerMenuRegistered());
  // Removing the folder menu leaves the locate item in place.
  EXPECT_TRUE(LocateItemRegistered());
  EXPECT_TRUE(RegisterLocateItem(false));
  EXPECT_FALSE(LocateItemRegistered());
}

TEST(CaptionTest, AccessKeyMarksAreDropped) {
  // "(&T)" goes with its parentheses, a lone "&" before a letter goes, and "&&" becomes one "&".
  EXPECT_EQ(CaptionWithoutAccessKey(QStringLiteral("Zarvo文件搜索(&T)")), QStringLiteral("Zarvo文件搜索"));
  EXPECT_EQ(CaptionWithoutAccessKey(QStringLiteral("打开所在文件夹(&O)")), QStringLiteral("打开所在文件夹"));
  EXPECT_EQ(CaptionWithoutAccessKey(QStringLiteral("&Open")), QStringLiteral("Open"));
  EXPECT_EQ(CaptionWithoutAccessKey(QStringLiteral("Save && Quit")), QStringLiteral("Save & Quit"));
}

}  // namespace

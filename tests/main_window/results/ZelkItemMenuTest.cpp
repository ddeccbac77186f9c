// The results list's file actions (打开方式, 移到回收站, 属性), the desktop
// lookups behind 打开方式, and names that hold control characters. The
// desktop is stubbed through TZelkShellActions: nothing here reaches D-Bus or
// starts a program.

#include "main_window/results/ZelkExplorerListView.h"
#include "resultdata/ZelkNativePath.h"
#include "main_window/results/ZelkOpenWith.h"
#include "main_window/results/ZelkResultsModel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Tests the results list's item menu with the TZelkShellActions hooks replaced by lambdas that
// record their arguments. It also tests the free functions that expand Exec lines, split launches
// per file, look up apps for a MIME type in given config and data folders, and make control
// characters visible. The list tests add rows from folder/name pairs built by BatchOf and select
// rows through the details view's selection model. They trigger actions found by their exact menu
// text, including the & marker, then check the remaining rows, the list's child message boxes and
// what each hook received.
QString WriteFile(const QString& Path, const QByteArray& Data = QByteArray()) {
  QDir().mkpath(QFileInfo(Path).path());
  QFile File(Path);
  if (!File.open(QIODevice::WriteOnly)) qFatal("cannot create %s", qPrintable(Path));
  File.write(Data);
  return Path;
}

// The path is split at its last slash, and the slash stays in the folder part, so '/tmp/a.txt'
// gives {'/tmp/', 'a.txt'}. A path without a slash gives an empty folder, because lastIndexOf
// returns -1.
TZelkResultBatch BatchOf(const QStringList& Paths) {
  TZelkResultBatch Batch;
  for (const QString& Path : Paths) {
    const qsizetype Slash = Path.lastIndexOf(u'/');
    Batch.append({Path.left(Slash + 1), Path.mid(Slash + 1)});
  }
  return Batch;
}

// The selection is cleared first so that rows chosen by an earlier call do not stay selected, and
// each listed row is then selected whole.
void SelectRows(TZelkExplorerListView& List, const QList<int>& Rows) {
  QItemSelectionModel* Selection = List.DetailsView()->selectionModel();
  Selection->clearSelection();
  for (int Row : Rows)
    Selection->select(List.Model()->index(Row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The text must match exactly, & marker included. The first match is returned, or null when there
// is none.
QAction* ActionNamed(QMenu* Menu, const QString& Text) {
  for (QAction* Action : Menu->actions())
    if (Action->text() == Text) return Action;
  return nullptr;
}

// The submenu is filled only on aboutToShow, so the signal is emitted by hand without showing the
// menu. The result is null when the item or its submenu is missing.
QMenu* OpenWithMenu(TZelkExplorerListView& List) {
  emit List.ItemMenu()->aboutToShow();  // the submenu is filled for the selection
  QAction* Item = ActionNamed(List.ItemMenu(), QStringLiteral("打开方式(&H)"));
  return Item ? Item->menu() : nullptr;
}

// The app has a fixed id and icon, and that icon name reappears in the %i row below.
TZelkDesktopApp App(const QString& Exec, const QString& Name = QStringLiteral("Editor")) {
  return {QStringLiteral("editor.desktop"), Name, Exec, QStringLiteral("accessories-text-editor"), QString()};
}

}  // namespace

class TZelkItemMenuTest : public QObject {
  Q_OBJECT

private slots:
  void execLines_data() {
    QTest::addColumn<QString>("Exec");
    QTest::addColumn<QStringList>("Paths");
    QTest::addColumn<QStringList>("Command");
    const QStringList One{QStringLiteral("/tmp/a b.txt")};
    const QStringList Two{QStringLiteral("/tmp/a"), QStringLiteral("/tmp/b")};
    // %f takes one path, and a space in it stays inside a single argument.
    QTest::newRow("%f") << QStringLiteral("gedit %f") << One << QStringList{"gedit", "/tmp/a b.txt"};
    // %U turns each path into its own file URL argument.
    QTest::newRow("%U as URLs") << QStringLiteral("app --new %U") << Two
                                << QStringList{"app", "--new", "file:///tmp/a", "file:///tmp/b"};
    // The space in the path is encoded as %20 in the URL.
    QTest::newRow("%u percent-encodes") << QStringLiteral("app %u") << One
                                        << QStringList{"app", "file:///tmp/a%20b.txt"};
    // The quotes keep the program path with its space as one argument. An escaped quote inside
    // quotes becomes a literal quote, so the option argument ends up as --x="y".
    QTest::newRow("quoted program") << QStringLiteral("\"/opt/my app/run\" --x=\"\\\"y\\\"\" %F") << Two
                                    << QStringList{"/opt/my app/run", "--x=\"y\"", "/tmp/a", "/tmp/b"};
    // %i becomes two arguments, --icon and the icon name. %c becomes the app's name, %k adds
    // nothing for this app, and %% becomes a single %.
    QTest::newRow("%i, %c, %k, %%") << QStringLiteral("app %i --title %c %k 100%% %f") << One
                                    << QStringList{"app",         "--icon", "accessories-text-editor",
                                                   "--title",     "Editor", "100%",
                                                   "/tmp/a b.txt"};
    // When the Exec line has no file code, the paths are appended at the end.
    QTest::newRow("no file code: files appended")
        << QStringLiteral("viewer") << One << QStringList{"viewer", "/tmp/a b.txt"};
    // An unclosed quote, like an empty Exec line, yields an empty command, which means there is
    // nothing to run.
    QTest::newRow("broken quoting") << QStringLiteral("app \"unclosed %f") << One << QStringList();
    QTest::newRow("empty") << QStringLiteral("") << One << QStringList();
  }

  void execLines() {
    QFETCH(QString, Exec);
    QFETCH(QStringList, Paths);
    // QTEST compares the result with the row's Command column.
    QTEST(ZelkExpandExec(App(Exec), Paths), "Command");
  }

  void aTerminalProgramRunsInTheTerminal() {
    TZelkDesktopApp Vim = App(QStringLiteral("vim %F"));
    Vim.Terminal = QStringLiteral("/usr/bin/xterm");
    // The terminal goes first, followed by -e, and then the expanded command as separate
    // arguments.
    QCOMPARE(ZelkExpandExec(Vim, {QStringLiteral("/a")}), (QStringList{"/usr/bin/xterm", "-e", "vim", "/a"}));
  }

  void oneCommandPerFileUnlessTheAppTakesMany() {
    const QStringList Two{QStringLiteral("/a"), QStringLiteral("/b")};
    // %f takes a single file, so each path gets its own command, in order. %F gives one command
    // that carries all the paths.
    QCOMPARE(ZelkOpenWithCommands(App(QStringLiteral("ed %f")), Two), (QList<QStringList>{{"ed", "/a"}, {"ed", "/b"}}));
    QCOMPARE(ZelkOpenWithCommands(App(QStringLiteral("ed %F")), Two), (QList<QStringList>{{"ed", "/a", "/b"}}));
  }

  void appsComeFromTheMimeDatabaseDefaultFirst() {
    QTemporaryDir Xdg;
    const QString Data = Xdg.path() + QStringLiteral("/data");
    const QString Config = Xdg.path() + QStringLiteral("/config");
    // Each entry is written under data/applications, with the minimal header an application entry
    // needs.
    const auto Desktop = [&](const QString& Id, const QString& Body) {
      WriteFile(Data + QStringLiteral("/applications/") + Id, ("[Desktop Entry]\nType=Application\n" + Body).toUtf8());
    };
    Desktop(QStringLiteral("viewer.desktop"), QStringLiteral("Name=Viewer\nExec=viewer %f\n"));
    Desktop(QStringLiteral("editor.desktop"), QStringLiteral("Name=Editor\nName[zh_CN]=编辑器\nExec=editor %F\n"));
    Desktop(QStringLiteral("hidden.desktop"), QStringLiteral("Name=Hidden\nExec=hidden %f\nNoDisplay=true\n"));
    Desktop(QStringLiteral("removed.desktop"), QStringLiteral("Name=Removed\nExec=removed %f\n"));
    Desktop(QStringLiteral("any.desktop"), QStringLiteral("Name=Any text\nExec=any %f\n"));
    // For text/x-csrc the cache lists a hidden app, a removed app and a file that does not exist,
    // and none of these may be offered.
    WriteFile(Data + QStringLiteral("/applications/mimeinfo.cache"),
              "[MIME Cache]\ntext/x-csrc=viewer.desktop;hidden.desktop;removed.desktop;missing.desktop;\n"
              "text/plain=any.desktop;viewer.desktop;\n");
    // The default app comes first. The Removed Associations entry drops removed.desktop even
    // though the cache lists it.
    WriteFile(Config + QStringLiteral("/mimeapps.list"),
              "[Default Applications]\ntext/x-csrc=editor.desktop\n"
              "[Removed Associations]\ntext/x-csrc=removed.desktop;\n");
    // The config folders are passed first and the data folders second.
    const QList<TZelkDesktopApp> Apps = ZelkAppsForMimeType(QStringLiteral("text/x-csrc"), {{Config}, {Data}});
    QStringList Names;
    for (const TZelkDesktopApp& Found : Apps) Names.append(Found.Name);
    // The default, the type's own, then its parent type's (text/plain).
    QCOMPARE(Names, (QStringList{"编辑器", "Viewer", "Any text"}));
    QCOMPARE(Apps.first().Exec, QStringLiteral("editor %F"));
    QVERIFY(ZelkAppsForMimeType(QStringLiteral("application/x-zelk-unknown"), {{Config}, {Data}}).isEmpty());

    // A folder whose index was never built: the desktop files' own MimeType keys.
    const QString Plain = Xdg.path() + QStringLiteral("/plain");
    WriteFile(Plain + QStringLiteral("/applications/vim.desktop"),
              "[Desktop Entry]\nType=Application\nName=Vim\nExec=vim %F\nMimeType=text/plain;text/x-csrc;\n");
    WriteFile(Plain + QStringLiteral("/applications/image.desktop"),
              "[Desktop Entry]\nType=Application\nName=Viewer\nExec=view %f\nMimeType=image/png;\n");
    Names.clear();
    // There are no config folders and no mimeinfo.cache here, so the MimeType keys decide, and
    // image.desktop, which names only image/png, is left out.
    for (const TZelkDesktopApp& Found : ZelkAppsForMimeType(QStringLiteral("text/plain"), {{}, {Plain}}))
      Names.append(Found.Name);
    QCOMPARE(Names, QStringList{"Vim"});
  }

  void openWithStartsTheChosenApp() {
    QTemporaryDir Tree;
    const QString A = WriteFile(Tree.path() + QStringLiteral("/a.txt"));
    const QString B = WriteFile(Tree.path() + QStringLiteral("/b.txt"));
    TZelkExplorerListView List;
    List.AddResultItems(BatchOf({A, B}));
    QStringList AskedTypes;
    QList<QStringList> Started;
    TZelkShellActions Shell;
    // Every MIME type the menu asks about is recorded here.
    Shell.AppsFor = [&](const QString& Type) {
      AskedTypes.append(Type);
      return QList<TZelkDesktopApp>{App(QStringLiteral("editor %f"))};
    };
    // Each command is recorded and the hook reports success, so nothing is started.
    Shell.Launch = [&](const QStringList& Command) {
      Started.append(Command);
      return true;
    };
    List.SetShellActions(Shell);
    SelectRows(List, {0, 1});
    QMenu* Menu = OpenWithMenu(List);
    QVERIFY(Menu);
    // Two selected files of the same type lead to a single lookup.
    QCOMPARE(AskedTypes, QStringList{"text/plain"});
    QCOMPARE(Menu->actions().size(), 1);
    QCOMPARE(Menu->actions().first()->text(), QStringLiteral("Editor"));
    Menu->actions().first()->trigger();
    // 'editor %f' takes one file at a time, so each selected file gets its own launch, in row
    // order.
    QCOMPARE(Started, (QList<QStringList>{{"editor", A}, {"editor", B}}));

    Shell.AppsFor = [](const QString&) { return QList<TZelkDesktopApp>(); };
    List.SetShellActions(Shell);
    Menu = OpenWithMenu(List);
    QCOMPARE(Menu->actions().size(), 1);
    // With no apps, the submenu still holds one entry, and that entry is disabled.
    QVERIFY(!Menu->actions().first()->isEnabled());  // says there is none
  }

  void moveToTrashDropsTheRowsAndNamesFailures() {
    QTemporaryDir Tree;
    const QString Kept = WriteFile(Tree.path() + QStringLiteral("/kept.txt"));
    const QString Trashed = WriteFile(Tree.path() + QStringLiteral("/trashed.txt"));
    const QString Locked = WriteFile(Tree.path() + QStringLiteral("/locked.txt"));
    TZelkExplorerListView List;
    List.AddResultItems(BatchOf({Kept, Trashed, Locked}));
    QStringList Asked;
    TZelkShellActions Shell;
    // The hook really deletes every file except Locked, which reports failure.
    Shell.MoveToTrash = [&](const QString& Path) {
      Asked.append(Path);
      return Path != Locked && QFile::remove(Path);
    };
    List.SetShellActions(Shell);
    SelectRows(List, {1, 2});
    ActionNamed(List.ItemMenu(), QStringLiteral("移到回收站(&D)"))->trigger();
    // Only the selected rows are passed to the hook, in row order.
    QCOMPARE(Asked, (QStringList{Trashed, Locked}));
    // Only the row whose move succeeded is dropped, and the failed row stays in place.
    QCOMPARE(List.Count(), 2);
    QCOMPARE(List.PathAt(0), Kept);
    QCOMPARE(List.PathAt(1), Locked);
    auto* Box = List.findChild<QMessageBox*>(QStringLiteral("TrashFailedBox"));
    QVERIFY(Box);
    QVERIFY(Box->text().contains(QStringLiteral("locked.txt")));
    QVERIFY(!Box->text().contains(QStringLiteral("trashed.txt")));
  }

  void moveToTrashUsesTheDesktopTrash() {
    // The desktop's own mover, into a trash inside a temporary home.
    QTemporaryDir Home;
    const QByteArray OldDataHome = qgetenv("XDG_DATA_HOME");
    // The freedesktop home trash lives under XDG_DATA_HOME, so the moved file lands inside the
    // temporary home.
    qputenv("XDG_DATA_HOME", (Home.path() + QStringLiteral("/share")).toLocal8Bit());
    const QString Path = WriteFile(Home.path() + QStringLiteral("/files/gone.txt"), "x");
    TZelkExplorerListView List;
    List.AddResultItems(BatchOf({Path}));
    TZelkShellActions Shell;
    Shell.MoveToTrash = TZelkShellActions::Desktop().MoveToTrash;
    List.SetShellActions(Shell);
    SelectRows(List, {0});
    ActionNamed(List.ItemMenu(), QStringLiteral("移到回收站(&D)"))->trigger();
    // The old value is restored before any check runs, so a failing check cannot leave it changed
    // for later tests.
    qputenv("XDG_DATA_HOME", OldDataHome);
    QCOMPARE(List.Count(), 0);
    QVERIFY(!QFileInfo::exists(Path));
    QVERIFY(!List.findChild<QMessageBox*>(QStringLiteral("TrashFailedBox")));
  }

  void propertiesAskTheFileManagerElseShowADetailsBox() {
    QTemporaryDir Tree;
    // A type the MIME database does not name, which the list still does.
    const QString File = WriteFile(Tree.path() + QStringLiteral("/report.bin"), "12345");
    const QString Dangling = Tree.path() + QStringLiteral("/dangling");
    QVERIFY(QFile::link(Tree.path() + QStringLiteral("/nowhere"), Dangling));
    TZelkExplorerListView List;
    List.AddResultItems(BatchOf({File, Dangling}));
    QList<QUrl> Asked;
    // The fallback the hook receives is kept here, so the test decides when the file manager gives
    // no answer.
    std::function<void()> Unanswered;
    TZelkShellActions Shell;
    // The hook only records its arguments and never calls the fallback itself.
    Shell.ShowProperties = [&](const QList<QUrl>& Files, std::function<void()> Fallback) {
      Asked = Files;
      Unanswered = std::move(Fallback);
    };
    List.SetShellActions(Shell);
    const auto TypeInList = [&] { return List.Model()->data(List.Model()->index(0, rcType)).toString(); };
    QTRY_VERIFY(!TypeInList().isEmpty());  // once the list has read the item's details
    const QString ListType = TypeInList();
    SelectRows(List, {0});
    ActionNamed(List.ItemMenu(), QStringLiteral("属性(&R)"))->trigger();
    QCOMPARE(Asked, QList<QUrl>{QUrl::fromLocalFile(File)});
    QVERIFY(!List.findChild<QMessageBox*>(QStringLiteral("PropertiesBox")));  // the file manager answered
    Unanswered();                                                             // no file manager: the list's own box
    auto* Box = List.findChild<QMessageBox*>(QStringLiteral("PropertiesBox"));
    QVERIFY(Box);
    QVERIFY(Box->text().contains(QStringLiteral("report.bin")));
    // '12345' is 5 bytes long.
    QVERIFY(Box->text().contains(QStringLiteral("5 字节")));
    // The box names the type as the list does.
    QVERIFY2(Box->text().contains(QStringLiteral("类型: ") + ListType), qPrintable(Box->text()));
    // The box is deleted so that the next findChild finds the new box and not this one.
    delete Box;

    SelectRows(List, {1});
    ActionNamed(List.ItemMenu(), QStringLiteral("属性(&R)"))->trigger();
    // Unanswered now holds the fallback from the second trigger, which covers the dangling link.
    Unanswered();
    Box = List.findChild<QMessageBox*>(QStringLiteral("PropertiesBox"));
    QVERIFY(Box);
    QVERIFY(Box->text().contains(QStringLiteral("失效的快捷方式")));
  }

  void namesWithLineBreaksShowWhole() {
    QTemporaryDir Tree;
    // The name contains a newline and a tab.
    const QString Path = WriteFile(Tree.path() + QStringLiteral("/first\nsecond\t.txt"));
    TZelkExplorerListView List;
    List.AddResultItems(BatchOf({Path}));
    const QString Shown = List.Model()->index(0, rcName).data().toString();
    // In the shown name, the newline becomes U+23CE and the tab becomes U+2409. PathAt still
    // returns the real path.
    QCOMPARE(Shown, QStringLiteral("first\u23CEsecond\u2409.txt"));
    QCOMPARE(List.PathAt(0), Path);  // the path itself is untouched
    QCOMPARE(ZelkVisibleText(QStringLiteral("plain 名字")), QStringLiteral("plain 名字"));
    // CR becomes U+240D and DEL becomes U+2421, while ordinary text, CJK included, passes through
    // unchanged.
    QCOMPARE(ZelkVisibleText(QStringLiteral("a\rb\x7f")), QStringLiteral("a\u240Db\u2421"));
  }
};

QTEST_MAIN(TZelkItemMenuTest)
#include "ZelkItemMenuTest.moc"

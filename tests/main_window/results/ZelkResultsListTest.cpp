// Widget tests of the results list: batches, vanished paths, sorting, views,
// selection text, dragging, menus and thumbnails.

#include "main_window/results/ZelkExplorerListView.h"
#include "resultdata/ZelkFileDetails.h"
#include "resultdata/ZelkNativePath.h"
#include "main_window/results/ZelkResultsDelegate.h"
#include "main_window/results/ZelkResultsModel.h"
#include "main_window/results/ZelkThumbnailCache.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileIconProvider>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTableView>
#include <QUrl>

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/DirectoryReader.h"
#include "platform/FileAttributes.h"

namespace {

// A temporary folder tree that the tests fill with files and folders.
class TFixtureTree {
public:
  // Built from the temporary folder's path plus a trailing slash, so `Root() + "a/1.txt"` is a
  // full path and Split on it yields a folder part that ends in '/'.
  QString Root() const { return FDir.path() + u'/'; }

  // Creates any missing parent folders, then writes Bytes copies of 'x'. With Bytes 0 the file is
  // empty. Opening WriteOnly truncates an existing file, so asking for the same relative path
  // twice (as BatchIsOneInsertion does) gives one file and the same returned path. A file that
  // cannot be opened aborts the whole run through qFatal.
  QString File(const QString& Relative, qint64 Bytes = 0) {
    const QString Path = Root() + Relative;
    QDir().mkpath(QFileInfo(Path).path());
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly)) qFatal("cannot create %s", qPrintable(Path));
    File.write(QByteArray(Bytes, 'x'));
    return Path;
  }

  // Returns the path without a trailing slash. mkpath also makes the parents and succeeds quietly
  // when the folder already exists.
  QString Folder(const QString& Relative) {
    const QString Path = Root() + Relative;
    QDir().mkpath(Path);
    return Path;
  }

private:
  // Made when the fixture is constructed; on destruction QTemporaryDir removes the folder and
  // everything in it.
  QTemporaryDir FDir;
};

// Cuts at the last slash and keeps the slash in the folder part. For example, "/tmp/t/a/1.txt"
// becomes {"/tmp/t/a/", "1.txt"}. A path with no slash gives lastIndexOf -1, so the folder is
// left(0), which is empty, and the name is the whole string.
TZelkResultPath Split(const QString& Path) {
  const qsizetype Slash = Path.lastIndexOf(u'/');
  return {Path.left(Slash + 1), Path.mid(Slash + 1)};
}

// Keeps the given order and any duplicates, so row numbers in the tests follow the order of the
// list passed in.
TZelkResultBatch BatchOf(const QStringList& Paths) {
  TZelkResultBatch Batch;
  for (const QString& Path : Paths) Batch.append(Split(Path));
  return Batch;
}

// File names only. Two rows named alike in different folders look the same here, so tests that
// must tell them apart also check PathAt.
QStringList NamesInOrder(const TZelkExplorerListView& List) {
  QStringList Names;
  for (int Row = 0; Row < List.Count(); ++Row) Names.append(QFileInfo(List.PathAt(Row)).fileName());
  return Names;
}

QStringList AllPaths(const TZelkExplorerListView& List) {
  QStringList Paths;
  for (int Row = 0; Row < List.Count(); ++Row) Paths.append(List.PathAt(Row));
  return Paths;
}

// Always goes through the details view's selection model. ViewStyles expects one selection to hold
// for every style, so this also selects in the icon views. Clearing first makes the result exactly
// Rows; an empty list leaves nothing selected.
void SelectRows(TZelkExplorerListView& List, const QList<int>& Rows) {
  QItemSelectionModel* Selection = List.DetailsView()->selectionModel();
  Selection->clearSelection();
  for (int Row : Rows)
    Selection->select(List.Model()->index(Row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// A right click as the window system delivers it: the press, then the
// context menu request at the same point of the viewport.
void RightClick(QAbstractItemView* View, const QPoint& Pos) {
  // The order copies a real click. The press lets the view update the selection before the request
  // arrives. The request carries the same viewport point plus its global position. The release
  // comes last so that no button stays held for later events.
  QWidget* Viewport = View->viewport();
  QTest::mousePress(Viewport, Qt::RightButton, Qt::NoModifier, Pos);
  QContextMenuEvent Request(QContextMenuEvent::Mouse, Pos, Viewport->mapToGlobal(Pos));
  QCoreApplication::sendEvent(Viewport, &Request);
  QTest::mouseRelease(Viewport, Qt::RightButton, Qt::NoModifier, Pos);
}

// The rectangles the style gives the picture and the label of an item.
struct TItemParts {
  // The item's whole cell, as the view's visualRect gives it.
  QRect Cell;
  // Where the style places the decoration within the option that the delegate adjusted.
  QRect Picture;
  // Where the style places the text, computed from the same adjusted option as Picture.
  QRect Label;
};

// Fills an option from the viewport, font, cell, icon size and elide mode, as a view would before
// painting. The delegate then adjusts it, so the returned rectangles match what is drawn. The
// view's delegate is expected to be a TZelkResultsDelegate.
TItemParts PartsOf(QListView* View, const QModelIndex& Index) {
  auto* Delegate = qobject_cast<TZelkResultsDelegate*>(View->itemDelegate());
  QStyleOptionViewItem ViewOption;
  ViewOption.initFrom(View->viewport());
  ViewOption.widget = View;
  ViewOption.font = View->font();
  ViewOption.rect = View->visualRect(Index);
  ViewOption.decorationSize = View->iconSize();
  ViewOption.textElideMode = View->textElideMode();
  const QStyleOptionViewItem Option = Delegate->ItemOption(ViewOption, Index);
  QStyle* Style = View->style();
  return {ViewOption.rect, Style->subElementRect(QStyle::SE_ItemViewItemDecoration, &Option, View),
          Style->subElementRect(QStyle::SE_ItemViewItemText, &Option, View)};
}

// Rendered at a fixed 32×32 so that icons from different rows can be compared pixel by pixel and
// by size.
QImage IconImage(const QVariant& Decoration) { return Decoration.value<QIcon>().pixmap(32, 32).toImage(); }

// A symbolic link made by the test; QTemporaryDir removes it with the rest.
void Link(const QString& Target, const QString& Link) {
  // Passes the encoded bytes of both paths to symlink. The target need not exist, which is how
  // LinksShowWhatTheyPointTo makes its dangling link. An existing link path makes symlink fail and
  // aborts the run.
  if (::symlink(QFile::encodeName(Target).constData(), QFile::encodeName(Link).constData()) != 0)
    qFatal("cannot link %s", qPrintable(Link));
}

// Matches the full caption, mnemonic '&' included, and returns the first match. Callers trigger
// the result directly, so a caption that is not found yields nullptr.
QAction* ActionNamed(QMenu* Menu, const QString& Text) {
  for (QAction* Action : Menu->actions())
    if (Action->text() == Text) return Action;
  return nullptr;
}

}  // namespace

// Each private slot runs as one test, and a slot with a _data twin runs once for each row that the
// twin adds.
class TZelkResultsListTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();

  void BatchIsOneInsertion();
  void VanishedPathsAreDropped();
  void ClearDropsPendingDetails();
  void SelectionText_data();
  void SelectionText();
  void SortToggles_data();
  void SortToggles();
  void AdjacentValuesSortApart_data();
  void AdjacentValuesSortApart();
  void NamesSortAsFileManagersDo();
  void ViewStyles_data();
  void ViewStyles();
  void DragsOutFileUrls();
  void RefusesDrops();
  void ColumnMenuSwitchesColumns();
  void ItemMenuActions();
  void BackgroundMenuIsTheWindows();
  void RightClickGivesTheItemMenu_data();
  void RightClickGivesTheItemMenu();
  void MenuKeyGivesTheCurrentItemsMenu();
  void SmallIconsShowReadableNames();
  void ThumbnailLabelsLineUp();
  void LinksShowWhatTheyPointTo();
  void DanglingLinkOpensToAMessage();
  void ThumbnailsUseTheSharedCache();
  void FileTypesNeverTakeAFoldersIcon();
  void NativeNamesRoundTrip_data();
  void NativeNamesRoundTrip();
  void UndecodableNamesStayReachable();
  void DetailsGiveTheSearchsAttributes();

private:
  // Lives as long as the test object, so thumbnails made by one test stay in place for later ones.
  // ThumbnailsUseTheSharedCache checks that cache files land under it.
  QTemporaryDir FCacheHome;
};

// Runs once before any test. The variable has to be set before anything works out a thumbnail
// cache path.
void TZelkResultsListTest::initTestCase() {
  // Thumbnails go to a private cache; location sorting follows this locale.
  qputenv("XDG_CACHE_HOME", FCacheHome.path().toLocal8Bit());
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// AddResultItems must announce a whole batch with a single rowsInserted. Separate AddResultItem
// calls between BeginUpdate and EndUpdate are held back and announced as one block when EndUpdate
// runs.
void TZelkResultsListTest::BatchIsOneInsertion() {
  TFixtureTree Tree;
  const QStringList First{Tree.File("a/1.txt"), Tree.File("a/2.txt"), Tree.File("b/3.txt")};
  const QStringList Second{Tree.File("b/4.txt"), Tree.File("b/4.txt")};  // same path twice
  TZelkExplorerListView List;
  // The rowsInserted arguments are parent, first row and last row; the last row is inclusive.
  QSignalSpy Inserted(List.Model(), &QAbstractItemModel::rowsInserted);

  List.AddResultItems(BatchOf(First));
  QCOMPARE(Inserted.count(), 1);
  // Three paths give rows 0 to 2 in one signal.
  QCOMPARE(Inserted[0][1].toInt(), 0);
  QCOMPARE(Inserted[0][2].toInt(), 2);

  List.BeginUpdate();
  for (const QString& Path : Second) List.AddResultItem(Path);
  QCOMPARE(Inserted.count(), 1);  // nothing until the update ends
  List.EndUpdate();
  QCOMPARE(Inserted.count(), 2);
  // Rows 3 and 4 follow the three already present. The duplicated "b/4.txt" counts as two rows.
  QCOMPARE(Inserted[1][1].toInt(), 3);
  QCOMPARE(Inserted[1][2].toInt(), 4);

  QCOMPARE(AllPaths(List), First + Second);
  // Only a/ and b/ exist as folders; the second batch's b/ does not add a third.
  QCOMPARE(List.Model()->FolderCount(), 2);  // folders are kept once
}

// Gone1 and Gone2 are never created. Once the details reader reports them missing, their rows are
// removed. The tester fails the test if those removals break the model's signal rules.
void TZelkResultsListTest::VanishedPathsAreDropped() {
  TFixtureTree Tree;
  const QString Kept1 = Tree.File("keep1.txt");
  const QString Gone1 = Tree.Root() + "gone1.txt";
  const QString Kept2 = Tree.File("sub/keep2.txt");
  const QString Gone2 = Tree.Root() + "nowhere/gone2.txt";
  // A name that was not valid text reaches the list with replacement
  // characters; it cannot be looked up, so it is kept rather than lost.
  const QString Undecodable = Tree.Root() + QString::fromUtf8("bad\xff\xfename.txt");
  // Precondition: decoding bytes that are not valid UTF-8 has indeed produced U+FFFD, so that this
  // row stands for a name that cannot be looked up.
  QVERIFY(Undecodable.contains(QChar::ReplacementCharacter));
  TZelkExplorerListView List;
  QAbstractItemModelTester Tester(List.Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
  List.AddResultItems(BatchOf({Gone1, Kept1, Gone2, Undecodable, Kept2}));

  // Details arrive asynchronously, so QTRY waits until the five rows drop to three: the two
  // missing ones go, and the undecodable one stays.
  QTRY_COMPARE(List.Count(), 3);
  QCOMPARE(AllPaths(List), QStringList({Kept1, Undecodable, Kept2}));
  QVERIFY(!List.Model()->DetailsPending());

  // Sorting before the details have arrived drops the vanished ones too.
  const QString Gone3 = Tree.File("gone3.txt");
  // Gone3 exists when it is added and is deleted right after, before its details can be read as
  // present.
  List.AddResultItems(BatchOf({Gone3}));
  QFile::remove(Gone3);
  // No QTRY here: the count must be back to 3 as soon as the arrange call returns.
  List.ArrangeByMenuTag(0);
  QCOMPARE(List.Count(), 3);
}

void TZelkResultsListTest::ClearDropsPendingDetails() {
  TFixtureTree Tree;
  QStringList Paths;
  // 2000 missing paths make a large amount of pending details work, which is still running when
  // Clear is called.
  for (int I = 0; I < 2000; ++I) Paths.append(Tree.Root() + QStringLiteral("missing%1").arg(I));
  TZelkExplorerListView List;
  List.AddResultItems(BatchOf(Paths));
  List.Clear();
  const QString Kept = Tree.File("kept.txt");
  List.AddResultItems(BatchOf({Kept}));
  // Created only after the kept file is added, so it counts deliveries that come after Clear.
  QSignalSpy Arrived(List.Model(), &TZelkResultsModel::DetailsArrived);
  // One worker hands the batches of details on in order: once the kept
  // file's details are in, a stale batch of the cleared rows would have been
  // applied before them and taken the kept row for a vanished one.
  QTRY_VERIFY(!List.Model()->DetailsPending());
  // At least one delivery arrived after the spy was made, so the wait above did not end on an
  // empty queue.
  QVERIFY(Arrived.count() > 0);
  // Only the kept file remains. A late batch from the cleared rows would have removed it.
  QCOMPARE(AllPaths(List), QStringList{Kept});
}

// Each row gives the rows to select and the exact text the list must report. The count of folders
// ignores letter case.
void TZelkResultsListTest::SelectionText_data() {
  QTest::addColumn<QList<int>>("rows");
  QTest::addColumn<QString>("text");
  // Rows: 0 x/1, 1 x/2, 2 y/3, 3 Y/4 (same folder but for case), 4 z/5.
  QTest::newRow("three in two folders") << QList<int>{0, 1, 2} << QStringLiteral("选定 3 个对象,在 2 个文件夹");
  QTest::newRow("one") << QList<int>{4} << QStringLiteral("选定 1 个对象,在 1 个文件夹");
  // y/ and Y/ count as one folder.
  QTest::newRow("folders differ only in case") << QList<int>{2, 3} << QStringLiteral("选定 2 个对象,在 1 个文件夹");
  QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4} << QStringLiteral("选定 5 个对象,在 3 个文件夹");
  // With nothing selected, the text is an empty string rather than a zero count.
  QTest::newRow("none") << QList<int>{} << QString();
}

void TZelkResultsListTest::SelectionText() {
  QFETCH(QList<int>, rows);
  QFETCH(QString, text);
  TFixtureTree Tree;
  TZelkExplorerListView List;
  List.AddResultItems(
      BatchOf({Tree.File("x/1"), Tree.File("x/2"), Tree.File("y/3"), Tree.File("Y/4"), Tree.File("z/5")}));
  // Selecting row 0 first means every data row changes the selection, the "none" row included
  // (from {0} to nothing), so the signal must fire.
  SelectRows(List, {0});
  QSignalSpy Changed(&List, &TZelkExplorerListView::ItemSelectionsChanged);
  SelectRows(List, rows);

  QVERIFY(!Changed.isEmpty());
  // The signal's argument and SelectionText() must both equal the expected text.
  QCOMPARE(Changed.last()[0].toString(), text);
  QCOMPARE(List.SelectionText(), text);
}

// Each row gives the click sequence, the expected sort column, its direction and the resulting
// name order. Across every row zdir stays first, whatever the direction.
void TZelkResultsListTest::SortToggles_data() {
  QTest::addColumn<QStringList>("steps");  // "m<tag>": arrange menu, "h<column>": header click
  QTest::addColumn<int>("column");
  QTest::addColumn<int>("direction");
  QTest::addColumn<QStringList>("order");
  // Cast to int because QFETCH reads the direction column as int.
  const int Desc = sdDescending;
  const int Asc = sdAscending;
  // Fixture: big.zzb (3000 bytes, in b/), small.zza (10, in a/), mid.zzc
  // (500, in A/), the folder zdir (in the root), added in that order. The
  // extensions are unknown types, shown as "ZZA 文件" and so on.
  QTest::newRow("menu name: descending first")
      << QStringList{"m0"} << 0 << Desc << QStringList{"zdir", "small.zza", "mid.zzc", "big.zzb"};
  // Repeating an arrange menu entry flips the direction; by name ascending, big < mid < small.
  QTest::newRow("menu name twice: ascending")
      << QStringList{"m0", "m0"} << 0 << Asc << QStringList{"zdir", "big.zzb", "mid.zzc", "small.zza"};
  // A menu choice starts descending: 3000, 500, 10 bytes.
  QTest::newRow("menu size: descending first")
      << QStringList{"m1"} << 1 << Desc << QStringList{"zdir", "big.zzb", "mid.zzc", "small.zza"};
  QTest::newRow("menu size twice: ascending")
      << QStringList{"m1", "m1"} << 1 << Asc << QStringList{"zdir", "small.zza", "mid.zzc", "big.zzb"};
  // A header click starts ascending, the opposite of the menu.
  QTest::newRow("header size: ascending first")
      << QStringList{"h1"} << 1 << Asc << QStringList{"zdir", "small.zza", "mid.zzc", "big.zzb"};
  QTest::newRow("header size twice: descending")
      << QStringList{"h1", "h1"} << 1 << Desc << QStringList{"zdir", "big.zzb", "mid.zzc", "small.zza"};
  // Header clicks alternate: ascending, descending, ascending.
  QTest::newRow("header size three times: ascending")
      << QStringList{"h1", "h1", "h1"} << 1 << Asc << QStringList{"zdir", "small.zza", "mid.zzc", "big.zzb"};
  // After the menu's descending, a header click on the same column flips it to ascending.
  QTest::newRow("menu then header on size")
      << QStringList{"m1", "h1"} << 1 << Asc << QStringList{"zdir", "small.zza", "mid.zzc", "big.zzb"};
  // After the header's ascending, the menu on the same column flips it to descending.
  QTest::newRow("header then menu on size")
      << QStringList{"h1", "m1"} << 1 << Desc << QStringList{"zdir", "big.zzb", "mid.zzc", "small.zza"};
  // Clicking name after two clicks on size starts name ascending, and size returns to sdNone.
  QTest::newRow("header on another column resets the first")
      << QStringList{"h1", "h1", "h0"} << 0 << Asc << QStringList{"zdir", "big.zzb", "mid.zzc", "small.zza"};
  // Ascending by type text: ZZA, ZZB, ZZC file types.
  QTest::newRow("menu type") << QStringList{"m2", "m2"} << 2 << Asc
                             << QStringList{"zdir", "small.zza", "big.zzb", "mid.zzc"};
  // Location with the collator: a/ < A/ < b/ (raw code points put A/ first).
  QTest::newRow("menu folder sorts the location, descending")
      << QStringList{"m40"} << 8 << Desc << QStringList{"zdir", "big.zzb", "mid.zzc", "small.zza"};
  // Ascending by location: a/ (small), A/ (mid), b/ (big).
  QTest::newRow("menu folder twice") << QStringList{"m40", "m40"} << 8 << Asc
                                     << QStringList{"zdir", "small.zza", "mid.zzc", "big.zzb"};
  // Tag 99 names no column. The column is set to -1 and every direction to sdNone, but the rows
  // keep the order m1 left them in.
  QTest::newRow("menu tag of no column: folders first only")
      << QStringList{"m1", "m99"} << -1 << int(sdNone) << QStringList{"zdir", "big.zzb", "mid.zzc", "small.zza"};
}

void TZelkResultsListTest::SortToggles() {
  QFETCH(QStringList, steps);
  QFETCH(int, column);
  QFETCH(int, direction);
  QFETCH(QStringList, order);
  TFixtureTree Tree;
  TZelkExplorerListView List;
  QAbstractItemModelTester Tester(List.Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
  List.AddResultItems(BatchOf(
      {Tree.File("b/big.zzb", 3000), Tree.File("a/small.zza", 10), Tree.File("A/mid.zzc", 500), Tree.Folder("zdir")}));
  // Row 2 in insertion order is A/mid.zzc. After all the steps, the selection must still name that
  // path.
  SelectRows(List, {2});
  const QString Selected = List.PathAt(2);
  for (const QString& Step : steps) {
    const int Number = Step.mid(1).toInt();
    // 'm' steps call the arrange menu with a tag; other steps emit the header's sectionClicked, as
    // a click on that section would.
    if (Step.startsWith(u'm'))
      List.ArrangeByMenuTag(Number);
    else
      List.DetailsView()->horizontalHeader()->sectionClicked(Number);
  }
  QCOMPARE(List.SortColumn(), column);
  // Only the sort column carries a direction; the loop below requires every other column to be
  // sdNone.
  if (column >= 0) QCOMPARE(int(List.SortDirection(column)), direction);
  for (int Other = 0; Other < ZelkResultColumnCount; ++Other)
    if (Other != column) QCOMPARE(int(List.SortDirection(Other)), int(sdNone));
  QCOMPARE(NamesInOrder(List), order);
  // The header's indicator follows the sort column, or -1 when there is none.
  QCOMPARE(List.DetailsView()->horizontalHeader()->sortIndicatorSection(), column);
  QCOMPARE(List.SelectedPaths(), QStringList{Selected});  // the selection follows its item
}

void TZelkResultsListTest::AdjacentValuesSortApart_data() {
  QTest::addColumn<int>("column");
  QTest::addColumn<int>("clicks");  // header clicks: 1 ascending, 2 descending
  QTest::addColumn<QStringList>("order");
  // Fixture: p2 (2 bytes), q3 (3), r3 (3), s2 (2), added in that order, and
  // modified one second apart: p 1000, q 999, r 1001, s 1002 seconds after
  // 1970; and t, 2 bytes, one second before 1970.
  QTest::newRow("size ascending") << int(rcSize) << 1 << QStringList{"p2", "s2", "t2", "q3", "r3"};
  // Descending keeps equal sizes in insertion order (p2, s2, t2) rather than reversing them, so
  // ties are never reversed.
  QTest::newRow("size descending") << int(rcSize) << 2 << QStringList{"q3", "r3", "p2", "s2", "t2"};
  // t2's time of -1 sorts before 999, so times before 1970 come first when ascending.
  QTest::newRow("modified ascending") << int(rcModified) << 1 << QStringList{"t2", "q3", "p2", "r3", "s2"};
  QTest::newRow("modified descending") << int(rcModified) << 2 << QStringList{"s2", "r3", "p2", "q3", "t2"};
}

void TZelkResultsListTest::AdjacentValuesSortApart() {
  QFETCH(int, column);
  QFETCH(int, clicks);
  QFETCH(QStringList, order);
  TFixtureTree Tree;
  // One entry per file: its name, its size in bytes, and the modification time in seconds since
  // 1970 that utimensat gives it.
  const struct {
    const char* Name;
    int Bytes;
    qint64 Modified;
  } Files[] = {{"p2", 2, 1000}, {"q3", 3, 999}, {"r3", 3, 1001}, {"s2", 2, 1002}, {"t2", 2, -1}};
  QStringList Paths;
  for (const auto& File : Files) {
    Paths.append(Tree.File(QString::fromLatin1(File.Name), File.Bytes));
    // Both entries hold the same seconds. Index 0 is the access time and index 1 the modification
    // time.
    const struct timespec Times[2] = {{File.Modified, 0}, {File.Modified, 0}};
    // AT_FDCWD with an absolute path and flags 0 sets the times on the file itself.
    QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(Paths.last()).constData(), Times, 0) == 0);
  }
  TZelkExplorerListView List;
  List.AddResultItems(BatchOf(Paths));
  // One click sorts ascending and two sort descending.
  for (int Click = 0; Click < clicks; ++Click) List.DetailsView()->horizontalHeader()->sectionClicked(column);
  QCOMPARE(NamesInOrder(List), order);
}

void TZelkResultsListTest::NamesSortAsFileManagersDo() {
  TFixtureTree Tree;
  TZelkExplorerListView List;
  List.AddResultItems(BatchOf({Tree.File("file10.txt"), Tree.File("B1.txt"), Tree.File("file2.txt"),
                               Tree.File("a1.txt"), Tree.File("x/file2.txt")}));
  // Two arrange calls on name: the first sorts descending and the second ascending.
  List.ArrangeByMenuTag(0);
  List.ArrangeByMenuTag(0);
  // Digits as numbers, letter case aside, equal names in their former order.
  QCOMPARE(NamesInOrder(List), QStringList({"a1.txt", "B1.txt", "file2.txt", "file2.txt", "file10.txt"}));
  // The root's file2.txt was added third and x/file2.txt fifth, so the earlier one must come
  // first.
  QCOMPARE(List.PathAt(2), Tree.Root() + "file2.txt");
}

void TZelkResultsListTest::ViewStyles_data() {
  QTest::addColumn<int>("style");
  QTest::addColumn<int>("expected");
  QTest::addColumn<bool>("details");
  QTest::newRow("large icons") << 0 << 0 << false;
  QTest::newRow("small icons") << 1 << 1 << false;
  QTest::newRow("list") << 2 << 2 << false;
  QTest::newRow("details") << 3 << 3 << true;
  QTest::newRow("thumbnails") << 4 << 4 << false;
  QTest::newRow("tiles") << 5 << 5 << false;
  // Out-of-range values leave the style as it was: small icons, set just before.
  QTest::newRow("unknown value is ignored") << 9 << 1 << false;
  QTest::newRow("negative value is ignored") << -1 << 1 << false;
}

void TZelkResultsListTest::ViewStyles() {
  QFETCH(int, style);
  QFETCH(int, expected);
  QFETCH(bool, details);
  TFixtureTree Tree;
  TZelkExplorerListView List;
  List.AddResultItems(BatchOf({Tree.File("p.txt"), Tree.File("q.txt")}));
  List.resize(600, 400);
  List.show();
  SelectRows(List, {1});
  // Sets a known style first, so the expected value for ignored inputs is fixed.
  List.SetViewStyle(lvsSmallIcon);
  List.SetViewStyle(style);

  QCOMPARE(List.ViewStyle(), expected);
  // Only the report style shows the table; every other style shows the icon list view.
  QCOMPARE(List.CurrentView() == List.DetailsView(), details);
  // The stacked widget must show whichever view CurrentView returns.
  QCOMPARE(List.findChild<QStackedWidget*>()->currentWidget(), List.CurrentView());
  // Thumbnails are turned on only for the thumbnail style.
  QCOMPARE(List.Model()->ThumbnailsShown(), expected == lvsThumbnail);
  // The row selected before the style change is still the only selection.
  QCOMPARE(List.SelectedPaths(), QStringList{List.PathAt(1)});  // one selection for every style
  // A non-empty rectangle shows the icon view has laid the item out after the switch.
  if (!details) QVERIFY(!List.CurrentView()->visualRect(List.Model()->index(1, 0)).isEmpty());
}

void TZelkResultsListTest::DragsOutFileUrls() {
  TFixtureTree Tree;
  const QString A = Tree.File("dir with space/ä.txt");
  const QString B = Tree.File("b.txt");
  TZelkExplorerListView List;
  List.AddResultItems(BatchOf({A, B}));
  TZelkResultsModel* Model = List.Model();

  QVERIFY(Model->flags(Model->index(0, 0)).testFlag(Qt::ItemIsDragEnabled));
  // The indexes are out of row order, and row 0 appears twice in different columns.
  const QModelIndexList Indexes{Model->index(1, 0), Model->index(0, 2), Model->index(0, 0)};
  std::unique_ptr<QMimeData> Mime(Model->mimeData(Indexes));
  QVERIFY(Mime);
  QVERIFY(Mime->hasFormat("text/uri-list"));
  // One URL per row, in row order, whatever the index order or count. fromLocalFile handles the
  // space and the non-ASCII letter.
  QCOMPARE(Mime->urls(), QList<QUrl>({QUrl::fromLocalFile(A), QUrl::fromLocalFile(B)}));
  // Both views must allow dragging out.
  QVERIFY(List.DetailsView()->dragEnabled());
  QVERIFY(List.IconsView()->dragEnabled());
}

void TZelkResultsListTest::RefusesDrops() {
  TFixtureTree Tree;
  const QString Outside = Tree.File("outside.txt");
  TZelkExplorerListView List;
  List.AddResultItems(BatchOf({Tree.File("inside.txt")}));
  List.resize(400, 300);
  List.show();
  TZelkResultsModel* Model = List.Model();
  QMimeData Mime;
  Mime.setUrls({QUrl::fromLocalFile(Outside)});

  // Refused for every action, row and parent, even with a valid file URL.
  QVERIFY(!Model->canDropMimeData(&Mime, Qt::CopyAction, 0, 0, {}));
  QVERIFY(!Model->flags(Model->index(0, 0)).testFlag(Qt::ItemIsDropEnabled));
  QVERIFY(!Model->flags({}).testFlag(Qt::ItemIsDropEnabled));
  for (QAbstractItemView* View :
       {static_cast<QAbstractItemView*>(List.DetailsView()), static_cast<QAbstractItemView*>(List.IconsView())}) {
    // Both views only start drags; neither accepts them.
    QCOMPARE(View->dragDropMode(), QAbstractItemView::DragOnly);
    QVERIFY(!View->viewport()->acceptDrops());
    const QPoint At = View->visualRect(Model->index(0, 0)).center();
    // The drag enters at the centre of item 0, where an item drop would land.
    QDragEnterEvent Enter(At, Qt::CopyAction, &Mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(View->viewport(), &Enter);
    // The view must not accept the drag enter.
    QVERIFY(!Enter.isAccepted());
    // The drop is sent even though the enter was refused; the row count below shows it changed
    // nothing.
    QDropEvent Drop(QPointF(At), Qt::CopyAction, &Mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(View->viewport(), &Drop);
  }
  QCOMPARE(List.Count(), 1);
}

void TZelkResultsListTest::ColumnMenuSwitchesColumns() {
  TZelkExplorerListView List;
  QTableView* View = List.DetailsView();
  QMenu* Menu = List.ColumnMenu();
  QStringList Captions;
  QStringList Checked;
  for (QAction* Action : Menu->actions()) {
    Captions.append(Action->text());
    if (Action->isChecked()) Checked.append(Action->text());
  }
  // The menu lists every column but the name, in column order. The checked entries are the ones
  // shown by default.
  QCOMPARE(Captions, QStringList({"大小", "类型", "修改日期", "创建日期", "访问日期", "属性", "扩展名", "位置"}));
  QCOMPARE(Checked, QStringList({"大小", "类型", "修改日期", "位置"}));
  QCOMPARE(List.Model()->headerData(rcLocation, Qt::Horizontal, Qt::DisplayRole).toString(), QString("位置"));
  // The location column starts 250 pixels wide.
  QCOMPARE(View->columnWidth(rcLocation), 250);
  // Right clicks on the header are left to the list, which offers this column menu.
  QCOMPARE(View->horizontalHeader()->contextMenuPolicy(), Qt::CustomContextMenu);

  // Triggering an unchecked entry shows its column; a column shown this way starts 120 pixels
  // wide.
  ActionNamed(Menu, "创建日期")->trigger();
  QVERIFY(List.IsColumnVisible(rcCreated));
  QVERIFY(!View->isColumnHidden(rcCreated));
  QCOMPARE(View->columnWidth(rcCreated), 120);
  // Triggering a checked entry hides its column.
  ActionNamed(Menu, "类型")->trigger();
  QVERIFY(View->isColumnHidden(rcType));
  // Setting visibility from code updates the menu's check mark.
  List.SetColumnVisible(rcType, true);
  QVERIFY(ActionNamed(Menu, "类型")->isChecked());
  // The name column has no menu entry, and requests to hide it are ignored.
  List.SetColumnVisible(rcName, false);  // the name column stays
  QVERIFY(!View->isColumnHidden(rcName));
}

void TZelkResultsListTest::ItemMenuActions() {
  TFixtureTree Tree;
  const QString A = Tree.File("one/a.txt");
  const QString B = Tree.File("two/b.txt");
  TZelkExplorerListView List;
  List.AddResultItems(BatchOf({A, B}));
  QList<QUrl> Opened;
  QList<QUrl> Shown;
  // Replacing the shell hooks lets the test record URLs instead of launching anything; OpenUrl
  // reports success by returning true.
  TZelkShellActions Shell;
  Shell.OpenUrl = [&](const QUrl& Url) {
    Opened.append(Url);
    return true;
  };
  Shell.ShowItems = [&](const QList<QUrl>& Files) { Shown += Files; };
  List.SetShellActions(Shell);

  QStringList Captions;
  for (QAction* Action : List.ItemMenu()->actions())
    if (!Action->isSeparator()) Captions.append(Action->text());
  // Separators are skipped; the seven actions must come in this order.
  QCOMPARE(Captions, QStringList({"打开(&O)", "打开方式(&H)", "打开所在文件夹(&F)", "复制路径(&C)", "复制(&Y)",
                                  "移到回收站(&D)", "属性(&R)"}));

  // A double click (activation) opens the item.
  emit List.DetailsView()->activated(List.Model()->index(1, 0));
  // Activation opens only the activated row, here row 1, even with nothing selected.
  QCOMPARE(Opened, QList<QUrl>{QUrl::fromLocalFile(B)});

  SelectRows(List, {0, 1});
  ActionNamed(List.ItemMenu(), "打开所在文件夹(&F)")->trigger();
  // Showing in the folder passes every selected row, in row order, in one call.
  QCOMPARE(Shown, QList<QUrl>({QUrl::fromLocalFile(A), QUrl::fromLocalFile(B)}));

  ActionNamed(List.ItemMenu(), "复制路径(&C)")->trigger();
  // Selected paths joined by "\n", with no newline after the last.
  QCOMPARE(QGuiApplication::clipboard()->text(), A + "\n" + B);

  ActionNamed(List.ItemMenu(), "复制(&Y)")->trigger();
  const QMimeData* Copied = QGuiApplication::clipboard()->mimeData();
  QVERIFY(Copied);
  QCOMPARE(Copied->urls(), QList<QUrl>({QUrl::fromLocalFile(A), QUrl::fromLocalFile(B)}));
  // Besides the URL list, the clipboard gets the format file managers read for pasting: "copy",
  // then one encoded URL per line.
  QCOMPARE(Copied->data("x-special/gnome-copied-files"),
           "copy\n" + QUrl::fromLocalFile(A).toEncoded() + "\n" + QUrl::fromLocalFile(B).toEncoded());

  Opened.clear();
  ActionNamed(List.ItemMenu(), "打开(&O)")->trigger();
  // Open with two rows selected calls OpenUrl once for each.
  QCOMPARE(Opened.size(), 2);
}

void TZelkResultsListTest::BackgroundMenuIsTheWindows() {
  TFixtureTree Tree;
  TZelkExplorerListView List;
  List.AddResultItems(BatchOf({Tree.File("a.txt")}));
  List.resize(400, 300);
  List.show();
  // Menus and hit testing need the window on screen.
  QVERIFY(QTest::qWaitForWindowExposed(&List));
  QMenu Background;
  Background.addAction("刷新(&R)");
  // The menu for clicks off the items belongs to the caller; the list only shows it.
  List.SetBackgroundMenu(&Background);
  QTableView* View = List.DetailsView();

  // Ten pixels from the left and five above the bottom edge, well below the single row.
  const QPoint Empty(10, View->viewport()->height() - 5);
  QVERIFY(!View->indexAt(Empty).isValid());
  // A right click on empty space shows the background menu and not the item menu.
  RightClick(View, Empty);
  QTRY_VERIFY(Background.isVisible());
  QVERIFY(!List.ItemMenu()->isVisible());
  Background.hide();

  // A right click at the item's centre shows the item menu instead.
  const QPoint OnItem = View->visualRect(List.Model()->index(0, 0)).center();
  RightClick(View, OnItem);
  QTRY_VERIFY(List.ItemMenu()->isVisible());
  QVERIFY(!Background.isVisible());
  // The clicked item becomes the selection.
  QCOMPARE(List.SelectedPaths().size(), 1);  // right click selects the item
  List.ItemMenu()->hide();
}

void TZelkResultsListTest::RightClickGivesTheItemMenu_data() {
  QTest::addColumn<int>("style");
  QTest::addColumn<QList<int>>("selectedBefore");
  QTest::addColumn<int>("clicked");  // -1: the empty background
  QTest::addColumn<QList<int>>("selectedAfter");
  // One name per style, in style order; ZelkListViewStyleCount must not exceed these six names.
  const char* Names[] = {"large icons", "small icons", "list", "details", "thumbnails", "tiles"};
  for (int Style = 0; Style < ZelkListViewStyleCount; ++Style) {
    // Clicking an unselected item replaces the selection with that item.
    QTest::addRow("%s, item not selected", Names[Style]) << Style << QList<int>{0} << 2 << QList<int>{2};
    // Clicking an item that is already selected keeps the whole selection.
    QTest::addRow("%s, item among the selected", Names[Style]) << Style << QList<int>{0, 2} << 2 << QList<int>{0, 2};
    // As in file managers, a click on the background clears the selection.
    QTest::addRow("%s, background", Names[Style]) << Style << QList<int>{0} << -1 << QList<int>{};
  }
}

void TZelkResultsListTest::RightClickGivesTheItemMenu() {
  QFETCH(int, style);
  QFETCH(QList<int>, selectedBefore);
  QFETCH(int, clicked);
  QFETCH(QList<int>, selectedAfter);
  TFixtureTree Tree;
  TZelkExplorerListView List;
  // A short first name: every item is sized as the first one.
  List.AddResultItems(
      BatchOf({Tree.File("a.c"), Tree.File("bb.txt"), Tree.File("a rather long name to read in full.txt")}));
  // The view needs real geometry for visualRect and indexAt.
  List.resize(600, 400);
  List.show();
  QVERIFY(QTest::qWaitForWindowExposed(&List));
  QMenu Background;
  Background.addAction("刷新(&R)");
  List.SetBackgroundMenu(&Background);
  List.SetViewStyle(style);
  // The click happens only after every row's details have been applied.
  QTRY_VERIFY(!List.Model()->DetailsPending());
  // Selection is set after the style change; the view switch keeps it.
  SelectRows(List, selectedBefore);

  QAbstractItemView* View = List.CurrentView();
  const QRect Viewport = View->viewport()->rect();
  // Either the centre of the clicked row, or a point 5 pixels in from the bottom-right corner for
  // the background.
  const QPoint At =
      clicked >= 0 ? View->visualRect(List.Model()->index(clicked, 0)).center() : Viewport.bottomRight() - QPoint(5, 5);
  // Preconditions: the point is inside the viewport and hits exactly the intended row, or no row
  // when clicked is -1.
  QVERIFY(Viewport.contains(At));
  QCOMPARE(View->indexAt(At).isValid() ? View->indexAt(At).row() : -1, clicked);
  RightClick(View, At);

  // The expected menu must show and the other must stay hidden.
  QMenu* Expected = clicked >= 0 ? List.ItemMenu() : &Background;
  QMenu* Other = clicked >= 0 ? &Background : List.ItemMenu();
  QTRY_VERIFY(Expected->isVisible());
  QVERIFY(!Other->isVisible());
  QStringList Paths;
  for (int Row : selectedAfter) Paths.append(List.PathAt(Row));
  QCOMPARE(List.SelectedPaths(), Paths);
  Expected->hide();
}

void TZelkResultsListTest::MenuKeyGivesTheCurrentItemsMenu() {
  TFixtureTree Tree;
  TZelkExplorerListView List;
  List.AddResultItems(BatchOf({Tree.File("a.txt"), Tree.File("b.txt")}));
  List.resize(400, 300);
  List.show();
  QVERIFY(QTest::qWaitForWindowExposed(&List));
  QMenu Background;
  Background.addAction("刷新(&R)");
  List.SetBackgroundMenu(&Background);
  // Checked in both the table and an icon view, since each handles the request on its own widget.
  for (int Style : {int(lvsReport), int(lvsSmallIcon)}) {
    List.SetViewStyle(Style);
    QAbstractItemView* View = List.CurrentView();
    // With no selection, a keyboard request must show the background menu.
    View->selectionModel()->clearSelection();
    // Keyboard requests go to the view, at its middle.
    QContextMenuEvent NothingSelected(QContextMenuEvent::Keyboard, View->rect().center(),
                                      View->mapToGlobal(View->rect().center()));
    // Sent to the view itself, not its viewport, as keyboard requests arrive.
    QCoreApplication::sendEvent(View, &NothingSelected);
    QTRY_VERIFY(Background.isVisible());
    Background.hide();

    // Setting the current item without selecting it; the request then applies to that item.
    View->setCurrentIndex(List.Model()->index(1, 0));
    QContextMenuEvent OnCurrent(QContextMenuEvent::Keyboard, View->rect().center(),
                                View->mapToGlobal(View->rect().center()));
    QCoreApplication::sendEvent(View, &OnCurrent);
    QTRY_VERIFY(List.ItemMenu()->isVisible());
    const QRect Item = View->visualRect(List.Model()->index(1, 0));
    // The menu's top-left corner, mapped into viewport coordinates, lies inside row 1's rectangle,
    // so the menu opens at the item rather than at the view's middle.
    QVERIFY(Item.contains(View->viewport()->mapFromGlobal(List.ItemMenu()->pos())));
    // The current item becomes the only selection.
    QCOMPARE(List.SelectedPaths(), QStringList{List.PathAt(1)});
    List.ItemMenu()->hide();
  }
}

void TZelkResultsListTest::SmallIconsShowReadableNames() {
  TFixtureTree Tree;
  // A long name: the label must show enough of it to be read.
  const QString LongName = QStringLiteral("quarterly report of 2026 (final).txt");
  TZelkExplorerListView List;
  List.resize(700, 300);
  List.show();
  QVERIFY(QTest::qWaitForWindowExposed(&List));
  // The style restored at start, then the results: a short name first.
  List.SetViewStyle(lvsSmallIcon);
  // The short name comes first and alone, so the list's first layout is made for it.
  List.AddResultItems(BatchOf({Tree.File("a.c")}));
  QListView* View = List.IconsView();
  // Waits until the first item has been laid out before the long name arrives in a second batch.
  QTRY_VERIFY(View->visualRect(List.Model()->index(0, 0)).isValid());
  List.AddResultItems(BatchOf({Tree.File(LongName)}));
  QTRY_VERIFY(View->visualRect(List.Model()->index(1, 0)).isValid());

  const QFontMetrics Metrics(View->font());
  // The width of the first 20 characters in the view's font is the smallest label that passes.
  const int TwentyLetters = Metrics.horizontalAdvance(LongName.left(20));
  const TItemParts Parts = PartsOf(View, List.Model()->index(1, 0));
  // On failure, the message shows the actual label width.
  QVERIFY2(Parts.Label.width() >= TwentyLetters, qPrintable(QString::number(Parts.Label.width())));
  // The cell fits within one grid cell, so the long label cannot spill into its neighbour.
  QVERIFY(Parts.Cell.width() <= View->gridSize().width());  // no overlap with the next cell
  // Names that still do not fit are cut in the middle.
  QCOMPARE(View->textElideMode(), Qt::ElideMiddle);
  // Items do not overlap: the long name's cell is not the short one's.
  QVERIFY(!Parts.Cell.intersects(View->visualRect(List.Model()->index(0, 0))));
}

void TZelkResultsListTest::ThumbnailLabelsLineUp() {
  TFixtureTree Tree;
  // A red wide picture and a blue tall one: two aspect ratios, and colours the screen scan below
  // looks for.
  QImage Wide(400, 100, QImage::Format_RGB32);
  Wide.fill(Qt::red);
  QVERIFY(Wide.save(Tree.Root() + "wide.png"));
  QImage Tall(100, 400, QImage::Format_RGB32);
  Tall.fill(Qt::blue);
  QVERIFY(Tall.save(Tree.Root() + "tall.png"));
  TZelkExplorerListView List;
  List.AddResultItems(
      BatchOf({Tree.Root() + "wide.png", Tree.Root() + "tall.png", Tree.File("notes.txt"), Tree.Folder("sub")}));
  List.resize(700, 400);
  List.show();
  QVERIFY(QTest::qWaitForWindowExposed(&List));
  QTRY_VERIFY(!List.Model()->DetailsPending());
  // The spy is made before the style switch, so it sees both pictures' thumbnails. The text file
  // and the folder get none.
  QSignalSpy Ready(List.Model()->Thumbnails(), &TZelkThumbnailCache::ThumbnailReady);
  List.SetViewStyle(lvsThumbnail);
  // Exactly two thumbnails are made, one per picture.
  QTRY_COMPARE(Ready.count(), 2);
  QListView* view = List.IconsView();

  QList<int> LabelTops;
  for (int Row = 0; Row < List.Count(); ++Row) {
    const TItemParts Parts = PartsOf(view, List.Model()->index(Row, 0));
    // All four items fit in the first row at the top of the viewport.
    QCOMPARE(Parts.Cell.top(), 0);  // one row of items
    // No picture starts inside the top margin; on failure, the message names the path.
    QVERIFY2(Parts.Picture.top() >= TZelkResultsDelegate::IconTopMargin, qPrintable(List.PathAt(Row)));
    QVERIFY(Parts.Label.top() >= Parts.Picture.bottom());
    LabelTops.append(Parts.Label.top());
  }
  // A single distinct top means every label starts at the same height, whatever the picture's
  // shape.
  QCOMPARE(QSet<int>(LabelTops.begin(), LabelTops.end()).size(), 1);

  // And on screen: nothing of the pictures is drawn in the top margin.
  const QImage shot = view->viewport()->grab().toImage();
  // Scans rows from the top, across the first two grid cells where the two pictures sit, for the
  // first red or blue pixel. It returns -1 when none is found.
  const int PictureTop = [&] {
    for (int Y = 0; Y < shot.height(); ++Y)
      for (int X = 0; X < view->gridSize().width() * 2; ++X)
        if (shot.pixelColor(X, Y) == QColor(Qt::red) || shot.pixelColor(X, Y) == QColor(Qt::blue)) return Y;
    return -1;
  }();
  // On failure, the message shows the row where a picture was found.
  QVERIFY2(PictureTop >= TZelkResultsDelegate::IconTopMargin, qPrintable(QString::number(PictureTop)));
}

void TZelkResultsListTest::LinksShowWhatTheyPointTo() {
  TFixtureTree Tree;
  const QString Folder = Tree.Folder("real folder");
  const QString File = Tree.File("notes.txt", 3000);
  Link(Folder, Tree.Root() + "folder link");
  Link(File, Tree.Root() + "file link.txt");
  // The target "nowhere" is never created.
  Link(Tree.Root() + "nowhere", Tree.Root() + "dangling");
  TZelkExplorerListView List;
  // Rows: 0 notes.txt, 1 folder link, 2 file link.txt, 3 dangling, 4 real folder.
  List.AddResultItems(BatchOf({File, Tree.Root() + "folder link", Tree.Root() + "file link.txt",
                               Tree.Root() + "dangling", QDir::cleanPath(Folder)}));
  QTRY_VERIFY(!List.Model()->DetailsPending());
  // All five stay: the missing-file rule does not drop a dangling link.
  QCOMPARE(List.Count(), 5);  // a dangling link is an entry too
  TZelkResultsModel* Model = List.Model();
  // Display text of a cell.
  const auto Text = [&](int Row, int Column) { return Model->data(Model->index(Row, Column)).toString(); };
  // The name column's icon as a 32×32 image.
  const auto Icon = [&](int Row) { return IconImage(Model->data(Model->index(Row, rcName), Qt::DecorationRole)); };

  // Link to a folder: a folder's blank size, its own type, sorted with the folders.
  QCOMPARE(Text(1, rcType), QStringLiteral("文件夹快捷方式"));
  // Like a folder, a link to a folder shows no size; its attributes text is "L".
  QCOMPARE(Text(1, rcSize), QString());
  QCOMPARE(Text(1, rcAttributes), QStringLiteral("L"));
  QVERIFY(Model->data(Model->index(1, 0), TZelkResultsModel::IsFolderRole).toBool());
  // Link to a file: the file's type and size.
  QCOMPARE(Text(2, rcType), Text(0, rcType));
  // A link to a file shows its target's type and size.
  QCOMPARE(Text(2, rcSize), Text(0, rcSize));
  // The 3000-byte target is shown as "3 KB".
  QCOMPARE(Text(2, rcSize), QStringLiteral("3 KB"));
  // Dangling link: said so, no size.
  QCOMPARE(Text(3, rcType), QStringLiteral("失效的快捷方式"));
  QCOMPARE(Text(3, rcSize), QString());
  // The tooltip ends with the dangling target's path.
  QVERIFY(Model->data(Model->index(3, 0), Qt::ToolTipRole).toString().endsWith("目标: " + Tree.Root() + "nowhere"));

  // Each link wears the emblem over its target's icon.
  QVERIFY(Icon(1) != Icon(4));
  // A link's icon differs from its target's.
  QVERIFY(Icon(2) != Icon(0));
  // The link's icon keeps the size of the plain folder icon.
  QCOMPARE(Icon(1).size(), Icon(4).size());
  const QImage LinkedFolder = Icon(1);
  const QImage PlainFolder = Icon(4);
  // The top-right pixel is unchanged, so the emblem leaves that corner untouched.
  QCOMPARE(LinkedFolder.pixelColor(31, 0), PlainFolder.pixelColor(31, 0));  // the emblem sits lower left

  // Two calls sort by name ascending.
  List.ArrangeByMenuTag(0);
  List.ArrangeByMenuTag(0);
  // Folders, linked or real, come first; then the files, the dangling link among them by name.
  QCOMPARE(NamesInOrder(List), QStringList({"folder link", "real folder", "dangling", "file link.txt", "notes.txt"}));
}

void TZelkResultsListTest::DanglingLinkOpensToAMessage() {
  TFixtureTree Tree;
  const QString Folder = Tree.Folder("target");
  Link(Folder, Tree.Root() + "folder link");
  // A link whose target never exists.
  Link(Tree.Root() + "nowhere", Tree.Root() + "dangling");
  TZelkExplorerListView List;
  // Row 0 is the folder link and row 1 the dangling link.
  List.AddResultItems(BatchOf({Tree.Root() + "folder link", Tree.Root() + "dangling"}));
  QList<QUrl> Opened;
  TZelkShellActions Shell;
  Shell.OpenUrl = [&](const QUrl& Url) {
    Opened.append(Url);
    return true;
  };
  // The recording hook stands in for real opening.
  List.SetShellActions(Shell);

  // The link itself is handed to the opener, which follows it to the folder.
  emit List.DetailsView()->activated(List.Model()->index(0, 0));
  // The opener receives the link's own path, not its target's.
  QCOMPARE(Opened, QList<QUrl>{QUrl::fromLocalFile(Tree.Root() + "folder link")});
  // A link that works raises no message box.
  QVERIFY(!List.findChild<QMessageBox*>("OpenFailedBox"));

  emit List.DetailsView()->activated(List.Model()->index(1, 0));
  // A dangling link is never passed to the opener.
  QCOMPARE(Opened.size(), 1);
  // The failure box is a child of the list with the object name "OpenFailedBox".
  auto* Box = List.findChild<QMessageBox*>("OpenFailedBox");
  QVERIFY(Box);
  QTRY_VERIFY(Box->isVisible());
  // The message names the link in quotes.
  QVERIFY(Box->text().contains("“dangling”: 快捷方式的目标不存在"));
  Box->close();
}

void TZelkResultsListTest::ThumbnailsUseTheSharedCache() {
  TFixtureTree Tree;
  const QString Picture = Tree.Root() + "photo.png";
  // 400×200 scales to 128×64 at the normal size, keeping the 2:1 ratio.
  QImage Source(400, 200, QImage::Format_RGB32);
  Source.fill(Qt::red);
  QVERIFY(Source.save(Picture));
  const qint64 Mtime = QFileInfo(Picture).lastModified().toSecsSinceEpoch();
  // Depends only on the path; under initTestCase's XDG_CACHE_HOME it lies in thumbnails/normal/.
  const QString CacheFile = TZelkThumbnailCache::CacheFileOf(Picture);
  QVERIFY(CacheFile.startsWith(FCacheHome.path() + "/thumbnails/normal/"));

  // Made, scaled to the normal size and stored with its source's identity.
  const QImage Made = TZelkThumbnailCache::LoadOrMake(Picture, Mtime);
  // The longer side becomes 128 and the other keeps the ratio: 400×200 gives 128×64.
  QCOMPARE(Made.size(), QSize(128, 64));
  const QImage Stored(CacheFile);
  QCOMPARE(Stored.text("Thumb::URI").toUtf8(), "file://" + QFile::encodeName(Picture));
  // URIs are escaped as the desktop's thumbnailers escape them.
  QCOMPARE(TZelkThumbnailCache::UriOf(QString::fromUtf8("/t/a b;c[ä]#1%~!.png")),
           QByteArray("file:///t/a%20b%3Bc%5B%C3%A4%5D%231%25~!.png"));
  // Thumb::MTime holds the source's modification time in whole seconds.
  QCOMPARE(Stored.text("Thumb::MTime"), QString::number(Mtime));
  // The cache file may not be read by group or others.
  QCOMPARE(QFileInfo(CacheFile).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

  // A valid cached thumbnail is used as it is; a stale one is made again.
  QImage Marked(10, 10, QImage::Format_RGB32);
  Marked.fill(Qt::blue);
  Marked.setText("Thumb::URI", QString::fromUtf8(TZelkThumbnailCache::UriOf(Picture)));
  Marked.setText("Thumb::MTime", QString::number(Mtime));
  QVERIFY(Marked.save(CacheFile));
  // A cached image whose URI and MTime match is returned as it is, here the 10×10 marker.
  QCOMPARE(TZelkThumbnailCache::LoadOrMake(Picture, Mtime).size(), QSize(10, 10));
  // A different time makes the cached image stale, so it is made again at 128×64.
  QCOMPARE(TZelkThumbnailCache::LoadOrMake(Picture, Mtime + 1).size(), QSize(128, 64));

  // A picture that cannot be read leaves a failure mark, as the cache's
  // rules ask, and is not tried again while it is unchanged.
  const QString Broken = Tree.File("broken.png", 600);
  // 600 bytes of 'x' with a .png name: an image that cannot be decoded.
  const qint64 BrokenTime = QFileInfo(Broken).lastModified().toSecsSinceEpoch();
  // Failure returns a null image.
  QVERIFY(TZelkThumbnailCache::LoadOrMake(Broken, BrokenTime).isNull());
  // The failure mark goes in thumbnails/fail/zelksearch/, under the same file name the normal
  // cache would use.
  const QString FailFile = FCacheHome.path() + "/thumbnails/fail/zelksearch/" +
                           QFileInfo(TZelkThumbnailCache::CacheFileOf(Broken)).fileName();
  // The mark records the source's time in seconds.
  QCOMPARE(QImage(FailFile).text("Thumb::MTime"), QString::number(BrokenTime));
  // No normal cache entry is written for a failure.
  QVERIFY(!QFile::exists(TZelkThumbnailCache::CacheFileOf(Broken)));
  // Saving a valid image changes the modification time; the lines below set it back to BrokenTime.
  QVERIFY(Source.save(Broken));  // readable now, but with the same time stamp
  // setFileTime needs an open file, hence the ReadWrite open.
  QFile Touched(Broken);
  QVERIFY(Touched.open(QIODevice::ReadWrite));
  // Restores the original seconds, so the failure mark still matches.
  QVERIFY(Touched.setFileTime(QDateTime::fromSecsSinceEpoch(BrokenTime), QFileDevice::FileModificationTime));
  Touched.close();
  // A matching failure mark stops a new attempt, even though the file can now be read.
  QVERIFY(TZelkThumbnailCache::LoadOrMake(Broken, BrokenTime).isNull());
  // A different time makes the mark stale, so the thumbnail is made.
  QCOMPARE(TZelkThumbnailCache::LoadOrMake(Broken, BrokenTime + 1).size(), QSize(128, 64));

  // Through the list: the thumbnail style asks for it in the background.
  TZelkExplorerListView List;
  // Details must arrive first, since they supply the time the thumbnail is checked against.
  List.AddResultItems(BatchOf({Picture, Tree.File("notes.txt")}));
  QTRY_VERIFY(!List.Model()->DetailsPending());
  // Listens on the model's own cache, which emits when a background thumbnail is ready.
  QSignalSpy Ready(List.Model()->Thumbnails(), &TZelkThumbnailCache::ThumbnailReady);
  List.SetViewStyle(lvsThumbnail);
  // Asking for the decoration in thumbnail style starts the background work; this first answer is
  // not the thumbnail.
  List.Model()->data(List.Model()->index(0, 0), Qt::DecorationRole);
  // Only the picture gets a thumbnail; the text file does not.
  QTRY_COMPARE(Ready.count(), 1);
  const QIcon Icon = List.Model()->data(List.Model()->index(0, 0), Qt::DecorationRole).value<QIcon>();
  // A point inside the picture shows red, so the icon is the picture and not a file-type icon.
  QCOMPARE(Icon.pixmap(QSize(128, 128)).toImage().pixelColor(64, 32), QColor(Qt::red));
}

void TZelkResultsListTest::FileTypesNeverTakeAFoldersIcon() {
  // The icons of a type are cached by extension. Folders asked for before
  // their details arrive look like files of their extension; they must not
  // lend their icon to the files of that extension.
  TFixtureTree Tree;
  // Pairs with a shared extension: the folder src and the file npmrc have none, while conf.d and
  // rules.d both end in ".d".
  const QStringList Paths = {Tree.Folder(QStringLiteral("src")), Tree.Folder(QStringLiteral("conf.d")),
                             Tree.File(QStringLiteral("npmrc")), Tree.File(QStringLiteral("rules.d"))};
  TZelkResultBatch Batch;
  // cleanPath drops any trailing slash before the path is split.
  for (const QString& Path : Paths) Batch.append(Split(QDir::cleanPath(Path)));
  // The model is used without a view, so only its data calls drive the icon lookups.
  TZelkResultsModel Model;
  Model.AppendBatch(Batch);
  // Still pending: no event has delivered the details yet.
  for (int Row : {0, 1}) QVERIFY(!Model.data(Model.index(Row, rcName), Qt::DecorationRole).value<QIcon>().isNull());
  // The icons above were given while every row was still pending; now wait for the details.
  QTRY_VERIFY(!Model.DetailsPending());

  // The platform's folder icon at 16×16 is the reference that only folders may match.
  const QImage FolderImage = QFileIconProvider().icon(QAbstractFileIconProvider::Folder).pixmap(16, 16).toImage();
  QVERIFY(!FolderImage.isNull());
  for (int Row = 0; Row < Model.Count(); ++Row) {
    const bool IsFolder = Model.data(Model.index(Row, rcName), TZelkResultsModel::IsFolderRole).toBool();
    // Rows 0 and 1 are the two folders.
    QCOMPARE(IsFolder, Row < 2);
    const QImage Image =
        Model.data(Model.index(Row, rcName), Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
    // The icon equals the folder icon exactly when the row is a folder; on failure, the message
    // names the row.
    QVERIFY2((Image == FolderImage) == IsFolder, qPrintable(Model.NameAt(Row)));
  }
}

void TZelkResultsListTest::NativeNamesRoundTrip_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<bool>("validText");
  // Each row pairs a file name's raw bytes with whether they are valid UTF-8.
  QTest::newRow("ascii") << QByteArray("notes.txt") << true;
  QTest::newRow("chinese") << QByteArray("\xe6\x96\x87\xe4\xbb\xb6.txt") << true;
  QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80") << true;
  QTest::newRow("latin1 byte") << QByteArray("caf\xe9.txt") << false;
  QTest::newRow("gbk") << QByteArray("\xce\xc4\xbc\xfe.txt") << false;
  QTest::newRow("cut sequence") << QByteArray("a\xe6\x96") << false;
  QTest::newRow("overlong") << QByteArray("\xc0\xaf") << false;
  QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80x") << false;
  QTest::newRow("above unicode") << QByteArray("\xf4\x90\x80\x80") << false;
  QTest::newRow("lone continuation") << QByteArray("\x80\xbf") << false;
}

void TZelkResultsListTest::NativeNamesRoundTrip() {
  QFETCH(QByteArray, bytes);
  QFETCH(bool, validText);
  // Raw bytes become text; the encode call below must give back every byte.
  const QString Text = ZelkDecodePath(std::string(bytes.constData(), size_t(bytes.size())));
  // The round trip must be exact for every row, valid or not.
  QCOMPARE(ZelkEncodePath(Text), bytes);
  // The URL percent-encodes the original bytes and keeps "/" as it is.
  QCOMPARE(ZelkFileUrl(QStringLiteral("/d/") + Text).toEncoded(), "file:///d/" + bytes.toPercentEncoding("/"));
  // Valid names decode as plain UTF-8; invalid ones must avoid U+FFFD, since that would make the
  // round trip lossy.
  if (validText)
    QCOMPARE(Text, QString::fromUtf8(bytes));
  else
    QVERIFY(!Text.contains(QChar::ReplacementCharacter));

  // The copied path: valid text as it is; otherwise quoted so that a
  // shell gives back every byte, also around a quote and a backslash.
  const QString Path = QStringLiteral("/d/it's\\") + Text;
  // The prefix adds a single quote and a backslash, which quoting must keep.
  const QString Copied = ZelkShellPath(Path);
  // Valid text is copied as it is, quote and backslash included.
  if (validText) {
    QCOMPARE(Copied, Path);
    return;
  }
  // Invalid names use bash's $'…' quoting, which can spell any byte.
  QVERIFY(Copied.startsWith("$'"));
  // No byte is replaced by U+FFFD or '?'.
  QVERIFY(!Copied.contains(QChar::ReplacementCharacter) && !Copied.contains(u'?'));
  QProcess Shell;
  // bash expands the $'…' word; printf %s then writes the result without reading any escapes of
  // its own.
  Shell.start("bash", {"-c", "printf %s " + Copied});
  QVERIFY(Shell.waitForFinished());
  // The shell must give back the exact original bytes, prefix included.
  QCOMPARE(Shell.readAllStandardOutput(), "/d/it's\\" + bytes);
}

void TZelkResultsListTest::UndecodableNamesStayReachable() {
  // A name that is not valid UTF-8 keeps its bytes through the list: its
  // details are read, and its URL names the very file.
  TFixtureTree Tree;
  // The folder part in raw bytes, ending in '/'.
  const QByteArray Folder = QFile::encodeName(Tree.Root());
  const QByteArray Name("caf\xe9\xff.txt");
  // Made with open(2) so the raw name reaches the file system; O_EXCL fails if a file of that name
  // exists.
  const int Fd = ::open((Folder + Name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  QVERIFY(Fd >= 0);
  QCOMPARE(::write(Fd, "12345", 5), ssize_t(5));
  ::close(Fd);
  // QTemporaryDir cannot name this file to remove it.
  const struct TUnlink {
    // Raw bytes of the full path.
    QByteArray Path;
    // RemoveAtEnd is declared after Tree, so it is destroyed first: the file is unlinked before
    // QTemporaryDir removes the folder.
    ~TUnlink() { ::unlink(Path.constData()); }
  } RemoveAtEnd{Folder + Name};

  TZelkExplorerListView List;
  // A one-entry batch: the folder as text, and the name decoded from its bytes.
  List.AddResultItems({{Tree.Root(), ZelkDecodePath(std::string(Name.constData(), size_t(Name.size())))}});
  QTRY_VERIFY(!List.Model()->DetailsPending());
  QCOMPARE(List.Count(), 1);
  // A non-empty size shows the details were read from the file itself.
  QVERIFY(!List.Model()->data(List.Model()->index(0, rcSize)).toString().isEmpty());
  // The row's path encodes back to the exact bytes on disk.
  QCOMPARE(ZelkEncodePath(List.PathAt(0)), Folder + Name);

  // 复制路径 gives text a shell takes for the very file.
  SelectRows(List, {0});
  ActionNamed(List.ItemMenu(), "复制路径(&C)")->trigger();
  const QString Copied = QGuiApplication::clipboard()->text();
  // The root is valid text and stays as it is; bytes E9 and FF are written as \x escapes inside
  // $'…'.
  QCOMPARE(Copied, "$'" + Tree.Root() + "caf\\xe9\\xff.txt'");
  // Exit status 0 from test -f shows bash resolves the copied text to the existing file.
  QCOMPARE(QProcess::execute("bash", {"-c", "test -f " + Copied}), 0);

  std::unique_ptr<QMimeData> Mime(List.Model()->mimeData({List.Model()->index(0, rcName)}));
  QVERIFY(Mime);
  QCOMPARE(Mime->urls().size(), 1);
  // The dragged URL percent-encodes the raw bytes on disk.
  QCOMPARE(Mime->urls().first().toEncoded(), "file://" + (Folder + Name).toPercentEncoding("/"));
}

// The list's attribute bits for an entry are the ones the search reports for
// it, type, name, permission, sparseness and folder file system alike.
void TZelkResultsListTest::DetailsGiveTheSearchsAttributes() {
  using namespace zelk;
  // Each file or folder is made with the one trait its case checks.
  TFixtureTree Tree;
  Tree.File("plain.txt", 10);
  Tree.File(".hidden");
  // Owner and group may read, and nobody may write, which should yield READONLY.
  QVERIFY(QFile::setPermissions(Tree.File("readonly.txt"), QFile::ReadOwner | QFile::ReadGroup));
  Tree.Folder("folder");
  Link(Tree.Root() + "plain.txt", Tree.Root() + "link");
  QCOMPARE(::mkfifo(QFile::encodeName(Tree.Root() + "fifo").constData(), 0644), 0);
  // 1 << 20 is 1048576 bytes; resize extends the file without writing data, leaving a hole.
  QVERIFY(QFile::resize(Tree.File("sparse"), 1 << 20));  // a hole, no data written

  // Each case gives a folder, a raw name, and the bits the attributes must at least contain.
  const struct {
    QString Folder;
    std::string Name;
    uint32_t MustHave;
  } Cases[] = {
      {Tree.Root(), "plain.txt", FILE_ATTRIBUTE_ARCHIVE},
      {Tree.Root(), ".hidden", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN},
      {Tree.Root(), "readonly.txt", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
      {Tree.Root(), "folder", FILE_ATTRIBUTE_DIRECTORY},
      {Tree.Root(), "link", FILE_ATTRIBUTE_REPARSE_POINT},
      {Tree.Root(), "fifo", FILE_ATTRIBUTE_DEVICE},
      {Tree.Root(), "sparse", FILE_ATTRIBUTE_ARCHIVE},  // SparseFile where the file system keeps holes
      {QStringLiteral("/proc/self/"), "status", FILE_ATTRIBUTE_SYSTEM},
  };
  // One reader serves every case, as in a batch, so its change of folder at /proc is covered too.
  TZelkDetailsReader Reader;  // one for all, as for a batch: its folder changes at /proc
  for (const auto& Case : Cases) {
    // The search's directory reader opens the folder by its encoded bytes.
    TDirListing Listing = TDirListing::Open(QFile::encodeName(Case.Folder).toStdString());
    QVERIFY2(Listing.IsOpen(), qPrintable(Case.Folder));
    // Finds the entry by exact raw name.
    const auto Entry = std::find_if(Listing.Entries().begin(), Listing.Entries().end(),
                                    [&](const TDirEntry& E) { return E.Name() == Case.Name; });
    QVERIFY2(Entry != Listing.Entries().end(), Case.Name.c_str());
    // The bits the search reports for this entry are the reference.
    const uint32_t SearchBits = Entry->FindData().Attributes;
    // The standalone reading of one path's details.
    const TZelkFileDetails Details = ReadZelkFileDetails(QFile::encodeName(Case.Folder) + Case.Name.c_str());
    QVERIFY2(Details.Exists, Case.Name.c_str());
    // The standalone reader must match the search's bits exactly, not only the MustHave bits.
    QCOMPARE(Details.Attributes, SearchBits);
    // The shared reader must match them as well.
    QCOMPARE(Reader.Read(QFile::encodeName(Case.Folder) + Case.Name.c_str()).Attributes, SearchBits);
    // On failure, the message names the entry whose required bits are missing.
    QVERIFY2((Details.Attributes & Case.MustHave) == Case.MustHave, Case.Name.c_str());
  }
}

// Creates the application and runs every test slot. The .moc include supplies the meta-object code
// for the Q_OBJECT class defined in this file.
QTEST_MAIN(TZelkResultsListTest)
#include "ZelkResultsListTest.moc"

// Widget tests of the results list: batches, vanished paths, sorting, views,
// selection text, dragging, menus and thumbnails.

#include "main_window/results/ZelkExplorerListView.h"
#include "main_window/results/ZelkFileDetails.h"
#include "main_window/results/ZelkNativePath.h"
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
    QString Root() const { return FDir.path() + u'/'; }

    QString File(const QString& relative, qint64 bytes = 0)
    {
        const QString path = Root() + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot create %s", qPrintable(path));
        file.write(QByteArray(bytes, 'x'));
        return path;
    }

    QString Folder(const QString& relative)
    {
        const QString path = Root() + relative;
        QDir().mkpath(path);
        return path;
    }

private:
    QTemporaryDir FDir;
};

TZelkResultPath Split(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return {path.left(slash + 1), path.mid(slash + 1)};
}

TZelkResultBatch BatchOf(const QStringList& paths)
{
    TZelkResultBatch batch;
    for (const QString& path : paths)
        batch.append(Split(path));
    return batch;
}

QStringList NamesInOrder(const TZelkExplorerListView& list)
{
    QStringList names;
    for (int row = 0; row < list.Count(); ++row)
        names.append(QFileInfo(list.PathAt(row)).fileName());
    return names;
}

QStringList AllPaths(const TZelkExplorerListView& list)
{
    QStringList paths;
    for (int row = 0; row < list.Count(); ++row)
        paths.append(list.PathAt(row));
    return paths;
}

void SelectRows(TZelkExplorerListView& list, const QList<int>& rows)
{
    QItemSelectionModel* selection = list.DetailsView()->selectionModel();
    selection->clearSelection();
    for (int row : rows)
        selection->select(list.Model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// A right click as the window system delivers it: the press, then the
// context menu request at the same point of the viewport.
void RightClick(QAbstractItemView* view, const QPoint& pos)
{
    QWidget* viewport = view->viewport();
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, pos);
    QContextMenuEvent request(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
    QCoreApplication::sendEvent(viewport, &request);
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, pos);
}

// The rectangles the style gives the picture and the label of an item.
struct TItemParts {
    QRect Cell;
    QRect Picture;
    QRect Label;
};

TItemParts PartsOf(QListView* view, const QModelIndex& index)
{
    auto* delegate = qobject_cast<TZelkResultsDelegate*>(view->itemDelegate());
    QStyleOptionViewItem viewOption;
    viewOption.initFrom(view->viewport());
    viewOption.widget = view;
    viewOption.font = view->font();
    viewOption.rect = view->visualRect(index);
    viewOption.decorationSize = view->iconSize();
    viewOption.textElideMode = view->textElideMode();
    const QStyleOptionViewItem option = delegate->ItemOption(viewOption, index);
    QStyle* style = view->style();
    return {viewOption.rect, style->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, view),
            style->subElementRect(QStyle::SE_ItemViewItemText, &option, view)};
}

QImage IconImage(const QVariant& decoration)
{
    return decoration.value<QIcon>().pixmap(32, 32).toImage();
}

// A symbolic link made by the test; QTemporaryDir removes it with the rest.
void Link(const QString& target, const QString& link)
{
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0)
        qFatal("cannot link %s", qPrintable(link));
}

QAction* ActionNamed(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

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
    QTemporaryDir FCacheHome;
};

void TZelkResultsListTest::initTestCase()
{
    // Thumbnails go to a private cache; location sorting follows this locale.
    qputenv("XDG_CACHE_HOME", FCacheHome.path().toLocal8Bit());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TZelkResultsListTest::BatchIsOneInsertion()
{
    TFixtureTree tree;
    const QStringList first{tree.File("a/1.txt"), tree.File("a/2.txt"), tree.File("b/3.txt")};
    const QStringList second{tree.File("b/4.txt"), tree.File("b/4.txt")};  // same path twice
    TZelkExplorerListView list;
    QSignalSpy inserted(list.Model(), &QAbstractItemModel::rowsInserted);

    list.AddResultItems(BatchOf(first));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted[0][1].toInt(), 0);
    QCOMPARE(inserted[0][2].toInt(), 2);

    list.BeginUpdate();
    for (const QString& path : second)
        list.AddResultItem(path);
    QCOMPARE(inserted.count(), 1);  // nothing until the update ends
    list.EndUpdate();
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(inserted[1][1].toInt(), 3);
    QCOMPARE(inserted[1][2].toInt(), 4);

    QCOMPARE(AllPaths(list), first + second);
    QCOMPARE(list.Model()->FolderCount(), 2);  // folders are kept once
}

void TZelkResultsListTest::VanishedPathsAreDropped()
{
    TFixtureTree tree;
    const QString kept1 = tree.File("keep1.txt");
    const QString gone1 = tree.Root() + "gone1.txt";
    const QString kept2 = tree.File("sub/keep2.txt");
    const QString gone2 = tree.Root() + "nowhere/gone2.txt";
    // A name that was not valid text reaches the list with replacement
    // characters; it cannot be looked up, so it is kept rather than lost.
    const QString undecodable = tree.Root() + QString::fromUtf8("bad\xff\xfename.txt");
    QVERIFY(undecodable.contains(QChar::ReplacementCharacter));
    TZelkExplorerListView list;
    QAbstractItemModelTester tester(list.Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.AddResultItems(BatchOf({gone1, kept1, gone2, undecodable, kept2}));

    QTRY_COMPARE(list.Count(), 3);
    QCOMPARE(AllPaths(list), QStringList({kept1, undecodable, kept2}));
    QVERIFY(!list.Model()->DetailsPending());

    // Sorting before the details have arrived drops the vanished ones too.
    const QString gone3 = tree.File("gone3.txt");
    list.AddResultItems(BatchOf({gone3}));
    QFile::remove(gone3);
    list.ArrangeByMenuTag(0);
    QCOMPARE(list.Count(), 3);
}

void TZelkResultsListTest::ClearDropsPendingDetails()
{
    TFixtureTree tree;
    QStringList paths;
    for (int i = 0; i < 2000; ++i)
        paths.append(tree.Root() + QStringLiteral("missing%1").arg(i));
    TZelkExplorerListView list;
    list.AddResultItems(BatchOf(paths));
    list.Clear();
    const QString kept = tree.File("kept.txt");
    list.AddResultItems(BatchOf({kept}));
    QSignalSpy arrived(list.Model(), &TZelkResultsModel::DetailsArrived);
    QTRY_VERIFY(!list.Model()->DetailsPending());
    QTest::qWait(50);  // a stale batch of details would arrive now
    QCOMPARE(AllPaths(list), QStringList{kept});
}

void TZelkResultsListTest::SelectionText_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("text");
    // Rows: 0 x/1, 1 x/2, 2 y/3, 3 Y/4 (same folder but for case), 4 z/5.
    QTest::newRow("three in two folders") << QList<int>{0, 1, 2} << QStringLiteral("选定 3 个对象,在 2 个文件夹");
    QTest::newRow("one") << QList<int>{4} << QStringLiteral("选定 1 个对象,在 1 个文件夹");
    QTest::newRow("folders differ only in case") << QList<int>{2, 3} << QStringLiteral("选定 2 个对象,在 1 个文件夹");
    QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4} << QStringLiteral("选定 5 个对象,在 3 个文件夹");
    QTest::newRow("none") << QList<int>{} << QString();
}

void TZelkResultsListTest::SelectionText()
{
    QFETCH(QList<int>, rows);
    QFETCH(QString, text);
    TFixtureTree tree;
    TZelkExplorerListView list;
    list.AddResultItems(BatchOf({tree.File("x/1"), tree.File("x/2"), tree.File("y/3"), tree.File("Y/4"),
                                 tree.File("z/5")}));
    SelectRows(list, {0});
    QSignalSpy changed(&list, &TZelkExplorerListView::ItemSelectionsChanged);
    SelectRows(list, rows);

    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed.last()[0].toString(), text);
    QCOMPARE(list.SelectionText(), text);
}

void TZelkResultsListTest::SortToggles_data()
{
    QTest::addColumn<QStringList>("steps");  // "m<tag>": arrange menu, "h<column>": header click
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QStringList>("order");
    const int desc = sdDescending;
    const int asc = sdAscending;
    // Fixture: big.zzb (3000 bytes, in b/), small.zza (10, in a/), mid.zzc
    // (500, in A/), the folder zdir (in the root), added in that order. The
    // extensions are unknown types, shown as "ZZA 文件" and so on.
    QTest::newRow("menu name: descending first")
        << QStringList{"m0"} << 0 << desc << QStringList{"zdir", "small.zza", "mid.zzc", "big.zzb"};
    QTest::newRow("menu name twice: ascending")
        << QStringList{"m0", "m0"} << 0 << asc << QStringList{"zdir", "big.zzb", "mid.zzc", "small.zza"};
    QTest::newRow("menu size: descending first")
        << QStringList{"m1"} << 1 << desc << QStringList{"zdir", "big.zzb", "mid.zzc", "small.zza"};
    QTest::newRow("menu size twice: ascending")
        << QStringList{"m1", "m1"} << 1 << asc << QStringList{"zdir", "small.zza", "mid.zzc", "big.zzb"};
    QTest::newRow("header size: ascending first")
        << QStringList{"h1"} << 1 << asc << QStringList{"zdir", "small.zza", "mid.zzc", "big.zzb"};
    QTest::newRow("header size twice: descending")
        << QStringList{"h1", "h1"} << 1 << desc << QStringList{"zdir", "big.zzb", "mid.zzc", "small.zza"};
    QTest::newRow("header size three times: ascending")
        << QStringList{"h1", "h1", "h1"} << 1 << asc << QStringList{"zdir", "small.zza", "mid.zzc", "big.zzb"};
    QTest::newRow("menu then header on size")
        << QStringList{"m1", "h1"} << 1 << asc << QStringList{"zdir", "small.zza", "mid.zzc", "big.zzb"};
    QTest::newRow("header then menu on size")
        << QStringList{"h1", "m1"} << 1 << desc << QStringList{"zdir", "big.zzb", "mid.zzc", "small.zza"};
    QTest::newRow("header on another column resets the first")
        << QStringList{"h1", "h1", "h0"} << 0 << asc << QStringList{"zdir", "big.zzb", "mid.zzc", "small.zza"};
    QTest::newRow("menu type")
        << QStringList{"m2", "m2"} << 2 << asc << QStringList{"zdir", "small.zza", "big.zzb", "mid.zzc"};
    // Location with the collator: a/ < A/ < b/ (raw code points put A/ first).
    QTest::newRow("menu folder sorts the location, descending")
        << QStringList{"m40"} << 8 << desc << QStringList{"zdir", "big.zzb", "mid.zzc", "small.zza"};
    QTest::newRow("menu folder twice")
        << QStringList{"m40", "m40"} << 8 << asc << QStringList{"zdir", "small.zza", "mid.zzc", "big.zzb"};
    QTest::newRow("menu tag of no column: folders first only")
        << QStringList{"m1", "m99"} << -1 << int(sdNone) << QStringList{"zdir", "big.zzb", "mid.zzc", "small.zza"};
}

void TZelkResultsListTest::SortToggles()
{
    QFETCH(QStringList, steps);
    QFETCH(int, column);
    QFETCH(int, direction);
    QFETCH(QStringList, order);
    TFixtureTree tree;
    TZelkExplorerListView list;
    QAbstractItemModelTester tester(list.Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.AddResultItems(BatchOf({tree.File("b/big.zzb", 3000), tree.File("a/small.zza", 10),
                                 tree.File("A/mid.zzc", 500), tree.Folder("zdir")}));
    SelectRows(list, {2});
    const QString selected = list.PathAt(2);
    for (const QString& step : steps) {
        const int number = step.mid(1).toInt();
        if (step.startsWith(u'm'))
            list.ArrangeByMenuTag(number);
        else
            list.DetailsView()->horizontalHeader()->sectionClicked(number);
    }
    QCOMPARE(list.SortColumn(), column);
    if (column >= 0)
        QCOMPARE(int(list.SortDirection(column)), direction);
    for (int other = 0; other < ZelkResultColumnCount; ++other)
        if (other != column)
            QCOMPARE(int(list.SortDirection(other)), int(sdNone));
    QCOMPARE(NamesInOrder(list), order);
    QCOMPARE(list.DetailsView()->horizontalHeader()->sortIndicatorSection(), column);
    QCOMPARE(list.SelectedPaths(), QStringList{selected});  // the selection follows its item
}

void TZelkResultsListTest::NamesSortAsFileManagersDo()
{
    TFixtureTree tree;
    TZelkExplorerListView list;
    list.AddResultItems(BatchOf({tree.File("file10.txt"), tree.File("B1.txt"), tree.File("file2.txt"),
                                 tree.File("a1.txt"), tree.File("x/file2.txt")}));
    list.ArrangeByMenuTag(0);
    list.ArrangeByMenuTag(0);
    // Digits as numbers, letter case aside, equal names in their former order.
    QCOMPARE(NamesInOrder(list), QStringList({"a1.txt", "B1.txt", "file2.txt", "file2.txt", "file10.txt"}));
    QCOMPARE(list.PathAt(2), tree.Root() + "file2.txt");
}

void TZelkResultsListTest::ViewStyles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("details");
    QTest::newRow("large icons") << 0 << 0 << false;
    QTest::newRow("small icons") << 1 << 1 << false;
    QTest::newRow("list") << 2 << 2 << false;
    QTest::newRow("details") << 3 << 3 << true;
    QTest::newRow("thumbnails") << 4 << 4 << false;
    QTest::newRow("tiles") << 5 << 5 << false;
    QTest::newRow("unknown value is ignored") << 9 << 1 << false;
    QTest::newRow("negative value is ignored") << -1 << 1 << false;
}

void TZelkResultsListTest::ViewStyles()
{
    QFETCH(int, style);
    QFETCH(int, expected);
    QFETCH(bool, details);
    TFixtureTree tree;
    TZelkExplorerListView list;
    list.AddResultItems(BatchOf({tree.File("p.txt"), tree.File("q.txt")}));
    list.resize(600, 400);
    list.show();
    SelectRows(list, {1});
    list.SetViewStyle(lvsSmallIcon);
    list.SetViewStyle(style);

    QCOMPARE(list.ViewStyle(), expected);
    QCOMPARE(list.CurrentView() == list.DetailsView(), details);
    QCOMPARE(list.findChild<QStackedWidget*>()->currentWidget(), list.CurrentView());
    QCOMPARE(list.Model()->ThumbnailsShown(), expected == lvsThumbnail);
    QCOMPARE(list.SelectedPaths(), QStringList{list.PathAt(1)});  // one selection for every style
    if (!details)
        QVERIFY(!list.CurrentView()->visualRect(list.Model()->index(1, 0)).isEmpty());
}

void TZelkResultsListTest::DragsOutFileUrls()
{
    TFixtureTree tree;
    const QString a = tree.File("dir with space/ä.txt");
    const QString b = tree.File("b.txt");
    TZelkExplorerListView list;
    list.AddResultItems(BatchOf({a, b}));
    TZelkResultsModel* model = list.Model();

    QVERIFY(model->flags(model->index(0, 0)).testFlag(Qt::ItemIsDragEnabled));
    const QModelIndexList indexes{model->index(1, 0), model->index(0, 2), model->index(0, 0)};
    std::unique_ptr<QMimeData> mime(model->mimeData(indexes));
    QVERIFY(mime);
    QVERIFY(mime->hasFormat("text/uri-list"));
    QCOMPARE(mime->urls(), QList<QUrl>({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
    QVERIFY(list.DetailsView()->dragEnabled());
    QVERIFY(list.IconsView()->dragEnabled());
}

void TZelkResultsListTest::RefusesDrops()
{
    TFixtureTree tree;
    const QString outside = tree.File("outside.txt");
    TZelkExplorerListView list;
    list.AddResultItems(BatchOf({tree.File("inside.txt")}));
    list.resize(400, 300);
    list.show();
    TZelkResultsModel* model = list.Model();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(outside)});

    QVERIFY(!model->canDropMimeData(&mime, Qt::CopyAction, 0, 0, {}));
    QVERIFY(!model->flags(model->index(0, 0)).testFlag(Qt::ItemIsDropEnabled));
    QVERIFY(!model->flags({}).testFlag(Qt::ItemIsDropEnabled));
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(list.DetailsView()),
                                    static_cast<QAbstractItemView*>(list.IconsView())}) {
        QCOMPARE(view->dragDropMode(), QAbstractItemView::DragOnly);
        QVERIFY(!view->viewport()->acceptDrops());
        const QPoint at = view->visualRect(model->index(0, 0)).center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        QVERIFY(!enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &drop);
    }
    QCOMPARE(list.Count(), 1);
}

void TZelkResultsListTest::ColumnMenuSwitchesColumns()
{
    TZelkExplorerListView list;
    QTableView* view = list.DetailsView();
    QMenu* menu = list.ColumnMenu();
    QStringList captions;
    QStringList checked;
    for (QAction* action : menu->actions()) {
        captions.append(action->text());
        if (action->isChecked())
            checked.append(action->text());
    }
    QCOMPARE(captions, QStringList({"大小", "类型", "修改日期", "创建日期", "访问日期", "属性", "扩展名", "位置"}));
    QCOMPARE(checked, QStringList({"大小", "类型", "修改日期", "位置"}));
    QCOMPARE(list.Model()->headerData(rcLocation, Qt::Horizontal, Qt::DisplayRole).toString(), QString("位置"));
    QCOMPARE(view->columnWidth(rcLocation), 250);
    QCOMPARE(view->horizontalHeader()->contextMenuPolicy(), Qt::CustomContextMenu);

    ActionNamed(menu, "创建日期")->trigger();
    QVERIFY(list.IsColumnVisible(rcCreated));
    QVERIFY(!view->isColumnHidden(rcCreated));
    QCOMPARE(view->columnWidth(rcCreated), 120);
    ActionNamed(menu, "类型")->trigger();
    QVERIFY(view->isColumnHidden(rcType));
    list.SetColumnVisible(rcType, true);
    QVERIFY(ActionNamed(menu, "类型")->isChecked());
    list.SetColumnVisible(rcName, false);  // the name column stays
    QVERIFY(!view->isColumnHidden(rcName));
}

void TZelkResultsListTest::ItemMenuActions()
{
    TFixtureTree tree;
    const QString a = tree.File("one/a.txt");
    const QString b = tree.File("two/b.txt");
    TZelkExplorerListView list;
    list.AddResultItems(BatchOf({a, b}));
    QList<QUrl> opened;
    QList<QUrl> shown;
    list.SetShellActions({[&](const QUrl& url) { opened.append(url); return true; },
                          [&](const QList<QUrl>& files) { shown += files; }});

    QStringList captions;
    for (QAction* action : list.ItemMenu()->actions())
        if (!action->isSeparator())
            captions.append(action->text());
    QCOMPARE(captions, QStringList({"打开(&O)", "打开所在文件夹(&F)", "复制路径(&C)", "复制(&Y)"}));

    // A double click (activation) opens the item.
    emit list.DetailsView()->activated(list.Model()->index(1, 0));
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(b)});

    SelectRows(list, {0, 1});
    ActionNamed(list.ItemMenu(), "打开所在文件夹(&F)")->trigger();
    QCOMPARE(shown, QList<QUrl>({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));

    ActionNamed(list.ItemMenu(), "复制路径(&C)")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), a + "\n" + b);

    ActionNamed(list.ItemMenu(), "复制(&Y)")->trigger();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied);
    QCOMPARE(copied->urls(), QList<QUrl>({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
    QCOMPARE(copied->data("x-special/gnome-copied-files"),
             "copy\n" + QUrl::fromLocalFile(a).toEncoded() + "\n" + QUrl::fromLocalFile(b).toEncoded());

    opened.clear();
    ActionNamed(list.ItemMenu(), "打开(&O)")->trigger();
    QCOMPARE(opened.size(), 2);
}

void TZelkResultsListTest::BackgroundMenuIsTheWindows()
{
    TFixtureTree tree;
    TZelkExplorerListView list;
    list.AddResultItems(BatchOf({tree.File("a.txt")}));
    list.resize(400, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QMenu background;
    background.addAction("刷新(&R)");
    list.SetBackgroundMenu(&background);
    QTableView* view = list.DetailsView();

    const QPoint empty(10, view->viewport()->height() - 5);
    QVERIFY(!view->indexAt(empty).isValid());
    RightClick(view, empty);
    QTRY_VERIFY(background.isVisible());
    QVERIFY(!list.ItemMenu()->isVisible());
    background.hide();

    const QPoint onItem = view->visualRect(list.Model()->index(0, 0)).center();
    RightClick(view, onItem);
    QTRY_VERIFY(list.ItemMenu()->isVisible());
    QVERIFY(!background.isVisible());
    QCOMPARE(list.SelectedPaths().size(), 1);  // right click selects the item
    list.ItemMenu()->hide();
}

void TZelkResultsListTest::RightClickGivesTheItemMenu_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QList<int>>("selectedBefore");
    QTest::addColumn<int>("clicked");  // -1: the empty background
    QTest::addColumn<QList<int>>("selectedAfter");
    const char* names[] = {"large icons", "small icons", "list", "details", "thumbnails", "tiles"};
    for (int style = 0; style < ZelkListViewStyleCount; ++style) {
        QTest::addRow("%s, item not selected", names[style])
            << style << QList<int>{0} << 2 << QList<int>{2};
        QTest::addRow("%s, item among the selected", names[style])
            << style << QList<int>{0, 2} << 2 << QList<int>{0, 2};
        // As in file managers, a click on the background clears the selection.
        QTest::addRow("%s, background", names[style]) << style << QList<int>{0} << -1 << QList<int>{};
    }
}

void TZelkResultsListTest::RightClickGivesTheItemMenu()
{
    QFETCH(int, style);
    QFETCH(QList<int>, selectedBefore);
    QFETCH(int, clicked);
    QFETCH(QList<int>, selectedAfter);
    TFixtureTree tree;
    TZelkExplorerListView list;
    // A short first name: every item is sized as the first one.
    list.AddResultItems(BatchOf({tree.File("a.c"), tree.File("bb.txt"),
                                 tree.File("a rather long name to read in full.txt")}));
    list.resize(600, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QMenu background;
    background.addAction("刷新(&R)");
    list.SetBackgroundMenu(&background);
    list.SetViewStyle(style);
    QTRY_VERIFY(!list.Model()->DetailsPending());
    SelectRows(list, selectedBefore);

    QAbstractItemView* view = list.CurrentView();
    const QRect viewport = view->viewport()->rect();
    const QPoint at = clicked >= 0 ? view->visualRect(list.Model()->index(clicked, 0)).center()
                                   : viewport.bottomRight() - QPoint(5, 5);
    QVERIFY(viewport.contains(at));
    QCOMPARE(view->indexAt(at).isValid() ? view->indexAt(at).row() : -1, clicked);
    RightClick(view, at);

    QMenu* expected = clicked >= 0 ? list.ItemMenu() : &background;
    QMenu* other = clicked >= 0 ? &background : list.ItemMenu();
    QTRY_VERIFY(expected->isVisible());
    QVERIFY(!other->isVisible());
    QStringList paths;
    for (int row : selectedAfter)
        paths.append(list.PathAt(row));
    QCOMPARE(list.SelectedPaths(), paths);
    expected->hide();
}

void TZelkResultsListTest::MenuKeyGivesTheCurrentItemsMenu()
{
    TFixtureTree tree;
    TZelkExplorerListView list;
    list.AddResultItems(BatchOf({tree.File("a.txt"), tree.File("b.txt")}));
    list.resize(400, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QMenu background;
    background.addAction("刷新(&R)");
    list.SetBackgroundMenu(&background);
    for (int style : {int(lvsReport), int(lvsSmallIcon)}) {
        list.SetViewStyle(style);
        QAbstractItemView* view = list.CurrentView();
        view->selectionModel()->clearSelection();
        // Keyboard requests go to the view, at its middle.
        QContextMenuEvent nothingSelected(QContextMenuEvent::Keyboard, view->rect().center(),
                                          view->mapToGlobal(view->rect().center()));
        QCoreApplication::sendEvent(view, &nothingSelected);
        QTRY_VERIFY(background.isVisible());
        background.hide();

        view->setCurrentIndex(list.Model()->index(1, 0));
        QContextMenuEvent onCurrent(QContextMenuEvent::Keyboard, view->rect().center(),
                                    view->mapToGlobal(view->rect().center()));
        QCoreApplication::sendEvent(view, &onCurrent);
        QTRY_VERIFY(list.ItemMenu()->isVisible());
        const QRect item = view->visualRect(list.Model()->index(1, 0));
        QVERIFY(item.contains(view->viewport()->mapFromGlobal(list.ItemMenu()->pos())));
        QCOMPARE(list.SelectedPaths(), QStringList{list.PathAt(1)});
        list.ItemMenu()->hide();
    }
}

void TZelkResultsListTest::SmallIconsShowReadableNames()
{
    TFixtureTree tree;
    const QString longName = QStringLiteral("quarterly report of 2026 (final).txt");
    TZelkExplorerListView list;
    list.resize(700, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // The style restored at start, then the results: a short name first.
    list.SetViewStyle(lvsSmallIcon);
    list.AddResultItems(BatchOf({tree.File("a.c")}));
    QListView* view = list.IconsView();
    QTRY_VERIFY(view->visualRect(list.Model()->index(0, 0)).isValid());
    list.AddResultItems(BatchOf({tree.File(longName)}));
    QTRY_VERIFY(view->visualRect(list.Model()->index(1, 0)).isValid());

    const QFontMetrics metrics(view->font());
    const int twentyLetters = metrics.horizontalAdvance(longName.left(20));
    const TItemParts parts = PartsOf(view, list.Model()->index(1, 0));
    QVERIFY2(parts.Label.width() >= twentyLetters, qPrintable(QString::number(parts.Label.width())));
    QVERIFY(parts.Cell.width() <= view->gridSize().width());  // no overlap with the next cell
    QCOMPARE(view->textElideMode(), Qt::ElideMiddle);
    // Items do not overlap: the long name's cell is not the short one's.
    QVERIFY(!parts.Cell.intersects(view->visualRect(list.Model()->index(0, 0))));
}

void TZelkResultsListTest::ThumbnailLabelsLineUp()
{
    TFixtureTree tree;
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QVERIFY(wide.save(tree.Root() + "wide.png"));
    QImage tall(100, 400, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    QVERIFY(tall.save(tree.Root() + "tall.png"));
    TZelkExplorerListView list;
    list.AddResultItems(BatchOf({tree.Root() + "wide.png", tree.Root() + "tall.png", tree.File("notes.txt"),
                                 tree.Folder("sub")}));
    list.resize(700, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QTRY_VERIFY(!list.Model()->DetailsPending());
    QSignalSpy ready(list.Model()->Thumbnails(), &TZelkThumbnailCache::ThumbnailReady);
    list.SetViewStyle(lvsThumbnail);
    QTRY_COMPARE(ready.count(), 2);
    QListView* view = list.IconsView();

    QList<int> labelTops;
    for (int row = 0; row < list.Count(); ++row) {
        const TItemParts parts = PartsOf(view, list.Model()->index(row, 0));
        QCOMPARE(parts.Cell.top(), 0);  // one row of items
        QVERIFY2(parts.Picture.top() >= TZelkResultsDelegate::IconTopMargin, qPrintable(list.PathAt(row)));
        QVERIFY(parts.Label.top() >= parts.Picture.bottom());
        labelTops.append(parts.Label.top());
    }
    QCOMPARE(QSet<int>(labelTops.begin(), labelTops.end()).size(), 1);

    // And on screen: nothing of the pictures is drawn in the top margin.
    const QImage shot = view->viewport()->grab().toImage();
    const int pictureTop = [&] {
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < view->gridSize().width() * 2; ++x)
                if (shot.pixelColor(x, y) == QColor(Qt::red) || shot.pixelColor(x, y) == QColor(Qt::blue))
                    return y;
        return -1;
    }();
    QVERIFY2(pictureTop >= TZelkResultsDelegate::IconTopMargin, qPrintable(QString::number(pictureTop)));
}

void TZelkResultsListTest::LinksShowWhatTheyPointTo()
{
    TFixtureTree tree;
    const QString folder = tree.Folder("real folder");
    const QString file = tree.File("notes.txt", 3000);
    Link(folder, tree.Root() + "folder link");
    Link(file, tree.Root() + "file link.txt");
    Link(tree.Root() + "nowhere", tree.Root() + "dangling");
    TZelkExplorerListView list;
    list.AddResultItems(BatchOf({file, tree.Root() + "folder link", tree.Root() + "file link.txt",
                                 tree.Root() + "dangling", QDir::cleanPath(folder)}));
    QTRY_VERIFY(!list.Model()->DetailsPending());
    QCOMPARE(list.Count(), 5);  // a dangling link is an entry too
    TZelkResultsModel* model = list.Model();
    const auto text = [&](int row, int column) { return model->data(model->index(row, column)).toString(); };
    const auto icon = [&](int row) { return IconImage(model->data(model->index(row, rcName), Qt::DecorationRole)); };

    // Link to a folder: a folder's blank size, its own type, sorted with the folders.
    QCOMPARE(text(1, rcType), QStringLiteral("文件夹快捷方式"));
    QCOMPARE(text(1, rcSize), QString());
    QCOMPARE(text(1, rcAttributes), QStringLiteral("L"));
    QVERIFY(model->data(model->index(1, 0), TZelkResultsModel::IsFolderRole).toBool());
    // Link to a file: the file's type and size.
    QCOMPARE(text(2, rcType), text(0, rcType));
    QCOMPARE(text(2, rcSize), text(0, rcSize));
    QCOMPARE(text(2, rcSize), QStringLiteral("3 KB"));
    // Dangling link: said so, no size.
    QCOMPARE(text(3, rcType), QStringLiteral("失效的快捷方式"));
    QCOMPARE(text(3, rcSize), QString());
    QVERIFY(model->data(model->index(3, 0), Qt::ToolTipRole).toString().endsWith("目标: " + tree.Root() + "nowhere"));

    // Each link wears the emblem over its target's icon.
    QVERIFY(icon(1) != icon(4));
    QVERIFY(icon(2) != icon(0));
    QCOMPARE(icon(1).size(), icon(4).size());
    const QImage linkedFolder = icon(1);
    const QImage plainFolder = icon(4);
    QCOMPARE(linkedFolder.pixelColor(31, 0), plainFolder.pixelColor(31, 0));  // the emblem sits lower left

    list.ArrangeByMenuTag(0);
    list.ArrangeByMenuTag(0);
    QCOMPARE(NamesInOrder(list), QStringList({"folder link", "real folder", "dangling", "file link.txt", "notes.txt"}));
}

void TZelkResultsListTest::DanglingLinkOpensToAMessage()
{
    TFixtureTree tree;
    const QString folder = tree.Folder("target");
    Link(folder, tree.Root() + "folder link");
    Link(tree.Root() + "nowhere", tree.Root() + "dangling");
    TZelkExplorerListView list;
    list.AddResultItems(BatchOf({tree.Root() + "folder link", tree.Root() + "dangling"}));
    QList<QUrl> opened;
    list.SetShellActions({[&](const QUrl& url) { opened.append(url); return true; }, {}});

    // The link itself is handed to the opener, which follows it to the folder.
    emit list.DetailsView()->activated(list.Model()->index(0, 0));
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(tree.Root() + "folder link")});
    QVERIFY(!list.findChild<QMessageBox*>("OpenFailedBox"));

    emit list.DetailsView()->activated(list.Model()->index(1, 0));
    QCOMPARE(opened.size(), 1);
    auto* box = list.findChild<QMessageBox*>("OpenFailedBox");
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QVERIFY(box->text().contains("“dangling”: 快捷方式的目标不存在"));
    box->close();
}

void TZelkResultsListTest::ThumbnailsUseTheSharedCache()
{
    TFixtureTree tree;
    const QString picture = tree.Root() + "photo.png";
    QImage source(400, 200, QImage::Format_RGB32);
    source.fill(Qt::red);
    QVERIFY(source.save(picture));
    const qint64 mtime = QFileInfo(picture).lastModified().toSecsSinceEpoch();
    const QString cacheFile = TZelkThumbnailCache::CacheFileOf(picture);
    QVERIFY(cacheFile.startsWith(FCacheHome.path() + "/thumbnails/normal/"));

    // Made, scaled to the normal size and stored with its source's identity.
    const QImage made = TZelkThumbnailCache::LoadOrMake(picture, mtime);
    QCOMPARE(made.size(), QSize(128, 64));
    const QImage stored(cacheFile);
    QCOMPARE(stored.text("Thumb::URI").toUtf8(), "file://" + QFile::encodeName(picture));
    // URIs are escaped as the desktop's thumbnailers escape them.
    QCOMPARE(TZelkThumbnailCache::UriOf(QString::fromUtf8("/t/a b;c[ä]#1%~!.png")),
             QByteArray("file:///t/a%20b%3Bc%5B%C3%A4%5D%231%25~!.png"));
    QCOMPARE(stored.text("Thumb::MTime"), QString::number(mtime));
    QCOMPARE(QFileInfo(cacheFile).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // A valid cached thumbnail is used as it is; a stale one is made again.
    QImage marked(10, 10, QImage::Format_RGB32);
    marked.fill(Qt::blue);
    marked.setText("Thumb::URI", QString::fromUtf8(TZelkThumbnailCache::UriOf(picture)));
    marked.setText("Thumb::MTime", QString::number(mtime));
    QVERIFY(marked.save(cacheFile));
    QCOMPARE(TZelkThumbnailCache::LoadOrMake(picture, mtime).size(), QSize(10, 10));
    QCOMPARE(TZelkThumbnailCache::LoadOrMake(picture, mtime + 1).size(), QSize(128, 64));

    // A picture that cannot be read leaves a failure mark, as the cache's
    // rules ask, and is not tried again while it is unchanged.
    const QString broken = tree.File("broken.png", 600);
    const qint64 brokenTime = QFileInfo(broken).lastModified().toSecsSinceEpoch();
    QVERIFY(TZelkThumbnailCache::LoadOrMake(broken, brokenTime).isNull());
    const QString failFile = FCacheHome.path() + "/thumbnails/fail/zelksearch/" +
                             QFileInfo(TZelkThumbnailCache::CacheFileOf(broken)).fileName();
    QCOMPARE(QImage(failFile).text("Thumb::MTime"), QString::number(brokenTime));
    QVERIFY(!QFile::exists(TZelkThumbnailCache::CacheFileOf(broken)));
    QVERIFY(source.save(broken));  // readable now, but with the same time stamp
    QFile touched(broken);
    QVERIFY(touched.open(QIODevice::ReadWrite));
    QVERIFY(touched.setFileTime(QDateTime::fromSecsSinceEpoch(brokenTime), QFileDevice::FileModificationTime));
    touched.close();
    QVERIFY(TZelkThumbnailCache::LoadOrMake(broken, brokenTime).isNull());
    QCOMPARE(TZelkThumbnailCache::LoadOrMake(broken, brokenTime + 1).size(), QSize(128, 64));

    // Through the list: the thumbnail style asks for it in the background.
    TZelkExplorerListView list;
    list.AddResultItems(BatchOf({picture, tree.File("notes.txt")}));
    QTRY_VERIFY(!list.Model()->DetailsPending());
    QSignalSpy ready(list.Model()->Thumbnails(), &TZelkThumbnailCache::ThumbnailReady);
    list.SetViewStyle(lvsThumbnail);
    list.Model()->data(list.Model()->index(0, 0), Qt::DecorationRole);
    QTRY_COMPARE(ready.count(), 1);
    const QIcon icon = list.Model()->data(list.Model()->index(0, 0), Qt::DecorationRole).value<QIcon>();
    QCOMPARE(icon.pixmap(QSize(128, 128)).toImage().pixelColor(64, 32), QColor(Qt::red));
}

void TZelkResultsListTest::FileTypesNeverTakeAFoldersIcon()
{
    // The icons of a type are cached by extension. Folders asked for before
    // their details arrive look like files of their extension; they must not
    // lend their icon to the files of that extension.
    TFixtureTree tree;
    const QStringList paths = {tree.Folder(QStringLiteral("src")), tree.Folder(QStringLiteral("conf.d")),
                               tree.File(QStringLiteral("npmrc")), tree.File(QStringLiteral("rules.d"))};
    TZelkResultBatch batch;
    for (const QString& path : paths)
        batch.append(Split(QDir::cleanPath(path)));
    TZelkResultsModel model;
    model.AppendBatch(batch);
    // Still pending: no event has delivered the details yet.
    for (int row : {0, 1})
        QVERIFY(!model.data(model.index(row, rcName), Qt::DecorationRole).value<QIcon>().isNull());
    QTRY_VERIFY(!model.DetailsPending());

    const QImage folderImage =
        QFileIconProvider().icon(QAbstractFileIconProvider::Folder).pixmap(16, 16).toImage();
    QVERIFY(!folderImage.isNull());
    for (int row = 0; row < model.Count(); ++row) {
        const bool isFolder = model.data(model.index(row, rcName), TZelkResultsModel::IsFolderRole).toBool();
        QCOMPARE(isFolder, row < 2);
        const QImage image =
            model.data(model.index(row, rcName), Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
        QVERIFY2((image == folderImage) == isFolder, qPrintable(model.NameAt(row)));
    }
}

void TZelkResultsListTest::NativeNamesRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("validText");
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

void TZelkResultsListTest::NativeNamesRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, validText);
    const QString text = ZelkDecodePath(std::string(bytes.constData(), size_t(bytes.size())));
    QCOMPARE(ZelkEncodePath(text), bytes);
    QCOMPARE(ZelkFileUrl(QStringLiteral("/d/") + text).toEncoded(),
             "file:///d/" + bytes.toPercentEncoding("/"));
    if (validText)
        QCOMPARE(text, QString::fromUtf8(bytes));
    else
        QVERIFY(!text.contains(QChar::ReplacementCharacter));

    // The copied path: valid text as it is; otherwise quoted so that a
    // shell gives back every byte, also around a quote and a backslash.
    const QString path = QStringLiteral("/d/it's\\") + text;
    const QString copied = ZelkShellPath(path);
    if (validText) {
        QCOMPARE(copied, path);
        return;
    }
    QVERIFY(copied.startsWith("$'"));
    QVERIFY(!copied.contains(QChar::ReplacementCharacter) && !copied.contains(u'?'));
    QProcess shell;
    shell.start("bash", {"-c", "printf %s " + copied});
    QVERIFY(shell.waitForFinished());
    QCOMPARE(shell.readAllStandardOutput(), "/d/it's\\" + bytes);
}

void TZelkResultsListTest::UndecodableNamesStayReachable()
{
    // A name that is not valid UTF-8 keeps its bytes through the list: its
    // details are read, and its URL names the very file.
    TFixtureTree tree;
    const QByteArray folder = QFile::encodeName(tree.Root());
    const QByteArray name("caf\xe9\xff.txt");
    const int fd = ::open((folder + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "12345", 5), ssize_t(5));
    ::close(fd);
    // QTemporaryDir cannot name this file to remove it.
    const struct TUnlink {
        QByteArray Path;
        ~TUnlink() { ::unlink(Path.constData()); }
    } removeAtEnd{folder + name};

    TZelkExplorerListView list;
    list.AddResultItems({{tree.Root(), ZelkDecodePath(std::string(name.constData(), size_t(name.size())))}});
    QTRY_VERIFY(!list.Model()->DetailsPending());
    QCOMPARE(list.Count(), 1);
    QVERIFY(!list.Model()->data(list.Model()->index(0, rcSize)).toString().isEmpty());
    QCOMPARE(ZelkEncodePath(list.PathAt(0)), folder + name);

    // 复制路径 gives text a shell takes for the very file.
    SelectRows(list, {0});
    ActionNamed(list.ItemMenu(), "复制路径(&C)")->trigger();
    const QString copied = QGuiApplication::clipboard()->text();
    QCOMPARE(copied, "$'" + tree.Root() + "caf\\xe9\\xff.txt'");
    QCOMPARE(QProcess::execute("bash", {"-c", "test -f " + copied}), 0);

    std::unique_ptr<QMimeData> mime(list.Model()->mimeData({list.Model()->index(0, rcName)}));
    QVERIFY(mime);
    QCOMPARE(mime->urls().size(), 1);
    QCOMPARE(mime->urls().first().toEncoded(), "file://" + (folder + name).toPercentEncoding("/"));
}

// The list's attribute bits for an entry are the ones the search reports for
// it, type, name, permission, sparseness and folder file system alike.
void TZelkResultsListTest::DetailsGiveTheSearchsAttributes()
{
    using namespace zelk;
    TFixtureTree tree;
    tree.File("plain.txt", 10);
    tree.File(".hidden");
    QVERIFY(QFile::setPermissions(tree.File("readonly.txt"), QFile::ReadOwner | QFile::ReadGroup));
    tree.Folder("folder");
    Link(tree.Root() + "plain.txt", tree.Root() + "link");
    QCOMPARE(::mkfifo(QFile::encodeName(tree.Root() + "fifo").constData(), 0644), 0);
    QVERIFY(QFile::resize(tree.File("sparse"), 1 << 20));  // a hole, no data written

    const struct {
        QString Folder;
        std::string Name;
        uint32_t MustHave;
    } cases[] = {
        {tree.Root(), "plain.txt", FILE_ATTRIBUTE_ARCHIVE},
        {tree.Root(), ".hidden", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN},
        {tree.Root(), "readonly.txt", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
        {tree.Root(), "folder", FILE_ATTRIBUTE_DIRECTORY},
        {tree.Root(), "link", FILE_ATTRIBUTE_REPARSE_POINT},
        {tree.Root(), "fifo", FILE_ATTRIBUTE_DEVICE},
        {tree.Root(), "sparse", FILE_ATTRIBUTE_ARCHIVE},  // SparseFile where the file system keeps holes
        {QStringLiteral("/proc/self/"), "status", FILE_ATTRIBUTE_SYSTEM},
    };
    for (const auto& c : cases) {
        TDirListing listing = TDirListing::Open(QFile::encodeName(c.Folder).toStdString());
        QVERIFY2(listing.IsOpen(), qPrintable(c.Folder));
        const auto entry = std::find_if(listing.Entries().begin(), listing.Entries().end(),
                                        [&](const TDirEntry& e) { return e.Name() == c.Name; });
        QVERIFY2(entry != listing.Entries().end(), c.Name.c_str());
        const uint32_t searchBits = entry->FindData().dwFileAttributes;
        const TZelkFileDetails details = ReadZelkFileDetails(QFile::encodeName(c.Folder) + c.Name.c_str());
        QVERIFY2(details.Exists, c.Name.c_str());
        QCOMPARE(details.Attributes, searchBits);
        QVERIFY2((details.Attributes & c.MustHave) == c.MustHave, c.Name.c_str());
    }
}

QTEST_MAIN(TZelkResultsListTest)
#include "ZelkResultsListTest.moc"

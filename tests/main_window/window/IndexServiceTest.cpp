// The window's name index without a window: the controller answering from a
// snapshot (and saying how old it is), the service rebuilding a corrupt file,
// and a build stopped by closing, which never leaves a broken file.
// Run from the search controller's test program (RunIndexServiceTests).

#include "main_window/IndexService.h"
#include "main_window/IndexTexts.h"
#include "main_window/SearchController.h"
#include "resultdata/SearchFields.h"

#include "index/IndexBuilder.h"
#include "index/IndexFile.h"
#include "index/IndexWalk.h"
#include "index/LoadedIndex.h"

#include "WindowTestFiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Converts a path to the local 8-bit file-name encoding that the zelk index functions take as
// std::string, so the non-ASCII folder in the tree reaches them as the file system names it.
std::string Bytes(const QString& Path) { return QFile::encodeName(Path).toStdString(); }

}  // namespace

class IndexServiceTest : public QObject {
  Q_OBJECT

  QTemporaryDir Fixture;

  // Keeps the trailing slash, because the test compares this string byte for byte with
  // Root(0).Path after a rebuild.
  QString Tree() const { return Fixture.path() + QStringLiteral("/tree/"); }
  // Only corruptIndexFileIsNamedAndRebuilt uses this path; the other tests give their services
  // their own files in the same cache folder, so no service loads another test's index.
  QString IndexPath() const { return Fixture.path() + QStringLiteral("/cache/names.zelkidx"); }

  // The end state and the matches of one search by Controller.
  static std::pair<QString, QStringList> Search(TSearchController& Controller, const TSearchFields& Fields) {
    // State stays empty until Finished delivers its text, so the wait below needs both an idle
    // controller and a non-empty State, not Searching() alone.
    QString State;
    QStringList Matches;
    // Both connections are kept so they can be removed after this search; the lambdas capture
    // locals by reference and must not fire during a later search.
    const QMetaObject::Connection Found =
        QObject::connect(&Controller, &TSearchController::MatchesFound, [&Matches](const TZelkResultBatch& Batch) {
          for (const TZelkResultPath& Match : Batch) Matches << Match.Folder + Match.Name;
        });
    const QMetaObject::Connection Finished = QObject::connect(&Controller, &TSearchController::Finished,
                                                              [&State](const QString& Text, quint32) { State = Text; });
    Controller.Start(Fields);
    // QTRY_VERIFY_WITH_TIMEOUT makes a bare return on failure, so it is wrapped in a void lambda
    // inside this pair-returning function.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!Controller.Searching() && !State.isEmpty(), 10000); }();
    QObject::disconnect(Found);
    QObject::disconnect(Finished);
    // Sorting makes the comparison of walked and indexed matches independent of the order the
    // batches arrived in.
    Matches.sort();
    return {State, Matches};
  }

  static void WaitReady(const TIndexService& Service) {
    // Polls with the event loop running, so the service's queued signals are delivered while it
    // waits.
    QTRY_VERIFY_WITH_TIMEOUT(Service.State() == TIndexState::Ready, 30000);
  }

private slots:
  void initTestCase() {
    // Four files in tree, sub and 其他: three names contain "note", one of them under a non-ASCII
    // folder, while other.md does not.
    QVERIFY(Fixture.isValid());
    WriteFile(Tree() + "note1.txt", "a");
    WriteFile(Tree() + "sub/note2.txt", "b");
    WriteFile(Tree() + "其他/笔记note3.txt", "c");
    WriteFile(Tree() + "other.md", "d");
  }

  void ageOfTheIndexInWholeMinutes() {
    const QDateTime Now = QDateTime::currentDateTimeUtc();
    // Ages are whole minutes rounded down: 59 s gives 0 and 61 s gives 1. An update time after
    // Now, as with a clock set back, gives 0 rather than a negative count.
    const struct {
      qint64 SecondsAgo;
      const char* Note;
    } Cases[] = {{0, " 结果来自索引, 索引于 0 分钟前更新."},
                 {59, " 结果来自索引, 索引于 0 分钟前更新."},
                 {61, " 结果来自索引, 索引于 1 分钟前更新."},
                 {3 * 3600, " 结果来自索引, 索引于 180 分钟前更新."},
                 {-120, " 结果来自索引, 索引于 0 分钟前更新."}};  // a clock set back
    for (const auto& Case : Cases)
      QCOMPARE(FromIndexNote(Now.addSecs(-Case.SecondsAgo), Now), QString::fromUtf8(Case.Note));
    // A null update time drops the age clause entirely.
    QCOMPARE(FromIndexNote(QDateTime(), Now), QStringLiteral(" 结果来自索引."));
  }

  void controllerAnswersFromTheIndexOnlyInsideItsRoots() {
    zelk::TIndexBuildOptions Options;
    Options.Roots = {Bytes(Tree())};
    TIndexSnapshot Snapshot;
    Snapshot.Index = std::make_shared<const zelk::TLoadedIndex>(zelk::BuildIndex(Options));
    // 5 min 10 s ago, which is 310 s; rounded down to whole minutes this is the "5 分钟" expected
    // below.
    Snapshot.UpdatedAt = QDateTime::currentDateTimeUtc().addSecs(-5 * 60 - 10);

    TSearchController Controller;
    // Without a snapshot the controller walks the disk and gives the plain finished text; these
    // matches are the reference.
    const auto [Walked, WalkedMatches] = Search(Controller, SubfolderSearch(QStringLiteral("note"), Tree()));
    QCOMPARE(Walked, QStringLiteral("搜索完成."));

    Controller.SetIndexSnapshot(Snapshot);
    const auto [Indexed, IndexedMatches] = Search(Controller, SubfolderSearch(QStringLiteral("note"), Tree()));
    QCOMPARE(Indexed, QStringLiteral("搜索完成. 结果来自索引, 索引于 5 分钟前更新."));
    QCOMPARE(IndexedMatches, WalkedMatches);
    // note1.txt, sub/note2.txt and 其他/笔记note3.txt; other.md has no "note".
    QCOMPARE(IndexedMatches.size(), 3);

    // A folder outside the indexed root is walked.
    const auto [Outside, OutsideMatches] = Search(Controller, SubfolderSearch(QStringLiteral("note"), Fixture.path()));
    // The fixture folder contains the root but is not inside it, so the controller walks and gives
    // no index note. The matches are the same because the tree is the only thing with "note" in
    // it.
    QCOMPARE(Outside, QStringLiteral("搜索完成."));
    QCOMPARE(OutsideMatches, WalkedMatches);
  }

  void damageFoundWhileSearchingEndsTheSearchWithoutADialog() {
    const QString Path = Fixture.path() + QStringLiteral("/cache/damaged.zelkidx");
    const QString Many = Fixture.path() + QStringLiteral("/many/");
    // 3000 long names make the saved file large enough for the Size > 4 * 32768 check, so the
    // overwritten middle exceeds 64 KiB.
    for (int File = 0; File < 3000; ++File)
      WriteFile(Many + QStringLiteral("a-rather-long-file-name-for-the-index-%1.txt").arg(File), "x");
    zelk::TIndexBuildOptions Options;
    Options.Roots = {Bytes(Many)};
    QVERIFY(zelk::SaveIndex(zelk::BuildIndex(Options), Bytes(Path)).Ok());
    zelk::TIndexStatus Status;
    TIndexSnapshot Snapshot;
    // Load succeeds because the file is still whole at this point; the damage is written after the
    // snapshot holds the index.
    Snapshot.Index = zelk::TLoadedIndex::Load(Bytes(Path), Status);
    QVERIFY(Snapshot.Index);
    {
      // Damage in the file after it was opened: its middle half overwritten in place.
      QFile File(Path);
      QVERIFY(File.open(QIODevice::ReadWrite));
      const qint64 Size = File.size();
      QVERIFY(Size > 4 * 32768);
      File.seek(Size / 4);
      // Size / 2 bytes written from Size / 4 cover the middle half; for example, 200000 bytes
      // overwrites offsets 50000 to 149999.
      File.write(QByteArray(Size / 2, '\xaa'));
    }
    TSearchController Controller;
    QSignalSpy Damaged(&Controller, &TSearchController::IndexDamaged);
    QSignalSpy Errors(&Controller, &TSearchController::ErrorRaised);
    Controller.SetIndexSnapshot(Snapshot);
    const auto [State, Matches] = Search(Controller, SubfolderSearch(QStringLiteral("name"), Many));
    // The damage is reported exactly once through IndexDamaged, and ErrorRaised stays silent.
    QCOMPARE(Damaged.size(), 1);
    QCOMPARE(Errors.size(), 0);
    QVERIFY2(State.startsWith(QStringLiteral("索引文件已损坏 (")), qPrintable(State));
  }

  void corruptIndexFileIsNamedAndRebuilt() {
    const QString Path = IndexPath();
    // The file begins with "ZELK" followed by 300 0xff bytes, so it looks like an index file but
    // cannot be loaded.
    WriteFile(Path, QByteArray("ZELK") + QByteArray(300, '\xff'));
    TIndexService Service(Path);
    QSignalSpy Texts(&Service, &TIndexService::StatusText);
    // The file is there, so Open has to deal with a file it cannot use rather than build from
    // nothing.
    QVERIFY(Service.FileExists());
    Service.Open({Tree()});
    WaitReady(Service);
    // Two texts are expected: the first names the unusable file and announces the rebuild, and the
    // second reports the result.
    QTRY_VERIFY_WITH_TIMEOUT(Texts.size() >= 2, 10000);
    QVERIFY2(Texts.at(0).at(0).toString().startsWith(QStringLiteral("索引文件无法使用 (")),
             qPrintable(Texts.at(0).at(0).toString()));
    QVERIFY(Texts.at(0).at(0).toString().endsWith(QStringLiteral("), 正在重新建立索引.")));
    // Six items: the four files plus the folders sub and 其他.
    QCOMPARE(Texts.at(1).at(0).toString(), QStringLiteral("索引已更新: 6 个项目."));

    const TIndexSnapshot Snapshot = Service.Snapshot();
    QVERIFY(Snapshot.Index);
    QVERIFY(Snapshot.UpdatedAt.isValid());
    zelk::TNameIndex Loaded;
    QVERIFY(zelk::LoadIndex(Bytes(Path), Loaded).Ok());
    // The rewritten file holds exactly the one root passed to Open.
    QCOMPARE(Loaded.RootCount(), size_t(1));
    QCOMPARE(Loaded.Root(0).Path, Bytes(Tree()));
  }

  void missingFoldersAreNamedAndTheOthersIndexed() {
    const QString Path = Fixture.path() + QStringLiteral("/cache/missing.zelkidx");
    TIndexService Service(Path);
    QSignalSpy Texts(&Service, &TIndexService::StatusText);
    QSignalSpy Ended(&Service, &TIndexService::BuildEnded);
    const QString Missing = Fixture.path() + QStringLiteral("/no-such-folder");
    // When no given folder exists, the build ends with false, the text names the folder, and no
    // index file is written.
    Service.Update({Missing});
    QTRY_COMPARE_WITH_TIMEOUT(Ended.size(), 1, 10000);
    QCOMPARE(Ended.at(0).at(0).toBool(), false);
    QCOMPARE(Texts.last().at(0).toString(), QStringLiteral("无法建立索引, 找不到文件夹: ") + Missing);
    QVERIFY(!Service.FileExists());

    // One folder found is enough for success. The count is still 6, so the missing folder adds
    // nothing, but the text still names it.
    Service.Update({Missing, Tree()});
    QTRY_COMPARE_WITH_TIMEOUT(Ended.size(), 2, 10000);
    QCOMPARE(Ended.at(1).at(0).toBool(), true);
    QCOMPARE(Texts.last().at(0).toString(), QStringLiteral("索引已更新: 6 个项目. 找不到文件夹: ") + Missing);
  }

  void closingDuringABuildLeavesAWholeIndex() {
    const QString Path = Fixture.path() + QStringLiteral("/cache/closing.zelkidx");
    const QString Big = Fixture.path() + QStringLiteral("/big/");
    // 200 folders of 20 files each, or 4000 files, so the second build has real work while the
    // service is destroyed.
    for (int Folder = 0; Folder < 200; ++Folder)
      for (int File = 0; File < 20; ++File) WriteFile(Big + QStringLiteral("d%1/f%2.txt").arg(Folder).arg(File), "x");
    QByteArray Before;
    {
      TIndexService Service(Path);
      Service.Update({Tree()});
      WaitReady(Service);
      // Bytes of the finished first index, kept to tell afterwards which index survived.
      Before = ReadFileBytes(Path);
      QVERIFY(!Before.isEmpty());

      QSignalSpy Started(&Service, &TIndexService::BuildStarted);
      Service.Update({Big});
      // Only the start is awaited; leaving the block then destroys the service while its build
      // runs.
      QVERIFY(Started.wait(10000));
    }  // closed while the build runs (or just after it ended)
    // The file holds the old index or the whole new one, never a part.
    zelk::TNameIndex Loaded;
    QVERIFY(zelk::LoadIndex(Bytes(Path), Loaded).Ok());
    // Changed bytes mean the new build was saved whole: one root, Big, with 200 folders plus 4000
    // files, or 4200 entries. Unchanged bytes were already proven loadable above.
    if (ReadFileBytes(Path) != Before) {
      QCOMPARE(Loaded.RootCount(), size_t(1));
      QCOMPARE(Loaded.Root(0).Path, Bytes(Big));
      QCOMPARE(Loaded.EntryCount(), size_t(200 + 200 * 20));
    }
  }
};

// Runs every private slot in declaration order; initTestCase first builds the tree they share.
// Returns 0 when all tests pass.
int RunIndexServiceTests(int Argc, char** Argv) {
  IndexServiceTest Tests;
  return QTest::qExec(&Tests, Argc, Argv);
}

#include "IndexServiceTest.moc"

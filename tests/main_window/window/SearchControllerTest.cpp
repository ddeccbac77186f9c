// The search controller without a window: batches, the end texts, Stop,
// Discard and folders that cannot be read, on a small fixture tree.

#include "main_window/SearchController.h"
#include "resultdata/SearchFields.h"

#include "search/CharTables.h"
#include "search/ZelkFindFile.h"

#include "WindowTestFiles.h"
#include "support/WithoutCapabilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <clocale>
#include <filesystem>

namespace {

// What a controller reported, in order.
struct TReports {
  QStringList Events;
  QStringList Matches;
  QString State;
  quint32 Seconds = 0;

  explicit TReports(TSearchController& Controller) {
    QObject::connect(&Controller, &TSearchController::MatchesFound, [this](const TZelkResultBatch& Batch) {
      Events << QStringLiteral("batch");
      for (const TZelkResultPath& Match : Batch) Matches << Match.Folder + Match.Name;
    });
    QObject::connect(&Controller, &TSearchController::SearchEnded, [this] { Events << QStringLiteral("ended"); });
    QObject::connect(&Controller, &TSearchController::Finished, [this](const QString& S, quint32 Taken) {
      Events << QStringLiteral("finished");
      State = S;
      Seconds = Taken;
    });
  }
};

}  // namespace

class SearchControllerTest : public QObject {
  Q_OBJECT

  QTemporaryDir Fixture;

  QString Root() const { return Fixture.path() + QStringLiteral("/"); }

  TSearchFields FieldsFor(const QString& Mask, const QString& Location) const {
    TSearchFields Fields;
    Fields.Mask = Mask;
    Fields.Location = Location;
    Fields.Subfolders = true;
    return Fields;
  }

  static void WaitForEnd(TSearchController& Controller) { QTRY_VERIFY_WITH_TIMEOUT(!Controller.Searching(), 10000); }

private slots:
  void initTestCase() {
    QVERIFY(Fixture.isValid());
    WriteFile(Root() + "note1.txt", "a");
    WriteFile(Root() + "sub/note2.txt", "b");
    WriteFile(Root() + "sub/deeper/Note3.md", "c");
    WriteFile(Root() + "其他/笔记note4.txt", "d");
    WriteFile(Root() + "other.txt", "e");
  }

  void searchHandsOnEveryMatchOnceAndReportsTheEnd() {
    TSearchController Controller;
    TReports Reports(Controller);
    QSignalSpy Progress(&Controller, &TSearchController::Progress);
    Controller.Start(FieldsFor(QStringLiteral("note"), Root()));
    // The first tick is reported at the start, with 0 seconds.
    QCOMPARE(Progress.size(), 1);
    QCOMPARE(Progress.first().first().toUInt(), 0u);
    QVERIFY(Controller.FlushTimer()->isActive());
    QCOMPARE(Controller.FlushTimer()->interval(), 1000);
    WaitForEnd(Controller);

    QVERIFY(!Controller.FlushTimer()->isActive());
    QCOMPARE(Reports.Events.last(), QStringLiteral("finished"));
    QCOMPARE(Reports.Events.count(QStringLiteral("ended")), 1);
    QVERIFY(Reports.Events.indexOf(QStringLiteral("ended")) < Reports.Events.indexOf(QStringLiteral("finished")));
    QCOMPARE(Reports.State, QStringLiteral("搜索完成."));
    QVERIFY(Reports.Seconds < 10);
    QCOMPARE(Controller.MatchCount(), 4);
    Reports.Matches.sort();
    QCOMPARE(Reports.Matches, (QStringList{Root() + "note1.txt", Root() + "sub/deeper/Note3.md",
                                           Root() + "sub/note2.txt", Root() + "其他/笔记note4.txt"}));

    // A tick after the end hands on nothing again.
    Controller.FlushTimerTick();
    QCOMPARE(Reports.Matches.size(), 4);
    QCOMPARE(Progress.size(), 2);
  }

  void stoppedSearchSaysSo() {
    TSearchController Controller;
    TReports Reports(Controller);
    Controller.Start(FieldsFor(QString(), Root()));
    QVERIFY(Controller.Searching());  // its end arrives through the event loop
    Controller.Stop();
    QVERIFY(!Controller.FlushTimer()->isActive());
    WaitForEnd(Controller);
    QCOMPARE(Reports.State, QStringLiteral("搜索已停止."));
    QCOMPARE(Reports.Matches.size(), int(Controller.MatchCount()));
  }

  void discardedSearchReportsNothing() {
    TSearchController Controller;
    TReports Reports(Controller);
    QSignalSpy Folders(&Controller, &TSearchController::FolderChanged);
    Controller.Start(FieldsFor(QString(), Root()));
    QVERIFY(Controller.Searching());
    const int EventsAtDiscard = int(Reports.Events.size());
    Controller.Discard();
    QCOMPARE(Controller.MatchCount(), 0);
    WaitForEnd(Controller);
    QTest::qWait(50);  // let any folder message still queued arrive
    // Only the end itself: no batch, no end texts, no stale folder.
    QCOMPARE(Reports.Events.mid(EventsAtDiscard), QStringList{QStringLiteral("ended")});
    QVERIFY(Reports.State.isEmpty());
    QCOMPARE(Controller.MatchCount(), 0);
    for (const QList<QVariant>& Folder : Folders) QVERIFY(Folder.first().toString() != QStringLiteral("正在搜索..."));
  }

  void unreadableFolderIsNamedInTheEndState() {
    TSearchController Controller;
    TReports Reports(Controller);
    const QString Missing = Root() + QStringLiteral("no-such-folder");
    Controller.Start(FieldsFor(QStringLiteral("note"), Root() + QStringLiteral("sub;") + Missing));
    WaitForEnd(Controller);
    QVERIFY2(Reports.State.startsWith(QStringLiteral("找不到文件夹: ")), qPrintable(Reports.State));
    QVERIFY2(Reports.State.contains(QStringLiteral("no-such-folder")), qPrintable(Reports.State));
    QCOMPARE(Reports.Matches.size(), 2);
  }

  void unreadableFilesAndFoldersAreCountedInTheEndState() {
    QTemporaryDir Tree;
    QVERIFY(Tree.isValid());
    const QString Base = Tree.path() + QStringLiteral("/");
    WriteFile(Base + "open.txt", "needle");
    WriteFile(Base + "closed.txt", "needle");
    WriteFile(Base + "locked/inside.txt", "needle");
    namespace fs = std::filesystem;
    const auto Closed = QFile::encodeName(Base + "closed.txt").toStdString();
    const auto Locked = QFile::encodeName(Base + "locked").toStdString();
    fs::permissions(Closed, fs::perms::none);
    fs::permissions(Locked, fs::perms::none);

    TSearchController Controller;
    TReports Reports(Controller);
    TSearchFields Fields = FieldsFor(QString(), Base);
    Fields.Phrase = QStringLiteral("needle");
    {
      TWithoutReadOverride Unprivileged;  // the search thread starts here and keeps the reduced set
      if (!Unprivileged.Active() || QFile(Base + "closed.txt").open(QIODevice::ReadOnly)) {
        fs::permissions(Locked, fs::perms::owner_all);
        QSKIP("this process can read a file without read permission");
      }
      Controller.Start(Fields);
      WaitForEnd(Controller);
    }
    fs::permissions(Locked, fs::perms::owner_all);
    QCOMPARE(Reports.Matches, QStringList{Base + "open.txt"});
    QCOMPARE(Reports.State, QStringLiteral("搜索完成. 1 个文件夹和 1 个文件无法读取."));
  }

  void adoptedMatchesAreCountedNotHandedOn() {
    TSearchController Controller;
    TReports Reports(Controller);
    Controller.AdoptShownMatches(7);
    QCOMPARE(Controller.MatchCount(), 7);
    Controller.FlushTimerTick();
    QVERIFY(Reports.Matches.isEmpty());
    Controller.Reset();
    QCOMPARE(Controller.MatchCount(), 0);
  }
};

int RunIndexServiceTests(int Argc, char** Argv);  // IndexServiceTest.cpp

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  zelk::InitCharTables();
  QCoreApplication App(argc, argv);
  SearchControllerTest Tests;
  const int Failed = QTest::qExec(&Tests, argc, argv);
  return Failed + RunIndexServiceTests(argc, argv);
}

#include "SearchControllerTest.moc"

// The search controller without a window: batches, the end texts, Stop,
// Discard and folders that cannot be read, on a small fixture tree; the
// search inside documents with a stand-in for the extractor.

#include "main_window/SearchController.h"
#include "main_window/StatusTexts.h"
#include "main_window/preview/ZelkPreviewContent.h"
#include "resultdata/SearchFields.h"

#include "documents/TextCache.h"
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

#include <atomic>
#include <chrono>
#include <clocale>
#include <filesystem>
#include <map>
#include <thread>

namespace {

// A stand-in for the extractor that knows the text of each document by its
// name, whatever the file holds: the files' own bytes never hold the phrase,
// so a match proves that the text was searched. "hangs.pdf" is read until
// the search stops (at most a minute).
class TNamedTextSource final : public zelk::TDocumentSource {
public:
  // The counter is shared by the test and by every source the factory makes, so the test can read
  // the number of Extract calls after the search has used its own sources.
  explicit TNamedTextSource(std::shared_ptr<std::atomic<int>> Calls) : FCalls(std::move(Calls)) {}

  // The name is the text after the last '/'; a path with no '/' gives npos + 1, which wraps to 0,
  // so the whole path is taken as the name.
  zelk::TExtractResult Extract(const std::string& Path, const zelk::TAbortTest& Abort) override {
    // The count rises before any branch, so a hanging read and a name with no text are counted
    // too.
    ++*FCalls;
    const std::string Name = Path.substr(Path.rfind('/') + 1);
    if (Name == "hangs.pdf") {
      // The read polls Abort every 5 ms and gives up after a minute at most. A stop therefore ends
      // it within a few milliseconds, while the minute only bounds a search that is never stopped.
      const auto Deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
      while (!Abort() && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      // The message is empty when the read was aborted and "hung" when the minute ran out, so the
      // two endings can be told apart.
      return {zelk::TExtractStatus::Unreadable, Abort() ? "" : "hung", {}};
    }
    // Built once and shared by all calls. report.pdf has a single part whose text starts with a
    // UTF-8 byte order mark, and "Needle" is on its second line. letters.zip has two members, and
    // only the second holds "needles" and the Chinese phrase. broken.docx reports Unreadable with
    // a message.
    static const std::map<std::string, zelk::TExtractResult> Texts{
        {"report.pdf", {zelk::TExtractStatus::Ok, "", {{{}, "\xEF\xBB\xBF第一页\n季度 Needle 报告\n"}}}},
        {"letters.zip",
         {zelk::TExtractStatus::Ok, "", {{{"docs/readme.txt"}, "nothing\n"}, {{"docs/说明.txt"}, "needles 到处\n"}}}},
        {"broken.docx", {zelk::TExtractStatus::Unreadable, "damaged zip archive", {}}},
    };
    // Any other name, such as notes.txt, photo.png or hangs.pdf's neighbours, is NotADocument with
    // no parts.
    const auto Found = Texts.find(Name);
    return Found != Texts.end() ? Found->second : zelk::TExtractResult{zelk::TExtractStatus::NotADocument, "", {}};
  }

private:
  std::shared_ptr<std::atomic<int>> FCalls;
};

// The factory captures the counter by value, so every source it makes, on whatever thread calls
// it, adds to the same count.
zelk::TDocumentSourceFactory NamedTextSources(std::shared_ptr<std::atomic<int>> Calls) {
  return [Calls] { return std::make_unique<TNamedTextSource>(Calls); };
}

// What a controller reported, in order.
struct TReports {
  // One entry per signal in arrival order: "batch" per MatchesFound, "ended" per SearchEnded and
  // "finished" per Finished. The tests check the order and count of these entries.
  QStringList Events;
  // Folder and Name are joined, so the result is the full path that the fixture paths are compared
  // with.
  QStringList Matches;
  // Empty, with Seconds 0, until Finished arrives; discardedSearchReportsNothing checks that it
  // stays empty.
  QString State;
  quint32 Seconds = 0;

  // The lambdas capture this, so a TReports must stay at its address and outlive every emission it
  // listens to.
  explicit TReports(TSearchController& Controller) {
    QObject::connect(&Controller, &TSearchController::MatchesFound, [this](const TZelkResultBatch& Batch) {
      Events << QStringLiteral("batch");
      // Each match in a batch is recorded, so duplicates across batches would show in the count
      // checks.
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

// The fixture tree lives in a QTemporaryDir member. It is built once in initTestCase and shared by
// every test that searches Root(); tests that need other files make their own QTemporaryDir.
class SearchControllerTest : public QObject {
  Q_OBJECT

  QTemporaryDir Fixture;

  // The path ends with '/', so relative names can be appended directly.
  QString Root() const { return Fixture.path() + QStringLiteral("/"); }

  // QTRY polls while processing events for up to 10 s. The controller's end is delivered through
  // the event loop, so a wait without events would never see Searching() turn false.
  static void WaitForEnd(TSearchController& Controller) { QTRY_VERIFY_WITH_TIMEOUT(!Controller.Searching(), 10000); }

private slots:
  // Of the five files, four contain "note" in some letter case: note1.txt, sub/note2.txt,
  // sub/deeper/Note3.md and 其他/笔记note4.txt. other.txt does not, so each "note" search expects
  // exactly 4 matches. sub holds two of those four.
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
    // Start emits the first Progress synchronously, so the spy already holds it on the next line.
    Controller.Start(SubfolderSearch(QStringLiteral("note"), Root()));
    // The first tick is reported at the start, with 0 seconds.
    QCOMPARE(Progress.size(), 1);
    QCOMPARE(Progress.first().first().toUInt(), 0u);
    // Matches are handed on by a running 1000 ms timer rather than on arrival.
    QVERIFY(Controller.FlushTimer()->isActive());
    QCOMPARE(Controller.FlushTimer()->interval(), 1000);
    WaitForEnd(Controller);

    // The end stops the timer. The order checks below require exactly one "ended", and require it
    // to come before the final "finished".
    QVERIFY(!Controller.FlushTimer()->isActive());
    QCOMPARE(Reports.Events.last(), QStringLiteral("finished"));
    QCOMPARE(Reports.Events.count(QStringLiteral("ended")), 1);
    QVERIFY(Reports.Events.indexOf(QStringLiteral("ended")) < Reports.Events.indexOf(QStringLiteral("finished")));
    // "搜索完成." is the finished text with no unreadable note, because every fixture file can be
    // read.
    QCOMPARE(Reports.State, QStringLiteral("搜索完成."));
    QVERIFY(Reports.Seconds < 10);
    QCOMPARE(Controller.MatchCount(), 4);
    // Sorted so the comparison does not depend on the order in which the walk visits folders.
    Reports.Matches.sort();
    QCOMPARE(Reports.Matches, (QStringList{Root() + "note1.txt", Root() + "sub/deeper/Note3.md",
                                           Root() + "sub/note2.txt", Root() + "其他/笔记note4.txt"}));

    // A tick after the end hands on nothing again.
    Controller.FlushTimerTick();
    // A tick after the end still emits Progress, which makes the second entry, but it hands on no
    // match.
    QCOMPARE(Reports.Matches.size(), 4);
    QCOMPARE(Progress.size(), 2);
  }

  void stoppedSearchSaysSo() {
    TSearchController Controller;
    TReports Reports(Controller);
    // An empty mask matches every file, so the search has work to do when Stop arrives.
    Controller.Start(SubfolderSearch(QString(), Root()));
    QVERIFY(Controller.Searching());  // its end arrives through the event loop
    // Stop halts the flush timer synchronously, before the search's end comes through the event
    // loop.
    Controller.Stop();
    QVERIFY(!Controller.FlushTimer()->isActive());
    WaitForEnd(Controller);
    // "搜索已停止." replaces the finished text once Stop was called.
    QCOMPARE(Reports.State, QStringLiteral("搜索已停止."));
    // Whatever was found before the stop, zero or more, was handed on exactly once: the reported
    // list matches the count.
    QCOMPARE(Reports.Matches.size(), int(Controller.MatchCount()));
  }

  void discardedSearchReportsNothing() {
    TSearchController Controller;
    TReports Reports(Controller);
    // Each FolderChanged message is checked at the end, including any that was queued before
    // Discard.
    QSignalSpy Folders(&Controller, &TSearchController::FolderChanged);
    Controller.Start(SubfolderSearch(QString(), Root()));
    QVERIFY(Controller.Searching());
    // Only events after Discard are compared, because batches may already have arrived before it.
    const int EventsAtDiscard = int(Reports.Events.size());
    Controller.Discard();
    // Discard clears the count at once, before the search's end arrives.
    QCOMPARE(Controller.MatchCount(), 0);
    WaitForEnd(Controller);
    QTest::qWait(50);  // let any folder message still queued arrive
    // Only the end itself: no batch, no end texts, no stale folder.
    QCOMPARE(Reports.Events.mid(EventsAtDiscard), QStringList{QStringLiteral("ended")});
    QVERIFY(Reports.State.isEmpty());
    QCOMPARE(Controller.MatchCount(), 0);
    // No folder message may carry the "正在搜索..." text.
    for (const QList<QVariant>& Folder : Folders) QVERIFY(Folder.first().toString() != QStringLiteral("正在搜索..."));
  }

  // A start while the discarded search is still ending (its end arrives
  // through the event loop) runs the new search, with no end in between;
  // a stop before it begins reports it as stopped.
  void startWhileTheLastSearchEndsRunsTheNewOne() {
    TSearchController Controller;
    TReports Reports(Controller);
    // The "other" search is discarded at once, so its match other.txt must never appear among the
    // new search's matches.
    Controller.Start(SubfolderSearch(QStringLiteral("other"), Root()));
    Controller.Discard();
    // The discarded search is still ending, because its end has not come through the event loop
    // yet.
    QVERIFY(Controller.Searching());
    Controller.Start(SubfolderSearch(QStringLiteral("note"), Root()));
    WaitForEnd(Controller);
    // Two searches ran, but only one "ended" is reported: the discarded one's end is absorbed into
    // the new search.
    QCOMPARE(Reports.Events.count(QStringLiteral("ended")), 1);
    QCOMPARE(Reports.State, QStringLiteral("搜索完成."));
    QCOMPARE(Reports.Matches.size(), 4);
    QVERIFY(!Reports.Matches.contains(Root() + "other.txt"));

    // A fresh TReports counts only the second round; the first one stays connected but is no
    // longer checked.
    TReports Stopped(Controller);
    Controller.Start(SubfolderSearch(QStringLiteral("other"), Root()));
    Controller.Discard();
    Controller.Start(SubfolderSearch(QStringLiteral("note"), Root()));
    // Stop comes before the new search has begun, yet the end still reports the stopped text.
    Controller.Stop();
    WaitForEnd(Controller);
    QCOMPARE(Stopped.Events.count(QStringLiteral("ended")), 1);
    QCOMPARE(Stopped.State, QStringLiteral("搜索已停止."));
    // Nothing is handed on from either the discarded search or the stopped one.
    QVERIFY(Stopped.Matches.isEmpty());
  }

  void unreadableFolderIsNamedInTheEndState() {
    TSearchController Controller;
    TReports Reports(Controller);
    const QString Missing = Root() + QStringLiteral("no-such-folder");
    // The location lists two folders separated by ';'. sub yields note2.txt and deeper/Note3.md,
    // hence 2 matches, and the missing folder only changes the end text.
    Controller.Start(SubfolderSearch(QStringLiteral("note"), Root() + QStringLiteral("sub;") + Missing));
    WaitForEnd(Controller);
    // QVERIFY2 prints the actual end text if the check fails.
    QVERIFY2(Reports.State.startsWith(QStringLiteral("找不到文件夹: ")), qPrintable(Reports.State));
    QVERIFY2(Reports.State.contains(QStringLiteral("no-such-folder")), qPrintable(Reports.State));
    QCOMPARE(Reports.Matches.size(), 2);
  }

  void unreadableFilesAndFoldersAreCountedInTheEndState() {
    QTemporaryDir Tree;
    QVERIFY(Tree.isValid());
    const QString Base = Tree.path() + QStringLiteral("/");
    // All three files contain the phrase, so only readability decides which of them can match.
    WriteFile(Base + "open.txt", "needle");
    WriteFile(Base + "closed.txt", "needle");
    WriteFile(Base + "locked/inside.txt", "needle");
    namespace fs = std::filesystem;
    // encodeName gives the local 8-bit file name that std::filesystem expects.
    const auto Closed = QFile::encodeName(Base + "closed.txt").toStdString();
    const auto Locked = QFile::encodeName(Base + "locked").toStdString();
    // Both the file and the folder lose all permissions. The folder is restored before each return
    // below so that QTemporaryDir can remove it.
    fs::permissions(Closed, fs::perms::none);
    fs::permissions(Locked, fs::perms::none);

    TSearchController Controller;
    TReports Reports(Controller);
    TSearchFields Fields = SubfolderSearch(QString(), Base);
    Fields.Phrase = QStringLiteral("needle");
    {
      TWithoutReadOverride Unprivileged;  // the search thread starts here and keeps the reduced set
      // The test is skipped if the guard is not active or the unreadable file still opens, because
      // then nothing would be counted. The folder's permissions are restored first, since QSKIP
      // returns from the test.
      if (!Unprivileged.Active() || QFile(Base + "closed.txt").open(QIODevice::ReadOnly)) {
        fs::permissions(Locked, fs::perms::owner_all);
        QSKIP("this process can read a file without read permission");
      }
      Controller.Start(Fields);
      WaitForEnd(Controller);
    }
    // Restored so the temporary tree can be deleted.
    fs::permissions(Locked, fs::perms::owner_all);
    QCOMPARE(Reports.Matches, QStringList{Base + "open.txt"});
    // One folder (locked) and one file (closed.txt) are counted. inside.txt lies in the unreadable
    // folder, so it is neither matched nor counted as a file.
    QCOMPARE(Reports.State, QStringLiteral("搜索完成. 1 个文件夹和 1 个文件无法读取."));
  }

  void unreadableNoteListsWhatCouldNotBeRead_data() {
    QTest::addColumn<int>("folders");
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("documents");
    QTest::addColumn<QString>("note");
    // With nothing unreadable the note is empty. Otherwise it starts with a space and lists only
    // the non-zero counts, joined by "、" with "和" before the last. For example, (1, 2, 3) gives "
    // 1 个文件夹、2 个文件和 3 个文档无法读取.".
    QTest::newRow("nothing") << 0 << 0 << 0 << QString();
    QTest::newRow("documents") << 0 << 0 << 3 << QStringLiteral(" 3 个文档无法读取.");
    QTest::newRow("files, documents") << 0 << 2 << 1 << QStringLiteral(" 2 个文件和 1 个文档无法读取.");
    QTest::newRow("all") << 1 << 2 << 3 << QStringLiteral(" 1 个文件夹、2 个文件和 3 个文档无法读取.");
  }

  void unreadableNoteListsWhatCouldNotBeRead() {
    QFETCH(int, folders);
    QFETCH(int, files);
    QFETCH(int, documents);
    QFETCH(QString, note);
    QCOMPARE(UnreadableNote(folders, files, documents), note);
  }

  void documentTextIsSearchedByTheRulesOfPlainText_data() {
    QTest::addColumn<bool>("documents");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<QStringList>("matches");
    QTest::addColumn<QString>("state");
    const QString OneUnreadable = QStringLiteral("搜索完成. 1 个文档无法读取.");
    // In any case, "needle" is found in three places: report.pdf through "Needle", letters.zip
    // through "needles" in its second member, and notes.txt as plain text. photo.png is
    // NotADocument and its bytes lack the phrase.
    QTest::newRow("any case") << true << QStringLiteral("needle") << false << false
                              << QStringList{"letters.zip", "notes.txt", "report.pdf"} << OneUnreadable;
    // Only report.pdf has the capital N.
    QTest::newRow("case-sensitive") << true << QStringLiteral("Needle") << true << false << QStringList{"report.pdf"}
                                    << OneUnreadable;
    // A whole-word match drops letters.zip, whose only occurrence is inside "needles".
    QTest::newRow("whole word") << true << QStringLiteral("needle") << false << true
                                << QStringList{"notes.txt", "report.pdf"} << OneUnreadable;
    // The Chinese phrase is found only in a zip member's text.
    QTest::newRow("Chinese in a member") << true << QStringLiteral("到处") << false << false
                                         << QStringList{"letters.zip"} << OneUnreadable;
    // The box unticked: documents are files like any other.
    QTest::newRow("documents off") << false << QStringLiteral("needle") << false << false << QStringList{"notes.txt"}
                                   << QStringLiteral("搜索完成.");
  }

  void documentTextIsSearchedByTheRulesOfPlainText() {
    QFETCH(bool, documents);
    QFETCH(QString, phrase);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, wholeWord);
    QFETCH(QStringList, matches);
    QFETCH(QString, state);
    QTemporaryDir Tree;
    QVERIFY(Tree.isValid());
    const QString Base = Tree.path() + QStringLiteral("/");
    for (const char* Name : {"report.pdf", "letters.zip", "broken.docx", "photo.png"})
      WriteFile(Base + Name, QByteArray("PK\x03\x04 no text here"));
    WriteFile(Base + "notes.txt", "a needle in plain text\n");

    auto Calls = std::make_shared<std::atomic<int>>(0);
    TSearchController Controller;
    TReports Reports(Controller);
    // Once a factory is set, CanSearchDocuments is true.
    Controller.SetDocumentSources(NamedTextSources(Calls));
    QVERIFY(Controller.CanSearchDocuments());
    Controller.SetSearchDocuments(documents);
    TSearchFields Fields = SubfolderSearch(QString(), Base);
    Fields.Phrase = phrase;
    // AdvanceOn must be on for CaseSensitive and WholeWord to reach the criteria.
    // SearchFieldsTest's groupsOffLeaveClearedCriteria shows that they are dropped otherwise.
    Fields.AdvanceOn = true;
    Fields.CaseSensitive = caseSensitive;
    Fields.WholeWord = wholeWord;
    Controller.Start(Fields);
    WaitForEnd(Controller);
    QStringList Found;
    // The base path is cut off so the names compare with the data column.
    for (const QString& Match : Reports.Matches) Found << Match.mid(Base.size());
    Found.sort();
    QCOMPARE(Found, matches);
    QCOMPARE(Reports.State, state);
    // The extractor is called only when documents are searched. With the box off, broken.docx is
    // not counted as unreadable either.
    QCOMPARE(*Calls > 0, documents);
  }

  void documentsWithoutAPhraseAreNotRead() {
    QTemporaryDir Tree;
    QVERIFY(Tree.isValid());
    WriteFile(Tree.path() + QStringLiteral("/broken.docx"), "x");
    auto Calls = std::make_shared<std::atomic<int>>(0);
    TSearchController Controller;
    TReports Reports(Controller);
    Controller.SetDocumentSources(NamedTextSources(Calls));
    // With a "*.docx" mask and no phrase, the file matches by name alone. The extractor is never
    // called, so broken.docx adds no unreadable note.
    Controller.Start(SubfolderSearch(QStringLiteral("*.docx"), Tree.path()));
    WaitForEnd(Controller);
    QCOMPARE(Reports.Matches.size(), 1);
    QCOMPARE(Reports.State, QStringLiteral("搜索完成."));
    QCOMPARE(Calls->load(), 0);
  }

  void stopEndsADocumentBeingRead() {
    QTemporaryDir Tree;
    QVERIFY(Tree.isValid());
    WriteFile(Tree.path() + QStringLiteral("/hangs.pdf"), "x");
    auto Calls = std::make_shared<std::atomic<int>>(0);
    TSearchController Controller;
    TReports Reports(Controller);
    Controller.SetDocumentSources(NamedTextSources(Calls));
    TSearchFields Fields = SubfolderSearch(QString(), Tree.path());
    Fields.Phrase = QStringLiteral("needle");
    Controller.Start(Fields);
    // Stop is sent only once the extractor has entered the hanging read.
    QTRY_COMPARE(Calls->load(), 1);  // the extractor is at work
    Controller.Stop();
    // The document's read ends with the stop, not after its minute.
    QTRY_VERIFY_WITH_TIMEOUT(!Controller.Searching(), 10000);
    QCOMPARE(Reports.State, QStringLiteral("搜索已停止."));  // a stop is no unreadable document
    QVERIFY(Reports.Matches.isEmpty());
  }

  void thePreviewReadsTheTextTheSearchCached() {
    QTemporaryDir Tree;
    QVERIFY(Tree.isValid());
    const QString Report = Tree.filePath(QStringLiteral("report.pdf"));
    WriteFile(Report, "x");
    auto Calls = std::make_shared<std::atomic<int>>(0);
    zelk::TTextCacheOptions CacheOptions;
    // The cache folder sits inside the temporary tree, so it is removed with it.
    CacheOptions.Folder = QFile::encodeName(Tree.filePath(QStringLiteral("cache"))).toStdString();
    const zelk::TDocumentSourceFactory Sources = zelk::MakeCachedSourceFactory(
        std::make_shared<zelk::TTextCache>(CacheOptions), "test extractor", NamedTextSources(Calls));
    TSearchController Controller;
    TReports Reports(Controller);
    Controller.SetDocumentSources(Sources);
    TSearchFields Fields = SubfolderSearch(QStringLiteral("*.pdf"), Tree.path());
    Fields.Phrase = QStringLiteral("needle");
    Controller.Start(Fields);
    WaitForEnd(Controller);
    QCOMPARE(Reports.Matches, QStringList{Report});
    // One extraction happens during the search.
    QCOMPARE(Calls->load(), 1);

    zelk::TContentCriteria Content;
    Content.SetPhrase("needle");
    TZelkPreviewQuery Query = TZelkPreviewQuery::FromCriteria(Content);
    Query.Documents = true;
    // A new source is made from the same factory, so it shares the cache filled by the search.
    const std::unique_ptr<zelk::TDocumentSource> Source = Sources();
    const TZelkPreviewContent Shown = ReadZelkPreview(Report, Query, QSize(64, 64), {}, Source.get());
    QVERIFY(Shown.Document);
    QCOMPARE(Shown.Lines.size(), 1);
    // Only the second line contains "needle" in any case, so it is the single line shown, numbered
    // 2 and without its newline.
    QCOMPARE(Shown.Lines[0].Number, quint64(2));
    QCOMPARE(Shown.Lines[0].Text, QStringLiteral("季度 Needle 报告"));
    QCOMPARE(Calls->load(), 1);  // from the cache
  }

  void adoptedMatchesAreCountedNotHandedOn() {
    TSearchController Controller;
    TReports Reports(Controller);
    // The adopted matches raise the count without being handed on by a later tick.
    Controller.AdoptShownMatches(7);
    QCOMPARE(Controller.MatchCount(), 7);
    Controller.FlushTimerTick();
    QVERIFY(Reports.Matches.isEmpty());
    // Reset brings the count back to zero.
    Controller.Reset();
    QCOMPARE(Controller.MatchCount(), 0);
  }
};

int RunIndexServiceTests(int Argc, char** Argv);  // IndexServiceTest.cpp

int main(int argc, char** argv) {
  // The locale is taken from the environment before InitCharTables runs and before any search
  // starts.
  std::setlocale(LC_ALL, "");
  zelk::InitCharTables();
  QCoreApplication App(argc, argv);
  SearchControllerTest Tests;
  const int Failed = QTest::qExec(&Tests, argc, argv);
  // Both suites run in this one binary, and the exit code is the sum of their failure counts.
  return Failed + RunIndexServiceTests(argc, argv);
}

#include "SearchControllerTest.moc"

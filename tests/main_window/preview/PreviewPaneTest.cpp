// The preview pane: the matching lines of files in each encoding the search
// reads, with the phrase highlighted where the matchers find it; binary and
// vanished files; a read superseded by the next item; long lines; opening a
// line; the lines of documents and archive members (with a stand-in for the
// extractor).

#include "main_window/results/ZelkExplorerListView.h"
#include "main_window/results/ZelkResultsModel.h"
#include "main_window/preview/ZelkLineOpener.h"
#include "main_window/preview/ZelkPreviewController.h"
#include "main_window/preview/ZelkPreviewContent.h"
#include "main_window/preview/ZelkPreviewPane.h"

#include "documents/DoubleDocumentSource.h"
#include "search/ContentCriteria.h"
#include "settings/ZelkAppSettings.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <atomic>

namespace {

// Runs the preview pane, its controller and the helpers ReadZelkPreview, MakeZelkPreviewLine and
// ZelkEditorCommandAtLine against files written into one temporary directory that every test
// shares. Most tests call ShowAndWait, which calls ShowFile and blocks until ContentShown. The
// test then reads the pane back through PlainText, through LineOfBlock and through the character
// formats of the editor named Preview_Text. Queries are built from a phrase and options through
// TContentCriteria, so the pane matches the way a content search does. The data-driven tests pair
// each row's bytes, link target or desktop entry with the exact text, highlighted runs or command
// expected.
TZelkPreviewQuery QueryFor(const QString& Phrase, zelk::TContentSearchOptions Options = 0) {
  zelk::TContentCriteria Criteria;
  Criteria.SetPhrase(Phrase.toStdString());
  Criteria.SetOptions(Options);
  return TZelkPreviewQuery::FromCriteria(Criteria);
}

// Puts the FE FF byte-order mark first, then each UTF-16 unit as its high byte followed by its low
// byte. For example, 'A' (0x0041) becomes 00 41, and a character outside the BMP becomes its two
// surrogate units, each split the same way.
QByteArray Utf16BE(const QString& Text) {
  QByteArray Bytes("\xFE\xFF", 2);
  for (const QChar Unit : Text) {
    Bytes.append(char(Unit.unicode() >> 8));
    Bytes.append(char(Unit.unicode() & 0xFF));
  }
  return Bytes;
}

// The highlighted runs of the block that shows file line Line.
QStringList HighlightedRuns(const TZelkPreviewPane& Pane, quint64 Line) {
  // The test finds the editor by its object name, so renaming the pane's editor would break every
  // highlight and double-click check.
  const auto* Edit = Pane.findChild<QPlainTextEdit*>(QStringLiteral("Preview_Text"));
  QStringList Runs;
  for (QTextBlock Block = Edit->document()->begin(); Block.isValid(); Block = Block.next()) {
    // Blocks are mapped back to file lines through the pane, so header blocks and lines with other
    // numbers are skipped. When several blocks map to the same number, as extracted document text
    // does with 0, the runs of all of them are collected in order.
    if (Pane.LineOfBlock(Block.blockNumber()) != Line) continue;
    // A fragment counts as a hit when its format has any background brush. Qt merges neighbouring
    // text with identical formats into one fragment, so each entry is one highlighted stretch.
    for (auto It = Block.begin(); !It.atEnd(); ++It)
      if (It.fragment().charFormat().background().style() != Qt::NoBrush) Runs.append(It.fragment().text());
  }
  return Runs;
}

}  // namespace

// QTest runs each private slot as a test case, and a slot ending in _data supplies the rows for
// the slot of the same name without that ending.
class TPreviewPaneTest : public QObject {
  Q_OBJECT

private:
  // The directory lives as long as the test object, so a later row that writes a file of the same
  // name, such as text.txt, overwrites the earlier one.
  QTemporaryDir FDir;

  // A file that cannot be opened, or that is written short, stops the whole run through qFatal, so
  // no test goes on with a partial file. The helper returns the full path for ShowFile.
  QString Write(const QString& Name, const QByteArray& Bytes) {
    const QString Path = FDir.filePath(Name);
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size())
      qFatal("cannot write %s", qPrintable(Path));
    return Path;
  }

  // The spy is created before ShowFile so the emission that answers this call is the one waited
  // for. Checking Reading() afterwards makes sure no later read is still pending when the caller
  // inspects PlainText.
  void ShowAndWait(TZelkPreviewPane& Pane, const QString& Path, const TZelkPreviewQuery& Query) {
    QSignalSpy Shown(&Pane, &TZelkPreviewPane::ContentShown);
    Pane.ShowFile(Path, Query);
    QVERIFY(Shown.wait(5000));
    QVERIFY(!Pane.Reading());
  }

private slots:
  void decodesLinesOfEachEncoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("line");      // line 2 as shown, without its number
    QTest::addColumn<QStringList>("hits");  // the highlighted runs of that line
    QTest::addColumn<QString>("encoding");

    // "第一行\n第二行 搜索 和 搜索!\n" in GB18030.
    QTest::newRow("GB18030") << QByteArray(
                                    "\xb5\xda\xd2\xbb\xd0\xd0\n"
                                    "\xb5\xda\xb6\xfe\xd0\xd0\x20\xcb\xd1\xcb\xf7\x20"
                                    "\xba\xcd\x20\xcb\xd1\xcb\xf7\x21\n")
                             << QStringLiteral("搜索") << QStringLiteral("第二行 搜索 和 搜索!")
                             << QStringList{QStringLiteral("搜索"), QStringLiteral("搜索")}
                             << QStringLiteral("GB18030");
    // The lines end in CR LF, but the shown line carries no CR. With case folded, the phrase äbc
    // highlights both ÄBC and äbc, and each run keeps the file's own case.
    QTest::newRow("UTF-16 BE, folded case")
        << Utf16BE(QStringLiteral("Erste Zeile\r\nZweite Zeile: ÄBC und äbc\r\n")) << QStringLiteral("äbc")
        << QStringLiteral("Zweite Zeile: ÄBC und äbc") << QStringList{QStringLiteral("ÄBC"), QStringLiteral("äbc")}
        << QStringLiteral("UTF-16 BE");
    // After a character outside the BMP (two UTF-16 units).
    QTest::newRow("UTF-8, whole words") << QStringLiteral("one\n行三 😀 Phrase phrases phrase\n").toUtf8()
                                        << QStringLiteral("phrase") << QStringLiteral("行三 😀 Phrase phrases phrase")
                                        << QStringList{QStringLiteral("Phrase"), QStringLiteral("phrase")}
                                        << QStringLiteral("UTF-8");
  }

  // The same file name, text.txt, is reused by every row, and each row writes its own bytes before
  // showing them.
  void decodesLinesOfEachEncoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, phrase);
    QFETCH(QString, line);
    QFETCH(QStringList, hits);
    QFETCH(QString, encoding);
    const QString Path = Write(QStringLiteral("text.txt"), bytes);
    // Only a row tag containing 'whole' turns on whole-word matching. That is why 'phrases' stays
    // unlit in the UTF-8 row, while 'Phrase' is lit, because these options do not match case.
    const auto Options =
        zelk::TContentSearchOptions(QByteArray(QTest::currentDataTag()).contains("whole") ? zelk::csoWholeWord : 0);

    TZelkPreviewPane Pane;
    Pane.resize(600, 300);
    ShowAndWait(Pane, Path, QueryFor(phrase, Options));
    const QString Text = Pane.PlainText();
    // A matching line is shown as its number, a colon, a space and then its text, so the expected
    // text carries the '2: ' prefix.
    QVERIFY2(Text.contains(QStringLiteral("2: ") + line), qPrintable(Text));
    QVERIFY2(!Text.contains(QStringLiteral("1: ")), qPrintable(Text));  // line 1 holds no match
    QVERIFY2(Text.contains(QStringLiteral("编码 ") + encoding), qPrintable(Text));
    // The comparison checks the order of the runs as well as their text.
    QCOMPARE(HighlightedRuns(Pane, 2), hits);
  }

  void binaryFileIsNeverShownAsText() {
    // The length is passed explicitly because the literal contains NUL bytes. The same 25 is the
    // size the pane must report.
    const QString Path = Write(QStringLiteral("data.bin"), QByteArray("\x7F"
                                                                      "ELF\0\0\0 secret phrase tail\n",
                                                                      25));
    TZelkPreviewPane Pane;
    ShowAndWait(Pane, Path, QueryFor(QStringLiteral("phrase")));
    const QString Text = Pane.PlainText();
    QVERIFY2(Text.contains(QStringLiteral("二进制文件")), qPrintable(Text));
    QVERIFY2(!Text.contains(QStringLiteral("tail")), qPrintable(Text));
    QVERIFY2(Text.contains(QStringLiteral("大小: 25 字节")), qPrintable(Text));
  }

  // The file is written and then removed, so the path is well formed but points to nothing. The
  // pane must still emit ContentShown, carrying its not-found notice.
  void vanishedFileIsTold() {
    const QString Path = Write(QStringLiteral("gone.txt"), "phrase\n");
    QVERIFY(QFile::remove(Path));
    TZelkPreviewPane Pane;
    ShowAndWait(Pane, Path, QueryFor(QStringLiteral("phrase")));
    QVERIFY2(Pane.PlainText().contains(QStringLiteral("找不到该文件")), qPrintable(Pane.PlainText()));
  }

  // A default query has no phrase, so the pane shows only details. The size of 7 is the byte count
  // of 'phrase\n', and no matching-lines section may appear.
  void detailsWithoutPhrase() {
    const QString Path = Write(QStringLiteral("notes.txt"), "phrase\n");
    TZelkPreviewPane Pane;
    ShowAndWait(Pane, Path, TZelkPreviewQuery());
    const QString Text = Pane.PlainText();
    QVERIFY2(Text.contains(QStringLiteral("大小: 7 字节")) && Text.contains(QStringLiteral("修改时间: 20")),
             qPrintable(Text));
    QVERIFY2(!Text.contains(QStringLiteral("匹配的行")), qPrintable(Text));
  }

  void previewAndListNameALinkAlike_data() {
    QTest::addColumn<QString>("Target");
    QTest::addColumn<QString>("Type");
    // QFile::link stores the target as given, so a relative target resolves against the link's own
    // folder. 'nowhere' is therefore dangling, and '.' points at that folder.
    QTest::newRow("dangling") << QStringLiteral("nowhere") << QStringLiteral("失效的快捷方式");
    QTest::newRow("to a folder") << QStringLiteral(".") << QStringLiteral("文件夹快捷方式");
    // An empty Type skips the list's own check, because the type of a link to a text file is
    // whatever the list derives. The pane must still agree with the list.
    QTest::newRow("to a file") << QStringLiteral("notes-target.txt") << QString();
  }

  void previewAndListNameALinkAlike() {
    QFETCH(QString, Target);
    QFETCH(QString, Type);
    const QString Folder = QFileInfo(Write(QStringLiteral("notes-target.txt"), "phrase\n")).path();
    // Each row's link is named after its tag with spaces turned into hyphens. For example, 'to a
    // folder' gives link-to-a-folder.
    const QString Link =
        Folder + QStringLiteral("/link-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    // QFile::link returns false when the name already exists, so any leftover link from an earlier
    // run is removed first.
    QFile::remove(Link);
    QVERIFY(QFile::link(Target, Link));
    TZelkExplorerListView List;
    List.AddResultItems({{Folder + u'/', QFileInfo(Link).fileName()}});
    // The type column may fill in after the items are added, so QTRY_VERIFY polls until it is
    // non-empty before the value is taken.
    QTRY_VERIFY(!List.Model()->index(0, rcType).data().toString().isEmpty());
    const QString ListType = List.Model()->index(0, rcType).data().toString();
    if (!Type.isEmpty()) QCOMPARE(ListType, Type);
    TZelkPreviewPane Pane;
    ShowAndWait(Pane, Link, TZelkPreviewQuery());
    // The newline after the type means a longer type that only starts with the list's text does
    // not pass.
    QVERIFY2(Pane.PlainText().contains(QStringLiteral("类型: ") + ListType + u'\n'), qPrintable(Pane.PlainText()));
    // A size only where the list shows one.
    const bool ListHasSize = !List.Model()->index(0, rcSize).data().toString().isEmpty();
    QCOMPARE(Pane.PlainText().contains(QStringLiteral("大小: ")), ListHasSize);
  }

  void nextItemCancelsTheRead() {
    // Long enough that its read is still running when the next item comes.
    const QByteArray Line = "a line with the phrase in it, and more text after it to fill\n";
    // 48 << 20 is 50,331,648 bytes. With 61-byte lines the loop stops at 825,109 lines (50,331,649
    // bytes), so the file holds whole lines only.
    QByteArray Big;
    Big.reserve(48 << 20);
    while (Big.size() < (48 << 20)) Big.append(Line);
    const QString BigPath = Write(QStringLiteral("big.txt"), Big);
    const QString SmallPath = Write(QStringLiteral("small.txt"), "just one phrase\n");

    TZelkPreviewPane Pane;
    // The first line of each content shown: the file's name.
    QStringList ShownNames;
    // The handler is connected before any ShowFile, so every ContentShown is recorded by the first
    // line of the pane's text, including one the superseded read might emit.
    connect(&Pane, &TZelkPreviewPane::ContentShown, this,
            [&] { ShownNames.append(Pane.PlainText().section(u'\n', 0, 0)); });
    QSignalSpy Shown(&Pane, &TZelkPreviewPane::ContentShown);
    Pane.ShowFile(BigPath, QueryFor(QStringLiteral("phrase")));
    // The second ShowFile is issued before the event loop runs again, so the big file's read is
    // replaced while it is still running.
    Pane.ShowFile(SmallPath, QueryFor(QStringLiteral("phrase")));
    // Only one emission is waited for, and the checks that follow require it to be the small file.
    QVERIFY(Shown.wait(5000));
    QVERIFY2(Pane.PlainText().contains(QStringLiteral("1: just one phrase")), qPrintable(Pane.PlainText()));
    QCOMPARE(Pane.Path(), SmallPath);

    // A read that is stopped returns without its lines.
    std::atomic<bool> Stop{true};
    // The flag is already set when the read starts, so it stops early and returns fewer lines than
    // a full page.
    const TZelkPreviewContent Stopped =
        ReadZelkPreview(BigPath, QueryFor(QStringLiteral("phrase")), QSize(64, 64), zelk::TAbortTest(&Stop));
    QVERIFY(Stopped.Lines.size() < TZelkPreviewContent::MaxShownLines);

    // And read whole: 200 lines, the rest counted.
    ShowAndWait(Pane, BigPath, QueryFor(QStringLiteral("phrase")));
    // 825,109 matching lines minus the 200 shown gives the 824,909 that the pane must report as
    // remaining.
    const quint64 Total = quint64(Big.size() / Line.size());
    QVERIFY2(Pane.PlainText().contains(QStringLiteral("…还有 %1 处").arg(Total - 200)),
             qPrintable(Pane.PlainText().right(200)));

    // The superseded read never showed up: reads run one after another, so
    // anything it delivered would have come before this last content.
    QCOMPARE(ShownNames, QStringList({QStringLiteral("small.txt"), QStringLiteral("big.txt")}));
  }

  void documentLinesShowTheirMember() {
    // The stand-in reads a document that spells out its text (DoubleDocumentSource.h).
    const QString Path = Write(QStringLiteral("letters.zip"),
                               "@@ docs/说明.txt\n第一行\n含有搜索的行\n@@ inner.zip|深处.txt\n又有搜索, 搜索\n"
                               "@@ other.txt\nnothing\n");
    TZelkPreviewQuery Query = QueryFor(QStringLiteral("搜索"));
    // The sources are consulted only when Documents is set. With it off, the same kind of input is
    // read as plain text, as a row of the next test shows.
    Query.Documents = true;
    TZelkPreviewPane Pane;
    // The sources are installed before ShowFile, because the read decides there whether to extract
    // the file's text.
    Pane.SetDocumentSources(zelk::test::DoubleDocumentSources());
    ShowAndWait(Pane, Path, Query);
    const QString Text = Pane.PlainText();
    QVERIFY2(Text.contains(QStringLiteral("文档中提取的文字")), qPrintable(Text));
    QVERIFY2(Text.contains(
                 QStringLiteral("成员: docs/说明.txt\n2: 含有搜索的行\n成员: inner.zip › 深处.txt\n1: 又有搜索, 搜索")),
             qPrintable(Text));
    // Members and lines without the phrase are left out entirely.
    QVERIFY2(!Text.contains(QStringLiteral("other.txt")) && !Text.contains(QStringLiteral("第一行")), qPrintable(Text));
    // A line of extracted text has no place in the file to open at.
    QCOMPARE(HighlightedRuns(Pane, 0), QStringList(3, QStringLiteral("搜索")));
  }

  void documentsTheExtractorCannotReadOrDoesNotKnow_data() {
    QTest::addColumn<bool>("documents");  // the search read documents
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    // A file starting with FAIL makes the sources report the rest of that line as the reason.
    // NOTDOC makes them decline, so the pane falls back to the file's own lines.
    QTest::newRow("unreadable") << true << QByteArray("FAIL damaged zip archive\n")
                                << QStringLiteral("无法读取该文档: damaged zip archive");
    QTest::newRow("no document") << true << QByteArray("NOTDOC\nthe phrase\n") << QStringLiteral("2: the phrase");
    QTest::newRow("search of plain files")
        << false << QByteArray("@@ a.txt\nthe phrase\n") << QStringLiteral("2: the phrase");
  }

  void documentsTheExtractorCannotReadOrDoesNotKnow() {
    QFETCH(bool, documents);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString Path = Write(QStringLiteral("report.docx"), bytes);
    TZelkPreviewQuery Query = QueryFor(QStringLiteral("phrase"));
    Query.Documents = documents;
    TZelkPreviewPane Pane;
    Pane.SetDocumentSources(zelk::test::DoubleDocumentSources());
    ShowAndWait(Pane, Path, Query);
    // Every row writes report.docx, so it is the document flag and the bytes, not the file name,
    // that decide how the file is shown.
    QVERIFY2(Pane.PlainText().contains(shown), qPrintable(Pane.PlainText()));
    // As it is, a file shows its encoding and opens at its lines.
    QCOMPARE(Pane.PlainText().contains(QStringLiteral("编码 UTF-8")), shown.startsWith(QStringLiteral("2:")));
  }

  void longLineIsCutAroundTheHit() {
    const std::string Text = std::string(1000, 'x') + "phrase" + std::string(1000, 'y');
    // The line is 2,006 characters long, with the hit at [1000, 1006) and the end exclusive. The
    // result is cut on both sides to MaxLineChars, keeping LeadChars characters before the hit.
    // The hit's offsets are rebased onto the cut text, so it now starts at LeadChars.
    const TZelkPreviewLine Line = MakeZelkPreviewLine(7, Text, {{1000, 1006}});
    QVERIFY(Line.CutBefore && Line.CutAfter);
    QCOMPARE(Line.Text.size(), TZelkPreviewContent::MaxLineChars);
    QCOMPARE(Line.Hits.size(), 1);
    QCOMPARE(Line.Text.mid(Line.Hits[0].first, Line.Hits[0].second - Line.Hits[0].first), QStringLiteral("phrase"));
    QCOMPARE(Line.Hits[0].first, TZelkPreviewContent::LeadChars);
  }

  void doubleClickOpensTheLine() {
    const QString Path = Write(QStringLiteral("lines.txt"), "a\nb\nc phrase\n");
    TZelkPreviewPane Pane;
    Pane.resize(600, 300);
    Pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Pane));
    ShowAndWait(Pane, Path, QueryFor(QStringLiteral("phrase")));
    auto* Edit = Pane.findChild<QPlainTextEdit*>(QStringLiteral("Preview_Text"));
    int Block = 0;
    while (Pane.LineOfBlock(Block) != 3) QVERIFY(++Block < Edit->blockCount());
    QTextCursor Cursor(Edit->document()->findBlockByNumber(Block));
    QSignalSpy Activated(&Pane, &TZelkPreviewPane::LineActivated);
    // The double-click lands just right of the cursor position at the start of that block, so it
    // falls inside the block and not on its left edge.
    QTest::mouseDClick(Edit->viewport(), Qt::LeftButton, {}, Edit->cursorRect(Cursor).center() + QPoint(4, 0));
    QCOMPARE(Activated.count(), 1);
    QCOMPARE(Activated[0][0].toString(), Path);
    // The signal carries the path and the file line, which is 3 for 'c phrase'.
    QCOMPARE(Activated[0][1].toULongLong(), 3u);
  }

  void controllerFollowsTheCurrentItem() {
    const QString First = Write(QStringLiteral("first.txt"), "x\nthe phrase\n");
    const QString Second = Write(QStringLiteral("second.txt"), "phrase at the start\n");
    QWidget Window;
    auto* Layout = new QVBoxLayout(&Window);
    auto* List = new TZelkExplorerListView(&Window);
    Layout->addWidget(List);
    QMenu ViewMenu;
    // The controller takes the list, the menu that receives its toggle action, and a callback that
    // yields the query for each item. It moves the list into its own splitter, as the next check
    // shows.
    TZelkPreviewController Preview(
        List, &ViewMenu, [] { return QueryFor(QStringLiteral("phrase")); }, &Window);
    QCOMPARE(List->parentWidget(), static_cast<QWidget*>(Preview.Splitter()));
    QVERIFY(ViewMenu.actions().contains(Preview.ToggleAction()));
    QCOMPARE(Preview.ToggleAction()->shortcut(), QKeySequence(Qt::Key_F3));
    Window.resize(600, 500);
    Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Window));
    // The two items are added between BeginUpdate and EndUpdate, as one batch.
    List->BeginUpdate();
    List->AddResultItem(First);
    List->AddResultItem(Second);
    List->EndUpdate();

    // Hidden: nothing is read.
    QTableView* View = List->DetailsView();
    View->setCurrentIndex(View->model()->index(0, 0));
    QVERIFY(Preview.Pane()->Path().isEmpty());

    QSignalSpy Shown(Preview.Pane(), &TZelkPreviewPane::ContentShown);
    Preview.ToggleAction()->trigger();
    QVERIFY(Preview.Pane()->isVisible());
    QVERIFY(Shown.wait(5000));
    QVERIFY2(Preview.Pane()->PlainText().contains(QStringLiteral("2: the phrase")),
             qPrintable(Preview.Pane()->PlainText()));
    // Once the pane is visible, it follows the current row without another toggle, and QTRY polls
    // because the read finishes later.
    View->setCurrentIndex(View->model()->index(1, 0));
    QTRY_VERIFY(Preview.Pane()->PlainText().contains(QStringLiteral("1: phrase at the start")));

    // The state and the pane's height go to the settings and come back.
    TZelkAppModule Module(QStringLiteral("test"), skMemIniFile);
    Module.OpenStore(skMemIniFile, QString());
    Preview.Splitter()->setSizes({300, 150});
    // setSizes does not emit splitterMoved, so the signal is emitted by hand to let the controller
    // take up the new height.
    emit Preview.Splitter()->splitterMoved(300, 1);
    Preview.SaveSettings(Module);
    QVERIFY(Module.ReadBool(QStringLiteral("Preview"), QStringLiteral("Visible"), false));
    const int Height = Module.ReadInteger(QStringLiteral("Preview"), QStringLiteral("Splitter"), 0);
    // The stored height is compared with the splitter's actual size, which may differ from the 150
    // requested.
    QCOMPARE(Height, Preview.Splitter()->sizes().at(1));

    Preview.ToggleAction()->trigger();
    QVERIFY(!Preview.Pane()->isVisible());
    // Hiding the pane also clears its text.
    QVERIFY(Preview.Pane()->PlainText().isEmpty());
    // Loading the settings restores both visibility and the stored height.
    Preview.LoadSettings(Module);
    QVERIFY(Preview.Pane()->isVisible());
    QCOMPARE(Preview.Splitter()->sizes().at(1), Height);
  }

  void editorCommandsTakeTheLine_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("command");
    QTest::newRow("kate") << "org.kde.kate.desktop" << QStringList{"kate", "--line", "12", "/f.txt"};
    // The entry carries a trailing newline, and it must give the same result as a plain entry.
    QTest::newRow("gedit") << "org.gnome.gedit.desktop\n" << QStringList{"gedit", "+12", "/f.txt"};
    QTest::newRow("code") << "code.desktop" << QStringList{"code", "--goto", "/f.txt:12"};
    // vim gets no window of its own, so it runs through x-terminal-emulator -e.
    QTest::newRow("vim") << "vim.desktop" << QStringList{"x-terminal-emulator", "-e", "vim", "+12", "/f.txt"};
    // An entry the helper does not know yields an empty list.
    QTest::newRow("unknown") << "org.example.Notes.desktop" << QStringList{};
  }

  void editorCommandsTakeTheLine() {
    QFETCH(QString, entry);
    QFETCH(QStringList, command);
    QCOMPARE(ZelkEditorCommandAtLine(entry, QStringLiteral("/f.txt"), 12), command);
  }
};

QTEST_MAIN(TPreviewPaneTest)
#include "PreviewPaneTest.moc"

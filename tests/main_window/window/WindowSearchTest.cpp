// Searches through the window on a fixture tree: the status texts, the list,
// Stop, New search, and a size text that does not convert.

#include "WindowTestAccess.h"
#include "WindowTestEnv.h"
#include "WindowTestFiles.h"

#include "main_window/StatusProgress.h"
#include "main_window/ZelkSearchMain.h"
#include "main_window/results/ZelkExplorerListView.h"

#include "controls/ZelkWinPanel.h"
#include "search/ZelkFindFile.h"
#include "settings/GlobalFuncs.h"
#include "settings/SettingsKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <QEvent>

class WindowSearchTest : public QObject {
  Q_OBJECT

  QTemporaryDir Fixture;
  std::unique_ptr<TForm_SearchMain> Form;

  QString Root() const { return Fixture.path() + QStringLiteral("/"); }

  void WaitForIdle() {
    QTRY_VERIFY_WITH_TIMEOUT(!Form->FindFile()->Searching(), 10000);
    QTRY_VERIFY(Ui(Form).Btn_StartSearch->isEnabled());
  }

private slots:
  void initTestCase() {
    // 4 files named *note*, one of them holding the phrase; other files;
    // a hidden folder; a big file for the size group.
    WriteFile(Root() + "note1.txt", "hello world");
    WriteFile(Root() + "sub/note2.txt", "nothing here");
    WriteFile(Root() + "sub/deeper/Note3.md", "hello again");
    WriteFile(Root() + "其他/笔记note4.txt", "x");
    WriteFile(Root() + "other.txt", "hello");
    WriteFile(Root() + "sub/big.bin", QByteArray(300 * 1024, 'a'));
    WriteFile(Root() + ".hidden/note5.txt", "hello");
  }

  void init() {
    WindowTestEnv::ResetSettings();
    Form = std::make_unique<TForm_SearchMain>(WindowTestEnv::Services());
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    Ui(Form).Edit_Paths->setEditText(Root());
  }

  void cleanup() { Form.reset(); }

  void searchToTheEnd() {
    Ui(Form).Edit_Mask->setEditText(QStringLiteral("note"));
    QTest::mouseClick(Ui(Form).Btn_StartSearch, Qt::LeftButton);
    // Right after the start: buttons swapped, the tick text at once (the
    // worker may have found some files already).
    QVERIFY(!Ui(Form).Btn_StartSearch->isEnabled());
    QVERIFY(Ui(Form).Btn_StopSearch->isEnabled());
    QVERIFY(Ui(Form).Timer1->isActive());
    const QString Tick = Ui(Form).Status_Progress->PanelText(1);
    QVERIFY2(QRegularExpression(QStringLiteral("^找到 [0-5] 个对象，用时 0 秒$")).match(Tick).hasMatch(),
             qPrintable(Tick));
    WaitForIdle();

    QCOMPARE(Ui(Form).Status_Progress->PanelText(0), QStringLiteral("搜索完成."));
    const QString Finish = Ui(Form).Status_Progress->PanelText(1);
    const QRegularExpressionMatch Match = SummaryText.match(Finish);
    QVERIFY2(Match.hasMatch(), qPrintable(Finish));
    QCOMPARE(Match.captured(1).toInt(), 5);  // hidden folders are searched after Clear
    QCOMPARE(Ui(Form).Status_Progress->Hint(), Finish);
    QVERIFY(!Ui(Form).Timer1->isActive());
    QVERIFY(!Ui(Form).Btn_StopSearch->isEnabled());
    QTRY_COMPARE(Ui(Form).List_Files->Count(), 5);
    QStringList Paths;
    for (int Row = 0; Row < Ui(Form).List_Files->Count(); ++Row) Paths << Ui(Form).List_Files->PathAt(Row);
    QVERIFY(Paths.contains(Root() + QStringLiteral("其他/笔记note4.txt")));
    QVERIFY(Paths.contains(Root() + QStringLiteral("sub/deeper/Note3.md")));
    // Selecting shows the selection text; selecting nothing puts the
    // finish summary back.
    Ui(Form).List_Files->CurrentView()->selectAll();
    QTRY_COMPARE(Ui(Form).Status_Progress->PanelText(1), QStringLiteral("选定 5 个对象,在 5 个文件夹"));
    Ui(Form).List_Files->CurrentView()->clearSelection();
    QTRY_COMPARE(Ui(Form).Status_Progress->PanelText(1), Finish);
    // The texts went into the history lists.
    QCOMPARE(Ui(Form).Edit_Mask->itemText(0), QStringLiteral("note"));
    QCOMPARE(Ui(Form).Edit_Paths->itemText(0), Root());
    QCOMPARE(Ui(Form).Edit_Contains->count(), 0);  // empty field: no history
  }

  void contentAndOptionGroups() {
    Ui(Form).Panel_Options->SetPanelStatus(dtOpened);
    Ui(Form).Edit_Contains->setEditText(QStringLiteral("HELLO"));
    Ui(Form).Check_Advance->click();
    Ui(Form).Check_CaseSensitive->setChecked(false);
    Ui(Form).Btn_StartSearch->click();
    WaitForIdle();
    // note1.txt, Note3.md, other.txt, .hidden/note5.txt hold "hello".
    QCOMPARE(SummaryText.match(Ui(Form).Status_Progress->PanelText(1)).captured(1).toInt(), 4);

    Ui(Form).Check_CaseSensitive->setChecked(true);
    Ui(Form).Btn_StartSearch->click();
    WaitForIdle();
    QCOMPARE(SummaryText.match(Ui(Form).Status_Progress->PanelText(1)).captured(1).toInt(), 0);

    Ui(Form).Edit_Contains->setEditText(QString());
    Ui(Form).Check_FileSize->click();
    Ui(Form).Edit_FileSize->setText(QStringLiteral("200"));
    Ui(Form).Btn_StartSearch->click();
    WaitForIdle();
    QCOMPARE(SummaryText.match(Ui(Form).Status_Progress->PanelText(1)).captured(1).toInt(), 1);  // big.bin
  }

  void stopKeepsButtonsUntilTheFinish() {
    Ui(Form).Btn_StartSearch->click();
    Form->StopSearch();
    QVERIFY(!Ui(Form).Timer1->isActive());
    QVERIFY(!Ui(Form).Btn_StartSearch->isEnabled());  // until the finish arrives
    QVERIFY(Ui(Form).Btn_StopSearch->isEnabled());
    WaitForIdle();
    QCOMPARE(Ui(Form).Status_Progress->PanelText(0), QStringLiteral("搜索已停止."));
    const QRegularExpressionMatch Match = SummaryText.match(Ui(Form).Status_Progress->PanelText(1));
    QVERIFY(Match.hasMatch());
    QCOMPARE(Match.captured(1).toInt(), int(Form->MatchCount()));
  }

  void escapeStopsAndEnterStarts() {
    Ui(Form).Edit_Mask->setFocus();
    QTest::keyClick(Ui(Form).Edit_Mask, Qt::Key_Return);
    QVERIFY(!Ui(Form).Btn_StartSearch->isEnabled());
    QTest::keyClick(Ui(Form).Edit_Mask, Qt::Key_Escape);
    QVERIFY(!Ui(Form).Timer1->isActive());
    WaitForIdle();
    QCOMPARE(Ui(Form).Status_Progress->PanelText(0), QStringLiteral("搜索已停止."));
  }

  void newSearchDuringASearch() {
    Ui(Form).Edit_Mask->setEditText(QStringLiteral("note"));
    Ui(Form).Edit_Contains->setEditText(QStringLiteral("x"));
    Ui(Form).Btn_StartSearch->click();
    Ui(Form).MenuItem_NewSearch->trigger();
    QVERIFY(Ui(Form).Edit_Mask->currentText().isEmpty());
    QVERIFY(Ui(Form).Edit_Contains->currentText().isEmpty());
    // The folder field offers the latest folder of the history.
    QCOMPARE(Ui(Form).Edit_Paths->currentText(), Root());
    QVERIFY(!Ui(Form).Timer1->isActive());
    WaitForIdle();
    // The dropped search reports nothing: an empty list, no old count.
    QCOMPARE(Ui(Form).List_Files->Count(), 0);
    QCOMPARE(Form->MatchCount(), 0);
    QCOMPARE(Ui(Form).Status_Progress->PanelText(0), QString());
    QCOMPARE(Ui(Form).Status_Progress->PanelText(1), QString());
    QVERIFY(Ui(Form).Btn_StartSearch->isEnabled());
  }

  void newSearchAfterASearch() {
    Ui(Form).Edit_Mask->setEditText(QStringLiteral("note"));
    Ui(Form).Btn_StartSearch->click();
    WaitForIdle();
    QTRY_COMPARE(Ui(Form).List_Files->Count(), 5);
    QTest::keyClick(Form.get(), Qt::Key_N, Qt::ControlModifier);
    // A new search starts empty: no rows, no old count.
    QCOMPARE(Ui(Form).List_Files->Count(), 0);
    QVERIFY(Ui(Form).Edit_Mask->currentText().isEmpty());
    QCOMPARE(Ui(Form).Status_Progress->PanelText(0), QString());
    QCOMPARE(Ui(Form).Status_Progress->PanelText(1), QString());
    QCOMPARE(Form->MatchCount(), 0);
    QVERIFY(Ui(Form).Btn_StartSearch->isEnabled());
  }

  void closingDuringASearchEndsIt() {
    Ui(Form).Edit_Paths->setEditText(QStringLiteral("/"));
    Ui(Form).Btn_StartSearch->click();
    QVERIFY(Form->FindFile()->Searching());
    Form.reset();  // frees the component, which stops the search and its worker
    QVERIFY(WindowTestEnv::Settings()->ReadString(SettingsKeys::WindowState, QString()) == QStringLiteral("0"));
  }

  void sizeTextThatDoesNotConvertRefusesTheStart_data() {
    QTest::addColumn<QString>("Text");
    QTest::newRow("empty") << QString();
    QTest::newRow("too large") << QStringLiteral("99999999999");
    QTest::newRow("pasted letters") << QStringLiteral("12ab");
  }

  void sizeTextThatDoesNotConvertRefusesTheStart() {
    QFETCH(QString, Text);
    Ui(Form).Check_FileSize->click();
    Ui(Form).Edit_FileSize->setText(Text);
    Ui(Form).Btn_StartSearch->click();
    QVERIFY(Ui(Form).Btn_StartSearch->isEnabled());
    QVERIFY(!Ui(Form).Btn_StopSearch->isEnabled());
    QVERIFY(!Ui(Form).Timer1->isActive());
    QVERIFY(!Form->FindFile()->Searching());
    QVERIFY(Ui(Form).Status_Progress->PanelText(0).contains(QStringLiteral("文件大小无效")));
    QVERIFY(!Ui(Form).Edit_FileSize->styleSheet().isEmpty());
    QCOMPARE(Ui(Form).Panel_Options->PanelStatus(), dtOpened);  // the field can be seen
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // Corrected, the mark goes and the search runs.
    Ui(Form).Edit_FileSize->setText(QStringLiteral("0"));
    QVERIFY(Ui(Form).Edit_FileSize->styleSheet().isEmpty());
    Ui(Form).Btn_StartSearch->click();
    WaitForIdle();
    QCOMPARE(Ui(Form).Status_Progress->PanelText(0), QStringLiteral("搜索完成."));
  }

  void lateFolderMessageKeepsTheFinishedState() {
    Ui(Form).Edit_Mask->setEditText(QStringLiteral("nothing-matches-this"));
    Ui(Form).Btn_StartSearch->click();
    QCOMPARE(Ui(Form).Status_Progress->PanelText(1), QStringLiteral("找到 0 个对象，用时 0 秒"));
    WaitForIdle();
    // A folder message handled after the end does not bring back
    // "正在搜索": the status keeps saying how the search ended.
    QEvent FolderMessage(static_cast<QEvent::Type>(QEvent::User + TSearchController::WM_SEARCHFOLDER));
    QCoreApplication::sendEvent(Ui(Form).Controller, &FolderMessage);
    QCOMPARE(Ui(Form).Status_Progress->PanelText(0), QStringLiteral("搜索完成."));
  }
};

ZELK_WINDOW_TEST_MAIN(WindowSearchTest)
#include "WindowSearchTest.moc"

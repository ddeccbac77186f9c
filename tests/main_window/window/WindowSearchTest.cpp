// Searches through the window on a fixture tree: the status texts, the list,
// Stop, New search, and a size text that does not convert.

#include "WindowTestEnv.h"

#include "StatusProgress.h"
#include "ZelkSearchMain.h"
#include "results/ZelkExplorerListView.h"

#include "controls/ZelkWinPanel.h"
#include "search/ZelkFindFile.h"
#include "settings/GlobalFuncs.h"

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

namespace {

void WriteFile(const QString& Path, const QByteArray& Content)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(Content);
}

const QRegularExpression FinishText(QStringLiteral("^找到 (\\d+) 个文件,用时 (\\d+) 秒$"));

} // namespace

class WindowSearchTest : public QObject
{
    Q_OBJECT

    QTemporaryDir Fixture;
    std::unique_ptr<TForm_SearchMain> Form;

    QString Root() const { return Fixture.path() + QStringLiteral("/"); }

    void WaitForIdle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!Form->FindFile()->Searching(), 10000);
        QTRY_VERIFY(Form->Btn_StartSearch->isEnabled());
    }

private slots:
    void initTestCase()
    {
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

    void init()
    {
        WindowTestEnv::ResetSettings();
        Form = std::make_unique<TForm_SearchMain>();
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        Form->Edit_Paths->setEditText(Root());
    }

    void cleanup() { Form.reset(); }

    void searchToTheEnd()
    {
        Form->Edit_Mask->setEditText(QStringLiteral("note"));
        QTest::mouseClick(Form->Btn_StartSearch, Qt::LeftButton);
        // Right after the start: buttons swapped, the tick text at once (the
        // worker may have found some files already).
        QVERIFY(!Form->Btn_StartSearch->isEnabled());
        QVERIFY(Form->Btn_StopSearch->isEnabled());
        QVERIFY(Form->Timer1->isActive());
        const QString Tick = Form->Status_Progress->PanelText(1);
        QVERIFY2(QRegularExpression(QStringLiteral("^找到[0-5]个文件,用时0秒\\.$")).match(Tick).hasMatch(), qPrintable(Tick));
        WaitForIdle();

        QCOMPARE(Form->Status_Progress->PanelText(0), QStringLiteral("搜索完成."));
        const QString Finish = Form->Status_Progress->PanelText(1);
        const QRegularExpressionMatch Match = FinishText.match(Finish);
        QVERIFY2(Match.hasMatch(), qPrintable(Finish));
        QCOMPARE(Match.captured(1).toInt(), 5); // hidden folders are searched after Clear
        QCOMPARE(Form->Status_Progress->Hint(), Finish);
        QVERIFY(!Form->Timer1->isActive());
        QVERIFY(!Form->Btn_StopSearch->isEnabled());
        QTRY_COMPARE(Form->List_Files->Count(), 5);
        QStringList Paths;
        for (int Row = 0; Row < Form->List_Files->Count(); ++Row)
            Paths << Form->List_Files->PathAt(Row);
        QVERIFY(Paths.contains(Root() + QStringLiteral("其他/笔记note4.txt")));
        QVERIFY(Paths.contains(Root() + QStringLiteral("sub/deeper/Note3.md")));
        // Selecting shows the selection text; selecting nothing puts the
        // finish summary back.
        Form->List_Files->CurrentView()->selectAll();
        QTRY_COMPARE(Form->Status_Progress->PanelText(1), QStringLiteral("选定 5 个对象,在 5 个文件夹"));
        Form->List_Files->CurrentView()->clearSelection();
        QTRY_COMPARE(Form->Status_Progress->PanelText(1), Finish);
        // The texts went into the history lists.
        QCOMPARE(Form->Edit_Mask->itemText(0), QStringLiteral("note"));
        QCOMPARE(Form->Edit_Paths->itemText(0), Root());
        QCOMPARE(Form->Edit_Contains->count(), 0); // empty field: no history
    }

    void contentAndOptionGroups()
    {
        Form->Panel_Options->SetPanelStatus(dtOpened);
        Form->Edit_Contains->setEditText(QStringLiteral("HELLO"));
        Form->Check_Advance->click();
        Form->Check_CaseSensitive->setChecked(false);
        Form->Btn_StartSearch->click();
        WaitForIdle();
        // note1.txt, Note3.md, other.txt, .hidden/note5.txt hold "hello".
        QCOMPARE(FinishText.match(Form->Status_Progress->PanelText(1)).captured(1).toInt(), 4);

        Form->Check_CaseSensitive->setChecked(true);
        Form->Btn_StartSearch->click();
        WaitForIdle();
        QCOMPARE(FinishText.match(Form->Status_Progress->PanelText(1)).captured(1).toInt(), 0);

        Form->Edit_Contains->setEditText(QString());
        Form->Check_FileSize->click();
        Form->Edit_FileSize->setText(QStringLiteral("200"));
        Form->Btn_StartSearch->click();
        WaitForIdle();
        QCOMPARE(FinishText.match(Form->Status_Progress->PanelText(1)).captured(1).toInt(), 1); // big.bin
    }

    void stopKeepsButtonsUntilTheFinish()
    {
        Form->Btn_StartSearch->click();
        Form->StopSearch();
        QVERIFY(!Form->Timer1->isActive());
        QVERIFY(!Form->Btn_StartSearch->isEnabled()); // until the finish arrives
        QVERIFY(Form->Btn_StopSearch->isEnabled());
        WaitForIdle();
        QCOMPARE(Form->Status_Progress->PanelText(0), QStringLiteral("搜索已停止."));
        const QRegularExpressionMatch Match = FinishText.match(Form->Status_Progress->PanelText(1));
        QVERIFY(Match.hasMatch());
        QCOMPARE(Match.captured(1).toInt(), int(Form->MatchCount()));
    }

    void escapeStopsAndEnterStarts()
    {
        Form->Edit_Mask->setFocus();
        QTest::keyClick(Form->Edit_Mask, Qt::Key_Return);
        QVERIFY(!Form->Btn_StartSearch->isEnabled());
        QTest::keyClick(Form->Edit_Mask, Qt::Key_Escape);
        QVERIFY(!Form->Timer1->isActive());
        WaitForIdle();
        QCOMPARE(Form->Status_Progress->PanelText(0), QStringLiteral("搜索已停止."));
    }

    void newSearchDuringASearch()
    {
        Form->Edit_Mask->setEditText(QStringLiteral("note"));
        Form->Edit_Contains->setEditText(QStringLiteral("x"));
        Form->Btn_StartSearch->click();
        Form->MenuItem_NewSearch->trigger();
        QVERIFY(Form->Edit_Mask->currentText().isEmpty());
        QVERIFY(Form->Edit_Contains->currentText().isEmpty());
        QVERIFY(Form->Edit_Paths->currentText().isEmpty());
        QVERIFY(!Form->Timer1->isActive());
        WaitForIdle();
        // The dropped search reports nothing: an empty list, no old count.
        QCOMPARE(Form->List_Files->Count(), 0);
        QCOMPARE(Form->MatchCount(), 0);
        QCOMPARE(Form->Status_Progress->PanelText(0), QString());
        QCOMPARE(Form->Status_Progress->PanelText(1), QString());
        QVERIFY(Form->Btn_StartSearch->isEnabled());
    }

    void newSearchAfterASearch()
    {
        Form->Edit_Mask->setEditText(QStringLiteral("note"));
        Form->Btn_StartSearch->click();
        WaitForIdle();
        QTRY_COMPARE(Form->List_Files->Count(), 5);
        QTest::keyClick(Form.get(), Qt::Key_N, Qt::ControlModifier);
        // A new search starts empty: no rows, no old count.
        QCOMPARE(Form->List_Files->Count(), 0);
        QVERIFY(Form->Edit_Mask->currentText().isEmpty());
        QCOMPARE(Form->Status_Progress->PanelText(0), QString());
        QCOMPARE(Form->Status_Progress->PanelText(1), QString());
        QCOMPARE(Form->MatchCount(), 0);
        QVERIFY(Form->Btn_StartSearch->isEnabled());
    }

    void closingDuringASearchEndsIt()
    {
        Form->Edit_Paths->setEditText(QStringLiteral("/"));
        Form->Btn_StartSearch->click();
        QVERIFY(Form->FindFile()->Searching());
        Form.reset(); // frees the component, which stops the search and its worker
        QVERIFY(AppSettings->FindModule(QStringLiteral("General"))
                    ->ReadString(QStringLiteral("Window"), QStringLiteral("State"), QString()) == QStringLiteral("0"));
    }

    void sizeTextThatDoesNotConvertRefusesTheStart_data()
    {
        QTest::addColumn<QString>("Text");
        QTest::newRow("empty") << QString();
        QTest::newRow("too large") << QStringLiteral("99999999999");
        QTest::newRow("pasted letters") << QStringLiteral("12ab");
    }

    void sizeTextThatDoesNotConvertRefusesTheStart()
    {
        QFETCH(QString, Text);
        Form->Check_FileSize->click();
        Form->Edit_FileSize->setText(Text);
        Form->Btn_StartSearch->click();
        QVERIFY(Form->Btn_StartSearch->isEnabled());
        QVERIFY(!Form->Btn_StopSearch->isEnabled());
        QVERIFY(!Form->Timer1->isActive());
        QVERIFY(!Form->FindFile()->Searching());
        QVERIFY(Form->Status_Progress->PanelText(0).contains(QStringLiteral("文件大小无效")));
        QVERIFY(!Form->Edit_FileSize->styleSheet().isEmpty());
        QCOMPARE(Form->Panel_Options->PanelStatus(), dtOpened); // the field can be seen
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // Corrected, the mark goes and the search runs.
        Form->Edit_FileSize->setText(QStringLiteral("0"));
        QVERIFY(Form->Edit_FileSize->styleSheet().isEmpty());
        Form->Btn_StartSearch->click();
        WaitForIdle();
        QCOMPARE(Form->Status_Progress->PanelText(0), QStringLiteral("搜索完成."));
    }

    void lateFolderMessageKeepsTheFinishedState()
    {
        Form->Edit_Mask->setEditText(QStringLiteral("nothing-matches-this"));
        Form->Btn_StartSearch->click();
        QCOMPARE(Form->Status_Progress->PanelText(1), QStringLiteral("找到0个文件,用时0秒."));
        WaitForIdle();
        // A folder message handled after the end does not bring back
        // "正在搜索": the status keeps saying how the search ended.
        QEvent FolderMessage(static_cast<QEvent::Type>(QEvent::User + TForm_SearchMain::WM_SEARCHFOLDER));
        QCoreApplication::sendEvent(Form.get(), &FolderMessage);
        QCOMPARE(Form->Status_Progress->PanelText(0), QStringLiteral("搜索完成."));
    }
};

ZELK_WINDOW_TEST_MAIN(WindowSearchTest)
#include "WindowSearchTest.moc"

// 保存搜索 and 打开搜索 through the window, offscreen: the menu items and their
// shortcuts are wired, a search saved with every option and its results
// opens again with the fields filled and vanished files dropped, the choice
// to save only the selection, and a corrupt file changes nothing.

#include "WindowTestAccess.h"
#include "WindowTestEnv.h"
#include "WindowTestFiles.h"

#include "main_window/SaveSearchCommands.h"
#include "main_window/StatusProgress.h"
#include "main_window/ZelkSearchMain.h"
#include "main_window/results/ZelkExplorerListView.h"

#include "search/ZelkFindFile.h"
#include "settings/GlobalFuncs.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

class SaveSearchTest : public QObject {
  Q_OBJECT

  QTemporaryDir Fixture;
  // Created in init and destroyed in cleanup, so each test gets a fresh window over reset
  // settings.
  std::unique_ptr<TForm_SearchMain> Form;
  // What the fake dialogs were asked and answer.
  QString SaveAnswer, SaveFilterAnswer, OpenAnswer, AskedFolder;
  // ChoiceAnswer is what the selection prompt returns: 1 saves only the selected rows, 0 saves
  // every row, and -1 cancels.
  int SaveAsked = 0, OpenAsked = 0, ChoiceAnswer = 0, ChoiceAsked = 0;
  QStringList Errors;

  // Results are added with this folder, so PathAt returns Root() followed by the name.
  QString Root() const { return Fixture.path() + QStringLiteral("/"); }
  TSaveSearchCommands* Commands() const { return Ui(Form).SaveSearchCommands; }

  // Swaps every dialog for a lambda so the tests run offscreen without modal windows; each lambda
  // counts the call, records the folder, and returns the answer the test set.
  void InstallFakeDialogs() {
    TSaveSearchDialogs Dialogs;
    Dialogs.SaveFileName = [this](QWidget*, const QString&, const QString& Folder, const QString& Filters,
                                  QString* Filter) {
      ++SaveAsked;
      AskedFolder = Folder;
      // The lambda wrapper is needed because QCOMPARE returns on failure and this lambda must
      // return a QString. The filter order is search file, CSV, then text.
      [&] { QCOMPARE(Filters, QStringLiteral("搜索文件 (*.zelksearch);;CSV (*.csv);;文本 (*.txt)")); }();
      // The filter is written only when a test chose one. Otherwise the commands' own choice
      // stands, and a name without a suffix gets .zelksearch.
      if (!SaveFilterAnswer.isEmpty()) *Filter = SaveFilterAnswer;
      // An empty answer stands for a cancelled dialog.
      return SaveAnswer;
    };
    Dialogs.OpenFileName = [this](QWidget*, const QString&, const QString& Folder, const QString&) {
      ++OpenAsked;
      AskedFolder = Folder;
      return OpenAnswer;
    };
    Dialogs.SelectionChoice = [this](QWidget*, int) {
      ++ChoiceAsked;
      return ChoiceAnswer;
    };
    // Errors are collected instead of shown; most tests require the list to stay empty.
    Dialogs.ShowError = [this](QWidget*, const QString& Text) { Errors.append(Text); };
    Commands()->SetDialogs(std::move(Dialogs));
  }

  // Puts rows in the list directly, without a search, all in Root(), and waits until every row is
  // counted.
  void ShowResults(const QStringList& Names) {
    TZelkResultBatch Batch;
    for (const QString& Name : Names) Batch.append({Root(), Name});
    Ui(Form).List_Files->AddResultItems(Batch);
    QTRY_COMPARE(Ui(Form).List_Files->Count(), int(Names.size()));
  }

  bool Save() {
    // The spy exists before the call, so a SaveFinished emitted during SaveSearch itself is still
    // recorded.
    QSignalSpy Finished(Commands(), &TSaveSearchCommands::SaveFinished);
    Commands()->SaveSearch();
    // True only when SaveFinished arrives within 10 s with an empty first argument.
    return Finished.wait(10000) && Finished.first().first().toString().isEmpty();
  }

private slots:
  void initTestCase() {
    // Each file holds the 4 bytes "data". The name b,c.txt has a comma that the CSV must quote,
    // and gone.txt is deleted before a reopen.
    for (const char* Name : {"a.txt", "b,c.txt", "报告.txt", "gone.txt"})
      WriteFile(Root() + QString::fromUtf8(Name), "data");
  }

  void init() {
    WindowTestEnv::ResetSettings();
    Form = std::make_unique<TForm_SearchMain>(WindowTestEnv::Services());
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    InstallFakeDialogs();
    // Counters and answers are reset per test, after the dialogs are installed.
    SaveAsked = OpenAsked = ChoiceAsked = 0;
    ChoiceAnswer = 0;
    SaveAnswer = OpenAnswer = SaveFilterAnswer = QString();
    Errors.clear();
  }

  void cleanup() { Form.reset(); }

  void menuItemsAndShortcutsAreWired() {
    QAction* Open = Form->findChild<QAction*>(QStringLiteral("MenuItem_OpenSearch"));
    QVERIFY(Open);
    QCOMPARE(Open->text(), QStringLiteral("打开搜索(&O)..."));
    QCOMPARE(Open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QVERIFY(Ui(Form).MenuItem_File->actions().contains(Open));
    QCOMPARE(Ui(Form).MenuItem_SaveSearch->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));

    // Each item opens its dialog; an empty answer (cancelled) writes nothing.
    Ui(Form).MenuItem_SaveSearch->trigger();
    // SaveAnswer is empty, so this counts as cancelled and nothing is written.
    QCOMPARE(SaveAsked, 1);
    Ui(Form).MenuItem_Save->trigger();
    // Both save items lead to the same dialog, so the count reaches 2.
    QCOMPARE(SaveAsked, 2);
    Open->trigger();
    QCOMPARE(OpenAsked, 1);
    // With no folder remembered, the dialog starts in the home folder.
    QCOMPARE(AskedFolder, QDir::homePath());  // nothing remembered yet

    // Ctrl+S and Ctrl+O reach the commands through the window.
    Form->activateWindow();
    // Shortcuts reach the actions only when the window is active, so the key clicks wait for that.
    QVERIFY(QTest::qWaitForWindowActive(Form.get()));
    QTest::keyClick(Form.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(SaveAsked, 3);
    QTest::keyClick(Form.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(OpenAsked, 2);
    QVERIFY(Errors.isEmpty());
  }

  void savedSearchOpensAgainWithEveryFieldAndTheLiveResults() {
    Ui(Form).Edit_Mask->setEditText(QStringLiteral("报告*"));
    Ui(Form).Edit_Contains->setEditText(QStringLiteral("年度, \"总结\""));
    Ui(Form).Edit_Paths->setEditText(Root());
    Ui(Form).Check_IncludeSubFolders->setChecked(false);
    Ui(Form).Check_AccurateMatch->setChecked(true);
    // click() goes through the check box as a user would, unlike setChecked.
    Ui(Form).Check_FileSize->click();
    Ui(Form).Combox_SizeType->setCurrentIndex(1);
    Ui(Form).Edit_FileSize->setText(QStringLiteral("123"));
    Ui(Form).Check_Time->click();
    Ui(Form).Combox_TimeType->setCurrentIndex(2);
    // 29 February checks that a leap-day time survives the save.
    Ui(Form).DateTime_Begin->setDateTime(QDateTime(QDate(2020, 2, 29), QTime(1, 2, 3)));
    Ui(Form).DateTime_End->setDateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)));
    Ui(Form).Check_Properties->click();
    // Archive and Hidden are set, and System is left as it is; it must come back Grayed.
    Ui(Form).Check_Prop_Archive->setCheckState(Qt::Checked);
    Ui(Form).Check_Prop_Hidden->setCheckState(Qt::Unchecked);
    Ui(Form).Check_Advance->click();
    Ui(Form).Check_WholeWord->setChecked(true);
    // The fields as the window reads them, compared after the reopen.
    const TSearchFields Saved = Form->ReadSearchFields();
    ShowResults(
        {QStringLiteral("a.txt"), QStringLiteral("b,c.txt"), QStringLiteral("报告.txt"), QStringLiteral("gone.txt")});

    // No suffix typed: the chosen filter's is added.
    SaveAnswer = Root() + QStringLiteral("saved/我的搜索");
    QDir().mkpath(Root() + QStringLiteral("saved"));
    QVERIFY(Save());
    const QString File = SaveAnswer + QStringLiteral(".zelksearch");
    QVERIFY(QFile::exists(File));
    QVERIFY(Ui(Form).Status_Progress->PanelText(0).contains(QStringLiteral("已保存")));

    // Everything back to the defaults; one result vanishes.
    Ui(Form).MenuItem_NewSearch->trigger();  // 开始新的搜索
    Ui(Form).Check_FileSize->click();
    Ui(Form).Check_Time->click();
    Ui(Form).Check_Properties->click();
    Ui(Form).Check_Advance->click();
    Ui(Form).Check_IncludeSubFolders->setChecked(true);
    Ui(Form).Check_AccurateMatch->setChecked(false);
    // Four rows were saved; with this file gone, three come back.
    QVERIFY(QFile::remove(Root() + QStringLiteral("gone.txt")));

    OpenAnswer = File;
    QSignalSpy Opened(Commands(), &TSaveSearchCommands::OpenFinished);
    Form->findChild<QAction*>(QStringLiteral("MenuItem_OpenSearch"))->trigger();
    QVERIFY(Opened.wait(10000));
    QCOMPARE(Opened.first().first().toString(), QString());
    // The open dialog starts in the folder of the last save.
    QCOMPARE(AskedFolder, Root() + QStringLiteral("saved"));  // remembered from the save

    const TSearchFields Read = Form->ReadSearchFields();
    QCOMPARE(Read.Mask, Saved.Mask);
    QCOMPARE(Read.Phrase, Saved.Phrase);
    QCOMPARE(Read.Location, Saved.Location);
    QCOMPARE(Read.Subfolders, false);
    QCOMPARE(Read.Accurate, true);
    QCOMPARE(Read.SizeOn, true);
    QCOMPARE(Read.SizeType, 1);
    QCOMPARE(Read.SizeKilobytes, qint64(123));
    QCOMPARE(Read.TimeOn, true);
    QCOMPARE(Read.TimeType, 2);
    QVERIFY(Read.TimeBegin == Saved.TimeBegin);
    QVERIFY(Read.TimeEnd == Saved.TimeEnd);
    QCOMPARE(Read.AttributesOn, true);
    QCOMPARE(Read.Archive, TTriState::Checked);
    QCOMPARE(Read.Hidden, TTriState::Unchecked);
    QCOMPARE(Read.System, TTriState::Grayed);
    QCOMPARE(Read.AdvanceOn, true);
    QCOMPARE(Read.CaseSensitive, false);
    QCOMPARE(Read.WholeWord, true);
    // Unfolded as after a click on the group boxes.
    QVERIFY(Ui(Form).Combox_TimeType->isEnabled());

    // QTRY waits because the restored rows may be listed after OpenFinished.
    QTRY_COMPARE(Ui(Form).List_Files->Count(), 3);
    QStringList Paths;
    for (int Row = 0; Row < Ui(Form).List_Files->Count(); ++Row) Paths << Ui(Form).List_Files->PathAt(Row);
    QCOMPARE(Paths, QStringList({Root() + QStringLiteral("a.txt"), Root() + QStringLiteral("b,c.txt"),
                                 Root() + QStringLiteral("报告.txt")}));
    QVERIFY2(Ui(Form).Status_Progress->PanelText(0).contains(QStringLiteral("保存于")),
             qPrintable(Ui(Form).Status_Progress->PanelText(0)));
    // The count is of what is listed: the file that has gone is not counted.
    QTRY_VERIFY2(Ui(Form).Status_Progress->PanelText(1).startsWith(QStringLiteral("找到 3 个对象，保存于 ")),
                 qPrintable(Ui(Form).Status_Progress->PanelText(1)));
    QCOMPARE(Ui(Form).Status_Progress->Hint(), Ui(Form).Status_Progress->PanelText(1));
    QVERIFY(Errors.isEmpty());
  }

  void onlyTheSelectionWhenAsked() {
    ShowResults({QStringLiteral("a.txt"), QStringLiteral("b,c.txt"), QStringLiteral("报告.txt")});
    QItemSelectionModel* Selection = Ui(Form).List_Files->DetailsView()->selectionModel();
    const QAbstractItemModel* Model = Ui(Form).List_Files->DetailsView()->model();
    // Rows 0 and 2 are selected, which are a.txt and 报告.txt.
    Selection->select(Model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Selection->select(Model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    SaveAnswer = Root() + QStringLiteral("selected.txt");
    ChoiceAnswer = 1;
    QVERIFY(Save());
    QCOMPARE(ChoiceAsked, 1);
    // The text format is one full path per line, ending in \n, in list order, with the unselected
    // b,c.txt left out.
    QCOMPARE(ReadFileBytes(SaveAnswer),
             (Root() + QStringLiteral("a.txt\n") + Root() + QStringLiteral("报告.txt\n")).toUtf8());

    // Every row when the user says so; CSV chosen by its filter.
    SaveAnswer = Root() + QStringLiteral("all");
    SaveFilterAnswer = QStringLiteral("CSV (*.csv)");
    ChoiceAnswer = 0;
    QVERIFY(Save());
    const QByteArray Csv = ReadFileBytes(SaveAnswer + QStringLiteral(".csv"));
    // The columns the list shows, in its order.
    QVERIFY2(Csv.startsWith("\xEF\xBB\xBF名称,大小,类型,修改日期,位置\r\n"), Csv.left(80).constData());
    // Four CRLFs: the header plus three rows, since choice 0 saves every row.
    QCOMPARE(Csv.count("\r\n"), 4);
    // The name is quoted because of its comma, and 4 is the size of "data" in bytes.
    QVERIFY(Csv.contains("\"b,c.txt\",4,"));

    // Cancelling the choice saves nothing and asks for no file.
    ChoiceAnswer = -1;
    const int Asked = SaveAsked;
    Commands()->SaveSearch();
    QCOMPARE(SaveAsked, Asked);
  }

  void openingDuringASearchStopsItAndShowsOnlyTheSaved() {
    Ui(Form).Edit_Paths->setEditText(Root());
    ShowResults({QStringLiteral("a.txt"), QStringLiteral("b,c.txt")});
    SaveAnswer = Root() + QStringLiteral("during.zelksearch");
    QVERIFY(Save());

    // A search of the whole file system, still running when the file is read.
    Ui(Form).MenuItem_NewSearch->trigger();
    Ui(Form).Edit_Paths->setEditText(QStringLiteral("/"));
    QSignalSpy Ended(Ui(Form).Controller, &TSearchController::Finished);
    Ui(Form).Btn_StartSearch->click();
    QVERIFY(Form->FindFile()->Searching());
    OpenAnswer = SaveAnswer;
    QSignalSpy Opened(Commands(), &TSaveSearchCommands::OpenFinished);
    Form->findChild<QAction*>(QStringLiteral("MenuItem_OpenSearch"))->trigger();
    QVERIFY(Opened.wait(10000));
    QCOMPARE(Opened.first().first().toString(), QString());

    // The open stopped the search, the window handled its end, and none of
    // its matches joined the opened results.
    QCOMPARE(Ended.count(), 1);
    QVERIFY2(Ended.first().first().toString().startsWith(QStringLiteral("搜索已停止")),
             qPrintable(Ended.first().first().toString()));
    QVERIFY(!Form->FindFile()->Searching());
    QVERIFY(Ui(Form).Btn_StartSearch->isEnabled());
    // The location comes from the file, not from the stopped search.
    QCOMPARE(Ui(Form).Edit_Paths->currentText(), Root());
    QCOMPARE(Ui(Form).List_Files->Count(), 2);
    QCOMPARE(Form->MatchCount(), 2);
    QVERIFY2(Ui(Form).Status_Progress->PanelText(0).contains(QStringLiteral("保存于")),
             qPrintable(Ui(Form).Status_Progress->PanelText(0)));
    // With Timer1 stopped, no late batch from the stopped search can join the list.
    QVERIFY(!Ui(Form).Timer1->isActive());  // no batch of matches can follow
  }

  void aCorruptFileChangesNothing() {
    Ui(Form).Edit_Mask->setEditText(QStringLiteral("keep"));
    ShowResults({QStringLiteral("a.txt")});
    const QString Bad = Root() + QStringLiteral("bad.zelksearch");
    // Format=9 makes the file a newer format, so the error mentions a newer version.
    WriteFile(Bad, "[ZelkSearch]\nFormat=9\n");
    QSignalSpy Opened(Commands(), &TSaveSearchCommands::OpenFinished);
    Commands()->OpenFile(Bad);
    QVERIFY(Opened.wait(10000));
    QVERIFY(!Opened.first().first().toString().isEmpty());
    QCOMPARE(Errors.size(), 1);
    QVERIFY2(Errors.first().contains(QStringLiteral("较新版本")), qPrintable(Errors.first()));
    // The mask and the single row are untouched after the failed open.
    QCOMPARE(Ui(Form).Edit_Mask->currentText(), QStringLiteral("keep"));
    QCOMPARE(Ui(Form).List_Files->Count(), 1);
  }
};

ZELK_WINDOW_TEST_MAIN(SaveSearchTest)
#include "SaveSearchTest.moc"

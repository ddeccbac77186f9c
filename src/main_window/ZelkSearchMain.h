#pragma once
// TForm_SearchMain, the program's main window: the left column of collapsible
// panels with the input fields, the option groups and the settings boxes, the
// results list on the right, the status bar with the ad link, the main menu
// and the list's popup menu. The search itself runs in TSearchController
// (SearchController.h); the window checks and reads the fields, starts and
// stops it, and shows the batches and status texts it hands over.
//
// The controls and the handlers of their signals are private. Every control's
// object name is its member name; tests reach them through TTestAccess
// (defined by the tests) or by name.
// The window is split by concern over
//   SearchMainForm.cpp    controls, layout and the creation/show/destroy steps
//   SearchMainLayout.cpp  folding option groups, column resizing, settings boxes
//   MainMenus.cpp         main menu, popup menu and their handlers
//   SearchHandlers.cpp    StartSearch, StopSearch, field checks, status texts
//   WindowSettings.cpp    LoadSettings, SaveSettings, history lists
//   WindowLayoutSettings.cpp  the remembered layout and option states
//   IndexControls.cpp     the name index: the 索引 group, the first start's offer

#include "SearchFieldControls.h"
#include "WindowServices.h"
#include "resultdata/SearchFields.h"
#include "preview/ZelkPreviewContent.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QScrollArea;
class QShortcut;
class QSplitter;
class QTimer;
class QVBoxLayout;

class TClickableImage;
class TStatusProgress;
class TUpDownControl;
class TZelkExplorerListView;
class TZelkLinkLabel;
class TZelkWinPanel;
class TZelkAdMgr;
class TSaveSearchCommands;
class TSearchController;
class TTntPanel;
class TZelkPreviewController;
class TIndexService;
struct TIndexSnapshot;

namespace zelk {
class TZelkFindFile;
namespace saved {
struct TSavedSearch;
}
}  // namespace zelk

class TForm_SearchMain : public QMainWindow {
  Q_OBJECT
public:
  static inline const QString ApplicationTitle = QStringLiteral("ZelkZarvo文件搜索 V2.32");

  // The window works with the settings store, browser and verbs of Services.
  explicit TForm_SearchMain(TWindowServices Services, QWidget* Parent = nullptr);
  ~TForm_SearchMain() override;

  // The home-page URL: the "Web"/"HomePage" setting.
  QString HomePageUrl() const { return FHomePageUrl; }
  zelk::TZelkFindFile* FindFile() const;
  // The matches found by the current or last search.
  qsizetype MatchCount() const;

  // Opens a saved search (a file named on the command line); see
  // TSaveSearchCommands::OpenFile.
  void OpenSearchFile(const QString& FileName);

  // Defined by the window tests: reaches the private controls.
  struct TTestAccess;

  // Search commands (SearchHandlers.cpp).
  void StartSearch();
  void StopSearch();
  // Reads the fields into plain values; see SearchFields.h.
  TSearchFields ReadSearchFields() const;

protected:
  void showEvent(QShowEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private slots:
  void Btn_StartSearchClick();
  void Btn_StopSearchClick();
  // Return or Enter in the left column: starts a search unless one runs.
  void StartSearchFromKeyboard();
  // Appends a folder chosen in the platform's folder picker to Edit_Paths.
  void Btn_BrowseClick();
  void MenuItem_NewSearchClick();
  // The one-second tick: the pending matches into the list, the count.
  void Timer1Timer();

private:
  // History lists and settings (WindowSettings.cpp).
  void LoadSettings();
  void SaveSettings();
  void LoadHistory(const QString& Section, QComboBox* Combo);
  void AddHistory(const QString& Section, QComboBox* Combo);
  // The left column's width, the list's columns and sort, the option
  // groups (WindowLayoutSettings.cpp); loaded once the groups are made.
  void LoadLayoutSettings();
  void SaveLayoutSettings();

private slots:
  // Layout handlers (SearchMainLayout.cpp).
  void Check_PropertiesClick(QCheckBox* Sender);
  void Panel_FoldersResize(QWidget* Sender);
  void Status_ProgressResize();
  void SetPanelsAnimate(bool Animate);
  void Check_EmbedExplorerClick();
  void Check_AddLocateItemClick();
  void Check_UseAnimateEffectClick();
  void Image_HomePageClick();
  void Panel_SettingsPanelOpenedClosed(TZelkWinPanel* Sender);

  // Menu handlers (MainMenus.cpp).
  void MenuItem_ExitClick();
  void MenuItem_AboutClick();
  void MenuItem_HomePageClick();
  void Menu_IconClick(QAction* Item);
  void MenuItem_ByTypeClick(QAction* Item);
  void MenuItem_RefreshClick();
  void List_FilesItemSelectionsChanged(const QString& SelectionText);

private:
  // 保存搜索 and 打开搜索 (SaveSearchCommands.cpp); the window shows what it
  // opens (ShowOpenedSearch).
  TSaveSearchCommands* SaveSearchCommands = nullptr;

  // Left column.
  TTntPanel* Panel_Left = nullptr;
  QScrollArea* Scroll_Left = nullptr;
  QSplitter* Splitter1 = nullptr;
  TTntPanel* Panel_Right = nullptr;
  TZelkExplorerListView* List_Files = nullptr;
  TStatusProgress* Status_Progress = nullptr;
  TZelkLinkLabel* Link_Ad = nullptr;

  TZelkWinPanel* Panel_Folders = nullptr;
  QWidget* TntBevel2 = nullptr;
  TZelkWinPanel* Panel_Options = nullptr;
  QWidget* Bevel1 = nullptr;
  TZelkWinPanel* Panel_Settings = nullptr;
  QWidget* TntBevel1 = nullptr;
  TTntPanel* Panel_Ads = nullptr;
  TClickableImage* Image_HomePage = nullptr;

  // Panel_Folders.
  QLabel* TntLabel1 = nullptr;
  QComboBox* Edit_Mask = nullptr;
  QLabel* TntLabel2 = nullptr;
  QComboBox* Edit_Contains = nullptr;
  QLabel* TntLabel3 = nullptr;
  QComboBox* Edit_Paths = nullptr;
  QCheckBox* Check_IncludeSubFolders = nullptr;
  QPushButton* Btn_Browse = nullptr;
  QPushButton* Btn_StartSearch = nullptr;
  QPushButton* Btn_StopSearch = nullptr;

  // Panel_Options and its option groups.
  TTntPanel* Panel_OptionsContainer = nullptr;
  TTntPanel* Panel_Size = nullptr;
  QCheckBox* Check_FileSize = nullptr;
  QComboBox* Combox_SizeType = nullptr;
  QLineEdit* Edit_FileSize = nullptr;
  TUpDownControl* UpDown_Size = nullptr;
  QLabel* TntLabel4 = nullptr;  // "KB"
  TTntPanel* Panel_Time = nullptr;
  QCheckBox* Check_Time = nullptr;
  QComboBox* Combox_TimeType = nullptr;
  QLabel* TntLabel5 = nullptr;  // "介于"
  QDateTimeEdit* DateTime_Begin = nullptr;
  QLabel* TntLabel6 = nullptr;  // "和"
  QDateTimeEdit* DateTime_End = nullptr;
  TTntPanel* Panel_Properties = nullptr;
  QCheckBox* Check_Properties = nullptr;
  QCheckBox* Check_Prop_Archive = nullptr;
  QCheckBox* Check_Prop_Hidden = nullptr;
  QCheckBox* Check_Prop_System = nullptr;
  QCheckBox* Check_Prop_Temp = nullptr;
  TTntPanel* Panel_Advance = nullptr;
  QCheckBox* Check_Advance = nullptr;
  QCheckBox* Check_CaseSensitive = nullptr;
  QCheckBox* Check_WholeWord = nullptr;
  // 搜索文档内容: under the groups, on by default; disabled where documents
  // cannot be searched.
  TTntPanel* Panel_Documents = nullptr;
  QCheckBox* Check_Documents = nullptr;

  // Panel_Settings.
  QCheckBox* Check_AccurateMatch = nullptr;
  QCheckBox* Check_EmbedExplorer = nullptr;
  QCheckBox* Check_AddLocateItem = nullptr;
  QCheckBox* Check_UseAnimateEffect = nullptr;

  // Main menu.
  QMenuBar* TntMainMenu1 = nullptr;
  QMenu* MenuItem_File = nullptr;
  QAction* MenuItem_NewSearch = nullptr;
  QAction* MenuItem_SaveSearch = nullptr;
  QAction* N01 = nullptr;
  QAction* MenuItem_Exit = nullptr;
  QMenu* MenuItem_MainView = nullptr;  // 查看: view styles and arrange
  QMenu* MenuItem_Help = nullptr;
  QAction* MenuItem_About = nullptr;
  QAction* N6 = nullptr;
  QAction* MenuItem_HomePage = nullptr;

  // The results list's popup menu.
  QMenu* TntPopupMenu1 = nullptr;
  QMenu* MenuItem_View = nullptr;
  QAction* MenuItem_Thumbnail = nullptr;
  QAction* MenuItem_Title = nullptr;
  QAction* MenuItem_Icon = nullptr;
  QAction* MenuItem_SmallIcon = nullptr;
  QAction* MenuItem_List = nullptr;
  QAction* MenuItem_Detail = nullptr;
  QAction* N1 = nullptr;
  QMenu* MenuItem_Arrange = nullptr;
  QAction* MenuItem_ByName = nullptr;
  QAction* MenuItem_ByFolder = nullptr;
  QAction* MenuItem_BySize = nullptr;
  QAction* MenuItem_ByType = nullptr;
  QAction* MenuItem_Refresh = nullptr;
  QAction* N5 = nullptr;
  QAction* MenuItem_Save = nullptr;

  // Creation (SearchMainForm.cpp).
  void CreateControls();
  void CreateLeftColumn();
  void CreateFoldersPanel();
  void CreateOptionPanels();
  void CreateDocumentsOption();
  void CreateSettingsPanel();
  void CreateAdsPanel();
  void CreateMenus();
  void NameControls();
  void CreateFindFile();
  void CreateAdManager();
  void LayoutCreationSteps();
  void SetOptionsTabOrder();
  // The left side's least width: what the column's controls need, at least
  // the designed width, plus the scroll bar's while it shows.
  void UpdateLeftMinimumWidth();
  void LoadPictures();
  void FormCreate();
  void FormShow();
  void FormDestroy();

  void CreateSaveSearchCommands();
  // The controls of the search's fields, gathered once they exist.
  TSearchFieldControls FieldControls() const;
  // An opened saved search: its fields, its results and its summary.
  void ShowOpenedSearch(const zelk::saved::TSavedSearch& Search);

  // The controller's ends: any end (buttons, focus), a reported end (status).
  void FindFileSearchEnded();
  void FindFileSearchFinish(const QString& State, quint32 Seconds);
  // Panel 1's count of the listed rows: Text makes it from the number of
  // rows, again whenever rows leave the list. A Summary is a finished
  // search's (or an opened one's) and is kept as the status bar's hint.
  using TCountText = std::function<QString(qsizetype Objects)>;
  void ShowCount(TCountText Text, bool Summary);
  void RefreshCount();
  // The search whose results the list shows; the preview pane highlights
  // its phrase.
  void SetListedSearch(const TSearchFields& Fields);
  // The folder field's text at start and after 新建搜索.
  QString DefaultFolder() const;
  // Start refused: Field marked, status panel 0 says Reason, Panel shown.
  void RefuseStart(QWidget* Field, const QString& Reason);
  bool ValidateSizeField();
  bool ValidateDateRange();
  bool ValidatePathsField();

  void OpenUrl(const QString& Url);

  // The name index (IndexControls.cpp): the "索引" group at the end of
  // 系统设置, the first start's offer above the list, and the service that
  // keeps the index (IndexService.h). Made in FormCreate after the settings,
  // freed in FormDestroy before the controller.
  QGroupBox* Group_Index = nullptr;
  QCheckBox* Check_UseIndex = nullptr;
  QLabel* Label_IndexFolders = nullptr;
  QLineEdit* Edit_IndexFolders = nullptr;
  QPushButton* Btn_UpdateIndex = nullptr;
  QWidget* Panel_IndexOffer = nullptr;
  QPushButton* Btn_IndexOfferBuild = nullptr;
  QPushButton* Btn_IndexOfferDecline = nullptr;
  std::unique_ptr<TIndexService> FIndexService;
  QTimer* FIndexProgressTimer = nullptr;
  bool FUseIndexChosen = false;  // the user (or the settings) chose 使用索引; else it follows the index file
  void CreateIndexGroup(QVBoxLayout* SettingsLayout);
  void StartIndexService();
  void CloseIndexService();
  void UpdateIndexNow();
  void AnswerIndexOffer(bool Build);
  void ShowIndexStatus(const QString& Text);
  QStringList IndexFolders() const;
  // The index the next search may answer from: none while 使用索引 is off.
  TIndexSnapshot IndexSnapshotForSearch() const;

  TWindowServices FServices;

  // Freed in FormDestroy in this order: the controller (which ends a running
  // search), the ad manager.
  std::unique_ptr<TZelkAdMgr> FAdMgr;
  std::unique_ptr<TSearchController> FController;

  TZelkPreviewController* FPreview = nullptr;  // the preview pane under the list
  QShortcut* FEscapeShortcut = nullptr;        // enabled while Btn_StopSearch is
  QActionGroup* FViewGroup = nullptr;
  QActionGroup* FArrangeGroup = nullptr;
  // The width the left side gained for the column's scroll bar, given back
  // when the bar goes; the remembered width leaves it out.
  int FLeftScrollBarExtra = 0;
  QString FHomePageUrl;
  TCountText FCountText;  // null while panel 1 shows no count
  bool FCountIsSummary = false;
  TZelkPreviewQuery FListedQuery;
  bool FDestroying = false;
};

#pragma once
// TForm_SearchMain, the program's main window: the left column of collapsible
// panels with the input fields, the option groups and the settings boxes, the
// results list on the right, the status bar with the ad link, the main menu
// and the list's popup menu; and the search controller that turns the fields
// into criteria, runs the find-file component on its worker thread and moves
// the matches into the list once a second.
//
// The controls are public, as on a designed form, so that tests and the ad
// wiring can reach them by name. The window is split by concern over
//   SearchMainForm.cpp    controls, layout and the creation/show/destroy steps
//   SearchMainLayout.cpp  folding option groups, column resizing, settings boxes
//   MainMenus.cpp         main menu, popup menu and their handlers
//   SearchController.cpp  StartSearch, StopSearch, timer, matches, status texts
//   WindowSettings.cpp    LoadSettings, SaveSettings, history lists

#include "SearchFields.h"
#include "results/ZelkResultTypes.h"

#include <QMainWindow>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QScrollArea;
class QShortcut;
class QSplitter;
class QTimer;

class TClickableImage;
class TStatusProgress;
class TTopAligner;
class TUpDownControl;
class TZelkExplorerListView;
class TZelkLinkLabel;
class TZelkWinPanel;
class TZelkAdMgr;
class TQtDispatcher;
class TSaveSearchCommands;
class TTntPanel;

namespace zelk {
class TZelkFindFile;
struct TFileDetails;
}

class TForm_SearchMain : public QMainWindow
{
    Q_OBJECT
public:
    static inline const QString ApplicationTitle = QStringLiteral("ZelkZarvo文件搜索 V2.32");
    // The window's own message: the worker's folder handler posts it.
    static constexpr int WM_SEARCHFOLDER = 0x7FC;

    explicit TForm_SearchMain(QWidget* Parent = nullptr);
    ~TForm_SearchMain() override;

    // The home-page URL: the "Web"/"HomePage" setting.
    QString HomePageUrl() const { return FHomePageUrl; }
    zelk::TZelkFindFile* FindFile() const { return FFindFile.get(); }
    // The matches collected by the current or last search.
    qsizetype MatchCount() const;

    // Left column.
    TTntPanel* Panel_Left = nullptr;
    QScrollArea* Scroll_Left = nullptr;
    QSplitter* Splitter1 = nullptr;
    TTntPanel* Panel_Right = nullptr;
    TZelkExplorerListView* List_Files = nullptr;
    TStatusProgress* Status_Progress = nullptr;
    TZelkLinkLabel* Link_Ad = nullptr;
    QTimer* Timer1 = nullptr;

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
    QLabel* TntLabel4 = nullptr; // "KB"
    TTntPanel* Panel_Time = nullptr;
    QCheckBox* Check_Time = nullptr;
    QComboBox* Combox_TimeType = nullptr;
    QLabel* TntLabel5 = nullptr; // "介于"
    QDateTimeEdit* DateTime_Begin = nullptr;
    QLabel* TntLabel6 = nullptr; // "和"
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
    QMenu* MenuItem_MainView = nullptr; // 查看: view styles and arrange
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

    // 保存搜索 and 打开搜索 (SaveSearchCommands.cpp); it fills the fields and
    // the matches of an opened search.
    TSaveSearchCommands* SaveSearchCommands = nullptr;
    friend class TSaveSearchCommands;

    // Search controller (SearchController.cpp).
    void StartSearch();
    void StopSearch();
    void Btn_StartSearchClick();
    void Btn_StopSearchClick();
    // Return or Enter in the left column: starts a search unless one runs.
    void StartSearchFromKeyboard();
    // Appends a folder chosen in the platform's folder picker to Edit_Paths.
    void Btn_BrowseClick();
    void MenuItem_NewSearchClick();
    void Timer1Timer();
    // Hands the matches not yet shown to the results list as one batch.
    void FlushMatches();
    // Reads the fields into plain values; see SearchFields.h.
    TSearchFields ReadSearchFields() const;

    // History lists and settings (WindowSettings.cpp).
    void LoadSettings();
    void SaveSettings();
    void LoadHistory(const QString& Section, QComboBox* Combo);
    void AddHistory(const QString& Section, QComboBox* Combo);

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

    // The top-most and bottom-most child of Container (null when none).
    static void FindEdgeControls(QWidget* Container, QWidget** TopMost, QWidget** BottomMost);

protected:
    bool event(QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // Creation (SearchMainForm.cpp).
    void CreateControls();
    void CreateLeftColumn();
    void CreateFoldersPanel();
    void CreateOptionPanels();
    void CreateSettingsPanel();
    void CreateAdsPanel();
    void CreateMenus();
    void NameControls();
    void CreateFindFile();
    void CreateAdManager();
    void LayoutCreationSteps();
    void GatherOptionPanels();
    void LoadPictures();
    void FormCreate();
    void FormShow();
    void FormDestroy();

    // Controller internals.
    void FindFileFileMatch(const zelk::TFileDetails& FileInfo);
    void FindFileFolderChange(const std::string& Folder);
    void FindFileSearchAbort();
    void FindFileSearchFinish();
    void WMSearchFolder();
    std::uint32_t ElapsedSeconds() const;
    // Start refused: Field marked, status panel 0 says Reason, Panel shown.
    void RefuseStart(QWidget* Field, QWidget* Panel, const QString& Reason);
    bool ValidateSizeField();
    bool ValidateDateRange();
    // Aborts the running search and drops its matches: its end, which still
    // arrives, reports nothing.
    void DiscardRunningSearch();

    void OpenUrl(const QString& Url);

    // Freed in FormDestroy in this order: the component (which ends a running
    // search), the matches, the ad manager.
    std::unique_ptr<TZelkAdMgr> FAdMgr;
    std::shared_ptr<TQtDispatcher> FDispatcher;
    std::unique_ptr<zelk::TZelkFindFile> FFindFile;

    mutable std::mutex FMatchLock;
    // Guarded by FMatchLock: the matches (folder and name) and the folder
    // being searched.
    TZelkResultBatch FMatches;
    QString FCurrentFolder;
    // A folder message is waiting in the event queue. The worker posts only
    // when none is: the one waiting shows the folder current when it is
    // handled, so a walk through many small folders does not flood the queue.
    std::atomic<bool> FFolderMessagePending{false};
    // The last match's folder in both forms, so that the matches of one
    // folder share one string. Used only by the match handler, which runs on
    // one worker at a time (handler calls never overlap).
    std::string FMatchFolderBytes;
    QString FMatchFolder;
    qsizetype FShownCount = 0;
    // How the running search is to end: on its own, stopped by the user
    // (reported as stopped), or dropped for a new one (not reported).
    enum class TSearchEnding { Finished, Stopped, Discarded };
    TSearchEnding FEnding = TSearchEnding::Finished;
    // The folder field as the running search read it.
    QString FSearchedLocation;
    std::uint32_t FStartTick = 0;

    QShortcut* FEscapeShortcut = nullptr; // enabled while Btn_StopSearch is
    TTopAligner* FColumnAligner = nullptr;
    TTopAligner* FOptionsAligner = nullptr;
    QActionGroup* FViewGroup = nullptr;
    QActionGroup* FArrangeGroup = nullptr;
    QString FHomePageUrl;
    bool FDestroying = false;
};

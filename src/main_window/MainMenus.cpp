// TForm_SearchMain: the main menu, the results list's popup menu and their
// handlers.

#include "ZelkSearchMain.h"

#include "FormAbout.h"
#include "StatusProgress.h"
#include "results/ZelkExplorerListView.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace {

// The object name lets the item be found by name, and the data holds Tag, which the click handlers
// read back as the view style or the arrange key. With a RadioGroup the item becomes checkable and
// joins the group, which QActionGroup makes exclusive by default.
QAction* AddItem(QMenu* Menu, const QString& Name, const QString& Caption, int Tag = 0,
                 QActionGroup* RadioGroup = nullptr) {
  QAction* Item = Menu->addAction(Caption);
  Item->setObjectName(Name);
  Item->setData(Tag);
  if (RadioGroup) {
    Item->setCheckable(true);
    RadioGroup->addAction(Item);
  }
  return Item;
}

// The separator gets an object name so that it can be found by name like the items.
QAction* AddSeparator(QMenu* Menu, const QString& Name) {
  QAction* Separator = Menu->addSeparator();
  Separator->setObjectName(Name);
  return Separator;
}

}  // namespace

// Builds the 文件 and 帮助 menus, the results list's background popup, and a main-menu 查看 that reuses
// the popup's own actions. List_Files must already exist, because the last steps hand the popup to
// it and connect its selection signal.
void TForm_SearchMain::CreateMenus() {
  TntMainMenu1 = menuBar();
  TntMainMenu1->setObjectName(QStringLiteral("TntMainMenu1"));

  MenuItem_File = TntMainMenu1->addMenu(QStringLiteral("文件(&F)"));
  MenuItem_File->setObjectName(QStringLiteral("MenuItem_File"));
  MenuItem_NewSearch = AddItem(MenuItem_File, QStringLiteral("MenuItem_NewSearch"), QStringLiteral("开始新的搜索(&N)"));
  MenuItem_NewSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  connect(MenuItem_NewSearch, &QAction::triggered, this, &TForm_SearchMain::MenuItem_NewSearchClick);
  // Wired, with 打开搜索 before it, by TSaveSearchCommands.
  MenuItem_SaveSearch =
      AddItem(MenuItem_File, QStringLiteral("MenuItem_SaveSearch"), QStringLiteral("保存搜索(&S)..."));
  MenuItem_SaveSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  N01 = AddSeparator(MenuItem_File, QStringLiteral("N01"));
  MenuItem_Exit = AddItem(MenuItem_File, QStringLiteral("MenuItem_Exit"), QStringLiteral("退出(&X)"));
  connect(MenuItem_Exit, &QAction::triggered, this, &TForm_SearchMain::MenuItem_ExitClick);

  MenuItem_Help = TntMainMenu1->addMenu(QStringLiteral("帮助(&H)"));
  MenuItem_Help->setObjectName(QStringLiteral("MenuItem_Help"));
  MenuItem_About = AddItem(MenuItem_Help, QStringLiteral("MenuItem_About"), QStringLiteral("关于(&A)..."));
  connect(MenuItem_About, &QAction::triggered, this, &TForm_SearchMain::MenuItem_AboutClick);
  N6 = AddSeparator(MenuItem_Help, QStringLiteral("N6"));
  MenuItem_HomePage = AddItem(MenuItem_Help, QStringLiteral("MenuItem_HomePage"), QStringLiteral("软件主页(&M)"));
  connect(MenuItem_HomePage, &QAction::triggered, this, &TForm_SearchMain::MenuItem_HomePageClick);

  TntPopupMenu1 = new QMenu(this);
  TntPopupMenu1->setObjectName(QStringLiteral("TntPopupMenu1"));
  MenuItem_View = TntPopupMenu1->addMenu(QStringLiteral("查看(&V)"));
  MenuItem_View->setObjectName(QStringLiteral("MenuItem_View"));
  FViewGroup = new QActionGroup(this);
  // The tags are the numbers passed to SetViewStyle. The menu order differs from the tag order (4,
  // 5, 0, 1, 2, 3), so the tag, not the position, carries the style.
  MenuItem_Thumbnail =
      AddItem(MenuItem_View, QStringLiteral("MenuItem_Thumbnail"), QStringLiteral("缩略图(&H)"), 4, FViewGroup);
  MenuItem_Title = AddItem(MenuItem_View, QStringLiteral("MenuItem_Title"), QStringLiteral("平铺(&S)"), 5, FViewGroup);
  MenuItem_Icon = AddItem(MenuItem_View, QStringLiteral("MenuItem_Icon"), QStringLiteral("大图标(&N)"), 0, FViewGroup);
  MenuItem_SmallIcon =
      AddItem(MenuItem_View, QStringLiteral("MenuItem_SmallIcon"), QStringLiteral("小图标(&I)"), 1, FViewGroup);
  MenuItem_List = AddItem(MenuItem_View, QStringLiteral("MenuItem_List"), QStringLiteral("列表(&L)"), 2, FViewGroup);
  MenuItem_Detail =
      AddItem(MenuItem_View, QStringLiteral("MenuItem_Detail"), QStringLiteral("详细(&D)"), 3, FViewGroup);
  // Only the check mark is set here; the list's style is not changed by this line.
  MenuItem_Detail->setChecked(true);
  // Each lambda captures its own Item, so one handler serves all six items.
  for (QAction* Item : FViewGroup->actions())
    connect(Item, &QAction::triggered, this, [this, Item] { Menu_IconClick(Item); });

  N1 = AddSeparator(TntPopupMenu1, QStringLiteral("N1"));
  MenuItem_Arrange = TntPopupMenu1->addMenu(QStringLiteral("排列图标(&I)"));
  MenuItem_Arrange->setObjectName(QStringLiteral("MenuItem_Arrange"));
  FArrangeGroup = new QActionGroup(this);
  MenuItem_ByName =
      AddItem(MenuItem_Arrange, QStringLiteral("MenuItem_ByName"), QStringLiteral("名称(&N)"), 0, FArrangeGroup);
  // The folder item's tag is the list view's FolderMenuTag rather than a literal. The shown order
  // (name, folder, size, type) is not the order of the tags passed to ArrangeByMenuTag.
  MenuItem_ByFolder = AddItem(MenuItem_Arrange, QStringLiteral("MenuItem_ByFolder"), QStringLiteral("文件夹(&F)"),
                              TZelkExplorerListView::FolderMenuTag, FArrangeGroup);
  MenuItem_BySize =
      AddItem(MenuItem_Arrange, QStringLiteral("MenuItem_BySize"), QStringLiteral("大小(&S)"), 1, FArrangeGroup);
  MenuItem_ByType =
      AddItem(MenuItem_Arrange, QStringLiteral("MenuItem_ByType"), QStringLiteral("类型(&T)"), 2, FArrangeGroup);
  MenuItem_ByName->setChecked(true);
  for (QAction* Item : FArrangeGroup->actions())
    connect(Item, &QAction::triggered, this, [this, Item] { MenuItem_ByTypeClick(Item); });

  MenuItem_Refresh = AddItem(TntPopupMenu1, QStringLiteral("MenuItem_Refresh"), QStringLiteral("刷新(&R)"));
  connect(MenuItem_Refresh, &QAction::triggered, this, &TForm_SearchMain::MenuItem_RefreshClick);
  N5 = AddSeparator(TntPopupMenu1, QStringLiteral("N5"));
  // This item is not connected here; TSaveSearchCommands connects it as PopupSaveItem.
  MenuItem_Save = AddItem(TntPopupMenu1, QStringLiteral("MenuItem_Save"), QStringLiteral("保存搜索(&A)"));

  // The main menu's 查看: the same view-style and arrange items as the
  // list's background menu, so that they stay in reach when the list is full.
  MenuItem_MainView = new QMenu(QStringLiteral("查看(&V)"), TntMainMenu1);
  MenuItem_MainView->setObjectName(QStringLiteral("MenuItem_MainView"));
  // Inserting before the Help menu's action places 查看 between 文件 and 帮助.
  TntMainMenu1->insertMenu(MenuItem_Help->menuAction(), MenuItem_MainView);
  // The same QAction objects sit in both menus. Checking a style in one therefore shows in the
  // other, and the group stays exclusive across both.
  MenuItem_MainView->addActions(FViewGroup->actions());
  MenuItem_MainView->addSeparator();
  // Its own arrange submenu: beside 小图标(&I) the popup's 排列图标(&I)
  // would share a letter; the items themselves are the popup's.
  QMenu* Arrange = MenuItem_MainView->addMenu(QStringLiteral("排列图标(&A)"));
  Arrange->setObjectName(QStringLiteral("MenuItem_MainArrange"));
  Arrange->addActions(FArrangeGroup->actions());
  // Refresh is the popup's own action as well, so both menus trigger the same handler.
  MenuItem_MainView->addAction(MenuItem_Refresh);

  List_Files->SetBackgroundMenu(TntPopupMenu1);
  connect(List_Files, &TZelkExplorerListView::ItemSelectionsChanged, this,
          &TForm_SearchMain::List_FilesItemSelectionsChanged);
}

void TForm_SearchMain::MenuItem_ExitClick() { close(); }

void TForm_SearchMain::MenuItem_AboutClick() { ShowAboutBox(FHomePageUrl, FServices.UrlOpener, this); }

// The address is whatever the item's tool tip holds when it is clicked.
void TForm_SearchMain::MenuItem_HomePageClick() { OpenUrl(MenuItem_HomePage->toolTip()); }

void TForm_SearchMain::Menu_IconClick(QAction* Item) {
  // The mark is set again so that the chosen item ends up checked even when the handler is called
  // directly rather than through the group.
  Item->setChecked(true);
  List_Files->SetViewStyle(Item->data().toInt());
}

void TForm_SearchMain::MenuItem_ByTypeClick(QAction* Item) {
  Item->setChecked(true);
  List_Files->ArrangeByMenuTag(Item->data().toInt());
}

void TForm_SearchMain::MenuItem_RefreshClick() { List_Files->Refresh(); }

void TForm_SearchMain::List_FilesItemSelectionsChanged(const QString& SelectionText) {
  // Panel 1 falls back to the status bar's Hint whenever the list reports an empty selection text.
  Status_Progress->SetPanelText(1, SelectionText.isEmpty() ? Status_Progress->Hint() : SelectionText);
}

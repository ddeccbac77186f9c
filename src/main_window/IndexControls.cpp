// TForm_SearchMain: the name index in the window. The "索引" group at the end
// of 系统设置 (使用索引, the indexed folders, 立即更新), the offer to build an
// index on the first start, the status texts of the index service and the
// snapshot each search answers from.
//
// Settings (section "Index"): "UseIndex" (written once the user chose; when
// missing, 使用索引 is on exactly when an index file exists), "Folders" (the
// indexed folders separated by ";", default the home folder), "Offered" (the
// first start's offer was shown), "File" (another index file; empty:
// zelkfind's default).

#include "ZelkSearchMain.h"

#include "IndexService.h"
#include "IndexTexts.h"
#include "SearchController.h"
#include "StatusProgress.h"

#include "controls/TntPanel.h"
#include "controls/ZelkWinPanel.h"
#include "settings/GlobalFuncs.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr TSettingsKey IndexUse{"Index", "UseIndex"};
constexpr TSettingsKey IndexFoldersKey{"Index", "Folders"};
constexpr TSettingsKey IndexOffered{"Index", "Offered"};
constexpr TSettingsKey IndexFile{"Index", "File"};

// How often the status bar's count of a running build moves.
constexpr int IndexProgressIntervalMs = 250;

QString DefaultIndexFolders() { return QDir::toNativeSeparators(QDir::homePath()); }

}  // namespace

void TForm_SearchMain::CreateIndexGroup(QVBoxLayout* SettingsLayout) {
  Group_Index = new QGroupBox(QStringLiteral("索引"), Panel_Settings);
  auto* Layout = new QVBoxLayout(Group_Index);
  Layout->setContentsMargins(8, 4, 8, 8);
  Layout->setSpacing(4);
  Check_UseIndex = new QCheckBox(QStringLiteral("使用索引(&X)"), Group_Index);
  Check_UseIndex->setFixedHeight(17);
  Check_UseIndex->setToolTip(
      QStringLiteral("搜索的文件夹都在索引的文件夹之中时, 从索引中找出结果 (每个结果都在磁盘上核对)."));
  Label_IndexFolders = new QLabel(QStringLiteral("索引的文件夹:"), Group_Index);
  Edit_IndexFolders = new QLineEdit(DefaultIndexFolders(), Group_Index);
  Edit_IndexFolders->setMinimumHeight(25);
  Edit_IndexFolders->setToolTip(QStringLiteral("要建立索引的文件夹, 可以输入多个路径, 用\";\"分隔"));
  Label_IndexFolders->setBuddy(Edit_IndexFolders);
  Btn_UpdateIndex = new QPushButton(QStringLiteral("立即更新"), Group_Index);
  Btn_UpdateIndex->setToolTip(QStringLiteral("为索引的文件夹建立索引, 或更新已有的索引"));
  Btn_UpdateIndex->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  Btn_UpdateIndex->setAutoDefault(true);  // Return on the focused button presses it

  Layout->addWidget(Check_UseIndex);
  Layout->addWidget(Label_IndexFolders);
  Layout->addWidget(Edit_IndexFolders);
  Layout->addWidget(Btn_UpdateIndex, 0, Qt::AlignLeft);
  SettingsLayout->addSpacing(4);
  SettingsLayout->addWidget(Group_Index);

  Group_Index->setObjectName(QStringLiteral("Group_Index"));
  Check_UseIndex->setObjectName(QStringLiteral("Check_UseIndex"));
  Label_IndexFolders->setObjectName(QStringLiteral("Label_IndexFolders"));
  Edit_IndexFolders->setObjectName(QStringLiteral("Edit_IndexFolders"));
  Btn_UpdateIndex->setObjectName(QStringLiteral("Btn_UpdateIndex"));
  connect(Btn_UpdateIndex, &QPushButton::clicked, this, &TForm_SearchMain::UpdateIndexNow);
  connect(Check_UseIndex, &QCheckBox::clicked, this, [this] { FUseIndexChosen = true; });
}

void TForm_SearchMain::StartIndexService() {
  QString Path;
  bool Offered = false;
  if (TZelkAppModule* Module = FServices.Settings) {
    const int Use = Module->ReadInteger(IndexUse, -1);
    if (Use == 0 || Use == 1) {
      Check_UseIndex->setChecked(Use == 1);
      FUseIndexChosen = true;
    }
    const QString Folders = Module->ReadString(IndexFoldersKey, QString()).trimmed();
    if (!Folders.isEmpty()) Edit_IndexFolders->setText(Folders);
    Offered = Module->ReadBool(IndexOffered, false);
    Path = Module->ReadString(IndexFile, QString()).trimmed();
  }
  FIndexService = std::make_unique<TIndexService>(Path.isEmpty() ? TIndexService::DefaultPath() : Path);

  FIndexProgressTimer = new QTimer(this);
  FIndexProgressTimer->setInterval(IndexProgressIntervalMs);
  connect(FIndexProgressTimer, &QTimer::timeout, this, [this] {
    if (const QString Text = FIndexService->ProgressText(); !Text.isEmpty()) ShowIndexStatus(Text);
  });
  connect(FIndexService.get(), &TIndexService::StatusText, this, &TForm_SearchMain::ShowIndexStatus);
  // Damage a search found in the index file: the end state says so, and the
  // index is written anew.
  connect(FController.get(), &TSearchController::IndexDamaged, this,
          [this] { FIndexService->Repair(IndexFolders()); });
  connect(FIndexService.get(), &TIndexService::BuildStarted, this, [this] {
    Btn_UpdateIndex->setEnabled(false);
    ShowIndexStatus(IndexProgressText(0, 0));
    FIndexProgressTimer->start();
  });
  connect(FIndexService.get(), &TIndexService::BuildEnded, this, [this] {
    FIndexProgressTimer->stop();
    Btn_UpdateIndex->setEnabled(true);
  });

  // 使用索引 follows the index file until the user chooses.
  const bool Exists = FIndexService->FileExists();
  if (!FUseIndexChosen) Check_UseIndex->setChecked(Exists);
  connect(Check_UseIndex, &QCheckBox::toggled, this, [this](bool On) {
    FIndexService->SetKeepFresh(On);
    if (On) FIndexService->Open(IndexFolders());
  });
  if (Check_UseIndex->isChecked()) {
    FIndexService->SetKeepFresh(true);
    FIndexService->Open(IndexFolders());
  }

  // Tab goes on from the last box of 系统设置 into the group.
  setTabOrder(Check_UseAnimateEffect, Check_UseIndex);
  setTabOrder(Check_UseIndex, Edit_IndexFolders);
  setTabOrder(Edit_IndexFolders, Btn_UpdateIndex);

  if (!FServices.Settings || Exists || Offered) return;
  // The first start without an index: an offer above the list, which takes
  // no focus and blocks nothing; its answer is remembered.
  auto* Offer = new QFrame(Panel_Right);
  Offer->setObjectName(QStringLiteral("Panel_IndexOffer"));
  Offer->setFrameShape(QFrame::StyledPanel);
  auto* Row = new QHBoxLayout(Offer);
  Row->setContentsMargins(8, 4, 8, 4);
  auto* Text = new QLabel(
      QStringLiteral("还没有文件名索引. 建立索引后, 在索引的文件夹中按名称搜索只需一瞬间. 现在为 %1 建立索引吗?")
          .arg(Edit_IndexFolders->text()),
      Offer);
  Text->setObjectName(QStringLiteral("Label_IndexOffer"));
  Text->setWordWrap(true);
  Btn_IndexOfferBuild = new QPushButton(QStringLiteral("建立索引"), Offer);
  Btn_IndexOfferBuild->setObjectName(QStringLiteral("Btn_IndexOfferBuild"));
  Btn_IndexOfferDecline = new QPushButton(QStringLiteral("不用了"), Offer);
  Btn_IndexOfferDecline->setObjectName(QStringLiteral("Btn_IndexOfferDecline"));
  for (QPushButton* Button : {Btn_IndexOfferBuild, Btn_IndexOfferDecline}) Button->setFocusPolicy(Qt::TabFocus);
  Row->addWidget(Text, 1);
  Row->addWidget(Btn_IndexOfferBuild);
  Row->addWidget(Btn_IndexOfferDecline);
  connect(Btn_IndexOfferBuild, &QPushButton::clicked, this, [this] { AnswerIndexOffer(true); });
  connect(Btn_IndexOfferDecline, &QPushButton::clicked, this, [this] { AnswerIndexOffer(false); });
  if (auto* RightLayout = qobject_cast<QVBoxLayout*>(Panel_Right->layout())) RightLayout->insertWidget(0, Offer);
  Panel_IndexOffer = Offer;
}

void TForm_SearchMain::AnswerIndexOffer(bool Build) {
  if (TZelkAppModule* Module = FServices.Settings) {
    try {
      Module->WriteBool(IndexOffered, true);
    } catch (const std::exception&) {
      // An unwritable settings file asks again at the next start.
    }
  }
  if (Panel_IndexOffer) {
    Panel_IndexOffer->hide();
    Panel_IndexOffer->deleteLater();
    Panel_IndexOffer = nullptr;
    Btn_IndexOfferBuild = nullptr;
    Btn_IndexOfferDecline = nullptr;
  }
  if (Build) UpdateIndexNow();
}

void TForm_SearchMain::UpdateIndexNow() {
  const QStringList Folders = IndexFolders();
  if (Folders.isEmpty()) {
    ShowIndexStatus(IndexNoFolderText({}));
    return;
  }
  FIndexService->Update(Folders);
  // Asking for an index asks to use it, unless the user chose otherwise.
  if (!FUseIndexChosen && !Check_UseIndex->isChecked()) Check_UseIndex->setChecked(true);
  if (Panel_IndexOffer) AnswerIndexOffer(false);
}

void TForm_SearchMain::ShowIndexStatus(const QString& Text) {
  // A running search's texts come first; its end is shown until the next one.
  if (FController && FController->Searching()) return;
  Status_Progress->SetPanelText(0, Text);
}

QStringList TForm_SearchMain::IndexFolders() const {
  QStringList Folders;
  for (const QString& Part : Edit_IndexFolders->text().split(u';'))
    if (!Part.trimmed().isEmpty()) Folders.append(Part.trimmed());
  return Folders;
}

TIndexSnapshot TForm_SearchMain::IndexSnapshotForSearch() const {
  if (!FIndexService || !Check_UseIndex->isChecked()) return {};
  return FIndexService->Snapshot();
}

void TForm_SearchMain::CloseIndexService() {
  if (TZelkAppModule* Module = FServices.Settings) {
    try {
      TZelkSettingsBatch Batch(*Module);
      if (FUseIndexChosen) Module->WriteBool(IndexUse, Check_UseIndex->isChecked());
      if (Panel_IndexOffer) Module->WriteBool(IndexOffered, true);  // shown and left unanswered: asked once
      Module->WriteString(IndexFoldersKey, Edit_IndexFolders->text().trimmed());
      Batch.Save();
    } catch (const std::exception&) {
    }
  }
  if (FIndexProgressTimer) FIndexProgressTimer->stop();
  // Stops a running build (the file keeps the last complete index) and the watch.
  FIndexService.reset();
}

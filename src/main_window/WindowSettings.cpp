// TForm_SearchMain: the settings read at creation and written at destruction,
// and the history lists of the three input fields.

#include "ZelkSearchMain.h"

#include "HistoryLists.h"
#include "ScreenFit.h"
#include "SearchController.h"
#include "results/ZelkExplorerListView.h"
#include "preview/ZelkPreviewController.h"

#include "settings/GlobalFuncs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>

#include <exception>

namespace {

constexpr int StateNormal = 0;
constexpr int StateMinimized = 1;
constexpr int StateMaximized = 2;

int StateValue(Qt::WindowStates States) {
  if (States & Qt::WindowMinimized) return StateMinimized;
  if (States & Qt::WindowMaximized) return StateMaximized;
  return StateNormal;
}

QList<QRect> AvailableScreens() {
  QList<QRect> Screens;
  if (QScreen* Primary = QGuiApplication::primaryScreen()) Screens.append(Primary->availableGeometry());
  for (QScreen* Screen : QGuiApplication::screens())
    if (Screen != QGuiApplication::primaryScreen()) Screens.append(Screen->availableGeometry());
  return Screens;
}

}  // namespace

void TForm_SearchMain::LoadSettings() {
  TZelkAppModule* Module = FServices.Settings;
  if (!Module) return;
  Check_UseAnimateEffect->setChecked(Module->ReadBool(SettingsKeys::UseAnimateEffect, false));
  const int ListType = Module->ReadInteger(SettingsKeys::ListType, lvsReport);
  if ((ListType & 0xFF) < ZelkListViewStyleCount) List_Files->SetViewStyle(ListType & 0xFF);
  Check_AccurateMatch->setChecked(Module->ReadBool(SettingsKeys::AccurateMatch, false));
  List_Files->SetGridLines(Module->ReadBool(SettingsKeys::GridLines, false));
  // The code page of legacy text files searched beside UTF-8 ones; empty
  // turns that search off.
  FController->SetLegacyCodePage(
      Module->ReadString(SettingsKeys::LegacyCodePage, QString::fromStdString(FController->LegacyCodePage()))
          .toStdString());

  // Threads of a search: 0 or missing means one per processor.
  FController->SetThreads(static_cast<unsigned>(qBound(0, Module->ReadInteger(SettingsKeys::SearchThreads, 0), 1024)));

  FPreview->LoadSettings(*Module);
  LoadHistory(QString::fromLatin1(SettingsKeys::MasksHistory), Edit_Mask);
  LoadHistory(QString::fromLatin1(SettingsKeys::ContainsHistory), Edit_Contains);
  LoadHistory(QString::fromLatin1(SettingsKeys::PathsHistory), Edit_Paths);

  // Qt takes the normal bounds first and the state after them; a maximized
  // window then keeps those bounds for when it is restored.
  const int State = Module->ReadInteger(SettingsKeys::WindowState, StateValue(windowState()));
  const QRect Current = geometry();
  QRect Bounds(Module->ReadInteger(SettingsKeys::WindowLeft, x()), Module->ReadInteger(SettingsKeys::WindowTop, y()),
               Module->ReadInteger(SettingsKeys::WindowWidth, Current.width()),
               Module->ReadInteger(SettingsKeys::WindowHeight, Current.height()));
  Bounds.setSize(Bounds.size().expandedTo(minimumSizeHint()).expandedTo(QSize(100, 100)));
  Bounds = FitOntoScreens(Bounds, AvailableScreens());
  move(Bounds.topLeft());
  resize(Bounds.size());
  if (State == StateMinimized)
    setWindowState(Qt::WindowMinimized);
  else if (State == StateMaximized)
    setWindowState(Qt::WindowMaximized);
  // Other values leave the window normal.
}

void TForm_SearchMain::SaveSettings() {
  TZelkAppModule* Module = FServices.Settings;
  if (!Module) return;
  // A settings file that cannot be written must not stop the window from
  // closing; what could not be written keeps its previous value. The writes
  // reach the file in one save.
  try {
    TZelkSettingsBatch Batch(*Module);
    Module->WriteBool(SettingsKeys::UseAnimateEffect, Check_UseAnimateEffect->isChecked());
    Module->WriteInteger(SettingsKeys::ListType, List_Files->ViewStyle());
    Module->WriteBool(SettingsKeys::AccurateMatch, Check_AccurateMatch->isChecked());
    FPreview->SaveSettings(*Module);
    SaveLayoutSettings();
    const int State = StateValue(windowState());
    if (State == StateNormal) {
      Module->WriteInteger(SettingsKeys::WindowLeft, x());
      Module->WriteInteger(SettingsKeys::WindowTop, y());
      Module->WriteInteger(SettingsKeys::WindowWidth, width());
      Module->WriteInteger(SettingsKeys::WindowHeight, height());
    }
    Module->WriteInteger(SettingsKeys::WindowState, State);
    Batch.Save();
  } catch (const std::exception&) {
  }
}

void TForm_SearchMain::LoadHistory(const QString& Section, QComboBox* Combo) {
  TZelkAppModule* Module = FServices.Settings;
  if (!Module) return;
  QStringList Keys;
  Module->ReadSection(Section, Keys);
  // Filling the drop-down list must not put its first entry into the field.
  const QString Typed = Combo->currentText();
  for (const QString& Key : Keys) {
    const QString Value = Module->ReadString(Section, Key, QString());
    if (!Value.isEmpty()) Combo->addItem(Value);
  }
  Combo->setCurrentIndex(-1);
  Combo->setEditText(Typed);
}

void TForm_SearchMain::AddHistory(const QString& Section, QComboBox* Combo) {
  TZelkAppModule* Module = FServices.Settings;
  if (!Module) return;
  QStringList Keys;
  Module->ReadSection(Section, Keys);
  QStringList Stored;
  for (const QString& Key : Keys) Stored.append(Module->ReadString(Section, Key, QString()));

  const QString Text = Combo->currentText();
  const QStringList History = MergeHistory(Stored, Text);
  // The text heads the drop-down list too, once. Changing the items may
  // make the combo box select one; the field keeps what was typed.
  for (int I = Combo->count() - 1; I >= 0; --I)
    if (Combo->itemText(I) == Text) Combo->removeItem(I);
  Combo->insertItem(0, Text);
  Combo->setCurrentIndex(-1);
  Combo->setEditText(Text);
  try {
    TZelkSettingsBatch Batch(*Module);
    for (int I = 0; I < History.size(); ++I) Module->WriteString(Section, HistoryKey(Section, I + 1), History[I]);
    Batch.Save();
  } catch (const std::exception&) {
    // The history is a convenience: an unwritable file loses only it.
  }
}

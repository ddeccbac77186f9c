// TForm_SearchMain: the layout the user left, kept across runs in the
// "Layout" and "Options" sections of the settings file (SettingsKeys.h). Each
// value is checked on reading; one that does not read, or lies out of its
// range, leaves that part of the layout at its default.

#include "ZelkSearchMain.h"

#include "results/ZelkExplorerListView.h"
#include "resultdata/ZelkResultTypes.h"

#include "controls/TntPanel.h"
#include "settings/GlobalFuncs.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QSplitter>
#include <QTableView>

#include <optional>

namespace {

// Wider than any screen: a column or column width beyond it is not the user's.
constexpr int MaxStoredWidth = 20000;

// "a,b,c" as numbers, each within [Min, Max]; nothing when any is not.
std::optional<QList<int>> ParseNumberList(const QString& Text, int Min, int Max) {
  QList<int> Numbers;
  if (Text.trimmed().isEmpty()) return Numbers;
  for (const QString& Part : Text.split(u',')) {
    bool Ok = false;
    const int Number = Part.trimmed().toInt(&Ok);
    if (!Ok || Number < Min || Number > Max) return std::nullopt;
    Numbers.append(Number);
  }
  return Numbers;
}

QString NumberListText(const QList<int>& Numbers) {
  QStringList Parts;
  for (int Number : Numbers) Parts.append(QString::number(Number));
  return Parts.join(u',');
}

}  // namespace

void TForm_SearchMain::LoadLayoutSettings() {
  TZelkAppModule* Module = FServices.Settings;
  if (!Module) return;

  const int LeftWidth = Module->ReadInteger(SettingsKeys::LayoutLeftWidth, 0);
  if (LeftWidth >= Panel_Left->minimumWidth() && LeftWidth <= MaxStoredWidth)
    Splitter1->setSizes({LeftWidth, qMax(1, width() - LeftWidth)});

  if (const auto Visible = ParseNumberList(Module->ReadString(SettingsKeys::LayoutVisibleColumns, QStringLiteral("-")),
                                           0, ZelkResultColumnCount - 1)) {
    for (int Column = rcName + 1; Column < ZelkResultColumnCount; ++Column)
      List_Files->SetColumnVisible(Column, Visible->contains(Column));
  }
  const auto Widths =
      ParseNumberList(Module->ReadString(SettingsKeys::LayoutColumnWidths, QString()), 1, MaxStoredWidth);
  if (Widths && Widths->size() == ZelkResultColumnCount) {
    QHeaderView* Header = List_Files->DetailsView()->horizontalHeader();
    // The last visible column keeps filling the room that is left: its stored
    // width was that room in a window of another size.
    int Stretched = -1;
    for (int Visual = Header->count() - 1; Visual >= 0 && Stretched < 0; --Visual)
      if (!Header->isSectionHidden(Header->logicalIndex(Visual))) Stretched = Header->logicalIndex(Visual);
    for (int Column = 0; Column < ZelkResultColumnCount; ++Column)
      if (Column != Stretched || !Header->stretchLastSection()) Header->resizeSection(Column, (*Widths)[Column]);
  }
  const int SortColumn = Module->ReadInteger(SettingsKeys::LayoutSortColumn, -1);
  if (SortColumn >= 0 && SortColumn < ZelkResultColumnCount)
    List_Files->SetSort(SortColumn,
                        Module->ReadBool(SettingsKeys::LayoutSortDescending, false) ? sdDescending : sdAscending);

  const struct {
    QCheckBox* Box;
    TSettingsKey Key;
  } Groups[] = {{Check_FileSize, SettingsKeys::OptionsSize},
                {Check_Time, SettingsKeys::OptionsTime},
                {Check_Properties, SettingsKeys::OptionsAttributes},
                {Check_Advance, SettingsKeys::OptionsAdvanced}};
  for (const auto& Group : Groups) {
    if (Group.Box->isChecked() == Module->ReadBool(Group.Key, Group.Box->isChecked())) continue;
    Group.Box->setChecked(!Group.Box->isChecked());
    Check_PropertiesClick(Group.Box);  // unfolds or folds the group
  }
  Check_CaseSensitive->setChecked(
      Module->ReadBool(SettingsKeys::OptionsCaseSensitive, Check_CaseSensitive->isChecked()));
  Check_WholeWord->setChecked(Module->ReadBool(SettingsKeys::OptionsWholeWord, Check_WholeWord->isChecked()));
  if (Check_Documents->isEnabled())
    Check_Documents->setChecked(Module->ReadBool(SettingsKeys::OptionsDocuments, Check_Documents->isChecked()));
}

void TForm_SearchMain::SaveLayoutSettings() {
  TZelkAppModule* Module = FServices.Settings;
  if (!Module) return;
  const QList<int> Sizes = Splitter1->sizes();
  if (!Sizes.isEmpty() && Sizes[0] > FLeftScrollBarExtra)
    Module->WriteInteger(SettingsKeys::LayoutLeftWidth, Sizes[0] - FLeftScrollBarExtra);

  QList<int> Visible;
  QList<int> Widths;
  const QHeaderView* Header = List_Files->DetailsView()->horizontalHeader();
  for (int Column = 0; Column < ZelkResultColumnCount; ++Column) {
    if (Column > rcName && List_Files->IsColumnVisible(Column)) Visible.append(Column);
    // A hidden column keeps the width it had when shown.
    const int Width = Header->sectionSize(Column);
    Widths.append(Width > 0 ? Width : Header->defaultSectionSize());
  }
  Module->WriteString(SettingsKeys::LayoutVisibleColumns, NumberListText(Visible));
  Module->WriteString(SettingsKeys::LayoutColumnWidths, NumberListText(Widths));
  const int SortColumn = List_Files->SortColumn();
  Module->WriteInteger(SettingsKeys::LayoutSortColumn, SortColumn);
  Module->WriteBool(SettingsKeys::LayoutSortDescending, List_Files->SortDirection(SortColumn) == sdDescending);

  Module->WriteBool(SettingsKeys::OptionsSize, Check_FileSize->isChecked());
  Module->WriteBool(SettingsKeys::OptionsTime, Check_Time->isChecked());
  Module->WriteBool(SettingsKeys::OptionsAttributes, Check_Properties->isChecked());
  Module->WriteBool(SettingsKeys::OptionsAdvanced, Check_Advance->isChecked());
  Module->WriteBool(SettingsKeys::OptionsCaseSensitive, Check_CaseSensitive->isChecked());
  Module->WriteBool(SettingsKeys::OptionsWholeWord, Check_WholeWord->isChecked());
  if (Check_Documents->isEnabled()) Module->WriteBool(SettingsKeys::OptionsDocuments, Check_Documents->isChecked());
}

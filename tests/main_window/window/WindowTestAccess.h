/*
 * Gives the window tests read access to private members of TForm_SearchMain. TTestAccess copies
 * each control named in ZELK_WINDOW_CONTROLS into a const field of the same declared type. It also
 * takes the form's search controller and that controller's flush timer. Ui() builds one from a
 * form reference or from an owning unique_ptr. Members are read once, at construction, so an
 * existing TTestAccess does not see a later reassignment of a form member.
 */
#pragma once
// The window tests' view of the private controls of TForm_SearchMain:
// Ui(Form).Btn_StartSearch and so on. Timer1 is the search controller's
// one-second flush timer.

#include "main_window/SearchController.h"
#include "main_window/ZelkSearchMain.h"

#include <memory>

// The names in rows, as clang-format cannot keep them.
// clang-format off
#define ZELK_WINDOW_CONTROLS(X)                                                                                    \
    X(Panel_Left) X(Scroll_Left) X(Splitter1) X(Panel_Right) X(List_Files) X(Status_Progress) X(Link_Ad)           \
    X(Panel_Folders) X(Panel_Options) X(Panel_Settings) X(Panel_Ads) X(Image_HomePage) X(Edit_Mask)                \
    X(Edit_Contains) X(Edit_Paths) X(Check_IncludeSubFolders) X(Btn_Browse) X(Btn_StartSearch)                     \
    X(Btn_StopSearch) X(Panel_OptionsContainer) X(Panel_Size) X(Check_FileSize) X(Combox_SizeType)                 \
    X(Edit_FileSize) X(UpDown_Size) X(TntLabel4) X(Panel_Time) X(Check_Time) X(Combox_TimeType) X(TntLabel5)       \
    X(DateTime_Begin) X(TntLabel6) X(DateTime_End) X(Panel_Properties) X(Check_Properties)                         \
    X(Check_Prop_Archive) X(Check_Prop_Hidden) X(Check_Prop_System) X(Check_Prop_Temp) X(Panel_Advance)            \
    X(Check_Advance) X(Check_CaseSensitive) X(Check_WholeWord) X(Check_AccurateMatch) X(Check_EmbedExplorer)       \
    X(Check_AddLocateItem) X(Check_UseAnimateEffect) X(MenuItem_File) X(MenuItem_NewSearch)                        \
    X(MenuItem_SaveSearch) X(MenuItem_Help) X(MenuItem_About) X(MenuItem_HomePage) X(TntPopupMenu1)                \
    X(MenuItem_View) X(MenuItem_Thumbnail) X(MenuItem_Title) X(MenuItem_Icon) X(MenuItem_SmallIcon)                \
    X(MenuItem_List) X(MenuItem_Detail) X(MenuItem_ByName) X(MenuItem_ByFolder) X(MenuItem_BySize)                 \
    X(MenuItem_Save) X(SaveSearchCommands)
// clang-format on

struct TForm_SearchMain::TTestAccess {
  explicit TTestAccess(TForm_SearchMain& Form) : Form(Form) {}

  // Declared before every other field, so it is initialised first, which the copies below rely on.
  // Being a reference, the form must outlive the access object.
  TForm_SearchMain& Form;
// For each listed name this expands to a const copy of the form member, and decltype keeps its
// exact declared type. Tests reach the same objects but cannot reseat the form's own member.
#define ZELK_WINDOW_CONTROL(Name) decltype(TForm_SearchMain::Name) const Name = Form.Name;
  ZELK_WINDOW_CONTROLS(ZELK_WINDOW_CONTROL)
#undef ZELK_WINDOW_CONTROL
  TSearchController* const Controller = Form.FController.get();
  // Initialised after Controller because it is declared after it, and it calls into it, so the
  // form must already own a controller here.
  QTimer* const Timer1 = Controller->FlushTimer();

  // The history step a search takes for one field, on its own.
  void AddHistory(const QString& Section, QComboBox* Combo) const { Form.AddHistory(Section, Combo); }
};

inline TForm_SearchMain::TTestAccess Ui(TForm_SearchMain& Form) { return TForm_SearchMain::TTestAccess(Form); }

// Dereferences without a check, so Form must not be empty.
inline TForm_SearchMain::TTestAccess Ui(const std::unique_ptr<TForm_SearchMain>& Form) {
  return TForm_SearchMain::TTestAccess(*Form);
}

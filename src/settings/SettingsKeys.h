#pragma once
// Every section and key of the settings file, named once. Read and write them
// on the module that GeneralSettings() returns (GlobalFuncs.h), whose typed
// reads and writes take a TSettingsKey.

#include <QString>

// One value of the settings file: its section and its key.
struct TSettingsKey {
  const char* SectionName;
  const char* KeyName;

  QString Section() const { return QString::fromLatin1(SectionName); }
  QString Key() const { return QString::fromLatin1(KeyName); }
};

namespace SettingsKeys {

// Window behaviour.
inline constexpr TSettingsKey UseAnimateEffect{"General", "UseAnimateEffect"};

// The results list: view style (low byte) and grid lines.
inline constexpr TSettingsKey ListType{"Explorer", "ListType"};
inline constexpr TSettingsKey GridLines{"Explorer", "GridLines"};

// Matching: accurate name match, the code page of legacy text files.
inline constexpr TSettingsKey AccurateMatch{"Match", "Accurate"};
inline constexpr TSettingsKey LegacyCodePage{"Match", "LegacyCodePage"};

// Threads of a search: 0 or missing means one per processor.
inline constexpr TSettingsKey SearchThreads{"Search", "Threads"};

// The preview pane under the results list: shown or not, and its height.
inline constexpr TSettingsKey PreviewVisible{"Preview", "Visible"};
inline constexpr TSettingsKey PreviewSplitter{"Preview", "Splitter"};

// The window's normal bounds and its state (0 normal, 1 minimized, 2 maximized).
inline constexpr TSettingsKey WindowLeft{"Window", "Left"};
inline constexpr TSettingsKey WindowTop{"Window", "Top"};
inline constexpr TSettingsKey WindowWidth{"Window", "Width"};
inline constexpr TSettingsKey WindowHeight{"Window", "Height"};
inline constexpr TSettingsKey WindowState{"Window", "State"};

// The window's layout as the user left it: the left column's width, the
// results list's visible columns ("1,2,3,8": column numbers, the name column
// always shown) and widths (one per column, in column order), and its sort
// column (-1 none) and direction. A value that does not read gives the default.
inline constexpr TSettingsKey LayoutLeftWidth{"Layout", "LeftWidth"};
inline constexpr TSettingsKey LayoutVisibleColumns{"Layout", "VisibleColumns"};
inline constexpr TSettingsKey LayoutColumnWidths{"Layout", "ColumnWidths"};
inline constexpr TSettingsKey LayoutSortColumn{"Layout", "SortColumn"};
inline constexpr TSettingsKey LayoutSortDescending{"Layout", "SortDescending"};

// The option groups and boxes of 搜索选项 as the user left them: 大小, 时间,
// 属性, 高级 (groups unfolded when on), 区分大小写, 全字匹配, 搜索文档内容.
inline constexpr TSettingsKey OptionsSize{"Options", "Size"};
inline constexpr TSettingsKey OptionsTime{"Options", "Time"};
inline constexpr TSettingsKey OptionsAttributes{"Options", "Attributes"};
inline constexpr TSettingsKey OptionsAdvanced{"Options", "Advanced"};
inline constexpr TSettingsKey OptionsCaseSensitive{"Options", "CaseSensitive"};
inline constexpr TSettingsKey OptionsWholeWord{"Options", "WholeWord"};
inline constexpr TSettingsKey OptionsDocuments{"Options", "Documents"};

// The home page and the ad server.
inline constexpr TSettingsKey HomePage{"Web", "HomePage"};
inline constexpr TSettingsKey AdUrl{"Web", "AdUrl"};

// The folder of the last saved or opened search.
inline constexpr TSettingsKey SaveSearchLastFolder{"SaveSearch", "LastFolder"};

// The history sections of the three input fields; their keys are the section
// name and the 1-based position (HistoryKey in the window).
inline constexpr char MasksHistory[] = "Masks";
inline constexpr char ContainsHistory[] = "Contains";
inline constexpr char PathsHistory[] = "Paths";

}  // namespace SettingsKeys

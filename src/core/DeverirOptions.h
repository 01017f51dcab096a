// The user's options: process-wide values that LoadOptions fills once at start-up from the
// product key of the settings store, that every subsystem reads directly and that only the
// main thread writes (the options dialog, the forms that keep a setting of their own).
//
// Each stored option is known by its value name under the product key; the table in
// DeverirOptions.cpp gives every option's value name, stored form and default in one place,
// and is the contract between LoadOptions and every writer (StoreOption).
#pragma once

#include "core/DeverirTheme.h"
#include "core/Localization.h"
#include "core/ProxyTypes.h"

#include <QFont>
#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <span>

class TDeverirRegistry;

inline const QString ProductKey = QStringLiteral("Software\\Ambervale\\DeverirOrvanta");

// The worker thread priority; stored under "PPriority" as its ordinal plus 1.
enum TThreadPriority : uint8_t { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };
enum TCodeCompleteStyle : uint8_t { codeCompleteStyleEnter, codeCompleteStyleSelect };
enum TCodeInsightAction : uint8_t { ciDesign, ciView, ciReveal, ciJump };
enum TQueryLayout : uint8_t { qlNewTab, qlBelowEditor, qlNextToEditor };
enum TGridRowShadingStyle : uint8_t { grsNone, grsAltRows, grsEveryThirdRow };

// Colours are platform colour values, 0x00BBGGRR; fonts carry a name and a size in points.
// The folder and path options are those of DeverirFolders.h.
struct TDeverirOptions {
  // General
  TDeverirTheme DeverirTheme;
  bool OneDeverirInstance;
  bool OnePopupFormInstance;
  bool ShowStoredProcWizard;
  bool AskSaveNewQuery;
  bool AskSaveNewTableProfile;
  bool ShowSQLPreviewOnSave;
  bool UseSafeConfirmDialogInMainWindow;
  TLanguageID UILanguage; // stored as a language code under "UILanguage" + the build language's code
  // Where a newly opened object docks: 0 the main window, 1 a new window, 2 the last tab window
  // other than the main one, 3 the last tab window (stored with 1 and 2 swapped).
  int32_t DockingStyle2;
  int32_t StartupOption;
  bool ShowToolbarCaption;
  TThreadPriority PPriority = tpNormal;
  QString ExternalEditor;
  QString ExportWizardPath;
  // The address of the product's web page, where the feature tours' "Learn More" links lead; none
  // is known by default, and then no card offers the link.
  QString ProductWebPage;
  bool AutoCheckUpdate;
  bool ShareUsageData;

  // Code completion and script editor
  bool UseCodeCompletion;
  bool AutoUpdateCodeCompletionInfo;
  bool IdCacheFetchSystemObjects;
  TCodeCompleteStyle CodeCompletionStyle;
  bool UseSyntaxHighlighting;
  int32_t SyntaxHighlightingSize;
  bool CodeInsightShowPanel;
  int32_t CodeInsightPanelDelay;
  TCodeInsightAction CodeInsightSchemaAction;
  TCodeInsightAction CodeInsightTableAction;
  TCodeInsightAction CodeInsightFieldAction;
  bool CodeInsightResolveLocally;
  bool EditorShowLineNumber;
  bool EditorUseCodeFolding;
  bool EditorUseBraceHighlighting;
  int32_t EditorTabStops;
  bool EditorUseWordWrap;
  bool EditorInsertSpaces;
  int32_t FormatBraceLength;
  bool FormatUpper;

  // Auto-save
  bool AutoSave;
  int32_t AutoSaveInterval;
  bool AutoSaveModel;
  int32_t AutoSaveModelInterval;
  bool AutoSaveCharts;
  int32_t AutoSaveChartsInterval;

  // Fonts
  QFont DefaultFont;
  QFont MenuFont;
  QFont GridFont;
  QFont EditorFont;

  // Colours; those ending in Dark serve the dark theme
  uint32_t GridEditColor;
  uint32_t GridEditColorDark;
  uint32_t EditorBackgroundColor;
  uint32_t EditorCommonColor;
  uint32_t EditorKeywordsColor;
  uint32_t EditorCommentsColor;
  uint32_t EditorStringsColor;
  uint32_t EditorNumbersColor;
  uint32_t EditorBackgroundColorDark;
  uint32_t EditorCommonColorDark;
  uint32_t EditorKeywordsColorDark;
  uint32_t EditorCommentsColorDark;
  uint32_t EditorStringsColorDark;
  uint32_t EditorNumbersColorDark;
  uint32_t DataProfilingBarColor;
  uint32_t DataProfilingSpotlightColor;
  uint32_t DataProfilingDataQualityBarColor;

  // Object tree, panes and snippets
  bool ShowTableTree;
  bool ShowFieldTree;
  bool ShowSystemItem;
  bool ShowTableProfiles;
  bool ShowBigAIButton;
  bool KeepActualRowCount;
  bool ShowSnippet;
  bool ShowPresetSnippets;       // stored negated as "HidePresetSnippets"
  bool ShowDiffConnTypeSnippets; // stored negated as "HideDiffConnTypeSnippets"
  TQueryLayout QueryLayout;
  int32_t DashboardChartListSortType; // 0 by modified date, 1 by name, 2 by chart type

  // Records, data grid and display formats
  bool LimitRecord;
  int32_t NoOfRows;
  bool AutoBeginTransaction;
  bool AutoApplyChanges;
  TGridRowShadingStyle RowShading;
  int32_t GridZoom;
  bool FilterSortTextMode;
  QString DateFormat;
  QString TimeFormat;
  QString DateTimeFormat;
  QString DateTimeTimeZoneOffset;
  // The key texts under which the proxy password, and the secrets the engine keeps, are scrambled.
  QString StoredSecretKey;
  QString EngineSecretKey;
  bool ShowThousandsSeparator;
  bool UseLocaleNumberFormat;

  // Network, proxy and logging
  bool DeverirUseProxy;
  CURLPROXYTYPE DeverirProxyType;
  QString DeverirProxyHost;
  int32_t DeverirProxyPort;
  QString DeverirProxyUsername;
  QString DeverirProxyPassword; // scrambled; unscrambled only at the moment of use
  bool DeverirVerifyCA;
  bool EnableHistoryLogging;
  bool EnableHistoryLogMaxBatchCount;
  int32_t HistoryLogMaxBatchCount;
  bool EnableHistoryLogMaxSizeForEachBatch;
  int32_t HistoryLogMaxSizeForEachBatch;
  bool EnableLoggingMode;
  bool EnableDiagnosticLogMaxBatchCount;
  int32_t DiagnosticLogMaxBatchCount;
  bool EnableDiagnosticLogMaxSizeForEachBatch;
  int32_t DiagnosticLogMaxSizeForEachBatch;

  // Never stored
  bool TaskBarButtonPerWindow;
  uint32_t GridColor1;
  uint32_t GridColor2;
  uint32_t GridColor3;
  uint8_t GridDisplayFlags; // 0x20: show memo values in the data editor's grid
  QString IntegerFormat;
  QString FloatFormat;
  bool SyncCurrentRecord;
  int32_t DefaultRowHeight;   // at 96 pixels per inch
  int32_t DefaultColumnWidth; // at 96 pixels per inch

  bool operator==(const TDeverirOptions&) const = default;
};

// The options, and their defaults (the options dialog resets a page to them and stores only
// what differs). Both hold nothing useful before LoadOptions.
inline TDeverirOptions DeverirOptions;
inline TDeverirOptions DeverirOptionDefaults;

// True for the whole run: the what's-new pane opens the cloud manager only while it is.
constexpr bool IsFirstInstance = true;
// Forms take their borderless flat look.
constexpr bool FlatLook = true;

// Fonts scaled to a resolution, kept for the forms that scale fonts per screen: font, then
// pixels per inch, to the scaled copy.
using TScaledFontCache = QHash<QFont, QHash<float, QFont>>;
TScaledFontCache& ScaledFontCache();

// The first part of the options load (LoadOptions, OptionsLoading.h): gives every option its
// default and then the value stored for it, with the folder defaults, the folder paths and the
// folder choice, and sets the key text under which stored secrets are unscrambled. Reads the
// store only.
void ReadStoredOptions();

// Writes one option's current value under its value name and in its stored form, as
// LoadOptions reads it back: option is the address of a member of DeverirOptions
// (StoreOption(&DeverirOptions.GridZoom)). False for an option that is never stored, and
// when the store refuses the write.
bool StoreOption(const void* option);

// The options (members of DeverirOptions) whose stored value the last ReadStoredOptions could
// not take: a text that names none of the option's choices, or a language this build does not
// offer. Each holds its default meanwhile; the stored value is the user's and stays.
QSet<const void*> OptionsWithUnmatchedStoredValues();

// How the options dialog stores an option: always, or removed when it equals its default so
// that a missing value means the default.
enum class TOptionStoreRule : uint8_t { RemoveWhenDefault, Always };
struct TOptionStore {
  const void* Option; // a member of DeverirOptions, as for StoreOption
  TOptionStoreRule Rule;
};

// Writes the listed options of values under their value names in the open product key, in
// list order, each by its rule (a removal compares with DeverirOptionDefaults). False at the
// first option that is never stored or whose write the store refuses.
bool StoreOptionValues(TDeverirRegistry& productKey, const TDeverirOptions& values,
                       std::span<const TOptionStore> options);

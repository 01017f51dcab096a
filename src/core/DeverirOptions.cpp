#include "core/DeverirOptions.h"

#include "core/ColorRoutines.h"
#include "core/StoredSecrets.h"

#include "core/DeverirFolders.h"
#include "platform/DeverirRegistry.h"

#include <QFontDatabase>

#include <algorithm>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// System colour indexes (ColorRoutines.cpp) of the palette's link and text colours.
constexpr TColor SystemLinkColor = 26;
constexpr TColor SystemTextColor = 8;

// How an option of type T is stored under its value name. Read changes the value only when a
// stored value of the right type gives one; Write stores it; WriteOrRemove stores it, or takes
// it out of the key when it equals the default (left empty: the whole value is compared).
template <typename T>
struct TCodec {
  std::function<void(const TDeverirRegistry&, const QString&, T&)> Read;
  std::function<bool(TDeverirRegistry&, const QString&, const T&)> Write;
  std::function<bool(TDeverirRegistry&, const QString&, const T& value, const T& defaultValue)> WriteOrRemove = nullptr;
};

bool RemoveStoredValue(TDeverirRegistry& reg, const QString& name)
{
  return !reg.ValueExists(name) || reg.DeleteValue(name);
}

// The rule most options follow: a value equal to its default is removed, so that a missing
// value always means the default.
template <typename T>
TCodec<T> WithDefaultRemoval(TCodec<T> codec)
{
  const auto write = codec.Write;
  codec.WriteOrRemove = [write](TDeverirRegistry& reg, const QString& name, const T& value, const T& defaultValue) {
    return value == defaultValue ? RemoveStoredValue(reg, name) : write(reg, name, value);
  };
  return codec;
}

// One option: where it lives in TDeverirOptions, its default, and its stored form. The
// writers take the options object to write from (DeverirOptions or a copy being edited).
struct TOptionRow {
  QString Name;       // the value name; empty for an option that is never stored
  const void* Option; // the member of DeverirOptions
  std::function<void()> SetDefault;
  std::function<void(const TDeverirRegistry&)> Read;
  std::function<bool(TDeverirRegistry&, const TDeverirOptions&)> Write;
  std::function<bool(TDeverirRegistry&, const TDeverirOptions&)> WriteOrRemove;
};

template <typename T>
TOptionRow Computed(const QString& name, T TDeverirOptions::*field, std::function<T()> makeDefault, TCodec<T> codec)
{
  if (!codec.WriteOrRemove)
    codec = WithDefaultRemoval(std::move(codec));
  return {name,
          &(DeverirOptions.*field),
          [=] { DeverirOptionDefaults.*field = makeDefault(); },
          [=](const TDeverirRegistry& reg) { codec.Read(reg, name, DeverirOptions.*field); },
          [=](TDeverirRegistry& reg, const TDeverirOptions& values) { return codec.Write(reg, name, values.*field); },
          [=](TDeverirRegistry& reg, const TDeverirOptions& values) {
            return codec.WriteOrRemove(reg, name, values.*field, DeverirOptionDefaults.*field);
          }};
}

template <typename T, typename D>
TOptionRow Row(const QString& name, T TDeverirOptions::*field, D value, TCodec<T> codec)
{
  const std::function<T()> makeDefault = [value] { return T(value); };
  return Computed<T>(name, field, makeDefault, std::move(codec));
}

template <typename T>
TCodec<T> NotStored()
{
  return {[](const TDeverirRegistry&, const QString&, T&) {},
          [](TDeverirRegistry&, const QString&, const T&) { return false; },
          [](TDeverirRegistry&, const QString&, const T&, const T&) { return false; }};
}

template <typename T, typename D>
TOptionRow Unstored(T TDeverirOptions::*field, D value)
{
  return Row(QString(), field, value, NotStored<T>());
}

// The value names whose stored value the last read could not take: a text that names no choice.
QSet<QString>& UnmatchedStoredNames()
{
  static QSet<QString> names;
  return names;
}

// Booleans as 0 or 1; any non-zero number reads as true.
TCodec<bool> Flag(bool negated = false)
{
  return {[=](const TDeverirRegistry& reg, const QString& name, bool& value) {
            if (const std::optional<uint32_t> stored = reg.ReadDword(name))
              value = (*stored != 0) != negated;
          },
          [=](TDeverirRegistry& reg, const QString& name, const bool& value) {
            return reg.WriteDword(name, value != negated ? 1 : 0);
          }};
}

// Integers and colours as the 32-bit number itself, through a mapping where one applies.
template <typename T>
TCodec<T> Number(
  std::function<T(uint32_t)> fromStored = [](uint32_t stored) { return T(stored); },
  std::function<uint32_t(T)> toStored = [](T value) { return uint32_t(value); })
{
  return {
    [=](const TDeverirRegistry& reg, const QString& name, T& value) {
      if (const std::optional<uint32_t> stored = reg.ReadDword(name))
        value = fromStored(*stored);
    },
    [=](TDeverirRegistry& reg, const QString& name, const T& value) { return reg.WriteDword(name, toStored(value)); }};
}

TCodec<QString> Text()
{
  return {
    [](const TDeverirRegistry& reg, const QString& name, QString& value) {
      if (std::optional<QString> stored = reg.ReadString(name))
        value = *stored;
    },
    [](TDeverirRegistry& reg, const QString& name, const QString& value) { return reg.WriteString(name, value); }};
}

// Enumerations as one of their texts: the member names, or the fixed texts of the option. The
// texts compare exactly, letter case included; a text that matches none leaves the value.
template <typename T>
TCodec<T> Choice(const QStringList& texts)
{
  return {[=](const TDeverirRegistry& reg, const QString& name, T& value) {
            const std::optional<QString> stored = reg.ReadString(name);
            const qsizetype index = texts.indexOf(stored.value_or(QString()));
            if (index >= 0)
              value = T(index);
            else if (stored)
              UnmatchedStoredNames().insert(name);
          },
          [=](TDeverirRegistry& reg, const QString& name, const T& value) {
            const qsizetype index = qsizetype(value);
            return index >= 0 && index < texts.size() && reg.WriteString(name, texts[index]);
          }};
}

// A font as two values, its name and its size in points, each read on its own.
TCodec<QFont> Font()
{
  return {[](const TDeverirRegistry& reg, const QString& name, QFont& font) {
            if (std::optional<QString> family = reg.ReadString(name + u"Name"_s))
              font.setFamily(*family);
            if (const std::optional<uint32_t> size = reg.ReadDword(name + u"Size"_s); size && int32_t(*size) > 0)
              font.setPointSize(int32_t(*size));
          },
          [](TDeverirRegistry& reg, const QString& name, const QFont& font) {
            return reg.WriteString(name + u"Name"_s, font.family()) &&
                   reg.WriteDword(name + u"Size"_s, uint32_t(font.pointSize()));
          },
          // The name and the size are each removed when they equal the default's.
          [](TDeverirRegistry& reg, const QString& name, const QFont& font, const QFont& defaultFont) {
            const QString family = name + u"Name"_s;
            const QString size = name + u"Size"_s;
            return (font.family() == defaultFont.family() ? RemoveStoredValue(reg, family)
                                                          : reg.WriteString(family, font.family())) &&
                   (font.pointSize() == defaultFont.pointSize() ? RemoveStoredValue(reg, size)
                                                                : reg.WriteDword(size, uint32_t(font.pointSize())));
          }};
}

// A language by its code; a code of a language this build does not carry gives the build
// language.
TCodec<TLanguageID> Language()
{
  return {[](const TDeverirRegistry& reg, const QString& name, TLanguageID& value) {
            if (std::optional<QString> code = reg.ReadString(name)) {
              const TLanguageID id = LanguageCodeToId(*code);
              const bool offered = IsLanguageAvailable(id) && LanguageIdToCode(id) == *code;
              value = offered ? id : BuildLanguageId();
              if (!offered)
                UnmatchedStoredNames().insert(name);
            }
          },
          [](TDeverirRegistry& reg, const QString& name, const TLanguageID& value) {
            return reg.WriteString(name, LanguageIdToCode(value));
          }};
}

// Stored 2 is held as 1 and stored 1 as 2; 3 stays; anything else is 0.
int32_t DockingStyleFromStored(uint32_t stored) { return stored == 2 ? 1 : stored == 1 ? 2 : stored == 3 ? 3 : 0; }

uint32_t DockingStyleToStored(int32_t value) { return value == 1 ? 2 : value == 2 ? 1 : uint32_t(value); }

TThreadPriority PriorityFromStored(uint32_t stored)
{
  return stored >= 1 && stored <= 7 ? TThreadPriority(stored - 1) : tpNormal;
}

uint32_t PriorityToStored(TThreadPriority priority) { return uint32_t(priority) + 1; }

// The system's message font, or its menu font, as name and size only. The windowing systems
// Qt serves give one interface font; it stands for both.
QFont SystemMessageFont()
{
  const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  return QFont(font.family(), font.pointSize());
}

QFont DefaultEditorFont()
{
  const bool hasConsolas = QFontDatabase::families().contains(u"Consolas"_s);
  return QFont(hasConsolas ? u"Consolas"_s : u"Courier New"_s, 10);
}

// Every option: value name, member, default and stored form.
const std::vector<TOptionRow>& OptionTable()
{
  using O = TDeverirOptions;
  const QStringList themeNames{u"themeWindows"_s, u"themeDark"_s};
  const QStringList codeCompleteStyleNames{u"codeCompleteStyleEnter"_s, u"codeCompleteStyleSelect"_s};
  const QStringList codeInsightActionNames{u"ciDesign"_s, u"ciView"_s, u"ciReveal"_s, u"ciJump"_s};
  const QStringList queryLayoutNames{u"qlNewTab"_s, u"qlBelowEditor"_s, u"qlNextToEditor"_s};
  const QStringList chartListSortTexts{u"SortByModifiedDate"_s, u"SortByName"_s, u"SortByChartType"_s};
  const QStringList rowShadingTexts{u"grsNone"_s, u"grsAltRows"_s, u"grsEveryThirdRow"_s};
  const QStringList proxyTypeNames{u"CURLPROXY_HTTP"_s,    u"CURLPROXY_HTTP_1_0"_s,       u"CURLPROXY_DUMMY2"_s,
                                   u"CURLPROXY_DUMMY3"_s,  u"CURLPROXY_SOCKS4"_s,         u"CURLPROXY_SOCKS5"_s,
                                   u"CURLPROXY_SOCKS4A"_s, u"CURLPROXY_SOCKS5_HOSTNAME"_s};
  static const std::vector<TOptionRow> table{
    // General
    Row(u"DeverirTheme"_s, &O::DeverirTheme, themeWindows, Choice<TDeverirTheme>(themeNames)),
    Row(u"OneDeverirInstance"_s, &O::OneDeverirInstance, true, Flag()),
    Row(u"OnePopupFormInstance"_s, &O::OnePopupFormInstance, true, Flag()),
    Row(u"ShowStoredProcWizard"_s, &O::ShowStoredProcWizard, true, Flag()),
    Row(u"AskSaveNewQuery"_s, &O::AskSaveNewQuery, true, Flag()),
    Row(u"AskSaveNewTableProfile"_s, &O::AskSaveNewTableProfile, true, Flag()),
    Row(u"ShowSQLPreviewOnSave"_s, &O::ShowSQLPreviewOnSave, true, Flag()),
    Row(u"UseSafeConfirmDialogInMainWindow"_s, &O::UseSafeConfirmDialogInMainWindow, true, Flag()),
    Computed<TLanguageID>(u"UILanguage"_s + LanguageIdToCode(BuildLanguageId()), &O::UILanguage, BuildLanguageId,
                          Language()),
    Row(u"DockingStyle2"_s, &O::DockingStyle2, 0, Number<int32_t>(DockingStyleFromStored, DockingStyleToStored)),
    Row(u"StartupOption"_s, &O::StartupOption, 0, Number<int32_t>()),
    Row(u"ShowToolbarCaption"_s, &O::ShowToolbarCaption, true, Flag()),
    Row(u"PPriority"_s, &O::PPriority, tpNormal, Number<TThreadPriority>(PriorityFromStored, PriorityToStored)),
    Row(u"ExternalEditor"_s, &O::ExternalEditor, QString(), Text()),
    Row(u"ExportWizardPath"_s, &O::ExportWizardPath, QString(), Text()),
    Row(u"ProductWebPage"_s, &O::ProductWebPage, QString(), Text()),
    Row(u"AutoCheckUpdate"_s, &O::AutoCheckUpdate, true, Flag()),
    Row(u"ShareUsageData"_s, &O::ShareUsageData, false, Flag()),
    // Code completion and script editor
    Row(u"UseCodeCompletion"_s, &O::UseCodeCompletion, true, Flag()),
    Row(u"AutoUpdateCodeCompletionInfo"_s, &O::AutoUpdateCodeCompletionInfo, true, Flag()),
    Row(u"IdCacheFetchSystemObjects"_s, &O::IdCacheFetchSystemObjects, true, Flag()),
    Row(u"CodeCompletionStyle"_s, &O::CodeCompletionStyle, codeCompleteStyleEnter,
        Choice<TCodeCompleteStyle>(codeCompleteStyleNames)),
    Row(u"UseSyntaxHighlighting"_s, &O::UseSyntaxHighlighting, true, Flag()),
    Row(u"SyntaxHighlightingSize"_s, &O::SyntaxHighlightingSize, 10, Number<int32_t>()),
    Row(u"CodeInsightShowPanel"_s, &O::CodeInsightShowPanel, true, Flag()),
    Row(u"CodeInsightPanelDelay"_s, &O::CodeInsightPanelDelay, 500, Number<int32_t>()),
    Row(u"CodeInsightSchemaAction"_s, &O::CodeInsightSchemaAction, ciReveal,
        Choice<TCodeInsightAction>(codeInsightActionNames)),
    Row(u"CodeInsightTableAction"_s, &O::CodeInsightTableAction, ciDesign,
        Choice<TCodeInsightAction>(codeInsightActionNames)),
    Row(u"CodeInsightFieldAction"_s, &O::CodeInsightFieldAction, ciJump,
        Choice<TCodeInsightAction>(codeInsightActionNames)),
    Row(u"CodeInsightResolveLocally"_s, &O::CodeInsightResolveLocally, true, Flag()),
    Row(u"EditorShowLineNumber"_s, &O::EditorShowLineNumber, true, Flag()),
    Row(u"EditorUseCodeFolding"_s, &O::EditorUseCodeFolding, true, Flag()),
    Row(u"EditorUseBraceHighlighting"_s, &O::EditorUseBraceHighlighting, true, Flag()),
    Row(u"EditorTabStops"_s, &O::EditorTabStops, 2, Number<int32_t>()),
    Row(u"EditorUseWordWrap"_s, &O::EditorUseWordWrap, true, Flag()),
    Row(u"EditorInsertSpaces"_s, &O::EditorInsertSpaces, true, Flag()),
    Row(u"FormatBraceLength"_s, &O::FormatBraceLength, 26, Number<int32_t>()),
    Row(u"FormatUpper"_s, &O::FormatUpper, true, Flag()),
    // Auto-save
    Row(u"AutoSave"_s, &O::AutoSave, true, Flag()),
    Row(u"AutoSaveInterval"_s, &O::AutoSaveInterval, 30, Number<int32_t>()),
    Row(u"AutoSaveModel"_s, &O::AutoSaveModel, true, Flag()),
    Row(u"AutoSaveModelInterval"_s, &O::AutoSaveModelInterval, 180, Number<int32_t>()),
    Row(u"AutoSaveCharts"_s, &O::AutoSaveCharts, true, Flag()),
    Row(u"AutoSaveChartsInterval"_s, &O::AutoSaveChartsInterval, 180, Number<int32_t>()),
    // Fonts, each stored as <name>Name and <name>Size. The options dialog stores the default
    // font too, and it is read back so that the choice lasts; the menu font is never stored.
    Computed<QFont>(u"DefaultFont"_s, &O::DefaultFont, SystemMessageFont, Font()),
    Computed<QFont>(QString(), &O::MenuFont, SystemMessageFont, NotStored<QFont>()),
    Computed<QFont>(u"GridFont"_s, &O::GridFont, SystemMessageFont, Font()),
    Computed<QFont>(u"EditorFont"_s, &O::EditorFont, DefaultEditorFont, Font()),
    // Colours
    Row(u"GridEditColor"_s, &O::GridEditColor, 0x0026A7FF, Number<uint32_t>()),
    Row(u"GridEditColorDark"_s, &O::GridEditColorDark, 0x00006AD2, Number<uint32_t>()),
    // Each theme's syntax colours stand out from its editor background by 4.5:1 or more.
    Row(u"EditorBackgroundColor"_s, &O::EditorBackgroundColor, 0x00FFFFFF, Number<uint32_t>()),
    Row(u"EditorCommonColor"_s, &O::EditorCommonColor, 0x00424242, Number<uint32_t>()),
    Row(u"EditorKeywordsColor"_s, &O::EditorKeywordsColor, 0x00E57208, Number<uint32_t>()),
    Row(u"EditorCommentsColor"_s, &O::EditorCommentsColor, 0x00747474, Number<uint32_t>()),
    Row(u"EditorStringsColor"_s, &O::EditorStringsColor, 0x003D14E5, Number<uint32_t>()),
    Row(u"EditorNumbersColor"_s, &O::EditorNumbersColor, 0x00388700, Number<uint32_t>()),
    Row(u"EditorBackgroundColorDark"_s, &O::EditorBackgroundColorDark, 0x00282828, Number<uint32_t>()),
    Row(u"EditorCommonColorDark"_s, &O::EditorCommonColorDark, 0x00F0F0F0, Number<uint32_t>()),
    Row(u"EditorKeywordsColorDark"_s, &O::EditorKeywordsColorDark, 0x00F0C479, Number<uint32_t>()),
    Row(u"EditorCommentsColorDark"_s, &O::EditorCommentsColorDark, 0x00999999, Number<uint32_t>()),
    Row(u"EditorStringsColorDark"_s, &O::EditorStringsColorDark, 0x00886AFF, Number<uint32_t>()),
    Row(u"EditorNumbersColorDark"_s, &O::EditorNumbersColorDark, 0x006AFFAA, Number<uint32_t>()),
    // The profiling diagrams' bars by default in roles of the palette, which stand out from the
    // grid in either theme: the bars in the link colour, the spotlighted bar in the text colour.
    Row(u"DataProfilingBarColor"_s, &O::DataProfilingBarColor, clSystemColor | SystemLinkColor, Number<uint32_t>()),
    Row(u"DataProfilingSpotlightColor"_s, &O::DataProfilingSpotlightColor, clSystemColor | SystemTextColor,
        Number<uint32_t>()),
    Row(u"DataProfilingDataQualityBarColor"_s, &O::DataProfilingDataQualityBarColor, 0x00FFD366, Number<uint32_t>()),
    // Object tree, panes and snippets
    Row(u"ShowTableTree"_s, &O::ShowTableTree, true, Flag()),
    Row(u"ShowFieldTree"_s, &O::ShowFieldTree, true, Flag()),
    Row(u"ShowSystemItem"_s, &O::ShowSystemItem, false, Flag()),
    Row(u"ShowTableProfiles"_s, &O::ShowTableProfiles, true, Flag()),
    Row(u"ShowBigAIButton"_s, &O::ShowBigAIButton, true, Flag()),
    Row(u"KeepActualRowCount"_s, &O::KeepActualRowCount, false, Flag()),
    Row(u"ShowSnippet"_s, &O::ShowSnippet, true, Flag()),
    Row(u"HidePresetSnippets"_s, &O::ShowPresetSnippets, true, Flag(true)),
    Row(u"HideDiffConnTypeSnippets"_s, &O::ShowDiffConnTypeSnippets, false, Flag(true)),
    Row(u"QueryLayout"_s, &O::QueryLayout, qlBelowEditor, Choice<TQueryLayout>(queryLayoutNames)),
    Row(u"DashboardChartListSortType"_s, &O::DashboardChartListSortType, 0, Choice<int32_t>(chartListSortTexts)),
    // Records, data grid and display formats
    Row(u"LimitRecord"_s, &O::LimitRecord, true, Flag()),
    Row(u"NoOfRows"_s, &O::NoOfRows, 1000, Number<int32_t>()),
    Row(u"AutoBeginTransaction"_s, &O::AutoBeginTransaction, false, Flag()),
    Row(u"AutoApplyChanges"_s, &O::AutoApplyChanges, true, Flag()),
    Row(u"RowShading"_s, &O::RowShading, grsEveryThirdRow, Choice<TGridRowShadingStyle>(rowShadingTexts)),
    Row(u"GridZoom"_s, &O::GridZoom, 100, Number<int32_t>()),
    Row(u"FilterSortTextMode"_s, &O::FilterSortTextMode, false, Flag()),
    Row(u"DateFormat"_s, &O::DateFormat, QString(), Text()),
    Row(u"TimeFormat"_s, &O::TimeFormat, QString(), Text()),
    Row(u"DateTimeFormat"_s, &O::DateTimeFormat, QString(), Text()),
    Row(u"DateTimeTimeZoneOffset"_s, &O::DateTimeTimeZoneOffset, QString(), Text()),
    Row(u"ShowThousandsSeparator"_s, &O::ShowThousandsSeparator, false, Flag()),
    Row(u"UseLocaleNumberFormat"_s, &O::UseLocaleNumberFormat, true, Flag()),
    // Network, proxy and logging
    Row(u"DeverirUseProxy"_s, &O::DeverirUseProxy, false, Flag()),
    Row(u"DeverirProxyType"_s, &O::DeverirProxyType, CURLPROXY_HTTP, Choice<CURLPROXYTYPE>(proxyTypeNames)),
    Row(u"DeverirProxyHost"_s, &O::DeverirProxyHost, QString(), Text()),
    Row(u"DeverirProxyPort"_s, &O::DeverirProxyPort, 0, Number<int32_t>()),
    Row(u"DeverirProxyUsername"_s, &O::DeverirProxyUsername, QString(), Text()),
    // The scrambled form of the empty password is the empty text.
    Row(u"DeverirProxyPassword"_s, &O::DeverirProxyPassword, QString(), Text()),
    Row(u"StoredSecretKey"_s, &O::StoredSecretKey, QString::fromLatin1(BuiltInStoredSecretKeyText()), Text()),
    Row(u"EngineSecretKey"_s, &O::EngineSecretKey, QString::fromLatin1(BuiltInEngineSecretKeyText()), Text()),
    Row(u"DeverirVerifyCA"_s, &O::DeverirVerifyCA, true, Flag()),
    Row(u"EnableHistoryLogging"_s, &O::EnableHistoryLogging, true, Flag()),
    Row(u"EnableHistoryLogMaxBatchCount"_s, &O::EnableHistoryLogMaxBatchCount, true, Flag()),
    Row(u"HistoryLogMaxBatchCount"_s, &O::HistoryLogMaxBatchCount, 10, Number<int32_t>()),
    Row(u"EnableHistoryLogMaxSizeForEachBatch"_s, &O::EnableHistoryLogMaxSizeForEachBatch, true, Flag()),
    Row(u"HistoryLogMaxSizeForEachBatch"_s, &O::HistoryLogMaxSizeForEachBatch, 50, Number<int32_t>()),
    Row(u"EnableLoggingMode"_s, &O::EnableLoggingMode, false, Flag()),
    Row(u"EnableDiagnosticLogMaxBatchCount"_s, &O::EnableDiagnosticLogMaxBatchCount, true, Flag()),
    Row(u"DiagnosticLogMaxBatchCount"_s, &O::DiagnosticLogMaxBatchCount, 10, Number<int32_t>()),
    Row(u"EnableDiagnosticLogMaxSizeForEachBatch"_s, &O::EnableDiagnosticLogMaxSizeForEachBatch, true, Flag()),
    Row(u"DiagnosticLogMaxSizeForEachBatch"_s, &O::DiagnosticLogMaxSizeForEachBatch, 50, Number<int32_t>()),
    // Never stored
    Unstored(&O::TaskBarButtonPerWindow, true),
    Unstored(&O::GridColor1, 0x00FFFFFF),
    Unstored(&O::GridColor2, 0x00F9F9F9),
    Unstored(&O::GridColor3, 0x00FFFAF5),
    Unstored(&O::GridDisplayFlags, 0x20),
    Unstored(&O::IntegerFormat, QString()),
    Unstored(&O::FloatFormat, QString()),
    Unstored(&O::SyncCurrentRecord, true),
    Unstored(&O::DefaultRowHeight, 22),
    Unstored(&O::DefaultColumnWidth, 150),
  };
  return table;
}

void ReadProductKey()
{
  TDeverirRegistry reg;
  if (!reg.OpenKeyReadOnly(ProductKey))
    return;
  for (const TOptionRow& row : OptionTable())
    row.Read(reg);
  ReadFolderChoice(reg);
}

} // namespace

TDeverirTheme AppTheme() { return DeverirOptions.DeverirTheme; }

TScaledFontCache& ScaledFontCache()
{
  static TScaledFontCache cache;
  return cache;
}

void ReadStoredOptions()
{
  UnmatchedStoredNames().clear();
  for (const TOptionRow& row : OptionTable())
    row.SetDefault();
  DeverirOptions = DeverirOptionDefaults;
  SetFolderDefaults();
  ReadFolderPaths();
  ReadProductKey();
  // Secrets read from here on are unscrambled under the key text the options just gave.
  SetStoredSecretKeyText(DeverirOptions.StoredSecretKey.toLatin1());
}

bool StoreOption(const void* option)
{
  for (const TOptionRow& row : OptionTable())
    if (row.Option == option && !row.Name.isEmpty()) {
      TDeverirRegistry reg;
      TDeverirRegistryUpdate update;
      return reg.OpenKey(ProductKey, true) && row.Write(reg, DeverirOptions);
    }
  return false;
}

bool StoreOptionValues(TDeverirRegistry& productKey, const TDeverirOptions& values,
                       std::span<const TOptionStore> options)
{
  for (const TOptionStore& store : options) {
    const auto row = std::find_if(OptionTable().begin(), OptionTable().end(),
                                  [&](const TOptionRow& candidate) { return candidate.Option == store.Option; });
    if (row == OptionTable().end() || row->Name.isEmpty())
      return false;
    const bool always = store.Rule == TOptionStoreRule::Always;
    if (!(always ? row->Write(productKey, values) : row->WriteOrRemove(productKey, values)))
      return false;
  }
  return true;
}

QSet<const void*> OptionsWithUnmatchedStoredValues()
{
  QSet<const void*> options;
  for (const TOptionRow& row : OptionTable())
    if (!row.Name.isEmpty() && UnmatchedStoredNames().contains(row.Name))
      options.insert(row.Option);
  return options;
}

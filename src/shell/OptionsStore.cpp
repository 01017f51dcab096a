/*
 * Carries the options dialog's edits between the running globals and the settings.
 * CurrentOptionEdits copies the globals into a TOptionEdits, StoreOptionEdits writes such a copy
 * to the registry as one update, and ApplyOptionEdits puts it back into the globals and tells the
 * rest of the program. Storing comes before applying, so a refused write leaves the running
 * options alone. The store lists name an option by the address of its member in the global
 * DeverirOptions, while the value written is taken from the edits.
 */
#include "shell/OptionsStore.h"

#include "core/OracleClientLocator.h"
#include "core/OptionsNotifier.h"
#include "engine/CCDeverir.h"
#include "model/AIAssistantOptions.h"
#include "model/CONotificationCenter.h"
#include "model/OptionsPush.h"
#include "platform/DeverirRegistry.h"

#include <vector>

namespace {

std::function<void()>& OptionsSavedHook()
{
  // Being local to the function, the hook is constructed on first use, so it can be set even while
  // other files' static objects are still being initialised.
  static std::function<void()> hook;
  return hook;
}

constexpr auto OptionsRemovedWhenDefault = TOptionStoreRule::RemoveWhenDefault;
constexpr auto OptionsAlwaysStored = TOptionStoreRule::Always;

// The product key's values the dialog stores before the folders, in their stored order.
std::vector<TOptionStore> LeadingStoredOptions()
{
  // These addresses only identify the options and must point into the global: KeptStored holds
  // addresses of the same object, so a pointer into the edited copy would never match there.
  const TDeverirOptions& o = DeverirOptions;
  const auto d = [](const void* option) { return TOptionStore{option, OptionsRemovedWhenDefault}; };
  // The theme is the one entry of this list that is written even when it equals its default.
  return {{&o.DeverirTheme, OptionsAlwaysStored},
          d(&o.OneDeverirInstance),
          d(&o.OnePopupFormInstance),
          d(&o.ShowStoredProcWizard),
          d(&o.AskSaveNewQuery),
          d(&o.AskSaveNewTableProfile),
          d(&o.UseSafeConfirmDialogInMainWindow),
          d(&o.UILanguage),
          d(&o.DockingStyle2),
          d(&o.UseCodeCompletion),
          d(&o.AutoUpdateCodeCompletionInfo),
          d(&o.IdCacheFetchSystemObjects),
          d(&o.CodeCompletionStyle),
          d(&o.UseSyntaxHighlighting),
          d(&o.SyntaxHighlightingSize),
          d(&o.CodeInsightShowPanel),
          d(&o.CodeInsightPanelDelay),
          d(&o.CodeInsightSchemaAction),
          d(&o.CodeInsightTableAction),
          d(&o.CodeInsightFieldAction),
          d(&o.CodeInsightResolveLocally),
          d(&o.AutoSave),
          d(&o.AutoSaveInterval),
          d(&o.AutoSaveModel),
          d(&o.AutoSaveModelInterval),
          d(&o.AutoSaveCharts),
          d(&o.AutoSaveChartsInterval),
          d(&o.ShowSQLPreviewOnSave),
          d(&o.StartupOption),
          d(&o.ShowToolbarCaption),
          d(&o.GridEditColor),
          d(&o.GridEditColorDark),
          d(&o.DefaultFont),
          d(&o.GridFont),
          d(&o.EditorFont),
          d(&o.EditorBackgroundColorDark),
          d(&o.EditorCommonColorDark),
          d(&o.EditorKeywordsColorDark),
          d(&o.EditorCommentsColorDark),
          d(&o.EditorStringsColorDark),
          d(&o.EditorNumbersColorDark),
          d(&o.EditorBackgroundColor),
          d(&o.EditorCommonColor),
          d(&o.EditorKeywordsColor),
          d(&o.EditorCommentsColor),
          d(&o.EditorStringsColor),
          d(&o.EditorNumbersColor),
          d(&o.EditorShowLineNumber),
          d(&o.EditorUseCodeFolding),
          d(&o.EditorUseBraceHighlighting),
          d(&o.EditorTabStops),
          d(&o.EditorUseWordWrap),
          d(&o.EditorInsertSpaces),
          d(&o.ShowTableTree),
          d(&o.ShowFieldTree),
          d(&o.ShowSystemItem),
          d(&o.ShowTableProfiles),
          d(&o.LimitRecord),
          d(&o.NoOfRows),
          d(&o.AutoBeginTransaction),
          d(&o.AutoApplyChanges),
          d(&o.RowShading),
          d(&o.GridZoom),
          d(&o.DateFormat),
          d(&o.TimeFormat),
          d(&o.DateTimeFormat),
          d(&o.DateTimeTimeZoneOffset),
          d(&o.ShowThousandsSeparator)};
}

// Those after the folders, in their stored order.
std::vector<TOptionStore> TrailingStoredOptions()
{
  const TDeverirOptions& o = DeverirOptions;
  const auto d = [](const void* option) { return TOptionStore{option, OptionsRemovedWhenDefault}; };
  const auto a = [](const void* option) { return TOptionStore{option, OptionsAlwaysStored}; };
  // Update check, usage sharing and the logging limits are written even at their defaults; the
  // number format, the external editor and the connection settings from DeverirUseProxy to
  // DeverirVerifyCA are removed then.
  return {d(&o.UseLocaleNumberFormat),
          d(&o.ExternalEditor),
          a(&o.AutoCheckUpdate),
          d(&o.DeverirUseProxy),
          d(&o.DeverirProxyType),
          d(&o.DeverirProxyHost),
          d(&o.DeverirProxyPort),
          d(&o.DeverirProxyUsername),
          d(&o.DeverirProxyPassword),
          d(&o.DeverirVerifyCA),
          a(&o.ShareUsageData),
          a(&o.EnableHistoryLogging),
          a(&o.EnableHistoryLogMaxBatchCount),
          a(&o.HistoryLogMaxBatchCount),
          a(&o.EnableHistoryLogMaxSizeForEachBatch),
          a(&o.HistoryLogMaxSizeForEachBatch),
          a(&o.EnableLoggingMode),
          a(&o.EnableDiagnosticLogMaxBatchCount),
          a(&o.DiagnosticLogMaxBatchCount),
          a(&o.EnableDiagnosticLogMaxSizeForEachBatch),
          a(&o.DiagnosticLogMaxSizeForEachBatch)};
}

// The folder choice: the root, the export wizard's folder and the switch always; the logs
// folder only while the folders are chosen by hand, and then never removed.
bool StoreFolderChoice(TDeverirRegistry& productKey, const TOptionEdits& edits)
{
  const TOptionStore exportWizard{&DeverirOptions.ExportWizardPath, OptionsAlwaysStored};
  // The chain stops at the first refused write, and the false travels up to StoreOptionEdits,
  // which discards what was already written. With ManualPaths off, LogsPath is not touched and the
  // step still succeeds.
  return productKey.WriteString(QStringLiteral("RootPath"), edits.Folders.RootPath) &&
         StoreOptionValues(productKey, edits.Options, {&exportWizard, 1}) &&
         productKey.WriteDword(QStringLiteral("ManualPaths"), edits.Folders.ManualPaths) &&
         (!edits.Folders.ManualPaths || productKey.WriteString(QStringLiteral("LogsPath"), edits.Folders.LogsPath));
}

std::vector<TOptionStore> WithoutKept(std::vector<TOptionStore> options, const TOptionEdits& edits)
{
  // A kept option leaves the list altogether, so its stored value is neither overwritten nor
  // removed as a default. The remaining entries keep their order.
  std::erase_if(options, [&](const TOptionStore& store) { return edits.KeptStored.contains(store.Option); });
  return options;
}

bool StoreProductKey(const TOptionEdits& edits)
{
  const std::vector<TOptionStore> leading = WithoutKept(LeadingStoredOptions(), edits);
  const std::vector<TOptionStore> trailing = WithoutKept(TrailingStoredOptions(), edits);
  TDeverirRegistry reg;
  // The folders go between the two lists to keep the stored order of the values.
  return reg.OpenKey(ProductKey, true) && StoreOptionValues(reg, edits.Options, leading) &&
         StoreFolderChoice(reg, edits) && StoreOptionValues(reg, edits.Options, trailing);
}

bool StoreProfilesFolder(const TOptionEdits& edits)
{
  TDeverirRegistry reg;
  // Folders not chosen by hand count as success with nothing written; returning false here would
  // discard the whole update.
  return !edits.Folders.ManualPaths ||
         (reg.OpenKey(ProductKey, true) && reg.WriteString(QStringLiteral("ProfilesPath"), edits.Folders.ProfilesPath));
}

bool StoreOracleClient(const TOptionEdits& edits)
{
  TDeverirRegistry reg;
  const QString name = QStringLiteral("OCIDLL64");
  if (!reg.OpenKey(QStringLiteral("Software\\Ambervale\\DeverirOra"), true))
    return false;
  // An empty path means no client is chosen, which is stored as an absent value. A value that is
  // already absent is success, so clearing the path twice does not fail the update.
  if (edits.OracleClientPath.isEmpty())
    return !reg.ValueExists(name) || reg.DeleteValue(name);
  return reg.WriteString(name, edits.OracleClientPath);
}

} // namespace

TOptionEdits CurrentOptionEdits()
{
  // The values follow the member order of TOptionEdits. KeptStored is left out and starts empty,
  // so nothing is kept until the dialog adds to it.
  return {DeverirOptions, FolderOptions, ToolPaths, OracleClientPath(), CurrentAIAssistantEdits()};
}

bool StoreOptionEdits(const TOptionEdits& edits)
{
  // Opened before the first write, since the functions below each use their own TDeverirRegistry
  // and their writes have to belong to this one update.
  TDeverirRegistryUpdate update;
  const bool written = StoreProductKey(edits) && StoreAIAssistantOptions(edits.AI, AIAssistantConfigUUIDs()) &&
                       StoreProfilesFolder(edits) && StoreOracleClient(edits);
  if (!written) {
    update.Discard();
    return false;
  }
  // Saving can still fail after each write was accepted, so the commit's result is the answer.
  return update.Commit();
}

void ApplyOptionEdits(const TOptionEdits& edits)
{
  // The assignment below overwrites the whole struct, so the running theme is set aside first.
  // With theme A running and B chosen, B has gone into the settings and A stays in DeverirOptions
  // until the next start.
  const TDeverirTheme runningTheme = DeverirOptions.DeverirTheme;
  DeverirOptions = edits.Options;
  DeverirOptions.DeverirTheme = runningTheme;
  FolderOptions = edits.Folders;
  ToolPaths = edits.Tools;
  OracleClientPath() = edits.OracleClientPath;
  // Compared before the AI edits are handed over, while AIAssistantOptions still has the former
  // value.
  const bool aiShowChanged = AIAssistantOptions.AIAssistantShow != edits.AI.Options.AIAssistantShow;
  ApplyAIAssistantEdits(edits.AI);
  // The fonts may just have changed, so fonts scaled from the former options must not be handed
  // out again.
  ScaledFontCache().clear();
  // The hook runs after the globals are replaced, so it reads the new values. It is optional, and
  // calling an empty std::function would throw.
  if (OptionsSavedHook())
    OptionsSavedHook()();
  if (CCDeverir)
    UpdateOptionsToLibCC();
  // Emitted after the push, so directly connected listeners find both the globals and the core
  // library up to date.
  emit OptionsNotifier().OptionsChanged();
  if (aiShowChanged && CONotificationCenter)
    CONotificationCenter->postNotification(QStringLiteral("AIFeatureVisibleChanged"), 0, nullptr);
}

// Replaces the former hook; an empty function removes it.
void SetOptionsSavedHook(std::function<void()> hook) { OptionsSavedHook() = std::move(hook); }

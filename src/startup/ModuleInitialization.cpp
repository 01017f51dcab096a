#include "startup/ModuleInitialization.h"

#include "ai/AIAssistantQueryManager.h"
#include "core/Localization.h"
#include "editor/CodeInsightOptions.h"
#include "editor/EESQLPreviewView.h"
#include "engine/LibCurl.h"
#include "engine/LibODBC.h"
#include "engine/LibQB.h"
#include "forms/WDialogs.h"
#include "icons/ImageCollections.h"
#include "icons/StoredThemeIcons.h"
#include "model/CMBase.h"
#include "model/CMChartsObjectTypeRows.h"
#include "model/CMCloudObjectTypeRows.h"
#include "model/CMProjectObjectTypeRows.h"
#include "model/CMDbObjectTypeRows.h"
#include "model/CMServerObjectTypeRows.h"
#include "model/OperationNames.h"
#include "shell/FeatureTourCatalogue.h"
#include "shell/OptionForm.h"
#include "startup/AboutForm.h"
#include "startup/DeverirInitialization.h"
#include "startup/EngineCallbacks.h"
#include "startup/QSYHttp.h"
#include "startup/FontWarmUp.h"
#include "startup/SplashForm.h"
#include "startup/StartupImageThreads.h"

#include <QApplication>

#include <cstddef>
#include <iterator>

namespace {

// The script editor's hover menu opens the options dialog at its code-insight page, modal.
void InstallCodeInsightOptions()
{
  SetCodeInsightOptionsPresenter([](QWidget* owner) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TOptionForm form(owner);
    form.SetNode(TOptionPage::CodeInsight);
    QApplication::restoreOverrideCursor();
    form.exec();
  });
}

// The Ask-AI hosts open the options dialog at its AI Assistant page, modal.
void InstallAIAssistantOptions()
{
  SetAIAssistantOptionsPresenter([](QWidget* owner) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TOptionForm form(owner);
    form.SetNode(TOptionPage::AI);
    QApplication::restoreOverrideCursor();
    form.exec();
  });
}

struct TModuleStep {
  void (*Initialize)();
  void (*Finalize)();
};

// In start order: the font database read on a worker while the main thread goes on, the global
// thread pool held to one thread until the first window (its end comes from the main block; the
// finalization only catches a start that ends before), the theme icons kept from the last run
// (before the splash, which shows the first of them), the message boxes that the lower layers
// report errors through, the splash's picture as soon as the application exists, the icon
// collections that live until the end, the text dictionary, the engine's start-up after the
// modules it relies on, the splash's texts; unixODBC and the query-builder library load when
// first used and are freed before the end.
constexpr TModuleStep ModuleSteps[] = {
  {StartFontWarmUp, WaitFontWarmUp},
  {LimitImageThreadsForStartUp, EndImageThreadLimit},
  {OpenStoredThemeIcons, CloseStoredThemeIcons},
  {InstallMessageBoxes, nullptr},
  // The main block frees the splash once the first window is up; the finalization only catches
  // a start that ends before that.
  {InitializeSplash, FreeSplash},
  {InstallAboutBox, nullptr},
  {InitializeImageCollections, FinalizeImageCollections},
  {InitializeLocalization, FinalizeLocalization},
  {InstallFeatureTourServices, nullptr},
  // The forms' SQL preview pages show their scripts in the script editor.
  {InstallEditorSQLPreviewViews, nullptr},
  {InstallCodeInsightOptions, nullptr},
  {InstallAIAssistantOptions, nullptr},
  {LoadLibODBCOnFirstUse, UnloadLibODBC},
  // libcurl loads with the first HTTP client, not here; it goes at the end all the same.
  {nullptr, FinalizeLibCurl},
  {nullptr, FinalizeQSYHttp},
  {InitializeOperationNames, FinalizeOperationNames},
  // The object-type rows of the wrapper families: in place before any worker starts, withdrawn
  // after the registry's end has waited for the last one.
  {RegisterProjectObjectTypeRows, UnregisterProjectObjectTypeRows},
  {RegisterChartsObjectTypeRows, UnregisterChartsObjectTypeRows},
  {RegisterCloudObjectTypeRows, UnregisterCloudObjectTypeRows},
  {RegisterServerObjectTypeRows, UnregisterServerObjectTypeRows},
  {RegisterDbObjectTypeRows, UnregisterDbObjectTypeRows},
  // The wrapper registry outlives the engine's start-up: its wrappers call nothing in the core
  // library when they are freed, which happens only after every worker has ended.
  {InitializeCMBase, FinalizeCMBase},
  {InitializeDeverir, FinalizeDeverir},
  // Registered once and never withdrawn: the engine may call back until the process ends.
  {RegisterEngineCallbacks, nullptr},
  // The splash's texts wait for the fonts, which the worker has read by now.
  {ShowSplashTexts, nullptr},
  {LoadLibQBOnFirstUse, UnloadLibQB},
};

std::size_t InitializedCount = 0;

} // namespace

void InitializeModules()
{
  for (; InitializedCount < std::size(ModuleSteps); ++InitializedCount)
    if (const auto initialize = ModuleSteps[InitializedCount].Initialize)
      initialize();
}

void FinalizeModules()
{
  while (InitializedCount > 0)
    if (const auto finalize = ModuleSteps[--InitializedCount].Finalize)
      finalize();
}

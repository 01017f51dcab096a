#include "startup/DeverirInitialization.h"

#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/HttpDownload.h"
#include "core/NumberTexts.h"
#include "core/OracleClientLocator.h"
#include "editor/EditorCallbacks.h"
#include "engine/CCDeverir.h"
#include "engine/CCDeverirFetchObjects.h"
#include "engine/LibCC.h"
#include "engine/LibCF.h"
#include "engine/LibDV.h"
#include "engine/LibEE.h"
#include "engine/LibQDrawing.h"
#include "engine/LibQParser.h"
#include "engine/LibStat.h"
#include "engine/LibUpdater.h"
#include "engine/LibVF.h"
#include "engine/ResourceLibraries.h"
#include "engine/VFRequestCallback.h"
#include "forms/WDialogs.h"
#include "model/CONotificationCenter.h"
#include "model/UsageStatistics.h"
#include "model/OptionsPush.h"
#include "shell/OptionsStore.h"
#include "startup/CloudHttpTransport.h"
#include "startup/OptionsLoading.h"
#include "startup/QSYHttp.h"
#include "startup/UpdateRoutines.h"

#include <fenv.h>
#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;

TDeverirHandle CCDeverirHandle = 0;
bool AllClientsPresent = false;

namespace {

// The fetch facade outlives shut-down (see its header); this keeps it until the process ends.
std::unique_ptr<TCCDeverirFetchObjects>& FetchObjectsOwner()
{
  static std::unique_ptr<TCCDeverirFetchObjects> owner;
  return owner;
}

bool Initialized = false;
bool ClientsChecked = false;

// How long the end waits for the workers: one blocked in a system call (a read from a device that
// never answers) must not keep the program from ending; what it still holds goes with the process.
constexpr std::chrono::seconds ExitWorkerWait{5};

bool Loaded(TLibraryLoadState state) { return state == lsLoaded; }

struct TClientCheck {
  uint8_t (*Present)();
  const char16_t* Name;
};

void HandOverOracleClientPath() { TCCDeverir::oracleClientSetPath(OracleClientPath().toUtf8().constData()); }

bool RunDatabaseClientChecks()
{
  const TClientCheck before[] = {{&TCCDeverir::mysqlClientPresent, u"MySQL"},
                                 {&TCCDeverir::pgsqlClientPresent, u"PostgreSQL"}};
  const TClientCheck after[] = {{&TCCDeverir::sqliteClientPresent, u"SQLite"},
                                {&TCCDeverir::mongoClientPresent, u"MongoDB"},
                                {&TCCDeverir::javaScriptEnginePresent, u"JavaScript engine"},
                                {&TCCDeverir::odbcPresent, u"ODBC"}};
  const auto passes = [](const TClientCheck& check) {
    if (check.Present())
      return true;
    WShowError(u"Missing required library "_s + QString::fromUtf16(check.Name));
    return false;
  };
  for (const TClientCheck& check : before)
    if (!passes(check))
      return false;
  HandOverOracleClientPath();
  for (const TClientCheck& check : after)
    if (!passes(check))
      return false;
  return true;
}

void CreateServiceObjects()
{
  CCDeverir = new TCCDeverir;
  CCDeverir->FCCHandle = CCDeverirHandle;
  FetchObjectsOwner() = std::make_unique<TCCDeverirFetchObjects>();
  CCDeverirFetchObjects = FetchObjectsOwner().get();
  CCDeverirFetchObjects->FCCHandle = CCDeverirHandle;
  PushOptionsToLibcc();
  ApplyPublicCloudAddressSetting();
  LoadLibUpdater();
  SetOptionsSavedHook(ApplyUpdaterProxySettings);
  SetHttpDownload(QSYHttpDownload);
  DeverirThreadCenter = new TDeverirThreadCenter;
  CONotificationCenter = new TCONotificationCenter(CCDeverir->FCCHandle);
  WriteUsageStatisticsSettings();
  LoadResChartsLibraryOnFirstUse();
  LoadResXLLibraryOnFirstUse();
}

void CreateEngineContext()
{
  CCDeverirHandle = TCCDeverir::contextCreate(DeverirApplicationCode);
  if (CCDeverirHandle == 0 || TCCDeverirContextFamily::getContext(CCDeverirHandle) == 0) {
    WShowError(u"Could not initialize LibCC"_s);
    return;
  }
  CreateServiceObjects();
}

// The options are read once here; the services that depend on them learn their values now.
void LoadAndApplyOptions()
{
  LoadOptions();
  SetNumberTextOptionsReader([] {
    return TNumberTextOptions{DeverirOptions.UseLocaleNumberFormat, DeverirOptions.ShowThousandsSeparator};
  });
}

void LoadFoundationLibraries()
{
  LoadLibCF();
  LoadLibStat();
  StartUsageStatistics();
}

// The core library makes the engine's context; the editor, the views, the dashboards, the
// drawing and the parser serve no part of the first window and load when first used.
void LoadEngineLibraries()
{
  LoadLibCC();
  LoadLibEEOnFirstUse(RegisterEECallbacks);
  LoadLibVFOnFirstUse(RegisterVFCallback);
  LoadLibQDrawingOnFirstUse();
  LoadLibDVOnFirstUse();
  LoadQParserOnFirstUse();
}

void ReleaseDatabaseClients()
{
  TCCDeverir::mysqlClientRelease();
  TCCDeverir::oracleClientRelease();
  TCCDeverir::sqliteClientRelease();
  TCCDeverir::mongoClientRelease();
  TCCDeverir::odbcRelease();
}

} // namespace

void InitializeDeverir()
{
  if (Initialized)
    return;
  Initialized = true;
  fedisableexcept(FE_ALL_EXCEPT);
  CCDeverirHandle = 0;
  CCDeverir = nullptr;
  CCDeverirFetchObjects = nullptr;
  DeverirThreadCenter = nullptr;
  CONotificationCenter = nullptr;

  LocateOciLibraries();
  if (!OracleClientCandidates().isEmpty())
    OracleClientPath() = OracleClientCandidates().first();
  LoadAndApplyOptions();
  LoadFoundationLibraries();
  LoadEngineLibraries();

  AllClientsPresent = false;
  ClientsChecked = false;
  // Without a complete core library there is nothing to ask; the program ends after the boxes.
  if (!Loaded(LibCCLoadState()))
    return;
  CreateEngineContext();
}

bool CheckDatabaseClients()
{
  if (!ClientsChecked && Loaded(LibCCLoadState())) {
    ClientsChecked = true;
    // SQLite comes with the database clients, off the way to the first window.
    if (Loaded(LibCFLoadState()))
      LibCF::cfLoadSQLite3Library("libsqlite3.so.0");
    AllClientsPresent = RunDatabaseClientChecks();
  }
  return AllClientsPresent;
}

void FinalizeDeverir()
{
  if (!Initialized)
    return;
  Initialized = false;
  // The workers waited for below end at once instead of waiting for a cloud service's answer.
  StopCloudHttpRequests();
  UnloadResXLLibrary();
  UnloadResChartsLibrary();
  delete CONotificationCenter;
  CONotificationCenter = nullptr;
  bool workersEnded = true;
  if (DeverirThreadCenter) {
    workersEnded = DeverirThreadCenter->WaitThreadsTerminate(ExitWorkerWait);
    delete DeverirThreadCenter;
    DeverirThreadCenter = nullptr;
  }
  UnloadLibUpdater();
  delete CCDeverir;
  CCDeverir = nullptr;
  // The fetches went through the context released below: none is left to start one.
  CCDeverirFetchObjects = nullptr;
  FetchObjectsOwner().reset();
  // A worker left running may still be inside the engine: its context and clients then stay
  // until the process ends instead of going from under it.
  if (Loaded(LibCCLoadState()) && workersEnded) {
    if (CCDeverirHandle != 0)
      TCCDeverir::contextRelease(CCDeverirHandle);
    ReleaseDatabaseClients();
  }
  CCDeverirHandle = 0;
  UnloadQParser();
  UnloadLibDV();
  UnloadLibQDrawing();
  UnloadLibVF();
  UnloadLibEE();
  UnloadLibCC();
  StopUsageStatistics();
  if (Loaded(LibCFLoadState())) {
    LibCF::cfUnloadSQLite3Library();
    LibCF::cfUnloadCurlLibrary();
  }
  UnloadLibStat();
  UnloadLibCF();
}

bool StartupComplete() { return CCDeverir != nullptr && Loaded(LibCFLoadState()) && Loaded(LibCCLoadState()); }

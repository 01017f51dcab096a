/*
 * Keeps the state shared by the AI Assistant's entry points: the presenter that opens the options,
 * the default configuration and the ids of live query panels. An availability check comes down to
 * the enable option plus a non-empty list of visible configurations, and may send the user to the
 * presenter before testing again. Queries are looked up from the current project's handle, while
 * fetching them runs on a separate thread.
 */
#include "ai/AIAssistantQueryManager.h"

#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/Localization.h"
#include "core/MessageBoxes.h"
#include "engine/CCDeverir.h"
#include "engine/CCDeverirFetchObjects.h"
#include "forms/WDialogs.h"
#include "model/AIAssistantOptions.h"
#include "model/CMBase.h"
#include "model/CMContext.h"
#include "model/CMProject.h"
#include "platform/DeverirRegistry.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace {

std::function<void(QWidget*)>& OptionsPresenter()
{
  static std::function<void(QWidget*)> presenter;
  return presenter;
}

struct TPanelIDs {
  QList<uint32_t> Alive;
  uint32_t Counter = 0;
};

TPanelIDs& PanelIDs()
{
  static TPanelIDs ids;
  return ids;
}

bool IsAIAssistantUsable() { return AIAssistantOptions.AIAssistantEnable && !VisibleAIAssistantConfigs.empty(); }

void StoreDefaultConfigUUID(const TCMAIAssistantConfig* config)
{
  TDeverirRegistry reg;
  // When the key can't be opened, the choice still holds in memory but is not stored.
  if (!reg.OpenKey(ProductKey + u"\\AIAssistant"_s, true))
    return;
  const QString name = u"AIAssistantDefaultConfig"_s;
  // A null config removes the stored value, so no stale uuid stays behind.
  if (config)
    reg.WriteString(name, config->FUUID_Cache);
  else if (reg.ValueExists(name))
    reg.DeleteValue(name);
}

} // namespace

void SetAIAssistantOptionsPresenter(std::function<void(QWidget* owner)> presenter)
{
  OptionsPresenter() = std::move(presenter);
}

QString AIAssistantUnavailableText()
{
  return Translate(u"You will need to enable AI Assistant and create at least one assistant in %s."_s)
    .replace(u"%s"_s, Translate(u"Options"_s));
}

bool CheckAIAssistantAvailable(QWidget* owner)
{
  if (IsAIAssistantUsable())
    return true;
  const QString options = Translate(u"Options"_s);
  if (WConfirm(AIAssistantUnavailableText(), nullptr, QString(), options, false, StockIconInformation, true) == mrOk &&
      OptionsPresenter())
    OptionsPresenter()(owner);
  // Tested again because the presenter may have changed the options; a presenter that returns
  // before the user finishes gives the old answer.
  return IsAIAssistantUsable();
}

TCMAIAssistantConfig* FindAIAssistantConfig(const QString& uuid)
{
  if (uuid.isEmpty())
    return nullptr;
  for (TCMAIAssistantConfig* config : VisibleAIAssistantConfigs)
    if (config->FUUID_Cache == uuid)
      return config;
  return nullptr;
}

TCMAIAssistantConfig* SetDefaultAIAssistantConfig(const QString& uuid)
{
  TCMAIAssistantConfig* config = nullptr;
  if (!VisibleAIAssistantConfigs.empty()) {
    config = FindAIAssistantConfig(uuid);
    // An empty or unknown uuid falls back to the first visible configuration, and that one's uuid
    // then replaces the stored choice.
    if (!config)
      config = VisibleAIAssistantConfigs.front();
  }
  DefaultAIAssistantConfig = config;
  StoreDefaultConfigUUID(config);
  return config;
}

TDeverirHandle AIAssistantQueryProject()
{
  if (!CCDeverir)
    return 0;
  TCMContext context;
  context.setCCHandle(CCDeverir->getContext());
  if (!context.CCHandle())
    return 0;
  // Held until the return value has been read.
  const TCMReadAccess access(context);
  return context.LocalProject();
}

void FetchAIAssistantQueriesAsync()
{
  if (!AIAssistantOptions.AIAssistantShow || !DeverirThreadCenter || !CCDeverirFetchObjects)
    return;
  DeverirThreadCenter->StartThread([] { CCDeverirFetchObjects->fetchAIAssistantQueries(0); });
}

std::vector<TCMAIAssistantQuery*> ObtainAIAssistantQueries(int32_t useCase)
{
  std::vector<TCMAIAssistantQuery*> queries;
  // Valid use cases run from 0 to Storage - 1; 0 matches every query, even one with no use case
  // set.
  if (!AIAssistantOptions.AIAssistantShow || useCase < 0 || useCase >= TCMAIAssistantQueryUseCaseSet::Storage)
    return queries;
  auto* project = dynamic_cast<TCMProject*>(ObtainCMBase(AIAssistantQueryProject(), false));
  if (!project)
    return queries;
  const auto locked = project->AIAssistantQueryList().LockList();
  for (const TDeverirHandle handle : locked.Items()) {
    auto* query = dynamic_cast<TCMAIAssistantQuery*>(ObtainCMBase(handle, false));
    if (query && (useCase == 0 || query->FUseCases_Cache.Contains(useCase)))
      queries.push_back(query);
  }
  return queries;
}

uint32_t NewAIQueryPanelID()
{
  TPanelIDs& ids = PanelIDs();
  // Ids start at 1 and are not reused on release: after 1 and 2, releasing 1 makes the next id 3,
  // so a check on 1 stays false.
  ids.Alive.append(++ids.Counter);
  return ids.Counter;
}

void ReleaseAIQueryPanelID(uint32_t id) { PanelIDs().Alive.removeOne(id); }

bool IsAIQueryPanelIDAlive(uint32_t id) { return PanelIDs().Alive.contains(id); }

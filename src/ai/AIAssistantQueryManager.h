// What the Ask-AI hosts ask before they show or run a saved AI Action: whether the assistant can
// be used now (with an offer to open its options), the configurations by UUID and the default
// one, the saved actions of a place, and the identities of the live query panels that work coming
// back from a worker checks before it touches a panel.
//
// The saved actions belong to the local project of the program's context: the fetch hands the
// core library no project, which lists them there, and the lists are read from that project's
// wrapper. Main thread only, but for the fetch's worker.
#pragma once

#include "model/CMAIAssistantConfig.h"
#include "model/CMAIAssistantQuery.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

// Opens the options dialog at its AI Assistant page, modal, owned by the owner. The dialog
// belongs to the shell, which this layer cannot include: start-up hands in the presenter; without
// one nothing opens.
void SetAIAssistantOptionsPresenter(std::function<void(QWidget* owner)> presenter);

// True when the assistant is switched on and has a configuration. Otherwise the user is offered
// the options once; true only when they switched it on there and added a configuration.
bool CheckAIAssistantAvailable(QWidget* owner);
// What the user is told while the assistant is off or has no configuration.
QString AIAssistantUnavailableText();
// The usable configuration with exactly that UUID (letter case counts); nil for none or empty.
TCMAIAssistantConfig* FindAIAssistantConfig(const QString& uuid);
// Makes the configuration with that UUID the default, else the first one, and stores its UUID
// ("AIAssistantDefaultConfig"), or removes the stored UUID when there is no configuration.
TCMAIAssistantConfig* SetDefaultAIAssistantConfig(const QString& uuid);

// The project that holds the saved actions: the context's local project; nil without a context.
TDeverirHandle AIAssistantQueryProject();
// Lists the saved actions again on a worker while AI features are shown; the lists hear of it
// through "ProjectObjectListCached" with the AI query type.
void FetchAIAssistantQueriesAsync();
// The wrappers of the saved actions that the place offers, in the project's order (every one for
// 0); empty while AI features are hidden. The wrappers belong to the registry.
std::vector<TCMAIAssistantQuery*> ObtainAIAssistantQueries(int32_t useCase);

// Identities of live query panels: from 1 upwards, never given twice in a run.
uint32_t NewAIQueryPanelID();
void ReleaseAIQueryPanelID(uint32_t id);
bool IsAIQueryPanelIDAlive(uint32_t id);

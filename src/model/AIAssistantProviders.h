// What the program knows of each AI provider (its names, default API host and help article),
// and the rules the AI configurations page follows for names, temperatures and required
// fields. Computes only; the page itself lives in the options dialog.
#pragma once

#include "core/Localization.h"
#include "model/CMAIAssistantConfig.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Each lookup gives an empty text for Unknown and for a value outside the providers.
QString AIAssistantProviderDefaultHost(TCMAIAssistantProvider provider);
QString AIAssistantProviderHelpURL(TCMAIAssistantProvider provider);
// The names in the user-interface language (Simplified Chinese has its own for two providers).
QString AIAssistantProviderDisplayName(TCMAIAssistantProvider provider, TLanguageID language);
QString AIAssistantProviderShortName(TCMAIAssistantProvider provider, TLanguageID language);
// The providers as the New menus offer them; Unknown stands for the separator.
std::vector<TCMAIAssistantProvider> AIAssistantProviderMenuOrder();
// "Model ID" for providers that name models by an identifier, else "Model".
QString AIAssistantProviderModelCaption(TCMAIAssistantProvider provider);
// The local servers take no API key.
bool AIAssistantProviderTakesKey(TCMAIAssistantProvider provider);

// A new configuration's values for a provider, named by the first free one of shortName,
// "shortName 2", "shortName 3", …; names compare without regard to case.
std::unique_ptr<TCMAIAssistantConfig> NewAIAssistantConfig(TCMAIAssistantProvider provider, const QString& shortName,
                                                           const QStringList& takenNames);
// A duplicate's name: the first free one of "base 1", "base 2", …
QString DuplicateAIAssistantConfigName(const QString& base, const QStringList& takenNames);
// Every cache field and the core library's handle.
std::unique_ptr<TCMAIAssistantConfig> CopyAIAssistantConfig(const TCMAIAssistantConfig& config);

// The temperature track bar runs from 0 to this; a position stands for position / steps × 2.
inline constexpr int AIAssistantTemperatureSteps = 20;
int AIAssistantTemperaturePosition(double temperature);
double AIAssistantTemperatureOfPosition(int position);
// "0.4 - Reliable": the temperature with one decimal in the user's locale, then its band.
QString AIAssistantTemperatureDescription(int position);

// What keeps a configuration from being used: nothing, an empty host, a key with a control
// character (a line break in it would end the request's header line that carries it), or a
// missing key or model while the host is the provider's own.
enum class TAIAssistantConfigProblem { None, EmptyHost, KeyControlCharacter, EmptyKey, EmptyModel };
TAIAssistantConfigProblem AIAssistantConfigProblem(TCMAIAssistantProvider provider, const QString& host,
                                                   const QString& key, const QString& model);
// configName names the configuration where the text needs it.
QString AIAssistantConfigProblemText(TAIAssistantConfigProblem problem, TCMAIAssistantProvider provider,
                                     const QString& configName = QString());

// The AI assistant's options: the switches under the product key's "AIAssistant" key, the
// machine-wide "AIAssistantAllowed" with which an administrator turns the assistant off, and
// the provider configurations, one subkey of "AIAssistant" each. The options load fills them
// once at start-up on the main thread; the options push hands the configurations to the core
// library. Only the main thread writes them.
#pragma once

#include "model/CMAIAssistantConfig.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

struct TAIAssistantOptions {
  bool AIAssistantShow = true;
  bool AIAssistantEnable = false;
  int32_t AIAssistantEnterKeyAction = 0; // 0: the Enter key sends the message; 1: it starts a new line
  bool AIAssistantEnableCompareAI = true;
  int32_t AIAssistantChatZoom = 100;    // per cent
  int32_t AIAssistantAskAILanguage = 0; // answers in 0: the user-interface language; 1: the build's; 2: English
  bool AIAssistantAllowed = true;       // false forces AIAssistantShow and AIAssistantEnable off

  bool operator==(const TAIAssistantOptions&) const = default;
};

inline TAIAssistantOptions AIAssistantOptions;
// The defaults, for resetting the options to them.
inline const TAIAssistantOptions AIAssistantOptionDefaults;

// Every loaded configuration, hidden ones included, sorted by name; the list owns them.
inline std::vector<std::unique_ptr<TCMAIAssistantConfig>> AIAssistantConfigs;
// Those of AIAssistantConfigs that are not hidden, in the same order.
inline std::vector<TCMAIAssistantConfig*> VisibleAIAssistantConfigs;
// The configuration that "AIAssistantDefaultConfig" names by its UUID, else the first visible
// one; nil when there is neither.
inline TCMAIAssistantConfig* DefaultAIAssistantConfig = nullptr;

// A configuration's "APIKey" is stored protected: this prefix, then the key in the scrambled
// form of the stored secrets (EncryptStoredString). A value without the prefix is a plain key
// from earlier data and is used as it stands.
inline const QString ProtectedAPIKeyPrefix = QStringLiteral("protected:");

// The options load's step for the "AIAssistant" key: the switches and configurations take
// their defaults, then what the current user's key holds. A configuration whose provider is
// missing or unknown is dropped. Reads only.
void LoadAIAssistantOptions();
// What the options dialog edits: the switches and copies of the configurations in list order,
// hidden ones included, with the UUID of the default configuration.
struct TAIAssistantEdits {
  TAIAssistantOptions Options;
  std::vector<std::shared_ptr<const TCMAIAssistantConfig>> Configs;
  QString DefaultUUID;
};
// The running switches and copies of the running configurations.
TAIAssistantEdits CurrentAIAssistantEdits();
// The options dialog's store of the "AIAssistant" key: the default configuration's UUID, the
// switches, and one subkey per configuration, named by its UUID. Subkeys of previousUUIDs
// that no configuration holds any more are deleted. False when the store refuses a write.
bool StoreAIAssistantOptions(const TAIAssistantEdits& edits, const QStringList& previousUUIDs);
// Makes stored edits the running switches and configurations: the visible ones in order, and
// the default, which is the configuration of DefaultUUID while it is visible, else the first
// visible one. Main thread.
void ApplyAIAssistantEdits(const TAIAssistantEdits& edits);
// The UUIDs of AIAssistantConfigs, in order.
QStringList AIAssistantConfigUUIDs();
// The options load's step for the local machine's "AIAssistantAllowed"; runs after every
// other read of the store.
void ReadAIAssistantAllowed();

/*
 * Carries the assistant's switches and provider configurations between the registry, the global
 * lists and the edits a dialog works on. Loading resets the globals, reads the switches, then
 * turns each usable subkey into a configuration, sorts them and derives the visible list and the
 * default. Storing works from the edits it is given and leaves the running state alone; applying
 * the edits is a separate call. AIAssistantConfigs owns the objects, while the visible list and
 * the default are raw pointers into it, so they are emptied before it and rebuilt after it.
 */
#include "model/AIAssistantOptions.h"

#include "core/DeverirOptions.h"
#include "core/StoredSecrets.h"
#include "core/TextRoutines.h"
#include "model/AIAssistantProviders.h"
#include "platform/DeverirRegistry.h"

#include <QtEndian>

#include <algorithm>
#include <bit>

using namespace Qt::StringLiterals;

namespace {

QString AIAssistantKey() { return ProductKey + u"\\AIAssistant"_s; }

// The stored texts of the providers, in the order of their values from 1; the texts compare
// exactly, letter case included.
const QStringList& ProviderTexts()
{
  // A text's position is its provider's value less one, so a new text belongs at the end: one put
  // in the middle would shift the providers after it.
  static const QStringList texts{u"OpenAI"_s,   u"Gemini"_s,           u"DeepSeek"_s, u"Ollama"_s,
                                 u"X"_s,        u"Anthropic"_s,        u"Alibaba"_s,  u"ByteDance"_s,
                                 u"Moonshot"_s, u"OpenAICompatible"_s, u"LMStudio"_s};
  return texts;
}

// "DeepSeek" at index 2 gives 3. A missing or foreign text gives -1 + 1 = 0, a value outside the
// providers, on which ReadConfig drops the configuration.
TCMAIAssistantProvider ProviderFromText(const QString& text)
{
  return TCMAIAssistantProvider(ProviderTexts().indexOf(text) + 1);
}

// The registry holds the text and the options hold its index in these lists, so reordering them
// would change what a value such as 1 means to the rest of the program.
const QStringList EnterKeyActionTexts{u"mekaSubmit"_s, u"mekaNewLine"_s};
const QStringList AskAILanguageTexts{u"ailAuto"_s, u"ailProductLanguage"_s, u"ailEnglish"_s};

// When ReadDword yields nothing, the variable keeps what the caller put there; this is how
// defaults survive a load. The other Read helpers keep to the same rule.
void ReadBool(const TDeverirRegistry& reg, const QString& name, bool& value)
{
  if (const std::optional<uint32_t> stored = reg.ReadDword(name))
    value = *stored != 0;
}

void ReadInt(const TDeverirRegistry& reg, const QString& name, int32_t& value)
{
  // The 32 stored bits are taken as signed, so 0xFFFFFFFF reads as -1.
  if (const std::optional<uint32_t> stored = reg.ReadDword(name))
    value = int32_t(*stored);
}

void ReadText(const TDeverirRegistry& reg, const QString& name, QString& value)
{
  if (std::optional<QString> stored = reg.ReadString(name))
    value = std::move(*stored);
}

// A value stored as one of its fixed texts; another text leaves it unchanged.
void ReadChoice(const TDeverirRegistry& reg, const QString& name, const QStringList& texts, int32_t& value)
{
  // A missing value is looked up as an empty text, which neither list contains, so it ends at
  // index -1 like a foreign one.
  const qsizetype index = texts.indexOf(reg.ReadString(name).value_or(QString()));
  if (index >= 0)
    value = int32_t(index);
}

// Eight bytes of an IEEE 754 double, little-endian; a value of another size is no temperature.
void ReadTemperature(const TDeverirRegistry& reg, double& value)
{
  const std::optional<QByteArray> stored = reg.ReadBinary(u"Temperature"_s);
  // The size test comes first because qFromLittleEndian reads eight bytes whatever the array
  // holds. The bytes 00 00 00 00 00 00 F0 3F give 1.0.
  if (stored && stored->size() == sizeof(double))
    value = std::bit_cast<double>(qFromLittleEndian<quint64>(stored->constData()));
}

QString UnprotectAPIKey(const QString& stored)
{
  // The prefix is ten characters long, so decryption gets the text from index 10 on.
  return stored.startsWith(ProtectedAPIKeyPrefix) ? DecryptUserSecret(stored.mid(ProtectedAPIKeyPrefix.size()))
                                                  : stored;
}

void ReadSwitches(const TDeverirRegistry& reg)
{
  TAIAssistantOptions& options = AIAssistantOptions;
  ReadBool(reg, u"AIAssistantShow"_s, options.AIAssistantShow);
  ReadBool(reg, u"AIAssistantEnable"_s, options.AIAssistantEnable);
  ReadChoice(reg, u"AIAssistantEnterKeyAction"_s, EnterKeyActionTexts, options.AIAssistantEnterKeyAction);
  ReadBool(reg, u"AIAssistantEnableCompareAI"_s, options.AIAssistantEnableCompareAI);
  ReadInt(reg, u"AIAssistantChatZoom"_s, options.AIAssistantChatZoom);
  ReadChoice(reg, u"AIAssistantAskAILanguage"_s, AskAILanguageTexts, options.AIAssistantAskAILanguage);
}

// Nil when the subkey cannot be opened or names no known provider.
std::unique_ptr<TCMAIAssistantConfig> ReadConfig(const QString& subkey)
{
  TDeverirRegistry reg;
  if (!reg.OpenKeyReadOnly(AIAssistantKey() + u"\\"_s + subkey))
    return nullptr;
  auto config = std::make_unique<TCMAIAssistantConfig>();
  const std::optional<QString> uuid = reg.ReadString(u"UUID"_s);
  // A configuration stored without a UUID gets a fresh one in memory; loading does not write it
  // back.
  config->FUUID_Cache = uuid ? *uuid : NewGuidString();
  ReadText(reg, u"Name"_s, config->FName_Cache);
  ReadBool(reg, u"Hidden"_s, config->FIsHidden_Cache);
  config->FProvider_Cache = ProviderFromText(reg.ReadString(u"Provider"_s).value_or(QString()));
  // Returning here frees the half-filled object through its unique_ptr and leaves the remaining
  // values unread.
  if (config->FProvider_Cache == AIAssistantProviderUnknown)
    return nullptr;
  ReadText(reg, u"APIHost"_s, config->FAPIHost_Cache);
  if (const std::optional<QString> key = reg.ReadString(u"APIKey"_s))
    config->FAPIKey_Cache = UnprotectAPIKey(*key);
  ReadText(reg, u"Model"_s, config->FModel_Cache);
  ReadInt(reg, u"MaxTokens"_s, config->FMaxTokens_Cache);
  ReadBool(reg, u"UseTemperature"_s, config->FUseTemperature_Cache);
  ReadTemperature(reg, config->FTemperature_Cache);
  ReadText(reg, u"UserInstructions"_s, config->FUserInstructions_Cache);
  return config;
}

void ReadConfigs(const QStringList& subkeys, const QString& defaultUUID)
{
  for (const QString& subkey : subkeys)
    if (std::unique_ptr<TCMAIAssistantConfig> config = ReadConfig(subkey)) {
      // The pointer is taken before the move and stays valid, since moving a unique_ptr, growing
      // the vector and sorting it leave the object itself in place. Hidden configurations are not
      // excluded here, so a stored UUID can make one the default.
      if (config->FUUID_Cache == defaultUUID)
        DefaultAIAssistantConfig = config.get();
      AIAssistantConfigs.push_back(std::move(config));
    }
}

// By name in natural order; configurations of equal names end in no defined order.
void SortConfigs()
{
  std::sort(AIAssistantConfigs.begin(), AIAssistantConfigs.end(), [](const auto& left, const auto& right) {
    return CompareTextNatural(left->FName_Cache, right->FName_Cache) < 0;
  });
}

// Appends to the visible list, so callers empty it first, and takes over the order of
// AIAssistantConfigs. A default chosen earlier is kept; with none chosen and all configurations
// hidden it stays nil.
void ListVisibleConfigs()
{
  for (const std::unique_ptr<TCMAIAssistantConfig>& config : AIAssistantConfigs)
    if (!config->FIsHidden_Cache)
      VisibleAIAssistantConfigs.push_back(config.get());
  if (!DefaultAIAssistantConfig && !VisibleAIAssistantConfigs.empty())
    DefaultAIAssistantConfig = VisibleAIAssistantConfigs.front();
}

bool WriteChoice(TDeverirRegistry& reg, const QString& name, const QStringList& texts, int32_t value)
{
  // An index outside the list writes nothing and counts as success, so the text stored before
  // remains. With the two Enter key texts, 2 is skipped in this way.
  return value < 0 || value >= texts.size() || reg.WriteString(name, texts[value]);
}

// The switches; while an administrator turns the assistant off, the user's own show and enable
// choices stay as stored (the options hold them forced off).
bool WriteSwitches(TDeverirRegistry& reg, const TAIAssistantOptions& options)
{
  const bool userSwitches =
    !options.AIAssistantAllowed || (reg.WriteDword(u"AIAssistantShow"_s, options.AIAssistantShow) &&
                                    reg.WriteDword(u"AIAssistantEnable"_s, options.AIAssistantEnable));
  // The chain stops at the first refused write; values written before it stay in the registry.
  return userSwitches &&
         WriteChoice(reg, u"AIAssistantEnterKeyAction"_s, EnterKeyActionTexts, options.AIAssistantEnterKeyAction) &&
         reg.WriteDword(u"AIAssistantEnableCompareAI"_s, options.AIAssistantEnableCompareAI) &&
         WriteChoice(reg, u"AIAssistantAskAILanguage"_s, AskAILanguageTexts, options.AIAssistantAskAILanguage);
}

// The default is the named configuration while it is visible, else the first visible one.
const TCMAIAssistantConfig* EditedDefaultConfig(const TAIAssistantEdits& edits)
{
  // Remembered while the search goes on, because the named configuration may come later in the
  // list. With A hidden and B and C visible, DefaultUUID C returns C, and DefaultUUID A returns B.
  // The result points into the edits and lives no longer than they do.
  const TCMAIAssistantConfig* firstVisible = nullptr;
  for (const std::shared_ptr<const TCMAIAssistantConfig>& config : edits.Configs) {
    if (config->FIsHidden_Cache)
      continue;
    if (config->FUUID_Cache == edits.DefaultUUID)
      return config.get();
    if (!firstVisible)
      firstVisible = config.get();
  }
  return firstVisible;
}

bool WriteDefaultConfig(TDeverirRegistry& reg, const TAIAssistantEdits& edits)
{
  const QString name = u"AIAssistantDefaultConfig"_s;
  if (const TCMAIAssistantConfig* config = EditedDefaultConfig(edits))
    return reg.WriteString(name, config->FUUID_Cache);
  // Without a visible configuration the stored name is removed; a name that was not there counts
  // as success.
  return !reg.ValueExists(name) || reg.DeleteValue(name);
}

// A configuration's values; the provider's own values only for a known provider, the API key
// protected by the stored-secret scrambling and only for providers that take one.
bool WriteConfig(TDeverirRegistry& reg, const TCMAIAssistantConfig& config)
{
  const TCMAIAssistantProvider provider = config.FProvider_Cache;
  // This range check also guards the index provider - 1 in the write of the provider's text below.
  const bool known = provider >= AIAssistantProviderOpenAI && provider <= ProviderTexts().size();
  const bool keyed = known && provider != AIAssistantProviderOllama && provider != AIAssistantProviderLMStudio;
  const QString protectedKey = ProtectedAPIKeyPrefix + EncryptUserSecret(config.FAPIKey_Cache);
  // The token limit is written for Anthropic alone; for other providers this write leaves whatever
  // the subkey holds.
  return reg.WriteString(u"UUID"_s, config.FUUID_Cache) && reg.WriteString(u"Name"_s, config.FName_Cache) &&
         reg.WriteDword(u"Hidden"_s, config.FIsHidden_Cache) &&
         (!known || (reg.WriteString(u"Provider"_s, ProviderTexts()[provider - 1]) &&
                     reg.WriteString(u"APIHost"_s, config.FAPIHost_Cache))) &&
         (!keyed || reg.WriteString(u"APIKey"_s, protectedKey)) &&
         (provider != AIAssistantProviderAnthropic ||
          reg.WriteDword(u"MaxTokens"_s, uint32_t(config.FMaxTokens_Cache))) &&
         reg.WriteString(u"Model"_s, config.FModel_Cache) &&
         reg.WriteDword(u"UseTemperature"_s, config.FUseTemperature_Cache) &&
         reg.WriteBinary(u"Temperature"_s,
                         QByteArray(reinterpret_cast<const char*>(&config.FTemperature_Cache), sizeof(double))) &&
         reg.WriteString(u"UserInstructions"_s, config.FUserInstructions_Cache);
}

// A configuration's subkey named otherwise than by its UUID gives way to the subkey named by it.
bool RemoveMisnamedSubkeys(TDeverirRegistry& reg, const QStringList& subkeys, const QStringList& previousUUIDs)
{
  for (const QString& subkey : subkeys) {
    TDeverirRegistry sub;
    const QString uuid = sub.OpenKeyReadOnly(AIAssistantKey() + u"\\"_s + subkey)
                           ? sub.ReadString(u"UUID"_s).value_or(QString())
                           : QString();
    // The comparison ignores case because key names in the Windows registry do: a subkey differing
    // from its UUID only in case is already the right one, and deleting it would lose the
    // configuration. A subkey whose UUID is not among previousUUIDs is left alone.
    if (!uuid.isEmpty() && uuid.compare(subkey, Qt::CaseInsensitive) != 0 && previousUUIDs.contains(uuid) &&
        !reg.DeleteKey(subkey))
      return false;
  }
  return true;
}

} // namespace

// The configurations are deep copies, so changes to the running ones do not reach the edits.
// DefaultUUID stays empty when there is no default.
TAIAssistantEdits CurrentAIAssistantEdits()
{
  TAIAssistantEdits edits{AIAssistantOptions, {}, {}};
  for (const std::unique_ptr<TCMAIAssistantConfig>& config : AIAssistantConfigs)
    edits.Configs.push_back(CopyAIAssistantConfig(*config));
  if (DefaultAIAssistantConfig)
    edits.DefaultUUID = DefaultAIAssistantConfig->FUUID_Cache;
  return edits;
}

// Values are written as the steps go, with no rollback, so a false result can leave part of the
// edits stored. The running options change only through ApplyAIAssistantEdits.
bool StoreAIAssistantOptions(const TAIAssistantEdits& edits, const QStringList& previousUUIDs)
{
  // WriteConfig copies the temperature's bytes straight from memory, while ReadTemperature expects
  // them little-endian; on a big-endian build the two would disagree.
  static_assert(std::endian::native == std::endian::little, "temperatures are stored little-endian");
  TDeverirRegistry reg;
  if (!reg.OpenKey(AIAssistantKey(), true) || !WriteDefaultConfig(reg, edits) || !WriteSwitches(reg, edits.Options) ||
      !RemoveMisnamedSubkeys(reg, reg.GetKeyNames(), previousUUIDs))
    return false;
  // Starts with all earlier UUIDs and loses those still configured. With A, B, C before and B, D
  // now, A and C remain to be deleted and D gets a new subkey. Deleting comes last, so a refused
  // write above returns before these subkeys are touched.
  QStringList removed = previousUUIDs;
  for (const std::shared_ptr<const TCMAIAssistantConfig>& config : edits.Configs) {
    removed.removeAll(config->FUUID_Cache);
    TDeverirRegistry sub;
    if (!sub.OpenKey(AIAssistantKey() + u"\\"_s + config->FUUID_Cache, true) || !WriteConfig(sub, *config))
      return false;
  }
  for (const QString& uuid : removed)
    if (reg.KeyExists(uuid) && !reg.DeleteKey(uuid))
      return false;
  return true;
}

void ApplyAIAssistantEdits(const TAIAssistantEdits& edits)
{
  AIAssistantOptions = edits.Options;
  // Clearing AIAssistantConfigs destroys the objects, so the pointers to them go first. A pointer
  // to a configuration kept elsewhere is invalid after this.
  DefaultAIAssistantConfig = nullptr;
  VisibleAIAssistantConfigs.clear();
  AIAssistantConfigs.clear();
  // The dialog never makes a hidden configuration the default.
  const TCMAIAssistantConfig* defaultConfig = EditedDefaultConfig(edits);
  // defaultConfig points into the edits, not the running list, so the loop finds it by address and
  // takes the matching copy. The order of the edits is kept; nothing is sorted here.
  for (const std::shared_ptr<const TCMAIAssistantConfig>& config : edits.Configs) {
    AIAssistantConfigs.push_back(CopyAIAssistantConfig(*config));
    if (config.get() == defaultConfig)
      DefaultAIAssistantConfig = AIAssistantConfigs.back().get();
  }
  ListVisibleConfigs();
}

QStringList AIAssistantConfigUUIDs()
{
  QStringList uuids;
  for (const std::unique_ptr<TCMAIAssistantConfig>& config : AIAssistantConfigs)
    uuids.append(config->FUUID_Cache);
  return uuids;
}

void LoadAIAssistantOptions()
{
  // This also sets AIAssistantAllowed back to true, so ReadAIAssistantAllowed has to run after
  // each load. If the key cannot be opened, the defaults and empty lists stand.
  AIAssistantOptions = AIAssistantOptionDefaults;
  DefaultAIAssistantConfig = nullptr;
  VisibleAIAssistantConfigs.clear();
  AIAssistantConfigs.clear();
  TDeverirRegistry reg;
  if (!reg.OpenKeyReadOnly(AIAssistantKey()))
    return;
  const QString defaultUUID = reg.ReadString(u"AIAssistantDefaultConfig"_s).value_or(QString());
  ReadSwitches(reg);
  const QStringList subkeys = reg.GetKeyNames();
  // The subkeys are opened by their full path through registry objects of their own, so the parent
  // key is not needed beyond its list of names.
  reg.CloseKey();
  ReadConfigs(subkeys, defaultUUID);
  // Sorting comes before listing, because the visible list copies this order and the fallback
  // default is its first entry.
  SortConfigs();
  ListVisibleConfigs();
}

// Reads the machine-wide product key itself, not its "AIAssistant" subkey. A missing key or value
// leaves the flag as it is.
void ReadAIAssistantAllowed()
{
  TDeverirRegistry reg(TRegRoot::LocalMachine);
  if (!reg.OpenKeyReadOnly(ProductKey))
    return;
  TAIAssistantOptions& options = AIAssistantOptions;
  ReadBool(reg, u"AIAssistantAllowed"_s, options.AIAssistantAllowed);
  // Overrides what ReadSwitches took from the user's key; a later read of the switches would turn
  // them on again. WriteSwitches tests the same flag so that these forced values are not stored as
  // the user's choice.
  if (!options.AIAssistantAllowed) {
    options.AIAssistantShow = false;
    options.AIAssistantEnable = false;
  }
}

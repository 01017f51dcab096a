// The options fixture with the AI assistant's options given back empty afterwards, and ways to
// store what the options load reads: values of a configuration subkey (binary ones included)
// and the local machine's store.
#pragma once

#include "src/core/OptionsFixture.h"

#include "model/AIAssistantOptions.h"
#include "platform/DeverirRegistry.h"
#include "platform/DeverirRegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <bit>
#include <utility>
#include <vector>

class TAIAssistantFixture : public TOptionsFixture {
protected:
  void TearDown() override
  {
    AIAssistantOptions = AIAssistantOptionDefaults;
    DefaultAIAssistantConfig = nullptr;
    VisibleAIAssistantConfigs.clear();
    AIAssistantConfigs.clear();
    TOptionsFixture::TearDown();
  }

  static QString AIAssistantKey() { return ProductKey + QStringLiteral("\\AIAssistant"); }
  static QString ConfigKey(const QString& subkey) { return AIAssistantKey() + QStringLiteral("\\") + subkey; }

  static void StoreBinary(const QString& key, const QString& name, const QByteArray& bytes)
  {
    TDeverirRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    ASSERT_TRUE(reg.WriteBinary(name, bytes));
  }

  // Eight bytes, little-endian, as the options dialog stores a temperature.
  static QByteArray DoubleBytes(double value)
  {
    QByteArray bytes(sizeof(double), '\0');
    qToLittleEndian(std::bit_cast<quint64>(value), bytes.data());
    return bytes;
  }

  // Replaces the local machine's store with one product-key value.
  void StoreMachineValue(const QString& name, const TRegData& data) const
  {
    TRegKey machine;
    machine.Create(ProductKey.split(u'\\')).SetValue(name, data);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(FRegistry.MachineFile()).path()));
    QFile file(FRegistry.MachineFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(SerializeRegistry(machine));
  }

  // A configuration subkey with a name and a provider, the least that loads.
  static void StoreConfig(const QString& subkey, const QString& name, const QString& provider,
                          const std::vector<std::pair<QString, TStoredValue>>& more = {})
  {
    Store(ConfigKey(subkey), QStringLiteral("Name"), name);
    Store(ConfigKey(subkey), QStringLiteral("Provider"), provider);
    for (const auto& [valueName, value] : more)
      Store(ConfigKey(subkey), valueName, value);
  }
};

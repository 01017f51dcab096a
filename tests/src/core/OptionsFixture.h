// A fixture for the options load: an empty settings store, a home folder of its own (and so a
// documents folder of its own), an empty PATH, and the options, the folders, the Oracle client
// path and the library folder given back as they were.
#pragma once

#include "core/DeverirFolders.h"
#include "core/DeverirOptions.h"

#include "src/platform/ScopedEnvironment.h"
#include "src/platform/TemporaryRegistry.h"
#include "support/LoadedOptionsScope.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <variant>

using TStoredValue = std::variant<uint32_t, QString>;

class TOptionsFixture : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  QString Home() const;
  // Writes one value, creating its key.
  static void Store(const QString& key, const QString& name, const TStoredValue& value);

  TTemporaryRegistry FRegistry;
  TScopedEnvironment FEnvironment;

private:
  // What the options load changes, given back as it was.
  std::optional<TLoadedOptionsScope> FLoaded;
};

// An AI assistant config of an engine context's options for the tests' provider on loopback.
#pragma once

#include "model/CMAIAssistantConfig.h"
#include "model/CMObjectType.h"
#include "model/CMOptions.h"

#include "store/EngineObjectStore.h"
#include "store/EngineOptions.h"

#include <QString>

// Adds the config "Local" (uuid-local) of an OpenAI-compatible provider at host, with a test key
// and model, to the context's options; the config.
inline TDeverirHandle AddLocalAIConfig(TDeverirHandle context, const QString& host)
{
  using C = TCMAIAssistantConfig;
  const TDeverirHandle config =
    Engine::TObjectWriter(Engine::ContextOptions(context))
      .NewChild(TCMOptions::AIAssistantConfigCount, int32_t(TCMObjectType::AIAssistantConfig));
  Engine::TObjectWriter writer(config);
  writer.Set(C::UUID, QStringLiteral("uuid-local"));
  writer.Set(C::Name, QStringLiteral("Local"));
  writer.Set(C::Provider, int32_t(AIAssistantProviderOpenAI_Compatible));
  writer.Set(C::APIHost, host);
  writer.Set(C::APIKey, QStringLiteral("sk-test-0123456789abcdef"));
  writer.Set(C::Model, QStringLiteral("test-model"));
  return config;
}

// The requests to AI providers, on the calling thread (callers use workers): a streamed chat
// answer handed on piece by piece, the model list and the test of a model. Each goes over the
// HTTP client the program registered, only to the configuration's host, stops as soon as its
// cancel flag is set, and puts every failure in words for the user; the key never appears in one.
#pragma once

#include "ai/EngineAIProviders.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>

namespace Engine {

struct TAIChatOutcome {
  // The provider ended the answer.
  bool Completed = false;
  bool Cancelled = false;
  // The answer as far as it arrived and could be read.
  QString Text;
  // Why the answer ended early; empty when it completed or was cancelled.
  QString Problem;
};

// onText gets the text each piece of the answer adds, in order, on the calling thread.
TAIChatOutcome RunAIChat(const TAIProviderTarget& target, const QList<TAITurn>& turns,
                         const std::function<void(const QString& added)>& onText, const std::atomic<bool>* cancel);

struct TAIModelList {
  bool Ok = false;
  bool Cancelled = false;
  QStringList Models;
  QString Problem;
};
TAIModelList ObtainAIModels(int32_t provider, const QString& host, const QString& key, const std::atomic<bool>* cancel);

// A one-word question to the model, whose answer is not kept.
TAIChatOutcome TestAIModel(const TAIProviderTarget& target, const std::atomic<bool>* cancel);

// How long a provider may send nothing before a request gives up; 60 s until set.
void SetAIStallSeconds(int32_t seconds);
int32_t AIStallSeconds();

} // namespace Engine

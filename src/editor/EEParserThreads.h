// The two workers of the auto-complete editor: the parser thread keeps a parse of the editor's
// text up to date (incrementally, from the first changed byte) and answers its completion
// requests; the identifier thread loads the identifiers of the editor's scope from the core
// library's cache into the editor's dynamic keyword list 100001. The thread center starts and
// frees both.
#pragma once

#include "core/DeverirEvent.h"
#include "core/DeverirThread.h"
#include "core/SharedObject.h"
#include "engine/CCConnType.h"

#include "CompletionRecords.h"
#include "DeverirAbi.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class TEEAutoCompleteMemo;

using TParseResult = ISharedObject<const TParseResultView*>;

class TParserThread : public TDeverirThread {
public:
  explicit TParserThread(TEEAutoCompleteMemo* memo);

  // Main thread only.
  void Wake() { FSleepEvent.SetEvent(); }
  void Stop();
  void ReparseFromStart() { FReparseFromStart = true; }
  void SetPause(bool paused);
  void SetParserConnType(TCCConnType connType);
  void SetParserCurrentTargetRef(TDeverirHandle refObject);
  // Takes a snapshot of the text itself and waits up to waitForMs for its parse; false on
  // time-out (also while the thread is paused).
  bool WaitForUpdatedParseResult(int waitForMs);
  // The suggestions at a position of the live text; nil without a usable parse.
  const TCompletionSuggestionList* GetParserResult(int64_t pos, bool needsFetch);

  bool Paused() const { return FPaused; }

protected:
  void Execute() override;

private:
  // One pass; false when it was cut short and the next should follow at once.
  bool RunPass();
  void SnapshotStep();
  void ResultStep();
  // A MongoDB script's declared variables become list 100004, only when the script changed.
  void CollectScriptVariables();
  // Copies the editor's text and its first changed position into the snapshot.
  void TakeSnapshot(bool fromStart);
  void PulseLoopStart();
  uint64_t LoopStartCount();
  bool WaitForLoopStartAfter(uint64_t seen, int waitForMs);

  TEEAutoCompleteMemo* const FEEMemo;
  std::mutex FParserRefLock; // the parser and the reference to its latest result
  std::mutex FSQLLock;       // the snapshot and the parse pass
  TDeverirHandle FQP2Handle = 0;
  TParseResult FQP2ParseResult;
  std::atomic<TCCConnType> FParserConnType{ccUnknown};
  std::atomic<TDeverirHandle> FCurrentTargetRef{0};
  std::atomic<bool> FRecreateParser{false};
  std::atomic<bool> FPaused{false};
  std::atomic<bool> FReparseFromStart{false};
  std::atomic<bool> FAbortCurrentPass{false};
  std::atomic<bool> FIsResultValid{false};
  // The start of every active pass, counted so that a waiter never misses one.
  std::mutex FLoopStartLock;
  std::condition_variable FLoopStarted;
  uint64_t FLoopStartCount = 0;
  TDeverirEvent FFetchedEvent{TEventReset::Manual, false};
  TDeverirEvent FParsedEvent{TEventReset::Manual, false};
  TDeverirEvent FSleepEvent{TEventReset::Manual, false};
  QByteArray FSQL;
  // The first position changed since the last parse: 0 parses from the start, -1 nothing changed.
  int64_t FIncrParsePos = -1;
  // The MD5 hex text of the last script whose variables were collected.
  QByteArray FScriptVariablesMD5;
};

class TFetchIdentifiersThread : public TDeverirThread {
public:
  TFetchIdentifiersThread(TEEAutoCompleteMemo* memo, TDeverirHandle scopeHolder, uint32_t formID,
                          std::function<void(bool)> onFetchComplete);

  // The editor lets go of a fetch it no longer wants: the fetch stops touching it.
  void Detach();

protected:
  void Execute() override;

private:
  void ThreadDone();

  std::atomic<TEEAutoCompleteMemo*> FEEMemo;
  const TDeverirHandle FScopeHolderHandle;
  const uint32_t FFormID;
  const std::function<void(bool)> FOnFetchComplete;
};

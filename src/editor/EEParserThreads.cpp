/*
 * Runs an editor's background work: a repeating parse and a single identifier fetch. In a parse
 * pass the main thread copies the text into FSQL and sets FFetchedEvent, the worker parses it, and
 * ResultStep hands the result to the editor on the main thread. FSQLLock covers the text and the
 * whole parse, FParserRefLock the parser and its result; where both are held, FSQLLock is taken
 * first. Workers reach the editor only through steps run on the main thread.
 */
#include "editor/EEParserThreads.h"

#include "core/DeverirOptions.h"
#include "core/HexTexts.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "editor/EEAutoCompleteMemo.h"
#include "engine/CCDeverir.h"
#include "engine/CCMongoScripts.h"
#include "engine/LibEE.h"

#include <QCursor>
#include <QGuiApplication>

#include <chrono>
#include <optional>
#include <limits>

namespace {

// The kinds the core library's parser reads: MySQL, PostgreSQL, Oracle, SQLite, SQL Server,
// MariaDB, Snowflake and Dameng.
bool HasParser(TCCConnType connType)
{
  // The range test depends on the order of the enum's values from ccMYSQL to ccMARIADB.
  return (connType >= ccMYSQL && connType <= ccMARIADB) || connType == ccSNOWFLAKE || connType == ccDAMENG;
}

constexpr int64_t SnapshotWaitMs = 10000;
// The word type of a variable a MongoDB script declares.
constexpr int32_t ScriptVariableWordType = 20;
// After a settled pass the next one starts within a second even if nobody wakes the thread.
constexpr int64_t IdleWaitMs = 1000;

// Waits on the main thread, slice by slice, until the slice reports what it waits for, running
// meanwhile what workers queue for it, so that a step the parser thread queued or synchronized
// cannot hold the wait up.
bool WaitServingMainThread(const std::function<bool()>& waitSlice, int waitForMs)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitForMs);
  // The slice is tried before the deadline is checked, so even a wait of 0 ms looks once.
  while (!waitSlice()) {
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    DeverirThreadCenter->ServeSynchronize();
  }
  return true;
}

constexpr int WaitSliceMs = 5;

} // namespace

TParserThread::TParserThread(TEEAutoCompleteMemo* memo) : FEEMemo(memo) {}

void TParserThread::Stop()
{
  // Terminate comes first, so that the woken loop finds the flag set and ends.
  Terminate();
  Wake();
}

void TParserThread::SetPause(bool paused)
{
  // Only going from paused to running needs a wake, since a paused thread sleeps practically
  // without limit.
  if (FPaused.exchange(paused) != paused && !paused)
    Wake();
}

void TParserThread::SetParserConnType(TCCConnType connType)
{
  if (FParserConnType.exchange(connType) == connType)
    return;
  // The parser is not replaced here, because the worker may be using it; Execute does that under
  // the lock.
  FAbortCurrentPass = true;
  FRecreateParser = true;
  Wake();
}

void TParserThread::SetParserCurrentTargetRef(TDeverirHandle refObject)
{
  FAbortCurrentPass = true;
  FCurrentTargetRef = refObject;
}

void TParserThread::Execute()
{
  while (!Terminated()) {
    {
      std::lock_guard guard(FParserRefLock);
      // A new parser has no earlier parse to build on, so its first one must start at position 0.
      if (FRecreateParser.exchange(false)) {
        if (FQP2Handle)
          CCDeverir->qp2Delete(FQP2Handle);
        FQP2Handle = 0;
        FQP2ParseResult.reset();
        FReparseFromStart = true;
      }
      // For other kinds the handle stays 0 and RunPass skips the parse.
      if (!FQP2Handle && HasParser(FParserConnType))
        FQP2Handle = CCDeverir->qp2Create(FParserConnType);
    }
    if (FPaused) {
      FSleepEvent.WaitFor(std::numeric_limits<int32_t>::max());
      // Reset before the loop reads the flags again. Setters change their flag before waking, so a
      // change made in between is still seen.
      FSleepEvent.ResetEvent();
      continue;
    }
    if (RunPass()) {
      FSleepEvent.WaitFor(IdleWaitMs);
      FSleepEvent.ResetEvent();
    }
  }
  std::lock_guard guard(FParserRefLock);
  FQP2ParseResult.reset();
  if (FQP2Handle)
    CCDeverir->qp2Delete(FQP2Handle);
  FQP2Handle = 0;
}

bool TParserThread::RunPass()
{
  // Must come before the pulse: a waiter that sees the pulse sets this event itself, and a later
  // reset would wipe that out.
  FFetchedEvent.ResetEvent();
  PulseLoopStart();
  DeverirThreadCenter->Queue([this] { SnapshotStep(); });
  if (!FFetchedEvent.WaitFor(SnapshotWaitMs))
    return true;
  if (FParserConnType == ccMONGODB) {
    CollectScriptVariables();
    FAbortCurrentPass = false;
    // Nothing is parsed for this kind, yet a waiting editor must still be released.
    FParsedEvent.SetEvent();
    return true;
  }
  bool settled = true;
  {
    // Held through the parse, so TakeSnapshot on the main thread cannot replace the bytes being
    // read.
    std::lock_guard text(FSQLLock);
    // The option counts units of 1048576 bytes, so 2 allows 2097152. A longer text is not parsed,
    // and GetParserResult then returns null.
    if (FSQL.size() > int64_t(DeverirOptions.SyntaxHighlightingSize) * 1048576) {
      FIsResultValid = false;
    } else {
      const TDeverirHandle target = FCurrentTargetRef;
      bool parsed = false;
      {
        std::lock_guard guard(FParserRefLock);
        if (FQP2Handle && target && !FAbortCurrentPass && !FPaused) {
          // The restart mark and the changed position are used up only by a parse that runs; a
          // skipped pass leaves them for the next.
          FReparseFromStart = false;
          FQP2ParseResult =
            CCDeverir->qp2ParseQuery(FQP2Handle, FSQL.constData(), FSQL.size(), target, FIncrParsePos, FQP2ParseResult);
          FIncrParsePos = -1;
          parsed = true;
        }
      }
      if (parsed)
        DeverirThreadCenter->Queue([this] { ResultStep(); });
      // A pass cut short by a new connection kind or target, or by a pause, does not count as
      // the parse a waiting editor asked for: the next pass, at once, does (or the pause).
      settled = parsed || (!FAbortCurrentPass && !FRecreateParser && !FPaused);
      FIsResultValid = true;
    }
    FAbortCurrentPass = false;
  }
  if (settled)
    FParsedEvent.SetEvent();
  return settled;
}

void TParserThread::CollectScriptVariables()
{
  // Unset means the script is unchanged. A set but empty list means it no longer declares
  // variables, and that is handed over too.
  std::optional<QList<TEEAutoCompleteKeyword>> variables;
  {
    std::lock_guard text(FSQLLock);
    const QByteArray md5 = Md5HexOfAnsiString(FSQL);
    if (md5 != FScriptVariablesMD5) {
      FScriptVariablesMD5 = md5;
      variables.emplace();
      for (const QByteArray& name : MongoScriptVariables(FSQL))
        variables->append({ScriptVariableWordType, name, name, {}, {}, {}, {}});
    }
  }
  // Handed over once the text is free again: the main thread may be waiting for it.
  if (variables)
    DeverirThreadCenter->Synchronize([this, &variables] {
      if (!Terminated())
        FEEMemo->AddAutoCompleteKeywords(EEParameterList, *variables);
    });
}

void TParserThread::TakeSnapshot(bool fromStart)
{
  {
    std::lock_guard text(FSQLLock);
    FSQL = FEEMemo->GetText();
    // A snapshot that was never parsed keeps its changes for the next one.
    const int64_t changed = fromStart ? 0 : FEEMemo->ChangedPosition();
    // The lowest pending position wins: with 120 pending, a change at 40 gives 40, while 300 or -1
    // leaves 120. With -1 pending, the new value is taken as it is.
    if (FIncrParsePos < 0 || (changed >= 0 && changed < FIncrParsePos))
      FIncrParsePos = changed;
  }
  FEEMemo->ClearChangedPosition();
}

void TParserThread::SnapshotStep()
{
  if (!Terminated())
    TakeSnapshot(FReparseFromStart);
  // Set even when terminated, or the worker would sit out its full snapshot wait.
  FFetchedEvent.SetEvent();
}

void TParserThread::ResultStep()
{
  if (Terminated())
    return;
  TParseResult result;
  {
    // Only the reference is copied under the lock. Calling the editor while holding it would
    // deadlock if the editor then asked for GetParserResult.
    std::lock_guard guard(FParserRefLock);
    result = FQP2ParseResult;
  }
  FEEMemo->TakeParseResult(result);
}

void TParserThread::PulseLoopStart()
{
  {
    std::lock_guard guard(FLoopStartLock);
    ++FLoopStartCount;
  }
  FLoopStarted.notify_all();
}

uint64_t TParserThread::LoopStartCount()
{
  std::lock_guard guard(FLoopStartLock);
  return FLoopStartCount;
}

bool TParserThread::WaitForLoopStartAfter(uint64_t seen, int waitForMs)
{
  return WaitServingMainThread(
    [&] {
      std::unique_lock lock(FLoopStartLock);
      return FLoopStarted.wait_for(lock, std::chrono::milliseconds(WaitSliceMs),
                                   [&] { return FLoopStartCount != seen; });
    },
    waitForMs);
}

bool TParserThread::WaitForUpdatedParseResult(int waitForMs)
{
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // Counted before the wake, so that a pass starting at once is not missed.
  const uint64_t seen = LoopStartCount();
  Wake();
  bool parsed = false;
  // If the event is unset, a pass is already waiting for its text and can be served at once.
  // Otherwise the next pass must start first; a paused thread starts none, so the wait runs out.
  if (!FFetchedEvent.WaitFor(1) || WaitForLoopStartAfter(seen, waitForMs)) {
    // Cleared before the snapshot is released, so that a signal left by an earlier pass cannot end
    // the wait.
    FParsedEvent.ResetEvent();
    TakeSnapshot(false);
    FFetchedEvent.SetEvent();
    parsed = WaitServingMainThread([this] { return FParsedEvent.WaitFor(WaitSliceMs); }, waitForMs);
  }
  QGuiApplication::restoreOverrideCursor();
  return parsed;
}

const TCompletionSuggestionList* TParserThread::GetParserResult(int64_t pos, bool needsFetch)
{
  // Held during the whole query, so the worker can neither replace the parser nor start a parse on
  // it meanwhile.
  std::lock_guard guard(FParserRefLock);
  const TParseResult result = FQP2ParseResult;
  if (!result || !FIsResultValid)
    return nullptr;
  const TCompletionSuggestionList* list = nullptr;
  FEEMemo->ExecuteWithDirectBuffer([&](const char* text) {
    list = CCDeverir->qp2AutoCompleteSuggestionList(FQP2Handle, text, FEEMemo->GetTextLength(), pos, FCurrentTargetRef,
                                                    result->GetRawObjectWithCaution(), needsFetch);
  });
  return list;
}

TFetchIdentifiersThread::TFetchIdentifiersThread(TEEAutoCompleteMemo* memo, TDeverirHandle scopeHolder, uint32_t formID,
                                                 std::function<void(bool)> onFetchComplete)
    : FEEMemo(memo), FScopeHolderHandle(scopeHolder), FFormID(formID), FOnFetchComplete(std::move(onFetchComplete))
{
  OnTerminate = [this](TDeverirThread*) { ThreadDone(); };
}

void TFetchIdentifiersThread::Detach()
{
  // Steps still to run on the main thread then find no editor, and Execute releases the builder
  // instead of installing it.
  FEEMemo = nullptr;
  Terminate();
}

// The builder is created and delivered on the main thread, while the slow loading between runs on
// this one. The form ID is checked each time before the editor is used, as the form may have
// closed meanwhile.
void TFetchIdentifiersThread::Execute()
{
  TDeverirHandle builder = 0;
  TIdentifierCallback callback = nullptr;
  DeverirThreadCenter->Synchronize([&] {
    if (IsFormIDAlive(FFormID) && FEEMemo) {
      builder = LibEE::eeCreateKeywordBuilder();
      callback = LibEE::eeGetIdentifierCallback();
    }
  });
  if (!builder || !callback)
    return;
  if (!Terminated())
    CCDeverir->idCacheObtainIdentifiers(FScopeHolderHandle, 0, callback, reinterpret_cast<void*>(builder));
  // Runs even after termination, because the builder must either go to the editor or be released.
  DeverirThreadCenter->Synchronize([&] {
    TEEAutoCompleteMemo* memo = FEEMemo;
    if (IsFormIDAlive(FFormID) && memo && !Terminated())
      memo->InstallIdentifiers(builder, FScopeHolderHandle);
    else
      LibEE::eeReleaseKeywordBuilder(builder);
  });
}

void TFetchIdentifiersThread::ThreadDone()
{
  if (TEEAutoCompleteMemo* memo = FEEMemo)
    memo->FetchEnded(this);
  // A detached fetch still reports to a living form, with false because Detach terminated it.
  if (FOnFetchComplete && IsFormIDAlive(FFormID))
    FOnFetchComplete(!Terminated());
}

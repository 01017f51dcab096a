#include "datasource/CustomFieldEditing.h"

#include "forms/BaseForm.h"

#include <QBoxLayout>
#include <QPushButton>
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "engine/CCDeverir.h"

#include <exception>
#include <utility>

TDeverirHandle TCustomFieldCalls::Add(TCustomFieldKind kind, TDeverirHandle ws, TDeverirHandle ds,
                                      const QString& appending, const QStringList& depending)
{
  switch (kind) {
  case TCustomFieldKind::Concat:
    return CCDeverir->chartsWorkspaceFormAddCustomConcatField(ws, ds, appending, depending);
  case TCustomFieldKind::ChangeType:
    return CCDeverir->chartsWorkspaceFormAddCustomChangeTypeField(ws, ds, appending);
  case TCustomFieldKind::Mapped:
    return CCDeverir->chartsWorkspaceFormAddCustomMappedField(ws, ds, appending);
  case TCustomFieldKind::Sorted:
    return CCDeverir->chartsWorkspaceFormAddCustomSortedField(ws, ds, appending);
  case TCustomFieldKind::Calculated:
    break;
  }
  return CCDeverir->chartsWorkspaceFormAddCustomCalculatedField(ws, ds, appending, depending);
}

TDeverirHandle TCustomFieldCalls::Edit(TDeverirHandle ws, TDeverirHandle ds, TDeverirHandle field)
{
  return CCDeverir->chartsWorkspaceFormEditCustomField(ws, ds, field);
}

void TCustomFieldCalls::Verify(TDeverirHandle ws, TDeverirHandle ds, TDeverirHandle working)
{
  CCDeverir->chartsWorkspaceFormVerifyCustomField(ws, ds, working);
}

bool TCustomFieldCalls::Update(TDeverirHandle ws, TDeverirHandle ds, TDeverirHandle working)
{
  return CCDeverir->chartsWorkspaceFormUpdateCustomField(ws, ds, working);
}

void TCustomFieldCalls::Cancel(TDeverirHandle ws, TDeverirHandle ds, TDeverirHandle working)
{
  CCDeverir->chartsWorkspaceFormCancelUpdateCustomField(ws, ds, working);
}

// The jobs wait on the main thread; one runs on a worker at a time, and its end, back on the
// main thread, starts the next. The working field the workers see is written only by the job
// that runs, so the jobs' order guards it.
struct TCustomFieldSession::TQueue {
  struct TJob {
    std::function<void()> Work;
    std::function<void()> Done;
  };
  std::deque<TJob> Jobs;
  bool Running = false;
  // Read and written by the running job only.
  TDeverirHandle Working = 0;
  // What the main thread has heard of it.
  TDeverirHandle HeardWorking = 0;

  static void StartNext(const std::shared_ptr<TQueue>& queue)
  {
    if (queue->Running || queue->Jobs.empty())
      return;
    queue->Running = true;
    TJob job = std::move(queue->Jobs.front());
    queue->Jobs.pop_front();
    DeverirThreadCenter->StartThread([queue, job = std::move(job)] {
      // A job that fails still ends: the jobs behind it (a discard among them) must run.
      try {
        job.Work();
      } catch (const std::exception& error) {
        qWarning("A custom field editor's work failed: %s", error.what());
      } catch (...) {
        qWarning("A custom field editor's work failed.");
      }
      DeverirThreadCenter->Queue([queue, done = job.Done] {
        queue->Running = false;
        if (done)
          done();
        StartNext(queue);
      });
    });
  }
};

TCustomFieldSession::TCustomFieldSession(std::shared_ptr<TCustomFieldCalls> calls, TDeverirHandle ws,
                                         TDeverirHandle ds)
    : FCalls(std::move(calls)), FWs(ws), FDs(ds), FQueue(std::make_shared<TQueue>())
{
}

TCustomFieldSession::~TCustomFieldSession()
{
  // Queued last: whatever still writes to the field has run by then, and a field that is still
  // on its way is discarded as soon as it arrives.
  Enqueue(
    [queue = FQueue, calls = FCalls, ws = FWs, ds = FDs] {
      if (queue->Working)
        calls->Cancel(ws, ds, std::exchange(queue->Working, 0));
    },
    {});
}

TDeverirHandle TCustomFieldSession::Working() const { return FQueue->HeardWorking; }

bool TCustomFieldSession::Busy() const { return FQueue->Running || !FQueue->Jobs.empty(); }

void TCustomFieldSession::Enqueue(std::function<void()> work, std::function<void()> done)
{
  FQueue->Jobs.push_back({std::move(work), std::move(done)});
  TQueue::StartNext(FQueue);
}

void TCustomFieldSession::Open(uint32_t formID, TCustomFieldKind kind, TDeverirHandle field, const QString& appending,
                               const QStringList& depending, std::function<void(TDeverirHandle)> loaded)
{
  Enqueue(
    [queue = FQueue, calls = FCalls, ws = FWs, ds = FDs, kind, field, appending, depending] {
      queue->Working = field ? calls->Edit(ws, ds, field) : calls->Add(kind, ws, ds, appending, depending);
    },
    [formID, queue = FQueue, loaded = std::move(loaded)] {
      queue->HeardWorking = queue->Working;
      if (IsFormIDAlive(formID))
        loaded(queue->HeardWorking);
    });
}

void TCustomFieldSession::Run(uint32_t formID, std::function<void(TDeverirHandle)> work, std::function<void()> done)
{
  if (!Working())
    return;
  Enqueue(
    [queue = FQueue, work = std::move(work)] {
      if (queue->Working)
        work(queue->Working);
    },
    [formID, done = std::move(done)] {
      if (done && IsFormIDAlive(formID))
        done();
    });
}

void TCustomFieldSession::Preview(uint32_t formID, std::function<void(TDeverirHandle)> write,
                                  std::function<void(TDeverirHandle)> read, std::function<void()> done)
{
  Run(
    formID,
    [calls = FCalls, ws = FWs, ds = FDs, write = std::move(write), read = std::move(read)](TDeverirHandle working) {
      if (write)
        write(working);
      calls->Verify(ws, ds, working);
      if (read)
        read(working);
    },
    std::move(done));
}

void TCustomFieldSession::Commit(uint32_t formID, std::function<void(TDeverirHandle)> write,
                                 std::function<void(bool)> done)
{
  if (!Working())
    return;
  auto committed = std::make_shared<bool>(false);
  Enqueue(
    [queue = FQueue, calls = FCalls, ws = FWs, ds = FDs, write = std::move(write), committed] {
      if (!queue->Working)
        return;
      write(queue->Working);
      *committed = calls->Update(ws, ds, queue->Working);
      if (*committed)
        queue->Working = 0;
    },
    [formID, queue = FQueue, committed, done = std::move(done)] {
      if (*committed)
        queue->HeardWorking = 0;
      if (IsFormIDAlive(formID))
        done(*committed);
    });
}

TCustomFieldButtonBar AddCustomFieldButtonBar(TBaseForm* form, QVBoxLayout* layout, const QString& separatorName,
                                              int height)
{
  TCustomFieldButtonBar bar{new QWidget(form), new QWidget(form), nullptr, nullptr};
  bar.Separator->setObjectName(separatorName);
  bar.Separator->setFixedHeight(1);
  bar.Separator->setAutoFillBackground(true);
  layout->addWidget(bar.Separator);
  bar.Bottom->setObjectName(QStringLiteral("plBottom"));
  bar.Bottom->setFixedHeight(form->GetScaledValue(height));
  bar.Bottom->setAutoFillBackground(true);
  auto* buttons = new QHBoxLayout(bar.Bottom);
  buttons->setContentsMargins(form->GetScaledValue(16), 0, form->GetScaledValue(8), 0);
  buttons->addStretch(1);
  bar.OK = new QPushButton(bar.Bottom);
  bar.OK->setObjectName(QStringLiteral("btOK"));
  bar.OK->setDefault(true);
  bar.Cancel = new QPushButton(bar.Bottom);
  bar.Cancel->setObjectName(QStringLiteral("btCancel"));
  for (QPushButton* button : {bar.OK, bar.Cancel}) {
    button->setMinimumSize(form->GetScaledValue(75), form->GetScaledValue(25));
    buttons->addWidget(button);
  }
  layout->addWidget(bar.Bottom);
  return bar;
}

// What the custom-field editors share: the core library's calls on a working field (a copy of
// the field being edited, or a new field not yet in the data source) and the one serial work
// queue each editor runs them on.
//
// An editor writes only to its working field. OK commits it (update); an editor that goes away
// still holding it discards it (cancel). Every call runs on the editor's queue, one after the
// other, so that a preview's write never lands after OK's, and a discard always comes after
// the work that could still be writing to the field. The queue outlives its editor: work queued
// before the editor went away still runs, and a working field that arrives after it went away is
// discarded, not left behind.
//
// Main thread: the queue's owner. Calls: on the queue's workers.
#pragma once

#include "DeverirAbi.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

enum class TCustomFieldKind { Concat, ChangeType, Mapped, Sorted, Calculated };

// The core library's calls of the editors; the program's forward to the facade, tests record
// them around the real ones.
class TCustomFieldCalls {
public:
  virtual ~TCustomFieldCalls() = default;
  // A new field of the kind after the appending field, started from the depending fields.
  virtual TDeverirHandle Add(TCustomFieldKind kind, TDeverirHandle ws, TDeverirHandle ds, const QString& appending,
                             const QStringList& depending);
  virtual TDeverirHandle Edit(TDeverirHandle ws, TDeverirHandle ds, TDeverirHandle field);
  virtual void Verify(TDeverirHandle ws, TDeverirHandle ds, TDeverirHandle working);
  virtual bool Update(TDeverirHandle ws, TDeverirHandle ds, TDeverirHandle working);
  virtual void Cancel(TDeverirHandle ws, TDeverirHandle ds, TDeverirHandle working);
  // The calculated field's function stars, kept by the core library per user.
  virtual bool StarFunction(TDeverirHandle ws, const QString& fullName, bool star);
  virtual bool UnstarAllFunctions(TDeverirHandle ws);
};

// The working field of one editor and the serial queue its work runs on.
class TCustomFieldSession {
public:
  TCustomFieldSession(std::shared_ptr<TCustomFieldCalls> calls, TDeverirHandle ws, TDeverirHandle ds);
  // Discards a working field still held, after all queued work.
  ~TCustomFieldSession();
  TCustomFieldSession(const TCustomFieldSession&) = delete;
  TCustomFieldSession& operator=(const TCustomFieldSession&) = delete;

  // Obtains the working field (a copy of field, or a new field of the kind) on the queue; loaded
  // runs on the main thread with it (0 when the core library gave none) while formID lives.
  void Open(uint32_t formID, TCustomFieldKind kind, TDeverirHandle field, const QString& appending,
            const QStringList& depending, std::function<void(TDeverirHandle)> loaded);
  // Runs work with the working field on the queue, then done on the main thread while formID
  // lives. Without a working field neither runs.
  void Run(uint32_t formID, std::function<void(TDeverirHandle)> work, std::function<void()> done = {});
  // Writes with write, verifies the working field, then reads with read, on the queue.
  void Preview(uint32_t formID, std::function<void(TDeverirHandle)> write, std::function<void(TDeverirHandle)> read,
               std::function<void()> done);
  // Writes with write and commits on the queue; done gets the answer on the main thread. A
  // committed field is no longer held.
  void Commit(uint32_t formID, std::function<void(TDeverirHandle)> write, std::function<void(bool)> done);

  // The working field as the main thread last heard of it.
  TDeverirHandle Working() const;
  TDeverirHandle Workspace() const { return FWs; }
  TDeverirHandle DataSource() const { return FDs; }
  TCustomFieldCalls& Calls() const { return *FCalls; }
  // Work queued or running.
  bool Busy() const;

private:
  struct TQueue;
  void Enqueue(std::function<void()> work, std::function<void()> done);

  std::shared_ptr<TCustomFieldCalls> FCalls;
  TDeverirHandle FWs = 0;
  TDeverirHandle FDs = 0;
  std::shared_ptr<TQueue> FQueue;
};

class QPushButton;
class QVBoxLayout;
class QWidget;
class TBaseForm;

// The bar that ends every custom field editor: a separator line, then OK (the default button)
// and Cancel at the right with their translated captions, each at least 75 by 25 before the
// screen's scale.
struct TCustomFieldButtonBar {
  QWidget* Separator;
  QWidget* Bottom;
  QPushButton* OK;
  QPushButton* Cancel;
};
TCustomFieldButtonBar AddCustomFieldButtonBar(TBaseForm* form, QVBoxLayout* layout, const QString& separatorName,
                                              int height);

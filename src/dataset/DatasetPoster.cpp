/*
 * Saves the dataset on a thread of the global pool while the caller goes on. Post marks the
 * dataset as saving and starts the blocking call; a call queued to the application object then
 * runs Done, which clears the marks before it emits Finished, so a slot may start the next save.
 */
#include "dataset/DatasetPoster.h"

#include "engine/CCDeverir.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

TDatasetPoster::TDatasetPoster(TCCDeverir& deverir, TDeverirHandle formService, TCCDataset& dataset, QObject* parent)
    : QObject(parent), FDeverir(deverir), FFormService(formService), FDataset(dataset)
{
  connect(&FDataset, &TCCDataset::PostAllRequested, this, &TDatasetPoster::Post);
}

void TDatasetPoster::Post()
{
  if (FRunning)
    return;
  FRunning = true;
  FDataset.SetPostAllThreadActive(true);
  // A poster destroyed during the save leaves this pointer null, and the reply is dropped.
  QPointer<TDatasetPoster> self(this);
  TCCDeverir* deverir = &FDeverir;
  const TDeverirHandle formService = FFormService;
  QThreadPool::globalInstance()->start([self, deverir, formService] {
    deverir->postAllTableViewForm(formService, false);
    QMetaObject::invokeMethod(
      qApp,
      [self] {
        if (self)
          self->Done();
      },
      Qt::QueuedConnection);
  });
}

void TDatasetPoster::Done()
{
  QString message;
  const int row = FDeverir.obtainDatasetPostError(FDataset.CCHandle(), message);
  const bool success = message.isEmpty();
  FRunning = false;
  FDataset.SetPostAllThreadActive(false);
  FDataset.AfterPostAll(success);
  emit Finished(success, row, message);
}

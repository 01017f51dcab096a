// Saves the cached edits of a table view form's dataset on a worker, so that the window stays
// responsive while the statements run: the dataset is marked as saving meanwhile, and when the
// save is over its marks are read anew and Finished tells how it went: the row that failed (-1
// for none) and the database's message.
#pragma once

#include "dataset/CCDataset.h"

#include <QObject>

class TDatasetPoster : public QObject {
  Q_OBJECT

public:
  TDatasetPoster(TCCDeverir& deverir, TDeverirHandle formService, TCCDataset& dataset, QObject* parent = nullptr);

  // Starts a save unless one runs; the dataset's own requests (PostAll) start one too.
  void Post();
  bool Running() const { return FRunning; }

signals:
  void Finished(bool success, int failingRow, const QString& message);

private:
  void Done();

  TCCDeverir& FDeverir;
  const TDeverirHandle FFormService;
  TCCDataset& FDataset;
  bool FRunning = false;
};

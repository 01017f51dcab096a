// The pick lists of a dataset's ENUM and SET columns (MySQL, MariaDB, PostgreSQL), read from the
// database on workers through the holder of the object shown. Each Read counts as a new binding:
// a list still on its way for a dataset shown before is dropped when it comes. The controller owns
// the binding count; the frame gives the dataset and the holder through TDataEditEnumListsHost
// and puts the lists into its grid and form when told. Main thread only.
#pragma once

#include "DeverirAbi.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <cstdint>

class TCCDataset;
struct TStringItem;

class TDataEditEnumListsHost {
public:
  virtual ~TDataEditEnumListsHost() = default;
  // The dataset shown, or nil.
  virtual TCCDataset* EnumListsDataset() const = 0;
  // The holder of the object shown, or nil when no object is set.
  virtual TDeverirHandle EnumListsHolder() const = 0;
  // The id of the form the reads belong to.
  virtual uint32_t EnumListsFormID() const = 0;
};

class TDataEditEnumLists : public QObject {
  Q_OBJECT
public:
  TDataEditEnumLists(TDataEditEnumListsHost& host, QObject* parent);

  // The lists of the dataset shown read anew; the lists shown so far are cleared first.
  void Read();

signals:
  // The pick lists shown so far are to be cleared.
  void Cleared();
  // The allowed values of a column arrived for the dataset still shown.
  void ListArrived(int column, const QStringList& values);
  // Every list of the last Read has arrived.
  void Completed();

private:
  struct TJob;
  void Arrived(TJob& job, int column, const QString& name, const QList<TStringItem>& items);

  TDataEditEnumListsHost& FHost;
  // Counts the reads, so that a list knows whether its dataset is still shown.
  uint64_t FBinding = 0;
};

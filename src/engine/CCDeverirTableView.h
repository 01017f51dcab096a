// The table view form members of the facade, and the members that read a table view's dataset in
// chunks and name its refused edits and failed saves.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirTableViewFamily : protected TCCDeverirFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(TableView).
#include "CCDeverirTableViewForwarders.inc"

  // The rows of a table view's dataset arrive in chunks: loadRowsInDataset reads those not read
  // yet and waits (call it on a worker); a cell not read does not exist (obtainDataIsExist).
  // The generation changes whenever rows change under their numbers. The count state is
  // TCCRowCountState. Rows follow a dataset's rows unless they are known to end the result (a
  // page with no row after it). The last refused edit and the last failed save are kept for the
  // program to name; the save's row is -1 when no row failed.
  int32_t obtainDatasetPostError(TDeverirHandle hDataset, QString& message);

  // Table view forms (form type 131): a cell's new text or NULL, and a filter condition on a
  // field's value.
  void updateCellTableViewForm(TDeverirHandle hFormService, int32_t columnIndex, int32_t rowIndex, const QString& data);
  void setNullCellTableViewForm(TDeverirHandle hFormService, int32_t columnIndex, int32_t rowIndex);
  bool appendFilterTableViewForm(TDeverirHandle hFormService, const QString& fieldName, int32_t comparison,
                                 const QString& value);
  // Empties the list and fills it with sample values of the field for a pick list; nil items are
  // left out, empty ones kept.
  void obtainFilterSampleValueList(TDeverirHandle hFormService, TDeverirHandle hCMObject, const QString& fieldName,
                                   QStringList& sampleValueList);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};

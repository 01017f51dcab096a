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

  // Table view forms (form type 131): prepare what is shown, fetch it ("CMFormFetchCompleted"
  // follows on the form object), page, sort, filter, edit and save ("CSDatasetPosterExecuted"
  // or "CSDatasetPosterError" on the dataset).
  void prepareQueryTableViewForm(TDeverirHandle hFormService, TDeverirHandle hServer, const QString& database,
                                 const QString& sql);
  void prepareNamedTableViewForm(TDeverirHandle hFormService, TDeverirHandle hServer, const QString& schema,
                                 const QString& name);
  void updateCellTableViewForm(TDeverirHandle hFormService, int32_t columnIndex, int32_t rowIndex, const QString& data);
  void setNullCellTableViewForm(TDeverirHandle hFormService, int32_t columnIndex, int32_t rowIndex);
  bool sortFieldByTableViewForm(TDeverirHandle hCMFormService, const QString& fieldName,
                                TCMTableColumnSortType sortType);
  bool appendFilterTableViewForm(TDeverirHandle hFormService, const QString& fieldName, int32_t comparison,
                                 const QString& value);
  bool removeFilterTableViewForm(TDeverirHandle hFormService, const QString& fieldName);
  TCMTableColumnSortType obtainAppliedFieldSortTypeTableViewForm(TDeverirHandle hFormService, const QString& fieldName);
  // Filter profiles of the form's table, and its filter and sort as scripts: a filter script
  // replaces the pending filter (applyFilter applies it), a sort script sorts at once. A script
  // that does not read is reported and answers false.
  bool saveFilterProfile(TDeverirHandle hFormService, bool saveAs, const QString& profileName);
  bool loadFilterProfile(TDeverirHandle hFormService, const QString& profileName);
  bool deleteFilterProfile(TDeverirHandle hFormService, const QString& profileName);
  bool createFilterFromFilterScriptTableViewForm(TDeverirHandle hCMFormService, const QString& script);
  bool applySortScriptTableViewForm(TDeverirHandle hCMFormService, const QString& script);
  // Empties the list and fills it with sample values of the field for a pick list; nil items are
  // left out, empty ones kept.
  void obtainFilterSampleValueList(TDeverirHandle hFormService, TDeverirHandle hCMObject, const QString& fieldName,
                                   QStringList& sampleValueList);
  // Detached filter and sort lists (object types Filters and Sorts) for copying and pasting, and
  // their clipboard text; nil for another type. A paste that is not a copy of a list of the same
  // type answers false and changes nothing.
  bool pasteClipboardStringToExistingFilterSort(const QString& clipboardString, TDeverirHandle existingInstance);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};

// The table view form service (form type 131): a table view (EngineTableView.h) over a table,
// view or query result of a saved connection, and the dataset through which the program reads
// and edits its rows. Prepare names what is shown, fetch opens it on the connection's executor
// and tells the form's observers "CMFormFetchCompleted"; a save tells the dataset's observers
// "CSDatasetPosterExecuted" or "CSDatasetPosterError".
#pragma once

#include "PropertyNumbers.h"
#include "query/EngineDatasetItems.h"
#include "services/EngineFormServices.h"
#include "query/EngineTableView.h"

namespace Engine {

inline constexpr int32_t FormTypeTableView = 131;

// The form object of a table view form (a type of the engine's own) and the properties it holds.
inline constexpr int32_t TableViewFormObjectType = 1020;
namespace TableViewFormProp {
#define DEVERIR_PROPERTY_TABLE "properties/tableview/TableViewForm.tbl"
#include "PropertyConstants.inc"
} // namespace TableViewFormProp

class TTableViewFormService final : public TFormService {
public:
  TTableViewFormService();

  // What the form shows: a table or view object of a connection's tree, or a query on one of
  // its databases. False when the object is not a table or view of a connection. A MongoDB
  // collection of a folder shows as its collection dataset (EngineCollectionDatasets.h): the
  // whole file, no pages, filters, sorts or profiling; a save writes the file.
  bool PrepareObject(TDeverirHandle object);
  void PrepareQuery(TDeverirHandle server, const QString& database, const QString& sql);
  // A table or view by its schema and name on the server's own database.
  void PrepareNamed(TDeverirHandle server, const QString& schema, const QString& name);
  // Connects, opens the view and makes its dataset; tells "CMFormFetchCompleted" either way.
  bool Fetch(bool quickMode);
  // Reads the rows shown anew (a collection's file again), the table's columns included; a
  // failure is reported.
  void Refresh();
  // Stops the read of the view being opened by a fetch, else that of the view shown.
  void Stop();
  // Whether the form shows a collection; a refresh of one reads its file again.
  bool ShowsCollection();

  // Nil before a fetch succeeded.
  std::shared_ptr<TTableView> View();
  // The statement history's list object (EngineStatementHistory.h); it lives as long as the form.
  TDeverirHandle History();
  TDeverirHandle Dataset();

  // Filter conditions wait here until they are applied.
  bool AppendFilter(const TTableViewFilter& filter);
  bool RemoveFilter(const QString& column);
  void ClearFilter();
  bool ApplyFilter();

  // The pending filter and the view's sort as scripts (EngineFilterScripts.h), and back: a
  // filter script replaces the pending filter, a sort script sorts the view. A script that does
  // not read, or a sort the view refuses, is reported and changes nothing.
  QString FilterScriptText();
  bool SetFilterScript(const QString& script);
  QString SortScriptText();
  bool ApplySortScript(const QString& script);
  // The form object's script texts from the pending filter and the view's sort, and the other
  // way: a script text that does not read, or a sort the view refuses, is reported and changes
  // nothing. The scripts hold column names and values only: reading them back gives conditions
  // whose values are bound and whose columns are checked and quoted.
  void RestructureFilterToScript();
  bool RestructureFilterFromScript();
  void RestructureSortToScript();
  bool RestructureSortFromScript();
  // Up to limit distinct values of a column that are not NULL, read with the view's filter; false,
  // reported, when the column is not the view's or the read fails.
  bool SampleValues(const QString& column, int32_t limit, QStringList& values);

  // Profiles of the form's table: the pending filter and the sort under a name; loading one
  // applies both.
  bool SaveProfile(const QString& name, bool saveAs);
  bool LoadProfile(const QString& name);
  bool DeleteProfile(const QString& name);

  // Saves the edits; tells the dataset's observers how it went.
  void PostAll();

  // Data profiling of the view shown (EngineProfilingObjects.h): a start replaces the form's
  // profiling object, a stop keeps it with the columns not yet profiled stopped, Exit frees it.
  // Start is false before a fetch has made a view.
  bool StartProfiling();
  void StopProfiling();
  void ExitProfiling();
  TDeverirHandle Profiling();

  // Paging, kept until the view is made.
  void SetPaging(bool usePages, int32_t pageRows);

protected:
  void ReleaseKindItems() override;

private:
  // Records a view's statements in the history and the context's history log.
  TTableView::TStatementObserver StatementRecorder(TDeverirHandle server);
  // What names the form's table among all, for its profiles.
  QString ProfileTable();
  QString FormText(int32_t property);
  // Opens the collection file as the form's dataset, the one shown before closed.
  QString FetchCollection(const QString& file);
  // Frees the dataset: a collection's whole stack, else the view's item.
  static void ReleaseDataset(TDeverirHandle dataset);
  void SetFormText(int32_t property, const QString& text);

  std::mutex FFormLock;
  TDeverirHandle FServer = 0;
  QString FDatabase;
  TTableViewSource FSource;
  QString FCollectionFile;
  std::shared_ptr<TTableView> FView;
  // The view a fetch opens, until it is shown or given up.
  std::shared_ptr<TTableView> FOpening;
  TDeverirHandle FDataset = 0;
  TDeverirHandle FProfiling = 0;
  QList<TTableViewFilter> FFilters;
  bool FUsePages = false;
  int32_t FPageRows = 1000;
};

} // namespace Engine

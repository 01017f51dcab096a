/*
 * Keeps two hashes from operation name to progress text, both filled from one static list of rows
 * whose flags say which table a row enters. RunningOperationText walks a table and asks the
 * caller's query about each name until one is running. The accessors fall back to a shared empty
 * table, so callers need no check for whether the tables exist.
 */
#include "model/OperationNames.h"

#include "core/Localization.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct TOperationNameRow {
  bool InProjects;
  bool InClouds;
  QStringView Name;
  // A pointer, so that the text is read when InitializeOperationNames copies it and not while this
  // static array is set up.
  const QString* Text;
};

const TOperationNameRow OperationNameRows[] = {
  {true, false, u"SyncCloudVirtualGroupList", &rsSyncingVirtualGroups},
  {true, false, u"FetchModelList", &rsGettingModels},
  {true, false, u"FetchModelWorkspaceFileList", &rsGettingModelWorkspaces},
  {true, false, u"FetchScheduleList", &rsGettingSchedules},
  {true, false, u"FetchChartsWorkspaceList", &rsGettingBIWorkspaces},
  {true, true, u"SyncCloudServerList", &rsSyncingConnections},
  {true, false, u"SyncCloudModelList", &rsSyncingModels},
  {true, false, u"SyncCloudChartsWorkspaceList", &rsSyncingBIWorkspaces},
  {true, false, u"SyncCloudSnippetList", &rsSyncingSnippets},
  {false, true, u"SyncCloudProjectList", &rsSyncingProjects},
  {false, true, u"SyncCloudMemberList", &rsSyncingMembers},
  {false, true, u"UploadCloudPendingList", &rsUploadPendingFiles},
};

std::unique_ptr<TOperationNameTable> ProjectTable;
std::unique_ptr<TOperationNameTable> CloudTable;

// The reference to a filled table holds only until the next InitializeOperationNames or
// FinalizeOperationNames, which destroys that table.
const TOperationNameTable& TableOrEmpty(const std::unique_ptr<TOperationNameTable>& table)
{
  static const TOperationNameTable empty;
  return table ? *table : empty;
}

} // namespace

void InitializeOperationNames()
{
  ProjectTable = std::make_unique<TOperationNameTable>();
  CloudTable = std::make_unique<TOperationNameTable>();
  for (const TOperationNameRow& row : OperationNameRows) {
    // The two tests are independent: "SyncCloudServerList" sets both flags and enters both tables.
    if (row.InProjects)
      ProjectTable->insert(row.Name.toString(), *row.Text);
    if (row.InClouds)
      CloudTable->insert(row.Name.toString(), *row.Text);
  }
}

void FinalizeOperationNames()
{
  ProjectTable.reset();
  CloudTable.reset();
}

const TOperationNameTable& ProjectOperationNames() { return TableOrEmpty(ProjectTable); }

const TOperationNameTable& CloudOperationNames() { return TableOrEmpty(CloudTable); }

QString RunningOperationText(const TOperationNameTable& table, const TNamedOperationQuery& queryNamedOperationID)
{
  for (auto it = table.cbegin(); it != table.cend(); ++it)
    if (queryNamedOperationID(it.key()) > 0)
      return it.value() + u"..."_s;
  return {};
}

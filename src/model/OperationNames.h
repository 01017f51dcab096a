// The progress texts of the long operations that the core library runs on a holder under fixed
// names (fetching a kind of child list, syncing a cloud list): one table for projects (and the
// virtual groups in them, asked with their project) and one for cloud accounts.
//
// The tables are filled by InitializeOperationNames and emptied by FinalizeOperationNames;
// in between they never change, so any thread may read them without a lock.
#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>

// Operation name to the text shown while that operation runs.
using TOperationNameTable = QHash<QString, QString>;

void InitializeOperationNames();
void FinalizeOperationNames();

// Empty outside the module's life.
const TOperationNameTable& ProjectOperationNames();
const TOperationNameTable& CloudOperationNames();

// Answers, for an operation name, the core library's id of that operation running on the
// holder in view: above 0 while it runs.
using TNamedOperationQuery = std::function<int32_t(const QString& operationName)>;

// The text of the first operation of the table that runs, followed by "..."; empty when none
// runs. When two run at once, either one's text may come.
QString RunningOperationText(const TOperationNameTable& table, const TNamedOperationQuery& queryNamedOperationID);

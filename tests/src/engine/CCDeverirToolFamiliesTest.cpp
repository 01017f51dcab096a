// The facade families that no window of this program hosts (comparison and deployment, data
// transfer, generation and masking, data dictionary and managers, query and console forms, SQL
// Server backup and restore, monitors and utilities, Redis Pub/Sub, model workspaces and model
// import and compare): through the program's binding to the core library each answers "not
// available", its result nil, 0 or False and its text out slots cleared, so that a window that
// called one would show nothing rather than stale data.
#include "engine/LibCC.h"

#include "support/FacadeContext.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

namespace {

struct TToolFamilyCase {
  const char* Family;
  // Calls one member of the family with the context; true when it answered "not available".
  std::function<bool(TDeverirHandle context)> AnswersNotAvailable;
};

// A text out slot holding a text that the entry must clear.
struct TClearedTextSlot {
  char Text[2] = "x";
  char* Slot = Text;
  bool Cleared() const { return Slot == nullptr; }
};

const TToolFamilyCase ToolFamilyCases[] = {
  {"comparison and deployment",
   [](TDeverirHandle context) {
     TClearedTextSlot options;
     LibCC::dataSyncFormObtainSupportCompareOptions(context, 1, &options.Slot);
     return options.Cleared() && LibCC::dataSyncCompareResultObtainNumberOfRows(context, 1, 0) == 0;
   }},
  {"data transfer, generation and masking",
   [](TDeverirHandle context) {
     TClearedTextSlot pair;
     LibCC::dataMaskingFormObtainPreviewForStageAtIndex(context, 1, 0, &pair.Slot);
     return pair.Cleared() && LibCC::dataTransferFormObtainFlowControllerCSRef(context, 1) == 0;
   }},
  {"data dictionary, managers, find, backup and restore",
   [](TDeverirHandle context) {
     TClearedTextSlot path;
     return LibCC::dataDictionaryFormGenerateCoverPdfFile(context, 1, &path.Slot) == 0 && path.Cleared() &&
            LibCC::restoreNoSQLFormCreateTempCMBackupFile(context, "/tmp/backup.nb3") == 0;
   }},
  {"query, maintenance, recovery, file browser and console",
   [](TDeverirHandle context) {
     TClearedTextSlot history;
     LibCC::consoleFormObtainPreviousHistoryMsg(context, 1, 1, &history.Slot);
     return history.Cleared() && LibCC::requireRecover(context) == 0;
   }},
  {"SQL Server backup and restore",
   [](TDeverirHandle context) {
     TClearedTextSlot sql;
     LibCC::sqlServerBackupFormObtainSQL(context, 1, &sql.Slot);
     return sql.Cleared() && LibCC::sqlServerRestoreFormAddDevice(context, 1, "a", "b", nullptr) == 0;
   }},
  {"monitors, data pump and utilities",
   [](TDeverirHandle context) {
     return LibCC::serverMonitorGetNumberOfOnTopProcess(context, 1) == 0 &&
            LibCC::openSQLiteDatabaseFile(context, "/tmp/a.sqlite") == 0;
   }},
  {"Redis Pub/Sub",
   [](TDeverirHandle context) {
     TDeverirHandle channels = 5;
     LibCC::redisPubSubAddNewChannels(context, 1, 0, "news", 1, &channels);
     return LibCC::redisPubSubNumberOfSubscribe(context, 1, "news", 1) == 0 &&
            LibCC::redisPubSubStartPubSubMode(context, 1, 1) == 0;
   }},
  {"model workspace",
   [](TDeverirHandle context) {
     TClearedTextSlot path;
     LibCC::modelWorkspaceFormObtainERDiagramFilePath(context, 1, 2, 1, &path.Slot);
     return path.Cleared() && LibCC::modelWorkspaceFormUndo(context, 1) == 0 &&
            LibCC::modelWorkspaceFormTableDimensionalRoleType(context, 1, 2) == 0;
   }},
  {"model import, export and compare",
   [](TDeverirHandle context) {
     TClearedTextSlot sql;
     LibCC::modelExportObtainSQL(context, 1, &sql.Slot);
     return sql.Cleared() && LibCC::compareModelWorkspaceFormGetSelectedObjectCount(context, 1, 2) == 0;
   }},
};

class CCDeverirToolFamilies : public testing::TestWithParam<TToolFamilyCase> {
protected:
  void SetUp() override { ASSERT_TRUE(FContext.IsOpen()); }

  TFacadeContext FContext;
};

TEST_P(CCDeverirToolFamilies, AMemberAnswersNotAvailableThroughTheBinding)
{
  EXPECT_TRUE(GetParam().AnswersNotAvailable(FContext.Handle())) << GetParam().Family;
}

INSTANTIATE_TEST_SUITE_P(Families, CCDeverirToolFamilies, testing::ValuesIn(ToolFamilyCases), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.Family; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c)))
      name += *c;
  return name;
});

} // namespace

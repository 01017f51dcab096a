// Records that cross the boundary of the core library by address, with their byte layouts and
// the initialising operation each caller runs before it fills in its own values. Every text
// field of an initialised record points to a static empty text, so that the library never reads
// a nil text pointer from one; fields an Init does not name keep what they held.
#pragma once

#include "DeverirAbi.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace CCRecords {
inline constexpr char EmptyText[] = "";
} // namespace CCRecords

struct STMiscCatalogParams {
  uint8_t shouldInsertDefaultItem;
  uint8_t showSystemItem;
  void Init();
};

struct STMiscSchemaParams {
  const char* catalogName;
  uint8_t shouldInsertDefaultItem;
  uint8_t showSystemItem;
  uint8_t requireAdditionalSchemasForModel;
  uint8_t showEmptyDatabases;
  void Init();
};

// The unnamed flags and number belong to the core library; only their places and defaults are
// ours.
struct STMiscTableParams {
  const char* catalogName;
  const char* schemaName;
  uint8_t flag16;
  int32_t value20;
  uint8_t showSystemItem;
  uint8_t flag25;
  uint8_t flag26;
};

struct STMiscTableFieldParams {
  const char* catalogName;
  const char* schemaName;
  const char* tableName;
  uint8_t flag24;
  uint8_t flag25;
};

struct STMiscViewParams {
  const char* catalogName;
  const char* schemaName;
  uint8_t flag16;
  uint8_t flag17;
};

struct STMiscViewFieldParams {
  const char* catalogName;
  const char* schemaName;
  const char* viewName; // the materialized view's name in the materialized-view record
  uint8_t flag24;
};

using STMiscMaterializedViewParams = STMiscViewParams;
using STMiscMaterializedViewFieldParams = STMiscViewFieldParams;

struct STMiscTableViewColumnEnumValuesParams {
  TDeverirHandle dataset;
  int32_t columnIndex;
};

struct STMiscFilterCriteriaParams {
  uint8_t flag0;
  uint8_t flag1;
};

struct STMiscServerTypeListParams {
  uint8_t flag0;
  uint8_t flag1;
  int32_t value4;
  int32_t value8;
  uint8_t flag12; // the AI query panel asks with it set
};

struct STMiscAIQuerySuggestionParams {
  uint8_t IsNewForm;
};

enum TCMSearchDatasetOption : int32_t { sdoData = 0, sdoColumn = 1 };

// Find and replace in a result set: the caller owns it and the library fills the out fields.
struct STSearchDatasetInfo {
  const char* searchStr;
  const char* replaceStr;
  uint8_t isSearchNext;
  int32_t searchOption; // TCMSearchDatasetOption
  uint8_t isCaseSensitive;
  uint8_t needMatchedCount;
  const char* currentColumnName;
  int32_t currentRowIndex;
  int64_t selectStartInByte;
  int64_t selectLengthInByte;
  int64_t matchedCount;
  int64_t replacedCount;
  TDeverirHandle hiddenColumnNameList; // a string vector; Init leaves it to the caller
  // What a grid's find asks besides; Init leaves them to the caller, and a new record has none.
  uint8_t isWholeValue = 0;               // a cell's whole text is the search text
  const char* excludedText = nullptr;     // a cell whose text is exactly this never matches
  TDeverirHandle columnOrderList = 0;     // an int vector: the columns searched, in order; 0: all
  TDeverirHandle replacedCellList = 0;    // an int vector the library appends column, row to
  const char* refusedText = nullptr;      // out: the new text the cell that refused a replace was given
  void Init();
};

// A chart object with the nodes it uses and the nodes that use it.
struct STChartsObjectRelationNode {
  TDeverirHandle cmObject; // Init leaves it to the caller
  TDeverirHandle usingList;
  TDeverirHandle usedByList;
  void Init();
};

// A named group of endpoint addresses that the account service's connectivity test checks. Init
// gives it a new list; the record owns its list, so one it held before is freed then.
struct STQwsConnectivityTestingURLs {
  std::string name;
  std::unique_ptr<std::vector<std::string>> urls;
  void Init();
};

// Two-factor sign-in state of the account service.
// The user information of "DeverirCloudActivityLogChanged": which project and object of the
// cloud changed (the object UUID may be empty: the kind flags then tell what changed). The texts
// are UTF-8 and live only while the notification is posted.
struct STCloudActivityLogChangedInfo {
  const char* objectUUID;
  const char* projectUUID;
  uint8_t affectedProject;
  uint8_t affectedProjectMember;
  uint8_t affectedServer;
  uint8_t affectedChartsWorkspace;
  uint8_t affectedModel;
  uint8_t affectedQuery;
  uint8_t affectedPipeline;
};
static_assert(offsetof(STCloudActivityLogChangedInfo, affectedProject) == 16 &&
              offsetof(STCloudActivityLogChangedInfo, affectedPipeline) == 22);

struct STQws2FAInfo {
  TDeverirHandle signInInfo;
  int32_t twoFAMethod;
  const char* maskedInfo;
  int64_t resendIntervalSeconds;
  void Init();
};

// What a connection test reports in "CCConnFormTestConnectionMessageChanged" and
// "CCConnFormTestConnectionFailed": the message (nil reads as empty) and a link (nil for none).
struct STConnFormTestMessage {
  const char* message;
  const char* link;
};

static_assert(sizeof(STConnFormTestMessage) == 16 && offsetof(STConnFormTestMessage, link) == 8);
static_assert(sizeof(STMiscCatalogParams) == 2 && offsetof(STMiscCatalogParams, showSystemItem) == 1);
static_assert(offsetof(STMiscSchemaParams, shouldInsertDefaultItem) == 8 &&
              offsetof(STMiscSchemaParams, showSystemItem) == 9 &&
              offsetof(STMiscSchemaParams, requireAdditionalSchemasForModel) == 10 &&
              offsetof(STMiscSchemaParams, showEmptyDatabases) == 11);
static_assert(offsetof(STMiscTableParams, schemaName) == 8 && offsetof(STMiscTableParams, flag16) == 16 &&
              offsetof(STMiscTableParams, value20) == 20 && offsetof(STMiscTableParams, showSystemItem) == 24 &&
              offsetof(STMiscTableParams, flag25) == 25 && offsetof(STMiscTableParams, flag26) == 26);
static_assert(offsetof(STMiscTableFieldParams, tableName) == 16 && offsetof(STMiscTableFieldParams, flag24) == 24 &&
              offsetof(STMiscTableFieldParams, flag25) == 25);
static_assert(offsetof(STMiscViewParams, flag16) == 16 && offsetof(STMiscViewParams, flag17) == 17);
static_assert(offsetof(STMiscViewFieldParams, viewName) == 16 && offsetof(STMiscViewFieldParams, flag24) == 24);
static_assert(offsetof(STMiscTableViewColumnEnumValuesParams, columnIndex) == 8);
static_assert(sizeof(STMiscFilterCriteriaParams) == 2);
static_assert(offsetof(STMiscServerTypeListParams, value4) == 4 && offsetof(STMiscServerTypeListParams, value8) == 8 &&
              offsetof(STMiscServerTypeListParams, flag12) == 12);
static_assert(sizeof(STMiscAIQuerySuggestionParams) == 1);
static_assert(sizeof(STSearchDatasetInfo) == 128 && offsetof(STSearchDatasetInfo, replaceStr) == 8 &&
              offsetof(STSearchDatasetInfo, isSearchNext) == 16 && offsetof(STSearchDatasetInfo, searchOption) == 20 &&
              offsetof(STSearchDatasetInfo, isCaseSensitive) == 24 &&
              offsetof(STSearchDatasetInfo, needMatchedCount) == 25 &&
              offsetof(STSearchDatasetInfo, currentColumnName) == 32 &&
              offsetof(STSearchDatasetInfo, currentRowIndex) == 40 &&
              offsetof(STSearchDatasetInfo, selectStartInByte) == 48 &&
              offsetof(STSearchDatasetInfo, selectLengthInByte) == 56 &&
              offsetof(STSearchDatasetInfo, matchedCount) == 64 && offsetof(STSearchDatasetInfo, replacedCount) == 72 &&
              offsetof(STSearchDatasetInfo, hiddenColumnNameList) == 80 &&
              offsetof(STSearchDatasetInfo, isWholeValue) == 88 && offsetof(STSearchDatasetInfo, excludedText) == 96 &&
              offsetof(STSearchDatasetInfo, columnOrderList) == 104 &&
              offsetof(STSearchDatasetInfo, replacedCellList) == 112 &&
              offsetof(STSearchDatasetInfo, refusedText) == 120);
static_assert(sizeof(STChartsObjectRelationNode) == 24 && offsetof(STChartsObjectRelationNode, usingList) == 8 &&
              offsetof(STChartsObjectRelationNode, usedByList) == 16);
static_assert(sizeof(STQws2FAInfo) == 32 && offsetof(STQws2FAInfo, twoFAMethod) == 8 &&
              offsetof(STQws2FAInfo, maskedInfo) == 16 && offsetof(STQws2FAInfo, resendIntervalSeconds) == 24);

// --- Initialising operations ---

inline void STMiscCatalogParams::Init()
{
  shouldInsertDefaultItem = 0;
  showSystemItem = 1;
}

inline void STMiscSchemaParams::Init()
{
  catalogName = CCRecords::EmptyText;
  shouldInsertDefaultItem = 0;
  showSystemItem = 1;
  requireAdditionalSchemasForModel = 0;
  showEmptyDatabases = 1;
}

inline void InitMiscTableParams(STMiscTableParams& params)
{
  params.catalogName = CCRecords::EmptyText;
  params.schemaName = CCRecords::EmptyText;
  params.flag16 = 0;
  params.value20 = -1;
  params.showSystemItem = 1;
  params.flag25 = 0;
  params.flag26 = 0;
}

inline void InitMiscTableFieldParams(STMiscTableFieldParams& params)
{
  params.catalogName = CCRecords::EmptyText;
  params.schemaName = CCRecords::EmptyText;
  params.tableName = CCRecords::EmptyText;
  params.flag24 = 0;
  params.flag25 = 0;
}

inline void InitMiscViewParams(STMiscViewParams& params)
{
  params.catalogName = CCRecords::EmptyText;
  params.schemaName = CCRecords::EmptyText;
  params.flag16 = 0;
  params.flag17 = 1;
}

inline void InitMiscViewFieldParams(STMiscViewFieldParams& params)
{
  params.catalogName = CCRecords::EmptyText;
  params.schemaName = CCRecords::EmptyText;
  params.viewName = CCRecords::EmptyText;
  params.flag24 = 0;
}

inline void InitMiscMaterializedViewParams(STMiscMaterializedViewParams& params) { InitMiscViewParams(params); }

inline void InitMiscMaterializedViewFieldParams(STMiscMaterializedViewFieldParams& params)
{
  InitMiscViewFieldParams(params);
}

inline void InitMiscColumnEnumValuesParams(STMiscTableViewColumnEnumValuesParams& params)
{
  params.dataset = 0;
  params.columnIndex = -1;
}

inline void InitMiscServerTypeListParams(STMiscServerTypeListParams& params)
{
  params.flag0 = 0;
  params.flag1 = 0;
  params.value4 = -1;
  params.value8 = -1;
  params.flag12 = 0;
}

inline void InitMiscFilterCriteriaParams(STMiscFilterCriteriaParams& params)
{
  params.flag0 = 1;
  params.flag1 = 0;
}

inline void InitMiscAIQuerySuggestionParams(STMiscAIQuerySuggestionParams& params) { params.IsNewForm = 0; }

inline void STSearchDatasetInfo::Init()
{
  searchStr = CCRecords::EmptyText;
  replaceStr = CCRecords::EmptyText;
  isSearchNext = 1;
  searchOption = sdoData;
  isCaseSensitive = 1;
  needMatchedCount = 0;
  currentColumnName = CCRecords::EmptyText;
  currentRowIndex = -1;
  selectStartInByte = -1;
  selectLengthInByte = 0;
  matchedCount = 0;
  replacedCount = 0;
}

inline void STChartsObjectRelationNode::Init()
{
  usingList = 0;
  usedByList = 0;
}

inline void STQwsConnectivityTestingURLs::Init()
{
  name.clear();
  urls = std::make_unique<std::vector<std::string>>();
}

inline void STQws2FAInfo::Init()
{
  signInInfo = 0;
  twoFAMethod = -1;
  maskedInfo = CCRecords::EmptyText;
  resendIntervalSeconds = -1;
}

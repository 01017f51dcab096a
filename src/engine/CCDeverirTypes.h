// The types that the facade's members take and give (CCDeverir.h): the core library's
// enumerations the program names, and the numbers it passes on without naming them.
#pragma once

#include "engine/CCConnType.h"
#include "engine/CCDatasetTypes.h"
#include "engine/CCDeverirConventions.h"
#include "engine/CMChartsTypes.h"
#include "core/SharedObject.h"

#include "DeverirAbi.h"
#include "cc.h"

#include <QPair>

#include <functional>
#include <optional>

enum TCMVirtualGroupType : int32_t;

// The snapshot images of a workspace or virtual group.
enum TCMFileSnapshotType : int32_t {
  FileSnapshotTypeNone = 0,
  FileSnapshotTypeThumbnail = 1,
  FileSnapshotTypePreview = 2,
};

// The core library's kinds of automation job; the program only passes them on.
using TCMJobType = int32_t;

// The core library's application features; the members below ask for one at a time. Only the
// values the program names are listed.
enum TCMAppFeature : int32_t {
  AppFeatureDefault = 0,
  AppFeatureMySQL = 1,
  AppFeatureImport = 40,
  AppFeatureDataProfiling = 65,
  AppFeatureSchemaAnalysis = 67,
  AppFeatureModelImportSQLToModel = 68,
  AppFeatureModelBulkEditor = 69,
  AppFeatureBeautifySQL = 78,
  AppFeatureDataMasking = 79,
  AppFeatureFormView = 80,
  AppFeatureSQLRefactor = 81,
  AppFeatureModelHybridModel = 82,
  AppFeatureModelNamingStandard = 83,
  AppFeatureModelGlossary = 84,
  AppFeatureAI = 85,
  AppFeatureEnd = 86,
  // What a cloud instance may offer (deverirSyncFeatureIsSupported).
#define DEVERIR_CLOUD_FEATURE(number, name, serviceName) AppFeatureCloud##name = number,
#include "CloudFeatures.tbl"
#undef DEVERIR_CLOUD_FEATURE
};

// The state of one column's profiling.
enum TCMDataProfilingState : int32_t {
  DataProfilingStateDefault = 0,
  DataProfilingStateStopped = 1,
  DataProfilingStatePaused = 2,
  DataProfilingStateAnalyzing = 3,
  DataProfilingStateCompleted = 4,
  DataProfilingStateError = 5,
};

// What a connection is to be used for.
enum TCMAppFeatureConnUseCase : int32_t {
  AppFeatureConnUseCaseNewDeverirConnection = 0,
  AppFeatureConnUseCaseNewDeverirConnectionInCloud = 1,
  AppFeatureConnUseCaseUseDeverirConnection = 2,
  AppFeatureConnUseCaseNewBIConnection = 3,
  AppFeatureConnUseCaseUseBIConnection = 4,
};

// The outcome of a connection test.
enum TCMTestConnectionStatus : int32_t {
  TestConnectionStatusUnknown = 0,
  TestConnectionStatusDatabaseSuccess = 1,
  TestConnectionStatusDatabaseError = 2,
  TestConnectionStatusSSHError = 3,
  TestConnectionStatusHTTPError = 4,
};

// The kinds of form service (the core library's TCMFormType); the program passes them on.
using TCMFormType = int32_t;
constexpr TCMFormType FormTypeAggregationPipelineForm_MONGODB = 3;
constexpr TCMFormType FormTypeChartsWorkspace = 9;
constexpr TCMFormType FormTypeDesignForm = 46;
constexpr TCMFormType FormTypeSnippetForm = 120;
constexpr TCMFormType FormTypeTableView = 131;
constexpr TCMFormType FormTypeQueryView = 135;
constexpr TCMFormType FormTypeReportView = 137;
constexpr TCMFormType FormTypeReportDesign = 138;

// The core library's object type as a plain number (TCMObjectType of the object model).
using TCMObjectTypeValue = int32_t;

enum TCMJumpType : int32_t {
  JumpTypeFavorite = 0,
  JumpTypeRecent = 1,
  JumpTypeContinue = 2,
  JumpTypeStartup = 3,
  JumpTypeAutoSave = 4,
  JumpTypeObject = 5,
};

// Dynamic dates of filters: a featured choice, and the kind, value and unit of an expression.
enum TCMFilterFeaturedDynamicDateTime : int32_t {
  FeaturedDynamicDateTimeMonthToDate,
  FeaturedDynamicDateTimeQuarterToDate,
  FeaturedDynamicDateTimeYearToDate,
  FeaturedDynamicDateTimeToday,
  FeaturedDynamicDateTimeThisWeek,
  FeaturedDynamicDateTimeThisMonth,
  FeaturedDynamicDateTimeThisQuarter,
  FeaturedDynamicDateTimeThisYear,
  FeaturedDynamicDateTimeYesterday,
  FeaturedDynamicDateTimeLastWeek,
  FeaturedDynamicDateTimeLastMonth,
  FeaturedDynamicDateTimeLastQuarter,
  FeaturedDynamicDateTimeLastYear,
  FeaturedDynamicDateTimePast24Hours,
  FeaturedDynamicDateTimePast5Days,
  FeaturedDynamicDateTimePast1Week,
  FeaturedDynamicDateTimePast1Month,
  FeaturedDynamicDateTimePast1Year,
  FeaturedDynamicDateTimePast3Years,
  FeaturedDynamicDateTimeCustomize,
};

enum TCMFilterDynamicDateTime : int32_t {
  DynamicDateTimeMonthToDate,
  DynamicDateTimeQuarterToDate,
  DynamicDateTimeYearToDate,
  DynamicDateTimeToday,
  DynamicDateTimeYesterday,
  DynamicDateTimeThis,
  DynamicDateTimePast,
  DynamicDateTimeLast,
  DynamicDateTimeNext,
  DynamicDateTimeComing,
};

enum TCMFilterDynamicDateTimeUnit : int32_t {
  DynamicDateTimeUnitYear,
  DynamicDateTimeUnitQuarter,
  DynamicDateTimeUnitMonth,
  DynamicDateTimeUnitWeek,
  DynamicDateTimeUnitDay,
  DynamicDateTimeUnitHour,
  DynamicDateTimeUnitMinute,
  DynamicDateTimeUnitSecond,
};

// What a form service designs: a new object, an existing one, or a copy of an existing one.
enum TCMDesignFormMode : int32_t {
  DesignFormModeNewObject = 0,
  DesignFormModeEditObject = 1,
  DesignFormModeDuplicateObject = 2,
};

// The key of one control service of a designer form; the program passes it on.
using TCMObjectDesignControlServiceKey = int32_t;

// One of the core library's lists of choices; the program passes it on.
using TCMMiscInfo = int32_t;

// The lists of choices that are lists of objects of a kind.
enum TCMMiscInfoGroup : int32_t {
  MiscCatalog = 0,
  MiscEvent = 1,
  MiscFilterCriteria = 2,
  MiscFilterFieldType = 3,
  MiscFilterOperator = 4,
  MiscFunction = 5,
  MiscImportFieldType = 6,
  MiscMaterializedView = 7,
  MiscMaterializedViewField = 8,
  MiscSchema = 9,
  MiscSchemaAnalysisSampleMode = 10,
  MiscSchemaAnalysisSampleUnit = 11,
  MiscSequence = 12,
  MiscTable = 13,
  MiscTableField = 14,
  MiscTableViewColumnEnumValues = 15,
  MiscType = 16,
  MiscView = 17,
  MiscViewField = 18,
};

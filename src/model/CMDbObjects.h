// The generic wrappers of a database's objects: tables, views, materialized views, table
// fields, index fields, triggers and checks. They know no database kind: every property number
// is -1 here, so a property reads as its type's default and a write does nothing. The kinds
// (CMDbObjects_PGSQL.h, CMDbObjects_MYSQL.h, CMDbObjects_SQLITE.h) set the numbers they have,
// fill caches of their own in fetchProperties and answer the information pane, the detail
// columns and the sort order of their lists.
//
// Reads and writes run inside a bracket that the caller holds; caches are written only by
// fetchProperties and read by views without a lock. The handle lists of a table carry their own
// locks and are filled by the object-list routines.
#pragma once

#include "model/CMBase.h"
#include "model/CMHandleList.h"
#include "model/CMKindNumbers.h"

#include "engine/CMChartsTypes.h"

#include "core/TextRoutines.h"

#include <QHash>
#include <QVariant>

#include <optional>

#include "DateTimeFormat.h"

enum TCMModelWorkspaceModelModelingMethodType : int32_t {
  ModelWorkspaceModelModelingMethodTypeRelational = 0,
  ModelWorkspaceModelModelingMethodTypeDimensional = 1,
  ModelWorkspaceModelModelingMethodTypeDataVault = 2,
};

enum TCMModelWorkspaceModelTableDimensionalRoleType : int32_t {
  ModelWorkspaceModelTableDimensionalRoleTypeUnknown = 0,
  ModelWorkspaceModelTableDimensionalRoleTypeDimension = 1,
  ModelWorkspaceModelTableDimensionalRoleTypeFact = 2,
  ModelWorkspaceModelTableDimensionalRoleTypeOutrigger = 3,
};

enum TCMModelWorkspaceModelTableDataVaultComponentType : int32_t {
  ModelWorkspaceModelTableDataVaultComponentTypeUnknown = 0,
  ModelWorkspaceModelTableDataVaultComponentTypeHub = 1,
  ModelWorkspaceModelTableDataVaultComponentTypeLink = 2,
  ModelWorkspaceModelTableDataVaultComponentTypeSatellite = 3,
  ModelWorkspaceModelTableDataVaultComponentTypeBridge = 4,
  ModelWorkspaceModelTableDataVaultComponentTypePointInTime = 5,
  ModelWorkspaceModelTableDataVaultComponentTypeReference = 6,
};

enum TCMFieldDefaultEnum : int32_t {
  FieldDefaultNone = 0,
  FieldDefaultNull = 1,
  FieldDefaultEmpty = 2,
  FieldDefaultOthers = 3,
  FieldDefaultBind = 4,
};

enum TCMOracleStatus : int32_t {
  OracleStatusValid = 0,
  OracleStatusInvalid = 1,
  OracleStatusNotAvailable = 2,
};

// The texts a default value shows: "(NULL)", "(Empty String)" or the value as cached.
QString FieldDefaultText(TCMFieldDefaultEnum type, const QString& value);
// A row count with thousands separators, then " (Last Update: <date-time>)" when the date-time is
// set, else " (Est.)" when the count is an estimate.
QString RowCountText(uint64_t rows, TDateTime lastUpdate, bool estimated);

class TCMTable : public TCMBase {
public:
  TCMTable();

  TCMJsonForwardCompatibleState FForwardCompatibleState = JsonForwardCompatibleStateCompatible;
  bool FTableHadFetchInDetailForER = false;
  TCMModelWorkspaceModelModelingMethodType FModelingMethodType_Cache = ModelWorkspaceModelModelingMethodTypeRelational;
  TCMModelWorkspaceModelTableDimensionalRoleType FDimensionalRoleType_Cache =
    ModelWorkspaceModelTableDimensionalRoleTypeUnknown;
  TCMModelWorkspaceModelTableDataVaultComponentType FDataVaultComponentType_Cache =
    ModelWorkspaceModelTableDataVaultComponentTypeUnknown;
  QString FDimensionalRoleTypeString_Cache;
  QString FDataVaultComponentTypeString_Cache;
  QString FComment_Cache;
  QString FObjectTypeString;

  // The cached child handles of each group, filled by the object-list routines.
  TCMHandleList& FieldList() { return FFieldList; }
  TCMHandleList& IndexList() { return FIndexList; }
  TCMHandleList& ForeignKeyList() { return FForeignKeyList; }
  TCMHandleList& UniqueList() { return FUniqueList; }
  TCMHandleList& CheckList() { return FCheckList; }
  TCMHandleList& ExcludeList() { return FExcludeList; }
  TCMHandleList& RuleList() { return FRuleList; }
  TCMHandleList& TriggerList() { return FTriggerList; }
  TCMHandleList& ProfileList() { return FProfileList; }

  // The kind's numbers of the table's properties; -1 where the kind has none.
  virtual int32_t GetCommentPropertyIndex() { return -1; }
  virtual int32_t GetFieldListPropertyIndex() { return -1; }
  virtual int32_t GetPrimaryKeyPropertyIndex() { return -1; }
  virtual int32_t GetIndexListPropertyIndex() { return -1; }
  virtual int32_t GetTriggerListPropertyIndex() { return -1; }
  virtual int32_t GetForeignKeyListPropertyIndex() { return -1; }
  virtual int32_t GetRuleListPropertyIndex() { return -1; }
  virtual int32_t GetUniqueListPropertyIndex() { return -1; }
  virtual int32_t GetCheckListPropertyIndex() { return -1; }
  virtual int32_t GetExcludeListPropertyIndex() { return -1; }
  virtual int32_t GetDimensionalRoleTypePropertyIndex() { return -1; }
  virtual int32_t GetDataVaultComponentTypePropertyIndex() { return -1; }
  virtual int32_t GetRoleImageIndex();

  // The groups' items, read inside the caller's bracket; 0 and nil where the kind has none.
  uint32_t getFieldsCount() { return readListCount(GetFieldListPropertyIndex()); }
  TDeverirHandle getFieldAtIndex(int64_t index) { return readObject(GetFieldListPropertyIndex(), index); }
  TDeverirHandle getPrimaryKey() { return readObject(GetPrimaryKeyPropertyIndex(), -1); }
  uint32_t getIndexesCount() { return readListCount(GetIndexListPropertyIndex()); }
  TDeverirHandle getIndexAtIndex(int64_t index) { return readObject(GetIndexListPropertyIndex(), index); }
  uint32_t getTriggersCount() { return readListCount(GetTriggerListPropertyIndex()); }
  TDeverirHandle getTriggerAtIndex(int64_t index) { return readObject(GetTriggerListPropertyIndex(), index); }
  uint32_t getForeignKeysCount() { return readListCount(GetForeignKeyListPropertyIndex()); }
  TDeverirHandle getForeignKeyAtIndex(int64_t index) { return readObject(GetForeignKeyListPropertyIndex(), index); }
  uint32_t getRulesCount() { return readListCount(GetRuleListPropertyIndex()); }
  TDeverirHandle getRuleAtIndex(int64_t index) { return readObject(GetRuleListPropertyIndex(), index); }
  uint32_t getUniquesCount() { return readListCount(GetUniqueListPropertyIndex()); }
  TDeverirHandle getUniqueAtIndex(int64_t index) { return readObject(GetUniqueListPropertyIndex(), index); }
  uint32_t getChecksCount() { return readListCount(GetCheckListPropertyIndex()); }
  TDeverirHandle getCheckAtIndex(int64_t index) { return readObject(GetCheckListPropertyIndex(), index); }
  uint32_t getExcludesCount() { return readListCount(GetExcludeListPropertyIndex()); }
  TDeverirHandle getExcludeAtIndex(int64_t index) { return readObject(GetExcludeListPropertyIndex(), index); }

  // Key 0 is the comment.
  int32_t GetPropertyIndex(int32_t key) override { return key == 0 ? GetCommentPropertyIndex() : -1; }
  QString Comment() { return GetMappedStringProperty(0); }
  void SetComment(const QString& value) { SetMappedStringProperty(0, value); }
  TCMModelWorkspaceModelModelingMethodType ModelingMethod() { return ModelWorkspaceModelModelingMethodTypeRelational; }
  int32_t DimensionalRoleType() { return readInt(GetDimensionalRoleTypePropertyIndex(), -1); }
  void SetDimensionalRoleType(int32_t value) { writeInt(GetDimensionalRoleTypePropertyIndex(), value, -1); }
  int32_t DataVaultComponentType() { return readInt(GetDataVaultComponentTypePropertyIndex(), -1); }
  void SetDataVaultComponentType(int32_t value) { writeInt(GetDataVaultComponentTypePropertyIndex(), value, -1); }

  // The name of a modelling role: Dimension, Fact, Outrigger; Hub, Link, Satellite, Bridge,
  // Point In Time, Reference; empty for anything else.
  static QString enumToString(TCMModelWorkspaceModelModelingMethodType method, int32_t value);

  // The base caches, then the modelling roles.
  void fetchProperties() override;
  // A table of a model caches its modelling method, its roles and their names, and gives the
  // information pane their lines; any other table keeps them as they were. The caller holds
  // read access.
  void FetchModelingInfo();

  // The role line of a method the table was modelled with; every other line keeps its text.
  bool SubObjectPropertyHandle(int32_t objectEnum, int32_t SubObjectIdentifer, QString& HandledString) override;
  int32_t GetImageIndex() override;
  QString GetImage64Str() override;
  QString GetImagePaneStr() override { return QStringLiteral("INFO_PANE_TABLE"); }
  QString GetObjectTypeString() override;

protected:
  // Whether the information pane shows nothing: the stored definition is not readable here.
  bool IsIncompatible() const;

private:
  TCMHandleList FFieldList, FIndexList, FForeignKeyList, FUniqueList, FCheckList, FExcludeList, FRuleList, FTriggerList,
    FProfileList;
  // The modelling method (1 dimensional, 2 data vault) to the cached name of the table's role
  // under it; empty until a model's table is fetched.
  QHash<int32_t, const QString*> FModelMethodInfoDict;
};

// The keys of a view's properties.
enum TCMViewKey : int32_t {
  vkDefinition = 0,
  vkSQLSecurity = 1,
  vkDefiner = 2,
  vkViewAlgorithm = 3,
  vkCheckOption = 4,
  vkIsUpdatable = 5,
  vkComment = 6,
  vkOwner = 7,
  vkSecurityBarrier = 8,
  vkOID = 9,
  vkACL = 10,
  vkSchemaName = 11,
  vkTextLength = 12,
  vk_Type = 13,
  vkTypeLength = 14,
  vkOIDText = 15,
  vkOIDTextLength = 16,
  vkViewType = 17,
  vkViewTypeOwner = 18,
  vkSuperviewName = 19,
  vkIsEditioningView = 20,
  vkIsReadOnly = 21,
  vkIsForceOnCreate = 22,
  vkConstraintName = 23,
  vkCreateTime = 24,
  vkModifyTime = 25,
  vkEncrypted = 26,
  vkSchemaBound = 27,
  vkViewMetadata = 28,
  vkWithCheckOption = 29,
  vkHasIndex = 30,
  vkHasReplicationFilter = 31,
  vkIndexable = 32,
  vkIsSystemView = 33,
  vkReplicated = 34,
  vkUsesAnsiNulls = 35,
  vkUsesQuotedIdentifier = 36,
  vkRows = 37,
  vkRowsLastUpdate = 38,
  vkKeyCount = 39,
};

// A kind's numbers of its views: names, virtual group, status and constraint type (-1: none) and
// the keyed properties it has.
struct TCMViewNumbers {
  TCMNameNumbers Names = {};
  int32_t VirtualGroup = -1, Status = -1, ConstraintType = -1;
  TCMKeyedNumbers<TCMViewKey> Keys = {};
};

class TCMView : public TCMBase {
public:
  TCMView();
  explicit TCMView(const TCMViewNumbers& numbers);

  TCMJsonForwardCompatibleState FForwardCompatibleState = JsonForwardCompatibleStateCompatible;
  QString FDefinition_Cache, FComment_Cache, FSQLSecurity_Cache, FDefiner_Cache, FCheckOption_Cache;
  bool FIsUpdatable_Cache = false;
  QString FOwner_Cache;
  uint32_t FOID_Cache = 0;
  QString FACL_Cache;
  TCMOracleStatus FStatus_Cache = OracleStatusNotAvailable;
  int64_t FTextLength_Cache = 0;
  QString F_Type_Cache;
  int64_t FTypeLength_Cache = 0;
  QString FOIDText_Cache;
  int64_t FOIDTextLength_Cache = 0;
  QString FViewType_Cache, FViewTypeOwner_Cache, FSuperviewName_Cache, FCreateTime_Cache, FModifyTime_Cache;
  bool FEncrypted_Cache = false, FSchemaBound_Cache = false, FViewMetadata_Cache = false,
       FWithCheckOption_Cache = false, FHasIndex_Cache = false, FHasReplicationFilter_Cache = false,
       FIndexable_Cache = false, FIsSystemView_Cache = false, FIsEditioningView_Cache = false,
       FIsReadOnly_Cache = false, FReplicated_Cache = false, FUsesAnsiNulls_Cache = false,
       FUsesQuotedIdentifier_Cache = false;
  uint64_t FRows_Cache = ~uint64_t(0);
  TDateTime FRowsLastUpdate_Cache = 0;

  // The number of each keyed property (by TCMViewKey), then Status and ConstraintType; -1 where
  // the kind has none.
  int32_t FKeyPropertyIndex[vkKeyCount];
  int32_t FStatusPropertyIndex = -1;
  int32_t FConstraintTypePropertyIndex = -1;

  int32_t GetPropertyIndex(int32_t key) override;
  QString GetString(TCMViewKey key) { return GetMappedStringProperty(key); }
  void SetString(TCMViewKey key, const QString& value) { SetMappedStringProperty(key, value); }
  bool GetBool(TCMViewKey key) { return GetMappedBoolProperty(key); }
  void SetBool(TCMViewKey key, bool value) { SetMappedBoolProperty(key, value); }
  int64_t GetInt64(TCMViewKey key) { return GetMappedInt64Property(key); }
  void SetInt64(TCMViewKey key, int64_t value) { SetMappedInt64Property(key, value); }
  TCMOracleStatus Status();
  void SetStatus(TCMOracleStatus value) { writeInt(FStatusPropertyIndex, value, -1); }
  // The keyed properties by name; a kind without the property reads the empty value.
  QString Definition() { return GetString(vkDefinition); }
  QString SQLSecurity() { return GetString(vkSQLSecurity); }
  QString Definer() { return GetString(vkDefiner); }
  QString ViewAlgorithm() { return GetString(vkViewAlgorithm); }
  QString CheckOption() { return GetString(vkCheckOption); }
  QString Comment() { return GetString(vkComment); }
  QString Owner() { return GetString(vkOwner); }
  QString ACL() { return GetString(vkACL); }
  QString SchemaName() { return GetString(vkSchemaName); }
  QString _Type() { return GetString(vk_Type); }
  QString OIDText() { return GetString(vkOIDText); }
  QString ViewType() { return GetString(vkViewType); }
  QString ViewTypeOwner() { return GetString(vkViewTypeOwner); }
  QString SuperviewName() { return GetString(vkSuperviewName); }
  QString ConstraintName() { return GetString(vkConstraintName); }
  QString CreateTime() { return GetString(vkCreateTime); }
  QString ModifyTime() { return GetString(vkModifyTime); }
  QString RowsLastUpdate() { return GetString(vkRowsLastUpdate); }
  bool IsUpdatable() { return GetBool(vkIsUpdatable); }
  bool SecurityBarrier() { return GetBool(vkSecurityBarrier); }
  bool IsEditioningView() { return GetBool(vkIsEditioningView); }
  bool IsReadOnly() { return GetBool(vkIsReadOnly); }
  bool IsForceOnCreate() { return GetBool(vkIsForceOnCreate); }
  bool Encrypted() { return GetBool(vkEncrypted); }
  bool SchemaBound() { return GetBool(vkSchemaBound); }
  bool ViewMetadata() { return GetBool(vkViewMetadata); }
  bool WithCheckOption() { return GetBool(vkWithCheckOption); }
  bool HasIndex() { return GetBool(vkHasIndex); }
  bool HasReplicationFilter() { return GetBool(vkHasReplicationFilter); }
  bool Indexable() { return GetBool(vkIndexable); }
  bool IsSystemView() { return GetBool(vkIsSystemView); }
  bool Replicated() { return GetBool(vkReplicated); }
  bool UsesAnsiNulls() { return GetBool(vkUsesAnsiNulls); }
  bool UsesQuotedIdentifier() { return GetBool(vkUsesQuotedIdentifier); }
  int64_t OID() { return GetInt64(vkOID); }
  int64_t TextLength() { return GetInt64(vkTextLength); }
  int64_t TypeLength() { return GetInt64(vkTypeLength); }
  int64_t OIDTextLength() { return GetInt64(vkOIDTextLength); }
  uint64_t Rows() { return GetMappedUInt64Property(vkRows); }
  int32_t ConstraintType() { return readInt(FConstraintTypePropertyIndex, -1); }

  virtual int32_t getRulesCount() { return 0; }
  virtual TDeverirHandle getRuleAtIndex(int64_t) { return 0; }

  void fetchProperties() override;
  int32_t GetImageIndex() override;
  QString GetImage64Str() override;
  QString GetObjectTypeString() override;

protected:
  bool IsIncompatible() const;
};

// A materialized view: its definition and comment under the kind's numbers.
class TCMMaterializedView : public TCMBase {
public:
  TCMMaterializedView();

  QString FDefinition_Cache;
  QString FComment_Cache;
  bool FIsUpdatable_Cache = false;
  TCMJsonForwardCompatibleState FForwardCompatibleState = JsonForwardCompatibleStateCompatible;

  int32_t FDefinitionPropertyIndex = -1;
  int32_t FCommentPropertyIndex = -1;
  int32_t FFieldListPropertyIndex = -1;

  QString GetDefinition() { return readString(FDefinitionPropertyIndex, -1); }
  void SetDefinition(const QString& value) { writeString(FDefinitionPropertyIndex, value, -1); }
  QString GetComment() { return readString(FCommentPropertyIndex, -1); }
  void SetComment(const QString& value) { writeString(FCommentPropertyIndex, value, -1); }
  uint32_t getFieldsCount() { return readListCount(FFieldListPropertyIndex); }
  TDeverirHandle getFieldAtIndex(int64_t index) { return readObject(FFieldListPropertyIndex, index); }
  TDeverirHandle GetVirtualGroupHandle() override { return 0; }

  void fetchProperties() override;
  int32_t GetImageIndex() override;
  QString GetImage64Str() override;
  QString GetObjectTypeString() override;
};

// The keys of a table field's properties.
enum TCMTableFieldKey : int32_t {
  fkFieldType = 0,
  fkLength = 1,
  fkDecimals = 2,
  fkSize = 3,
  fkScale = 4,
  fkIsNullable = 5,
  fkComment = 6,
  fkDefaultValue = 7,
  fkKeyCount = 8,
};

// A kind's numbers of its table fields: names, the keyed properties it has and the default
// value's type (-1: none).
struct TCMTableFieldNumbers {
  TCMNameNumbers Names = {};
  TCMKeyedNumbers<TCMTableFieldKey> Keys = {};
  int32_t DefaultValueType = -1;
};

class TCMTableField : public TCMBase {
public:
  TCMTableField();
  explicit TCMTableField(const TCMTableFieldNumbers& numbers);

  int32_t FPos_Cache = -1;
  bool FIsPrimaryKey_Cache = false;
  QString FFormattedFieldType_Cache;
  bool FIsNullable_Cache = true;
  TCMFieldDefaultEnum FDefaultValueType_Cache = FieldDefaultNone;
  QString FDefaultValue_Cache;
  bool FIsVirtual_Cache = false;
  QString FComment_Cache;

  int32_t FKeyPropertyIndex[fkKeyCount];
  int32_t FDefaultValueTypePropertyIndex = -1;

  int32_t GetPropertyIndex(int32_t key) override;
  QString FieldType() { return GetMappedStringProperty(fkFieldType); }
  int32_t Length() { return GetMappedIntProperty(fkLength); }
  int32_t Decimals() { return GetMappedIntProperty(fkDecimals); }
  int32_t Size() { return GetMappedIntProperty(fkSize); }
  int32_t Scale() { return GetMappedIntProperty(fkScale); }
  bool IsNullable() { return GetMappedBoolProperty(fkIsNullable); }
  QString Comment() { return GetMappedStringProperty(fkComment); }
  QString DefaultValue() { return GetMappedStringProperty(fkDefaultValue); }
  TCMFieldDefaultEnum DefaultValueType();
  void SetDefaultValueType(TCMFieldDefaultEnum value) { writeInt(FDefaultValueTypePropertyIndex, value, -1); }

  // The field's place in its table's cached field list; -1 when the table has no registered
  // wrapper or the list does not hold the field.
  int32_t GetFieldPosition();
  // Whether the table's primary key names this field (case-sensitive).
  bool IsPrimaryKey();

  void fetchProperties() override;
  int32_t GetImageIndex() override { return FIsPrimaryKey_Cache ? 308 : 173; }
  QString GetImage64Str() override;
  QString GetObjectTypeString() override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
  void getResourceIconInfo(TCMInfoLines& AInfo) override;

protected:
  // The type as the core library formats it (with length and scale).
  QString FetchFormattedFieldType();
};

// A column that shows its formatted type, nullability, comment and default (text and kind) in
// its information, at the numbers its kind's table gives; the kinds whose columns carry no more
// than that share it.
class TCMTableFieldWithDefault : public TCMTableField {
public:
  using TCMTableField::TCMTableField;

  void fetchProperties() override;
  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
};

class TCMIndexField : public TCMBase {
public:
  int32_t FOrderPropertyIndex = -1;
  QString Order() { return readString(FOrderPropertyIndex, -1); }
  void SetOrder(const QString& value) { writeString(FOrderPropertyIndex, value, -1); }
  int32_t GetImageIndex() override { return 173; }
};

class TCMTrigger : public TCMBase {
public:
  int32_t GetImageIndex() override { return 487; }
  QString GetImage64Str() override { return QStringLiteral("TRIGGER_64"); }
  QString GetObjectTypeString() override;
  void getResourceIconInfo(TCMInfoLines& AInfo) override;
};

// The keys of a check's properties.
enum TCMCheckKey : int32_t {
  ckExpression = 0,
  ckComment = 1,
  ckIsNoInherit = 2,
  ckIsEnabled = 3,
};

// A kind's numbers of its checks: names and the keyed properties it has. The values the
// information pane lists are registered by the kind's own class (the registry goes by class).
struct TCMCheckNumbers {
  TCMNameNumbers Names = {};
  TCMKeyedNumbers<TCMCheckKey> Keys = {};
};

class TCMCheck : public TCMBase {
public:
  TCMCheck() = default;
  explicit TCMCheck(const TCMCheckNumbers& numbers);

  QString FExpression_Cache, FComment_Cache;
  bool FIsNoInherit_Cache = false, FIsEnabled_Cache = false;
  int32_t FExpressionPropertyIndex = -1, FCommentPropertyIndex = -1, FIsNoInheritPropertyIndex = -1,
          FIsEnabledPropertyIndex = -1;

  int32_t GetPropertyIndex(int32_t key) override;
  QString Expression() { return GetMappedStringProperty(ckExpression); }
  void SetExpression(const QString& value) { SetMappedStringProperty(ckExpression, value); }
  QString Comment() { return GetMappedStringProperty(ckComment); }
  bool IsNoInherit() { return GetMappedBoolProperty(ckIsNoInherit); }
  bool IsEnabled() { return GetMappedBoolProperty(ckIsEnabled); }

  void fetchProperties() override;
  int32_t GetImageIndex() override { return 116; }
  QString GetImage64Str() override { return QStringLiteral("CHECK_64"); }
  QString GetObjectTypeString() override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
  void getResourceIconInfo(TCMInfoLines& AInfo) override;
};

// An exclusion constraint of a table.
class TCMExclude : public TCMBase {
public:
  int32_t GetImageIndex() override { return 170; }
  QString GetImage64Str() override { return QStringLiteral("EXCLUDE_64"); }
  QString GetObjectTypeString() override { return QStringLiteral("Exclude"); }
  void getResourceIconInfo(TCMInfoLines& AInfo) override;
};

// One element (a column or an expression with its operator) of an exclusion constraint.
class TCMExcludeElement : public TCMBase {
public:
  int32_t GetImageIndex() override { return 170; }
};

// A rewrite rule of a table or a view.
class TCMRule : public TCMBase {
public:
  int32_t GetImageIndex() override { return 417; }
  QString GetImage64Str() override { return QStringLiteral("RULE_64"); }
  QString GetObjectTypeString() override { return QStringLiteral("Rule"); }
  void getResourceIconInfo(TCMInfoLines& AInfo) override;
};

// The line of a child's parent table in the information pane ("<pane key>|<type>=<name>"), after
// the ancestry lines; nothing when the parent has no registered table wrapper.
void AddParentTableLine(TCMBase& child, TCMInfoLines& AInfo);

// The text of an object in a detail column and the value by which the column sorts.
struct TCMColumnValue {
  QString Text;
  QVariant Sort;
};

// compareWith of a kind class: 0 unless the other object is of exactly the same class and the
// column is one the class answers (ColumnValue); otherwise the two sort values compared.
template <class TKind>
int32_t CompareColumnValues(TKind& self, TCMBase* other, TLvMainColumn column)
{
  if (!self.typeEquals(other))
    return 0;
  const std::optional<TCMColumnValue> mine = self.ColumnValue(column);
  const std::optional<TCMColumnValue> theirs = static_cast<TKind*>(other)->ColumnValue(column);
  return mine && theirs ? CompareVariants(mine->Sort, theirs->Sort) : 0;
}

// getDetailViewValue of a kind class: the text of a column it answers, empty for any other.
template <class TKind>
QString ColumnText(TKind& self, TLvMainColumn column)
{
  const std::optional<TCMColumnValue> value = self.ColumnValue(column);
  return value ? value->Text : QString();
}

// The detail columns and sort order of a kind class that answers ColumnValue (TColumnValue of a
// column it shows, nothing for any other).
template <class TSelf, class TBaseClass>
class TCMColumnsOfKind : public TBaseClass {
public:
  using TBaseClass::TBaseClass;
  QString getDetailViewValue(TLvMainColumn ALvMainColumn) override { return ColumnText(Self(), ALvMainColumn); }
  int32_t compareWith(TCMBase* AObject, TLvMainColumn ASortColumn) override
  {
    return CompareColumnValues(Self(), AObject, ASortColumn);
  }

private:
  TSelf& Self() { return static_cast<TSelf&>(*this); }
};

// A kind's table whose parts (comment, fields, keys, lists, modelling roles) are numbered by the
// rows of the kind's own property table under the names every kind shares: each part answers the
// number of its row in TSelf's TProperty, and what the base answers where the table has none.
#define DEVERIR_TABLE_PART(part, number)                                                                               \
  int32_t Get##part##PropertyIndex() override                                                                          \
  {                                                                                                                    \
    if constexpr (requires { TSelf::number; })                                                                         \
      return TSelf::number;                                                                                            \
    else                                                                                                               \
      return TBaseClass::Get##part##PropertyIndex();                                                                   \
  }
template <class TSelf, class TBaseClass>
class TCMTableOfKind : public TBaseClass {
public:
  using TBaseClass::TBaseClass;
  DEVERIR_TABLE_PART(Comment, pnComment)
  DEVERIR_TABLE_PART(FieldList, pnFields)
  DEVERIR_TABLE_PART(PrimaryKey, pnPrimaryKey)
  DEVERIR_TABLE_PART(IndexList, pnIndexes)
  DEVERIR_TABLE_PART(TriggerList, pnTriggers)
  DEVERIR_TABLE_PART(ForeignKeyList, pnForeignKeys)
  DEVERIR_TABLE_PART(RuleList, pnRules)
  DEVERIR_TABLE_PART(UniqueList, pnUniques)
  DEVERIR_TABLE_PART(CheckList, pnChecks)
  DEVERIR_TABLE_PART(ExcludeList, pnExcludes)
  DEVERIR_TABLE_PART(DimensionalRoleType, pnDimensionalRoleType)
  DEVERIR_TABLE_PART(DataVaultComponentType, pnDataVaultComponentType)
};
#undef DEVERIR_TABLE_PART

// The name, old name and display name numbers most kinds give their objects.
void AssignNameNumbers(TCMBase& object, int32_t displayName = CMDbObjectProperty::pnDisplayName);

// The name of the object, read from the object itself under a bracket of its own; empty for nil
// or an object without a wrapper class.
QString FetchNameOfHandle(TDeverirHandle handle);

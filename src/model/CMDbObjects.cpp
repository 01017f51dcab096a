/*
 * Implements the kind-neutral behaviour of tables, views, materialized views, table fields,
 * triggers, checks, exclusion constraints and rules. A kind supplies property numbers through its
 * constructor or overrides, the getters turn a key into such a number, and fetchProperties copies
 * the values into caches. Images, type texts and information lines are then answered from those
 * caches without reading the object again. Children such as fields and checks reach their table
 * through its registered wrapper, so that wrapper must exist before positions, key flags or parent
 * lines can be given.
 */
#include "model/CMDbObjects.h"

#include "model/CMBaseCreation.h"

#include "engine/CCDeverir.h"

#include <QLocale>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A primary key as the table field reads it: the names of its fields.
class TCMPrimaryKeyFields : public TCMObject {
public:
  // The number under which the key object lists its field names; the count and the items are both
  // read with it.
  static constexpr int32_t FieldNamesPropertyIndex = 4;

  // Reads from the object itself, so the caller must hold access to this key, as IsPrimaryKey
  // does. The names keep the order of the key's list, and an empty list gives an empty result.
  QStringList FieldNames()
  {
    QStringList names;
    const uint32_t count = readListCount(FieldNamesPropertyIndex);
    for (uint32_t i = 0; i < count; ++i)
      names.append(readString(FieldNamesPropertyIndex, i));
    return names;
  }
};

// The registered table wrapper of a child's parent; nil when there is none.
TCMTable* RegisteredParentTable(TCMBase& child)
{
  // The cast gives nil both when the parent has no wrapper and when its wrapper is not a table,
  // for example a view, so callers need only one test.
  return dynamic_cast<TCMTable*>(ObtainCMBase(child.GetCCParent(), false));
}

} // namespace

QString FieldDefaultText(TCMFieldDefaultEnum type, const QString& value)
{
  // Only the null and empty kinds have fixed texts. None, Others, Bind and any number outside the
  // enumeration show the value itself, which matters because DefaultValueType casts the stored
  // number without a range check.
  switch (type) {
  case FieldDefaultNull:
    return u"(NULL)"_s;
  case FieldDefaultEmpty:
    return u"(Empty String)"_s;
  default:
    return value;
  }
}

QString RowCountText(uint64_t rows, TDateTime lastUpdate, bool estimated)
{
  // The separators follow the default locale while the date pattern below is fixed. In an English
  // locale, 12345 rows with no date and estimated set give "12,345 (Est.)".
  QString text = QLocale().toString(static_cast<qulonglong>(rows));
  // Zero means that no date is set. A date takes precedence over the estimate mark, so the two
  // never appear together.
  if (lastUpdate != 0)
    text += u" (Last Update: "_s + DateTimeToQDateTime(lastUpdate).toString(u"yyyy-MM-dd HH:mm:ss"_s) + u')';
  else if (estimated)
    text += u" (Est.)"_s;
  return text;
}

// The name and old name numbers are the same for all callers; only the display name number varies
// by kind. Constructors call this before the object is first read.
void AssignNameNumbers(TCMBase& object, int32_t displayName)
{
  object.FNamePropertyIndex = CMDbObjectProperty::pnName;
  object.FOldNamePropertyIndex = CMDbObjectProperty::pnOldName;
  object.FDisplayNamePropertyIndex = displayName;
}

QString FetchNameOfHandle(TDeverirHandle handle)
{
  // A temporary wrapper, owned here and destroyed on return, so the name can be read even if the
  // handle has no registered wrapper.
  const std::unique_ptr<TCMBase> wrapper(CreateCMBaseForHandle(handle));
  if (!wrapper)
    return QString();
  // Declared after the wrapper so that it is destroyed first: the access ends while the object it
  // refers to still exists. The name is taken before either goes.
  const TCMReadAccess access(*wrapper);
  return wrapper->GetName();
}

void AddParentTableLine(TCMBase& child, TCMInfoLines& AInfo)
{
  // Works from the cached table name, so the line shows the name as last fetched and opens no
  // access to the table.
  TCMTable* table = RegisteredParentTable(child);
  if (!table)
    return;
  QString key = table->GetImagePaneStr();
  if (key.isEmpty())
    return;
  // For a plain table the key becomes "INFO_PANE_TABLE|Table". Without a type text the pane key
  // stands alone.
  if (const QString type = table->GetObjectTypeString(); !type.isEmpty())
    key += u'|' + type;
  AddInfoLine(AInfo, key, table->FName_Cache, table->FCCHandle);
}

// Tables.

TCMTable::TCMTable() : FObjectTypeString(u"Table"_s) {}

int32_t TCMTable::GetRoleImageIndex() { return 455; }

// Role values start at 1, hence the subtraction: data vault 5 takes element 4, "Point In Time".
// Zero, values past the end and the relational method give an empty text, so an unchecked stored
// number is harmless here.
QString TCMTable::enumToString(TCMModelWorkspaceModelModelingMethodType method, int32_t value)
{
  static const char* const dimensional[] = {"Dimension", "Fact", "Outrigger"};
  static const char* const dataVault[] = {"Hub", "Link", "Satellite", "Bridge", "Point In Time", "Reference"};
  if (method == ModelWorkspaceModelModelingMethodTypeDimensional && value >= 1 && value <= 3)
    return QString::fromLatin1(dimensional[value - 1]);
  if (method == ModelWorkspaceModelModelingMethodTypeDataVault && value >= 1 && value <= 6)
    return QString::fromLatin1(dataVault[value - 1]);
  return QString();
}

void TCMTable::fetchProperties()
{
  TCMBase::fetchProperties();
  FetchModelingInfo();
}

void TCMTable::FetchModelingInfo()
{
  // Outside a model nothing is read and the caches keep their earlier values; the role dictionary
  // also stays empty if it was never filled.
  if (!GetIsStructureObjectInModel())
    return;
  FModelingMethodType_Cache = ModelingMethod();
  FDimensionalRoleType_Cache = TCMModelWorkspaceModelTableDimensionalRoleType(DimensionalRoleType());
  FDataVaultComponentType_Cache = TCMModelWorkspaceModelTableDataVaultComponentType(DataVaultComponentType());
  // Both role names are derived whatever the modelling method is, so each dictionary entry has a
  // text, possibly an empty one.
  FDimensionalRoleTypeString_Cache =
    enumToString(ModelWorkspaceModelModelingMethodTypeDimensional, FDimensionalRoleType_Cache);
  FDataVaultComponentTypeString_Cache =
    enumToString(ModelWorkspaceModelModelingMethodTypeDataVault, FDataVaultComponentType_Cache);
  // The dictionary stores addresses of this object's own strings, not copies. A later fetch
  // changes the strings in place, and inserting the same key again just replaces the entry.
  FModelMethodInfoDict.insert(ModelWorkspaceModelModelingMethodTypeDataVault, &FDataVaultComponentTypeString_Cache);
  FModelMethodInfoDict.insert(ModelWorkspaceModelModelingMethodTypeDimensional, &FDimensionalRoleTypeString_Cache);
}

// The base handles the text first and its result is not used; this method reports true in every
// case. For sub-object 582, objectEnum serves as the modelling method, so 1 yields the dimensional
// role and 2 the data vault one. Any other value keeps what the base left.
bool TCMTable::SubObjectPropertyHandle(int32_t objectEnum, int32_t SubObjectIdentifer, QString& HandledString)
{
  TCMBase::SubObjectPropertyHandle(objectEnum, SubObjectIdentifer, HandledString);
  if (SubObjectIdentifer == 582 && FModelMethodInfoDict.contains(objectEnum))
    HandledString = *FModelMethodInfoDict.value(objectEnum);
  return true;
}

namespace {

struct TRoleImage {
  int32_t Index;
  const char* Name;
};

// Returns number and name together so that GetImageIndex and GetImage64Str cannot disagree. The
// rows must follow the order of the role enumerations, not of the image numbers: dimensional role
// 2 takes element 1, image 462 with "TABLE_FACT_64". A role out of range falls back to the plain
// table image.
TRoleImage TableRoleImage(TCMModelWorkspaceModelModelingMethodType method, int32_t dimensional, int32_t dataVault)
{
  static const TRoleImage dimensionalImages[] = {
    {459, "TABLE_DIMENSION_64"}, {462, "TABLE_FACT_64"}, {466, "TABLE_OUTRIGGER_64"}};
  static const TRoleImage dataVaultImages[] = {{463, "TABLE_HUB_64"},         {464, "TABLE_LINK_64"},
                                               {472, "TABLE_SATELLITE_64"},   {457, "TABLE_BRIDGE_64"},
                                               {467, "TABLE_POINTINTIME_64"}, {471, "TABLE_REFERENCE_64"}};
  if (method == ModelWorkspaceModelModelingMethodTypeDimensional && dimensional >= 1 && dimensional <= 3)
    return dimensionalImages[dimensional - 1];
  if (method == ModelWorkspaceModelModelingMethodTypeDataVault && dataVault >= 1 && dataVault <= 6)
    return dataVaultImages[dataVault - 1];
  return {455, "TABLE_64"};
}

} // namespace

int32_t TCMTable::GetImageIndex()
{
  // An unknown state wins over any modelling role; GetImage64Str applies the same order.
  if (FForwardCompatibleState == JsonForwardCompatibleStateUnknown)
    return 496;
  return TableRoleImage(FModelingMethodType_Cache, FDimensionalRoleType_Cache, FDataVaultComponentType_Cache).Index;
}

QString TCMTable::GetImage64Str()
{
  if (FForwardCompatibleState == JsonForwardCompatibleStateUnknown)
    return u"UNKNOWN_64"_s;
  return QString::fromLatin1(
    TableRoleImage(FModelingMethodType_Cache, FDimensionalRoleType_Cache, FDataVaultComponentType_Cache).Name);
}

QString TCMTable::GetObjectTypeString()
{
  return FForwardCompatibleState == JsonForwardCompatibleStateUnknown ? u"Unknown"_s : FObjectTypeString;
}

// Wider than the test used for images and type texts: a fully incompatible table keeps its normal
// image and type but still counts as incompatible here.
bool TCMTable::IsIncompatible() const
{
  return FForwardCompatibleState == JsonForwardCompatibleStateFullyIncompatible ||
         FForwardCompatibleState == JsonForwardCompatibleStateUnknown;
}

// Views.

TCMView::TCMView() { std::fill(std::begin(FKeyPropertyIndex), std::end(FKeyPropertyIndex), -1); }

// Delegates to the default constructor so that every key starts at -1, then overwrites the ones
// the kind lists. Keys are used directly as subscripts and must therefore lie between 0 and
// vkKeyCount - 1.
TCMView::TCMView(const TCMViewNumbers& numbers) : TCMView()
{
  AssignNameNumbers(*this, numbers.Names);
  FVirtualGroupPropertyIndex = numbers.VirtualGroup;
  FStatusPropertyIndex = numbers.Status;
  FConstraintTypePropertyIndex = numbers.ConstraintType;
  for (const auto& [key, number] : numbers.Keys)
    FKeyPropertyIndex[key] = number;
}

// A key out of range answers -1, the same as a property the kind lacks.
int32_t TCMView::GetPropertyIndex(int32_t key) { return key >= 0 && key < vkKeyCount ? FKeyPropertyIndex[key] : -1; }

TCMOracleStatus TCMView::Status()
{
  // The test for a missing number is needed because a plain read would give 0, which is
  // OracleStatusValid; a kind without a status would then look valid.
  return FStatusPropertyIndex < 0 ? OracleStatusNotAvailable
                                  : static_cast<TCMOracleStatus>(readInt(FStatusPropertyIndex, -1));
}

// Needs the caller's read access. Every cache is overwritten, including those of properties the
// kind lacks, which receive the empty value. A kind that fills one of these caches in its own way
// must do so after calling this.
void TCMView::fetchProperties()
{
  TCMBase::fetchProperties();
  FDefinition_Cache = GetString(vkDefinition);
  FComment_Cache = GetString(vkComment);
  FSQLSecurity_Cache = GetString(vkSQLSecurity);
  FDefiner_Cache = GetString(vkDefiner);
  FCheckOption_Cache = GetString(vkCheckOption);
  FIsUpdatable_Cache = GetBool(vkIsUpdatable);
  FOwner_Cache = GetString(vkOwner);
  // Read as 64 bits and then narrowed to unsigned, so an identifier above 2147483647, such as
  // 3000000000, keeps its value.
  FOID_Cache = static_cast<uint32_t>(GetInt64(vkOID));
  FACL_Cache = GetString(vkACL);
  FStatus_Cache = Status();
  FTextLength_Cache = GetInt64(vkTextLength);
  F_Type_Cache = GetString(vk_Type);
  FTypeLength_Cache = GetInt64(vkTypeLength);
  FOIDText_Cache = GetString(vkOIDText);
  FOIDTextLength_Cache = GetInt64(vkOIDTextLength);
  FViewType_Cache = GetString(vkViewType);
  FViewTypeOwner_Cache = GetString(vkViewTypeOwner);
  FSuperviewName_Cache = GetString(vkSuperviewName);
  FCreateTime_Cache = GetString(vkCreateTime);
  FModifyTime_Cache = GetString(vkModifyTime);
  FEncrypted_Cache = GetBool(vkEncrypted);
  FSchemaBound_Cache = GetBool(vkSchemaBound);
  FViewMetadata_Cache = GetBool(vkViewMetadata);
  FWithCheckOption_Cache = GetBool(vkWithCheckOption);
  FHasIndex_Cache = GetBool(vkHasIndex);
  FHasReplicationFilter_Cache = GetBool(vkHasReplicationFilter);
  FIndexable_Cache = GetBool(vkIndexable);
  FIsSystemView_Cache = GetBool(vkIsSystemView);
  FIsEditioningView_Cache = GetBool(vkIsEditioningView);
  FIsReadOnly_Cache = GetBool(vkIsReadOnly);
  FReplicated_Cache = GetBool(vkReplicated);
  FUsesAnsiNulls_Cache = GetBool(vkUsesAnsiNulls);
  FUsesQuotedIdentifier_Cache = GetBool(vkUsesQuotedIdentifier);
  FRows_Cache = GetMappedUInt64Property(vkRows);
  // The time arrives as text and is cached as a date-time, the form RowCountText expects.
  FRowsLastUpdate_Cache = ParseDateTimeString(GetString(vkRowsLastUpdate));
}

int32_t TCMView::GetImageIndex() { return FForwardCompatibleState == JsonForwardCompatibleStateUnknown ? 496 : 503; }

QString TCMView::GetImage64Str()
{
  return FForwardCompatibleState == JsonForwardCompatibleStateUnknown ? u"UNKNOWN_64"_s : u"VIEW_64"_s;
}

QString TCMView::GetObjectTypeString()
{
  return FForwardCompatibleState == JsonForwardCompatibleStateUnknown ? u"Unknown"_s : u"View"_s;
}

bool TCMView::IsIncompatible() const
{
  return FForwardCompatibleState == JsonForwardCompatibleStateFullyIncompatible ||
         FForwardCompatibleState == JsonForwardCompatibleStateUnknown;
}

// Materialized views.

TCMMaterializedView::TCMMaterializedView() = default;

// Reads through the number members directly, not through keys. FIsUpdatable_Cache is left alone,
// so a kind that has this value sets it itself.
void TCMMaterializedView::fetchProperties()
{
  TCMBase::fetchProperties();
  FDefinition_Cache = GetDefinition();
  FComment_Cache = GetComment();
}

int32_t TCMMaterializedView::GetImageIndex()
{
  return FForwardCompatibleState == JsonForwardCompatibleStateUnknown ? 496 : 268;
}

QString TCMMaterializedView::GetImage64Str()
{
  return FForwardCompatibleState == JsonForwardCompatibleStateUnknown ? u"UNKNOWN_64"_s : u"MATERIALIZED_VIEW_64"_s;
}

QString TCMMaterializedView::GetObjectTypeString()
{
  return FForwardCompatibleState == JsonForwardCompatibleStateUnknown ? u"Unknown"_s : u"Materialized View"_s;
}

// Table fields.

TCMTableField::TCMTableField() { std::fill(std::begin(FKeyPropertyIndex), std::end(FKeyPropertyIndex), -1); }

// As with views, all keys start at -1 and the listed ones replace them; each key must be below
// fkKeyCount.
TCMTableField::TCMTableField(const TCMTableFieldNumbers& numbers) : TCMTableField()
{
  AssignNameNumbers(*this, numbers.Names);
  for (const auto& [key, number] : numbers.Keys)
    FKeyPropertyIndex[key] = number;
  FDefaultValueTypePropertyIndex = numbers.DefaultValueType;
}

int32_t TCMTableField::GetPropertyIndex(int32_t key)
{
  return key >= 0 && key < fkKeyCount ? FKeyPropertyIndex[key] : -1;
}

TCMFieldDefaultEnum TCMTableField::DefaultValueType()
{
  // Without a number the read gives 0, which is FieldDefaultNone, so no separate test is needed.
  return static_cast<TCMFieldDefaultEnum>(readInt(FDefaultValueTypePropertyIndex, -1));
}

// The position is zero-based and comes from the cached list, not the database: with handles 10, 20
// and 30, field 20 gives 1. The list must have been filled beforehand, otherwise the answer is -1.
int32_t TCMTableField::GetFieldPosition()
{
  TCMTable* table = RegisteredParentTable(*this);
  if (!table)
    return -1;
  // The lock is held until the return, so the list cannot change during the search.
  const auto locked = table->FieldList().LockList();
  return static_cast<int32_t>(locked.Items().indexOf(FCCHandle));
}

bool TCMTableField::IsPrimaryKey()
{
  TCMTable* table = RegisteredParentTable(*this);
  if (!table)
    return false;
  // Only the handle is carried out of the block, which ends the access to the table before access
  // to the key is opened.
  TDeverirHandle primaryKey = 0;
  {
    const TCMUnsafeAccess access(*table);
    primaryKey = table->getPrimaryKey();
  }
  if (!primaryKey)
    return false;
  // A short-lived wrapper on the stack, bound to the key's handle just to read its field names.
  TCMPrimaryKeyFields key;
  key.setCCHandle(primaryKey);
  const TCMUnsafeAccess access(key);
  // Compares the cached name, so the field's name must be in FName_Cache before this is called.
  return key.FieldNames().contains(FName_Cache, Qt::CaseSensitive);
}

// The base fetch stays ahead of IsPrimaryKey, which relies on FName_Cache. The formatted type and
// the virtual flag are not filled here; derived classes do that where they need them.
void TCMTableField::fetchProperties()
{
  TCMBase::fetchProperties();
  FPos_Cache = GetFieldPosition();
  FIsPrimaryKey_Cache = IsPrimaryKey();
  FIsNullable_Cache = IsNullable();
  FDefaultValueType_Cache = DefaultValueType();
  FDefaultValue_Cache = DefaultValue();
  FComment_Cache = Comment();
}

// Follows the cached flag, so a field that has not been fetched yet shows the plain image.
QString TCMTableField::GetImage64Str() { return FIsPrimaryKey_Cache ? u"PRIMARY_KEY_64"_s : u"FIELD_64"_s; }

QString TCMTableField::GetObjectTypeString() { return u"Field"_s; }

void TCMTableField::getResourceIconInfo(TCMInfoLines& AInfo)
{
  TCMBase::getResourceIconInfo(AInfo);
  AddParentTableLine(*this, AInfo);
}

QString TCMTableField::FetchFormattedFieldType() { return CCDeverir->obtainFormattedFieldTypeString(FCCHandle); }

void TCMTableFieldWithDefault::fetchProperties()
{
  TCMTableField::fetchProperties();
  FFormattedFieldType_Cache = FetchFormattedFieldType();
  // Registers the addresses of the caches under the kind's numbers, so the information shows
  // whatever they hold at the time. The nullable flag and the default get their texts from
  // formatToStringHandle.
  addObjectInfoDict(FKeyPropertyIndex[fkFieldType], &FFormattedFieldType_Cache);
  addObjectInfoDict(FKeyPropertyIndex[fkIsNullable], &FIsNullable_Cache);
  addObjectInfoDict(FKeyPropertyIndex[fkComment], &FComment_Cache);
  addObjectInfoDict(FKeyPropertyIndex[fkDefaultValue], &FDefaultValue_Cache);
  addObjectInfoDict(FDefaultValueTypePropertyIndex, &FDefaultValueType_Cache);
}

// True means that HandledString was set; false leaves it untouched. The values come from the
// caches, so the pointer argument is not used.
bool TCMTableFieldWithDefault::formatToStringHandle(int32_t objectEnum, TCMFieldPointer, QString& HandledString)
{
  if (objectEnum == FKeyPropertyIndex[fkIsNullable]) {
    // The text states the opposite of the cached flag: a nullable column yields the text for
    // false.
    HandledString = YesNoText(!FIsNullable_Cache);
    return true;
  }
  // The default's value and its type are two entries but share one text, so a null default reads
  // "(NULL)" under either number.
  if (objectEnum != FKeyPropertyIndex[fkDefaultValue] && objectEnum != FDefaultValueTypePropertyIndex)
    return false;
  HandledString = FieldDefaultText(FDefaultValueType_Cache, FDefaultValue_Cache);
  return true;
}

// Triggers and checks.

QString TCMTrigger::GetObjectTypeString() { return u"Trigger"_s; }

// The base lines come first, so the table's line follows the ancestry. Fields, checks, exclusion
// constraints and rules do the same.
void TCMTrigger::getResourceIconInfo(TCMInfoLines& AInfo)
{
  TCMBase::getResourceIconInfo(AInfo);
  AddParentTableLine(*this, AInfo);
}

void TCMExclude::getResourceIconInfo(TCMInfoLines& AInfo)
{
  TCMBase::getResourceIconInfo(AInfo);
  AddParentTableLine(*this, AInfo);
}

// A rule can also belong to a view; the parent is then no table wrapper and no line is added.
void TCMRule::getResourceIconInfo(TCMInfoLines& AInfo)
{
  TCMBase::getResourceIconInfo(AInfo);
  AddParentTableLine(*this, AInfo);
}

TCMCheck::TCMCheck(const TCMCheckNumbers& numbers)
{
  AssignNameNumbers(*this, numbers.Names);
  // The order must match TCMCheckKey, because the key is the subscript: key 2 sets
  // FIsNoInheritPropertyIndex. Members whose key is not listed keep -1.
  int32_t* const keyNumbers[] = {&FExpressionPropertyIndex, &FCommentPropertyIndex, &FIsNoInheritPropertyIndex,
                                 &FIsEnabledPropertyIndex};
  for (const auto& [key, number] : numbers.Keys)
    *keyNumbers[key] = number;
}

// The reverse of the constructor's mapping; a key added to the enumeration must be handled in both
// places.
int32_t TCMCheck::GetPropertyIndex(int32_t key)
{
  switch (key) {
  case ckExpression:
    return FExpressionPropertyIndex;
  case ckComment:
    return FCommentPropertyIndex;
  case ckIsNoInherit:
    return FIsNoInheritPropertyIndex;
  case ckIsEnabled:
    return FIsEnabledPropertyIndex;
  default:
    return -1;
  }
}

// Properties without a number overwrite their caches with the type's default, so a kind without an
// enabled flag ends with FIsEnabled_Cache false.
void TCMCheck::fetchProperties()
{
  TCMBase::fetchProperties();
  FExpression_Cache = Expression();
  FComment_Cache = Comment();
  FIsNoInherit_Cache = IsNoInherit();
  FIsEnabled_Cache = IsEnabled();
}

QString TCMCheck::GetObjectTypeString() { return u"Check"_s; }

void TCMCheck::getResourceIconInfo(TCMInfoLines& AInfo)
{
  TCMBase::getResourceIconInfo(AInfo);
  AddParentTableLine(*this, AInfo);
}

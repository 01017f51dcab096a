/*
 * Runs the import wizard's form service: it turns files and ODBC connections into import sources,
 * gives each source's tables a mapping onto a target table, matches their fields, and runs the
 * import with progress. The state lives in store objects (a form object, the import object with
 * its sources, mappings, formattings and target tables, and a progress object), which the helpers
 * below read and write one property at a time. Sources come first, then table mappings, then field
 * mappings; PrepareStart turns the ticked mappings into jobs, and RunFlow takes those jobs and
 * blocks until they end. An empty list of field mappings means "read the fields again": changes to
 * how a source is read or where it goes clear that list, and PrepareFieldMappings fills it. FLock
 * guards the plain members and is released before messages are posted, since Tell takes it itself.
 */
#include "services/EngineImportForm.h"

#include "services/EngineChartsFormService.h"

#include "CodePageConversion.h"
#include "store/EngineCallbacks.h"
#include "store/EngineContext.h"
#include "import/EngineImportFormatPane.h"
#include "import/EngineImportSession.h"
#include "import/EngineImportTarget.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjects.h"
#include "store/EngineOperations.h"
#include "sql/EngineServerConnections.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <span>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

namespace Form = ImportFormProp;
namespace Prop = ImportProp;
namespace SourceProp = ImportSourceProp;
namespace FormatProp = ImportSourceFormattingProp;
namespace MappingProp = ImportTableMappingProp;
namespace FieldProp = ImportFieldMappingProp;
namespace ProgressProp = ImportProgressProp;
namespace TargetTableProp = ImportTargetTableProp;
namespace TargetFieldProp = ImportTargetFieldProp;
namespace ValueFormatProp = ImportFieldFormattingProp;

// How much of a text source the previews show.
constexpr qint64 PreviewBytes = 32 * 1024;
// How many lines of a source's stored preview PrepareSampleLines offers, for instance to set the
// break positions of fixed-width text.
constexpr int SampleLines = 20;
// How many records of a sheet, table or query the table picker previews.
constexpr int TablePreviewRows = 20;
// The rows a mapping's preview of its import shows.
constexpr int PreviewRowLimit = 100;

// Tells the store which properties each import object type has and of what kind. It has to run
// before the first object of these types is created, which is why the service's constructor calls
// it ahead of the form object.
void RegisterImportTypes()
{
  static std::once_flag once;
  // Each service construction comes through here, possibly from several threads; call_once lets
  // one of them register while the others wait until the types are there.
  std::call_once(once, [] {
    using enum TPropertyKind;
    TPropertyDefs form{{Form::Import, {Handle}},
                       {Form::ProgressInfo, {Handle}},
                       {Form::PropertyScrollBox, {Handle}},
                       {Form::CustomFieldFormatPropertyScrollBox, {Handle}}};
    // The support flags are one unbroken range of property numbers, so a flag added inside the
    // range is registered here and written by SetImportType without further change. One added
    // outside it would be neither.
    for (int32_t flag = Form::FirstSupportFlag; flag <= Form::LastSupportFlag; ++flag)
      form[flag] = {Bool};
    RegisterObjectType(ImportObjectType::Form, form);

    // The Objects properties are the lists the import object holds its parts in: sources,
    // mappings, custom formattings and target tables. The Handle properties only point at an
    // object held elsewhere.
    TPropertyDefs import{{Prop::Profile, {Handle}},
                         {Prop::SourceFiles, {TextList}},
                         {Prop::SourceFileBookmarks, {TextList}},
                         {Prop::ImportSources, {Objects, TObjectType(ImportObjectType::Source)}},
                         {Prop::CurrentSource, {Handle}},
                         {Prop::Encoding, {UInt32}},
                         {Prop::TableMappings, {Objects, TObjectType(ImportObjectType::TableMapping)}},
                         {Prop::CustomFormattings, {Objects, TObjectType(ImportObjectType::FieldFormatting)}},
                         {Prop::TargetTables, {Objects, TObjectType(ImportObjectType::TargetTable)}},
                         {Prop::BreakLines, {IntList}},
                         {Prop::SampleTextData, {TextList}},
                         {Prop::PossibleXMLTags, {TextList}},
                         {Prop::XMLTagIdentifier, {Text}},
                         {Prop::ImportMode, {Int32}},
                         {Prop::MultipleQueriesEachExecutionMaxStatementSize, {UInt64}},
                         {Prop::MaxQueryCount, {UInt32}},
                         {Prop::BatchReadBufferSize, {UInt32}},
                         {Prop::Extension, {Text}},
                         {Prop::Filter, {Text}}};
    for (const int32_t text :
         {Prop::AccessSystemDBFile, Prop::AccessDBPassword, Prop::AccessLogonName, Prop::AccessLogonPassword,
          Prop::FieldDelimiterSymbol, Prop::TextQualifier, Prop::DateDelimiter, Prop::YearDelimiter,
          Prop::TimeDelimiter, Prop::DecimalSymbol, Prop::ThousandSeparator})
      import[text] = {Text};
    for (const int32_t number : {Prop::FieldSeparationType, Prop::RecordDelimiter, Prop::FieldDelimiter,
                                 Prop::DateOrder, Prop::DateTimeOrder, Prop::BinaryDataEncoding})
      import[number] = {Int32};
    for (const int32_t count : {Prop::FieldNameRow, Prop::FirstDataRow, Prop::LastDataRow})
      import[count] = {UInt32};
    for (const int32_t flag :
         {Prop::IncludeTagAttributesAsTableField, Prop::UseYearDelimiter, Prop::FourDigitYears,
          Prop::RunMultipleQueriesInEachExecution, Prop::UseMultipleQueriesEachExecutionMaxStatementSize,
          Prop::UseEmptyStringAsNull, Prop::IgnoreForeignKeyConstraint, Prop::ContinueOnError,
          Prop::IncludeUniqueIndexAndForeignKey, Prop::CreateAutoIncrementField, Prop::ImportDeletedRecords,
          Prop::IsDetectDataTypes, Prop::WriteLogToFile, Prop::WriteLogToHistoryLogCenter})
      import[flag] = {Bool};
    RegisterObjectType(ImportObjectType::Import, import);

    TPropertyDefs progress{{ProgressProp::ProgressMessages, {TextList}}, {ProgressProp::ImportSuccess, {Bool}}};
    // The counters are consecutive numbers too. RunFlow zeroes the same range at the start of a
    // run, and CopyProgress writes it by index.
    for (int32_t counter = ProgressProp::ProcessedTableCount; counter <= ProgressProp::ProcessedSize; ++counter)
      progress[counter] = {UInt64};
    RegisterObjectType(ImportObjectType::ProgressInfo, progress);

    RegisterObjectType(ImportObjectType::Source,
                       {{SourceProp::SourceFile, {Text}},
                        {SourceProp::SourceFileLocation, {Text}},
                        {SourceProp::SourceTables, {HandleList}},
                        {SourceProp::SourceQueries, {HandleList}},
                        {SourceProp::FilePreview, {Text}},
                        {SourceProp::FileType, {Int32}},
                        {SourceProp::ErrorMsg, {Text}},
                        {SourceProp::Formatting, {Objects, TObjectType(ImportObjectType::SourceFormatting)}}});
    // A source formatting names its value formatting twice: OwnedFieldFormatting is the list that
    // holds the object, FieldDataFormatting the handle that readers follow. NewSource sets both; a
    // formatting with just the first would look as if it had no value format.
    RegisterObjectType(ImportObjectType::SourceFormatting,
                       {{FormatProp::Encoding, {UInt32}},
                        {FormatProp::FieldSeparationType, {Int32}},
                        {FormatProp::RecordDelimiter, {Int32}},
                        {FormatProp::FieldDelimiter, {Int32}},
                        {FormatProp::FieldDelimiterSymbol, {Text}},
                        {FormatProp::TextQualifier, {Text}},
                        {FormatProp::BreakLines, {IntList}},
                        {FormatProp::SampleTextData, {TextList}},
                        {FormatProp::PossibleJsonTags, {HandleList}},
                        {FormatProp::JsonTagIdentifier, {Handle}},
                        {FormatProp::PossibleXmlTags, {TextList}},
                        {FormatProp::XmlTagIdentifier, {Text}},
                        {FormatProp::IncludeTagAttributesAsTableField, {Bool}},
                        {FormatProp::FieldNameRow, {UInt32}},
                        {FormatProp::FirstDataRow, {UInt32}},
                        {FormatProp::LastDataRow, {UInt32}},
                        {FormatProp::FieldDataFormatting, {Handle}},
                        {FormatProp::ThousandSeparator, {Text}},
                        {FormatProp::FourDigitYears, {Bool}},
                        {FormatProp::OwnedFieldFormatting, {Objects, TObjectType(ImportObjectType::FieldFormatting)}},
                        {FormatProp::JsonPath, {Text}}});
    RegisterObjectType(ImportObjectType::FieldFormatting, {{ValueFormatProp::DateOrder, {Int32}},
                                                           {ValueFormatProp::DateDelimiter, {Text}},
                                                           {ValueFormatProp::YearDelimiter, {Text}},
                                                           {ValueFormatProp::UseYearDelimiter, {Bool}},
                                                           {ValueFormatProp::TimeDelimiter, {Text}},
                                                           {ValueFormatProp::DecimalSymbol, {Text}},
                                                           {ValueFormatProp::DateTimeOrder, {Int32}},
                                                           {ValueFormatProp::BinaryDataEncoding, {Int32}}});
    // ImportSource and SourceFormatting are plain handles, so several mappings can share one
    // source and one formatting. A change to a shared formatting therefore concerns each mapping
    // that points at it, and RemoveSource has to remove a source's mappings itself.
    TPropertyDefs mapping{{MappingProp::TargetTable, {Handle}},
                          {MappingProp::IsUserDefinedQuery, {Bool}},
                          {MappingProp::IsSelected, {Bool}},
                          {MappingProp::IsNewTable, {Bool}},
                          {MappingProp::FieldMappings, {Objects, TObjectType(ImportObjectType::FieldMapping)}},
                          {MappingProp::PreviewDataset, {VariantRef}},
                          {MappingProp::ImportSource, {Handle}},
                          {MappingProp::SourceFormatting, {Handle}},
                          {MappingProp::GroupID, {Int32}},
                          {MappingProp::SourceFieldNames, {TextList}}};
    for (const int32_t text : {MappingProp::DisplayName, MappingProp::SourceFile, MappingProp::SourceCatalog,
                               MappingProp::SourceSchema, MappingProp::SourceTableName, MappingProp::TargetTableName,
                               MappingProp::ConditionalQuery, MappingProp::UserDefinedQuery, MappingProp::FilePreview})
      mapping[text] = {Text};
    RegisterObjectType(ImportObjectType::TableMapping, mapping);
    // CustomFormatting points into the import's CustomFormattings list, where CreateDataFormatting
    // puts its objects. DeleteDataFormatting looks through these handles before it removes one.
    RegisterObjectType(ImportObjectType::FieldMapping, {{FieldProp::SourceFieldName, {Text}},
                                                        {FieldProp::TargetFieldName, {Text}},
                                                        {FieldProp::TargetField, {Handle}},
                                                        {FieldProp::IsSelected, {Bool}},
                                                        {FieldProp::IsKey, {Bool}},
                                                        {FieldProp::FieldType, {Text}},
                                                        {FieldProp::FieldLength, {Int32}},
                                                        {FieldProp::FieldScale, {Int32}},
                                                        {FieldProp::FieldIsNullable, {Bool}},
                                                        {FieldProp::FieldAutoIncrement, {Bool}},
                                                        {FieldProp::CustomFormatting, {Handle}}});
    // The Fields list stays empty until ReadTargetFields asks the target for it, so an empty list
    // here means "not read yet" and not a table without columns.
    RegisterObjectType(ImportObjectType::TargetTable,
                       {{TargetTableProp::Name, {Text}},
                        {TargetTableProp::Fields, {Objects, TObjectType(ImportObjectType::TargetField)}}});
    RegisterObjectType(ImportObjectType::TargetField, {{TargetFieldProp::Name, {Text}},
                                                       {TargetFieldProp::Type, {Text}},
                                                       {TargetFieldProp::Length, {Int32}},
                                                       {TargetFieldProp::Scale, {Int32}},
                                                       {TargetFieldProp::IsKey, {Bool}}});
  });
}

// One property read under a read bracket of its own; the fallback for anything else.
template <class T>
T Value(TDeverirHandle object, int32_t property, T fallback = {})
{
  // A nil object is answered with the fallback instead of an error. That is what allows chained
  // reads such as the formatting of a source of a mapping without a check at each step.
  const TDeverirHandle accessor = object ? BeginAccess(object, TAccessKind::Read) : 0;
  if (!accessor)
    return fallback;
  const std::optional<TPropertyValue> value = ReadProperty(accessor, property, -1);
  EndAccess(accessor);
  // T has to be the very type the value is stored as: a uint32_t property read as int32_t is
  // another alternative of the variant and quietly gives the fallback. Encoding and the row
  // numbers are therefore read as uint32_t, the modes and types as int32_t.
  const T* typed = value ? std::get_if<T>(&*value) : nullptr;
  return typed ? *typed : fallback;
}

// Reads a property that points at an object; a missing object, property or value gives a nil
// handle.
TDeverirHandle HandleValue(TDeverirHandle object, int32_t property)
{
  return Value<THandleRef>(object, property).Handle;
}

// Gives a copy of the list, so callers may add or remove objects in the store while they walk it;
// they then see the list as it was when they asked.
TObjectList Children(TDeverirHandle object, int32_t property) { return Value<TObjectList>(object, property); }

TImportType SourceType(TDeverirHandle source)
{
  // A nil source, or one without a file type, counts as CSV. Callers for which that matters check
  // first that the source is one of this import's, as IsSupported does.
  return TImportType(Value<int32_t>(source, SourceProp::FileType, int32_t(TImportType::CSV)));
}

// The flags that the readers and the writer honour for sources of a type.
std::set<int32_t> SupportFlags(TImportType type)
{
  // The types listed here are the ones an import can read. The empty set returned for the rest is
  // more than "no options": InsertSource takes it as the sign to refuse the source.
  switch (type) {
  case TImportType::DBase:
  case TImportType::Text:
  case TImportType::CSV:
  case TImportType::Excel:
  case TImportType::XML:
  case TImportType::JSON:
  case TImportType::ODBC:
  case TImportType::Paradox:
  case TImportType::MSAccessDatabase:
    break;
  default:
    return {};
  }
  // Import type and source, table and field mappings, the six modes, empty texts as NULL,
  // continue on error, the mode step, the preview step.
  std::set<int32_t> flags{
    4, 5, 29, 30, 32, 33, 34, 35, 36, 37, 39, Form::IsSupportContinueOnError, 46, Form::IsSupportShowPreview};
  const auto add = [&](std::initializer_list<int32_t> more) { flags.insert(more); };
  // The sources of several tables, whose tables are ticked one by one.
  if (type == TImportType::Excel || type == TImportType::ODBC || type == TImportType::MSAccessDatabase)
    add({Form::IsSupportTableSelection});
  if (type == TImportType::Text || type == TImportType::CSV)
    add({Form::IsSupportEncoding, 10, 12, 13, 14, 19, 20, 21});
  // The types whose values may come as texts, read with a value format.
  if (type == TImportType::Text || type == TImportType::CSV || type == TImportType::Excel || type == TImportType::XML ||
      type == TImportType::JSON)
    add({Form::IsSupportDateOrder, Form::IsSupportDateDelimiter, Form::IsSupportTimeDelimiter,
         Form::IsSupportDecimalSymbol, Form::IsSupportDateTimeOrder, Form::IsSupportBinaryDataEncoding});
  if (type == TImportType::Text)
    add({Form::IsSupportFixedWidth, Form::IsSupportContentBreaking});
  if (type == TImportType::XML)
    add({Form::IsSupportTagIdentifier, 18});
  if (type == TImportType::JSON)
    add({Form::IsSupportTagIdentifier});
  if (type == TImportType::DBase)
    add({Form::IsSupportImportDeletedRecords});
  if (type == TImportType::ODBC)
    add({Form::IsSupportTableQuery, Form::IsSupportConditionalQuery});
  // An Access database keeps its system database file, logon and passwords with the import.
  if (type == TImportType::MSAccessDatabase)
    add({Form::IsSupportDatabaseSecurity});
  return flags;
}

// The type of a file by its extension; other files are of the import's type.
TImportType TypeOfFile(const QString& path, TImportType importType)
{
  // The suffix wins over the type chosen for the import: in an Excel import, "Orders.CSV" is still
  // a CSV source, while "orders.log" has no known suffix and becomes an Excel source. An ODBC
  // connection text normally falls through in the same way and so gets the import's type.
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == u"csv"_s)
    return TImportType::CSV;
  if (suffix == u"txt"_s || suffix == u"tsv"_s || suffix == u"tab"_s)
    return TImportType::Text;
  if (suffix == u"xlsx"_s || suffix == u"xls"_s)
    return TImportType::Excel;
  if (suffix == u"xml"_s)
    return TImportType::XML;
  if (suffix == u"json"_s)
    return TImportType::JSON;
  if (suffix == u"dbf"_s)
    return TImportType::DBase;
  if (suffix == u"db"_s)
    return TImportType::Paradox;
  if (suffix == u"mdb"_s || suffix == u"accdb"_s)
    return TImportType::MSAccessDatabase;
  return importType;
}

// Why a source of a type without a reader here is refused, naming its format.
QString UnavailableTypeText(TImportType type)
{
  switch (type) {
  case TImportType::Parquet:
    return u"Importing Parquet files is not available: no reader of them is installed."_s;
  default:
    return u"Importing this kind of source is not available."_s;
  }
}

// Only the two web schemes count, in either letter case; whatever else is given is treated as a
// path on this computer.
bool IsWebAddress(const QString& path)
{
  return path.startsWith(u"http://"_s, Qt::CaseInsensitive) || path.startsWith(u"https://"_s, Qt::CaseInsensitive);
}

bool IsTextType(TImportType type)
{
  return type == TImportType::Text || type == TImportType::CSV || type == TImportType::XML || type == TImportType::JSON;
}

// The start of a text file, without a byte-order mark.
QString FilePreview(const QString& path, TImportType type)
{
  QFile file(path);
  // The type is tested before the file is opened. For an ODBC source the path is a connection
  // text, and no file of that name must be looked for.
  if (!IsTextType(type) || !file.open(QIODevice::ReadOnly))
    return {};
  QString text = QString::fromUtf8(file.read(PreviewBytes));
  if (text.startsWith(QChar(0xFEFF)))
    text.remove(0, 1);
  return text;
}

// Whether a file of one table reads at all: the workbook and dBase readers find that out when
// they list the tables.
bool CheckReadable(TImportType type, const QString& path, QString& error)
{
  if (type == TImportType::XML) {
    // The list of tags is dropped here: finding them means reading the document, and the error
    // left behind is what counts. PrepareTagIdentifiers reads the tags again when they are to be
    // offered.
    PossibleXmlRecordTags(path, error);
    return error.isEmpty();
  }
  if (type == TImportType::Text || type == TImportType::CSV) {
    // Decoding is left to the field preparation, which names the place: the encoding is chosen
    // with the source's formatting, after the source is in.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      error = ImportPlaceText(path, {}, file.errorString());
    return error.isEmpty();
  }
  // A Paradox file that is no table is refused when it is added, as a JSON file that is no document.
  if (type != TImportType::JSON && type != TImportType::Paradox)
    return true;
  // The reader is opened for its refusal alone and closed again at once; the import later opens
  // one of its own with the mapping's options.
  return OpenImportReader(type, path, {}, error) != nullptr;
}

// Delimiters and qualifiers are single characters to the readers: of ";;" the first ";" counts,
// and an empty text gives the null character.
QChar FirstChar(const QString& text) { return text.isEmpty() ? QChar() : text.front(); }

// Gathers what a reader needs to know about one mapping from three places: the formatting it
// shares with its group, the import, and the mapping itself. It sees the store only;
// MappingReadOptions adds the ODBC connection, which is not kept there.
TImportReadOptions ReadOptions(TDeverirHandle import, TDeverirHandle mapping)
{
  const TDeverirHandle formatting = HandleValue(mapping, MappingProp::SourceFormatting);
  TImportReadOptions options;
  TTextFormat& text = options.Text;
  const uint32_t encoding = Value<uint32_t>(formatting, FormatProp::Encoding);
  // A source's own encoding comes first and 0 means it has none. With 0 here and 1252 on the
  // import the file is read as 1252; with 0 in both, the reader gets 0.
  text.CodePage = int(encoding ? encoding : Value<uint32_t>(import, Prop::Encoding));
  text.FieldDelimiter = FirstChar(Value<QString>(formatting, FormatProp::FieldDelimiterSymbol)).unicode();
  // The double quote stands in only when no qualifier was ever stored. A stored empty text is a
  // value like another and gives the null character, so a user can switch qualifiers off.
  text.TextQualifier = FirstChar(Value<QString>(formatting, FormatProp::TextQualifier, u"\""_s)).unicode();
  text.FixedWidth = Value<int32_t>(formatting, FormatProp::FieldSeparationType) == 1;
  for (const int32_t position : Value<TIntList>(formatting, FormatProp::BreakLines))
    text.BreakPositions.append(position);
  text.FieldNameRow = int(Value<uint32_t>(formatting, FormatProp::FieldNameRow, 1));
  text.FirstDataRow = int(Value<uint32_t>(formatting, FormatProp::FirstDataRow));
  text.LastDataRow = int(Value<uint32_t>(formatting, FormatProp::LastDataRow));
  options.XmlRecordTag = Value<QString>(formatting, FormatProp::XmlTagIdentifier);
  options.IncludeTagAttributesAsFields = Value<bool>(formatting, FormatProp::IncludeTagAttributesAsTableField);
  options.JsonPath = Value<QString>(formatting, FormatProp::JsonPath);
  options.ReadDeletedRecords = Value<bool>(import, Prop::ImportDeletedRecords);
  const TDeverirHandle source = HandleValue(mapping, MappingProp::ImportSource);
  // For these types the source table name picks what to read within the source. For the others
  // AddTableMappings made that name up from the file name, so it is not passed on as a sheet.
  if (const TImportType type = SourceType(source);
      type == TImportType::Excel || type == TImportType::ODBC || type == TImportType::MSAccessDatabase)
    options.Sheet = Value<QString>(mapping, MappingProp::SourceTableName);
  if (Value<bool>(mapping, MappingProp::IsUserDefinedQuery))
    options.Query = Value<QString>(mapping, MappingProp::UserDefinedQuery);
  options.Condition = Value<QString>(mapping, MappingProp::ConditionalQuery).trimmed();
  return options;
}

// The kind's plain text type, for a field whose type is not guessed.
QString TextType(TConnectionKind kind)
{
  return kind == TConnectionKind::PostgreSql ? u"text"_s : kind == TConnectionKind::MySql ? u"LONGTEXT"_s : u"TEXT"_s;
}

// Writes the type, length and scale and nothing else, so that a new type guess leaves a field's
// names, tick and key as the user set them.
void WriteFieldType(TDeverirHandle field, const TImportFieldMapping& detected)
{
  TObjectWriter writer(field);
  writer.Set(FieldProp::FieldType, detected.FieldType);
  writer.Set(FieldProp::FieldLength, int32_t(detected.Length));
  writer.Set(FieldProp::FieldScale, int32_t(detected.Scale));
}

// A property's value as it is held; nothing for an object or property that is not there.
std::optional<TPropertyValue> StoredValue(TDeverirHandle object, int32_t property)
{
  const TDeverirHandle accessor = object ? BeginAccess(object, TAccessKind::Read) : 0;
  if (!accessor)
    return std::nullopt;
  std::optional<TPropertyValue> value = ReadProperty(accessor, property, -1);
  EndAccess(accessor);
  return value;
}

// What decides how a formatting reads its file; derived lists (sample lines, possible tags) aside.
constexpr int32_t ReadingProperties[] = {FormatProp::Encoding,
                                         FormatProp::FieldSeparationType,
                                         2,
                                         3,
                                         FormatProp::FieldDelimiterSymbol,
                                         FormatProp::TextQualifier,
                                         FormatProp::BreakLines,
                                         FormatProp::XmlTagIdentifier,
                                         FormatProp::IncludeTagAttributesAsTableField,
                                         FormatProp::FieldNameRow,
                                         FormatProp::FirstDataRow,
                                         FormatProp::LastDataRow,
                                         17,
                                         18,
                                         FormatProp::JsonPath};
// The value formatting's properties (TCMImportFieldDataFormattingProperty).
constexpr int32_t ValueFormatProperties[] = {0, 1, 2, 3, 4, 5, 6, 7};

// The result has one entry for each property asked for, in that order, empty where nothing is
// stored. Two objects asked with the same list can therefore be compared with ==, as Regroup and
// PasteDataFormatting do. Unset and set to the default count as different.
std::vector<std::optional<TPropertyValue>> StoredValues(TDeverirHandle object, std::span<const int32_t> properties)
{
  std::vector<std::optional<TPropertyValue>> values;
  for (const int32_t property : properties)
    values.push_back(StoredValue(object, property));
  return values;
}

// Values that the source object does not have are skipped, so the target keeps its own there
// instead of being reset.
void CopyValues(TDeverirHandle from, TDeverirHandle to, std::span<const int32_t> properties)
{
  const std::vector<std::optional<TPropertyValue>> values = StoredValues(from, properties);
  TObjectWriter writer(to);
  for (size_t i = 0; i < values.size(); ++i) {
    if (!values.at(i))
      continue;
    if (const auto* numbers = std::get_if<TIntList>(&*values.at(i))) {
      // A list is added to value by value, so the old values have to go first. Otherwise pasting
      // the break position 8 over 5 and 10 would leave 5, 10 and 8.
      RemoveAllValues(writer.Accessor(), properties[i], TPropertyKind::IntList);
      for (const int32_t number : *numbers)
        writer.Add(properties[i], number);
    } else {
      writer.Set(properties[i], *values.at(i));
    }
  }
}

// A formatting's reading and its value formatting copied onto another's.
void CopyFormatting(TDeverirHandle from, TDeverirHandle to)
{
  CopyValues(from, to, ReadingProperties);
  CopyValues(HandleValue(from, FormatProp::FieldDataFormatting), HandleValue(to, FormatProp::FieldDataFormatting),
             ValueFormatProperties);
}

using TGroupKey = std::pair<TDeverirHandle, int32_t>;

// A group is known by its source and its number together: mappings of two sources never count as
// one group, even if their numbers are equal.
TGroupKey GroupOf(TDeverirHandle mapping)
{
  return {HandleValue(mapping, MappingProp::ImportSource), Value<int32_t>(mapping, MappingProp::GroupID)};
}

// The run of mappings around index that share its group: first, and one past the last.
std::pair<size_t, size_t> GroupRun(const TObjectList& mappings, size_t index)
{
  const TGroupKey key = GroupOf(mappings.at(index));
  size_t first = index;
  size_t last = index + 1;
  while (first > 0 && GroupOf(mappings.at(first - 1)) == key)
    --first;
  while (last < mappings.size() && GroupOf(mappings.at(last)) == key)
    ++last;
  return {first, last};
}

// An object that is not in the list gives the list's size, so callers that cannot be sure test for
// that before using the result as a position.
size_t IndexIn(const TObjectList& list, TDeverirHandle object)
{
  return size_t(std::find(list.begin(), list.end(), object) - list.begin());
}

// The object of a list whose name property is name: the one spelt exactly so, else the first
// whose name differs in letter case only; nil for none.
TDeverirHandle NamedObject(const TObjectList& objects, int32_t nameProperty, const QString& name)
{
  // The first caseless match is only remembered while the search goes on, since an exact one may
  // follow. With "orders" and "ORDERS" in the list, "ORDERS" finds the second and "Orders" the
  // first.
  TDeverirHandle caseless = 0;
  for (const TDeverirHandle object : objects) {
    const QString held = Value<QString>(object, nameProperty);
    if (held == name)
      return object;
    if (!caseless && held.compare(name, Qt::CaseInsensitive) == 0)
      caseless = object;
  }
  return name.isEmpty() ? 0 : caseless;
}

// A field mapping takes a field of an existing table: its name and its type.
void TakeTargetField(TDeverirHandle field, TDeverirHandle targetField)
{
  const QString name = Value<QString>(targetField, TargetFieldProp::Name);
  const QString type = Value<QString>(targetField, TargetFieldProp::Type);
  const int32_t length = Value<int32_t>(targetField, TargetFieldProp::Length);
  const int32_t scale = Value<int32_t>(targetField, TargetFieldProp::Scale);
  TObjectWriter writer(field);
  writer.Set(FieldProp::TargetFieldName, name);
  writer.Set(FieldProp::TargetField, THandleRef{targetField});
  writer.Set(FieldProp::FieldType, type);
  writer.Set(FieldProp::FieldLength, length);
  writer.Set(FieldProp::FieldScale, scale);
}

// A field mapping matched onto a field of an existing table: imported into it, a key where the
// table's primary key is.
void MatchOnto(TDeverirHandle field, TDeverirHandle targetField)
{
  TakeTargetField(field, targetField);
  const bool key = Value<bool>(targetField, TargetFieldProp::IsKey);
  TObjectWriter writer(field);
  writer.Set(FieldProp::IsSelected, true);
  writer.Set(FieldProp::IsKey, key);
}

// A table mapping's fields as they were before its source was read.
void ForgetFields(TDeverirHandle context, TDeverirHandle mapping)
{
  TObjectWriter writer(mapping);
  RemoveAllObjects(context, writer.Accessor(), MappingProp::FieldMappings, false);
  writer.ClearTexts(MappingProp::SourceFieldNames);
}

// A field mapping matched onto nothing: it is not imported.
void Unmatch(TDeverirHandle field)
{
  TObjectWriter writer(field);
  writer.Set(FieldProp::TargetFieldName, QString());
  writer.Set(FieldProp::TargetField, THandleRef{});
  writer.Set(FieldProp::IsSelected, false);
  writer.Set(FieldProp::IsKey, false);
}

bool IsOntoExistingTable(TDeverirHandle mapping)
{
  // Both the flag and the handle must agree. A mapping without a stored flag counts as going into
  // a new table, as does one whose handle is nil.
  return !Value<bool>(mapping, MappingProp::IsNewTable, true) && HandleValue(mapping, MappingProp::TargetTable);
}

// The fields of a mapping's existing target table; none for a new table.
TObjectList TargetFieldsOf(TDeverirHandle mapping)
{
  return IsOntoExistingTable(mapping)
           ? Children(HandleValue(mapping, MappingProp::TargetTable), TargetTableProp::Fields)
           : TObjectList{};
}

// The modes that find a row by its key.
bool IsKeyedMode(int32_t mode)
{
  return mode == int32_t(TImportMode::Update) || mode == int32_t(TImportMode::AppendUpdate) ||
         mode == int32_t(TImportMode::AppendNoUpdate) || mode == int32_t(TImportMode::Delete);
}

// A value formatting as the writer takes it: its stored values over the defaults.
TImportValueFormat ValueFormatOf(TDeverirHandle formatting)
{
  TImportValueFormat format;
  format.DateOrder =
    TImportDateOrder(Value<int32_t>(formatting, ValueFormatProp::DateOrder, int32_t(format.DateOrder)));
  format.DateDelimiter = Value<QString>(formatting, ValueFormatProp::DateDelimiter, format.DateDelimiter);
  format.YearDelimiter = Value<QString>(formatting, ValueFormatProp::YearDelimiter, format.YearDelimiter);
  format.UseYearDelimiter = Value<bool>(formatting, ValueFormatProp::UseYearDelimiter, format.UseYearDelimiter);
  format.TimeDelimiter = Value<QString>(formatting, ValueFormatProp::TimeDelimiter, format.TimeDelimiter);
  format.DecimalSymbol = Value<QString>(formatting, ValueFormatProp::DecimalSymbol, format.DecimalSymbol);
  format.DateTimeOrder =
    TImportDateTimeOrder(Value<int32_t>(formatting, ValueFormatProp::DateTimeOrder, int32_t(format.DateTimeOrder)));
  format.BinaryEncoding = TImportBinaryEncoding(
    Value<int32_t>(formatting, ValueFormatProp::BinaryDataEncoding, int32_t(format.BinaryEncoding)));
  return format;
}

// The value formatting a field's texts are read with: its own, else its source's once the user
// set any of the source's values (an untouched source keeps the built-in readings); none else.
std::optional<TImportValueFormat> FieldValueFormat(TDeverirHandle field, TDeverirHandle sourceFormatting)
{
  const TDeverirHandle own = HandleValue(field, FieldProp::CustomFormatting);
  // CustomFormatting is a plain handle that can name an object of another type or one that is
  // gone. Such a handle is passed over and the source's formatting is asked instead.
  if (own && ObjectTypeOf(own) == ImportObjectType::FieldFormatting)
    return ValueFormatOf(own);
  const TDeverirHandle shared = HandleValue(sourceFormatting, FormatProp::FieldDataFormatting);
  if (!shared || ObjectTypeOf(shared) != ImportObjectType::FieldFormatting)
    return std::nullopt;
  const std::vector<std::optional<TPropertyValue>> held = StoredValues(shared, ValueFormatProperties);
  // One stored value is enough to switch the whole format on. If the user sets just the decimal
  // symbol, the field is read with that symbol and the defaults for the rest.
  if (std::none_of(held.begin(), held.end(), [](const auto& value) { return value.has_value(); }))
    return std::nullopt;
  return ValueFormatOf(shared);
}

// The flow controller of a service: the service by its handle, so that a controller outlives
// nothing it refers to.
class TFlowControllerItem final : public TEngineItem {
public:
  explicit TFlowControllerItem(TDeverirHandle service) : FService(service) {}
  const TDeverirHandle FService;
};

// The import object is the subject of the run's notifications.
void PostToContext(TDeverirHandle context, const char* name, TDeverirHandle import, const QByteArray* text = nullptr)
{
  NotificationPostToContext(context, name, import, text ? const_cast<char*>(text->constData()) : nullptr);
}

} // namespace

// Lets other code have the import types registered without creating a form service first; a
// repeated call does nothing.
void RegisterImportObjectTypes() { RegisterImportTypes(); }

namespace {

// One row for each kind of file the wizard can offer in a file dialog. Patterns is a list
// separated by blanks, and both functions below take it apart by that rule.
struct TImportTypeFiles {
  TImportType Type;
  const char16_t* Name;
  const char16_t* Patterns; // the default extension's first
};

// The patterns follow the suffixes a source's type is told by (TypeOfFile).
constexpr TImportTypeFiles ImportTypeFiles[] = {
  {TImportType::DBase, u"DBase file", u"*.dbf"},
  {TImportType::Text, u"Text file", u"*.txt *.tsv *.tab"},
  {TImportType::CSV, u"CSV file", u"*.csv"},
  {TImportType::Excel, u"Excel file", u"*.xlsx *.xls"},
  {TImportType::XML, u"XML file", u"*.xml"},
  {TImportType::JSON, u"JSON file", u"*.json"},
  {TImportType::MSAccessDatabase, u"MS Access database", u"*.mdb *.accdb"},
  {TImportType::Paradox, u"Paradox file", u"*.db"},
  {TImportType::Parquet, u"Parquet file", u"*.parquet"},
};

// Nil for a type without files of its own, such as ODBC, or a number that is no import type.
const TImportTypeFiles* FilesOfType(int32_t type)
{
  const auto found = std::find_if(std::begin(ImportTypeFiles), std::end(ImportTypeFiles),
                                  [type](const TImportTypeFiles& files) { return int32_t(files.Type) == type; });
  return found == std::end(ImportTypeFiles) ? nullptr : found;
}

} // namespace

QString ImportTypeExtension(int32_t type)
{
  const TImportTypeFiles* files = FilesOfType(type);
  // The first pattern without its "*.": for Excel, "*.xlsx *.xls" gives "*.xlsx" and then "xlsx".
  // A type without files has an empty extension.
  return files ? QString::fromUtf16(files->Patterns).section(u' ', 0, 0).mid(2) : QString();
}

QString ImportTypeFileFilter(int32_t type)
{
  const QString all = LocaliseText(u"All files"_s) + u" (*)"_s;
  const TImportTypeFiles* files = FilesOfType(type);
  if (!files)
    return all;
  // Builds a filter as Qt's file dialogs take it, entries parted by ";;". Untranslated, Excel
  // gives "Excel file (*.xlsx *.xls);;All files (*)". A type without a row in the table offers all
  // files alone.
  return LocaliseText(QString::fromUtf16(files->Name)) + u" ("_s + QString::fromUtf16(files->Patterns) + u");;"_s + all;
}

// The comma expression registers the types before the base class receives its form object. Since
// the base is built before the members, the import and progress objects are created after the
// registration as well.
TImportFormService::TImportFormService()
    : TFormService(FormTypeImport, (RegisterImportTypes(), CreateObject(TObjectType(ImportObjectType::Form), 0))),
      FImport(CreateObject(TObjectType(ImportObjectType::Import), 0)),
      FProgressInfo(CreateObject(TObjectType(ImportObjectType::ProgressInfo), 0))
{
  {
    // The form object only points at the two others. They have no parent, so ReleaseKindItems has
    // to destroy each of the three.
    TObjectWriter form(FormRef());
    form.Set(Form::Import, THandleRef{FImport});
    form.Set(Form::ProgressInfo, THandleRef{FProgressInfo});
  }
  {
    TObjectWriter import(FImport);
    import.Set(Prop::ImportMode, int32_t(TImportMode::Append));
    import.Set(Prop::IsDetectDataTypes, true);
  }
  // Comes last because it writes the support flags into the form object. CSV is the starting type;
  // choosing another one calls SetImportType again.
  SetImportType(int32_t(TImportType::CSV));
}

TImportFormService::~TImportFormService() = default;

// Takes out what this service keeps in the handle table. A session that is still there is told to
// stop first, and the panes are detached before the form, import and progress objects they work on
// are destroyed.
void TImportFormService::ReleaseKindItems()
{
  // This FLock is the import service's own: the base class has a private mutex of the same name,
  // which code here cannot reach.
  const std::lock_guard lock(FLock);
  if (FSession)
    FSession->Flow().Stop();
  // Exchanging the handle for 0 leaves no stale handle behind in the member.
  TakeItem(std::exchange(FFlowController, 0));
  for (std::shared_ptr<TImportFormatPane>* pane : {&FFormatPane, &FSourceFormatPane})
    if (*pane)
      std::exchange(*pane, nullptr)->Detach();
  DestroyObject(FImport);
  DestroyObject(FProgressInfo);
  DestroyObject(FormRef());
}

TDeverirHandle TImportFormService::FlowController(TDeverirHandle self)
{
  const std::lock_guard lock(FLock);
  // Made on first request and kept, so later calls give the same handle. The service handle passed
  // in therefore matters in the first call only.
  if (!FFlowController)
    FFlowController = AddItem(std::make_shared<TFlowControllerItem>(self));
  return FFlowController;
}

TDeverirHandle FlowControllerService(TDeverirHandle flowController)
{
  // Nil for a handle that is not a live flow controller. The handle returned may itself be stale
  // by then, because the controller does not keep its service alive.
  const auto item = Find<TFlowControllerItem>(flowController);
  return item ? item->FService : 0;
}

// Reports a problem to the user and returns false in each case, so that a failing step can end
// with "return Tell(...)". It takes FLock, so a caller must not be holding it.
bool TImportFormService::Tell(const QString& message)
{
  {
    const std::lock_guard lock(FLock);
    FLastTold = message;
  }
  // Posted after the lock is released, so that a handler can call back into the service, for
  // instance LastTold. The text is a local that lives until the call returns.
  const QByteArray text = message.toUtf8();
  PostToContext(Context(), "CSImportFormErrorMessagePopup", FImport, &text);
  return false;
}

// Decides what the wizard offers and which type a source gets when its suffix does not tell.
// Sources already in the list keep the type they were added with.
void TImportFormService::SetImportType(int32_t type)
{
  {
    const std::lock_guard lock(FLock);
    FImportType = type;
  }
  const std::set<int32_t> flags = SupportFlags(TImportType(type));
  TObjectWriter form(FormRef());
  // Each flag is written, true or false, so that nothing the previous type supported stays on.
  // This also sets the keyed modes again from the type alone; VerifyModeSupport narrows them
  // afterwards.
  for (int32_t flag = Form::FirstSupportFlag; flag <= Form::LastSupportFlag; ++flag)
    form.Set(flag, flags.contains(flag));
}

// Finds a ticked table that cannot be imported in a keyed mode. The key field must itself be
// ticked, since a key that is not imported cannot find a row.
TDeverirHandle TImportFormService::FirstTableWithoutKey()
{
  for (const TDeverirHandle mapping : Children(FImport, Prop::TableMappings)) {
    if (!Value<bool>(mapping, MappingProp::IsSelected))
      continue;
    const TObjectList fields = Children(mapping, MappingProp::FieldMappings);
    // A ticked table whose fields were not read yet has no fields at all and so counts as having
    // no key. The answer is therefore meaningful once PrepareFieldMappings has run.
    if (std::none_of(fields.begin(), fields.end(), [](TDeverirHandle field) {
          return Value<bool>(field, FieldProp::IsSelected) && Value<bool>(field, FieldProp::IsKey);
        }))
      return mapping;
  }
  return 0;
}

void TImportFormService::VerifyModeSupport()
{
  int32_t type = 0;
  {
    const std::lock_guard lock(FLock);
    type = FImportType;
  }
  const std::set<int32_t> flags = SupportFlags(TImportType(type));
  // The modes that find rows by their key are offered only while every table has a key field
  // (the primary key of the table the rows go into): the user has no other way to name one. The
  // other modes' flags stay as the import type set them.
  const bool keyed = !FirstTableWithoutKey();
  TObjectWriter form(FormRef());
  // The mode flags follow one another in the order of the modes, so the mode's number added to the
  // first flag gives its flag. ValidateImport counts on the same order.
  for (int32_t mode = 0; mode < Form::ImportModeCount; ++mode)
    if (const int32_t flag = Form::IsSupportImportModeAppend + mode; IsKeyedMode(mode))
      form.Set(flag, flags.contains(flag) && keyed);
}

// Fixes the target from outside. From then on Target gives these settings back as they are and no
// longer looks at the holder the form was opened under.
void TImportFormService::SetTarget(const TConnectionSettings& target)
{
  const std::lock_guard lock(FLock);
  FTarget = target;
}

// Where the import goes: the settings given to SetTarget if there are any, else the connection of
// the holder the form works under. On failure it returns nothing and error says why.
std::optional<TConnectionSettings> TImportFormService::Target(QString& error)
{
  {
    const std::lock_guard lock(FLock);
    if (FTarget)
      return FTarget;
  }
  const TDeverirHandle holder = UsingHolder();
  const TDeverirHandle server = ServerOf(holder);
  if (!server) {
    error = u"The import has no target database."_s;
    return std::nullopt;
  }
  TConnectionSettings settings;
  // A form opened on the server itself names no database and takes the connection's own; one
  // opened below the server passes its holder's name as the database.
  if (!ServerConnectionSettings(server, holder == server ? QString() : ObjectNameOf(holder), settings, error))
    return std::nullopt;
  if (settings.Kind == TConnectionKind::Odbc) {
    error = u"Importing into an ODBC connection is not available."_s;
    return std::nullopt;
  }
  // A MySQL connection without an initial database imports nowhere until a database is picked.
  if (settings.Kind == TConnectionKind::MySql && settings.Database.isEmpty()) {
    error = ServerErrorText(server, u"choose one of its databases to import into."_s);
    return std::nullopt;
  }
  return settings;
}

// Keeps the mappings in the order of the sources. With the sources S1 S2 S3 and the mappings S1a
// S1b S3a, a table of S2 goes to position 2, between S1b and S3a. The answer -1 means "append".
int64_t TImportFormService::MappingInsertIndex(TDeverirHandle source)
{
  const TObjectList sources = Children(FImport, Prop::ImportSources);
  const TObjectList mappings = Children(FImport, Prop::TableMappings);
  // After the mappings of the nearest source before it that has any; first without one.
  for (size_t index = IndexIn(sources, source); index-- > 0;)
    for (size_t last = mappings.size(); last-- > 0;)
      if (HandleValue(mappings.at(last), MappingProp::ImportSource) == sources.at(index))
        return last + 1 == mappings.size() ? -1 : int64_t(last + 1);
  return mappings.empty() ? -1 : 0;
}

// Lists the tables of a source and adds a mapping for each, as one new group. Nothing is added
// when the source has no tables or cannot be read; error then says why. NewSource must have run
// before, since the mappings point at the formatting it makes.
bool TImportFormService::AddTableMappings(TDeverirHandle source, QString& error)
{
  const TImportType type = SourceType(source);
  const QString path = Value<QString>(source, SourceProp::SourceFileLocation);
  const bool odbc = type == TImportType::ODBC;
  std::optional<TConnectionSettings> connection;
  if (odbc) {
    // The settings are copied out under the lock, so that listing the tables, which talks to the
    // data source, runs without it.
    const std::lock_guard lock(FLock);
    if (const auto found = FOdbcSources.find(source); found != FOdbcSources.end())
      connection = found->second;
  }
  const QStringList tables =
    connection ? OdbcSourceTables(*connection, error) : ImportSourceTables(type, path, error);
  if (tables.isEmpty() || (!odbc && !CheckReadable(type, path, error)))
    return false;
  // NewSource gives each source one formatting; code in this file takes the first entry without
  // asking whether there is one.
  const TDeverirHandle formatting = Children(source, SourceProp::Formatting).front();
  const QString base = QFileInfo(path).completeBaseName();
  int32_t group = 0;
  {
    const std::lock_guard lock(FLock);
    // Group numbers are taken from a counter and not reused, so a new group cannot be mistaken for
    // one that was removed.
    group = ++FNextGroup;
  }
  // A source of several tables is previewed table by table for the table picker and the source
  // list; a binary file of one table as well (a text file's preview is its own start).
  QStringList previews;
  for (const QString& table : tables) {
    // A table that cannot be previewed gets an empty preview; its reason is dropped here, so one
    // bad sheet does not keep the others from being listed.
    QString unread;
    previews.append(tables.size() > 1 || odbc || !IsTextType(type) ? TablePreview(source, table, {}, unread)
                                                                   : QString());
  }
  TObjectList added;
  int64_t at = MappingInsertIndex(source);
  const TDeverirHandle accessor = BeginAccess(FImport, TAccessKind::ReadWrite);
  for (qsizetype i = 0; i < tables.size(); ++i) {
    // A file of one table may report it without a name; it is then called after the file. For
    // "sales.2024.csv" that is "sales.2024", as just the last suffix is cut off.
    const QString name = tables.at(i).isEmpty() ? base : tables.at(i);
    added.push_back(
      InsertNewObjectWith(accessor, Prop::TableMappings, ImportObjectType::TableMapping, at < 0 ? -1 : at++,
                          {{MappingProp::DisplayName, name},
                           {MappingProp::SourceFile, Value<QString>(source, SourceProp::SourceFile)},
                           {MappingProp::SourceTableName, name},
                           {MappingProp::TargetTableName, name},
                           // A data source may list hundreds of tables: the user ticks the ones to import.
                           {MappingProp::IsSelected, !odbc},
                           {MappingProp::IsNewTable, true},
                           {MappingProp::ImportSource, THandleRef{source}},
                           {MappingProp::SourceFormatting, THandleRef{formatting}},
                           {MappingProp::FilePreview, previews.at(i)},
                           {MappingProp::GroupID, group}}));
  }
  EndAccess(accessor);
  // A table named like one the target has goes into it.
  for (const TDeverirHandle mapping : added)
    ResolveTargetTable(mapping);
  return true;
}

// Reads the first records of a table or, with a query, of its result, and returns them as text. It
// is also how AddQuery and ModifyQuery find out whether a query runs: error is empty if it does.
QString TImportFormService::TablePreview(TDeverirHandle source, const QString& table, const QString& query,
                                         QString& error)
{
  TImportReadOptions options;
  options.Sheet = table;
  options.Query = query;
  // A preview needs a few rows and not the total, so the reader is spared the counting.
  options.CountRecords = false;
  {
    const std::lock_guard lock(FLock);
    if (const auto found = FOdbcSources.find(source); found != FOdbcSources.end())
      options.Odbc = found->second;
  }
  const std::unique_ptr<TImportTableReader> reader =
    OpenImportReader(SourceType(source), Value<QString>(source, SourceProp::SourceFileLocation), options, error);
  return reader ? ImportTablePreview(*reader, TablePreviewRows, error) : QString();
}

bool TImportFormService::CheckQueryName(TDeverirHandle source, TDeverirHandle mapping, const QString& name,
                                        const QString& query)
{
  if (name.trimmed().isEmpty() || query.trimmed().isEmpty())
    return Tell(u"Table Name and Query must not be empty"_s);
  // Names must differ within one source, letter case counting; two sources may each have a query
  // of the same name. The mapping being changed is left out, so that ModifyQuery can keep the
  // name; AddQuery passes nil for it.
  for (const TDeverirHandle other : Children(FImport, Prop::TableMappings))
    if (other != mapping && HandleValue(other, MappingProp::ImportSource) == source &&
        Value<QString>(other, MappingProp::SourceTableName) == name)
      return Tell(u"Table name exists"_s);
  return true;
}

// Adds a query as one more table of a source. The source is found by its location or by the text
// shown for it, the first match counting.
bool TImportFormService::AddQuery(const QString& sourceLocation, const QString& name, const QString& query)
{
  TDeverirHandle source = 0;
  for (const TDeverirHandle each : Children(FImport, Prop::ImportSources))
    if (!source && (Value<QString>(each, SourceProp::SourceFileLocation) == sourceLocation ||
                    Value<QString>(each, SourceProp::SourceFile) == sourceLocation))
      source = each;
  // Also catches a location that matched nothing: IsSupported says no to a nil source.
  if (!IsSupported(source, Form::IsSupportTableQuery))
    return Tell(u"The source %1 takes no queries."_s.arg(sourceLocation));
  if (!CheckQueryName(source, 0, name, query))
    return false;
  QString error;
  // The query is run before anything is stored, so one that fails leaves no mapping behind.
  const QString preview = TablePreview(source, name, query, error);
  if (!error.isEmpty())
    return Tell(error);
  // After the source's last table, in its group: a source's tables stay together.
  int32_t group = 0;
  int64_t at = -1;
  const TObjectList mappings = Children(FImport, Prop::TableMappings);
  // The loop runs to the end, so the last of the source's mappings decides. For a source A in A A
  // B the last match is at 1 and the query goes to 2; when the last match ends the list, -1
  // appends it.
  for (size_t i = 0; i < mappings.size(); ++i)
    if (HandleValue(mappings.at(i), MappingProp::ImportSource) == source) {
      group = Value<int32_t>(mappings.at(i), MappingProp::GroupID);
      at = i + 1 == mappings.size() ? -1 : int64_t(i + 1);
    }
  const TDeverirHandle formatting = Children(source, SourceProp::Formatting).front();
  const TDeverirHandle accessor = BeginAccess(FImport, TAccessKind::ReadWrite);
  InsertNewObjectWith(accessor, Prop::TableMappings, ImportObjectType::TableMapping, at,
                      {{MappingProp::DisplayName, name},
                       {MappingProp::SourceFile, Value<QString>(source, SourceProp::SourceFile)},
                       {MappingProp::SourceTableName, name},
                       {MappingProp::TargetTableName, name},
                       {MappingProp::IsUserDefinedQuery, true},
                       {MappingProp::UserDefinedQuery, query},
                       {MappingProp::IsSelected, true},
                       {MappingProp::IsNewTable, true},
                       {MappingProp::ImportSource, THandleRef{source}},
                       {MappingProp::SourceFormatting, THandleRef{formatting}},
                       {MappingProp::FilePreview, preview},
                       {MappingProp::GroupID, group}});
  EndAccess(accessor);
  return true;
}

// Changes the name and text of a query in place. As in AddQuery the new text is run first, and a
// failure leaves the mapping as it was.
bool TImportFormService::ModifyQuery(TDeverirHandle mapping, const QString& name, const QString& query)
{
  const TObjectList mappings = Children(FImport, Prop::TableMappings);
  if (std::find(mappings.begin(), mappings.end(), mapping) == mappings.end() ||
      !Value<bool>(mapping, MappingProp::IsUserDefinedQuery))
    return Tell(u"Please select the table containing query"_s);
  const TDeverirHandle source = HandleValue(mapping, MappingProp::ImportSource);
  if (!CheckQueryName(source, mapping, name, query))
    return false;
  QString error;
  const QString preview = TablePreview(source, name, query, error);
  if (!error.isEmpty())
    return Tell(error);
  // Read before the write bracket opens: a read inside it would see nothing. A target named
  // after the query follows its name; one the user chose stays.
  const bool targetFollows =
    Value<QString>(mapping, MappingProp::TargetTableName) == Value<QString>(mapping, MappingProp::SourceTableName);
  const bool sameQuery = Value<QString>(mapping, MappingProp::UserDefinedQuery) == query;
  {
    TObjectWriter writer(mapping);
    writer.Set(MappingProp::DisplayName, name);
    writer.Set(MappingProp::SourceTableName, name);
    if (targetFollows)
      writer.Set(MappingProp::TargetTableName, name);
    writer.Set(MappingProp::UserDefinedQuery, query);
    writer.Set(MappingProp::FilePreview, preview);
  }
  // Another query may give other fields: they are read anew at the next preparation.
  if (!sameQuery)
    TableMappingPropertyChanged(mapping, MappingProp::SourceFormatting);
  return true;
}

// Removes a query's mapping. Tables that the source lists itself are refused, because they are
// unticked and not deleted.
bool TImportFormService::DeleteQuery(TDeverirHandle mapping)
{
  const TObjectList mappings = Children(FImport, Prop::TableMappings);
  if (std::find(mappings.begin(), mappings.end(), mapping) == mappings.end() ||
      !Value<bool>(mapping, MappingProp::IsUserDefinedQuery))
    return Tell(u"Please select the table containing query"_s);
  RemoveTableMapping(mapping);
  return true;
}

// A false result does not mean that nothing was added. A source whose type is refused is not
// listed and source stays nil; one that cannot be read stays in the list with its ErrorMsg, and
// source names it. UpdateSource relies on that to clean up.
bool TImportFormService::InsertSource(TDeverirHandle after, const QString& path, TDeverirHandle& source)
{
  source = 0;
  TImportType importType = TImportType::CSV;
  {
    const std::lock_guard lock(FLock);
    importType = TImportType(FImportType);
  }
  const TImportType type = TypeOfFile(path, importType);
  if (type == TImportType::ODBC)
    return InsertOdbcSource(after, path, source);
  // Refused before anything is created, because no reader could take the source up later.
  if (SupportFlags(type).empty())
    return Tell(UnavailableTypeText(type));
  // A web address stays listed as it was given, with the reason it is not read, so that it can be
  // edited into a file.
  const bool web = IsWebAddress(path);
  source = NewSource(after, path, web ? path : QFileInfo(path).absoluteFilePath(), type);
  QString error = web ? u"%1: the import reads files on this computer, not web addresses"_s.arg(path) : QString();
  if (!web && AddTableMappings(source, error))
    return true;
  // The reason is kept with the source as well as told, so that the source list can go on showing
  // it after the message is gone.
  TObjectWriter(source).Set(SourceProp::ErrorMsg, error);
  return Tell(error);
}

bool TImportFormService::InsertOdbcSource(TDeverirHandle after, const QString& connection, TDeverirHandle& source,
                                          const QString& keptPassword)
{
  source = 0;
  TConnectionSettings settings;
  QString error;
  bool namesPassword = false;
  if (!ParseOdbcSource(connection, settings, error, &namesPassword))
    return Tell(error);
  // When a source is edited, the user sees a text with the password masked. If the new text names
  // none, the old one is kept, so it need not be typed again.
  if (!namesPassword)
    settings.Password = keptPassword;
  // The store gets the masked text as name and location alike. The full settings are kept in
  // FOdbcSources alone, under the source's handle.
  const QString shown = MaskedOdbcSource(settings);
  source = NewSource(after, shown, shown, TImportType::ODBC);
  {
    const std::lock_guard lock(FLock);
    // Must be done before AddTableMappings, which looks the connection up by the source's handle
    // to list and preview the tables.
    FOdbcSources[source] = settings;
  }
  if (AddTableMappings(source, error))
    return true;
  TObjectWriter(source).Set(SourceProp::ErrorMsg, error);
  return Tell(error);
}

// Creates a source with its formatting and value formatting, right after the given source or at
// the end when that one is nil or not in the list. It adds no table mappings: callers do that, or
// move an existing mapping over as ExtractTableMapping does.
TDeverirHandle TImportFormService::NewSource(TDeverirHandle after, const QString& shown, const QString& location,
                                             TImportType type)
{
  TDeverirHandle source = 0;
  const QString preview = FilePreview(location, type);
  {
    const TObjectList sources = Children(FImport, Prop::ImportSources);
    const auto at = std::find(sources.begin(), sources.end(), after);
    const int64_t index = at == sources.end() ? -1 : int64_t(at - sources.begin()) + 1;
    const TDeverirHandle accessor = BeginAccess(FImport, TAccessKind::ReadWrite);
    source = InsertNewObjectWith(accessor, Prop::ImportSources, ImportObjectType::Source, index,
                                 {{SourceProp::SourceFile, shown},
                                  {SourceProp::SourceFileLocation, location},
                                  {SourceProp::FileType, int32_t(type)},
                                  {SourceProp::FilePreview, preview}});
    // The list of names gets its entry at the same index, so it matches the sources at this point.
    // It may be put in another order later, which is why RemoveSource searches it by text.
    InsertValue(accessor, Prop::SourceFiles, shown, index);
    EndAccess(accessor);
  }
  TValueMap formattingValues{{FormatProp::FieldNameRow, uint32_t(1)}, {FormatProp::TextQualifier, u"\""_s}};
  // A delimited file starts with the delimiter its first lines use, so that the formatting shows
  // the delimiter the file is read with.
  if (type == TImportType::Text || type == TImportType::CSV)
    formattingValues[FormatProp::FieldDelimiterSymbol] = QString(QChar(GuessFieldDelimiter(preview)));
  TObjectWriter writer(source);
  const TDeverirHandle formatting = InsertNewObjectWith(writer.Accessor(), SourceProp::Formatting,
                                                        ImportObjectType::SourceFormatting, -1, formattingValues);
  TObjectWriter formattingWriter(formatting);
  // The value formatting is made without values of its own. FieldValueFormat recognises an
  // untouched source by that and leaves the built-in readings in force.
  formattingWriter.Set(
    FormatProp::FieldDataFormatting,
    THandleRef{formattingWriter.NewChild(FormatProp::OwnedFieldFormatting, ImportObjectType::FieldFormatting)});
  return source;
}

// Replaces a source by inserting the new one behind it and removing the old one, so the place in
// the list is kept. The tables are listed anew: choices made for the old source's tables go with
// it.
bool TImportFormService::UpdateSource(TDeverirHandle source, const QString& path)
{
  const TObjectList sources = Children(FImport, Prop::ImportSources);
  if (!source || std::find(sources.begin(), sources.end(), source) == sources.end())
    return false;
  TDeverirHandle replaced = 0;
  bool inserted = false;
  if (SourceType(source) == TImportType::ODBC) {
    QString kept;
    {
      const std::lock_guard lock(FLock);
      // Fetched before the insertion, while the old source still has its entry; RemoveSource
      // erases it.
      if (const auto found = FOdbcSources.find(source); found != FOdbcSources.end())
        kept = found->second.Password;
    }
    inserted = InsertOdbcSource(source, path, replaced, kept);
  } else {
    inserted = InsertSource(source, path, replaced);
  }
  // Inserted right after the source, the replacement takes its place once it goes; one that
  // cannot be read goes instead, and the source stays.
  RemoveSource(inserted ? source : replaced);
  return inserted;
}

// Removes a source with what depends on it: its mappings first, since they point at it, then its
// entry in the list of names, the source itself and its connection settings. A nil or unknown
// source is ignored.
void TImportFormService::RemoveSource(TDeverirHandle source)
{
  const TObjectList sources = Children(FImport, Prop::ImportSources);
  const auto at = std::find(sources.begin(), sources.end(), source);
  if (!source || at == sources.end())
    return;
  for (const TDeverirHandle mapping : Children(FImport, Prop::TableMappings))
    if (HandleValue(mapping, MappingProp::ImportSource) == source)
      RemoveTableMapping(mapping);
  // The wizard rewrites the list in the order of its source tree, by location: the source's entry
  // is the one that names it, wherever it stands.
  const TTextList files = Value<TTextList>(FImport, Prop::SourceFiles);
  auto entry = std::find(files.begin(), files.end(), Value<QString>(source, SourceProp::SourceFileLocation));
  if (entry == files.end())
    entry = std::find(files.begin(), files.end(), Value<QString>(source, SourceProp::SourceFile));
  const TDeverirHandle accessor = BeginAccess(FImport, TAccessKind::ReadWrite);
  if (entry != files.end())
    RemoveValueAt(accessor, Prop::SourceFiles, TPropertyKind::TextList, entry - files.begin());
  RemoveObject(Context(), accessor, Prop::ImportSources, source, false);
  EndAccess(accessor);
  const std::lock_guard lock(FLock);
  // Harmless for a source that is a file, which has no entry here.
  FOdbcSources.erase(source);
}

// Removes the mapping alone. Its source stays, even without tables, and PrepareTableMappings would
// then list its tables anew.
void TImportFormService::RemoveTableMapping(TDeverirHandle mapping)
{
  const TDeverirHandle accessor = BeginAccess(FImport, TAccessKind::ReadWrite);
  RemoveObject(Context(), accessor, Prop::TableMappings, mapping, false);
  EndAccess(accessor);
}

// The options to open a mapping's reader with, complete with the connection of an ODBC source. A
// reader for a mapping should be opened with these and not with ReadOptions alone.
TImportReadOptions TImportFormService::MappingReadOptions(TDeverirHandle mapping)
{
  TImportReadOptions options = ReadOptions(FImport, mapping);
  const TDeverirHandle source = HandleValue(mapping, MappingProp::ImportSource);
  const std::lock_guard lock(FLock);
  if (const auto found = FOdbcSources.find(source); found != FOdbcSources.end())
    options.Odbc = found->second;
  return options;
}

// Opens a new reader on each call, from the options as they stand at that moment, so changes of
// the formatting take effect at the next call.
std::unique_ptr<TImportTableReader> TImportFormService::OpenMappingReader(TDeverirHandle mapping, QString& error)
{
  const TDeverirHandle source = HandleValue(mapping, MappingProp::ImportSource);
  return OpenImportReader(SourceType(source), Value<QString>(source, SourceProp::SourceFileLocation),
                          MappingReadOptions(mapping), error);
}

// Reads the start of the file into the source's preview again, for a file that changed on disk.
// Formats that are not text get an empty preview.
bool TImportFormService::RefreshFilePreview(TDeverirHandle source)
{
  const QString location = Value<QString>(source, SourceProp::SourceFileLocation);
  if (SourceType(source) == TImportType::ODBC)
    return true; // its tables are previewed by reading them, not as text
  if (!QFileInfo::exists(location))
    return Tell(u"The file %1 cannot be read."_s.arg(location));
  TObjectWriter(source).Set(SourceProp::FilePreview, FilePreview(location, SourceType(source)));
  return true;
}

bool TImportFormService::PrepareSampleLines()
{
  for (const TDeverirHandle source : Children(FImport, Prop::ImportSources)) {
    // Works from the stored preview and not from the file, so a changed file shows up after
    // RefreshFilePreview. "a\r\nb" gives the lines "a" and "b": the split is at the line feed, and
    // the carriage return is taken off below.
    const QStringList lines = Value<QString>(source, SourceProp::FilePreview).split(u'\n').mid(0, SampleLines);
    TObjectWriter formatting(Children(source, SourceProp::Formatting).front());
    formatting.ClearTexts(FormatProp::SampleTextData);
    for (const QString& line : lines)
      formatting.Add(FormatProp::SampleTextData, QString(line).remove(u'\r'));
  }
  return true;
}

// Offers the tags that can mark a record in each XML source. The first file that cannot be read
// ends the step with its message.
bool TImportFormService::PrepareTagIdentifiers()
{
  for (const TDeverirHandle source : Children(FImport, Prop::ImportSources)) {
    if (SourceType(source) != TImportType::XML)
      continue;
    QString error;
    const QStringList tags = PossibleXmlRecordTags(Value<QString>(source, SourceProp::SourceFileLocation), error);
    if (!error.isEmpty())
      return Tell(error);
    const TDeverirHandle formatting = Children(source, SourceProp::Formatting).front();
    // A tag that is already set is kept, so coming back to this step does not undo the user's
    // choice. Otherwise the first possible tag is taken.
    const bool chosen = !Value<QString>(formatting, FormatProp::XmlTagIdentifier).isEmpty();
    TObjectWriter writer(formatting);
    writer.ClearTexts(FormatProp::PossibleXmlTags);
    for (const QString& tag : tags)
      writer.Add(FormatProp::PossibleXmlTags, tag);
    if (!chosen && !tags.isEmpty())
      writer.Set(FormatProp::XmlTagIdentifier, tags.front());
  }
  return true;
}

// Makes up for sources that have no mapping: those that could not be read when they were added,
// and those whose tables were removed. It tries them again and fails with the reason if one still
// cannot be read.
bool TImportFormService::PrepareTableMappings()
{
  std::set<TDeverirHandle> mapped;
  for (const TDeverirHandle mapping : Children(FImport, Prop::TableMappings))
    mapped.insert(HandleValue(mapping, MappingProp::ImportSource));
  for (const TDeverirHandle source : Children(FImport, Prop::ImportSources)) {
    QString error;
    if (!mapped.contains(source) && !AddTableMappings(source, error))
      return Tell(error);
  }
  return true;
}

// Reads a mapping's fields from its source. Without field mappings it creates one for each field;
// with existing ones it only assigns types anew, for a single field if onlyField names one. When
// guessType is false, fields get the target's plain text type with length and scale 0.
bool TImportFormService::DetectFields(TDeverirHandle mapping, bool guessType, TDeverirHandle onlyField)
{
  QString error;
  std::unique_ptr<TImportTableReader> reader = OpenMappingReader(mapping, error);
  if (!reader)
    return Tell(error);
  const std::optional<TConnectionSettings> target = Target(error);
  // Fields can be read before a target is chosen or reachable; types are then named as SQLite
  // names them. The error from Target is left aside on purpose, as PrepareStart asks for the
  // target again and reports it.
  const TConnectionKind kind = target ? target->Kind : TConnectionKind::Sqlite;
  const QStringList names = reader->FieldNames();
  QList<TImportFieldMapping> detected = DetectFieldMappings(*reader, kind);
  // The type guess reads records, so a source that opened well can still fail here. The check
  // comes before anything is written, so a failure leaves the mapping as it was.
  if (!reader->Error().isEmpty())
    return Tell(reader->Error());
  if (!guessType)
    for (TImportFieldMapping& field : detected) {
      field.FieldType = TextType(kind);
      field.Length = field.Scale = 0;
    }
  const TObjectList fields = Children(mapping, MappingProp::FieldMappings);
  if (fields.empty()) {
    {
      TObjectWriter writer(mapping);
      // The names are stored in the order of the source's fields. MappingJob turns a field mapping
      // back into a position by looking its name up in this list.
      writer.ClearTexts(MappingProp::SourceFieldNames);
      for (const QString& name : names)
        writer.Add(MappingProp::SourceFieldNames, name);
      for (const TImportFieldMapping& field : detected)
        InsertNewObjectWith(writer.Accessor(), MappingProp::FieldMappings, ImportObjectType::FieldMapping, -1,
                            {{FieldProp::SourceFieldName, names.at(field.SourceIndex)},
                             {FieldProp::TargetFieldName, field.TargetName},
                             {FieldProp::IsSelected, true},
                             {FieldProp::IsKey, false},
                             {FieldProp::FieldType, field.FieldType},
                             {FieldProp::FieldLength, int32_t(field.Length)},
                             {FieldProp::FieldScale, int32_t(field.Scale)}});
    }
    // After the writer's block, because the matching writes to the field mappings just made. For a
    // new table the names set above are already what is wanted.
    if (IsOntoExistingTable(mapping))
      SmartMatchFields(mapping);
    return true;
  }
  // A field matched onto an existing table's keeps that field's type.
  for (const TDeverirHandle field : fields) {
    const qsizetype index = names.indexOf(Value<QString>(field, FieldProp::SourceFieldName));
    if ((!onlyField || field == onlyField) && index >= 0 && !HandleValue(field, FieldProp::TargetField))
      WriteFieldType(field, detected.at(index));
  }
  return true;
}

// Brings the mappings up to date for the field page and for a start. It can be called again at no
// harm to the user's choices: tables whose fields are there and whose target did not change are
// left as they are.
bool TImportFormService::PrepareFieldMappings()
{
  // Which tables the target has decides how fields are matched; they are read once per target
  // (PrepareTargetTables reads them anew). A target that cannot be reached leaves the choices as
  // they were; the run tells why it cannot start.
  QString unreachable;
  const bool tablesRead = ReadTargetTables(unreachable, false);
  for (const TDeverirHandle mapping : Children(FImport, Prop::TableMappings)) {
    // Resolved for unticked tables too, so the table list shows for each one whether it goes into
    // a new table. Their fields are not read, which spares opening sources that are not imported.
    if (tablesRead)
      ResolveTargetTable(mapping);
    if (!Value<bool>(mapping, MappingProp::IsSelected))
      continue;
    QString error;
    // The target's fields have to be there before DetectFields runs, since it ends by matching the
    // source's fields onto them.
    if (IsOntoExistingTable(mapping) && !ReadTargetFields(HandleValue(mapping, MappingProp::TargetTable), error))
      return Tell(error);
    if (Children(mapping, MappingProp::FieldMappings).empty() &&
        !DetectFields(mapping, Value<bool>(FImport, Prop::IsDetectDataTypes, true), 0))
      return false;
  }
  return true;
}

// The explicit refresh: it asks the target for its tables even if they are known, and resolves
// each mapping against the new list.
bool TImportFormService::PrepareTargetTables()
{
  QString error;
  if (!ReadTargetTables(error, true))
    return Tell(error);
  for (const TDeverirHandle mapping : Children(FImport, Prop::TableMappings))
    ResolveTargetTable(mapping);
  return true;
}

// Brings the list of target tables in line with the target. With again false, a target whose
// tables are known already is not asked a second time. On failure the list and the remembered
// target stay as they were.
bool TImportFormService::ReadTargetTables(QString& error, bool again)
{
  const std::optional<TConnectionSettings> target = Target(error);
  if (!target)
    return false;
  {
    const std::lock_guard lock(FLock);
    if (!again && FTargetTablesOf == *target)
      return true;
  }
  const QStringList names = ImportTargetTables(*target, error);
  if (!error.isEmpty())
    return false;
  bool sameTarget = false;
  {
    const std::lock_guard lock(FLock);
    sameTarget = FTargetTablesOf == *target;
    // Remembered once the names have been read without an error, so that a failed attempt is
    // repeated next time.
    FTargetTablesOf = *target;
  }
  TObjectList gone;
  QStringList kept;
  for (const TDeverirHandle table : Children(FImport, Prop::TargetTables)) {
    const QString name = Value<QString>(table, TargetTableProp::Name);
    // Tables that are still there keep their object, and with it the fields already read and the
    // handles that mappings hold. From another target even a table of the same name is replaced,
    // since its fields may differ. With b and d held and a, b, c listed, d goes, b stays and a and
    // c are appended.
    if (sameTarget && names.contains(name))
      kept.append(name);
    else
      gone.push_back(table);
  }
  const TDeverirHandle accessor = BeginAccess(FImport, TAccessKind::ReadWrite);
  for (const TDeverirHandle table : gone)
    RemoveObject(Context(), accessor, Prop::TargetTables, table, false);
  for (const QString& name : names)
    if (!kept.contains(name))
      InsertNewObjectWith(accessor, Prop::TargetTables, ImportObjectType::TargetTable, -1, {{TargetTableProp::Name, name}});
  EndAccess(accessor);
  return true;
}

// Decides by the target name whether a mapping goes into an existing table or a new one, and sets
// handle and flag together. The handle takes part in the test whether anything changed, so a name
// that leads to the same table keeps the fields.
void TImportFormService::ResolveTargetTable(TDeverirHandle mapping)
{
  const TDeverirHandle table = NamedObject(Children(FImport, Prop::TargetTables), TargetTableProp::Name,
                                           Value<QString>(mapping, MappingProp::TargetTableName).trimmed());
  const bool changed = table != HandleValue(mapping, MappingProp::TargetTable);
  const QString name = Value<QString>(table, TargetTableProp::Name);
  {
    TObjectWriter writer(mapping);
    writer.Set(MappingProp::TargetTable, THandleRef{table});
    writer.Set(MappingProp::IsNewTable, table == 0);
    // The table's own spelling replaces the user's: "orders" typed for a table "Orders" becomes
    // "Orders". A name that matches no table is kept as typed, as the name of the new table.
    if (table)
      writer.Set(MappingProp::TargetTableName, name);
  }
  if (changed)
    ForgetFields(Context(), mapping);
}

// Reads a target table's fields once and keeps them with the table object. A target that gives no
// fields counts as a failure.
bool TImportFormService::ReadTargetFields(TDeverirHandle table, QString& error)
{
  if (!Children(table, TargetTableProp::Fields).empty())
    return true;
  const std::optional<TConnectionSettings> target = Target(error);
  if (!target)
    return false;
  const QList<TImportTargetField> fields = ImportTargetFields(*target, Value<QString>(table, TargetTableProp::Name), error);
  if (fields.isEmpty())
    return false;
  TObjectWriter writer(table);
  for (const TImportTargetField& field : fields)
    InsertNewObjectWith(writer.Accessor(), TargetTableProp::Fields, ImportObjectType::TargetField, -1,
                        {{TargetFieldProp::Name, field.Name},
                         {TargetFieldProp::Type, field.Type},
                         {TargetFieldProp::Length, int32_t(field.Length)},
                         {TargetFieldProp::Scale, int32_t(field.Scale)},
                         {TargetFieldProp::IsKey, field.IsKey}});
  return true;
}

// Looks each field's target name up in the existing table again after the names were edited.
// Fields that match take the table's type; the others keep their name but lose the handle, and
// ExistingTargetFieldsProblem reports those that are ticked.
void TImportFormService::SyncTargetFields(TDeverirHandle mapping)
{
  if (!IsOntoExistingTable(mapping))
    return;
  const TObjectList targets = TargetFieldsOf(mapping);
  for (const TDeverirHandle field : Children(mapping, MappingProp::FieldMappings)) {
    const TDeverirHandle target =
      NamedObject(targets, TargetFieldProp::Name, Value<QString>(field, FieldProp::TargetFieldName).trimmed());
    if (target)
      TakeTargetField(field, target);
    else
      TObjectWriter(field).Set(FieldProp::TargetField, THandleRef{});
  }
}

// The validation's form of the check below: it tells the problem to the user at once and gives
// true when there is none.
bool TImportFormService::CheckExistingTargetFields(TDeverirHandle mapping)
{
  const QString problem = ExistingTargetFieldsProblem(mapping);
  return problem.isEmpty() || Tell(problem);
}

// Returns the problem as a text instead of telling it, because MappingJob passes it on to callers
// that report it in their own way. An empty text means there is none.
QString TImportFormService::ExistingTargetFieldsProblem(TDeverirHandle mapping)
{
  if (!IsOntoExistingTable(mapping))
    return {};
  // The handles may be older than the last edit of a name, so they are looked up again before they
  // are judged.
  SyncTargetFields(mapping);
  for (const TDeverirHandle field : Children(mapping, MappingProp::FieldMappings)) {
    const QString name = Value<QString>(field, FieldProp::TargetFieldName).trimmed();
    // A ticked field without a target name is passed over here; ValidateFieldMappings has a
    // message of its own for that.
    if (Value<bool>(field, FieldProp::IsSelected) && !name.isEmpty() && !HandleValue(field, FieldProp::TargetField))
      return u"The table %1 has no field %2: choose one of its fields for the source field %3, or leave "
             u"that field out."_s.arg(Value<QString>(mapping, MappingProp::TargetTableName), name,
                                      Value<QString>(field, FieldProp::SourceFieldName));
  }
  return {};
}

// Assigns types anew, guessed or plain text. A nil mapping stands for all mappings, ticked or not,
// and a nil field for each field of a mapping. The first failure ends it, with the mappings before
// it already changed.
bool TImportFormService::ReassignFieldTypes(bool guessType, TDeverirHandle mapping, TDeverirHandle field)
{
  const TObjectList mappings = mapping ? TObjectList{mapping} : Children(FImport, Prop::TableMappings);
  for (const TDeverirHandle each : mappings)
    if (!DetectFields(each, guessType, field))
      return false;
  return true;
}

void TImportFormService::SmartMatchFields(TDeverirHandle mapping)
{
  if (!IsOntoExistingTable(mapping)) {
    DirectMatchFields(mapping);
    return;
  }
  // A target field is taken out of this list once it is matched, so no two source fields go into
  // the same column. With the source fields id and ID and one target field Id, the first is
  // matched and the second left out.
  TObjectList free = TargetFieldsOf(mapping);
  for (const TDeverirHandle field : Children(mapping, MappingProp::FieldMappings)) {
    const TDeverirHandle target =
      NamedObject(free, TargetFieldProp::Name, Value<QString>(field, FieldProp::SourceFieldName).trimmed());
    if (!target) {
      Unmatch(field);
      continue;
    }
    MatchOnto(field, target);
    free.erase(std::find(free.begin(), free.end(), target));
  }
}

// Matches by position, whatever the names are. With three source fields and two target fields the
// third is left out. For a new table there is nothing to match, so each field is ticked and takes
// its source name.
void TImportFormService::DirectMatchFields(TDeverirHandle mapping)
{
  if (IsOntoExistingTable(mapping)) {
    const TObjectList targets = TargetFieldsOf(mapping);
    const TObjectList fields = Children(mapping, MappingProp::FieldMappings);
    for (size_t i = 0; i < fields.size(); ++i)
      if (i < targets.size())
        MatchOnto(fields.at(i), targets.at(i));
      else
        Unmatch(fields.at(i));
    return;
  }
  for (const TDeverirHandle field : Children(mapping, MappingProp::FieldMappings)) {
    const QString name = Value<QString>(field, FieldProp::SourceFieldName);
    TObjectWriter writer(field);
    writer.Set(FieldProp::TargetFieldName, name);
    writer.Set(FieldProp::IsSelected, true);
  }
}

void TImportFormService::UnmatchFields(TDeverirHandle mapping)
{
  for (const TDeverirHandle field : Children(mapping, MappingProp::FieldMappings))
    Unmatch(field);
}

// Lets one source field fill a second target field. The copy stands right after the original,
// unticked, without target name or key, so it causes no clash of names until the user completes
// it. Nil for a mapping or field that is not this import's.
TDeverirHandle TImportFormService::DuplicateFieldMapping(TDeverirHandle mapping, TDeverirHandle field)
{
  if (!IsMapping(mapping))
    return 0;
  const TObjectList fields = Children(mapping, MappingProp::FieldMappings);
  const size_t at = IndexIn(fields, field);
  if (!field || at >= fields.size())
    return 0;
  const TValueMap values{{FieldProp::SourceFieldName, Value<QString>(field, FieldProp::SourceFieldName)},
                         {FieldProp::TargetFieldName, QString()},
                         {FieldProp::IsSelected, false},
                         {FieldProp::IsKey, false},
                         {FieldProp::FieldType, Value<QString>(field, FieldProp::FieldType)},
                         {FieldProp::FieldLength, Value<int32_t>(field, FieldProp::FieldLength)},
                         {FieldProp::FieldScale, Value<int32_t>(field, FieldProp::FieldScale)}};
  TObjectWriter writer(mapping);
  return InsertNewObjectWith(writer.Accessor(), MappingProp::FieldMappings, ImportObjectType::FieldMapping,
                             int64_t(at + 1), values);
}

// Handles come in from outside and may be stale or belong to another import, so functions here ask
// this before they use one.
bool TImportFormService::IsMapping(TDeverirHandle mapping)
{
  const TObjectList mappings = Children(FImport, Prop::TableMappings);
  return mapping && std::find(mappings.begin(), mappings.end(), mapping) != mappings.end();
}

// Brings the stored list into the wanted order by single moves. It expects the same mappings in
// another order; a list of another length is ignored.
void TImportFormService::ApplyMappingOrder(const TObjectList& order)
{
  TObjectList current = Children(FImport, Prop::TableMappings);
  if (current.size() != order.size())
    return;
  const TDeverirHandle accessor = BeginAccess(FImport, TAccessKind::ReadWrite);
  for (size_t i = 0; i < order.size(); ++i) {
    const size_t at = IndexIn(current, order.at(i));
    if (at == i || at >= current.size())
      continue;
    // The local copy is changed along with the store, so that the next position is looked up in
    // the list as it is by then. From a b c to c a b this takes one move, 2 to 0, after which a
    // and b are already in place.
    ReorderValue(accessor, Prop::TableMappings, TPropertyKind::Objects, int64_t(at), int64_t(i));
    current.erase(current.begin() + int64_t(at));
    current.insert(current.begin() + int64_t(i), order.at(i));
  }
  EndAccess(accessor);
}

// Moves one mapping before or after another of the same group. Crossing into another group is
// refused, because GroupRun needs the mappings of a group to stay together.
bool TImportFormService::MoveTableMapping(TDeverirHandle mapping, TDeverirHandle reference, bool after)
{
  if (!IsMapping(mapping) || !IsMapping(reference))
    return Tell(u"The table mapping to move is not one of this import's."_s);
  if (mapping == reference)
    return true;
  if (GroupOf(mapping) != GroupOf(reference))
    return Tell(u"A table mapping moves only within its group."_s);
  TObjectList order = Children(FImport, Prop::TableMappings);
  // The mapping is taken out before the reference is looked up, since its removal may shift the
  // reference. Moving a after c in a b c leaves b c, finds c at 1 and inserts at 2, which gives b
  // c a.
  order.erase(order.begin() + int64_t(IndexIn(order, mapping)));
  order.insert(order.begin() + int64_t(IndexIn(order, reference) + (after ? 1 : 0)), mapping);
  ApplyMappingOrder(order);
  return true;
}

// Moves the whole group of a mapping before or after the whole group of another. With a1 a2 b1 b2,
// moving a1 after b1 gives b1 b2 a1 a2.
bool TImportFormService::MoveTableMappingGroup(TDeverirHandle mapping, TDeverirHandle reference, bool after)
{
  if (!IsMapping(mapping) || !IsMapping(reference))
    return Tell(u"The table mapping to move is not one of this import's."_s);
  if (GroupOf(mapping) == GroupOf(reference))
    return true;
  const TObjectList mappings = Children(FImport, Prop::TableMappings);
  const auto [first, last] = GroupRun(mappings, IndexIn(mappings, mapping));
  const TObjectList moved(mappings.begin() + int64_t(first), mappings.begin() + int64_t(last));
  TObjectList order = mappings;
  order.erase(order.begin() + int64_t(first), order.begin() + int64_t(last));
  // The whole reference group is passed, never split.
  const auto [referenceFirst, referenceLast] = GroupRun(order, IndexIn(order, reference));
  order.insert(order.begin() + int64_t(after ? referenceLast : referenceFirst), moved.begin(), moved.end());
  ApplyMappingOrder(order);
  return true;
}

// Merging and extracting give a table another source object. That is left to sources of one table;
// for the types refused here one source stands for many tables that belong together.
bool TImportFormService::CheckRegroupable(TDeverirHandle mapping)
{
  if (!IsMapping(mapping))
    return Tell(u"The table mapping is not one of this import's."_s);
  const TImportType type = SourceType(HandleValue(mapping, MappingProp::ImportSource));
  if (type == TImportType::Excel || type == TImportType::ODBC || type == TImportType::MSAccessDatabase)
    return Tell(u"The tables of %1 keep their groups."_s.arg(Value<QString>(mapping, MappingProp::SourceFile)));
  return true;
}

void TImportFormService::Regroup(TDeverirHandle mapping, TDeverirHandle source, TDeverirHandle formatting,
                                 int32_t group)
{
  const TDeverirHandle old = HandleValue(mapping, MappingProp::SourceFormatting);
  // Compared before the mapping is switched over. If both formattings read the file alike, the
  // fields already found still hold, and so do the user's choices for them.
  const bool sameReading = StoredValues(old, ReadingProperties) == StoredValues(formatting, ReadingProperties);
  {
    TObjectWriter writer(mapping);
    writer.Set(MappingProp::ImportSource, THandleRef{source});
    writer.Set(MappingProp::SourceFormatting, THandleRef{formatting});
    writer.Set(MappingProp::GroupID, group);
  }
  if (!sameReading)
    TableMappingPropertyChanged(mapping, MappingProp::SourceFormatting);
}

// Called after a mapping has left a source, so that a source without tables does not stay in the
// list. With a mapping still pointing at it the source is kept.
void TImportFormService::RemoveSourceIfUnused(TDeverirHandle source)
{
  for (const TDeverirHandle mapping : Children(FImport, Prop::TableMappings))
    if (HandleValue(mapping, MappingProp::ImportSource) == source)
      return;
  RemoveSource(source);
}

// Puts a table into the group of another that reads the same file, so that the two share one
// source and one formatting. The formatting of the group it joins applies from then on.
bool TImportFormService::MergeTableMapping(TDeverirHandle mapping, TDeverirHandle into)
{
  if (!CheckRegroupable(mapping) || !CheckRegroupable(into))
    return false;
  const QString table = Value<QString>(mapping, MappingProp::DisplayName);
  if (GroupOf(mapping) == GroupOf(into))
    return Tell(u"The table %1 is in that group already."_s.arg(table));
  const TDeverirHandle oldSource = HandleValue(mapping, MappingProp::ImportSource);
  const TDeverirHandle source = HandleValue(into, MappingProp::ImportSource);
  if (Value<QString>(oldSource, SourceProp::SourceFileLocation) !=
      Value<QString>(source, SourceProp::SourceFileLocation))
    return Tell(u"The table %1 reads another file: only tables of one file share a group."_s.arg(table));
  Regroup(mapping, source, HandleValue(into, MappingProp::SourceFormatting),
          Value<int32_t>(into, MappingProp::GroupID));
  TObjectList order = Children(FImport, Prop::TableMappings);
  // Placed behind the last mapping of the group it joined, which keeps the group in one run. It is
  // taken out of the list first, so that the run is measured without it.
  order.erase(order.begin() + int64_t(IndexIn(order, mapping)));
  order.insert(order.begin() + int64_t(GroupRun(order, IndexIn(order, into)).second), mapping);
  ApplyMappingOrder(order);
  // Must follow Regroup: RemoveSource removes the mappings that point at the source, and this
  // mapping would still be among them.
  RemoveSourceIfUnused(oldSource);
  return true;
}

// The reverse of MergeTableMapping: the table gets a source and a formatting of its own on the
// same file, starting as copies of the old ones, and can be formatted separately. A group of one
// table has nothing to separate.
bool TImportFormService::ExtractTableMapping(TDeverirHandle mapping)
{
  if (!CheckRegroupable(mapping))
    return false;
  TObjectList order = Children(FImport, Prop::TableMappings);
  const auto [first, last] = GroupRun(order, IndexIn(order, mapping));
  if (last - first < 2)
    return Tell(
      u"The table %1 is the only table of its group."_s.arg(Value<QString>(mapping, MappingProp::DisplayName)));
  const TDeverirHandle oldSource = HandleValue(mapping, MappingProp::ImportSource);
  const TDeverirHandle oldFormatting = HandleValue(mapping, MappingProp::SourceFormatting);
  // The new source needs no entry in FOdbcSources, because CheckRegroupable has already refused
  // ODBC sources.
  const TDeverirHandle source =
    NewSource(oldSource, Value<QString>(oldSource, SourceProp::SourceFile),
              Value<QString>(oldSource, SourceProp::SourceFileLocation), SourceType(oldSource));
  const TDeverirHandle formatting = Children(source, SourceProp::Formatting).front();
  // Copied before Regroup compares the two formattings; against a fresh formatting they could
  // differ, and the mapping would lose its fields without need.
  CopyFormatting(oldFormatting, formatting);
  int32_t group = 0;
  {
    const std::lock_guard lock(FLock);
    group = ++FNextGroup;
  }
  // The separated mapping follows the rest of its old group.
  const TDeverirHandle neighbour = order.at(order.at(first) == mapping ? first + 1 : first);
  Regroup(mapping, source, formatting, group);
  order.erase(order.begin() + int64_t(IndexIn(order, mapping)));
  order.insert(order.begin() + int64_t(GroupRun(order, IndexIn(order, neighbour)).second), mapping);
  ApplyMappingOrder(order);
  return true;
}

// Copies the formatting of one mapping's source onto another's. The target's formatting may be
// shared by a group, so the paste applies to each mapping that uses it.
bool TImportFormService::PasteDataFormatting(TDeverirHandle from, TDeverirHandle to)
{
  if (!IsMapping(from) || !IsMapping(to))
    return Tell(u"The table mapping is not one of this import's."_s);
  const TDeverirHandle source = HandleValue(from, MappingProp::SourceFormatting);
  const TDeverirHandle target = HandleValue(to, MappingProp::SourceFormatting);
  if (source == target)
    return true;
  // Has to be decided before the copy, after which the two are alike. If only value formats
  // differ, such as the decimal symbol, the fields stay, as they are found in the same way.
  const bool sameReading = StoredValues(source, ReadingProperties) == StoredValues(target, ReadingProperties);
  CopyFormatting(source, target);
  if (!sameReading)
    for (const TDeverirHandle mapping : Children(FImport, Prop::TableMappings))
      if (HandleValue(mapping, MappingProp::SourceFormatting) == target)
        TableMappingPropertyChanged(mapping, MappingProp::SourceFormatting);
  return true;
}

// Makes a value format that a field can be given as its own. It starts with the defaults and takes
// over what from has stored, so each property has a value. Attaching it to a field is left to the
// caller.
TDeverirHandle TImportFormService::CreateDataFormatting(TDeverirHandle from)
{
  TValueMap values = ImportValueFormatDefaults();
  if (from && ObjectTypeOf(from) == ImportObjectType::FieldFormatting) {
    const std::vector<std::optional<TPropertyValue>> held = StoredValues(from, ValueFormatProperties);
    for (size_t i = 0; i < held.size(); ++i)
      if (held.at(i))
        values[ValueFormatProperties[i]] = *held.at(i);
  }
  const TDeverirHandle accessor = BeginAccess(FImport, TAccessKind::ReadWrite);
  const TDeverirHandle made =
    InsertNewObjectWith(accessor, Prop::CustomFormattings, ImportObjectType::FieldFormatting, -1, values);
  EndAccess(accessor);
  return made;
}

void TImportFormService::DeleteDataFormatting(TDeverirHandle formatting)
{
  const TObjectList made = Children(FImport, Prop::CustomFormattings);
  if (!formatting || std::find(made.begin(), made.end(), formatting) == made.end())
    return;
  // A format that a field still uses is kept, without a message; the caller can delete it once no
  // field points at it.
  for (const TDeverirHandle mapping : Children(FImport, Prop::TableMappings))
    for (const TDeverirHandle field : Children(mapping, MappingProp::FieldMappings))
      if (HandleValue(field, FieldProp::CustomFormatting) == formatting)
        return;
  // A pane that is editing this format is closed before the format goes, so that it does not go on
  // working on a removed object.
  std::shared_ptr<TImportFormatPane> pane;
  {
    const std::lock_guard lock(FLock);
    if (FFormatPane && FFormatPane->Formatting() == formatting)
      pane = std::exchange(FFormatPane, nullptr);
  }
  if (pane) {
    pane->Detach();
    TObjectWriter(FormRef()).Set(Form::CustomFieldFormatPropertyScrollBox, THandleRef{});
  }
  const TDeverirHandle accessor = BeginAccess(FImport, TAccessKind::ReadWrite);
  RemoveObject(Context(), accessor, Prop::CustomFormattings, formatting, false);
  EndAccess(accessor);
}

// Shows the editor for one of the import's own field formats. The pane replaces the one shown
// before in that place.
bool TImportFormService::RefreshCustomFormatPane(TDeverirHandle formatting)
{
  const TObjectList made = Children(FImport, Prop::CustomFormattings);
  if (!formatting || std::find(made.begin(), made.end(), formatting) == made.end())
    return Tell(u"The field format to edit is not one of this import's."_s);
  ShowFormatPane(formatting, LocaliseText(u"Custom Field Format"_s), FFormatPane,
                 Form::CustomFieldFormatPropertyScrollBox);
  return true;
}

bool TImportFormService::RefreshSourceFormatPane(TDeverirHandle mapping)
{
  const TObjectList mappings = Children(FImport, Prop::TableMappings);
  if (!mapping || std::find(mappings.begin(), mappings.end(), mapping) == mappings.end())
    return Tell(u"The table mapping whose source format to edit is not one of this import's."_s);
  TDeverirHandle formatting = 0;
  // For a source whose values are not read from texts, such as dBase, the formatting stays nil.
  // ShowFormatPane then clears the place instead of showing settings without effect, and the call
  // still succeeds.
  if (IsSupported(HandleValue(mapping, MappingProp::ImportSource), Form::IsSupportDateOrder))
    formatting = HandleValue(HandleValue(mapping, MappingProp::SourceFormatting), FormatProp::FieldDataFormatting);
  if (formatting && ObjectTypeOf(formatting) != ImportObjectType::FieldFormatting)
    formatting = 0;
  ShowFormatPane(formatting, LocaliseText(u"Data Format"_s), FSourceFormatPane, Form::PropertyScrollBox);
  return true;
}

// Replaces the pane in one of the form's two places. A nil formatting leaves the place empty.
void TImportFormService::ShowFormatPane(TDeverirHandle formatting, const QString& title,
                                        std::shared_ptr<TImportFormatPane>& slot, int32_t rootProperty)
{
  std::shared_ptr<TImportFormatPane> pane;
  if (formatting) {
    pane = std::make_shared<TImportFormatPane>(Context(), FormRef(), formatting, title);
    // Registered with the context before the form names its root, so that whoever reads the new
    // root can already find the pane behind it.
    RegisterControlPane(Context(), pane->Root(), pane);
  }
  std::shared_ptr<TImportFormatPane> previous;
  {
    const std::lock_guard lock(FLock);
    // The slot is exchanged under the lock, but the old pane is detached after it, so that the
    // detaching runs without FLock.
    previous = std::exchange(slot, pane);
  }
  if (previous)
    previous->Detach();
  TObjectWriter(FormRef()).Set(rootProperty, THandleRef{pane ? pane->Root() : 0});
}

// To be called after a property of the import object was set. Other properties than these two do
// not affect which fields a source has or what types they get.
void TImportFormService::PropertyChanged(int32_t property)
{
  // A new encoding or detection choice reads every table's fields anew at the next preparation.
  if (property != Prop::Encoding && property != Prop::IsDetectDataTypes)
    return;
  for (const TDeverirHandle mapping : Children(FImport, Prop::TableMappings))
    TableMappingPropertyChanged(mapping, Prop::BreakLines);
}

// To be called after a property of a mapping was set from outside; it brings what depends on that
// property up to date. Other properties need nothing, and a mapping that is not this import's is
// ignored.
void TImportFormService::TableMappingPropertyChanged(TDeverirHandle mapping, int32_t property)
{
  // The source's formatting (break lines, delimiters, tags, rows) changed: its fields are read
  // anew at the next preparation.
  if (!IsMapping(mapping))
    return;
  // Numbers of Prop and of MappingProp meet in this switch. Two cases of equal value would not
  // compile, but a caller passing a number from the other set would silently take the wrong
  // branch.
  switch (property) {
  case Prop::BreakLines:
  case MappingProp::SourceFormatting:
    ForgetFields(Context(), mapping);
    break;
  // The target table chosen anew: a table of the target's, or a new one.
  case MappingProp::TargetTableName:
  case MappingProp::TargetTable:
    ResolveTargetTable(mapping);
    break;
  case Prop::FieldMappings:
    SyncTargetFields(mapping);
    break;
  default:
    break;
  }
}

// Answers by the source's own type, which can differ from the type chosen for the import: a CSV
// file added to an Excel import has the options of CSV.
bool TImportFormService::IsSupported(TDeverirHandle source, int32_t formProperty)
{
  const TObjectList sources = Children(FImport, Prop::ImportSources);
  if (std::find(sources.begin(), sources.end(), source) == sources.end())
    return false;
  return SupportFlags(SourceType(source)).contains(formProperty);
}

// Checks one aspect of the import, named by a property of the import object, and tells the first
// problem found. A property without a check passes.
bool TImportFormService::ValidateImport(int32_t property)
{
  switch (property) {
  case Prop::SourceFiles:
    if (Value<TTextList>(FImport, Prop::SourceFiles).empty())
      return Tell(u"Add at least one source to import."_s);
    return true;
  case Prop::ImportSources:
    for (const TDeverirHandle mapping : Children(FImport, Prop::TableMappings))
      if (Value<bool>(mapping, MappingProp::IsSelected))
        return true;
    return Tell(u"Select at least one table to import."_s);
  case Prop::Encoding: {
    const uint32_t encoding = Value<uint32_t>(FImport, Prop::Encoding);
    // The encoding is tried on a single letter: one that is not known decodes it to nothing. The
    // UTF-16 encodings are let through by number, because one byte is half a code unit there and
    // would fail the trial. 0 means that none was chosen.
    const bool known = encoding == 0 || encoding == CP_UTF8 || encoding == CP_UTF16LE || encoding == CP_UTF16BE ||
                       !BytesToString("a", int(encoding)).isEmpty();
    if (!known)
      return Tell(u"The encoding %1 is not known."_s.arg(encoding));
    return true;
  }
  case Prop::ImportMode: {
    const int32_t mode = Value<int32_t>(FImport, Prop::ImportMode);
    // The range is tested first, because the mode is added to the number of the first mode flag
    // and would otherwise lead to an unrelated property.
    if (mode < 0 || mode > 5 || !Value<bool>(FormRef(), Form::IsSupportImportModeAppend + mode))
      return Tell(u"The import mode %1 is not available for this import."_s.arg(mode));
    if (!IsKeyedMode(mode))
      return true;
    // Checked again although VerifyModeSupport switches the keyed modes off: fields may have been
    // unticked since, or the mode set before.
    if (const TDeverirHandle mapping = FirstTableWithoutKey())
      return Tell(u"The import mode finds rows by their key, and the table %1 has none among the imported fields: "
                  u"choose Append or Copy, or import into a table with a primary key."_s.arg(
                    Value<QString>(mapping, MappingProp::TargetTableName)));
    return true;
  }
  default:
    return true;
  }
}

// Checks the ticked mappings for the property given: that target names are there and do not clash,
// or that at least one table is ticked.
bool TImportFormService::ValidateTableMappings(int32_t property)
{
  // Several sources may fill one existing table; a new table is made from one source's fields.
  QStringList targets;
  QStringList newTargets;
  for (const TDeverirHandle mapping : Children(FImport, Prop::TableMappings)) {
    if (!Value<bool>(mapping, MappingProp::IsSelected))
      continue;
    const QString target = Value<QString>(mapping, MappingProp::TargetTableName).trimmed();
    const QString source = Value<QString>(mapping, MappingProp::DisplayName);
    const bool isNew = !IsOntoExistingTable(mapping);
    if (property == MappingProp::TargetTableName) {
      if (target.isEmpty())
        return Tell(u"The table %1 has no target table name."_s.arg(source));
      // Two lists make the rule work in either order. A second mapping clashes if its name belongs
      // to a new table already seen, or if it is itself new and the name was seen at all. Two new
      // tables "items" and "Items" clash; two mappings into the existing table "items" do not.
      if (newTargets.contains(target, Qt::CaseInsensitive) || (isNew && targets.contains(target, Qt::CaseInsensitive)))
        return Tell(
          u"Two tables are imported into the new target table %1: give one of them another name."_s.arg(target));
    }
    targets.append(target);
    if (isNew)
      newTargets.append(target);
  }
  if (property == MappingProp::IsSelected && targets.isEmpty())
    return Tell(u"Select at least one table to import."_s);
  return true;
}

// Checks the ticked fields of the ticked tables for the property given, and ends with the first
// problem. Names are compared without letter case, so "Id" and "ID" in one table are refused.
bool TImportFormService::ValidateFieldMappings(int32_t property)
{
  for (const TDeverirHandle mapping : Children(FImport, Prop::TableMappings)) {
    if (!Value<bool>(mapping, MappingProp::IsSelected))
      continue;
    const QString table = Value<QString>(mapping, MappingProp::TargetTableName);
    if (property == FieldProp::TargetFieldName && !CheckExistingTargetFields(mapping))
      return false;
    QStringList targets;
    for (const TDeverirHandle field : Children(mapping, MappingProp::FieldMappings)) {
      if (!Value<bool>(field, FieldProp::IsSelected))
        continue;
      const QString name = Value<QString>(field, FieldProp::TargetFieldName).trimmed();
      if (property == FieldProp::TargetFieldName && name.isEmpty())
        return Tell(u"A field of the table %1 has no target field name."_s.arg(table));
      if (property == FieldProp::TargetFieldName && targets.contains(name, Qt::CaseInsensitive))
        return Tell(u"The table %1 has two fields named %2."_s.arg(table, name));
      // An existing table's field has the table's type.
      if (property == FieldProp::FieldType && !HandleValue(field, FieldProp::TargetField) &&
          !IsImportFieldTypeName(Value<QString>(field, FieldProp::FieldType)))
        return Tell(u"The field %1 of the table %2 has no valid type."_s.arg(name, table));
      targets.append(name);
    }
    if (property == FieldProp::IsSelected && targets.isEmpty())
      return Tell(u"The table %1 imports no field."_s.arg(table));
  }
  return true;
}

// Turns a mapping into what the import session works on: where to read, with which options, and
// which source field goes where. The job holds values of its own, so later edits in the wizard do
// not reach it. Nothing is returned when problem has a text.
std::optional<TImportTableJob> TImportFormService::MappingJob(TDeverirHandle mapping, QString& problem)
{
  problem = ExistingTargetFieldsProblem(mapping);
  if (!problem.isEmpty())
    return std::nullopt;
  const TDeverirHandle source = HandleValue(mapping, MappingProp::ImportSource);
  TImportTableJob job{
    SourceType(source), Value<QString>(source, SourceProp::SourceFileLocation), MappingReadOptions(mapping), {}};
  job.Mapping.TargetTable = Value<QString>(mapping, MappingProp::TargetTableName).trimmed();
  job.Mapping.IsNewTable = Value<bool>(mapping, MappingProp::IsNewTable);
  const TTextList names = Value<TTextList>(mapping, MappingProp::SourceFieldNames);
  const TDeverirHandle sourceFormatting = HandleValue(mapping, MappingProp::SourceFormatting);
  for (const TDeverirHandle field : Children(mapping, MappingProp::FieldMappings)) {
    if (!Value<bool>(field, FieldProp::IsSelected))
      continue;
    const QString sourceName = Value<QString>(field, FieldProp::SourceFieldName);
    // A field is handed over by its position in the source: with the names id, name, price, the
    // field price becomes 2. A name that is missing from the list means the field mapping does not
    // fit what was last read.
    const auto at = std::find(names.begin(), names.end(), sourceName);
    if (at == names.end()) {
      problem = u"The table %1 has no field %2."_s.arg(Value<QString>(mapping, MappingProp::DisplayName), sourceName);
      return std::nullopt;
    }
    job.Mapping.Fields.append(
      {at - names.begin(), Value<QString>(field, FieldProp::TargetFieldName).trimmed(),
       Value<QString>(field, FieldProp::FieldType), Value<int32_t>(field, FieldProp::FieldLength),
       Value<int32_t>(field, FieldProp::FieldScale), Value<bool>(field, FieldProp::IsKey),
       FieldValueFormat(field, sourceFormatting)});
  }
  return job;
}

// Checks that the import can run and sets up the session and its jobs, without starting them;
// RunFlow does that. A second call before the run replaces what the first prepared.
bool TImportFormService::PrepareStart()
{
  QString error;
  const std::optional<TConnectionSettings> target = Target(error);
  if (!target)
    return Tell(error);
  // Reads the fields of tables that still have none, for instance when the field page was skipped
  // or a formatting changed since.
  if (!PrepareFieldMappings())
    return false;
  QList<TImportTableJob> jobs;
  for (const TDeverirHandle mapping : Children(FImport, Prop::TableMappings)) {
    if (!Value<bool>(mapping, MappingProp::IsSelected))
      continue;
    QString problem;
    const std::optional<TImportTableJob> job = MappingJob(mapping, problem);
    if (!job)
      return Tell(problem);
    jobs.append(*job);
  }
  if (jobs.isEmpty())
    return Tell(u"Select at least one table to import."_s);
  TImportOptions options;
  options.Mode = TImportMode(Value<int32_t>(FImport, Prop::ImportMode));
  options.ContinueOnError = Value<bool>(FImport, Prop::ContinueOnError);
  options.UseEmptyStringAsNull = Value<bool>(FImport, Prop::UseEmptyStringAsNull);
  // The test for a running import and the exchange of the session happen under one lock. RunFlow
  // uses the session by a bare pointer, so it must not be replaced during a run.
  std::unique_lock lock(FLock);
  if (FRunning) {
    // Tell takes FLock itself, so the lock has to be released before.
    lock.unlock();
    return Tell(u"An import is running."_s);
  }
  FSession = std::make_unique<TImportSession>(*target, options);
  FJobs = jobs;
  return true;
}

// Prepares the previews of the ticked tables. Each failure is told, and the others are still
// prepared.
void TImportFormService::PreparePreviews()
{
  for (const TDeverirHandle mapping : Children(FImport, Prop::TableMappings))
    if (Value<bool>(mapping, MappingProp::IsSelected))
      if (QString problem; !PrepareResultPreview(mapping, problem))
        Tell(problem);
}

// Reads the first rows as the import would convert them and gives them to the mapping as a
// dataset. It goes through MappingJob, so the preview shows the same fields and value formats as a
// run.
bool TImportFormService::PrepareResultPreview(TDeverirHandle mapping, QString& problem)
{
  if (!IsMapping(mapping))
    return false;
  TDeverirHandle dataset = 0;
  if (const std::optional<TImportTableJob> job = MappingJob(mapping, problem)) {
    const std::unique_ptr<TImportTableReader> reader = OpenImportReader(job->Type, job->Path, job->Read, problem);
    if (reader) {
      const TDataset rows = ImportPreviewRows(*reader, job->Mapping, Value<bool>(FImport, Prop::UseEmptyStringAsNull),
                                              PreviewRowLimit);
      dataset = AddItem(std::make_shared<TPreviewDatasetItem>(rows));
    }
  }
  // The mapping holds its preview from now on and releases the one it held before.
  TObjectWriter(mapping).Set(MappingProp::PreviewDataset, TVariantRef{dataset});
  return dataset != 0;
}

// Moves the session's counters and new messages into the progress object that the program reads.
// RunFlow calls it during a run and once at the end; success counts in that final call alone.
void TImportFormService::CopyProgress(bool final, bool success)
{
  TImportProgress* progress = nullptr;
  {
    const std::lock_guard lock(FLock);
    // The pointer is used after the lock is released. That holds because RunFlow drops the session
    // after its last call of this function, and PrepareStart does not replace it while a run is
    // on.
    progress = FSession ? &FSession->Progress() : nullptr;
  }
  if (!progress)
    return;
  const QStringList messages = progress->TakeMessages();
  TObjectWriter writer(FProgressInfo);
  // The index in this array serves as the property number below, so the order has to stay that of
  // the counter properties.
  const std::atomic<quint64>* counters[] = {
    &progress->ProcessedTables, &progress->ProcessedRecords, &progress->ErrorRecords, &progress->InsertedRecords,
    &progress->UpdatedRecords,  &progress->DeletedRecords,   &progress->TotalSize,    &progress->ProcessedSize};
  for (int32_t i = 0; i < int32_t(std::size(counters)); ++i)
    writer.Set(i, uint64_t(counters[i]->load()));
  for (const QString& message : messages)
    writer.Add(ProgressProp::ProgressMessages, message);
  if (final)
    writer.Set(ProgressProp::ImportSuccess, success);
}

// Runs the prepared jobs and returns when they have ended, so it belongs on a thread that may
// block. False when a run is on or nothing was prepared, and when the import failed. Each run
// needs a PrepareStart of its own, since the jobs are taken here.
bool TImportFormService::RunFlow()
{
  QList<TImportTableJob> jobs;
  {
    const std::lock_guard lock(FLock);
    if (FRunning || !FSession || FJobs.isEmpty())
      return false;
    // Set under the lock that tested it, so of two threads calling at once just one goes on.
    FRunning = true;
    jobs = std::exchange(FJobs, {});
  }
  {
    // Clears what the last run left, before the start is announced; a program that reads the
    // progress on that notification sees zeros.
    TObjectWriter writer(FProgressInfo);
    for (int32_t counter = ProgressProp::ProcessedTableCount; counter <= ProgressProp::ProcessedSize; ++counter)
      writer.Set(counter, uint64_t(0));
    writer.ClearTexts(ProgressProp::ProgressMessages);
    writer.Set(ProgressProp::ImportSuccess, false);
  }
  // The run is an operation on the import object: cancelling it stops the flow.
  const TOperationScope operation(Context(), u"Import"_s, FImport);
  SetOperationCancelHook(operation.Id(), [this] { StopFlow(); });
  PostToContext(Context(), "CSImportFormStarted", FImport);
  std::mutex doneLock;
  std::condition_variable doneChanged;
  std::optional<bool> outcome;
  TImportSession* session = nullptr;
  {
    const std::lock_guard lock(FLock);
    session = FSession.get();
  }
  // The callback refers to the locals above, so this function must not return before the session
  // is done with it; the Wait below sees to that.
  const bool started = session->Start(jobs, nullptr, [&](bool success) {
    const std::lock_guard lock(doneLock);
    outcome = success;
    doneChanged.notify_all();
  });
  if (started) {
    std::unique_lock lock(doneLock);
    while (!outcome) {
      // Wakes up after 25 milliseconds at the latest, to pass on progress, or earlier when the run
      // ends. An early wake-up without a result just copies the progress once more.
      doneChanged.wait_for(lock, std::chrono::milliseconds(25));
      // Released while the progress is copied, so that the callback can deliver the outcome in the
      // meantime instead of waiting for the store.
      lock.unlock();
      CopyProgress(false, false);
      lock.lock();
    }
  }
  session->Wait();
  // If the session did not start, outcome is empty; it is read only after started has been found
  // true.
  const bool success = started && *outcome;
  CopyProgress(true, success);
  {
    const std::lock_guard lock(FLock);
    // Dropped under the lock that PauseFlow, ResumeFlow and StopFlow hold while they use the
    // session, so none of them is left with a session that is gone.
    FSession.reset();
    FRunning = false;
  }
  FRunEnded.notify_all();
  // Posted after FRunning is cleared, so a handler that prepares the next import is not told that
  // one is running.
  PostToContext(Context(), "CSImportFormCompleted", FImport);
  return success;
}

// Like ResumeFlow and StopFlow this does nothing without a session, so a button pressed just after
// the end of a run has no effect.
void TImportFormService::PauseFlow()
{
  const std::lock_guard lock(FLock);
  if (FSession)
    FSession->Flow().Pause();
}

void TImportFormService::ResumeFlow()
{
  const std::lock_guard lock(FLock);
  if (FSession)
    FSession->Flow().Resume();
}

// Returns at once when no import is running. It must not be called on the thread that is inside
// RunFlow: that thread would wait for itself.
void TImportFormService::WaitForRunEnd()
{
  std::unique_lock lock(FLock);
  FRunEnded.wait(lock, [this] { return !FRunning; });
}

// The message of the last failure. A later success does not clear it, so it says something only
// after a call has returned false.
QString TImportFormService::LastTold()
{
  const std::lock_guard lock(FLock);
  return FLastTold;
}

// Asks the flow to stop and returns without waiting; RunFlow then ends as after any run, and
// WaitForRunEnd tells when. RunFlow does not hold FLock while it waits, so the request gets
// through from another thread or from the operation's cancel hook.
void TImportFormService::StopFlow()
{
  const std::lock_guard lock(FLock);
  if (FSession)
    FSession->Flow().Stop();
}

} // namespace Engine

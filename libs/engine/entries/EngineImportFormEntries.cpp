// The entries of the import form service and of flow controllers. A handle that is not a live
// import form service (or flow controller) is refused: the entry answers False, nil or does
// nothing.
#include "store/EngineContext.h"
#include "services/EngineImportForm.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

#include <array>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// Leads calls made with plain handles to the import form service behind them. Each call looks its
// service up afresh through ImportForm, which wants a live context and a form service of the
// import kind, and holds it by shared pointer until the call is done. Flow entries take one step
// more, from the flow controller to its form service. Texts pass through EntryText on the way in,
// and flags arrive as numbers where nonzero means true. The date example and the default lengths
// are worked out here, with the service serving only as the condition for an answer.
std::shared_ptr<TImportFormService> ImportForm(TDeverirHandle context, TDeverirHandle formService)
{
  if (ContextObject(context) == 0)
    return nullptr;
  // The cast gives null both for a handle without a service and for a form service of another
  // kind, so callers need only one test.
  return std::dynamic_pointer_cast<TImportFormService>(FindFormService(formService));
}

// Maps the controller's handle to a form service handle and then applies the same checks as
// ImportForm. A handle that leads to no import form ends as null there.
std::shared_ptr<TImportFormService> FlowForm(TDeverirHandle context, TDeverirHandle flowController)
{
  return ImportForm(context, FlowControllerService(flowController));
}

// Null becomes an empty text, so the service is never handed a null pointer but also cannot tell
// an omitted text from an empty one.
QString EntryText(const char* text) { return QString::fromUtf8(text ? text : ""); }

// The parts of the sample 2024-12-31 14:05:09 +01:00 in a date order (TCMDateOrder).
QString SampleDate(int32_t dateOrder, const QString& dateDelimiter, bool useYearDelimiter, const QString& yearDelimiter)
{
  // The position in this list is the date order's number, so the entries must not be rearranged.
  // The letters drive the loop below.
  static constexpr std::array<const char*, 6> orders{"MDY", "DMY", "YMD", "YDM", "DYM", "MYD"};
  // A number outside 0 to 5 falls back to index 2, YMD. The range is checked first because at()
  // throws on a bad index.
  const QString order = QString::fromLatin1(orders.at(dateOrder >= 0 && dateOrder < 6 ? dateOrder : 2));
  QString text;
  for (qsizetype i = 0; i < order.size(); ++i) {
    if (i > 0) {
      // The delimiter before part i lies between parts i - 1 and i, so it touches the year when
      // either of them is Y. With "/" and the year delimiter "-", MDY gives 12/31-2024, while MYD
      // gives 12-2024-31 because the year has a neighbour on both sides.
      const bool nextToYear = order.at(i) == u'Y' || order.at(i - 1) == u'Y';
      text += useYearDelimiter && nextToYear ? yearDelimiter : dateDelimiter;
    }
    // Anything that is neither Y nor M is taken as the day, which holds because the orders contain
    // only these three letters.
    text += order.at(i) == u'Y' ? u"2024"_s : order.at(i) == u'M' ? u"12"_s : u"31"_s;
  }
  return text;
}

} // namespace

// Takes the flow controller's handle, not the form service's, as do the three entries after it.
// Nothing is reported back when the handle is refused.
void StartFlow(TDeverirHandle context, TDeverirHandle hFlowController)
{
  if (const auto form = FlowForm(context, hFlowController))
    form->RunFlow();
}

void StopFlow(TDeverirHandle context, TDeverirHandle hFlowController)
{
  if (const auto form = FlowForm(context, hFlowController))
    form->StopFlow();
}

void PauseFlow(TDeverirHandle context, TDeverirHandle hFlowController)
{
  if (const auto form = FlowForm(context, hFlowController))
    form->PauseFlow();
}

void ResumeFlow(TDeverirHandle context, TDeverirHandle hFlowController)
{
  if (const auto form = FlowForm(context, hFlowController))
    form->ResumeFlow();
}

// Answers the handle that the flow entries above take. The form is given its own service handle
// for this, since the object found by the lookup is not passed the handle it was found by.
TDeverirHandle ImportFormObtainFlowControllerCSRef(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  const auto form = ImportForm(context, hCMFormService);
  return form ? form->FlowController(hCMFormService) : 0;
}

void ImportFormSetImportType(TDeverirHandle context, TDeverirHandle hCMFormService, int32_t importTypeEnum)
{
  if (const auto form = ImportForm(context, hCMFormService))
    form->SetImportType(importTypeEnum);
}

// The form is still looked up, so that a dead handle is refused although there is no work to do.
uint8_t ImportFormPreparePossibleRecordDelimiter(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  // The readers take CR, LF and CR LF alike: there is nothing to choose.
  return ImportForm(context, hCMFormService) != nullptr;
}

uint8_t ImportFormPrepareFixedWidth(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  const auto form = ImportForm(context, hCMFormService);
  // False stands for a refused handle as well as for a preparation that failed; the caller gets no
  // reason here. The other entries that answer this way follow the same rule.
  return form && form->PrepareSampleLines();
}

uint8_t ImportFormPreparePossibleTagIdentifiers(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  const auto form = ImportForm(context, hCMFormService);
  return form && form->PrepareTagIdentifiers();
}

uint8_t ImportFormPrepareTableMappings(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  const auto form = ImportForm(context, hCMFormService);
  return form && form->PrepareTableMappings();
}

uint8_t ImportFormPrepareFieldMappings(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  const auto form = ImportForm(context, hCMFormService);
  return form && form->PrepareFieldMappings();
}

// Unlike the preparations above, this one has no answer, so a caller cannot see from it whether
// previews were made.
void ImportFormPreparePreviews(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  if (const auto form = ImportForm(context, hCMFormService))
    form->PreparePreviews();
}

void ImportFormPrepareFieldMappingsResultPreview(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 TDeverirHandle hCMTableMapping)
{
  // The preview made with each edit of the fields tells nothing: a mapping that cannot be
  // previewed as it stands shows no rows.
  QString problem;
  if (const auto form = ImportForm(context, hCMFormService))
    form->PrepareResultPreview(hCMTableMapping, problem);
}

void ImportFormAddQuery(TDeverirHandle context, TDeverirHandle hCMFormService, const char* sourceFile,
                        const char* queryName, const char* query)
{
  // Each text is converted on its own, so a null in one of them does not stop the query from being
  // added; it arrives empty.
  if (const auto form = ImportForm(context, hCMFormService))
    form->AddQuery(EntryText(sourceFile), EntryText(queryName), EntryText(query));
}

void ImportFormModifyQuery(TDeverirHandle context, TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping,
                           const char* newQueryName, const char* newQuery)
{
  // Both texts are always passed. A null name or query reaches the form as an empty text, not as a
  // request to keep the old one.
  if (const auto form = ImportForm(context, hCMFormService))
    form->ModifyQuery(hCMTableMapping, EntryText(newQueryName), EntryText(newQuery));
}

void ImportFormDeleteQuery(TDeverirHandle context, TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping)
{
  if (const auto form = ImportForm(context, hCMFormService))
    form->DeleteQuery(hCMTableMapping);
}

void ImportFormPrepareStart(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  if (const auto form = ImportForm(context, hCMFormService))
    form->PrepareStart();
}

uint8_t ImportFormPrepareTargetTables(TDeverirHandle context, TDeverirHandle hCMFormService)
{
  const auto form = ImportForm(context, hCMFormService);
  return form && form->PrepareTargetTables();
}

void ImportFormSmartMatchFieldMappings(TDeverirHandle context, TDeverirHandle hCMFormService,
                                       TDeverirHandle hCMTableMapping)
{
  if (const auto form = ImportForm(context, hCMFormService))
    form->SmartMatchFields(hCMTableMapping);
}

TDeverirHandle ImportFormDuplicateFieldMapping(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle hCMTableMapping, TDeverirHandle hCMFieldMapping)
{
  const auto form = ImportForm(context, hCMFormService);
  // 0 means that there is no new mapping to refer to, as when the form service was refused.
  return form ? form->DuplicateFieldMapping(hCMTableMapping, hCMFieldMapping) : 0;
}

void ImportFormDirectMatchFieldMappings(TDeverirHandle context, TDeverirHandle hCMFormService,
                                        TDeverirHandle hCMTableMapping)
{
  if (const auto form = ImportForm(context, hCMFormService))
    form->DirectMatchFields(hCMTableMapping);
}

void ImportFormUnmatchFieldMappings(TDeverirHandle context, TDeverirHandle hCMFormService,
                                    TDeverirHandle hCMTableMapping)
{
  if (const auto form = ImportForm(context, hCMFormService))
    form->UnmatchFields(hCMTableMapping);
}

uint8_t ImportFormReassignFieldTypes(TDeverirHandle context, TDeverirHandle hCMFormService, uint8_t guessType,
                                     TDeverirHandle hCMTableMapping, TDeverirHandle hCMFieldMapping)
{
  const auto form = ImportForm(context, hCMFormService);
  // Any nonzero guessType asks for guessing. Both mapping handles go to the form unchecked, so
  // what a 0 in either of them means is settled there.
  return form && form->ReassignFieldTypes(guessType != 0, hCMTableMapping, hCMFieldMapping);
}

uint8_t ImportFormInsertSourceWithTableMapping(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle hCMImportSourceInsertAfter, const char* newSourcePath,
                                               TDeverirHandle* hNewCMImportSource)
{
  // Starts at 0 so that the caller's slot gets a defined value even when the form is refused and
  // the insertion never runs.
  TDeverirHandle source = 0;
  const auto form = ImportForm(context, hCMFormService);
  const bool inserted = form && form->InsertSource(hCMImportSourceInsertAfter, EntryText(newSourcePath), source);
  // The slot is optional and is written on failure too. The return value, not the slot, tells
  // whether the source was inserted.
  if (hNewCMImportSource)
    *hNewCMImportSource = source;
  return inserted;
}

uint8_t ImportFormInsertODBCSourceWithTableMapping(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                   TDeverirHandle hCMImportSourceInsertAfter, const char* newConnStr,
                                                   TDeverirHandle* hNewCMImportSource)
{
  // Follows the same course as the entry for files, with a connection string in place of a path:
  // the handle starts at 0 and is handed out whatever the outcome.
  TDeverirHandle source = 0;
  const auto form = ImportForm(context, hCMFormService);
  const bool inserted = form && form->InsertOdbcSource(hCMImportSourceInsertAfter, EntryText(newConnStr), source);
  if (hNewCMImportSource)
    *hNewCMImportSource = source;
  return inserted;
}

uint8_t ImportFormUpdateSourceWithTableMapping(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle hCMImportSource, const char* newSourcePath)
{
  const auto form = ImportForm(context, hCMFormService);
  // The source keeps its place in the call as a handle and only the path is text; a null path is
  // passed as an empty one.
  return form && form->UpdateSource(hCMImportSource, EntryText(newSourcePath));
}

void ImportFormRemoveImportSource(TDeverirHandle context, TDeverirHandle hCMFormService, TDeverirHandle hCMImportSource)
{
  if (const auto form = ImportForm(context, hCMFormService))
    form->RemoveSource(hCMImportSource);
}

uint8_t ImportFormRefreshFilePreview(TDeverirHandle context, TDeverirHandle hCMFormService,
                                     TDeverirHandle hCMImportSource)
{
  const auto form = ImportForm(context, hCMFormService);
  return form && form->RefreshFilePreview(hCMImportSource);
}

void ImportFormRemoveTableMapping(TDeverirHandle context, TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping)
{
  if (const auto form = ImportForm(context, hCMFormService))
    form->RemoveTableMapping(hCMTableMapping);
}

void ImportFormMoveTableMapping(TDeverirHandle context, TDeverirHandle hCMFormService,
                                TDeverirHandle hCMSourceTableMapping, TDeverirHandle hCMTargetTableMapping,
                                uint8_t afterTarget)
{
  // The mapping to move comes first and the one it is placed by second. Both are plain handles of
  // one type, so the compiler does not notice when they are swapped.
  if (const auto form = ImportForm(context, hCMFormService))
    form->MoveTableMapping(hCMSourceTableMapping, hCMTargetTableMapping, afterTarget != 0);
}

void ImportFormMoveTableMappingGroup(TDeverirHandle context, TDeverirHandle hCMFormService,
                                     TDeverirHandle hCMSourceTableMapping, TDeverirHandle hCMTargetTableMapping,
                                     uint8_t afterTarget)
{
  // Takes the same arguments in the same order as the move of a single mapping; only the form's
  // method differs.
  if (const auto form = ImportForm(context, hCMFormService))
    form->MoveTableMappingGroup(hCMSourceTableMapping, hCMTargetTableMapping, afterTarget != 0);
}

void ImportFormMergeTableMapping(TDeverirHandle context, TDeverirHandle hCMFormService,
                                 TDeverirHandle hCMSourceTableMapping, TDeverirHandle hCMTargetTableMapping)
{
  // Source before target again. Swapping them would still compile and would merge the other way
  // round.
  if (const auto form = ImportForm(context, hCMFormService))
    form->MergeTableMapping(hCMSourceTableMapping, hCMTargetTableMapping);
}

void ImportFormExtractTableMapping(TDeverirHandle context, TDeverirHandle hCMFormService,
                                   TDeverirHandle hCMSourceTableMapping)
{
  if (const auto form = ImportForm(context, hCMFormService))
    form->ExtractTableMapping(hCMSourceTableMapping);
}

void ImportFormPasteDataFormatting(TDeverirHandle context, TDeverirHandle hCMFormService,
                                   TDeverirHandle hCMSourceTableMapping, TDeverirHandle hCMTargetTableMapping)
{
  // The formatting is taken from the first mapping and goes to the second, so the order of the
  // handles decides which one is changed.
  if (const auto form = ImportForm(context, hCMFormService))
    form->PasteDataFormatting(hCMSourceTableMapping, hCMTargetTableMapping);
}

TDeverirHandle ImportFormCreateDataFormatting(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              TDeverirHandle hFromExistingFormatting)
{
  const auto form = ImportForm(context, hCMFormService);
  // The answer is the new formatting's handle, or 0 when the form service is refused.
  return form ? form->CreateDataFormatting(hFromExistingFormatting) : 0;
}

void ImportFormDeleteDataFormatting(TDeverirHandle context, TDeverirHandle hCMFormService,
                                    TDeverirHandle hCMDataFormatting)
{
  if (const auto form = ImportForm(context, hCMFormService))
    form->DeleteDataFormatting(hCMDataFormatting);
}

// The pane of the table mapping's source value format.
void ImportFormRefreshTableMappingProperties(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hCMTableMapping)
{
  if (const auto form = ImportForm(context, hCMFormService))
    form->RefreshSourceFormatPane(hCMTableMapping);
}

// The third argument is the working formatting the custom field format dialog edits (the table
// mapping names nothing the pane needs).
void ImportFormRefreshCustomFieldFormatPropertiesForFieldMapping(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hCMTableMapping,
                                                                 TDeverirHandle hCMFieldMapping)
{
  (void)hCMTableMapping;
  // The handle goes to the form as a formatting, despite the parameter's name. Passing a real
  // field mapping here would hand the pane the wrong kind of object.
  if (const auto form = ImportForm(context, hCMFormService))
    form->RefreshCustomFormatPane(hCMFieldMapping);
}

void ImportFormNotifyPropertyChanged(TDeverirHandle context, TDeverirHandle hCMFormService, int32_t importProperty)
{
  // Only the number of the property is passed on, not its value.
  if (const auto form = ImportForm(context, hCMFormService))
    form->PropertyChanged(importProperty);
}

void ImportFormNotifyTableMappingPropertyChanged(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 TDeverirHandle hCMTableMapping, int32_t importProperty)
{
  // The mapping comes before the property, as the form's method expects; the property number alone
  // would not say which table it belongs to.
  if (const auto form = ImportForm(context, hCMFormService))
    form->TableMappingPropertyChanged(hCMTableMapping, importProperty);
}

void ImportFormNotifyFieldPropertyChanged(TDeverirHandle /*context*/, TDeverirHandle /*hCMFormService*/,
                                          int32_t /*importFieldDataFormattingProperty*/)
{
  // Value formatting takes effect when the run reads the values; nothing is kept from before.
}

void ImportFormVerifyIsSupportProperty(TDeverirHandle context, TDeverirHandle hCMFormService, int32_t formProperty)
{
  // The form's flags are set whenever the import type changes; the modes' flags depend on the
  // tables' key fields as well, which the fields' preparation may have changed since.
  const int32_t firstMode = ImportFormProp::IsSupportImportModeAppend;
  // The modes' flags form one unbroken run of numbers, and the end is exclusive: the property at
  // firstMode + ImportModeCount is already outside. A mode added elsewhere in the numbering would
  // be skipped here. The test comes before the lookup, so other properties cost nothing.
  if (formProperty < firstMode || formProperty >= firstMode + ImportFormProp::ImportModeCount)
    return;
  // The property's number is not passed on: any one of the modes sets off the same check.
  if (const auto form = ImportForm(context, hCMFormService))
    form->VerifyModeSupport();
}

uint8_t ImportFormVerifyIsSupportPropertyForSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                   TDeverirHandle hCMImportSource, int32_t formProperty)
{
  const auto form = ImportForm(context, hCMFormService);
  // Answers directly for one source, where the entry above only has the form check its modes and
  // returns nothing.
  return form && form->IsSupported(hCMImportSource, formProperty);
}

uint8_t ImportFormValidateImportConfigurations(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               int32_t importProperty)
{
  const auto form = ImportForm(context, hCMFormService);
  // The property number goes through unchecked. False means either that the validation did not
  // pass or that the handle was refused.
  return form && form->ValidateImport(importProperty);
}

uint8_t ImportFormValidateTableMapping(TDeverirHandle context, TDeverirHandle hCMFormService,
                                       int32_t tableMappingProperty)
{
  const auto form = ImportForm(context, hCMFormService);
  // No mapping is named, only the property, so which mappings are looked at is decided by the
  // form.
  return form && form->ValidateTableMappings(tableMappingProperty);
}

uint8_t ImportFormValidateFieldMapping(TDeverirHandle context, TDeverirHandle hCMFormService,
                                       int32_t fieldMappingProperty)
{
  const auto form = ImportForm(context, hCMFormService);
  return form && form->ValidateFieldMappings(fieldMappingProperty);
}

void ImportFormObtainFormattedDateTimeExample(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              int32_t dateTimeOrder, int32_t dateOrder, const char* dateDelimiter,
                                              uint8_t useYearDelimiter, const char* yearDelimiter,
                                              const char* timeDelimiter, char** example)
{
  // Without a slot there is nowhere to put the text. Otherwise the slot is set to nil before the
  // form is looked up, so a refused handle leaves nil and not whatever the caller had there.
  if (!example)
    return;
  *example = nullptr;
  if (!ImportForm(context, hCMFormService))
    return;
  // The year delimiter is always passed, but SampleDate uses it only when the flag is set.
  const QString date = SampleDate(dateOrder, EntryText(dateDelimiter), useYearDelimiter != 0, EntryText(yearDelimiter));
  // The delimiter goes between the parts only: ":" gives 14:05:09, and a null or empty one gives
  // 140509.
  const QString time = QStringList{u"14"_s, u"05"_s, u"09"_s}.join(EntryText(timeDelimiter));
  // The zone keeps its colon whatever the time delimiter is.
  const QString zone = u"+01:00"_s;
  QStringList parts;
  // The order of the parts is the order in the text, with one space between them. Order 4 with
  // date order 1, "/" and ":" gives "14:05:09 +01:00 31/12/2024".
  switch (dateTimeOrder) {
  case 1:
    parts = {time, date};
    break;
  case 2:
    parts = {date, time, zone};
    break;
  case 3:
    parts = {time, date, zone};
    break;
  case 4:
    parts = {time, zone, date};
    break;
  // Takes 0 and every unknown number: the date, then the time, without a zone.
  default:
    parts = {date, time};
  }
  *example = DuplicateText(parts.join(u' ').toUtf8());
}

uint8_t ImportFormObtainFieldTypeDefaultLengthAndScale(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       int32_t connType, const char* fieldType, int32_t* length,
                                                       int32_t* scale)
{
  // On every path that answers false, length and scale stay as the caller left them, so they must
  // not be read then.
  if (!ImportForm(context, hCMFormService) || !length || !scale)
    return false;
  // TCCConnType: MySQL 1, PostgreSQL 2, SQLite 4, MariaDB 6.
  const bool mySql = connType == 1 || connType == 6;
  // Case and outer spaces do not matter, but the whole name must match: " VARCHAR " is found,
  // "varchar(20)" is not.
  const QString type = EntryText(fieldType).trimmed().toLower();
  // One row per spelling of a type, so a type with two names, such as char and character, needs
  // both rows to carry the same numbers.
  struct TDefault {
    // Must be in lower case, because the asked type is lowered before the comparison.
    const char* Type;
    int32_t Length;
    // 0 for the types that have no decimals; only decimal and numeric carry another value.
    int32_t Scale;
    // Set for the types that get a default only on MySQL and MariaDB; elsewhere the row is passed
    // over.
    bool MySqlOnly;
  };
  // The size must follow the number of rows. Too small a size does not compile, but too large a
  // one would leave rows with a null Type at the end.
  static constexpr std::array<TDefault, 9> defaults{{{"varchar", 255, 0, false},
                                                     {"character varying", 255, 0, false},
                                                     {"char", 1, 0, false},
                                                     {"character", 1, 0, false},
                                                     {"decimal", 10, 2, false},
                                                     {"numeric", 10, 2, false},
                                                     {"varbinary", 255, 0, true},
                                                     {"binary", 1, 0, true},
                                                     {"bit", 1, 0, true}}};
  // No name occurs twice, so the order of the rows does not matter. For "bit", connection type 6
  // gives length 1 and scale 0, while type 2 skips the row and ends with false; "decimal" gives 10
  // and 2 for either.
  for (const TDefault& entry : defaults)
    if (type == QLatin1StringView(entry.Type) && (mySql || !entry.MySqlOnly)) {
      *length = entry.Length;
      *scale = entry.Scale;
      // Both values are set by now, so true promises a complete pair.
      return true;
    }
  // An unlisted type, or an empty one from a null name, has no default.
  return false;
}

} // namespace Engine

/*
 * Implements methods of TCCDeverir, the facade between Qt code and the core library. A typical
 * method turns its Qt arguments into UTF-8 text or library vectors, calls a LibCC entry with the
 * facade's FCCHandle, and copies the answer into Qt types while a local holder still keeps the
 * library's buffer. The methods that return char* hand the library's buffer out instead, and parse
 * results travel in shared objects that give them back to the library. String overloads lean on
 * the byte overloads, and the variant map getters on a lookup that yields 0 for an absent key.
 */
#include "engine/CCDeverir.h"

#include "engine/LibCC.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

// Starts out null, so code that can run before a facade is assigned has to test it, as the AI
// assistant services do.
TCCDeverir* CCDeverir = nullptr;

// Every family reads the facade's own handle.
TCCDeverir::TCCDeverir()
  : TCCDeverirAIAssistantFamily(FCCHandle),
    TCCDeverirChartsFamily(FCCHandle),
    TCCDeverirChartsDashboardsFamily(FCCHandle),
    TCCDeverirChartsDataSourcesFamily(FCCHandle),
    TCCDeverirChartsShelvesFamily(FCCHandle),
    TCCDeverirChartsStructureFamily(FCCHandle),
    TCCDeverirChartsWorkspaceFamily(FCCHandle),
    TCCDeverirCloudFamily(FCCHandle),
    TCCDeverirConnFormsFamily(FCCHandle),
    TCCDeverirConnectionsFamily(FCCHandle),
    TCCDeverirContextFamily(FCCHandle),
    TCCDeverirControlsFamily(FCCHandle),
    TCCDeverirDataEditorFamily(FCCHandle),
    TCCDeverirDatasetsFamily(FCCHandle),
    TCCDeverirImportFamily(FCCHandle),
    TCCDeverirNamingFamily(FCCHandle),
    TCCDeverirNotificationsFamily(FCCHandle),
    TCCDeverirObjectsFamily(FCCHandle),
    TCCDeverirPipelinesFamily(FCCHandle),
    TCCDeverirProfilingFamily(FCCHandle),
    TCCDeverirTableViewFamily(FCCHandle),
    TCCDeverirVirtualGroupsFamily(FCCHandle)
{
}

namespace {
// The program's arguments as the platform parsed them, its path left out.
QStringList ArgumentsAfterProgramName() { return QCoreApplication::arguments().mid(1); }

// Characters 1 to 32 and the double quote call for quoting. NUL is outside that range, and an
// empty argument has no character to match, so it gives false.
bool NeedsQuotes(const QString& argument)
{
  return std::any_of(argument.cbegin(), argument.cend(),
                     [](QChar c) { return (c.unicode() >= 1 && c.unicode() <= 32) || c == u'"'; });
}

// Inner quotes are doubled before the outer pair is added, so a"b becomes "a""b". The argument is
// taken by value because replace() changes it in place.
QString Quoted(QString argument) { return u'"' + argument.replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// The command manager's form of a command line (see the header).
QString ArgumentText(const QStringList& arguments)
{
  // A single empty argument is written as a pair of quotes; otherwise it would join to the same
  // empty text as a list with no arguments.
  if (arguments.size() == 1 && arguments.first().isEmpty())
    return QStringLiteral("\"\"");
  QStringList parts;
  for (const QString& argument : arguments)
    parts.append(NeedsQuotes(argument) ? Quoted(argument) : argument);
  // For example, the arguments run and my file come out as run "my file".
  return parts.join(u' ');
}

// A null list stands for the program's own arguments, whereas an empty list is taken as given and
// yields an empty text.
TCCTextArg CommandText(const QStringList* argsList)
{
  return TCCTextArg(ArgumentText(argsList ? *argsList : ArgumentsAfterProgramName()));
}

// The items of a handle vector that carries 32-bit values.
void PourValues(TDeverirHandle vector, QList<int32_t>& list)
{
  // The numbers arrive as handle-sized items, so they are poured into a handle list first and then
  // narrowed one by one. They are appended: what the caller's list already holds stays.
  QList<TDeverirHandle> items;
  PourPtrVector(vector, items);
  for (TDeverirHandle item : items)
    list.append(static_cast<int32_t>(item));
}

} // namespace

TDeverirHandle TCCDeverir::getContext() { return LibCC::getContext(FCCHandle); }

// Context set-up, paths and object texts.

bool TCCDeverir::setupContext(bool isBackgroundCommand, bool isFirstInstance)
{
  // A named local keeps the vector alive until the library has returned from the call.
  const TCCStrVector arguments = TCCStrVector::Of(ArgumentsAfterProgramName());
  return LibCC::setupContext(FCCHandle, isBackgroundCommand, isFirstInstance, arguments.Handle()) != 0;
}

QString TCCDeverir::obtainDDLWithErrorMessage(TDeverirHandle hCMBase, QString& errMsg)
{
  // One call fills both texts. The error text is assigned whatever the outcome, so nothing the
  // caller had in errMsg before survives.
  TCCTextResult ddl;
  TCCTextResult error;
  LibCC::obtainDDLWithErrorMessage(FCCHandle, hCMBase, ddl.Out(), error.Out());
  errMsg = error.Text();
  return ddl.Text();
}

QString TCCDeverir::obtainDDLOfNamedObject(TDeverirHandle hHolder, const QString& schemaName,
                                           const QString& objectName, bool isView, QString& errMsg)
{
  TCCTextResult ddl;
  TCCTextResult error;
  // The toUtf8() temporaries live until the end of this statement, so the name pointers are valid
  // during the call and no longer.
  LibCC::obtainDDLOfNamedObject(FCCHandle, hHolder, schemaName.toUtf8().constData(), objectName.toUtf8().constData(),
                                isView, ddl.Out(), error.Out());
  errMsg = error.Text();
  return ddl.Text();
}

TDeverirHandle TCCDeverir::obtainUsing(TDeverirHandle hCMBase, const void* dependencyParams)
{
  return LibCC::obtainUsing(FCCHandle, hCMBase, dependencyParams);
}

TDeverirHandle TCCDeverir::obtainUsedBy(TDeverirHandle hCMBase, const void* dependencyParams)
{
  return LibCC::obtainUsedBy(FCCHandle, hCMBase, dependencyParams);
}

// The library may put a text of its own in place of ours; only that one is its to release.
bool TCCDeverir::needToRedirectURI(QString& URI)
{
  const TCCTextArg own(URI);
  // The entry takes a char** that it may overwrite, which is why the const is cast away. The
  // pointer starts at our own buffer, so comparing the two after the call shows whether the
  // library replaced it.
  char* text = const_cast<char*>(static_cast<const char*>(own));
  const bool redirect = LibCC::needToRedirectURI(FCCHandle, &text) != 0;
  if (text != static_cast<const char*>(own)) {
    // Storing the foreign pointer through Out() makes this holder responsible for it, and URI gets
    // a copy. Our own buffer must not take this path, as it belongs to the TCCTextArg.
    TCCTextResult replaced;
    *replaced.Out() = text;
    URI = replaced.Text();
  }
  // Independent of the replacement above: URI can have changed even when this is false.
  return redirect;
}

// Command manager.

bool TCCDeverir::commandManagerIsValidCommand(const QStringList* argsList)
{
  // The command manager methods here differ only in the entry they call. The text made by
  // CommandText is a temporary that lasts until the call has returned, and a null argsList asks
  // about the program's own command line.
  return LibCC::commandManagerIsValidCommand(FCCHandle, CommandText(argsList)) != 0;
}

bool TCCDeverir::commandManagerShouldRunJobInBackground(const QStringList* argsList)
{
  return LibCC::commandManagerShouldRunJobInBackground(FCCHandle, CommandText(argsList)) != 0;
}

bool TCCDeverir::commandManagerShouldRunJobInSetupContext(const QStringList* argsList)
{
  return LibCC::commandManagerShouldRunJobInSetupContext(FCCHandle, CommandText(argsList)) != 0;
}

bool TCCDeverir::commandManagerShouldRunJobWithNewInstance(const QStringList* argsList)
{
  return LibCC::commandManagerShouldRunJobWithNewInstance(FCCHandle, CommandText(argsList)) != 0;
}

bool TCCDeverir::commandManagerExecuteCommand(const QStringList* argsList)
{
  return LibCC::commandManagerExecuteCommand(FCCHandle, CommandText(argsList)) != 0;
}

// Recent workspace files and object URIs.

QList<TDeverirHandle> TCCDeverir::obtainRecentChartsWorkspaces()
{
  // The library fills the vector through Out(), and the handles are copied out before it goes out
  // of scope. Nil entries are skipped, so the list can be shorter than the vector.
  TCCPtrVector workspaces;
  LibCC::obtainRecentChartsWorkspaces(FCCHandle, workspaces.Out());
  QList<TDeverirHandle> list;
  PourPtrVector(workspaces.Handle(), list, TCCNilHandle::Skip);
  return list;
}

QString TCCDeverir::generateURI(TDeverirHandle Info, const QString& ForAction, bool ShowHostInfo, bool ShowPassword,
                                const QString& Scheme)
{
  TCCTextResult uri;
  LibCC::generateURI(FCCHandle, Info, TCCTextArg(ForAction), ShowHostInfo, ShowPassword, TCCTextArg(Scheme), uri.Out());
  return uri.Text();
}

bool TCCDeverir::handleURIForFeatures(const QString& URI, const QStringList& Features, void* UserInfo)
{
  const TCCStrVector features = TCCStrVector::Of(Features);
  return LibCC::handleURIForFeatures(FCCHandle, TCCTextArg(URI), features.Handle(), UserInfo) != 0;
}

bool TCCDeverir::handleURI(const QString& URI, void* FilterFunc, const QString& ErrorCode, const QString& ErrorMessage,
                           void* UserInfo)
{
  return LibCC::handleURI(FCCHandle, TCCTextArg(URI), FilterFunc, TCCTextArg(ErrorCode), TCCTextArg(ErrorMessage),
                          UserInfo) != 0;
}

void TCCDeverir::setHandleURIUIAction(void* uiActionCallback)
{
  LibCC::setHandleURIUIAction(FCCHandle, uiActionCallback);
}

void TCCDeverir::obtainURIServerDisplayProperties(TDeverirHandle selectedServerRef, TDeverirHandle uriServerRef,
                                                  void* icmProvideURIInfo, QStringList& outKeys,
                                                  QStringList& outSelectedServerValues, QStringList& outURIServerValues)
{
  // These vectors are created here and passed by handle for the library to fill, unlike the calls
  // that receive a vector through Out().
  const TCCStrVector keys = TCCStrVector::Create(), selected = TCCStrVector::Create(), uri = TCCStrVector::Create();
  LibCC::obtainURIServerDisplayProperties(FCCHandle, selectedServerRef, uriServerRef, icmProvideURIInfo, keys.Handle(),
                                          selected.Handle(), uri.Handle());
  QStringList keyTexts, selectedTexts, uriTexts;
  // Nil items are kept as empty strings. Skipping them would shift later items and pair a key with
  // the value of another row.
  PourStrVector(keys.Handle(), keyTexts, TCCNilText::Empty);
  PourStrVector(selected.Handle(), selectedTexts, TCCNilText::Empty);
  PourStrVector(uri.Handle(), uriTexts, TCCNilText::Empty);
  // The keys decide the number of rows. value(i) gives an empty string past the end of a shorter
  // list, so with three keys and two selected values the third row still gets an entry in each
  // output. Rows are appended to what the outputs already hold.
  for (qsizetype i = 0; i < keyTexts.size(); ++i) {
    outKeys.append(keyTexts.at(i));
    outSelectedServerValues.append(selectedTexts.value(i));
    outURIServerValues.append(uriTexts.value(i));
  }
}

// Automation form.

bool TCCDeverir::automationFormPrepareBatchJobBeforeStart(TDeverirHandle hCMFormService,
                                                          QList<TDeverirHandle>& notificationSubjects)
{
  TCCPtrVector subjects;
  const bool prepared = LibCC::automationFormPrepareBatchJobBeforeStart(FCCHandle, hCMFormService, subjects.Out()) != 0;
  // The subjects are copied before the outcome is returned and regardless of it, so the caller can
  // receive entries together with false.
  PourPtrVector(subjects.Handle(), notificationSubjects, TCCNilHandle::Skip);
  return prepared;
}

void TCCDeverir::automationFormObtainAvailableJobs(int32_t value1, int32_t value2, int32_t value3,
                                                   QList<TDeverirHandle>& list)
{
  TCCPtrVector jobs;
  LibCC::automationFormObtainAvailableJobs(FCCHandle, value1, value2, value3, jobs.Out());
  PourPtrVector(jobs.Handle(), list, TCCNilHandle::Skip);
}

void TCCDeverir::automationFormObtainAvailableJobTypes(TDeverirHandle hCMFormService,
                                                       QList<TCMJobType>& availableJobTypes)
{
  // Job types are numbers carried in a handle vector, hence PourValues rather than a list of
  // handles. Earlier entries of availableJobTypes stay in place.
  TCCPtrVector jobTypes;
  LibCC::automationFormObtainAvailableJobTypes(FCCHandle, hCMFormService, jobTypes.Out());
  PourValues(jobTypes.Handle(), availableJobTypes);
}

void TCCDeverir::automationFormObtainAvailableConnTypes(int32_t value1, int32_t value2, QList<int32_t>& list)
{
  TCCPtrVector connTypes;
  LibCC::automationFormObtainAvailableConnTypes(FCCHandle, value1, value2, connTypes.Out());
  PourValues(connTypes.Handle(), list);
}

void TCCDeverir::automationFormGetJobExtraParamsKeys(TDeverirHandle hCMFormService, TDeverirHandle jobInfo,
                                                     QStringList& keys)
{
  // The list is emptied first, so it ends up with the names for this job alone; the job type and
  // connection type calls above append instead.
  keys.clear();
  TCCStrVector names;
  LibCC::automationFormGetJobExtraParamsKeys(FCCHandle, hCMFormService, jobInfo, names.Out());
  PourStrVector(names.Handle(), keys, TCCNilText::Skip);
}

// Options and access brackets.

bool TCCDeverir::loggingExportLogs(const QString& targetPath)
{
  return LibCC::loggingExportLogs(FCCHandle, targetPath.toUtf8().constData()) != 0;
}

void TCCDeverir::obtainObjectInfo(TDeverirHandle hCMBase, QStringList& objectDisplayName, QList<int32_t>& objectIndex,
                                  QList<int32_t>& subObjectidentifer, QList<int32_t>& objectVarType)
{
  // Four vectors describe the same entries side by side: item i of each belongs to the same
  // object.
  const TCCStrVector names = TCCStrVector::Create();
  const TCCIntVector indexes = TCCIntVector::Create();
  const TCCIntVector subObjects = TCCIntVector::Create();
  const TCCIntVector varTypes = TCCIntVector::Create();
  LibCC::obtainObjectInfo(FCCHandle, hCMBase, names.Handle(), indexes.Handle(), subObjects.Handle(), varTypes.Handle());
  // The names decide the number of entries; the three number lists run beside them.
  const int64_t count = LibCC::strVectorCount(names.Handle());
  for (int64_t i = 0; i < count; ++i) {
    // fromUtf8 turns a null item into a null QString, so an entry without a name still takes its
    // row and the four outputs stay aligned.
    objectDisplayName.append(QString::fromUtf8(LibCC::strVectorItem(names.Handle(), i)));
    objectIndex.append(LibCC::intVectorItem(indexes.Handle(), i));
    subObjectidentifer.append(LibCC::intVectorItem(subObjects.Handle(), i));
    objectVarType.append(LibCC::intVectorItem(varTypes.Handle(), i));
  }
}

// toUtf8() selects the overload that works on bytes; its result is read back as UTF-8.
QString TCCDeverir::encryptStr(const QString& plainStr) { return QString::fromUtf8(encryptStr(plainStr.toUtf8())); }

// JSON.

QString TCCDeverir::jsonBeautify(const QString& jsonStr)
{
  // The success flag is dropped here. A caller that must tell a failure from an empty result needs
  // the overload with the output argument.
  QString beautified;
  jsonBeautify(jsonStr, beautified);
  return beautified;
}

QString TCCDeverir::jsonBeautify(const char* data, int64_t dataLength)
{
  QString beautified;
  jsonBeautify(data, dataLength, beautified);
  return beautified;
}

bool TCCDeverir::jsonBeautify(const QString& jsonStr, QString& beautifiedStr)
{
  // The length must be that of the encoded bytes, so it is asked of the argument holder and not of
  // jsonStr: "é" is one QChar but two bytes in UTF-8. The named local also keeps the bytes alive
  // for the nested call.
  const TCCTextArg json(jsonStr);
  return jsonBeautify(json, json.Length(), beautifiedStr);
}

bool TCCDeverir::jsonBeautify(const char* data, int64_t dataLength, QString& beautifiedStr)
{
  // Cleared first, so that a call which returns no text leaves an empty string and not the
  // caller's old one.
  beautifiedStr.clear();
  TCCTextResult beautified;
  const bool result = LibCC::jsonBeautify(FCCHandle, data, dataLength, beautified.Out()) != 0;
  // What counts is whether a text came back, not the status, so beautifiedStr can be filled even
  // though the method returns false.
  if (beautified.Returned())
    beautifiedStr = beautified.Text();
  return result;
}

// Escaping and identifiers: each string form is its byte form over UTF-8.

namespace {
// Calls an entry of the (context, text, length, ..., out) shape and hands its bytes back.
template <class Entry, class... Args>
QByteArray TextFormBytes(Entry entry, TDeverirHandle context, const QByteArray& text, Args... args)
{
  // The input goes in with its size, so a NUL inside it does not end it, and an empty array still
  // makes the call with length 0. The extra arguments are placed between the length and the output
  // pointer, so their order must match the entry's.
  TCCTextResult result;
  entry(context, text.constData(), int64_t(text.size()), args..., result.Out());
  return result.Bytes();
}

} // namespace

QByteArray TCCDeverir::escapeStr(const QByteArray& str, int32_t connType)
{
  return TextFormBytes(LibCC::escapeStr, FCCHandle, str, connType);
}

QString TCCDeverir::escapeStr(const QString& str, int32_t connType)
{
  // The QByteArray from toUtf8() selects the byte overload; passing the QString itself would call
  // this method again without end. The other string forms below work the same way.
  return QString::fromUtf8(escapeStr(str.toUtf8(), connType));
}

QByteArray TCCDeverir::unescapeStr(const QByteArray& str, int32_t connType)
{
  return TextFormBytes(LibCC::unescapeStr, FCCHandle, str, connType);
}

QString TCCDeverir::unescapeStr(const QString& str, int32_t connType)
{
  // Unescaped bytes that are not valid UTF-8 become replacement characters in this form; the byte
  // form returns them as they are.
  return QString::fromUtf8(unescapeStr(str.toUtf8(), connType));
}

QByteArray TCCDeverir::escapeBytea(const QByteArray& str, void* connSession, int32_t connType)
{
  // The session pointer goes before the connection type here, as the entry expects them in that
  // order after the length.
  return TextFormBytes(LibCC::escapeBytea, FCCHandle, str, connSession, connType);
}

QString TCCDeverir::escapeBytea(const QString& str, void* connSession, int32_t connType)
{
  // Binary data belongs in the byte form: a character such as U+00FF would become the two bytes C3
  // BF before it is escaped.
  return QString::fromUtf8(escapeBytea(str.toUtf8(), connSession, connType));
}

QByteArray TCCDeverir::formatIdentifier(const QByteArray& identifier, int32_t connType, int32_t serverVersion)
{
  return TextFormBytes(LibCC::formatIdentifier, FCCHandle, identifier, connType, serverVersion);
}

QString TCCDeverir::formatIdentifier(const QString& identifier, int32_t connType, int32_t serverVersion)
{
  return QString::fromUtf8(formatIdentifier(identifier.toUtf8(), connType, serverVersion));
}

QByteArray TCCDeverir::smartFormatIdentifier(const QByteArray& identifier, int32_t connType, int32_t serverVersion)
{
  return TextFormBytes(LibCC::smartFormatIdentifier, FCCHandle, identifier, connType, serverVersion);
}

QString TCCDeverir::smartFormatIdentifier(const QString& identifier, int32_t connType, int32_t serverVersion)
{
  return QString::fromUtf8(smartFormatIdentifier(identifier.toUtf8(), connType, serverVersion));
}

QByteArray TCCDeverir::unformatIdentifier(const QByteArray& identifier, int32_t connType, int32_t serverVersion)
{
  return TextFormBytes(LibCC::unformatIdentifier, FCCHandle, identifier, connType, serverVersion);
}

QString TCCDeverir::unformatIdentifier(const QString& identifier, int32_t connType, int32_t serverVersion)
{
  return QString::fromUtf8(unformatIdentifier(identifier.toUtf8(), connType, serverVersion));
}

QByteArray TCCDeverir::smartFormatIdentifierWithHolder(const QByteArray& identifier, TDeverirHandle hCMHolder)
{
  // The holder's handle takes the place of the connection type and server version that the other
  // identifier calls pass.
  return TextFormBytes(LibCC::smartFormatIdentifierWithHolder, FCCHandle, identifier, hCMHolder);
}

QString TCCDeverir::smartFormatIdentifierWithHolder(const QString& identifier, TDeverirHandle hCMHolder)
{
  return QString::fromUtf8(smartFormatIdentifierWithHolder(identifier.toUtf8(), hCMHolder));
}

// Variant values, maps and lists.

namespace {
// The bytes of a string value exactly as long as the entry reports, released at once.
QByteArray VariantBytes(TDeverirHandle context, TDeverirHandle vRef)
{
  char* text = nullptr;
  // The length comes from the entry and not from a search for a NUL, so a value of "a\0b" with
  // length 3 keeps all three bytes.
  const int32_t length = LibCC::variantAsString(context, vRef, &text);
  // The length test matters because QByteArray given a negative size measures the text up to its
  // first NUL. The constructor makes a deep copy, which is what allows the release on the next
  // line.
  QByteArray bytes = text && length > 0 ? QByteArray(text, length) : QByteArray();
  LibCC::freeString(text);
  return bytes;
}

} // namespace

TDeverirHandle TCCDeverir::variantCreateAnsiString(const QByteArray& value)
{
  // No length is passed along, so the value has to be text without NUL bytes inside.
  return LibCC::variantCreateString(FCCHandle, value.constData());
}

QString TCCDeverir::variantAsString(TDeverirHandle vRef)
{
  TCCTextResult text;
  // The call has to finish before the text is read: it fills the holder, and the length it returns
  // tells Text how much to take.
  const int32_t length = LibCC::variantAsString(FCCHandle, vRef, text.Out());
  return text.Text(length);
}

QByteArray TCCDeverir::variantAsAnsiString(TDeverirHandle vRef) { return VariantBytes(FCCHandle, vRef); }

QString TCCDeverir::variantMapGetString(TDeverirHandle map, const QString& key)
{
  // A lookup that finds nothing gives handle 0, which becomes a default value here and in the
  // getters below. Callers cannot tell the two cases apart: variantMapGetInt returns 0 for an
  // absent key and for a stored 0 alike.
  const TDeverirHandle value = variantMapGet(map, key);
  return value ? variantAsString(value) : QString();
}

int32_t TCCDeverir::variantMapGetInt(TDeverirHandle map, const QString& key)
{
  const TDeverirHandle value = variantMapGet(map, key);
  return value ? variantAsInt(value) : 0;
}

int64_t TCCDeverir::variantMapGetInt64(TDeverirHandle map, const QString& key)
{
  const TDeverirHandle value = variantMapGet(map, key);
  return value ? variantAsInt64(value) : 0;
}

bool TCCDeverir::variantMapGetBool(TDeverirHandle map, const QString& key)
{
  const TDeverirHandle value = variantMapGet(map, key);
  return value ? variantAsBool(value) : false;
}

double TCCDeverir::variantMapGetDouble(TDeverirHandle map, const QString& key)
{
  const TDeverirHandle value = variantMapGet(map, key);
  return value ? variantAsDouble(value) : 0.0;
}

void* TCCDeverir::variantMapGetWeakPointer(TDeverirHandle map, const QString& key)
{
  const TDeverirHandle value = variantMapGet(map, key);
  return value ? variantAsWeakPointer(value) : nullptr;
}

TDeverirHandle TCCDeverir::variantMapGetMap(TDeverirHandle map, const QString& key)
{
  // Yields 0 for an absent key, so a caller can test the handle before reading from the nested
  // map.
  const TDeverirHandle value = variantMapGet(map, key);
  return value ? variantAsMap(value) : 0;
}

TDeverirHandle TCCDeverir::variantMapGetList(TDeverirHandle map, const QString& key)
{
  const TDeverirHandle value = variantMapGet(map, key);
  return value ? variantAsList(value) : 0;
}

TDeverirHandle TCCDeverir::variantListGetMap(TDeverirHandle list, int64_t index)
{
  // The index is handed on as it is; a lookup that gives 0 becomes 0 here instead of being read as
  // a map.
  const TDeverirHandle value = variantListGet(list, index);
  return value ? variantAsMap(value) : 0;
}

void TCCDeverir::variantMapSetString(TDeverirHandle map, const QString& key, const QString& value)
{
  // The key is looked up first: an existing entry gets the new value through its own handle, and
  // variantMapSet is used only to add an absent key.
  const TDeverirHandle existing = variantMapGet(map, key);
  if (existing)
    variantSetValue(existing, variantCreateString(value));
  else
    variantMapSet(map, key, variantCreateString(value));
}

// Adds an absent key like the string setter does, rather than dropping the value unseen.
void TCCDeverir::variantMapSetInt64(TDeverirHandle map, const QString& key, int64_t value)
{
  const TDeverirHandle existing = variantMapGet(map, key);
  if (existing)
    variantSetValue(existing, variantCreateInt64(value));
  else
    variantMapSet(map, key, variantCreateInt64(value));
}

// Lists of choices.

bool TCCDeverir::obtainMiscList(TDeverirHandle hCMBase, TCMMiscInfo miscEnum, const void* miscParams, bool refresh,
                                bool muteError, TStringItems* optionsStrings)
{
  // Without a list to fill, the library is not asked at all; the test also has to precede clear(),
  // which dereferences the pointer.
  if (!optionsStrings)
    return false;
  optionsStrings->clear();
  // AddItemToStrings is handed over together with optionsStrings and adds the choices during the
  // call. The list therefore has to be emptied before it, and on false it may already hold some
  // items.
  return LibCC::obtainMiscList(FCCHandle, hCMBase, miscEnum, miscParams, refresh, muteError, optionsStrings,
                               AddItemToStrings) != 0;
}

bool TCCDeverir::obtainMiscListForEnumGroup(TDeverirHandle hCMBase, TCMMiscInfoGroup miscEnumGroup,
                                            const void* miscParams, bool refresh, bool muteError,
                                            TStringItems* optionsStrings)
{
  if (!optionsStrings)
    return false;
  // As in obtainMiscList, emptying must come before the call, because the callback fills the list
  // while the call runs.
  optionsStrings->clear();
  return LibCC::obtainMiscListForEnumGroup(FCCHandle, hCMBase, miscEnumGroup, miscParams, refresh, muteError,
                                           optionsStrings, AddItemToStrings) != 0;
}

// Form services.

// Preparing and fetching the designed object.

void TCCDeverir::designFormRecoverableSetRecoveryInfo(TDeverirHandle hFormService, void* handle, int64_t formID,
                                                      void* autoSaveCallback, void* recoverCallback, void* Jump)
{
  // The callbacks travel as void pointers, so the compiler cannot check their signatures: whoever
  // passes them must match what the library calls.
  LibCC::designFormRecoverableSetRecoveryInfo(FCCHandle, hFormService, handle, formID, autoSaveCallback,
                                              recoverCallback, Jump);
}

void TCCDeverir::designFormRecoverableSetRecoveryInfoWithKey(TDeverirHandle hFormService, void* handle, int64_t formID,
                                                             void* autoSaveCallback, void* recoverCallback, void* Jump)
{
  LibCC::designFormRecoverableSetRecoveryInfoWithKey(FCCHandle, hFormService, handle, formID, autoSaveCallback,
                                                     recoverCallback, Jump);
}

void TCCDeverir::designFormRecoverableSetIsFormModifiedCallback(TDeverirHandle hFormService, void* handle,
                                                                int64_t formID, void* callback)
{
  LibCC::designFormRecoverableSetIsFormModifiedCallback(FCCHandle, hFormService, handle, formID, callback);
}

// Property sets.

TCCSet TCCDeverir::designFormObtainProperties_General(TDeverirHandle hFormService, int32_t value)
{
  TCCTextResult text;
  LibCC::designFormObtainProperties_General(FCCHandle, hFormService, value, text.Out());
  // The library answers with the property names as one comma-separated text, which is parsed into
  // a set here.
  return CommaTextToSet(text.Text());
}

TCCSet TCCDeverir::designFormObtainProperties_ObjectRelated(TDeverirHandle hFormService, TDeverirHandle hDirtyObject)
{
  TCCTextResult text;
  LibCC::designFormObtainProperties_ObjectRelated(FCCHandle, hFormService, hDirtyObject, text.Out());
  return CommaTextToSet(text.Text());
}

TCCSet TCCDeverir::designFormObtainJSONSchemaPropertySupport(TDeverirHandle handle, bool value)
{
  TCCTextResult text;
  LibCC::designFormObtainJSONSchemaPropertySupport(FCCHandle, handle, value, text.Out());
  // Asks for the items as they stand, where the two methods above leave the parsing at its
  // default, so the same text need not give the same set.
  return CommaTextToSet(text.Text(), TCCSetItems::AsTheyStand);
}

// Saving and the designer's questions.

// Texts built from properties.

void TCCDeverir::designFormSetConcatedPropertiesString(TDeverirHandle hCMBase, const QString& inputStr, int32_t prop,
                                                       int32_t version)
{
  // This entry and its counterpart below take the object's handle first and no FCCHandle, unlike
  // the calls around them.
  LibCC::designFormSetConcatedPropertiesString(hCMBase, TCCTextArg(inputStr), prop, version);
}

QString TCCDeverir::designFormObtainConcatedPropertiesString(TDeverirHandle hCMBase, int32_t prop, int32_t version)
{
  TCCTextResult text;
  LibCC::designFormObtainConcatedPropertiesString(hCMBase, prop, version, text.Out());
  return text.Text();
}

char* TCCDeverir::designFormObtainQueryScript(TDeverirHandle hCMBase, int32_t prop, bool explain)
{
  // Starts as null, so a call that sets nothing returns null. The buffer is neither copied nor
  // released here, which leaves the release to the caller; the same holds for the other methods
  // below that return char*.
  char* script = nullptr;
  LibCC::designFormObtainQueryScript(FCCHandle, hCMBase, prop, explain, &script);
  return script;
}

char* TCCDeverir::designFormGuessStageExpression(const char* stageOperator, int32_t connType, int32_t version)
{
  char* expression = nullptr;
  LibCC::designFormGuessStageExpression(FCCHandle, stageOperator, connType, version, &expression);
  return expression;
}

char* TCCDeverir::designFormObtainExecFunctionScript(TDeverirHandle hCMBase, const QString& script)
{
  char* result = nullptr;
  LibCC::designFormObtainExecFunctionScript(FCCHandle, hCMBase, TCCTextArg(script), &result);
  return result;
}

char* TCCDeverir::designFormObtainClipboardText(TDeverirHandle hCMFormService, const QList<TDeverirHandle>& objectList)
{
  // The vector has to outlive the call that reads the handles; the text it produces is a separate
  // buffer that goes to the caller.
  const TCCPtrVector objects = TCCPtrVector::Of(objectList);
  char* text = nullptr;
  LibCC::designFormObtainClipboardText(FCCHandle, hCMFormService, objects.Handle(), &text);
  return text;
}

void TCCDeverir::designFormObtainMiscList(TDeverirHandle hCMFormService, TCMMiscInfo miscEnum, bool refresh,
                                          const void* miscParams, TStringItems& optionsStrings)
{
  // Here the choices come back as a single text that is split afterwards, not item by item through
  // a callback. Note the argument order as well: refresh stands before miscParams, the reverse of
  // obtainMiscList.
  TCCTextResult text;
  LibCC::designFormObtainMiscList(FCCHandle, hCMFormService, miscEnum, refresh, miscParams, text.Out());
  MiscListTextToStrings(text.Text(), optionsStrings);
}

// Profiles and actions.

TDeverirHandle TCCDeverir::beginSplitter(TCCConnType connType, const char* sql, int64_t length)
{
  // The returned handle is what getSQLInPosition expects. The SQL goes in by pointer and length,
  // without a copy on this side.
  return LibCC::beginSplitter(FCCHandle, connType, sql, length);
}

void TCCDeverir::getSQLInPosition(TDeverirHandle splitterRef, int64_t position, int64_t& startPosition, int64_t& length)
{
  // The library writes straight into the caller's variables. No defaults are set here, so a caller
  // that needs known values in case nothing is written sets them beforehand.
  LibCC::getSQLInPosition(FCCHandle, splitterRef, position, &startPosition, &length);
}

int32_t TCCDeverir::idCacheObtainIdentifiers(TDeverirHandle hCMHolder, const QByteArray& parentName,
                                             const QByteArray& grandParentName, const QByteArray& greatGrandParentName,
                                             int32_t typeFlags, TIdentifierCallback onDataCallback,
                                             void* userCallbackInfo)
{
  // constData() is not null even for an empty array, so an empty name reaches the library as an
  // empty string.
  return LibCC::idCacheObtainIdentifiers(FCCHandle, hCMHolder, parentName.constData(), grandParentName.constData(),
                                         greatGrandParentName.constData(), typeFlags, onDataCallback, userCallbackInfo);
}

int32_t TCCDeverir::idCacheObtainIdentifiers(TDeverirHandle hCMHolder, int32_t typeFlags,
                                             TIdentifierCallback onDataCallback, void* userCallbackInfo)
{
  // Passes null for the three names, which the overload above cannot do, since it turns an empty
  // name into an empty string.
  return LibCC::idCacheObtainIdentifiers(FCCHandle, hCMHolder, nullptr, nullptr, nullptr, typeFlags, onDataCallback,
                                         userCallbackInfo);
}

ISharedObject<const TParseResultView*> TCCDeverir::qp2ParseQuery(TDeverirHandle qp2Handle, const char* sql,
                                                                 int64_t length, TDeverirHandle currentTargetRef,
                                                                 int64_t incrParsePos,
                                                                 const ISharedObject<const TParseResultView*>& previous)
{
  // Only borrowed: the caller's reference to previous keeps the old result alive while the library
  // works from it. Without a previous result the library gets null.
  const TParseResultView* raw = previous ? previous->GetRawObjectWithCaution() : nullptr;
  const TParseResultView* result =
    LibCC::qp2ParseQuery(FCCHandle, qp2Handle, sql, length, currentTargetRef, incrParsePos, raw);
  // The library can answer with the very result it was given. Wrapping that again would create a
  // second owner and delete it twice, so the existing shared object is returned. Null for both
  // also ends here and returns the empty previous.
  if (result == raw)
    return previous;
  // A new result gets one shared owner, whose deleter passes it back to the library. The deleter
  // captures this, so the facade must outlive every shared result it has handed out.
  return TSharedObject<const TParseResultView*>::CreateAsInterface(
    result, [this](const TParseResultView* released) { qp2ParseResultDelete(released); });
}

void TCCDeverir::qp2ParseResultDelete(const TParseResultView* result)
{
  // Runs as the deleter of the shared results from qp2ParseQuery, so it must not be called by hand
  // on a result that such an object still owns.
  LibCC::qp2ParseResultDelete(FCCHandle, result);
}

const TCompletionSuggestionList* TCCDeverir::qp2AutoCompleteSuggestionList(TDeverirHandle qp2Handle, const char* query,
                                                                           int64_t queryLength, int64_t caretPos,
                                                                           TDeverirHandle currentTargetRef,
                                                                           const TParseResultView* parseResult,
                                                                           bool needsFetch)
{
  // The list is returned as a plain pointer, with no shared owner as in qp2ParseQuery. parseResult
  // is a raw pointer too, so the shared object behind it has to be held until the call returns.
  return LibCC::qp2AutoCompleteSuggestionList(FCCHandle, qp2Handle, query, queryLength, caretPos, currentTargetRef,
                                              parseResult, needsFetch);
}

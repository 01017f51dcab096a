#include "engine/CCDeverir.h"

#include "engine/LibCC.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

TCCDeverir* CCDeverir = nullptr;

namespace {

// The program's arguments as the platform parsed them, its path left out.
QStringList ProgramArguments()
{
  return QCoreApplication::arguments().mid(1);
}

bool NeedsQuotes(const QString& argument)
{
  return std::any_of(argument.cbegin(), argument.cend(),
                     [](QChar c) { return (c.unicode() >= 1 && c.unicode() <= 32) || c == u'"'; });
}

QString Quoted(QString argument)
{
  return u'"' + argument.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The command manager's form of a command line (see the header).
QString ArgumentText(const QStringList& arguments)
{
  if (arguments.size() == 1 && arguments.first().isEmpty())
    return QStringLiteral("\"\"");
  QStringList parts;
  for (const QString& argument : arguments)
    parts.append(NeedsQuotes(argument) ? Quoted(argument) : argument);
  return parts.join(u' ');
}

TCCTextArg CommandText(const QStringList* argsList)
{
  return TCCTextArg(ArgumentText(argsList ? *argsList : ProgramArguments()));
}

// The non-nil handles of a vector the entry handed out.
void PourHandles(TDeverirHandle vector, QList<TDeverirHandle>& list)
{
  QList<TDeverirHandle> items;
  PourPtrVector(vector, items);
  std::copy_if(items.cbegin(), items.cend(), std::back_inserter(list), [](TDeverirHandle item) { return item != 0; });
}

// The items of a handle vector that carries 32-bit values.
void PourValues(TDeverirHandle vector, QList<int32_t>& list)
{
  QList<TDeverirHandle> items;
  PourPtrVector(vector, items);
  for (TDeverirHandle item : items)
    list.append(static_cast<int32_t>(item));
}

} // namespace

TDeverirHandle TCCDeverir::getContext()
{
  return LibCC::getContext(FCCHandle);
}

// Context set-up, paths and object texts.

bool TCCDeverir::setupContext(bool isBackgroundCommand, bool isFirstInstance)
{
  const TCCStrVector arguments = TCCStrVector::Of(ProgramArguments());
  return LibCC::setupContext(FCCHandle, isBackgroundCommand, isFirstInstance, arguments.Handle()) != 0;
}

void TCCDeverir::fetchContext(bool isBackgroundCommand)
{
  LibCC::fetchContext(FCCHandle, isBackgroundCommand);
}

void TCCDeverir::openStartupForms()
{
  LibCC::openStartupForms(FCCHandle);
}

void TCCDeverir::openAutoConnections()
{
  LibCC::openAutoConnections(FCCHandle);
}

TDeverirHandle TCCDeverir::getDeverirContext()
{
  return LibCC::getDeverirContext(FCCHandle);
}

QString TCCDeverir::obtainFilePath(TDeverirHandle hCMHolder)
{
  TCCTextResult path;
  LibCC::obtainFilePath(FCCHandle, hCMHolder, path.Out());
  return path.Text();
}

QString TCCDeverir::obtainRegKey(TDeverirHandle hCMBase)
{
  TCCTextResult key;
  LibCC::obtainRegKey(FCCHandle, hCMBase, key.Out());
  return key.Text();
}

QString TCCDeverir::obtainSnapshotPath(TDeverirHandle hCMBase, TCMFileSnapshotType snapshotType)
{
  TCCTextResult path;
  LibCC::obtainSnapshotPath(FCCHandle, hCMBase, snapshotType, path.Out());
  return path.Text();
}

QString TCCDeverir::obtainDDL(TDeverirHandle hCMBase, bool queryOperation)
{
  TCCTextResult ddl;
  LibCC::obtainDDL(FCCHandle, hCMBase, queryOperation, ddl.Out());
  return ddl.Text();
}

QString TCCDeverir::obtainDDLWithErrorMessage(TDeverirHandle hCMBase, QString& errMsg)
{
  TCCTextResult ddl;
  TCCTextResult error;
  LibCC::obtainDDLWithErrorMessage(FCCHandle, hCMBase, ddl.Out(), error.Out());
  errMsg = error.Text();
  return ddl.Text();
}

void TCCDeverir::obtainPrivileges(TDeverirHandle hCMBase)
{
  LibCC::obtainPrivileges(FCCHandle, hCMBase);
}

TDeverirHandle TCCDeverir::obtainUsing(TDeverirHandle hCMBase, const void* dependencyParams)
{
  return LibCC::obtainUsing(FCCHandle, hCMBase, dependencyParams);
}

TDeverirHandle TCCDeverir::obtainUsedBy(TDeverirHandle hCMBase, const void* dependencyParams)
{
  return LibCC::obtainUsedBy(FCCHandle, hCMBase, dependencyParams);
}

TDeverirHandle TCCDeverir::obtainTablespaceObjects(TDeverirHandle hCMBase)
{
  return LibCC::obtainTablespaceObjects(FCCHandle, hCMBase);
}

TDeverirHandle TCCDeverir::obtainInitialDatabase(TDeverirHandle hCMServer)
{
  return LibCC::obtainInitialDatabase(FCCHandle, hCMServer);
}

bool TCCDeverir::isStructureObjectInModel(TDeverirHandle hCMBase)
{
  return LibCC::isStructureObjectInModel(FCCHandle, hCMBase) != 0;
}

bool TCCDeverir::setFunctionBasicInfoWithFullDefinition(TDeverirHandle hCMBase)
{
  return LibCC::setFunctionBasicInfoWithFullDefinition(FCCHandle, hCMBase) != 0;
}

// The library may put a text of its own in place of ours; only that one is its to release.
bool TCCDeverir::needToRedirectURI(QString& URI)
{
  const TCCTextArg own(URI);
  char* text = const_cast<char*>(static_cast<const char*>(own));
  const bool redirect = LibCC::needToRedirectURI(FCCHandle, &text) != 0;
  if (text != static_cast<const char*>(own)) {
    TCCTextResult replaced;
    *replaced.Out() = text;
    URI = replaced.Text();
  }
  return redirect;
}

// Command manager.

bool TCCDeverir::commandManagerIsValidCommand(const QStringList* argsList)
{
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

QString TCCDeverir::commandManagerGenerateCommand(int32_t value, TDeverirHandle handle)
{
  TCCTextResult command;
  LibCC::commandManagerGenerateCommand(FCCHandle, value, handle, command.Out());
  return command.Text();
}

// Automation form.

QString TCCDeverir::automationFormCopyMailSettings(TDeverirHandle hCMFormService)
{
  TCCTextResult settings;
  LibCC::automationFormCopyMailSettings(FCCHandle, hCMFormService, settings.Out());
  return settings.Text();
}

void TCCDeverir::automationFormPasteMailSettings(TDeverirHandle hCMFormService, const QString& src)
{
  LibCC::automationFormPasteMailSettings(FCCHandle, hCMFormService, TCCTextArg(src));
}

bool TCCDeverir::automationFormSendTestMail(TDeverirHandle hCMFormService)
{
  return LibCC::automationFormSendTestMail(FCCHandle, hCMFormService) != 0;
}

bool TCCDeverir::automationFormStartBatchJob(TDeverirHandle hCMFormService)
{
  return LibCC::automationFormStartBatchJob(FCCHandle, hCMFormService) != 0;
}

bool TCCDeverir::automationFormSetTaskSchedule(TDeverirHandle hCMFormService)
{
  return LibCC::automationFormSetTaskSchedule(FCCHandle, hCMFormService) != 0;
}

bool TCCDeverir::automationFormDeleteTaskSchedule(TDeverirHandle hCMFormService)
{
  return LibCC::automationFormDeleteTaskSchedule(FCCHandle, hCMFormService) != 0;
}

bool TCCDeverir::automationFormPrepareBatchJobBeforeStart(TDeverirHandle hCMFormService,
                                                          QList<TDeverirHandle>& notificationSubjects)
{
  TCCPtrVector subjects;
  const bool prepared = LibCC::automationFormPrepareBatchJobBeforeStart(FCCHandle, hCMFormService, subjects.Out()) != 0;
  PourHandles(subjects.Handle(), notificationSubjects);
  return prepared;
}

void TCCDeverir::automationFormObtainAvailableJobs(int32_t value1, int32_t value2, int32_t value3,
                                                   QList<TDeverirHandle>& list)
{
  TCCPtrVector jobs;
  LibCC::automationFormObtainAvailableJobs(FCCHandle, value1, value2, value3, jobs.Out());
  PourHandles(jobs.Handle(), list);
}

void TCCDeverir::automationFormObtainAvailableJobTypes(TDeverirHandle hCMFormService,
                                                       QList<TCMJobType>& availableJobTypes)
{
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

TDeverirHandle TCCDeverir::automationFormAddJobToSelectedJobs(TDeverirHandle hCMFormService, TDeverirHandle jobInfo,
                                                              int32_t index)
{
  return LibCC::automationFormAddJobToSelectedJobs(FCCHandle, hCMFormService, jobInfo, index);
}

void TCCDeverir::automationFormDeleteJobInSelectedJobs(TDeverirHandle hCMFormService, TDeverirHandle jobInfo)
{
  LibCC::automationFormDeleteJobInSelectedJobs(FCCHandle, hCMFormService, jobInfo);
}

void TCCDeverir::automationFormReorderJobInSelectedJobs(TDeverirHandle hCMFormService, TDeverirHandle jobInfo,
                                                        int32_t direction)
{
  LibCC::automationFormReorderJobInSelectedJobs(FCCHandle, hCMFormService, jobInfo, direction);
}

void TCCDeverir::automationFormSetJobExtraParam(TDeverirHandle hCMFormService, TDeverirHandle jobInfo,
                                                const QString& paramKey, const QString& paramValue)
{
  LibCC::automationFormSetJobExtraParam(FCCHandle, hCMFormService, jobInfo, TCCTextArg(paramKey),
                                        TCCTextArg(paramValue));
}

void TCCDeverir::automationFormClearJobExtraParams(TDeverirHandle hCMFormService, TDeverirHandle jobInfo)
{
  LibCC::automationFormClearJobExtraParams(FCCHandle, hCMFormService, jobInfo);
}

void TCCDeverir::automationFormGetJobExtraParamsKeys(TDeverirHandle hCMFormService, TDeverirHandle jobInfo,
                                                     QStringList& keys)
{
  keys.clear();
  TCCStrVector names;
  LibCC::automationFormGetJobExtraParamsKeys(FCCHandle, hCMFormService, jobInfo, names.Out());
  PourStrVector(names.Handle(), keys, TCCNilText::Skip);
}

QString TCCDeverir::automationFormGetJobExtraParamValueByKey(TDeverirHandle hCMFormService, TDeverirHandle jobInfo,
                                                             const QString& paramKey)
{
  TCCTextResult value;
  LibCC::automationFormGetJobExtraParamValueByKey(FCCHandle, hCMFormService, jobInfo, TCCTextArg(paramKey),
                                                  value.Out());
  return value.Text();
}

bool TCCDeverir::automationFormShouldSetupJobParameterControls(TDeverirHandle hCMFormService, TDeverirHandle jobInfo)
{
  return LibCC::automationFormShouldSetupJobParameterControls(FCCHandle, hCMFormService, jobInfo) != 0;
}

bool TCCDeverir::automationFormApplyJobParameterControlsToJobInfo(TDeverirHandle hCMFormService,
                                                                   TDeverirHandle jobInfo)
{
  return LibCC::automationFormApplyJobParameterControlsToJobInfo(FCCHandle, hCMFormService, jobInfo) != 0;
}

TDeverirHandle TCCDeverir::automationFormObtainJobParameterControls(TDeverirHandle hCMFormService,
                                                                    TDeverirHandle jobInfo)
{
  return LibCC::automationFormObtainJobParameterControls(FCCHandle, hCMFormService, jobInfo);
}

bool TCCDeverir::automationFormIsSupportUseAttachment(TDeverirHandle hCMFormService, TDeverirHandle jobInfo)
{
  return LibCC::automationFormIsSupportUseAttachment(FCCHandle, hCMFormService, jobInfo) != 0;
}

void TCCDeverir::automationFormUpdateUseAttachment(TDeverirHandle hCMFormService, TDeverirHandle jobInfo,
                                                   bool useAttachment)
{
  LibCC::automationFormUpdateUseAttachment(FCCHandle, hCMFormService, jobInfo, useAttachment);
}

void TCCDeverir::automationFormToggleUseAttachment(TDeverirHandle hCMFormService, TDeverirHandle jobInfo)
{
  LibCC::automationFormToggleUseAttachment(FCCHandle, hCMFormService, jobInfo);
}

void TCCDeverir::automationFormEnableHistory(TDeverirHandle hCMFormService)
{
  LibCC::automationFormEnableHistory(FCCHandle, hCMFormService);
}

// Options and access brackets.

TDeverirHandle TCCDeverir::getOptions()
{
  return LibCC::getOptions(FCCHandle);
}

TDeverirHandle TCCDeverir::beginReadWriteAccess(TDeverirHandle hCMBase)
{
  return LibCC::beginReadWriteAccess(FCCHandle, hCMBase);
}

void TCCDeverir::endAccess(TDeverirHandle hAccessor)
{
  LibCC::endAccess(FCCHandle, hAccessor);
}

QByteArray TCCDeverir::encryptStr(const QByteArray& plainStr)
{
  TCCTextResult enciphered;
  LibCC::encryptStr(FCCHandle, plainStr.constData(), enciphered.Out());
  return enciphered.Bytes();
}

QString TCCDeverir::encryptStr(const QString& plainStr)
{
  return QString::fromUtf8(encryptStr(plainStr.toUtf8()));
}

// The engine's side of the charts workspace entries of the core library: one function per entry,
// with the entry's parameters. The stand-in's entries (libs/cc/CcCharts*.cpp) call them unchanged.
//
// Conventions, as at the entries: Booleans are one byte, nonzero for true; enumerations are their
// 32-bit values; a text handed out through char** is made with DuplicateText (EngineTexts.h) and
// left nil when there is none; a vector handed out through an out slot is new and belongs to the
// caller; a vector the caller passes in is only read, or filled where the entry says so. A handle
// that is no live object of the kind is refused: the function answers nil, false, 0 or no text,
// or does nothing. Whatever the engine does not do answers the same way ("not available").
//
// Threads: every function may be called from any thread; callbacks are called with no engine lock
// held.
#pragma once

#include "DeverirAbi.h"
#include "cc.h"

namespace Engine {

// Workspace-level calls: callbacks, closing, diagrams, actions, printing, pending changes, refresh,
// designs, validity and messages, object relations, undo, servers and passwords, set-up, timer.
void ChartsWorkspaceFormSetAskPasswordCallbackFunc(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                   TCCChartsAskPasswordCallback callback);
// The form is named twice, by the opaque pointer uiForm and by the 64-bit formID. The password
// callback above takes neither, so it is tied to the form service and not to one form.
void ChartsWorkspaceFormSetServerBeginConnectingCallbackFunc(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             void* uiForm, int64_t formID,
                                                             TCCChartsServerStatusCallback callback);
// This callback has a type of its own. The begin-connecting and become-closed callbacks share
// TCCChartsServerStatusCallback, so a function written for those two does not fit here.
void ChartsWorkspaceFormSetServerEndConnectingCallbackFunc(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                           void* uiForm, int64_t formID,
                                                           TCCChartsServerEndConnectingCallback callback);
// The parameters are the same as those of the begin-connecting setter, callback type included. The
// compiler therefore accepts the two registrations swapped; keep the pairs apart by hand.
void ChartsWorkspaceFormSetServerStatusBecomeClosedCallbackFunc(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                void* uiForm, int64_t formID,
                                                                TCCChartsServerStatusCallback callback);
// The callback arrives as a bare void*, so its signature is not checked at compile time. Whoever
// changes the signature has to change the side that passes it and the side that calls it together.
void ChartsWorkspaceFormSetBrowseImageCallbackFunc(TDeverirHandle context, TDeverirHandle hCMFormService, void* uiForm,
                                                   int64_t formID, void* callback);
// Untyped like the browse-image callback, and with the same parameter list, so neither a wrong
// signature nor a mix-up of the two shows at compile time.
void ChartsWorkspaceFormSetRenameCallbackFunc(TDeverirHandle context, TDeverirHandle hCMFormService, void* uiForm,
                                              int64_t formID, void* callback);
// The name has no Set, but the parameters are those of the setters above: service, form, form
// number and a typed callback.
void ChartsWorkspaceFormChangeFileServerFilePathCallbackFunc(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             void* uiForm, int64_t formID,
                                                             TCCChartsChangeFilePathCallback callback);
// Both answers come through the byte slots, as there is no return value. Set both bytes before the
// call: if a handle is refused and the function does nothing, they still hold whatever the caller
// put there.
void ChartsWorkspaceFormPrepareClose(TDeverirHandle context, TDeverirHandle hCMFormService, uint8_t* needSave,
                                     uint8_t* canClose);
void ChartsWorkspaceFormPrepareSampleFileSource(TDeverirHandle context, TDeverirHandle hCMFormService);
// The name lacks the Form of its neighbours, yet the call takes the form service like them. A nil
// result has to be expected, as it is the answer for a refused handle.
TDeverirHandle ChartsWorkspaceObtainDVContext(TDeverirHandle context, TDeverirHandle hCMFormService);
// Looks the diagram up from a data source. The calls that add a data source, chart or dashboard
// hand their diagram out directly through hDiagram, so this lookup is for a data source that is
// already there.
TDeverirHandle ChartsWorkspaceFormObtainDiagram(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle hChartsDataSource);
// Test the slot for nil before using the text. The object is taken as a general hChartsObject, not
// as a handle named for one kind.
void ChartsWorkspaceFormObtainSnapshotPath(TDeverirHandle context, TDeverirHandle hCMFormService,
                                           TDeverirHandle hChartsObject, char** result);
// Runs the action with a form service at hand; ChartsRunRightClickAction below takes the context
// and the action alone. Neither reports whether the action ran.
void ChartsWorkspaceFormRunRightClickAction(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hRightClickAction);
void ChartsRunRightClickAction(TDeverirHandle context, TDeverirHandle hRightClickAction);
// For a response action that needs no answer passed along. Where there is a yes or no to hand
// over, the WithResult variant below takes it as a byte.
void ChartsWorkspaceFormRunUIResponseAction(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hUIResponseAction);
void ChartsWorkspaceFormRunUIResponseActionWithResult(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hUIResponseAction, uint8_t uiResponseResult);
// Ask this before ChartsWorkspaceFormPrintObject, which returns nothing and so cannot say that an
// object was not printable.
uint8_t ChartsWorkspaceFormCanPrintObject(TDeverirHandle context, TDeverirHandle hCMFormService,
                                          TDeverirHandle hChartsObject);
// fileType and filePath are independent parameters: the type is passed as an enumeration value, so
// a caller should not count on the extension of the path to choose it. Success is not reported.
void ChartsWorkspaceFormPrintObject(TDeverirHandle context, TDeverirHandle hCMFormService, TDeverirHandle hChartsObject,
                                    int32_t fileType, const char* filePath);
// Applying and discarding have separate questions, so do not take the answer to one for the other.
// False is also what a dead handle gives.
uint8_t ChartsWorkspaceFormHasPendingChangesToApply(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                    TDeverirHandle hChartsObject);
uint8_t ChartsWorkspaceFormHasPendingChangesToDiscard(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsObject);
// Narrower than the two questions above: it needs both the charts object and the SQL criteria
// object, and a refusal of either one looks like "no pending changes".
uint8_t ChartsWorkspaceFormHasSQLCriteriaPendingChanges(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsObject,
                                                        TDeverirHandle hSQLCriteriaObject);
// The counterpart of ChartsWorkspaceFormApplyChanges for the same object. Check the result, as a
// false means that the pending changes may still be there.
uint8_t ChartsWorkspaceFormDiscardPendingChanges(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 TDeverirHandle hChartsObject);
uint8_t ChartsWorkspaceFormApplyChanges(TDeverirHandle context, TDeverirHandle hCMFormService,
                                        TDeverirHandle hChartsObject);
// Returns only whether it succeeded. The refreshed data is not handed out here.
uint8_t ChartsWorkspaceFormRefreshData(TDeverirHandle context, TDeverirHandle hCMFormService,
                                       TDeverirHandle hChartsObject);
// Three scopes of closing follow one another: the one object given, all objects, and all but the
// one given. In the last, the handle means the opposite of what it means here.
uint8_t ChartsWorkspaceFormCloseObjectDesign(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsObject);
uint8_t ChartsWorkspaceFormCloseAllObjectsDesign(TDeverirHandle context, TDeverirHandle hCMFormService);
// hChartsObject is the object whose design stays open. Passing it by mistake to
// ChartsWorkspaceFormCloseObjectDesign would compile and close just that one.
uint8_t ChartsWorkspaceFormCloseAllObjectsDesignExcept(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsObject);
// The state is an enumeration value. As a refused handle answers 0 too, 0 alone does not prove
// that the object was looked at.
int32_t ChartsWorkspaceFormObtainForwardCompatibleState(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsObject);
// Takes two vectors of the same handle type, so their order matters and the compiler does not
// check it: first the objects to delete, then the showing ones. Both stay the property of the
// caller.
uint8_t ChartsWorkspaceFormDeleteChartsObjects(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle objectList, TDeverirHandle showingObjectList);
// One answer for the whole list, with no sign of which object caused a false. To find it, ask with
// lists of one object.
uint8_t ChartsWorkspaceFormAreChartsObjectsCopyable(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                    TDeverirHandle objectList);
// Returns neither success nor the copies, so ask ChartsWorkspaceFormAreChartsObjectsCopyable first
// and list the objects again afterwards.
void ChartsWorkspaceFormDuplicateChartsObjects(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle objectList);
// One of three separate message calls: pending here, invalid in ObtainInvalidObjectErrorMessage,
// incompatible in ObtainIncompatibleObjectErrorMessage. An empty-handed answer from one says
// nothing about the other two.
void ChartsWorkspaceFormObtainPendingObjectWarningMessage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                          TDeverirHandle hCMObject, char** result);
// False covers both an invalid object and a refused handle. The error message call below can help
// to tell them apart only when it does hand out a text.
uint8_t ChartsWorkspaceFormObtainIsValid(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         TDeverirHandle hCMObject);
// Returns an enumeration value, not a Boolean, so do not test it as true or false. It is asked
// separately from ObtainIsValid.
int32_t ChartsWorkspaceFormObtainObjectDisplayStatus(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hCMObject);
// The slot stays nil if there is no message, so a nil must not be shown or measured as if it were
// a string.
void ChartsWorkspaceFormObtainInvalidObjectErrorMessage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hCMObject, char** result);
// The check over the whole workspace. Data sources, charts and dashboards each have a validate
// call of their own further down, with the same forceSilence flag, for when one object is enough.
uint8_t ChartsWorkspaceFormValidateWorkspace(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             uint8_t forceSilence);
// Nothing is returned and there is no out slot, so a caller cannot read the relation from this
// call. The three GetObjectRelation functions below read it from a relation handle.
void ChartsWorkspaceFormFetchObjectRelation(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hCMObject, uint8_t postRelated);
// Forms a pair with ChartsWorkspaceFormUnlockObjectRelations. Neither reports success, so the
// caller has to keep the calls balanced itself, on its error paths as well.
void ChartsWorkspaceFormLockObjectRelations(TDeverirHandle context, TDeverirHandle hCMFormService);
void ChartsWorkspaceFormUnlockObjectRelations(TDeverirHandle context, TDeverirHandle hCMFormService);
// This and the next two take only the relation handle, with no context and no form service. That
// handle is therefore all they have to check and to work from.
TDeverirHandle ChartsWorkspaceFormGetObjectRelationObject(TDeverirHandle objectRelationHandle);
// The list is the return value and not an out slot, so the rule that a vector from an out slot
// belongs to the caller does not cover it. Do not release it on the strength of that rule.
TDeverirHandle ChartsWorkspaceFormGetObjectRelationUsingList(TDeverirHandle objectRelationHandle);
// The opposite direction to the using list above, with the same signature. Swapping the two
// compiles and reverses the meaning of the relation.
TDeverirHandle ChartsWorkspaceFormGetObjectRelationUsedByList(TDeverirHandle objectRelationHandle);
// A false may mean that nothing was undone or that a handle was refused, so it should not be read
// as "the undo history is empty". The same holds for Redo.
uint8_t ChartsWorkspaceFormUndo(TDeverirHandle context, TDeverirHandle hCMFormService);
uint8_t ChartsWorkspaceFormRedo(TDeverirHandle context, TDeverirHandle hCMFormService);
// Opens a session that ChartsWorkspaceFormEndUndoSession closes. No session handle is handed out,
// so the two are matched only by context and form service.
void ChartsWorkspaceFormBeginUndoSession(TDeverirHandle context, TDeverirHandle hCMFormService);
void ChartsWorkspaceFormEndUndoSession(TDeverirHandle context, TDeverirHandle hCMFormService);
// A second begin and end pair, separate from the undo session. Ending one does not stand in for
// ending the other.
void ChartsWorkspaceFormNotifyActionBegin(TDeverirHandle context, TDeverirHandle hCMFormService);
void ChartsWorkspaceFormNotifyActionDone(TDeverirHandle context, TDeverirHandle hCMFormService);
// The message for an incompatible object. Listing calls that take includeIncompatible can hand out
// such an object, which is then the one to pass here.
void ChartsWorkspaceFormObtainIncompatibleObjectErrorMessage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle hCMObject, char** result);
// The server is named together with the data source it is opened for, while
// ChartsWorkspaceFormCloseServer below needs the server alone. needFetchServerInfo lets the caller
// choose whether server information is fetched as well.
uint8_t ChartsWorkspaceFormOpenServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                      TDeverirHandle hChartsDataSource, TDeverirHandle hServer,
                                      uint8_t needFetchServerInfo);
uint8_t ChartsWorkspaceFormCloseServer(TDeverirHandle context, TDeverirHandle hCMFormService, TDeverirHandle hServer);
// No password is among the parameters, neither the old nor the new one, so a caller cannot supply
// it through this call.
uint8_t ChartsWorkspaceFormChangeConnectionPassword(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                    TDeverirHandle hServer);
// Takes no object, so it covers the workspace as a whole, and by its name the local cache with it.
// For a single object use ChartsWorkspaceFormResetServerPasswords, which has no cache in its name.
void ChartsWorkspaceFormResetAllServerPasswordsAndClearLocalCache(TDeverirHandle context,
                                                                  TDeverirHandle hCMFormService);
void ChartsWorkspaceFormResetServerPasswords(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsObject);
// The result is a plain handle, and the ownership rules above speak only of texts and vectors. Do
// not assume that it has to be released.
TDeverirHandle ChartsWorkspaceFormObtainWorkspaceOwner(TDeverirHandle context, TDeverirHandle hCMFormService);
// Hands out a text derived from the path, not the path itself, so it is of no use for opening a
// file.
void ChartsWorkspaceFormObtainChartsWorkspaceHashedPath(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        char** result);
// One of two ways to set up the workspace: from an existing object here, or from a holder and an
// SQL text in the next function.
uint8_t ChartsWorkspaceFormSetupWorkspaceFromDataObject(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hBase);
// The two texts are both const char*, so swapping name and statement compiles. The name comes
// first.
uint8_t ChartsWorkspaceFormSetupWorkspaceFromSQL(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 TDeverirHandle hHolder, const char* sqlName, const char* sql);
// The test that goes before ChartsWorkspaceFormSetupWorkspaceFromSQL. It takes the holder and the
// statement but no name, so a true says nothing about whether sqlName will do.
uint8_t ChartsWorkspaceFormCheckHolderAndSQLIsValidForWorkspace(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                TDeverirHandle hHolder, const char* sql);
// The custom interval is split into a value and a unit. A value of 5 has no length until
// customIntervalUnitType is known, so the two have to be passed as one consistent pair;
// intervalType is a separate enumeration.
uint8_t ChartsWorkspaceFormUpdateIntervalRefreshTimer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartObject, int32_t intervalType,
                                                      int64_t customIntervalValue, int32_t customIntervalUnitType);

// Data sources, their source servers, and connections and files imported into them.
uint8_t ChartsWorkspaceFormOpenDataSourceDesign(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle hChartsDataSource);
// Use the same includeIncompatible here as in ChartsWorkspaceFormObtainDataSource. With 3
// compatible data sources and 1 incompatible one the counts would be 3 and 4, and a loop over 4
// does not fit the shorter listing.
int32_t ChartsWorkspaceFormObtainNumberOfDataSources(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     uint8_t includeIncompatible);
// Hands out two handles, the new data source and its diagram, and the return value says whether
// they can be used. Check it before reading either slot. ObjectList is only read.
uint8_t ChartsWorkspaceFormAddDataSource(TDeverirHandle context, TDeverirHandle hCMFormService, const char* name,
                                         TDeverirHandle objectList, TDeverirHandle* hChartsDataSource,
                                         TDeverirHandle* hDiagram);
// The copy itself is not handed out. A caller that needs its handle has to look for it through the
// count and index calls.
uint8_t ChartsWorkspaceFormDuplicateDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle hChartsDataSource, uint8_t openAfterDuplicated);
// An index belongs to one listing: it changes its meaning with includeIncompatible, and adding or
// deleting data sources can shift it. Keep the handle rather than the index.
TDeverirHandle ChartsWorkspaceFormObtainDataSource(TDeverirHandle context, TDeverirHandle hCMFormService, int32_t index,
                                                   uint8_t includeIncompatible);
void ChartsWorkspaceFormObtainDataSourceName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsDataSource, char** result);
// Proposes a name and takes no data source, so it can be called before one exists. Nothing here
// says that the name is reserved; see the availability check below.
void ChartsWorkspaceFormObtainNewDataSourceName(TDeverirHandle context, TDeverirHandle hCMFormService, char** result);
// Can be refused, so keep the old name on display until this returns true.
uint8_t ChartsWorkspaceFormSetDataSourceName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsDataSource, const char* name);
// A true holds only for the moment of the call. These functions may be called from any thread, so
// another caller can take the name before the add or rename; the result of that later call is what
// counts.
uint8_t ChartsWorkspaceFormIsDataSourceNameAvailable(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     const char* name);
// One result for the whole list, so after a false the caller has to look again at which data
// sources are left.
uint8_t ChartsWorkspaceFormDeleteDataSources(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle objectList);
// Beware of false: a handle that is no live object is refused with false as well. Only a true is a
// firm answer; a false does not prove that the data source still exists.
uint8_t ChartsWorkspaceFormIsDataSourceDeleted(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle hChartsDataSource);
// The count is unsigned, but the index of ChartsWorkspaceFormObtainSourceServer is signed. Convert
// before counting down: with no servers, 0 - 1 in 32 unsigned bits is 4294967295, not -1.
uint32_t ChartsWorkspaceFormObtainNumberOfSourceServers(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsDataSource);
TDeverirHandle ChartsWorkspaceFormObtainSourceServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsDataSource, int32_t index);
// Ownership is asked for a server within a data source, so both handles are needed. The answer is
// an enumeration value, and 0 also stands for a refused handle.
int32_t ChartsWorkspaceFormObtainSourceServerOwnership(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource, TDeverirHandle hServer);
// Returns nothing, unlike ChartsWorkspaceFormAddLinkServersToDataSource, which takes the same
// parameters. To learn whether servers were added, compare ObtainNumberOfSourceServers before and
// after.
void ChartsWorkspaceFormAddSourceServers(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         TDeverirHandle hChartsDataSource, TDeverirHandle objectList);
// The single-server form of the call above: the last parameter is a server, not a vector. Both are
// plain handles to the compiler, and one of the wrong kind is refused without any report.
void ChartsWorkspaceFormAddSourceServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                        TDeverirHandle hChartsDataSource, TDeverirHandle hServer);
// Ask ChartsWorkspaceFormCheckIsSourceServerInUse or the delete check first if the user is to be
// warned. This call returns a single Boolean, with no reason for a false.
uint8_t ChartsWorkspaceFormRemoveSourceServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              TDeverirHandle hChartsDataSource, TDeverirHandle hServer);
// Has exactly the parameters of ChartsWorkspaceFormAddDataSource, so the compiler cannot tell a
// mix-up. Here objectList is the list of servers to link.
uint8_t ChartsWorkspaceFormAddDataSourceWithLinkServers(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        const char* name, TDeverirHandle objectList,
                                                        TDeverirHandle* hChartsDataSource, TDeverirHandle* hDiagram);
// The same linking for a data source that already exists, so only success is reported and no
// handle comes back.
uint8_t ChartsWorkspaceFormAddLinkServersToDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsDataSource, TDeverirHandle objectList);
// First step of importing a connection. The handle from hOutServer then goes through
// ValidateAndAssignImportServerUUID to one of the two add calls, or to CancelImportServer if the
// import is given up. connType and serviceProvider are enumeration values.
void ChartsWorkspaceFormPrepareImportServer(TDeverirHandle context, TDeverirHandle hCMFormService, int32_t connType,
                                            int32_t serviceProvider, TDeverirHandle* hOutServer);
// Has no out slot: it works on the server handle given, where
// ChartsWorkspaceFormPrepareImportServer hands out a new one.
void ChartsWorkspaceFormPrepareImportServerForEditing(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hServer);
// The reference server comes first and the import server second. Both have the same type, so a
// swapped call compiles and makes the wrong one the model.
void ChartsWorkspaceFormReprepareImportServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              TDeverirHandle hRefServer, TDeverirHandle hImportServer);
// More than a check: by its name it also assigns the UUID to the import server. Call it before the
// server is added, and go on only after a true.
uint8_t ChartsWorkspaceFormValidateAndAssignImportServerUUID(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsDataSource,
                                                             TDeverirHandle hImportServer);
// The way out of a prepared import that is not added to any data source. It returns nothing, so do
// not use the server handle afterwards as if it were still pending.
void ChartsWorkspaceFormCancelImportServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                           TDeverirHandle hServer);
// Ends the import by creating a data source around the prepared server. As with the other add
// calls, read the two out slots only after a true.
uint8_t ChartsWorkspaceFormAddDataSourceWithImportServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         const char* name, TDeverirHandle hImportServer,
                                                         TDeverirHandle* hChartsDataSource, TDeverirHandle* hDiagram);
// Ends the import in an existing data source instead of a new one, which is why it takes no name
// and hands nothing out.
uint8_t ChartsWorkspaceFormAddImportServerToDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource, TDeverirHandle hServer);
// Takes the data source but no server, so the caller cannot choose through this call which server
// is edited.
uint8_t ChartsWorkspaceFormEditImportServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hChartsDataSource);
// Works on a server that the data source already links to. Nothing new is handed out, so ask
// ObtainSourceServerOwnership again if the kind of the server matters afterwards.
uint8_t ChartsWorkspaceFormConvertLinkedServerToImportServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsDataSource, TDeverirHandle hServer);
// The first of three questions with the same parameters: editable, in use, password changeable.
// Each needs the data source too, as the answer is about the server in that place.
uint8_t ChartsWorkspaceFormCheckIsSourceServerEditable(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource, TDeverirHandle hServer);
// Here false is the answer that seems to permit removal, but a dead handle also gives false. Make
// sure that both handles are live before acting on it.
uint8_t ChartsWorkspaceFormCheckIsSourceServerInUse(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                    TDeverirHandle hChartsDataSource, TDeverirHandle hServer);
uint8_t ChartsWorkspaceFormCheckIsSourceServerPasswordChangeable(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsDataSource,
                                                                 TDeverirHandle hServer);
// Opens a pair that ChartsWorkspaceFormFinishDuplicateServerToDeverir closes. The source goes in
// as hServer and the prepared copy comes out through hOutServer; test the slot, as there is no
// return value.
void ChartsWorkspaceFormPrepareDuplicateServerToDeverir(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hServer, TDeverirHandle* hOutServer);
// Returns nothing, so it gives no sign of whether the duplicate was kept.
void ChartsWorkspaceFormFinishDuplicateServerToDeverir(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hServer);
// Unlike the prepare and finish pair above, this is one call that also names the data source and
// reports success.
uint8_t ChartsWorkspaceFormCreateServerInDeverir(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 TDeverirHandle hChartsDataSource, TDeverirHandle hServer);
// The server to be replaced comes first and its successor second. Three handles of one type in a
// row make a wrong order invisible to the compiler.
uint8_t ChartsWorkspaceFormReplaceSourceServer(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle hChartsDataSource, TDeverirHandle hSourceServer,
                                               TDeverirHandle hNewServer);
// Opens an import session for a file server. The session handle then goes to one of the three
// calls that add or update, or to ChartsWorkspaceFormCancelImportFile, so a session should not
// simply be dropped.
uint8_t ChartsWorkspaceFormPrepareImportFile(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsFileServer,
                                             TDeverirHandle* hChartsDataSourceImportFileSession);
// Turns the session into a new data source. The session is an input here; the data source and the
// diagram are the outputs.
uint8_t ChartsWorkspaceFormAddDataSourceWithImportFile(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       const char* name,
                                                       TDeverirHandle hChartsDataSourceImportFileSession,
                                                       TDeverirHandle* hChartsDataSource, TDeverirHandle* hDiagram);
// Brings the session into an existing data source. To refresh a file that is already part of it,
// use the update call below, which also names the file server.
uint8_t ChartsWorkspaceFormAddImportFileToDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsDataSource,
                                                     TDeverirHandle hChartsDataSourceImportFileSession);
// Needs both the file server to be updated and the session with the new content. Passing them in
// the wrong order compiles, but gives handles of the wrong kind, which are refused.
uint8_t ChartsWorkspaceFormUpdateImportFileInDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsDataSource,
                                                        TDeverirHandle hChartsFileServer,
                                                        TDeverirHandle hChartsDataSourceImportFileSession);
// For a session that is given up before an add or update call has used it. No result is reported.
void ChartsWorkspaceFormCancelImportFile(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         TDeverirHandle hChartsDataSourceImportFileSession);
// Changes the path of a file server that is already in the data source, so it takes a plain path
// and no import session.
uint8_t ChartsWorkspaceFormChangeLinkedFilePath(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle hChartsDataSource, TDeverirHandle hChartsFileServer,
                                                const char* newFilePath);
// Sets the mode to the value given rather than flipping it, so repeating a call asks for the same
// mode again.
uint8_t ChartsWorkspaceFormUpdateDataSourceMode(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle hChartsDataSource, uint8_t isArchiveMode);
// The spelling DataSouce is part of the symbol: the entries call it under this name, so correcting
// it here alone breaks the build. The name joins Delete and CheckInUse; do not take it for the
// deletion itself, which is DeleteDataSources.
uint8_t ChartsWorkspaceFormDeleteDataSouceCheckInUse(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsDataSource);
// The same question one level down, for one server of the data source.
uint8_t ChartsWorkspaceFormDeleteDataSourceServerCheckInUse(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsDataSource, TDeverirHandle hServer);
// The same question for one table, named by its join tree node and not by a table name.
uint8_t ChartsWorkspaceFormDeleteDataSourceTableCheckInUse(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                           TDeverirHandle hChartsDataSource, TDeverirHandle hNode);
// A true concerns this data source only. Charts built on it have their own check in
// ChartsWorkspaceFormValidateChart.
uint8_t ChartsWorkspaceFormValidateDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              TDeverirHandle hChartsDataSource, uint8_t forceSilence);

// Charts: listing, naming, data source, field lists, type, colour series, filters and sorts,
// filter values and the time structure of range bounds.
uint8_t ChartsWorkspaceFormOpenChartDesign(TDeverirHandle context, TDeverirHandle hCMFormService,
                                           TDeverirHandle hChartsChart);
// Takes no includeIncompatible, unlike the count of data sources, so there is just one listing for
// ChartsWorkspaceFormObtainChart to index.
int32_t ChartsWorkspaceFormObtainNumberOfCharts(TDeverirHandle context, TDeverirHandle hCMFormService);
// The data source is an input by value, while the chart and the diagram come out through pointers.
// The chart is thus tied to a data source from the start and can be moved with SetChartDataSource.
uint8_t ChartsWorkspaceFormAddChart(TDeverirHandle context, TDeverirHandle hCMFormService, const char* name,
                                    TDeverirHandle hChartsDataSource, TDeverirHandle* hChartsChart,
                                    TDeverirHandle* hDiagram);
// As with data sources, the copy is not handed out; openAfterDuplicated is the only way to have it
// opened by this call.
uint8_t ChartsWorkspaceFormDuplicateChart(TDeverirHandle context, TDeverirHandle hCMFormService,
                                          TDeverirHandle hChartsChart, uint8_t openAfterDuplicated);
// The index fits the count only as long as no chart is added or deleted in between, which another
// thread may do. Check the result for nil.
TDeverirHandle ChartsWorkspaceFormObtainChart(TDeverirHandle context, TDeverirHandle hCMFormService, int32_t index);
void ChartsWorkspaceFormObtainChartName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                        TDeverirHandle hChartsChart, char** result);
void ChartsWorkspaceFormObtainNewChartName(TDeverirHandle context, TDeverirHandle hCMFormService, char** result);
// There is no call that tests whether a chart name is available, as there is for data sources, so
// the result of this one is the only sign of a rejected name.
uint8_t ChartsWorkspaceFormSetChartName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                        TDeverirHandle hChartsChart, const char* name);
// Use this to read back what ChartsWorkspaceFormSetChartDataSource did, since that call returns
// nothing.
TDeverirHandle ChartsWorkspaceFormObtainChartDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsChart);
void ChartsWorkspaceFormSetChartDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                           TDeverirHandle hChartsChart, TDeverirHandle hChartsDataSource);
// Differs from the function above by one letter and takes a vector of charts in place of one
// chart. Both are plain handles, so a mix-up compiles and is then refused without a report.
void ChartsWorkspaceFormSetChartsDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hChartsCharts, TDeverirHandle hChartsDataSource);
// The result says whether the fetch worked; the fields come as a new vector that the caller has to
// release. fieldSortType chooses their order.
uint8_t ChartsWorkspaceFormFetchDataSourceFields(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 TDeverirHandle hChartsDataSource, int32_t fieldSortType,
                                                 TDeverirHandle* fieldList);
void ChartsWorkspaceFormRefreshDataSourcePropertyControl(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource);
// Names and types come as two vectors, to be read side by side by position. The caller owns both,
// so releasing only the names leaks the types.
void ChartsWorkspaceFormObtainAllFieldsFromDataSource(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsDataSource, TDeverirHandle* names,
                                                      TDeverirHandle* types);
// Asks for the fields from the chart's side, where the call above asks from the data source's. Use
// this one for filters, as the two lists need not be the same.
void ChartsWorkspaceFormObtainAllFieldsForChartFilters(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsChart, TDeverirHandle* names,
                                                       TDeverirHandle* types);
// Having filters are kept apart from ordinary filters throughout: they have this field list and
// their own save call, ChartsWorkspaceFormChartSaveHavingFilters.
void ChartsWorkspaceFormObtainAllFieldsForChartHavingFilters(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsChart, TDeverirHandle* names,
                                                             TDeverirHandle* types);
// Sorts need a third vector, subInfos, beside names and types. All three are new and have to be
// released.
void ChartsWorkspaceFormObtainAllFieldsForChartSorts(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsChart, TDeverirHandle* names,
                                                     TDeverirHandle* types, TDeverirHandle* subInfos);
// Same signature as the call above, but for the aggregate fields. A chart's sort choices are
// therefore spread over two calls.
void ChartsWorkspaceFormObtainAllAggregateFieldsForChartSorts(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                              TDeverirHandle hChartsChart, TDeverirHandle* names,
                                                              TDeverirHandle* types, TDeverirHandle* subInfos);
// The hint is made for the text typed so far, str. obtainHintInValueList tells whether the cursor
// is within a list of values, so the same str can lead to different hints.
void ChartsWorkspaceFormObtainFilterHint(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         TDeverirHandle hChartsObject, const char* str, uint8_t obtainHintInValueList,
                                         char** result);
// Returns nothing, so take the type from the vector of ChartsWorkspaceFormObtainSupportChartTypes
// rather than trying one out.
void ChartsWorkspaceFormUpdateChartType(TDeverirHandle context, TDeverirHandle hCMFormService,
                                        TDeverirHandle hChartsChart, int32_t chartType);
// The types offered depend on the chart given, so do not keep the vector for another chart. It
// belongs to the caller.
void ChartsWorkspaceFormObtainSupportChartTypes(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle hChartsChart, TDeverirHandle* vector);
void ChartsWorkspaceFormRefreshChartPropertyControl(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                    TDeverirHandle hChartsChart);
// Count, enumeration by index and apply form one chain: loop up to this count, turn each index
// into a template value with the next call, and pass that value to the apply call.
uint32_t ChartsWorkspaceFormObtainChartsPropertiesColorSeriesTemplateCount(TDeverirHandle context,
                                                                           TDeverirHandle hCMFormService,
                                                                           TDeverirHandle hChartsChart);
// Turns a position into the template's enumeration value. The two are different numbers: if index
// 2 gave the value 7, it is 7 that the apply call wants.
int32_t ChartsWorkspaceFormObtainChartsPropertiesColorSeriesTemplateEnum(TDeverirHandle context,
                                                                         TDeverirHandle hCMFormService,
                                                                         TDeverirHandle hChartsChart, uint32_t index);
// tmplateEnum is the value from the call above, not the index. Both are integers, so an index
// passed here converts without an error and names the wrong template.
void ChartsWorkspaceFormApplyChartsPropertiesColorSeriesTemplate(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsChart, int32_t tmplateEnum);
void ChartsWorkspaceFormResetChartsPropertiesColorSeriesValues(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                               TDeverirHandle hChartsChart);
// A second set of colour series calls that takes no chart. Its count goes with
// ObtainColorSeriesValues below and not with the per-chart calls above.
uint32_t ChartsWorkspaceFormObtainColorSeriesTemplateCount(TDeverirHandle context, TDeverirHandle hCMFormService);
// index runs within ObtainColorSeriesTemplateCount. The colours come as a new vector for each
// call, so release it before reusing the slot in a loop.
void ChartsWorkspaceFormObtainColorSeriesValues(TDeverirHandle context, TDeverirHandle hCMFormService, uint32_t index,
                                                TDeverirHandle* vector);
// The chart is the only object passed: no filter goes along with the call, so changes have to be
// made on the chart's side beforehand. Having filters and sorts are saved separately by the next
// two.
void ChartsWorkspaceFormChartSaveFilters(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         TDeverirHandle hChartsChart);
void ChartsWorkspaceFormChartSaveHavingFilters(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle hChartsChart);
void ChartsWorkspaceFormChartSaveSorts(TDeverirHandle context, TDeverirHandle hCMFormService,
                                       TDeverirHandle hChartsChart);
// Asks about the chart alone. The next function asks about a data source as used by a given chart,
// and so takes both.
uint8_t ChartsWorkspaceFormDeleteChartCheckInUse(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 TDeverirHandle hChartsChart);
uint8_t ChartsWorkspaceFormDeleteChartDataSourceInUse(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsChart, TDeverirHandle hChartsDataSource);
uint8_t ChartsWorkspaceFormValidateChart(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         TDeverirHandle hChartsChart, uint8_t forceSilence);
// Together with the call below this forms the two directions between shown and stored values. The
// field is found by its full display name, so a name taken before a rename may no longer match.
void ChartsWorkspaceFormConvertToRawData(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         TDeverirHandle hChartsChart, const char* fieldFullDisplayName,
                                         const char* displayData, char** result);
// The reverse of ChartsWorkspaceFormConvertToRawData, with the same types in the same order. Only
// the parameter name tells that raw data goes in here.
void ChartsWorkspaceFormConvertToDisplayData(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsChart, const char* fieldFullDisplayName,
                                             const char* rawData, char** result);
// Check user input with this before ConvertToRawData, which has no return value to report bad
// input. isList says that displayData holds several values and not one.
uint8_t ChartsWorkspaceFormIsValidDisplayData(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              TDeverirHandle hChartsChart, const char* fieldFullDisplayName,
                                              const char* displayData, uint8_t isList);
// Hands out a raw structure, not a handle. Give it back through
// ChartsWorkspaceFormFreeSTChartsTimeStructure rather than with free or delete, so that it is
// released by the side that made it.
STChartsTimeStructure* ChartsWorkspaceFormObtainNewSTChartsTimeStructure(TDeverirHandle context);
// Fills a structure that the caller already has, usually one from the call above. Use its content
// only after a true.
uint8_t ChartsWorkspaceFormConvertISODateTimeToSTChartsTimeStructure(TDeverirHandle context,
                                                                     TDeverirHandle hCMFormService, int32_t fieldType,
                                                                     const char* isoDateTime,
                                                                     STChartsTimeStructure* timeStructure);
// The way back to text. It takes an aggregateType that the other direction does not have, so a
// round trip need not give the same text again. The result is tested for nil, as there is no
// return value.
void ChartsWorkspaceFormConvertISODateTimeFromSTChartsTimeStructure(TDeverirHandle context,
                                                                    TDeverirHandle hCMFormService, int32_t fieldType,
                                                                    int32_t aggregateType,
                                                                    STChartsTimeStructure* timeStructure,
                                                                    char** result);
// The partner of ChartsWorkspaceFormObtainNewSTChartsTimeStructure. Call it once for each
// structure obtained, and do not use the pointer afterwards.
void ChartsWorkspaceFormFreeSTChartsTimeStructure(TDeverirHandle context, STChartsTimeStructure* timeStructure);

// Dashboards, presentations, the chart list of a dashboard, and the workspace's parameters.
uint8_t ChartsWorkspaceFormOpenDashboardDesign(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle hChartsDashboard);
// The bound for ChartsWorkspaceFormObtainDashboard. 0 means no dashboards or a refused handle.
int32_t ChartsWorkspaceFormObtainNumberOfDashboards(TDeverirHandle context, TDeverirHandle hCMFormService);
// Needs only a name, as a dashboard is not bound to one data source the way a new chart is. The
// dashboard and its diagram come out through the two slots.
uint8_t ChartsWorkspaceFormAddDashboard(TDeverirHandle context, TDeverirHandle hCMFormService, const char* name,
                                        TDeverirHandle* hChartsDashboard, TDeverirHandle* hDiagram);
// Like the other duplicate calls, it reports success but does not hand the copy out.
uint8_t ChartsWorkspaceFormDuplicateDashboard(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              TDeverirHandle hChartsDashboard, uint8_t openAfterDuplicated);
TDeverirHandle ChartsWorkspaceFormObtainDashboard(TDeverirHandle context, TDeverirHandle hCMFormService, int32_t index);
void ChartsWorkspaceFormObtainDashboardName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hChartsDashboard, char** result);
// Meant to be fetched before AddDashboard and passed on as its name. Release the text after that
// call.
void ChartsWorkspaceFormObtainNewDashboardName(TDeverirHandle context, TDeverirHandle hCMFormService, char** result);
uint8_t ChartsWorkspaceFormSetDashboardName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hChartsDashboard, const char* name);
// The list has to hold dashboards. There is no in-use check for dashboards in this group, as there
// is for data sources and charts.
uint8_t ChartsWorkspaceFormDeleteDashboards(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle objectList);
void ChartsWorkspaceFormRefreshDashboardPropertyControl(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsDashboard);
// Begins a presentation and hands out a separate presentation dashboard. That handle, and not the
// one passed in, is what RunPresentationDataPipeline and EndPresentation take.
void ChartsWorkspaceFormBeginPresentation(TDeverirHandle context, TDeverirHandle hCMFormService,
                                          TDeverirHandle hChartsDashboard,
                                          TDeverirHandle* hChartsPresentationDashboard);
// Pass the handle from BeginPresentation. The design dashboard has the same C++ type, so passing
// it by mistake compiles, and the presentation then stays open.
void ChartsWorkspaceFormEndPresentation(TDeverirHandle context, TDeverirHandle hCMFormService,
                                        TDeverirHandle hChartsPresentationDashboard);
// Belongs between BeginPresentation and EndPresentation, as it works on the presentation handle.
uint8_t ChartsWorkspaceFormRunPresentationDataPipeline(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsPresentationDashboard);
// charts and usedFlags are passed by value, not as out slots: the caller makes both vectors and
// they are filled here. The flag at a position goes with the chart at the same position.
// filterInfo is const and only read.
void ChartsWorkspaceFormObtainDashboardChartList(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 TDeverirHandle hChartsDashboard,
                                                 const STChartsDashboardChartListFilterInfo* filterInfo,
                                                 TDeverirHandle charts, TDeverirHandle usedFlags);
// chartTypes is also a vector that the caller makes and this call fills. Passing the address of a
// nil handle, as for the out slots elsewhere, does not fit this parameter.
void ChartsWorkspaceFormObtainUsedChartType(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hChartsDashboard, TDeverirHandle chartTypes);
uint8_t ChartsWorkspaceFormValidateDashboard(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsDashboard, uint8_t forceSilence);
// All parameters of the workspace hang on this one collection, so no index or name is needed. Its
// design is opened with the next function.
TDeverirHandle ChartsWorkspaceFormObtainParameterCollection(TDeverirHandle context, TDeverirHandle hCMFormService);
uint8_t ChartsWorkspaceFormOpenParameterCollectionDesign(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle parameterCollection);
// The two flags each add a kind of parameter to the result, so vectors obtained with different
// flags must not be compared by position.
void ChartsWorkspaceFormObtainParameters(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         uint8_t includeDataSourceRetrievalParameter,
                                         uint8_t includeClientAttributeParameter, TDeverirHandle* vector);
// Takes no name or type and returns the new parameter, to be filled in and then passed to
// UpdateParameter or CancelUpdateParameter.
TDeverirHandle ChartsWorkspaceFormAddParameter(TDeverirHandle context, TDeverirHandle hCMFormService);
// Returns a handle for the editing, separate from the parameter passed in. Later calls name the
// two as dirtyParameter and origParameter, so the caller has to keep both.
TDeverirHandle ChartsWorkspaceFormEditParameter(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle parameter);
// Takes the edited parameter first and the original second; UpdateParameter below uses the same
// order. Use the same forPresentation in both calls.
TDeverirHandle ChartsWorkspaceFormObtainParameterControlService(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                TDeverirHandle dirtyParameter,
                                                                TDeverirHandle origParameter, uint8_t forPresentation);
// Brings the edited state into the original. Swapping the two handles compiles and would take the
// old state for the new one.
uint8_t ChartsWorkspaceFormUpdateParameter(TDeverirHandle context, TDeverirHandle hCMFormService,
                                           TDeverirHandle dirtyParameter, TDeverirHandle origParameter,
                                           uint8_t forPresentation);
// Ends an edit without keeping it. It takes a single handle, where the update needs the edited and
// the original one.
uint8_t ChartsWorkspaceFormCancelUpdateParameter(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 TDeverirHandle parameter);
uint8_t ChartsWorkspaceFormDuplicateParameter(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              TDeverirHandle parameter);
// Changes only the name, without the edit and update steps that other changes go through.
uint8_t ChartsWorkspaceFormSetParameterName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle parameter, const char* name);
// Derives an identifier from a bare name, so no parameter object has to exist yet.
void ChartsWorkspaceFormObtainParameterIdentifier(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  const char* parameterName, char** result);
// Tests the form of a string and takes no parameter object. A true does not say that a parameter
// of that name exists.
uint8_t ChartsWorkspaceFormIsParameterIdentifier(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                 const char* str);
// levels is a single 32-bit value, though its name is plural, and one text is handed out for the
// whole of it.
void ChartsWorkspaceFormObtainParameterSupportLevelsDisplayName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                int32_t levels, char** result);

// Inside one data source: data-structure settings, join tree, custom fields, field lists and
// names, the paged preview, and saving filters, sorts and projections.
uint8_t ChartsWorkspaceFormPrepareDataStructureSettingWithObject(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsDataSource, TDeverirHandle hBase,
                                                                 TDeverirHandle* hSetting);
// The second way to get a setting: from a node already in the join tree, where the call above
// starts from an object. Either way the setting ends in an update, add or dismiss call.
uint8_t ChartsWorkspaceFormPrepareDataStructureSettingWithJoinTreeNode(TDeverirHandle context,
                                                                       TDeverirHandle hCMFormService,
                                                                       TDeverirHandle hChartsDataSource,
                                                                       TDeverirHandle hNode, TDeverirHandle* hSetting);
// Hands out the values of one field of the setting as a new vector. The field is given by name, so
// it has to be one that this setting knows.
void ChartsWorkspaceFormObtainDataStructureSettingTableOriginalFieldValues(
  TDeverirHandle context, TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource, TDeverirHandle hSetting,
  const char* fieldName, TDeverirHandle* vector);
// Changes the prepared setting, not the join tree. The tree is reached only when the setting is
// passed on to AddJoinTreeNode or UpdateJoinTreeNodeWithDataStructureSetting.
uint8_t ChartsWorkspaceFormAddFieldToDataStructureSetting(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsDataSource, TDeverirHandle hSetting,
                                                          const char* fieldName);
uint8_t ChartsWorkspaceFormRemoveFieldInDataStructureSetting(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsDataSource, TDeverirHandle hSetting,
                                                             const char* fieldName);
// Works on the setting alone and takes no node. To bring the setting to a node, use the function
// that names both.
uint8_t ChartsWorkspaceFormUpdateDataStructureSetting(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsDataSource, TDeverirHandle hSetting);
// The end of a setting that is no longer needed. Drop the handle afterwards, since a handle that
// is no live object is refused.
void ChartsWorkspaceFormDismissDataStructureSetting(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                    TDeverirHandle hChartsDataSource, TDeverirHandle hSetting);
// Adds hBase as a node with the setting prepared for it, so both should come from the same
// PrepareDataStructureSettingWithObject call.
uint8_t ChartsWorkspaceFormAddJoinTreeNode(TDeverirHandle context, TDeverirHandle hCMFormService,
                                           TDeverirHandle hChartsDataSource, TDeverirHandle hBase,
                                           TDeverirHandle hSetting);
// Proposes a name for the given nodeType within this data source. Node names are asked for per
// data source, so do not carry one over to another.
void ChartsWorkspaceFormObtainAvailableJoinTreeNodeDisplayName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                               TDeverirHandle hChartsDataSource, int32_t nodeType,
                                                               char** result);
// Check a typed name with this before adding or renaming a node. As with data source names, the
// answer can be out of date by the time of the add.
uint8_t ChartsWorkspaceFormIsJoinTreeNodeNameAvailable(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource, const char* displayName);
// Three things describe a query node: the holder to run in, the name and the statement. The name
// comes before the SQL, and the compiler does not notice if they are swapped.
uint8_t ChartsWorkspaceFormAddJoinTreeQueryNode(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle hChartsDataSource, TDeverirHandle hHolder,
                                                const char* displayName, const char* sql);
// Starts a pipeline from a holder and hands out hFile, which the add call below takes back. The
// WithNode variant starts from an existing node and goes with the update call.
uint8_t ChartsWorkspaceFormPrepareNewJoinTreeAggregationPipeline(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsDataSource,
                                                                 TDeverirHandle hSrcHolder, TDeverirHandle* hFile);
// Pass the same hSrcNode again to UpdateJoinTreeAggregationPipelineNode, since hFile alone does
// not say there which node is meant.
uint8_t ChartsWorkspaceFormPrepareJoinTreeAggregationPipelineWithNode(TDeverirHandle context,
                                                                      TDeverirHandle hCMFormService,
                                                                      TDeverirHandle hChartsDataSource,
                                                                      TDeverirHandle hSrcNode, TDeverirHandle* hFile);
// hForm and hFile are two different objects of the same handle type, form first. hFile is the one
// prepared above.
uint8_t ChartsWorkspaceFormAddJoinTreeAggregationPipelineNode(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                              TDeverirHandle hChartsDataSource, TDeverirHandle hForm,
                                                              TDeverirHandle hFile, const char* displayName);
// Takes no display name, so the node keeps the one it has; UpdateJoinTreeNodeDisplayName changes
// it.
uint8_t ChartsWorkspaceFormUpdateJoinTreeAggregationPipelineNode(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsDataSource,
                                                                 TDeverirHandle hSrcNode, TDeverirHandle hForm,
                                                                 TDeverirHandle hFile);
// Formats a script and returns it as a new text; the input is const and stays as it is. On a nil
// result keep the original script.
void ChartsWorkspaceFormObtainFormattedAggregationPipelineScript(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                 TDeverirHandle hChartsDataSource, const char* script,
                                                                 char** result);
// Takes a node, where RemoveJoinTreeNodeJoin takes the connection between two nodes. Do not use a
// join handle that belonged to the removed node without fetching it anew.
uint8_t ChartsWorkspaceFormRemoveJoinTreeNode(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              TDeverirHandle hChartsDataSource, TDeverirHandle hNode);
// Completes the edit begun with PrepareDataStructureSettingWithJoinTreeNode, so hNode should be
// the node the setting was made from.
uint8_t ChartsWorkspaceFormUpdateJoinTreeNodeWithDataStructureSetting(TDeverirHandle context,
                                                                      TDeverirHandle hCMFormService,
                                                                      TDeverirHandle hChartsDataSource,
                                                                      TDeverirHandle hNode, TDeverirHandle hSetting);
uint8_t ChartsWorkspaceFormUpdateJoinTreeNodeDisplayName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource, TDeverirHandle hNode,
                                                         const char* newDisplayName);
// Hands out three things at once. Both texts have to be released separately, and either can be
// nil, for instance when there is no SQL text to give.
uint8_t ChartsWorkspaceFormObtainJoinTreeNodeInfo(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsDataSource, TDeverirHandle hNode,
                                                  TDeverirHandle* hHolder, char** displayName, char** sql);
// Replaces name and statement together. To change just one, pass the other as
// ObtainJoinTreeNodeInfo gave it.
uint8_t ChartsWorkspaceFormUpdateJoinTreeQueryNode(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                   TDeverirHandle hChartsDataSource, TDeverirHandle hNode,
                                                   const char* newDisplayName, const char* newSQL);
// The direction counts: the source node comes first. Only the nodes are given, so details of the
// join are changed afterwards with UpdateJoinTreeNodeJoin.
uint8_t ChartsWorkspaceFormAddJoinTreeNodeJoin(TDeverirHandle context, TDeverirHandle hCMFormService,
                                               TDeverirHandle hChartsDataSource, TDeverirHandle hSourceNode,
                                               TDeverirHandle hTargetNode);
// Takes no form service, so the join it returns belongs to no data source yet. It is meant to be
// filled in and passed as hNewJoin below.
TDeverirHandle ChartsWorkspaceFormObtainNewJoin(TDeverirHandle context);
// The existing join comes first and its replacement second. The two have the same type, so the
// order is up to the caller.
uint8_t ChartsWorkspaceFormUpdateJoinTreeNodeJoin(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsDataSource, TDeverirHandle hOldJoin,
                                                  TDeverirHandle hNewJoin);
uint8_t ChartsWorkspaceFormRemoveJoinTreeNodeJoin(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsDataSource, TDeverirHandle hJoin);
// The parameter is named hChartsChart although the functions around it take a data source. Make
// sure which kind is expected, because a handle of the wrong kind is refused with a plain false.
uint8_t ChartsWorkspaceFormClearJoinTree(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         TDeverirHandle hChartsChart);
// Also names its parameter hChartsChart. A refused handle answers 0, which looks just like an
// empty join tree.
uint32_t ChartsWorkspaceFormObtainJoinTreeNodeCount(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                    TDeverirHandle hChartsChart);
// Finds a field by its full display name, while ObtainCustomField below goes by UUID. Both keys
// are const char*, so passing the wrong one compiles and may simply find nothing.
TDeverirHandle ChartsWorkspaceFormObtainChartsChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource,
                                                         const char* fieldFullDisplayName);
TDeverirHandle ChartsWorkspaceFormObtainCustomField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                    TDeverirHandle hChartsDataSource, const char* fieldUUID);
// The only one of the UUID-based add calls that takes a list: dependingFieldUUIDs holds the fields
// to be joined together, and is only read.
TDeverirHandle ChartsWorkspaceFormAddCustomConcatField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource, const char* appendingFieldUUID,
                                                       TDeverirHandle dependingFieldUUIDs);
// This and the next two have the same signature and differ only in the kind of custom field they
// create. Each returns the field, or nil.
TDeverirHandle ChartsWorkspaceFormAddCustomMappedField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource,
                                                       const char* appendingFieldUUID);
TDeverirHandle ChartsWorkspaceFormAddCustomChangeTypeField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                           TDeverirHandle hChartsDataSource,
                                                           const char* appendingFieldUUID);
TDeverirHandle ChartsWorkspaceFormAddCustomSortedField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource,
                                                       const char* appendingFieldUUID);
// Differs from the other add calls in both keys: the field is given by full display name and not
// by UUID, and dependingFields is not a list of UUIDs.
TDeverirHandle ChartsWorkspaceFormAddCustomCalculatedField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                           TDeverirHandle hChartsDataSource,
                                                           const char* appendingFieldFullDisplayName,
                                                           TDeverirHandle dependingFields);
// Starts an edit and returns the field to work on. Finish with UpdateCustomField or
// CancelUpdateCustomField, so that no edit is left open.
TDeverirHandle ChartsWorkspaceFormEditCustomField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsDataSource, TDeverirHandle customField);
uint8_t ChartsWorkspaceFormUpdateCustomField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsDataSource, TDeverirHandle customField);
// The counterpart of UpdateCustomField, with the same parameters. A false means that the edit may
// still be open.
uint8_t ChartsWorkspaceFormCancelUpdateCustomField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                   TDeverirHandle hChartsDataSource, TDeverirHandle customField);
uint8_t ChartsWorkspaceFormRemoveCustomField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsDataSource, TDeverirHandle customField);
// Reports nothing directly. Errors of single rows can be asked for with the next function.
void ChartsWorkspaceFormVerifyCustomField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                          TDeverirHandle hChartsDataSource, TDeverirHandle customField);
// Takes a dataset in place of the form service and data source, and a 64-bit row. As false can
// also mean a refused dataset, read errorMsg only after a true.
uint8_t ChartsWorkspaceFormObtainCustomFieldErrorAtRow(TDeverirHandle context, TDeverirHandle dataset,
                                                       const char* fieldUUID, int64_t rowIndex, char** errorMsg);
// The vector is a snapshot for the field as it is now. Fetch it again after the field has been
// changed.
void ChartsWorkspaceFormObtainCustomFieldAvailableValues(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource, TDeverirHandle customField,
                                                         TDeverirHandle* vector);
// currentCustomField names the custom field being worked on, which sets this call apart from
// FetchDataSourceFields. The list is new and belongs to the caller.
uint8_t ChartsWorkspaceFormObtainAllDataSourceFields(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsDataSource,
                                                     TDeverirHandle currentCustomField, int32_t fieldSortType,
                                                     TDeverirHandle* fieldList);
// Gives the name that other calls take as fieldFullDisplayName, so use this text rather than
// putting one together by hand.
void ChartsWorkspaceFormObtainChartFieldFullDisplayName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsDataSource, TDeverirHandle field,
                                                        char** result);
// Same parameters as the full display name call, but a different text. Do not use one where the
// other is asked for.
void ChartsWorkspaceFormObtainChartFieldIdentifier(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                   TDeverirHandle hChartsDataSource, TDeverirHandle field,
                                                   char** result);
// Carries no sort type, so it only tells the engine that it has changed. Calls that list fields
// get the type through their own fieldSortType.
void ChartsWorkspaceFormUpdatedFieldSortType(TDeverirHandle context, TDeverirHandle hCMFormService);
// star sets the state and does not toggle it: nonzero stars the function, 0 removes the star. The
// function is named by its full name, and no data source is involved.
uint8_t ChartsWorkspaceFormUpdateCustomCalculatedFieldFunctionStarState(TDeverirHandle context,
                                                                        TDeverirHandle hCMFormService,
                                                                        const char* functionFullName, uint8_t star);
uint8_t ChartsWorkspaceFormUnstarAllCustomCalculatedFieldFunctions(TDeverirHandle context,
                                                                   TDeverirHandle hCMFormService);
// The four paging calls move the preview and return only whether that worked. Ask
// DataSourcePreviewObtainPage afterwards for the page actually shown.
uint8_t ChartsWorkspaceFormDataSourcePreviewFirstPage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsDataSource);
uint8_t ChartsWorkspaceFormDataSourcePreviewLastPage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsDataSource);
uint8_t ChartsWorkspaceFormDataSourcePreviewNextPage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsDataSource);
uint8_t ChartsWorkspaceFormDataSourcePreviewPreviousPage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsDataSource);
// Reads the page as 64 bits, while DataSourcePreviewUpdatePage takes 32. Check the range before
// passing a value back: 4294967297 cut to 32 bits becomes 1.
int64_t ChartsWorkspaceFormDataSourcePreviewObtainPage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource);
// The limit and whether it is in use are separate, so a number from here matters only if
// DataSourcePreviewObtainUseLimit is true. It too is read as 64 bits and set as 32.
int64_t ChartsWorkspaceFormDataSourcePreviewObtainLimitNumber(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                              TDeverirHandle hChartsDataSource);
uint8_t ChartsWorkspaceFormDataSourcePreviewObtainUseLimit(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                           TDeverirHandle hChartsDataSource);
uint8_t ChartsWorkspaceFormDataSourcePreviewUpdatePage(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsDataSource, int32_t page);
// Sets the flag and the number in one call, so a limit has to be passed even when the flag is
// turned off. To change the number alone, use the next function.
uint8_t ChartsWorkspaceFormDataSourcePreviewUpdateUseLimit(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                           TDeverirHandle hChartsDataSource, uint8_t useLimit,
                                                           int32_t limit);
uint8_t ChartsWorkspaceFormDataSourcePreviewUpdateLimitNumber(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                              TDeverirHandle hChartsDataSource, int32_t limit);
// 0 is also the answer for a refused handle, so do not show it as a date without a check.
int64_t ChartsWorkspaceFormObtainDataSourceLastUpdateTime(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsDataSource);
// Filters, sorts and projections are saved by three separate calls. Each takes only the data
// source, so saving one does not cover the others.
void ChartsWorkspaceFormDataSourceSaveFilters(TDeverirHandle context, TDeverirHandle hCMFormService,
                                              TDeverirHandle hChartsDataSource);
void ChartsWorkspaceFormDataSourceSaveSorts(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hChartsDataSource);
void ChartsWorkspaceFormDataSourceSaveProjections(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsDataSource);
// Pairs with the EndEdit call below, which also has to be made if nothing was changed, then with
// isEdited 0.
void ChartsWorkspaceFormDataSourceEmbeddedFormBeginEdit(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsDataSource);
// isEdited is the caller's word on whether the form changed anything, so pass a true whenever an
// edit is to be taken up.
void ChartsWorkspaceFormDataSourceEmbeddedFormEndEdit(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsDataSource, uint8_t isEdited);

// Chart shelves: fields on them, aggregations, quick filters and sorts, ranges (bins) and
// value operations. A field is addressed by shelf index and position, both from 0.
int32_t ChartsWorkspaceFormObtainMetricsSize(TDeverirHandle context, TDeverirHandle hCMFormService,
                                             TDeverirHandle hChartsChart);
// metricIndex is the shelf, counted from 0 up to one less than ObtainMetricsSize. With 3 shelves
// the valid values are 0, 1 and 2.
void ChartsWorkspaceFormObtainMetricName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                         TDeverirHandle hChartsChart, int32_t metricIndex, char** result);
void ChartsWorkspaceFormObtainMetricTooltip(TDeverirHandle context, TDeverirHandle hCMFormService,
                                            TDeverirHandle hChartsChart, int32_t metricIndex, char** result);
// The number of fields on one shelf now. The next function gives how many it may take, so compare
// the two before inserting.
int32_t ChartsWorkspaceFormObtainMetricChartFieldsSize(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsChart, int32_t metricIndex);
// The limit is signed like the size. Do not treat 0 as "no room" without a check, as a refused
// handle gives 0 too.
int32_t ChartsWorkspaceFormObtainMetricChartFieldsLimit(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsChart, int32_t metricIndex);
// Turns a position into a field handle. Some calls below want the handle and others the two
// indexes, so both are worth having at hand.
TDeverirHandle ChartsWorkspaceFormObtainMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsChart, int32_t metricIndex,
                                                         int32_t fieldIndex);
// Takes the field handle and no position, unlike the name and tooltip calls for shelves.
void ChartsWorkspaceFormObtainMetricChartFieldFullDisplayName(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                              TDeverirHandle hChartsChart, TDeverirHandle chartField,
                                                              char** result);
// The source is a handle and the target a position, so the field may come from outside the
// shelves. Inserting adds to the shelf, where the replace call below takes the place of what is
// there.
uint8_t ChartsWorkspaceFormCopyAndInsertMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsChart, TDeverirHandle sourceChartField,
                                                         int32_t targetMetricIndex, int32_t targetFieldIndex);
uint8_t ChartsWorkspaceFormCopyAndReplaceMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsChart, TDeverirHandle sourceChartField,
                                                          int32_t targetMetricIndex, int32_t targetFieldIndex);
// Four integers in a row: source shelf, source position, target shelf, target position. To move
// the third field of the first shelf to the front of the second, pass 0, 2, 1, 0.
uint8_t ChartsWorkspaceFormMoveMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle hChartsChart, int32_t sourceMetricIndex,
                                                int32_t sourceFieldIndex, int32_t targetMetricIndex,
                                                int32_t targetFieldIndex);
// Takes the same four numbers as the move, but both positions have to hold a field already, since
// two fields change places.
uint8_t ChartsWorkspaceFormSwapMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                TDeverirHandle hChartsChart, int32_t sourceMetricIndex,
                                                int32_t sourceFieldIndex, int32_t targetMetricIndex,
                                                int32_t targetFieldIndex);
// Positions can shift once a field is gone, so fetch indexes again before the next call. To delete
// several fields, the list variant below avoids this.
uint8_t ChartsWorkspaceFormDeleteMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex);
// Takes the fields as a vector of objects and no indexes, so they may lie on different shelves.
uint8_t ChartsWorkspaceFormDeleteMetricChartFields(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                   TDeverirHandle hChartsChart, TDeverirHandle objectList);
// Empties one shelf, the one given. The fields of the other shelves are not addressed.
uint8_t ChartsWorkspaceFormClearMetricChartFields(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsChart, int32_t metricIndex);
uint8_t ChartsWorkspaceFormRenameMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex,
                                                  const char* newName);
// The types depend on the field at this position, so ask again after it has been replaced. Pass
// one of these values to the update call below.
void ChartsWorkspaceFormObtainAvailableAggregateTypes(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                      TDeverirHandle hChartsChart, int32_t metricIndex,
                                                      int32_t fieldIndex, TDeverirHandle* vector);
uint8_t ChartsWorkspaceFormUpdateMetricChartFieldAggregateType(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                               TDeverirHandle hChartsChart, int32_t metricIndex,
                                                               int32_t fieldIndex, int32_t newAggregateType);
// Gives two answers: the return value says whether the field can act as a group, and actedAsGroup
// whether it does so now. Read the slot only after a true.
uint8_t ChartsWorkspaceFormCheckMetricChartFieldSupportActAsGroup(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                  TDeverirHandle hChartsChart, int32_t metricIndex,
                                                                  int32_t fieldIndex, uint8_t* actedAsGroup);
// Takes no wanted state, so find out the current one through actedAsGroup above before calling.
uint8_t ChartsWorkspaceFormUpdateMetricChartFieldActAsGroup(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsChart, int32_t metricIndex,
                                                            int32_t fieldIndex);
// The field goes in as a handle, not a position. The return value and sortType are separate: after
// a false the slot is not to be used.
uint8_t ChartsWorkspaceFormObtainMetricChartFieldSortType(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                          TDeverirHandle hChartsChart, TDeverirHandle hChartsChartField,
                                                          int32_t* sortType);
// Only tells whether there is a filter. A false may also come from a refused field handle.
uint8_t ChartsWorkspaceFormObtainMetricChartFieldIsFiltered(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsChart,
                                                            TDeverirHandle hChartsChartField);
// Sets a filter from one criterion and one value, given as text whatever the type of the field. It
// returns nothing; ObtainMetricChartFieldIsFiltered can confirm it.
void ChartsWorkspaceFormQuickFilterMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                    TDeverirHandle hChartsChart, int32_t metricIndex,
                                                    int32_t fieldIndex, int32_t criteria, const char* value);
// Removes the filter of the field at one position. The next call takes only the chart and so
// covers all of its shelf fields.
void ChartsWorkspaceFormRemoveMetricChartFieldFilter(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsChart, int32_t metricIndex,
                                                     int32_t fieldIndex);
void ChartsWorkspaceFormRemoveAllMetricChartFieldFilters(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                         TDeverirHandle hChartsChart);
// The values are meant for sortCategory in the quick sort below. Ask per field, as the vector
// depends on the position given.
void ChartsWorkspaceFormObtainMetricChartFieldSupportedSortCategories(TDeverirHandle context,
                                                                      TDeverirHandle hCMFormService,
                                                                      TDeverirHandle hChartsChart, int32_t metricIndex,
                                                                      int32_t fieldIndex, TDeverirHandle* vector);
// Direction and category are separate: sortAsc is nonzero for ascending, and sortCategory is an
// enumeration value from the call above.
void ChartsWorkspaceFormQuickSortMetricChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                  TDeverirHandle hChartsChart, int32_t metricIndex, int32_t fieldIndex,
                                                  uint8_t sortAsc, int32_t sortCategory);
// Sorts can only be removed all together here; there is no call for a single field, as there is
// for filters.
void ChartsWorkspaceFormRemoveAllMetricChartFieldSorts(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsChart);
// Ask this before starting a range edit. The edit itself runs through the next three functions,
// all addressed by the same position.
uint8_t ChartsWorkspaceFormCheckMetricChartFieldSupportRange(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsChart, int32_t metricIndex,
                                                             int32_t fieldIndex);
// Opens the edit and returns the range information to change. Update or cancel finds the edit by
// shelf and position, so do not move fields while it is open.
TDeverirHandle ChartsWorkspaceFormEditMetricChartFieldRange(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsChart, int32_t metricIndex,
                                                            int32_t fieldIndex);
uint8_t ChartsWorkspaceFormCancelUpdateMetricChartFieldRange(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsChart, int32_t metricIndex,
                                                             int32_t fieldIndex);
// Takes no range object: the changes must already be in the one that EditMetricChartFieldRange
// returned.
uint8_t ChartsWorkspaceFormUpdateMetricChartFieldRange(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsChart, int32_t metricIndex,
                                                       int32_t fieldIndex);
// Removes the range from the field, where the cancel call above only gives up an edit of it.
uint8_t ChartsWorkspaceFormRemoveMetricChartFieldRangeInfo(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                           TDeverirHandle hChartsChart, int32_t metricIndex,
                                                           int32_t fieldIndex);
// Needs no chart: the stops are worked out from the field type, the aggregate type and the two
// bounds, which are given as texts with the minimum first.
void ChartsWorkspaceFormObtainDefaultCustomRangeStopValues(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                           int32_t fieldType, int32_t aggregateType,
                                                           const char* minValueStr, const char* maxValueStr,
                                                           TDeverirHandle* vector);
// Gives both a result and a text: formattedValue counts only after a true, and then has to be
// released by the caller.
uint8_t ChartsWorkspaceFormObtainFormattedRangeValueFromISODateTime(TDeverirHandle context,
                                                                    TDeverirHandle hCMFormService, int32_t fieldType,
                                                                    int32_t aggregateType, const char* isoDateTime,
                                                                    char** formattedValue);
// Shows what a range setting would give and takes it as an object of its own, so it can be used
// before the edit is accepted. The types are passed in and not read from a position.
void ChartsWorkspaceFormPreviewMetricChartFieldCustomRanges(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                            TDeverirHandle hChartsChart, int32_t fieldType,
                                                            int32_t aggregateType, TDeverirHandle hChartFieldRangeInfo,
                                                            char** result);
// The size comes back as text and not as a number, so it has to be tested for nil and parsed
// before calculating with it.
void ChartsWorkspaceFormCalculateBinSizeOfChartField(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                     TDeverirHandle hChartsChart, int32_t metricIndex,
                                                     int32_t fieldIndex, char** result);
// The Boolean tells only whether the fetch worked; the count is not handed out by this call.
uint8_t ChartsWorkspaceFormFetchChartFieldDistinctCount(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                        TDeverirHandle hChartsChart, int32_t metricIndex,
                                                        int32_t fieldIndex);
// Takes a data source and a field handle, although its neighbours take a chart and a position. A
// chart passed by habit compiles and is refused.
uint8_t ChartsWorkspaceFormChartUpdateRangeFieldMinMaxValues(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                             TDeverirHandle hChartsDataSource,
                                                             TDeverirHandle hChartsChartField);
// Value operations follow the pattern of the aggregate types: ask for the choices at a position
// here, then pass one of them to the update call below. The vector is the caller's to release.
void ChartsWorkspaceFormObtainAvailableValueOperations(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                       TDeverirHandle hChartsChart, int32_t metricIndex,
                                                       int32_t fieldIndex, TDeverirHandle* vector);
uint8_t ChartsWorkspaceFormUpdateMetricChartFieldValueOperation(TDeverirHandle context, TDeverirHandle hCMFormService,
                                                                TDeverirHandle hChartsChart, int32_t metricIndex,
                                                                int32_t fieldIndex, int32_t newValueOperation);

} // namespace Engine

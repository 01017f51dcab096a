// The facade's members for saved connections at work: opening, using and closing them and their
// databases, their profile, marks, copies and text-filter properties.
#include "engine/CCDeverirConnections.h"

#include "engine/LibCC.h"

#include <QPair>
#include <QStringList>

bool TCCDeverirConnectionsFamily::attachDatabase(TDeverirHandle hServer, const QString& fileName,
                                                 const QString& databaseName, bool isEncrypted, const QString& password)
{
  // The byte arrays are temporaries that live until the end of this full expression, and so
  // through the call. Moving a constData() pointer into a variable of its own on an earlier line
  // would leave it dangling. An empty password arrives as a pointer to an empty text, not as nil.
  return LibCC::attachDatabase(FCCHandle, hServer, fileName.toUtf8().constData(), databaseName.toUtf8().constData(),
                               isEncrypted, password.toUtf8().constData()) != 0;
}

bool TCCDeverirConnectionsFamily::forceDeleteObject(TDeverirHandle hCMBase)
{
  return LibCC::forceDeleteObject(FCCHandle, hCMBase) != 0;
}

bool TCCDeverirConnectionsFamily::undropObject(TDeverirHandle hCMBase)
{
  return LibCC::undropObject(FCCHandle, hCMBase) != 0;
}

bool TCCDeverirConnectionsFamily::undropMultipleObjects(const QList<TDeverirHandle>& objectList)
{
  // Named so that it outlives the entry, which receives only the bare handle; it is freed on
  // return.
  const TCCPtrVector objects = TCCPtrVector::Of(objectList);
  return LibCC::undropMultipleObjects(FCCHandle, objects.Handle()) != 0;
}

bool TCCDeverirConnectionsFamily::flashbackMultipleRecycleBinObjects(const QList<TDeverirHandle>* objectList)
{
  // Both branches give a vector owned here, so the entry cannot tell a nil list from an empty one.
  const TCCPtrVector objects = objectList ? TCCPtrVector::Of(*objectList) : TCCPtrVector::Create();
  return LibCC::flashbackMultipleRecycleBinObjects(FCCHandle, objects.Handle()) != 0;
}

bool TCCDeverirConnectionsFamily::purgeMultipleRecycleBinObjects(const QList<TDeverirHandle>* objectList)
{
  // A nil list is handled as in flashbackMultipleRecycleBinObjects and does not mean every object;
  // purging a whole schema has its own method.
  const TCCPtrVector objects = objectList ? TCCPtrVector::Of(*objectList) : TCCPtrVector::Create();
  return LibCC::purgeMultipleRecycleBinObjects(FCCHandle, objects.Handle()) != 0;
}

bool TCCDeverirConnectionsFamily::purgeAllRecycleBinObjectsInSchema(TDeverirHandle hCMSchema, bool isPurgeDBA)
{
  return LibCC::purgeAllRecycleBinObjectsInSchema(FCCHandle, hCMSchema, isPurgeDBA) != 0;
}

bool TCCDeverirConnectionsFamily::scheduleActionPrepareTask(TDeverirHandle hCMBase, void* systemTask)
{
  // The task object is handed through as an untyped pointer and is neither inspected nor released
  // here.
  return LibCC::scheduleActionPrepareTask(FCCHandle, hCMBase, systemTask) != 0;
}

bool TCCDeverirConnectionsFamily::scheduleActionSetTask(TDeverirHandle hCMBase, void* systemTask,
                                                        bool cancelCredentials)
{
  return LibCC::scheduleActionSetTask(FCCHandle, hCMBase, systemTask, cancelCredentials) != 0;
}

void TCCDeverirConnectionsFamily::scheduleActionFinalizeTask(void* systemTask)
{
  LibCC::scheduleActionFinalizeTask(FCCHandle, systemTask);
}

bool TCCDeverirConnectionsFamily::markServerAsStarred(TDeverirHandle hServer, bool starred, QString& outErrorMessage)
{
  // The list type must be spelled out. A bare {hServer} would match the overload for a single
  // handle, which is this method, and call it without end.
  return markServerAsStarred(QList<TDeverirHandle>{hServer}, starred, outErrorMessage);
}

bool TCCDeverirConnectionsFamily::markServerAsStarred(const QList<TDeverirHandle>& serverList, bool starred,
                                                      QString& outErrorMessage)
{
  const TCCPtrVector servers = TCCPtrVector::Of(serverList);
  TCCTextResult error;
  // The comparison is stored first because the message must be read after the entry has filled it
  // and before the result is returned. The message is copied on success too, which clears an older
  // one in the caller's variable.
  const bool marked = LibCC::markServerAsStarred(FCCHandle, servers.Handle(), starred, error.Out()) != 0;
  outErrorMessage = error.Text();
  return marked;
}

bool TCCDeverirConnectionsFamily::markServerAsHidden(TDeverirHandle hServer, bool hidden, QString& outErrorMessage)
{
  // One connection is marked as a list of one, so both overloads share the same error handling.
  return markServerAsHidden(QList<TDeverirHandle>{hServer}, hidden, outErrorMessage);
}

bool TCCDeverirConnectionsFamily::markServerAsHidden(const QList<TDeverirHandle>& serverList, bool hidden,
                                                     QString& outErrorMessage)
{
  const TCCPtrVector servers = TCCPtrVector::Of(serverList);
  TCCTextResult error;
  const bool marked = LibCC::markServerAsHidden(FCCHandle, servers.Handle(), hidden, error.Out()) != 0;
  outErrorMessage = error.Text();
  return marked;
}

bool TCCDeverirConnectionsFamily::markServerColor(TDeverirHandle hServer, uint32_t color, QString& outErrorMessage)
{
  return markServerColor(QList<TDeverirHandle>{hServer}, color, outErrorMessage);
}

bool TCCDeverirConnectionsFamily::markServerColor(const QList<TDeverirHandle>& serverList, uint32_t color,
                                                  QString& outErrorMessage)
{
  const TCCPtrVector servers = TCCPtrVector::Of(serverList);
  TCCTextResult error;
  // The colour goes through as the caller's raw 32-bit value; no channels are swapped on this
  // path.
  const bool marked = LibCC::markServerColor(FCCHandle, servers.Handle(), color, error.Out()) != 0;
  outErrorMessage = error.Text();
  return marked;
}

QList<QPair<QString, QString>>
TCCDeverirConnectionsFamily::obtainServerTextFilterPropertiesForDisplay(TDeverirHandle hServer)
{
  // The entry fills both vectors in step: the texts at index i of each form one pair.
  TCCStrVector first = TCCStrVector::Create(), second = TCCStrVector::Create();
  LibCC::obtainServerTextFilterPropertiesForDisplay(FCCHandle, hServer, first.Handle(), second.Handle());
  QStringList firstTexts, secondTexts;
  // Nil texts must keep their places, or later pairs would shift. With first texts a, nil, c and
  // second texts 1, 2, 3, skipping the nil would pair c with 2 instead of 3.
  PourStrVector(first.Handle(), firstTexts, TCCNilText::Empty);
  PourStrVector(second.Handle(), secondTexts, TCCNilText::Empty);
  QList<QPair<QString, QString>> pairs;
  // The first list sets the number of pairs. Three first texts and two second ones give a third
  // pair with an empty second text, while surplus second texts are left out.
  for (qsizetype i = 0; i < firstTexts.size(); ++i)
    pairs.append({firstTexts.at(i), i < secondTexts.size() ? secondTexts.at(i) : QString()});
  return pairs;
}

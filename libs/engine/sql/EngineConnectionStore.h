// The user's saved connections ("My Connections"): the local project's connections with their
// settings and profiles, and the groups the user sorts them into, kept in a versioned file of
// their own in the user's configuration folder and written again, whole and atomically, whenever
// a bracket that wrote to them closes.
//
// Secrets stay in the enciphered form in which the program wrote them (through the encrypt
// callback); the store never sees a plain password. A file that cannot be read is left as it is
// and nothing is written over it until it is mended or removed, so that nothing in it is lost.
//
// Threads: every member may be called from any thread.
#pragma once

#include "cc_engine.h"

#include <QJsonObject>
#include <QString>

namespace Engine {

// $XDG_CONFIG_HOME/deverir-dravent/connections.json
QString ConnectionStoreFile();

// Reads the file into the project the first time and from then on keeps the project's
// connections and the file in step; later calls keep the objects as they are, so that handles
// stay valid. Tells the context's observers "ProjectObjectListFetched". False, and an error
// that names the file and the place, when the file cannot be read.
[[nodiscard]] bool FetchLocalProject(TDeverirHandle context, TDeverirHandle project, QString& error);
// Whether FetchLocalProject has read the project's file, read it whole and is done with it.
bool IsLocalProjectRead(TDeverirHandle project);
// The project leaves the store: nothing is written for it any more.
void ForgetLocalProject(TDeverirHandle project);

// Private exports for tests: a connection as the file holds it, and one built from that form
// into a project; nil when the form is not one.
QJsonObject ConnectionToJson(TDeverirHandle server);
TDeverirHandle ConnectionFromJson(TDeverirHandle project, const QJsonObject& json);
// The stored form written into a connection that exists already (a dirty copy, or the saved
// connection an edit goes back into) as the file is read: the writes save nothing by themselves.
void FillConnectionFromJson(TDeverirHandle server, const QJsonObject& json);
// Writes the file of the project above the object again and tells the observers, as a closed
// bracket inside it does.
void SaveConnectionsAbove(TDeverirHandle object);

// An object's place below its project, one name per level joined by backslashes ("My
// Connections", then "Sales", then "main"); empty for a dead context.
QString ObjectKeyPath(TDeverirHandle context, TDeverirHandle object);

} // namespace Engine

// What the cloud client checks before a request leaves: the texts a user typed (account IDs,
// names, passwords, project names) and a cloud's address. Each answers without a request.
#pragma once

#include <QString>

namespace Engine {

// An account ID is an e-mail address: 3 to 254 characters, one "@" between a local part and a
// domain with a dot, no space or control character.
bool IsValidDeverirID(const QString& deverirID);
// A person's name: 1 to 64 characters, not all spaces, no control character.
bool IsValidCloudUserName(const QString& userName);
// 8 to 128 characters without control characters.
bool IsValidCloudPassword(const QString& password);
// Why a project name cannot be used; empty when it can. A name is 1 to 255 characters, not all
// spaces, without control characters.
QString CloudProjectNameProblem(const QString& name);
// The same for a name of another kind of cloud object ("workspace"), named so in the reason.
QString CloudObjectNameProblem(const QString& name, const QString& what);
// Why the address cannot be a cloud's; empty when it can. https, or http on a loopback host only;
// a host; no user name, password, query or fragment.
QString CloudAddressProblem(const QString& address);
bool IsLoopbackHost(const QString& host);

} // namespace Engine

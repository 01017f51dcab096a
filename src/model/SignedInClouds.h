// The clouds of a context whose account is signed in, the one place the pickers, the "Add To" box,
// the snippet copies and the connection tree learn them from.
//
// Threads: any; the context's cloud list is read under its lock, the sign-ins asked after it.
#pragma once

#include "DeverirAbi.h"

#include <QList>
#include <QString>

class TCMContext;

struct TSignedInCloud {
  TDeverirHandle Handle = 0;
  QString Uuid;
  QString Name;
  bool Public = false;
};

// In the order of the context's list; a session the service no longer accepts does not count.
QList<TSignedInCloud> SignedInClouds(TCMContext* context);

// Whether any cloud of the context is signed in.
bool HasActiveCloudSignIn(TCMContext* context);

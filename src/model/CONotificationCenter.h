// The program's side of the core library's notification center: one instance on the engine
// context, created at start-up and freed first at shut-down.
//
// Threads: every member may be called from any thread, also from inside a handler. Handlers run
// on the thread the core library delivers on (for postNotification, the posting thread). A
// remove returns once no removed registration can be called any more: it waits for the calls
// to them still running on other threads, serving the thread center's Synchronize requests
// meanwhile when it is the main thread.
#pragma once

#include "DeverirAbi.h"

#include <QString>

class TNotificationTarget;

class TCONotificationCenter {
public:
  explicit TCONotificationCenter(TDeverirHandle CCDeverirHandle);
  ~TCONotificationCenter();
  TCONotificationCenter(const TCONotificationCenter&) = delete;
  TCONotificationCenter& operator=(const TCONotificationCenter&) = delete;

  // Calls methodName on methodObject for each notificationName about subject (nil: any subject).
  int32_t addObserver(void* observer, TNotificationTarget* methodObject, const QString& methodName,
                      const QString& notificationName, TDeverirHandle subject, void* uiUserInfo);
  void removeObserver(int32_t observerID);
  void removeAllObserver(void* observer);
  void removeAllObserver(void* observer, const QString& notificationName);
  void removeAllObserver(void* observer, const QString& notificationName, TDeverirHandle subject);
  void removeAllObserverWithMethodInstance(TNotificationTarget* methodObject);
  // userInfo reaches the handlers as ccUserInfo.
  void postNotification(const QString& notificationName, TDeverirHandle subject, void* userInfo);

  TDeverirHandle FCCHandle = 0;

private:
  void WaitRemovedCalls();
};

extern TCONotificationCenter* CONotificationCenter;

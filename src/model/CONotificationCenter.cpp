#include "model/CONotificationCenter.h"

#include "core/DeverirThreadCenter.h"

#include "core/MainThread.h"
#include "engine/CCDeverir.h"
#include "model/NotificationHandlers.h"

#include <QEvent>
#include <QtGlobal>

#include <exception>

TCONotificationCenter* CONotificationCenter = nullptr;

namespace {

// How long the main thread waits for a call on another thread before it serves Synchronize
// requests again: that call may itself be waiting for the main thread.
constexpr int32_t MainThreadWaitSliceMs = 5;
constexpr int32_t WorkerWaitSliceMs = 1000;

// Delivers a notification to the handler its registration names; a name the target lacks is
// ignored. Called by the core library, often on one of its workers where no dialog may open:
// a handler's exception must not cross into it, so it ends here with a warning in the log.
void NotificationCenterCallback(void* observer, void* methodObject, const char* methodName,
                                const char* notificationName, TDeverirHandle subject, void* ccUserInfo,
                                void* uiUserInfo)
{
  if (!methodObject)
    return;
  auto& target = *static_cast<TNotificationTarget*>(methodObject);
  const TNotificationHandler handler = target.NotificationHandlers().Find(QByteArray(methodName));
  if (!handler)
    return;
  try {
    handler(target, observer, QString::fromUtf8(notificationName), subject, ccUserInfo, uiUserInfo);
  } catch (const std::exception& error) {
    qWarning("Notification handler %s failed: %s", methodName, error.what());
  } catch (...) {
    qWarning("Notification handler %s failed", methodName);
  }
}

} // namespace

TCONotificationCenter::TCONotificationCenter(TDeverirHandle CCDeverirHandle)
    : FCCHandle(TCCDeverir::notificationCenterCreate(CCDeverirHandle, NotificationCenterCallback))
{}

TCONotificationCenter::~TCONotificationCenter() { TCCDeverir::notificationCenterFree(FCCHandle); }

int32_t TCONotificationCenter::addObserver(void* observer, TNotificationTarget* methodObject, const QString& methodName,
                                           const QString& notificationName, TDeverirHandle subject, void* uiUserInfo)
{
  return TCCDeverir::notificationCenterAddObserver(FCCHandle, observer, methodObject, methodName.toUtf8().constData(),
                                                   notificationName.toUtf8().constData(), subject, uiUserInfo);
}

void TCONotificationCenter::removeObserver(int32_t observerID)
{
  TCCDeverir::notificationCenterRemoveObserver(FCCHandle, observerID);
  WaitRemovedCalls();
}

void TCONotificationCenter::removeAllObserver(void* observer)
{
  TCCDeverir::notificationCenterRemoveAllObserver(FCCHandle, observer);
  WaitRemovedCalls();
}

void TCONotificationCenter::removeAllObserver(void* observer, const QString& notificationName)
{
  TCCDeverir::notificationCenterRemoveAllObserverForName(FCCHandle, observer, notificationName.toUtf8().constData());
  WaitRemovedCalls();
}

void TCONotificationCenter::removeAllObserver(void* observer, const QString& notificationName, TDeverirHandle subject)
{
  TCCDeverir::notificationCenterRemoveAllObserverForNameAndSubject(FCCHandle, observer,
                                                                   notificationName.toUtf8().constData(), subject);
  WaitRemovedCalls();
}

void TCONotificationCenter::removeAllObserverWithMethodInstance(TNotificationTarget* methodObject)
{
  TCCDeverir::notificationCenterRemoveAllObserverWithTarget(FCCHandle, methodObject);
  WaitRemovedCalls();
}

void TCONotificationCenter::postNotification(const QString& notificationName, TDeverirHandle subject, void* userInfo)
{
  TCCDeverir::notificationCenterPost(FCCHandle, notificationName.toUtf8().constData(), subject, userInfo);
}

// A handler still running on a worker may wait in Synchronize for the main thread; the main
// thread therefore serves those requests while it waits.
void TCONotificationCenter::WaitRemovedCalls()
{
  const bool onMainThread = IsMainThread();
  const int32_t slice = onMainThread ? MainThreadWaitSliceMs : WorkerWaitSliceMs;
  while (!TCCDeverir::notificationCenterWaitRemovedCalls(FCCHandle, slice))
    if (onMainThread && DeverirThreadCenter)
      DeverirThreadCenter->ServeSynchronize();
}

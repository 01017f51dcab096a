// Which forms have workers running: a form marks itself before it starts a worker whose end it
// must await, and refuses to close while marked; the worker unmarks it when it ends. Begin and
// End may be called from any thread (they run their step on the main thread and wait for it);
// IsCriticalThreadOpen is asked on the main thread. Owners that are not widgets are ignored.
#pragma once

#include <QObject>

// Says on the main thread when a form's last critical worker ended (the form is only a key: it
// may be gone).
class TCriticalWorkers : public QObject {
  Q_OBJECT
public:
  static TCriticalWorkers& Instance();

signals:
  void Ended(const QObject* owner);
};

void BeginCriticalThreadOpen(QObject* AOwner);
void EndCriticalThreadOpen(QObject* AOwner);
bool IsCriticalThreadOpen(QObject* AOwner);

void BeginThreadOpen(QObject* AOwner);
void EndThreadOpen(QObject* AOwner);
// The number of workers a form has running; 0 when none.
int ThreadOpenCount(QObject* AOwner);

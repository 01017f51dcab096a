// Announces on the main thread that the options took new values (the options dialog's OK), so
// that what shows them takes them up at once.
#pragma once

#include <QObject>

class TOptionsNotifier : public QObject {
  Q_OBJECT

signals:
  void OptionsChanged();
};

// The one notifier of the program.
TOptionsNotifier& OptionsNotifier();

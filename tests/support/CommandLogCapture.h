// Captures what the engine's command manager records ("deverir.engine.commands"), from any
// thread, while the object lives; other messages pass on to the handler that was in place.
#pragma once

#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>

class TCommandLogCapture {
public:
  TCommandLogCapture()
  {
    Lines().clear();
    QLoggingCategory::setFilterRules(QStringLiteral("deverir.engine.commands.info=true"));
    Previous() = qInstallMessageHandler(Capture);
  }
  ~TCommandLogCapture()
  {
    qInstallMessageHandler(Previous());
    QLoggingCategory::setFilterRules(QString());
  }
  TCommandLogCapture(const TCommandLogCapture&) = delete;
  TCommandLogCapture& operator=(const TCommandLogCapture&) = delete;

  QStringList Recorded() const
  {
    const QMutexLocker locker(&Lock());
    return Lines();
  }

private:
  static void Capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
  {
    if (context.category && qstrcmp(context.category, "deverir.engine.commands") == 0) {
      const QMutexLocker locker(&Lock());
      Lines().append(message);
    } else if (Previous()) {
      Previous()(type, context, message);
    }
  }
  static QMutex& Lock()
  {
    static QMutex lock;
    return lock;
  }
  static QStringList& Lines()
  {
    static QStringList lines;
    return lines;
  }
  static QtMessageHandler& Previous()
  {
    static QtMessageHandler previous = nullptr;
    return previous;
  }
};

// Notification handlers found by name. Every class that observes notifications derives from
// TNotificationTarget and lists its handlers in a table chained to its base class's table;
// names compare without regard to ASCII letter case. A handler has the parameters
// (observer, notificationName, subject, ccUserInfo, uiUserInfo) and no result.
//
//   class TChartView : public TNotificationTarget {
//     DEVERIR_NOTIFICATION_HANDLERS(TChartView)
//   public:
//     void OnChartsChartDataFetched(void*, const QString&, TDeverirHandle, void*, void*);
//   };
//   DEVERIR_NOTIFICATION_TABLE(TChartView, TNotificationTarget,
//                              DEVERIR_NOTIFICATION_HANDLER(TChartView, OnChartsChartDataFetched))
//
// Threads: a table is built on first use (thread-safe) and never changes afterwards.
#pragma once

#include "DeverirAbi.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <initializer_list>
#include <utility>

class TNotificationTarget;

using TNotificationHandler = void (*)(TNotificationTarget& target, void* observer, const QString& notificationName,
                                      TDeverirHandle subject, void* ccUserInfo, void* uiUserInfo);

class TNotificationHandlerTable {
public:
  using TEntry = std::pair<QByteArray, TNotificationHandler>;

  TNotificationHandlerTable(const TNotificationHandlerTable* base, std::initializer_list<TEntry> entries) : FBase(base)
  {
    for (const auto& [name, handler] : entries)
      FHandlers.insert(name.toLower(), handler);
  }

  // The handler of this class or, failing that, of the nearest ancestor; nil when none.
  TNotificationHandler Find(const QByteArray& name) const
  {
    const QByteArray key = name.toLower();
    for (const TNotificationHandlerTable* table = this; table; table = table->FBase)
      if (const auto found = table->FHandlers.constFind(key); found != table->FHandlers.constEnd())
        return found.value();
    return nullptr;
  }

  // Calls the member Method of Class on a target known to be a Class.
  template <class Class, void (Class::*Method)(void*, const QString&, TDeverirHandle, void*, void*)>
  static TEntry Entry(const char* name)
  {
    return {QByteArray(name), [](TNotificationTarget& target, void* observer, const QString& notificationName,
                                 TDeverirHandle subject, void* ccUserInfo, void* uiUserInfo) {
              (static_cast<Class&>(target).*Method)(observer, notificationName, subject, ccUserInfo, uiUserInfo);
            }};
  }

private:
  const TNotificationHandlerTable* FBase;
  // Keys in ASCII lower case.
  QHash<QByteArray, TNotificationHandler> FHandlers;
};

// The root of the classes whose methods notifications call.
class TNotificationTarget {
public:
  virtual ~TNotificationTarget() = default;
  virtual const TNotificationHandlerTable& NotificationHandlers() const { return HandlerTable(); }
  static const TNotificationHandlerTable& HandlerTable()
  {
    static const TNotificationHandlerTable table(nullptr, {});
    return table;
  }
};

// Declares the table of Class, first thing in its body (what follows is private).
#define DEVERIR_NOTIFICATION_HANDLERS(Class)                                                                           \
public:                                                                                                                \
  const TNotificationHandlerTable& NotificationHandlers() const override { return Class::HandlerTable(); }             \
  static const TNotificationHandlerTable& HandlerTable();                                                              \
                                                                                                                       \
private:

// Defines the table of Class from DEVERIR_NOTIFICATION_HANDLER entries, built on first use.
#define DEVERIR_NOTIFICATION_TABLE(Class, Base, ...)                                                                   \
  const TNotificationHandlerTable& Class::HandlerTable()                                                               \
  {                                                                                                                    \
    static const TNotificationHandlerTable table(&Base::HandlerTable(), {__VA_ARGS__});                                \
    return table;                                                                                                      \
  }

#define DEVERIR_NOTIFICATION_HANDLER(Class, Method) TNotificationHandlerTable::Entry<Class, &Class::Method>(#Method)

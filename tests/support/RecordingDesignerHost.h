// A designer host for tests that hold a designer without a workspace window: it hands out the
// actions a test gives it and records what the designer asked for; folders it "opens" and the
// connection dialogs it "shows" are only recorded, and FCanOpenFolders stands for a desktop that
// has (or lacks) a file manager.
#pragma once

#include "widgets/ChartsDesignerHost.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class TRecordingDesignerHost final : public TChartsDesignerHost {
public:
  QAction* WindowAction(TWindowAction action) const override { return FActions.value(action); }
  void OpenObjectDesigner(TChartsDesignKind kind, TDeverirHandle object) override { FOpened.append({kind, object}); }
  void CloseObjectDesigner(TDeverirHandle object) override { FClosed.append(object); }
  bool OpenContainingFolder(const QString& file) override
  {
    FOpenedFolders.append(file);
    return FCanOpenFolders;
  }

  // The dialogs are only recorded; OnDuplicate, when set, acts for the connection dialog on the
  // prepared copy it was given.
  bool AddDataSourceConnections(QWidget*, TDeverirHandle, TDeverirHandle dataSource,
                                const QList<TDeverirHandle>& checkedServers) override
  {
    FAddedConnections.append({dataSource, checkedServers});
    return true;
  }
  bool EditDuplicatedConnection(QWidget*, TDeverirHandle prepared) override
  {
    FDuplicated.append(prepared);
    if (OnDuplicate)
      OnDuplicate(prepared);
    return true;
  }

  // OnEditSource, when set, acts for the dialog on the data source's connection and answers
  // whether the data source took the edit; without it the dialog is cancelled.
  bool EditDataSourceConnection(QWidget*, TDeverirHandle dataSource, TDeverirHandle server,
                                const QList<TDeverirHandle>& checkedServers, bool& edited) override
  {
    FEditedSources.append({dataSource, server, checkedServers});
    edited = OnEditSource && OnEditSource(dataSource, server);
    return true;
  }

  void SetDashboardObjectListSortBy(TDVDashboardObjectListSortBy sortBy) override { FSortChoices.append(sortBy); }
  QList<QPair<QString, TDeverirHandle>> ObtainDashboardList() const override { return FDashboards; }

  struct TEditedSource {
    TDeverirHandle DataSource = 0;
    TDeverirHandle Server = 0;
    QList<TDeverirHandle> Checked;
  };
  QHash<TWindowAction, QAction*> FActions;
  QList<TEditedSource> FEditedSources;
  std::function<bool(TDeverirHandle dataSource, TDeverirHandle server)> OnEditSource;
  QList<QPair<TDeverirHandle, QList<TDeverirHandle>>> FAddedConnections;
  QList<TDeverirHandle> FDuplicated;
  std::function<void(TDeverirHandle)> OnDuplicate;
  QList<QPair<TChartsDesignKind, TDeverirHandle>> FOpened;
  QList<TDeverirHandle> FClosed;
  QList<QString> FOpenedFolders;
  bool FCanOpenFolders = true;
  QList<TDVDashboardObjectListSortBy> FSortChoices;
  // The dashboards the host lists, in the order given.
  QList<QPair<QString, TDeverirHandle>> FDashboards;
};

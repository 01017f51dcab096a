// A designer host for tests that hold a designer without a workspace window: it hands out the
// actions a test gives it and records what the designer asked for; folders it "opens" are only
// recorded, and FCanOpenFolders stands for a desktop that has (or lacks) a file manager.
#pragma once

#include "widgets/ChartsDesignerHost.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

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

  QHash<TWindowAction, QAction*> FActions;
  QList<QPair<TChartsDesignKind, TDeverirHandle>> FOpened;
  QList<TDeverirHandle> FClosed;
  QList<QString> FOpenedFolders;
  bool FCanOpenFolders = true;
};

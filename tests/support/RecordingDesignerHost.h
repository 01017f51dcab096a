// A designer host for tests that hold a chart or dashboard designer without a workspace window:
// it hands out the actions a test gives it and records what the designer asked for.
#pragma once

#include "widgets/ChartsDesignerHost.h"

#include <QHash>
#include <QList>
#include <QPair>

class TRecordingDesignerHost final : public TChartsDesignerHost {
public:
  QAction* WindowAction(TWindowAction action) const override { return FActions.value(action); }
  void OpenObjectDesigner(TChartsDesignKind kind, TDeverirHandle object) override { FOpened.append({kind, object}); }
  void CloseObjectDesigner(TDeverirHandle object) override { FClosed.append(object); }

  QHash<TWindowAction, QAction*> FActions;
  QList<QPair<TChartsDesignKind, TDeverirHandle>> FOpened;
  QList<TDeverirHandle> FClosed;
};

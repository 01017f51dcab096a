// The memory of the editor windows of one workspace window: where each editor class was last put,
// its size and the sizes of its panes and grid columns, for as long as the workspace window lives.
// Nothing goes to the registry. Sizes are kept in milli-points, so a window moved to a monitor of
// another scale comes back at the same physical size. Every window of one class (by its class
// name) shares one entry.
//
// Main thread only.
#pragma once

#include <QHash>
#include <QRect>
#include <QString>

#include <memory>

class QHeaderView;
class QWidget;
class TBaseForm;

// How a form places itself, read from the form's "Position" property (poDesigned when absent):
// only the first four let a remembered position apply.
enum TFormPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};

struct TChartsFormSessionInfoSaveLoad {
  // (0, 0, 0, 0): no rectangle remembered.
  QRect Rect{QPoint(0, 0), QPoint(-1, -1)};
  QHash<QString, int> GridColumnWidths;
  QHash<QString, int> ControlWidths;
  QHash<QString, int> ControlHeights;
};

class TChartsFormSessionInfoSaveLoadManager {
public:
  void SaveRect(TBaseForm* form);
  void LoadRect(TBaseForm* form);
  // A grid column is a section of the grid's horizontal header.
  void SaveGridColumnWidth(TBaseForm* form, const QString& key, QHeaderView* header, int section);
  void LoadGridColumnWidth(TBaseForm* form, const QString& key, QHeaderView* header, int section);
  void SaveControlWidth(TBaseForm* form, const QString& key, QWidget* control);
  void LoadControlWidth(TBaseForm* form, const QString& key, QWidget* control);
  void SaveControlHeight(TBaseForm* form, const QString& key, QWidget* control);
  void LoadControlHeight(TBaseForm* form, const QString& key, QWidget* control);

  // The entry of a class name, nil when none was made.
  const TChartsFormSessionInfoSaveLoad* Find(const QString& className) const;

private:
  TChartsFormSessionInfoSaveLoad& EntryOf(TBaseForm* form);

  QHash<QString, std::shared_ptr<TChartsFormSessionInfoSaveLoad>> FFormInfos;
};

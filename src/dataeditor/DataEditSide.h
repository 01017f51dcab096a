// TDataEditSide: the side pane of value editors under the data editor's views (TSideEditorPane)
// and the splitter the two share. It follows the grid's current cell, keeps the pane's height as
// its share of the room when the user drags it, and saves and restores the pane's height, its
// ratio and the two heights its expand button switches between under the host's registry key.
// Its "History" page (THistoryPane) shows the statements the data view ran: the list the host
// hands over is kept until the page is first made, and read again when its tab is chosen.
//
// The controller owns the splitter, the pane, the history page and the list. Main thread only.
#pragma once

#include "DeverirAbi.h"

#include <QObject>

class QBoxLayout;
class QSplitter;
class QString;
class QWidget;
class TCCDataset;
class TDeverirGrid;
class THistoryPane;
class TSideEditorPane;

class TDataEditSide : public QObject {
  Q_OBJECT
public:
  // The splitter takes views and goes into layout, stretched; frame parents them.
  TDataEditSide(QWidget* frame, QWidget* views, QBoxLayout* layout);

  TSideEditorPane* Pane() const { return FPane; }
  QSplitter* Splitter() const { return FSplitter; }

  // The history page, made when first asked for or when its tab is first offered.
  THistoryPane* HistoryPane();
  void SetHistory(TDeverirHandle historyItems);
  void ShowHistory(bool shown);
  // The list handed over last, read again (after a save).
  void ReadHistoryAgain() { SetHistory(FHistoryItems); }

  // Another dataset is shown in the grid (nil for none).
  void DatasetShown(TCCDataset* dataset, TDeverirGrid* grid);

  // The pane's height within the splitter; a height it cannot take changes nothing.
  void SetHeight(int height);
  void SaveHeights(const QString& regKey);
  void RestoreHeights(const QString& regKey);

signals:
  // The column statistics page was chosen.
  void ColumnStatisticsChosen();
  // The grid's current cell moved to another column.
  void CurrentColumnChanged();
  // The pane was hidden.
  void Hidden();

private:
  double Scale() const;

  QWidget* FFrame;
  QSplitter* FSplitter = nullptr;
  TSideEditorPane* FPane = nullptr;
  THistoryPane* FHistoryPane = nullptr;
  // The history list handed over before the page was made.
  TDeverirHandle FHistoryItems = 0;
};

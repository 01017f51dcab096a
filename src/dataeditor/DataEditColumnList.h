// The column list beside the data editor's grid: "Show/Hide Columns", a check list with one item
// per column (ticked while the column shows) and a filter box under it. The list only shows and
// reports: ticking, double-clicking and the menu's commands go to the frame as signals, and the
// frame says which columns are listed. The filter keeps the columns whose name holds its text,
// letter case ignored; a longer text narrows the items already listed.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;

class TDataEditColumnList : public QWidget {
  Q_OBJECT
public:
  struct TItem {
    QString Name;
    bool Checked = true;
  };

  explicit TDataEditColumnList(QWidget* parent = nullptr);

  QLabel* Caption() const { return laShowHideColumns; }
  QListWidget* List() const { return clColumns; }
  QLineEdit* FilterBox() const { return beFilter; }
  QMenu* Menu() const { return PopupColumns; }
  QAction* SelectItemsAction() const { return acSelectItems; }
  QAction* UnselectItemsAction() const { return acUnselectItems; }
  QAction* SelectAllItemsAction() const { return acSelectAllItems; }
  QAction* UnselectAllItemsAction() const { return acUnselectAllItems; }

  // The columns to list, in column order; filtering tells whether a filter picks among them.
  std::function<QList<TItem>(bool filtering)> ListedColumns;

  // Lists the items anew.
  void SetItems(const QList<TItem>& items);
  // Ticks or unticks the item of the name (letter case ignored), without reporting it.
  void SetItemChecked(const QString& name, bool checked);
  QStringList Names() const;
  QStringList HighlightedNames() const;
  // Empties the filter (listing every column again) and focuses it.
  void ClearFilter();
  // Words the menu for the highlighted items, as it is about to open.
  void PrepareMenu();

signals:
  // The user ticked or unticked the item.
  void CheckClicked(const QString& name, bool checked);
  // Double-click or Enter on an item: go to its column.
  void ColumnChosen(const QString& name);
  // A menu command: tick (check) or untick the highlighted items or all items.
  void CheckItemsRequested(bool highlightedOnly, bool check);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FilterChanged();
  void ChooseHighlighted();

  QLabel* laShowHideColumns;
  QListWidget* clColumns;
  QLineEdit* beFilter;
  QMenu* PopupColumns;
  QAction* acSelectItems;
  QAction* acUnselectItems;
  QAction* acSeparator;
  QAction* acSelectAllItems;
  QAction* acUnselectAllItems;
  QString FOldFilterText;
  bool FFilling = false;
};

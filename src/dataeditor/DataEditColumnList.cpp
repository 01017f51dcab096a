/*
 * Shows a check list of columns with a filter box and turns what the user does into signals. The
 * owner supplies the columns through ListedColumns, and FilterChanged either asks for them again
 * or narrows the items already there. Ticking a box emits CheckClicked, while the menu's commands
 * only emit a request and leave the boxes alone until the owner answers, for instance with
 * SetItemChecked. FFilling keeps changes made by the code from being reported as the user's. The
 * event filter ties the two widgets together, so that arrows typed in the box move in the list and
 * letters typed in the list reach the box.
 */
#include "dataeditor/DataEditColumnList.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QVBoxLayout>

TDataEditColumnList::TDataEditColumnList(QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("PanelColumns"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  laShowHideColumns = new QLabel(QStringLiteral("Show/Hide Columns"), this);
  laShowHideColumns->setObjectName(QStringLiteral("laShowHideColumns"));
  laShowHideColumns->setContentsMargins(4, 2, 4, 2);
  clColumns = new QListWidget(this);
  clColumns->setObjectName(QStringLiteral("clColumns"));
  clColumns->setSelectionMode(QAbstractItemView::ExtendedSelection);
  clColumns->setContextMenuPolicy(Qt::CustomContextMenu);
  // Key presses of the list and of the filter box pass through eventFilter before the widgets see
  // them.
  clColumns->installEventFilter(this);
  beFilter = new QLineEdit(this);
  beFilter->setObjectName(QStringLiteral("beFilter"));
  beFilter->setClearButtonEnabled(true);
  beFilter->installEventFilter(this);
  layout->addWidget(laShowHideColumns);
  layout->addWidget(clColumns, 1);
  layout->addWidget(beFilter);

  PopupColumns = new QMenu(this);
  PopupColumns->setObjectName(QStringLiteral("PopupColumns"));
  acSelectItems = PopupColumns->addAction(QStringLiteral("Select Item"));
  acUnselectItems = PopupColumns->addAction(QStringLiteral("Unselect Item"));
  acSeparator = PopupColumns->addSeparator();
  acSelectAllItems = PopupColumns->addAction(QStringLiteral("Select All"));
  acUnselectAllItems = PopupColumns->addAction(QStringLiteral("Unselect All"));
  // The first argument limits the request to highlighted items, the second says whether to tick or
  // untick them.
  connect(acSelectItems, &QAction::triggered, this, [this] { emit CheckItemsRequested(true, true); });
  connect(acUnselectItems, &QAction::triggered, this, [this] { emit CheckItemsRequested(true, false); });
  connect(acSelectAllItems, &QAction::triggered, this, [this] { emit CheckItemsRequested(false, true); });
  connect(acUnselectAllItems, &QAction::triggered, this, [this] { emit CheckItemsRequested(false, false); });
  connect(clColumns, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    PrepareMenu();
    PopupColumns->popup(clColumns->viewport()->mapToGlobal(pos));
  });

  // itemChanged also fires for changes made in code, so the flag decides what counts as the
  // user's.
  connect(clColumns, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (!FFilling)
      emit CheckClicked(item->text(), item->checkState() == Qt::Checked);
  });
  connect(clColumns, &QListWidget::itemDoubleClicked, this, &TDataEditColumnList::ChooseHighlighted);
  connect(beFilter, &QLineEdit::textChanged, this, &TDataEditColumnList::FilterChanged);
}

void TDataEditColumnList::SetItems(const QList<TItem>& items)
{
  // Each item joins the list as it is constructed, so setting its flags and check state already
  // raises itemChanged; the flag must be up before the loop.
  FFilling = true;
  clColumns->clear();
  for (const TItem& column : items) {
    auto* item = new QListWidgetItem(column.Name, clColumns);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(column.Checked ? Qt::Checked : Qt::Unchecked);
  }
  FFilling = false;
}

// Meant for bringing the list in line with a column that has changed elsewhere: reporting it back
// would send the owner its own change. Only the first item of the name is set, and an unknown name
// does nothing.
void TDataEditColumnList::SetItemChecked(const QString& name, bool checked)
{
  FFilling = true;
  for (int i = 0; i < clColumns->count(); ++i)
    if (clColumns->item(i)->text().compare(name, Qt::CaseInsensitive) == 0) {
      clColumns->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
      break;
    }
  FFilling = false;
}

QStringList TDataEditColumnList::Names() const
{
  QStringList names;
  for (int i = 0; i < clColumns->count(); ++i)
    names.append(clColumns->item(i)->text());
  return names;
}

// Names come in list order, not in the order they were highlighted.
QStringList TDataEditColumnList::HighlightedNames() const
{
  QStringList names;
  for (int i = 0; i < clColumns->count(); ++i)
    if (clColumns->item(i)->isSelected())
      names.append(clColumns->item(i)->text());
  return names;
}

void TDataEditColumnList::ClearFilter()
{
  // Emptying a box that holds text runs FilterChanged, which lists the columns again; if it is
  // already empty, only the focus moves.
  beFilter->clear();
  beFilter->setFocus();
}

void TDataEditColumnList::PrepareMenu()
{
  const qsizetype highlighted = HighlightedNames().size();
  // With nothing highlighted, just the two commands for all items remain, and the separator goes
  // too so that it does not lead the menu.
  for (QAction* action : {acSelectItems, acUnselectItems, acSeparator})
    action->setVisible(highlighted > 0);
  acSelectItems->setText(highlighted < 2 ? QStringLiteral("Select Item")
                                         : QStringLiteral("Select %1 Items").arg(highlighted));
  acUnselectItems->setText(highlighted < 2 ? QStringLiteral("Unselect Item")
                                           : QStringLiteral("Unselect %1 Items").arg(highlighted));
}

void TDataEditColumnList::ChooseHighlighted()
{
  // With several items highlighted, the topmost one is chosen; with none, nothing is emitted.
  const QStringList highlighted = HighlightedNames();
  if (!highlighted.isEmpty())
    emit ColumnChosen(highlighted.first());
}

void TDataEditColumnList::FilterChanged()
{
  // Leading blanks never filter.
  const QString text = beFilter->text();
  qsizetype blanks = 0;
  while (blanks < text.size() && text.at(blanks).isSpace())
    ++blanks;
  if (blanks > 0) {
    // Without the blocker, setText would emit textChanged and enter this method again from within.
    const QSignalBlocker blocker(beFilter);
    beFilter->setText(text.mid(blanks));
  }
  const QString filter = beFilter->text();
  // A box holding only blanks ends up here as well and lists everything.
  if (filter.isEmpty()) {
    if (ListedColumns)
      SetItems(ListedColumns(false));
    return;
  }
  const QString upper = filter.toUpper();
  clColumns->setUpdatesEnabled(false);
  // A name that holds the new text also holds any part of it, so after "na" the text "nam" needs
  // no fresh list. Going from "nam" to "na" has to ask the owner again, since names were removed.
  if (!FOldFilterText.isEmpty() && filter.contains(FOldFilterText)) {
    // A longer text only narrows what is listed.
    for (int i = clColumns->count() - 1; i >= 0; --i)
      if (!clColumns->item(i)->text().toUpper().contains(upper))
        delete clColumns->takeItem(i);
  } else if (ListedColumns) {
    QList<TItem> items = ListedColumns(true);
    items.removeIf([&](const TItem& item) { return !item.Name.toUpper().contains(upper); });
    SetItems(items);
  }
  clColumns->setUpdatesEnabled(true);
  FOldFilterText = filter;
}

bool TDataEditColumnList::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() != QEvent::KeyPress)
    return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched == beFilter) {
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
      // A new event is sent because the list should handle the key while the focus stays in the
      // box. It passes this filter again as the list's own, where arrows are let through.
      QKeyEvent moved(QEvent::KeyPress, key->key(), key->modifiers());
      QApplication::sendEvent(clColumns, &moved);
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      ClearFilter();
      // Returning true ends the event here, so Escape does not travel on to a parent widget.
      return true;
    }
  } else if (watched == clColumns) {
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      ChooseHighlighted();
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      ClearFilter();
      return true;
    }
    // Typing in the list types into the filter.
    const QString text = key->text();
    // The limit of 32 leaves out the space, which the list needs for ticking the current item, and
    // control characters such as Tab. Ctrl and Alt combinations stay with the list as shortcuts.
    if (text.size() == 1 && text.at(0).unicode() > 32 &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      beFilter->setFocus();
      // Inserting raises textChanged, so the list is filtered at once, and the focus is already in
      // the box for the next key.
      beFilter->insert(text);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

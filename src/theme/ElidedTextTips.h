// An item delegate for views whose rows may be narrower than their texts: over a row whose cell
// cuts its text short, the tooltip shows the whole text, followed on a line of its own by the
// row's own tooltip when it has one. Rows shown whole keep their own tooltip alone. In a tree view
// that wraps its texts, a row is as tall as its text wrapped to the row's width takes, so that the
// whole text shows over several lines; its tooltip still shows it on one.
#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

class TElidedTextTipDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
  // Whether the cell of the index, as the view draws it now, shows its text cut short.
  bool TextCutShort(const QAbstractItemView* view, const QModelIndex& index) const;
};

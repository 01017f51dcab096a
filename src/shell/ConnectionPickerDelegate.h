// The rows of the connection pickers as the user reads them: a project that another user shares
// with the user shows its owner's full name in brackets after its own, in the secondary text
// colour; every other row draws as the view draws it.
//
// Main thread only.
#pragma once

#include <QStyledItemDelegate>

class TConnectionPickerDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Where the owner's name stands in a row drawn so; empty for a row that shows none.
  static QRect OwnerRect(const QStyleOptionViewItem& option, const QModelIndex& index);
};

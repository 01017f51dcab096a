// A cell edited with an editable drop-down of the choices the caller gives when the editor opens
// (a plain text editor while there are none); the text picked or typed goes into the cell
// without surrounding blanks.
#pragma once

#include <QStyledItemDelegate>

#include <functional>

class TPickListDelegate : public QStyledItemDelegate {
public:
  TPickListDelegate(std::function<QStringList()> choices, QObject* parent);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
  std::function<QStringList()> FChoices;
};

#include "grid/DeverirInplaceEdit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>

TDeverirInplaceEdit::TDeverirInplaceEdit(const QStringList& pickList, bool autoFill, QWidget* parent)
    : QComboBox(parent), FPickList(pickList)
{
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setFrame(false);
  addItems(pickList);
  auto* search = new QCompleter(pickList, this);
  search->setCaseSensitivity(Qt::CaseInsensitive);
  search->setFilterMode(Qt::MatchContains);
  search->setCompletionMode(QCompleter::PopupCompletion);
  setCompleter(search);
  // Queued: the search list takes the text as typed first, and the completion follows.
  if (autoFill)
    connect(lineEdit(), &QLineEdit::textEdited, this, &TDeverirInplaceEdit::TextEdited, Qt::QueuedConnection);
}

QCompleter* TDeverirInplaceEdit::SearchList() const { return completer(); }

QStringList TDeverirInplaceEdit::SearchListItems() const
{
  QStringList items;
  const QAbstractItemModel* listed = completer()->completionModel();
  for (int row = 0; row < listed->rowCount(); ++row)
    items.append(listed->index(row, 0).data().toString());
  return items;
}

void TDeverirInplaceEdit::TextEdited(const QString& text)
{
  const bool grew = text.size() > FTyped.size();
  FTyped = text;
  if (text.isEmpty()) {
    completer()->setCompletionPrefix(QString());
    completer()->complete();
    return;
  }
  if (!grew || lineEdit()->text() != text)
    return;
  for (const QString& item : FPickList) {
    if (!item.startsWith(text, Qt::CaseInsensitive))
      continue;
    lineEdit()->setText(item);
    lineEdit()->setSelection(int(text.size()), int(item.size() - text.size()));
    return;
  }
}

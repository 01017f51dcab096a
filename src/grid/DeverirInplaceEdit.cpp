#include "grid/DeverirInplaceEdit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>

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

TInplaceEditHighlight::TInplaceEditHighlight(QWidget& editor, const QColor& highlight, const QColor& color, int width)
    : QWidget(editor.parentWidget()), FEditor(&editor), FHighlight(highlight), FColor(color), FWidth(width)
{
  setObjectName(QStringLiteral("inplaceEditHighlight"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
  editor.installEventFilter(this);
  connect(&editor, &QObject::destroyed, this, &QObject::deleteLater);
  Follow();
}

bool TInplaceEditHighlight::eventFilter(QObject* watched, QEvent* event)
{
  switch (event->type()) {
  case QEvent::Move:
  case QEvent::Resize:
  case QEvent::Show:
  case QEvent::Hide:
    Follow();
    break;
  default:
    break;
  }
  return QWidget::eventFilter(watched, event);
}

void TInplaceEditHighlight::Follow()
{
  if (!FEditor || !FEditor->isVisible() || FEditor->geometry().isEmpty()) {
    hide();
    return;
  }
  setGeometry(FEditor->geometry().adjusted(-FWidth, -FWidth, FWidth, FWidth));
  show();
  stackUnder(FEditor);
  update();
}

void TInplaceEditHighlight::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.fillRect(rect(), FHighlight);
  painter.fillRect(rect().adjusted(FWidth, FWidth, -FWidth, -FWidth), FColor);
}

/*
 * Supplies the in-place editor of a cell as an editable combo box, with two helpers that attach to
 * an editor from outside. Typing filters a popup of matches and, when filling is on, also
 * completes the line to the first item that starts with the typed text. In dark mode the box
 * paints normally and its button is then drawn over. The helpers work through event filters: one
 * swallows a paste key press whose resulting text is refused, the other keeps a coloured frame
 * behind the editor as it moves, resizes, shows or hides.
 */
#include "grid/DeverirInplaceEdit.h"

#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QEnterEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionComboBox>

#include <cmath>

TDeverirInplaceEdit::TDeverirInplaceEdit(const QStringList& pickList, bool autoFill, QWidget* parent)
    : QComboBox(parent), FPickList(pickList)
{
  // This comes first because the line edit exists only in an editable combo box, and both
  // setCompleter and the textEdited connection need it.
  setEditable(true);
  // Text entered that is not in the pick list must not become a new item of it.
  setInsertPolicy(QComboBox::NoInsert);
  setFrame(false);
  addItems(pickList);
  auto* search = new QCompleter(pickList, this);
  search->setCaseSensitivity(Qt::CaseInsensitive);
  // The popup matches anywhere in an item, so "ap" lists "Grape" too, whereas TextEdited completes
  // only from an item's start.
  search->setFilterMode(Qt::MatchContains);
  search->setCompletionMode(QCompleter::PopupCompletion);
  setCompleter(search);
  // Queued: the search list takes the text as typed first, and the completion follows.
  if (autoFill)
    connect(lineEdit(), &QLineEdit::textEdited, this, &TDeverirInplaceEdit::TextEdited, Qt::QueuedConnection);
}

QCompleter* TDeverirInplaceEdit::SearchList() const { return completer(); }

// Reads the completer's filtered model, so the result is the current matches rather than the whole
// pick list.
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
  // Growth is measured against the last text the user typed, not the completed one. With "Apple"
  // listed, "ap" becomes "Apple" with "ple" selected; Backspace then leaves "Ap", no longer than
  // "ap", so it is not completed again.
  const bool grew = text.size() > FTyped.size();
  FTyped = text;
  if (text.isEmpty()) {
    // An emptied line offers the whole list again, as an empty prefix matches every item.
    completer()->setCompletionPrefix(QString());
    completer()->complete();
    return;
  }
  // The call arrives queued, so the line may have changed since; completing from an outdated text
  // would overwrite the newer one.
  if (!grew || lineEdit()->text() != text)
    return;
  for (const QString& item : FPickList) {
    if (!item.startsWith(text, Qt::CaseInsensitive))
      continue;
    // setText does not emit textEdited, so this does not call back here. The item's own letter
    // case replaces what was typed.
    lineEdit()->setText(item);
    lineEdit()->setSelection(int(text.size()), int(item.size() - text.size()));
    return;
  }
}

void TDeverirInplaceEdit::SetCustomEllipsisImage(const QImage& image)
{
  FCustomEllipsisImage = image;
  update();
}

QRect TDeverirInplaceEdit::ButtonRect() const
{
  QStyleOptionComboBox option;
  initStyleOption(&option);
  const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
  if (!arrow.isEmpty() && rect().contains(arrow))
    return arrow;
  // A style without an arrow part: the button is a scroll bar wide at the right end.
  const int width = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // QRect::right() is the last pixel inside, hence the + 1: in a box 100 wide, a 17 pixel button
  // covers 83 to 99.
  return QRect(rect().right() - width + 1, 0, width, height());
}

void TDeverirInplaceEdit::paintEvent(QPaintEvent* event)
{
  QComboBox::paintEvent(event);
  if (!DrawsDark(this))
    return;
  QPainter painter(this);
  PaintDarkButton(painter);
}

void TDeverirInplaceEdit::PaintDarkButton(QPainter& painter) const
{
  const QRect button = ButtonRect();
  const bool pressed = view() && view()->isVisible();
  const TThemeColor face = pressed           ? TThemeColor::ButtonFacePressed
                           : FMouseInControl ? TThemeColor::ButtonFaceHot
                                             : TThemeColor::ButtonFace;
  painter.fillRect(button, ThemeQColor(TThemeColor::Border, themeDark));
  // Inset by one pixel, so the fill beneath remains as the border.
  painter.fillRect(button.adjusted(1, 1, -1, -1), ThemeQColor(face, themeDark));
  if (!FCustomEllipsisImage.isNull()) {
    // Centred, one pixel lower, and one more to the right and down while pressed.
    const QSize size = FCustomEllipsisImage.deviceIndependentSize().toSize();
    QPoint origin = button.center() - QPoint(size.width() / 2, size.height() / 2) + QPoint(0, 1);
    if (pressed)
      origin += QPoint(1, 1);
    painter.drawImage(origin, FCustomEllipsisImage);
    return;
  }
  // The triangle is a pixels high and 2a - 1 wide: 4 by 7 at 96 dpi, 6 by 11 at 144.
  const int a = int(std::lround(4.0 * logicalDpiY() / 96.0));
  const QPoint top(button.left() + (button.width() - (2 * a - 1)) / 2, button.top() + (button.height() - a) / 2);
  const QPoint triangle[] = {top, top + QPoint(2 * a - 2, 0), top + QPoint(a - 1, a - 1)};
  const QColor text = ThemeQColor(TThemeColor::Text, themeDark);
  painter.setPen(text);
  painter.setBrush(text);
  painter.drawPolygon(triangle, 3);
}

void TDeverirInplaceEdit::enterEvent(QEnterEvent* event)
{
  QComboBox::enterEvent(event);
  FMouseInControl = true;
  update();
}

void TDeverirInplaceEdit::leaveEvent(QEvent* event)
{
  QComboBox::leaveEvent(event);
  FMouseInControl = false;
  update();
}

// The line edit owns the check as its QObject parent. The accepts function must be callable, since
// it is invoked without a test.
TInplacePasteCheck::TInplacePasteCheck(QLineEdit& line, std::function<bool(const QString&)> accepts)
    : QObject(&line), FAccepts(std::move(accepts))
{
  line.installEventFilter(this);
}

QString TInplacePasteCheck::TextAfterPaste(const QLineEdit& line, const QString& pasted)
{
  QString text = line.text();
  // A paste replaces the selection: "abcd" with "bc" selected and "X" pasted gives "aXd".
  if (line.hasSelectedText())
    return text.replace(line.selectionStart(), line.selectedText().size(), pasted);
  return text.insert(line.cursorPosition(), pasted);
}

bool TInplacePasteCheck::eventFilter(QObject* watched, QEvent* event)
{
  const auto* line = qobject_cast<QLineEdit*>(watched);
  if (line && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) &&
      !FAccepts(TextAfterPaste(*line, QApplication::clipboard()->text()))) {
    QApplication::beep();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

// The frame is a sibling of the editor, so both share one coordinate system and can be stacked;
// the editor therefore needs a parent widget.
TInplaceEditHighlight::TInplaceEditHighlight(QWidget& editor, const QColor& highlight, const QColor& color, int width)
    : QWidget(editor.parentWidget()), FEditor(&editor), FHighlight(highlight), FColor(color), FWidth(width)
{
  setObjectName(QStringLiteral("inplaceEditHighlight"));
  // Holds only while paintEvent covers the whole rectangle, as Qt no longer clears the background
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
  editor.installEventFilter(this);
  connect(&editor, &QObject::destroyed, this, &QObject::deleteLater);
  // An editor already on screen sends no further Show event, so the frame is placed at once.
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
  // With a width of 2, an editor at (50, 20) sized 100 by 24 gets a frame at (48, 18) sized 104 by
  // 28.
  setGeometry(FEditor->geometry().adjusted(-FWidth, -FWidth, FWidth, FWidth));
  show();
  stackUnder(FEditor);
  update();
}

void TInplaceEditHighlight::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.fillRect(rect(), FHighlight);
  // Leaves a band FWidth wide in the highlight colour; the inner part lies exactly behind the
  // editor.
  painter.fillRect(rect().adjusted(FWidth, FWidth, -FWidth, -FWidth), FColor);
}

/*
 * Shows the completion list while its entries stay in the engine: the model holds a count and two
 * handles, and each row is fetched through LibEE when it is painted or asked for. Engine events
 * enter through HandleAutoCompleteEvent, which shows, hides, steps or answers which entry is
 * chosen. FAutoCompleteSelected separates a row that is only outlined from one that is chosen and
 * filled; event 6 reports only the latter. The box needs a parent widget, because Show and Hide
 * act on that popup.
 */
#include "editor/EEAutoCompleteBox.h"

#include "core/DeverirOptions.h"
#include "engine/LibEE.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

QString EntryText(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// Draws one row: the image column, the chosen or marked state, the matched parts of the name,
// the name with its detail, and the owner at the right end when it fits.
class TEEAutoCompleteRowDelegate : public QStyledItemDelegate {
public:
  explicit TEEAutoCompleteRowDelegate(TEEAutoCompleteBox* box) : QStyledItemDelegate(box), FBox(box) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
  {
    // Scales with the screen: 18 pixels at 96 DPI, 27 at 144. The height is the same for each row,
    // which setUniformItemSizes relies on.
    return {100, qRound(18 * FBox->logicalDpiY() / 96.0)};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    // Holds only while the box uses its own entry model directly; with a proxy model in between
    // this cast would be invalid.
    const auto* model = static_cast<const TEEAutoCompleteEntryModel*>(index.model());
    TEEAutoCompleteEntry entry{};
    // Leaves before painter->save(), so save and restore stay paired.
    if (!LibEE::eeGetAutoCompleteEntry(model->EntryList(), model->ExtraInfo(), index.row(), &entry))
      return;
    const TDeverirTheme theme = FBox->DarkTheme() ? themeDark : themeWindows;
    const auto color = [theme](TThemeColor role) { return ThemeQColor(role, theme); };
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    // The current row is filled when chosen and merely outlined otherwise; the colours below
    // follow this flag too.
    const bool chosen = selected && FBox->AutoCompleteSelected();
    QRect rect = option.rect;
    painter->save();
    painter->fillRect(rect, color(TThemeColor::CompletionBack));
    const int rowHeight = rect.height();
    QFont font = FBox->font();
    font.setPixelSize(std::max(1, int(rowHeight * 0.9)));
    painter->setFont(font);
    const QFontMetrics metrics(font);
    // The space around a 16-pixel image, never negative. In an 18-pixel row the gap is 1, the
    // image column takes 16 + 4 = 20 pixels and the text starts at 21; in a 27-pixel row the gap
    // is 5 and the text starts at 41.
    const int gap = std::max(0, (rowHeight - 16) / 2);
    rect.setLeft(rect.left() + 16 + 4 * gap);
    if (chosen)
      painter->fillRect(rect, color(TThemeColor::CompletionBackSelected));
    else if (selected) {
      painter->setPen(color(TThemeColor::CompletionBackSelected));
      // One pixel less in both directions, because drawRect with a thin pen draws its right and
      // bottom lines just outside the rectangle's size.
      painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
    rect.setLeft(rect.left() + gap);
    // Kept as UTF-8 bytes because the match ranges count bytes; positions in a QString would drift
    // after the first non-ASCII letter.
    const QByteArray name = entry.displayString ? QByteArray(entry.displayString) : QByteArray();
    // Painted before the text, which would otherwise be covered by the match colour.
    PaintMatches(painter, metrics, rect, name, entry,
                 color(chosen ? TThemeColor::CompletionMatchSelected : TThemeColor::CompletionMatch));
    const QString nameText = QString::fromUtf8(name);
    // A merged entry stands for several owners, so it shows no detail and its owner is written as
    // "[name, ...]".
    const QString left =
      !entry.isMerged && entry.subInfo && *entry.subInfo ? QStringLiteral("  ") + EntryText(entry.subInfo) : QString();
    QString right = EntryText(entry.parentInfo);
    if (entry.isMerged && !right.isEmpty())
      right = QStringLiteral("[") + right + QStringLiteral(", ...]");
    // drawText takes the baseline, not the top: with a row of 18, a font height of 16 and an
    // ascent of 12 it lies 1 + 12 = 13 pixels below the row's top.
    const int ty = rect.top() + (rowHeight - metrics.height()) / 2 + metrics.ascent();
    painter->setPen(color(chosen ? TThemeColor::CompletionTextSelected : TThemeColor::CompletionText));
    painter->drawText(rect.left(), ty, nameText);
    const int nameWidth = metrics.horizontalAdvance(nameText);
    painter->setPen(color(chosen ? TThemeColor::CompletionInfoLeftSelected : TThemeColor::CompletionInfoLeft));
    painter->drawText(rect.left() + nameWidth, ty, left);
    const int used = nameWidth + metrics.horizontalAdvance(left);
    painter->setPen(color(chosen ? TThemeColor::CompletionInfoRightSelected : TThemeColor::CompletionInfoRight));
    // The owner is shown whole or not at all. With 200 pixels of room and 150 used, an owner of 60
    // does not fit, so "..." stands in its place if that still fits.
    const QString shown = used + metrics.horizontalAdvance(right) < rect.width() ? right
                          : used + metrics.horizontalAdvance(QStringLiteral("...")) < rect.width() && !right.isEmpty()
                            ? QStringLiteral("...")
                            : QString();
    if (!shown.isEmpty())
      painter->drawText(rect.right() - metrics.horizontalAdvance(shown) - 2, ty, shown);
    painter->restore();
  }

private:
  // The matched byte ranges of the name, each measured on its decoded text.
  static void PaintMatches(QPainter* painter, const QFontMetrics& metrics, const QRect& row, const QByteArray& name,
                           const TEEAutoCompleteEntry& entry, const QColor& color)
  {
    QRect box = row.adjusted(0, 1, 0, -1);
    // The byte up to which box.left() has advanced. It only moves forward, so the ranges must come
    // in ascending order without overlap. For "customer" with ranges (0, 2) and (4, 1), "cu" is
    // filled, the box skips the width of "st", and "o" is filled.
    int64_t pos = 0;
    for (int64_t i = 0; i < entry.highlightRangesCount; ++i) {
      int64_t start = 0, length = 0;
      if (!LibEE::eeGetHighlightRange(entry.highlightRanges, i, &start, &length) || length <= 0)
        continue;
      if (start > pos) {
        box.setLeft(box.left() + metrics.horizontalAdvance(QString::fromUtf8(name.mid(pos, start - pos))));
        pos = start;
      }
      // Matches beyond the row's right edge cannot be seen, nor can later ones.
      if (box.left() > row.right())
        return;
      box.setRight(
        std::min(row.right(), box.left() + metrics.horizontalAdvance(QString::fromUtf8(name.mid(pos, length)))));
      painter->fillRect(box, color);
      // The right edge of a QRect is inclusive, so right() equals left plus the text's width,
      // which is just where the next character begins.
      box.setLeft(box.right());
      box.setRight(row.right());
      pos += length;
    }
  }

  TEEAutoCompleteBox* FBox;
};

} // namespace

// Takes new handles without owning them; nothing here frees them. The reset makes the view forget
// its current row, so a caller that wants one must set it afterwards, as Show does.
void TEEAutoCompleteEntryModel::SetList(int64_t count, TDeverirHandle entryList, TDeverirHandle extraInfo)
{
  beginResetModel();
  FCount = int(std::max<int64_t>(0, count));
  FEntryList = entryList;
  FExtraInfo = extraInfo;
  endResetModel();
}

// A flat list: rows have no children, which Qt expects to be answered with 0 for a valid parent.
int TEEAutoCompleteEntryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FCount; }

// The delegate fetches the entry itself; this text is for other readers of the display role. A
// failed fetch gives an empty value.
QVariant TEEAutoCompleteEntryModel::data(const QModelIndex& index, int role) const
{
  if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
    return {};
  TEEAutoCompleteEntry entry{};
  if (!LibEE::eeGetAutoCompleteEntry(FEntryList, FExtraInfo, index.row(), &entry))
    return {};
  return EntryText(entry.displayString);
}

TEEAutoCompleteBoxPopup::TEEAutoCompleteBoxPopup(QWidget* owner) : QFrame(owner, Qt::ToolTip | Qt::FramelessWindowHint)
{
  // Together with the tool-tip window type this lets the popup appear without taking activation
  // from the window the user is typing in.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFrameShape(QFrame::Box);
  setLayout(new QVBoxLayout);
  layout()->setContentsMargins(1, 1, 1, 1);
  layout()->setSpacing(0);
  hide();
}

void TEEAutoCompleteBoxPopup::SetDarkTheme(bool value)
{
  FDarkTheme = value;
  QPalette palette = this->palette();
  // A plain box frame is drawn in the WindowText colour, so this sets the border.
  palette.setColor(QPalette::WindowText, ThemeQColor(TThemeColor::Border, value ? themeDark : themeWindows));
  setPalette(palette);
}

TEEAutoCompleteBoxComment::TEEAutoCompleteBoxComment(QWidget* parent) : QFrame(parent), FCommentLabel(new QLabel(this))
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(FCommentLabel);
  FCommentLabel->setWordWrap(true);
  FCommentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // A child widget does not paint a background of its own by default; this fills it with the
  // palette's button colour.
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
}

QString TEEAutoCompleteBoxComment::Comment() const { return FCommentLabel->text(); }

void TEEAutoCompleteBoxComment::SetComment(const QString& comment) { FCommentLabel->setText(comment); }

TEEAutoCompleteBox::TEEAutoCompleteBox(QWidget* parent) : QListView(parent), FModel(new TEEAutoCompleteEntryModel(this))
{
  setModel(FModel);
  setItemDelegate(new TEEAutoCompleteRowDelegate(this));
  // Keys stay with the editor; the list moves through the step events instead.
  setFocusPolicy(Qt::NoFocus);
  setFrameShape(QFrame::NoFrame);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SetDarkTheme(false);
  // Must come after setModel, which gives the view a new selection model; a connection to the
  // earlier one would not report changes.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { emit Changed(); });
}

void TEEAutoCompleteBox::SetDarkTheme(bool value)
{
  FDarkTheme = value;
  QPalette palette = this->palette();
  // Colours the area that no row covers; the delegate picks its own colours from FDarkTheme at
  // each paint.
  palette.setColor(QPalette::Base, ThemeQColor(TThemeColor::CompletionBack, value ? themeDark : themeWindows));
  setPalette(palette);
  viewport()->update();
}

int TEEAutoCompleteBox::ItemIndex() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

// A row outside the list, such as 0 in an empty one, leaves no current row.
void TEEAutoCompleteBox::SetItemIndex(int row)
{
  const QModelIndex index = FModel->index(row, 0);
  setCurrentIndex(index);
  if (index.isValid())
    scrollTo(index);
  // The chosen state may have changed while the row stayed the same, in which case the selection
  // alone would not cause a repaint.
  viewport()->update();
}

// Also succeeds for a row that is only outlined, unlike event 6. Without a current row it returns
// false and leaves the entry untouched.
bool TEEAutoCompleteBox::GetSelectedEntry(TEEAutoCompleteEntry& entry) const
{
  return ItemIndex() >= 0 &&
         LibEE::eeGetAutoCompleteEntry(FModel->EntryList(), FModel->ExtraInfo(), ItemIndex(), &entry) != 0;
}

// The event decides what data points to: the show data for 2, an int32_t to be written for 6. The
// other events do not read it.
void TEEAutoCompleteBox::HandleAutoCompleteEvent(int eventType, void* data)
{
  switch (eventType) {
  case 2:
    Show(*static_cast<const TEEAutoCompleteShowData*>(data));
    break;
  case 3:
    Hide();
    break;
  case 4:
    Step(-1);
    break;
  case 5:
    Step(1);
    break;
  // Answers with the entry's ID, or -1 when no row is current or the row is only outlined.
  case 6:
    *static_cast<int32_t*>(data) = FAutoCompleteSelected && ItemIndex() >= 0
                                     ? LibEE::eeGetAutoCompleteEntryID(FModel->ExtraInfo(), ItemIndex())
                                     : -1;
    break;
  default:
    break;
  }
}

void TEEAutoCompleteBox::Show(const TEEAutoCompleteShowData& show)
{
  QWidget* popup = parentWidget();
  // The place is worked out only when the popup is about to appear, so a list that is refreshed
  // while open does not jump.
  if (!popup->isVisible() && FCaretOrigin) {
    const QPoint origin = FCaretOrigin->mapToGlobal(QPoint(0, 0));
    QPoint place(origin.x() + show.caretX - 6 - 20, origin.y() + show.caretY);
    const QRect desktop = FCaretOrigin->screen() ? FCaretOrigin->screen()->availableGeometry() : QRect();
    if (desktop.isValid()) {
      if (place.x() + popup->width() > desktop.right())
        place.setX(desktop.right() - popup->width() + 6);
      // Too low for the screen: the popup goes above the line instead. With the caret at screen
      // height 900, a line height of 16, a popup of 200 and a desktop ending at 1079, 1100 is too
      // far, so the top moves to 684 and the bottom edge to 884.
      if (place.y() + popup->height() > desktop.bottom())
        place.setY(origin.y() + show.caretY - show.lineHeight - popup->height());
    }
    popup->move(place);
  }
  popup->show();
  popup->raise();
  FModel->SetList(show.count, show.entryList, show.extraInfo);
  // With the Enter style the first row is chosen at once; with any other it starts outlined and
  // waits for a step or a click.
  FAutoCompleteSelected = DeverirOptions.CodeCompletionStyle == codeCompleteStyleEnter;
  // After SetList, whose reset drops the current row.
  SetItemIndex(0);
}

void TEEAutoCompleteBox::Hide()
{
  parentWidget()->hide();
  // Drops the handles, so that no later repaint asks the engine about a list that is over.
  FModel->SetList(0, 0, 0);
}

// The first step on an outlined row only chooses it: after opening, one step down fills row 0 and
// the next moves to row 1. At either end the step is ignored; the list does not wrap round.
void TEEAutoCompleteBox::Step(int delta)
{
  if (!FAutoCompleteSelected) {
    FAutoCompleteSelected = true;
    viewport()->update();
    return;
  }
  const int row = ItemIndex() + delta;
  if (row >= 0 && row < FModel->rowCount())
    SetItemIndex(row);
}

// Replaces the list view's own press handling. A click below the last row picks the last row.
void TEEAutoCompleteBox::mousePressEvent(QMouseEvent* event)
{
  if (event->button() != Qt::LeftButton || FModel->rowCount() == 0)
    return;
  const QModelIndex index = indexAt(event->position().toPoint());
  // Set before SetItemIndex, so that listeners to Changed and the repaint already see the row as
  // chosen.
  FAutoCompleteSelected = true;
  SetItemIndex(index.isValid() ? index.row() : FModel->rowCount() - 1);
}

void TEEAutoCompleteBox::mouseDoubleClickEvent(QMouseEvent* event)
{
  // Makes the clicked row the chosen one first, so that event 6 can answer with it during the
  // accept; Hide comes last because it empties the model.
  mousePressEvent(event);
  LibEE::eeAcceptAutoComplete(FEEHandle);
  Hide();
}

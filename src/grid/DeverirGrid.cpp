/*
 * Draws, edits, copies and saves the rows of a dataset shown in a table view. TDeverirGridDelegate
 * paints cells and makes their editors, and asks the grid for colours, pick lists and buttons
 * through callbacks that the TDeverirGrid constructor sets. SetDataset builds the model that the
 * grid and the optional frozen view share, together with one selection, so a change of columns,
 * widths or scrolling has to reach both views. An edit travels from the editor through the
 * delegate to the model, and a refused text comes back through EditRefused to be typed over.
 * Saving runs from CUSaveDataset or CUDeleteRecordsInDataset, which disable the interface, to
 * DatasetPostAllDoneHandler, which enables it again and settles a pending close.
 */
#include "grid/DeverirGrid.h"

#include "grid/DeverirInplaceEdit.h"

#include "core/ColorRoutines.h"
#include "core/KestrUtils.h"
#include "dataset/KestrField.h"
#include "icons/ImageRoutines.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"

#include <QAction>
#include <QBuffer>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMimeData>
#include <QPalette>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <set>

using namespace Qt::StringLiterals;

namespace {

using TCellState = TDatasetGridModel::TCellState;

TCellState StateOf(const QModelIndex& index)
{
  // An index without this role gives an invalid variant, which toInt turns into 0, so the result
  // is then the state whose value is 0.
  return TCellState(index.data(TDatasetGridModel::CellStateRole).toInt());
}

// The line an editor edits in: its own, or a combo box's.
QLineEdit* EditorLine(QWidget* editor)
{
  // A combo box that is not editable has no line edit, and another kind of widget fails the cast
  // below. Both give null, so callers test the result before they use it.
  if (auto* combo = qobject_cast<QComboBox*>(editor))
    return combo->lineEdit();
  return qobject_cast<QLineEdit*>(editor);
}

// The "..." of a cell editor's button, in the editor's text colour.
QIcon EditButtonIcon(const QWidget* editor)
{
  const int size = editor->fontMetrics().height();
  const qreal ratio = editor->devicePixelRatioF();
  QPixmap picture = ClearPixmap(QSize(size, size), ratio);
  QPainter painter(&picture);
  painter.setPen(editor->palette().color(QPalette::Text));
  painter.setFont(editor->font());
  painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("..."));
  return QIcon(picture);
}

// The theme a cell is drawn in: the grid's own, as the style applies it.
TDeverirTheme CellTheme(const QWidget* widget) { return DrawsDark(widget) ? themeDark : themeWindows; }

// A picture whose pixels of its bottom-left pixel's colour are clear.
QImage ClearedAtCornerColour(const QImage& picture)
{
  // The 32-bit format lets a scan line be read as an array of QRgb. The comparison is exact, alpha
  // included, so a pixel that differs slightly from the corner's colour stays. The picture must
  // not be null, since its last row is read; paint tests that before it calls.
  QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  const QRgb corner = image.pixel(0, image.height() - 1);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::replace(line, line + image.width(), corner, qRgba(0, 0, 0, 0));
  }
  return image;
}

// Binary columns hold bytes, not text.
bool IsBinaryFieldType(TCMDatasetFieldType type)
{
  return type == DatasetFieldTypeBlob || type == DatasetFieldTypeBinary;
}

// A text without line breaks, which the style would draw as lines of their own.
bool IsOneLine(const QString& text)
{
  return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
  });
}

} // namespace

void TDeverirGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  // Works on a copy of the option: colours, font, text and rectangle are changed below, while
  // option.rect keeps the full cell for placing pictures.
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  const TCellPaint look = PaintOf ? PaintOf(index, selected) : TCellPaint();
  // A selected cell keeps the style's highlight as its background. Its text colour is still taken
  // from the look, but goes into the highlighted-text role, which is the one used for drawing when
  // the cell is selected.
  if (!selected && look.Background.isValid())
    cell.backgroundBrush = look.Background;
  if (look.Text.isValid())
    cell.palette.setColor(selected ? QPalette::HighlightedText : QPalette::Text, look.Text);
  if (look.Bold)
    cell.font.setBold(true);
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  // A cell running past the view's right edge lays its text out in the part that shows: a number
  // aligned to the right stays in sight, and a long text ends in an ellipsis where it is cut.
  if (const auto* view = qobject_cast<const QAbstractItemView*>(widget))
    cell.rect.setRight(std::min(cell.rect.right(), view->viewport()->rect().right()));
  // A Boolean cell shows a check box in its middle, a picture cell its picture: no text.
  const QVariant check = index.data(Qt::CheckStateRole);
  const QVariant picture = index.data(TDatasetGridModel::CellImageRole);
  const QImage stateImage = StateImageOf ? StateImageOf(index) : QImage();
  if (check.isValid() || picture.isValid() || !stateImage.isNull()) {
    // With the text and the check indicator taken out, this pass draws the background and the
    // focus frame, and the check, picture or state image goes on top afterwards. Left in, the
    // style would draw its own check at the side as well.
    cell.text.clear();
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    if (!DrawTextCell(cell, painter, style))
      style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
  } else {
    if (!DrawTextCell(cell, painter, style))
      style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    return;
  }
  if (check.isValid()) {
    QStyleOptionViewItem box = cell;
    // The bits are cleared first because initStyleOption may have set one of them already, and the
    // style would then find two contradicting states in the same option.
    box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    box.state |= check.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    box.checkState = Qt::CheckState(check.toInt());
    DrawCheck(box, painter, style);
  }
  if (const QImage image = picture.value<QImage>(); !image.isNull()) {
    // Placed in the full cell less one pixel on each side, not in cell.rect, which was cut at the
    // view's right edge. A picture in a half-visible column so stays in its place while the view
    // scrolls.
    const QRect room = option.rect.adjusted(1, 1, -1, -1);
    painter->drawImage(GridPictureRect(image.size(), room), image);
  }
  if (!stateImage.isNull()) {
    // In the middle at its own size, a half pixel to spare going right and down.
    const auto up = [](int room) { return int(std::ceil(room / 2.0)); };
    // With a cell 21 wide and an image 16 wide the room is 5, and 2.5 rounds up to 3 pixels on the
    // left, 2 on the right. An image larger than the cell gives a negative room and starts left of
    // the cell or above it.
    const QRect& room = option.rect;
    painter->drawImage(QPoint(room.left() + up(room.width() - stateImage.width()),
                              room.top() + up(room.height() - stateImage.height())),
                       ClearedAtCornerColour(stateImage));
  }
}

// A cell of one line of text as the style's item drawing shows it (its background, the text
// between the focus frame's margins, shortened to its room, the focus frame), with the text
// measured once: the style lays it out to measure the cell, to shorten it and to draw it. A text
// too long for a cell that wraps is left to the style, which shortens it at a word.
bool TDeverirGridDelegate::DrawTextCell(const QStyleOptionViewItem& cell, QPainter* painter, QStyle* style)
{
  constexpr auto Extras = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
  // Returning false before anything is drawn hands the cell to the caller's CE_ItemViewItem call.
  // Cells with a check or an icon, cells being edited and texts of several lines need the style's
  // own layout.
  if ((cell.features & Extras) || (cell.state & QStyle::State_Editing) || !IsOneLine(cell.text))
    return false;
  const QWidget* widget = cell.widget;
  // The style's item drawing leaves the focus frame's margin plus one pixel beside the text. The
  // same sum keeps the text in place whichever of the two ways draws the cell.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  const QRect room = cell.rect.adjusted(margin, 0, -margin, 0);
  const QFontMetrics metrics(cell.font);
  const QString shown = metrics.elidedText(cell.text, cell.textElideMode, room.width());
  // Tested before the painter is touched, so that the style can still draw the cell from the
  // start. A wrapping cell whose text fits on one line is drawn here like the others.
  if (shown != cell.text && (cell.features & QStyleOptionViewItem::WrapText))
    return false;
  // Clip, pen and font are changed below. The view goes on to use the same painter for other
  // cells, so the state is put back at the end.
  painter->save();
  painter->setClipRect(cell.rect);
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);
  if (!cell.text.isEmpty()) {
    // The palette group follows the cell's state: disabled wins, then an enabled cell in an
    // inactive window takes the inactive colours, and otherwise the normal ones are used.
    QPalette::ColorGroup group = (cell.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
      group = QPalette::Inactive;
    painter->setPen(cell.palette.color(group, (cell.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                     : QPalette::Text));
    painter->setFont(cell.font);
    const Qt::Alignment alignment = QStyle::visualAlignment(cell.direction, cell.displayAlignment);
    painter->drawText(room, int(alignment | Qt::TextSingleLine), shown);
  }
  if (cell.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect focus;
    // The base class's assignment copies what the two options have in common, such as state,
    // direction and palette. The frame's own rectangle and background colour are not part of that
    // and are set below.
    focus.QStyleOption::operator=(cell);
    focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &cell, widget);
    // Some styles show a focus frame only after the keyboard was used, and read that from this
    // flag. Setting it makes the frame show for a cell that was made current with the mouse too.
    focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    const QPalette::ColorGroup group = (cell.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    focus.backgroundColor =
      cell.palette.color(group, (cell.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
  }
  painter->restore();
  return true;
}

// The style's check of a Boolean cell, drawn once for each look and size and kept: every visible
// Boolean cell draws one.
void TDeverirGridDelegate::DrawCheck(const QStyleOptionViewItem& box, QPainter* painter, QStyle* style)
{
  const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  constexpr auto Looks = QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange | QStyle::State_Enabled |
                         QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_Active |
                         QStyle::State_Sunken | QStyle::State_HasFocus;
  // The key holds what changes the picture: state bits, size, pixel ratio and style, then the
  // palette's colours. A 60 by 20 cell at ratio 1.5 contributes 60x20 and 150. The position is
  // left out, so cells of the same look share one picture. A new input to the drawing has to be
  // added here, or old pictures would be shown for it.
  QString key = u"deverir-grid-check-%1-%2x%3-%4-%5"_s.arg(int(box.state & Looks))
                  .arg(box.rect.width())
                  .arg(box.rect.height())
                  .arg(qRound(ratio * 100))
                  .arg(quintptr(style));
  // The colours a check can be drawn in, as the cell's palette has them now.
  for (const QPalette::ColorRole role :
       {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text, QPalette::Button, QPalette::ButtonText,
        QPalette::Highlight, QPalette::HighlightedText, QPalette::Light, QPalette::Midlight, QPalette::Mid,
        QPalette::Dark, QPalette::Shadow})
    key += u'-' + QString::number(box.palette.color(role).rgba(), 16);
  // The cache may drop entries at any time, so a miss simply draws the check again.
  QPixmap drawn;
  if (!QPixmapCache::find(key, &drawn)) {
    // The pixmap is sized in device pixels and then told its ratio, so painting on it uses the
    // cell's logical units: 60 by 20 at ratio 1.5 gives 90 by 30 pixels.
    drawn = QPixmap((QSizeF(box.rect.size()) * ratio).toSize());
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(Qt::transparent);
    QPainter onPixmap(&drawn);
    QStyleOptionViewItem atOrigin = box;
    // The pixmap starts at 0,0 while the cell lies somewhere in the view. Without the move the
    // check would be drawn outside the pixmap.
    atOrigin.rect.moveTo(0, 0);
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &atOrigin, &onPixmap, box.widget);
    // Painting has to be finished before the pixmap is copied into the cache.
    onPixmap.end();
    QPixmapCache::insert(key, drawn);
  }
  painter->drawPixmap(box.rect.topLeft(), drawn);
}

// Picks the kind of editor, dresses it and notes it in FEditor and FEditorHasButton, which
// eventFilter and EditorModified read later. A column with a pick list gets TDeverirInplaceEdit,
// other cells a plain line edit. A password cell gets the line edit even with a pick list, since
// only that branch hides what is typed.
QWidget* TDeverirGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
  const TCellEditorLook look = EditorLookOf ? EditorLookOf(index) : TCellEditorLook();
  const QStringList pickList = PickListOf ? PickListOf(index.column()) : QStringList();
  QWidget* editor = nullptr;
  if (!pickList.isEmpty() && !look.Password) {
    editor = new TDeverirInplaceEdit(pickList, AutoFillPickList && AutoFillPickList(), parent);
  } else {
    auto* line = new QLineEdit(parent);
    line->setFrame(false);
    if (look.Password)
      line->setEchoMode(QLineEdit::Password);
    line->setReadOnly(look.ReadOnly);
    editor = line;
  }
  if (look.Color.isValid()) {
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, look.Color);
    editor->setPalette(palette);
  }
  if (look.Frame && look.FrameColor.isValid())
    new TInplaceEditHighlight(*editor, look.FrameColor,
                              look.Color.isValid() ? look.Color : option.palette.base().color(), ScaleValue(editor, 2));
  if (QLineEdit* line = EditorLine(editor)) {
    // textEdited comes from the user's typing and not from setText, so filling the editor in
    // setEditorData does not report an edit.
    connect(line, &QLineEdit::textEdited, this, &TDeverirGridDelegate::EditorTextEdited);
    if (AcceptsText)
      new TInplacePasteCheck(*line, AcceptsText);
  }
  // Reset for each new editor; otherwise a double-click in a cell without a button would still act
  // on the answer for the cell edited before.
  FEditorHasButton = false;
  if (QLineEdit* line = EditorLine(editor); line && EditButtonOf && EditButtonOf(index.column())) {
    const QIcon icon = look.ButtonGlyph.isNull() ? EditButtonIcon(line) : QIcon(QPixmap::fromImage(look.ButtonGlyph));
    QAction* button = line->addAction(icon, QLineEdit::TrailingPosition);
    button->setText(QStringLiteral("..."));
    button->setObjectName(QStringLiteral("GridEditButton"));
    connect(button, &QAction::triggered, this, &TDeverirGridDelegate::EditButtonClicked);
    FEditorHasButton = true;
  }
  FEditor = editor;
  return editor;
}

void TDeverirGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const
{
  const int padding = EditorLookOf ? EditorLookOf(index).TopPadding : 0;
  // The padding is held below the cell's height so that at least one pixel row of the editor is
  // left: in a cell 20 high, a padding of 30 becomes 19.
  editor->setGeometry(option.rect.adjusted(0, std::min(padding, option.rect.height() - 1), 0, 0));
}

bool TDeverirGridDelegate::EditorModified() const
{
  // The line edit keeps its own modified flag: typing sets it and setText clears it. Before the
  // first editor, and for an editor without a line, the answer is false.
  const QLineEdit* line = FEditor ? EditorLine(FEditor) : nullptr;
  return line && line->isModified();
}

void TDeverirGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
  QLineEdit* line = EditorLine(editor);
  if (!line)
    return QStyledItemDelegate::setEditorData(editor, index);
  // The view hands an open editor its cell's value again whenever rows around it arrive or
  // repaint: what the user has typed into it stays.
  // The same text again leaves the caret and the selection where they are.
  if (line->isModified())
    return;
  // A text the model refused is shown again in place of the cell's value for as long as FKeptIndex
  // points to this cell. Since setText leaves the editor unmodified, a refresh comes here again
  // and must find the kept text, or the model's value would replace it.
  const QString text = FKeptIndex.isValid() && FKeptIndex == index ? FKeptText : index.data(Qt::EditRole).toString();
  if (text != line->text())
    line->setText(text);
}

void TDeverirGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
  const QLineEdit* line = EditorLine(editor);
  if (!line)
    return QStyledItemDelegate::setModelData(editor, model, index);
  if (line->isReadOnly())
    return;
  // The kept text is dropped once the model accepts a value for that cell. On a refusal setData
  // returns false and the text stays for the editor that EditRefused opens again.
  if (model->setData(index, line->text(), Qt::EditRole) && FKeptIndex == index)
    FKeptIndex = QPersistentModelIndex();
}

bool TDeverirGridDelegate::eventFilter(QObject* object, QEvent* event)
{
  // A pick list's editor opens its list instead.
  if (event->type() == QEvent::MouseButtonDblClick && object == FEditor && FEditorHasButton) {
    // Returning true uses up the double-click, so the line edit does not also select a word.
    emit EditButtonClicked();
    return true;
  }
  // An editor kept open for the widget the focus went to hears of it as of a popup's, which
  // leaves its selection as it was.
  if (event->type() == QEvent::FocusOut && object == FEditor && KeepsEditorFor &&
      KeepsEditorFor(QApplication::focusWidget())) {
    // The event sent below passes through this same filter. This test lets it through to the
    // editor on that second pass; without it the filter would send a new event for every one it
    // receives, without end.
    if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
      return false;
    QFocusEvent kept(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(object, &kept);
    // The original event stops here. Passed on to the base class, it would make the delegate
    // commit and close the editor.
    return true;
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

void TDeverirGridDelegate::KeepTypedText(const QModelIndex& index, const QString& text)
{
  // Index and text belong together: setEditorData uses the text only for this index, and
  // ForgetTypedText clears both.
  FKeptIndex = index;
  FKeptText = text;
}

void TDeverirGridDelegate::ForgetTypedText()
{
  FKeptIndex = QPersistentModelIndex();
  FKeptText.clear();
}

// The cast is unchecked and holds because the constructor installs a TMarkedScrollBar. Replacing
// the vertical scroll bar with another type would break it.
TMarkedScrollBar* TDeverirGrid::MarkedScrollBar() const { return static_cast<TMarkedScrollBar*>(verticalScrollBar()); }

bool TDeverirGrid::ScrollBarHighlightOn() const { return MarkedScrollBar()->HighlightOn(); }

void TDeverirGrid::SetScrollBarHighlightOn(bool on)
{
  if (on) {
    // The marks are handed over as one flat list of position and colour pairs: marks (3, 255) and
    // (10, 128) become "3,255,10,128". The list is rebuilt on switching on, so marks changed while
    // the highlight was off are picked up here.
    QStringList items;
    for (const TScrollBarMark& mark : FScrollBarHighlights)
      items << QString::number(mark.Position) << QString::number(mark.Color);
    MarkedScrollBar()->SetHighlightsList(items.join(QLatin1Char(',')));
  }
  MarkedScrollBar()->SetHighlightOn(on);
}

// The order matters in places: the marked scroll bar is installed before signals are connected to
// it, and the indicator becomes the vertical header before that header's resize mode and row
// height are set. Done the other way round, the settings would go to objects that are then
// replaced.
TDeverirGrid::TDeverirGrid(QWidget* parent) : QTableView(parent)
{
  FDelegate = new TDeverirGridDelegate(this);
  FDelegate->PickListOf = [this](int column) { return ColumnPickList(column); };
  FDelegate->AutoFillPickList = [this] { return FAutoFillPickList; };
  FDelegate->EditorLookOf = [this](const QModelIndex& index) { return EditorLookOf(index); };
  FDelegate->AcceptsText = [this](const QString& text) { return AcceptsTextForSelection(text); };
  FDelegate->EditButtonOf = [this](int column) { return ColumnEditButton(column); };
  FDelegate->PaintOf = [this](const QModelIndex& index, bool selected) { return CellPaint(index, selected); };
  FDelegate->StateImageOf = [this](const QModelIndex& index) { return StateImage(index); };
  connect(FDelegate, &TDeverirGridDelegate::EditButtonClicked, this, &TDeverirGrid::EditButtonClick);
  FRowTopPadding = ScaleValue(this, 2);
  setVerticalScrollBar(new TMarkedScrollBar(Qt::Vertical, this));
  connect(verticalScrollBar(), &QAbstractSlider::sliderPressed, this, &TDeverirGrid::ThumbPressed);
  connect(verticalScrollBar(), &QAbstractSlider::sliderReleased, this, &TDeverirGrid::ThumbReleased);
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &TDeverirGrid::HoldRowsWhileSaving);
  setItemDelegate(FDelegate);
  FIndicator = new TDeverirGridIndicator(this);
  setVerticalHeader(FIndicator);
  FIndicator->viewport()->installEventFilter(this);
  SetupTitleRow();
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The grid scrolls a drag selection itself (DeverirGridDrag.cpp).
  setAutoScroll(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(ScaleValue(this, 20));
  // The unzoomed size, from which SetZoomRatio computes every zoomed font.
  FDefaultPointSize = font().pointSize();
  SetupFrozenColumnFollowing();
  SetupPopupMenus();
  SetupMarkers();
  FDragRowTimer.setSingleShot(true);
  FDragColumnTimer.setSingleShot(true);
  connect(&FDragRowTimer, &QTimer::timeout, this, [this] { DragScrollStep(FDragRowStep, 0); });
  connect(&FDragColumnTimer, &QTimer::timeout, this, [this] { DragScrollStep(0, FDragColumnStep); });
}

TDeverirGrid::~TDeverirGrid()
{
  // A thumb drag is ended while the model is still attached. The model itself is a member and is
  // destroyed after this body, so both views have to let go of it here.
  EndThumbDrag();
  // The views let go of the model before it goes.
  if (FFrozen)
    FFrozen->setModel(nullptr);
  setModel(nullptr);
}

void TDeverirGrid::SetDataset(TCCDataset* dataset)
{
  // The order is: end the drag, detach both views, destroy the old model, then attach the new one.
  // Destroying a model that a view still shows would pull it out from under that view. With a null
  // dataset the grid stays without a model and the rest is skipped.
  EndThumbDrag();
  if (FFrozen)
    FFrozen->setModel(nullptr);
  setModel(nullptr);
  FModel.reset();
  FDataset = dataset;
  if (!dataset)
    return;
  FModel = std::make_unique<TDatasetGridModel>(*dataset);
  FModel->SetDisplayFormats(FFormats);
  setModel(FModel.get());
  if (FFrozen) {
    FFrozen->setModel(FModel.get());
    // setModel gives the grid a new selection model, so the frozen view has to be handed that one
    // again to select along with the grid. For the same reason selectionChanged is connected anew
    // on each call.
    FFrozen->setSelectionModel(selectionModel());
  }
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TDeverirGrid::SelectionChanged);
  connect(FModel.get(), &TDatasetGridModel::EditRefused, this, &TDeverirGrid::EditRefused);
  connect(FModel.get(), &QAbstractItemModel::modelReset, this, &TDeverirGrid::LayoutFrozenView);
  connect(FModel.get(), &QAbstractItemModel::dataChanged, this, &TDeverirGrid::UpdateMarkers);
  // The count may have been set before there were columns; now it can be held to the real number
  // of them and the frozen view filled.
  SetFixedCols(FFixedCols);
  SelectionChanged();
}

QTableView* TDeverirGrid::FrozenView()
{
  // Makes the view if there is none yet, so the result is not null even when no column is frozen.
  // In that case the view stays hidden.
  SetupFrozenView();
  return FFrozen;
}

// The frozen columns are a second view over the same model and selection, laid over the grid's
// left edge and showing only those columns; it scrolls with the grid, and its column widths
// follow the grid's. Most grids never freeze a column: the view is made on the first freeze.
void TDeverirGrid::SetupFrozenView()
{
  if (FFrozen)
    return;
  FFrozen = new QTableView(this);
  FFrozen->setObjectName(u"frozenColumns"_s);
  FFrozen->setHorizontalHeader(new TDeverirGridHeader(TitleHost, FGlyphs, FFrozen));
  // Both views share one delegate, so a frozen cell is painted and edited by the same rules as one
  // that scrolls.
  FFrozen->setItemDelegate(FDelegate);
  // The keyboard stays with the grid, whose moveCursor knows how to step around the frozen
  // columns.
  FFrozen->setFocusPolicy(Qt::NoFocus);
  FFrozen->viewport()->installEventFilter(this);
  FFrozen->verticalHeader()->hide();
  FFrozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FFrozen->horizontalHeader()->setDefaultAlignment(horizontalHeader()->defaultAlignment());
  FFrozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FFrozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FFrozen->setVerticalScrollMode(verticalScrollMode());
  FFrozen->setSelectionMode(selectionMode());
  FFrozen->hide();
  auto* titles = static_cast<TDeverirGridHeader*>(FFrozen->horizontalHeader());
  if (FHeaderInfosSet)
    titles->SetHeaderInfos(FHeader->HeaderInfos());
  titles->SetHeaderCustomControlHeight(FHeader->HeaderCustomControlHeight());
  titles->SetHeaderBoldTitle(FHeader->HeaderBoldTitle());
  titles->SetSortingPopup(FHeader->SortingPopup());
  titles->MarkerColorOf = FHeader->MarkerColorOf;
  SetupTitlePopup(titles, true);
  // A zoomed grid's font.
  if (testAttribute(Qt::WA_SetFont)) {
    FFrozen->setFont(font());
    titles->setFont(horizontalHeader()->font());
  }
  FFrozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
  if (FModel) {
    FFrozen->setModel(FModel.get());
    FFrozen->setSelectionModel(selectionModel());
  }
  // Rows sized one by one before (see SetupFrozenColumnFollowing).
  const int rows = FModel ? FModel->rowCount() : 0;
  for (int row = 0; row < rows; ++row)
    if (rowHeight(row) != verticalHeader()->defaultSectionSize())
      FFrozen->setRowHeight(row, rowHeight(row));
  // The frozen columns' edge line: a black strip over the view's last pixel column, letting the
  // mouse through.
  FFrozenEdge = new QWidget(FFrozen);
  FFrozenEdge->setAttribute(Qt::WA_TransparentForMouseEvents);
  FFrozenEdge->setAutoFillBackground(true);
  QPalette edge = FFrozenEdge->palette();
  edge.setColor(QPalette::Window, Qt::black);
  FFrozenEdge->setPalette(edge);
  FFrozenEdge->hide();
  // The two scroll bars follow each other. This does not run in circles, because setValue emits
  // valueChanged only when the value really changes, and the second bar's answer is the value the
  // first one already has.
  connect(FFrozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
          &QAbstractSlider::setValue);
  connect(verticalScrollBar(), &QAbstractSlider::valueChanged, FFrozen->verticalScrollBar(),
          &QAbstractSlider::setValue);
}

void TDeverirGrid::SetupFrozenColumnFollowing()
{
  // The connections are made once, in the constructor, when there may be no frozen view yet.
  // FFrozen is therefore tested inside the handlers when a column or row is resized.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    if (FFrozen && IsFrozenColumn(section)) {
      FFrozen->setColumnWidth(section, size);
      LayoutFrozenView();
    }
  });
  // The frozen view shows the grid's first columns in the order they are shown in.
  connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { SetFixedCols(FFixedCols); });
  connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    // While this flag is set the heights are being changed by the grid's own code. Reacting to the
    // resulting signals would treat them as a row sized by the user and start another change.
    if (FSettingRowHeight)
      return;
    // A row the user sized gives every row its height.
    if (FAllowRowResize && size != RowHeight())
      SetRowHeight(size);
    else if (FFrozen)
      FFrozen->setRowHeight(section, size);
  });
}

void TDeverirGrid::SetFixedCols(int count)
{
  // One column at least is left to scroll; without columns yet the count waits for them.
  const int columns = FModel ? FModel->columnCount() : 0;
  // With 5 columns a count of 7 becomes 4, and with a single column it becomes 0. A negative count
  // becomes 0 in either case.
  FFixedCols = std::max(0, columns > 0 ? std::min(count, columns - 1) : count);
  if (FFixedCols > 0)
    SetupFrozenView();
  if (FFrozen)
    FollowFrozenColumns();
  LayoutFrozenView();
  UpdateHeaderCustomControls();
}

void TDeverirGrid::FollowFrozenColumns()
{
  const int columns = FModel ? FModel->columnCount() : 0;
  QHeaderView* frozen = FFrozen->horizontalHeader();
  // Walks the positions from the left and moves each column into place, so the positions already
  // passed stay right. If the grid shows columns 2, 0, 1 and the frozen view 0, 1, 2, the first
  // step moves column 2 to the front and the remaining two already match.
  for (int position = 0; position < columns; ++position) {
    const int column = horizontalHeader()->logicalIndex(position);
    if (const int at = frozen->visualIndex(column); at != position && at >= 0)
      frozen->moveSection(at, position);
    // A column hidden in the grid still counts as one of the FFixedCols positions, but is not
    // shown here.
    const bool shown = position < FFixedCols && !isColumnHidden(column);
    FFrozen->setColumnHidden(column, !shown);
    if (shown)
      FFrozen->setColumnWidth(column, columnWidth(column));
  }
  FFrozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
  FFrozen->setVisible(FFixedCols > 0 && columns > 0);
}

void TDeverirGrid::LayoutFrozenView()
{
  // isVisible is also false while the grid itself is not on screen. Testing the count as well lets
  // a frozen view be laid out before the grid is first shown.
  if (!FFrozen || (!FFrozen->isVisible() && FFixedCols == 0))
    return;
  const int width = FrozenWidth();
  FFrozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
  // The view starts right of the row indicator, inside the frame, and covers the title row and the
  // cells below it. Its title row gets the grid's height first so that the rows of both views line
  // up.
  FFrozen->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), width,
                       viewport()->height() + horizontalHeader()->height());
  FFrozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
  // Without grid lines the edge is drawn beside the titles only. It sits on the last pixel column:
  // in a view 120 wide, at x 119.
  const int edgeHeight = showGrid() ? FFrozen->height() : FFrozen->horizontalHeader()->height();
  FFrozenEdge->setGeometry(width - 1, 0, 1, edgeHeight);
  FFrozenEdge->setVisible(FFrozenColumnLine);
  FFrozenEdge->raise();
}

void TDeverirGrid::SetFrozenColumnLine(bool on)
{
  FFrozenColumnLine = on;
  LayoutFrozenView();
}

// Sums the widths of the frozen positions in the order shown. Hidden columns add nothing, because
// their width is reported as 0.
int TDeverirGrid::FrozenWidth() const
{
  int width = 0;
  const int columns = FModel ? std::min(FFixedCols, FModel->columnCount()) : 0;
  for (int position = 0; position < columns; ++position)
    width += columnWidth(horizontalHeader()->logicalIndex(position));
  return width;
}

bool TDeverirGrid::IsFrozenColumn(int column) const
{
  // Frozen is a matter of the position shown, not of the dataset's column number. An unknown
  // column has position -1 and is not frozen.
  const int position = horizontalHeader()->visualIndex(column);
  return position >= 0 && position < FFixedCols;
}

// Gives the dataset's number of the first visible column right of the frozen ones, or -1 if there
// is none. Callers have to test for -1 before they build an index from it.
int TDeverirGrid::FirstScrollableColumn() const
{
  const QHeaderView* header = horizontalHeader();
  for (int position = std::max(0, FFixedCols); position < header->count(); ++position)
    if (const int column = header->logicalIndex(position); !isColumnHidden(column) && columnWidth(column) > 0)
      return column;
  return -1;
}

void TDeverirGrid::FreezeSelectedCol()
{
  const int column = currentIndex().column();
  if (column < 0 || IsFrozenColumn(column))
    return;
  // The column moves to the first position after the frozen ones, and raising the count then takes
  // it in. With 2 frozen columns, one at position 5 moves to position 2, and positions 0 to 2 are
  // frozen afterwards.
  horizontalHeader()->moveSection(horizontalHeader()->visualIndex(column), FFixedCols);
  SetFixedCols(FFixedCols + 1);
  SelectionChanged();
}

void TDeverirGrid::SetColumnEditButton(int column, bool on)
{
  if (on)
    FEditButtons.insert(column);
  else
    FEditButtons.remove(column);
}

QColor TDeverirGrid::CustomCellColor(const QModelIndex& index) const
{
  if (!FDataset || !index.isValid())
    return {};
  // Column colours are kept under numbers that start at 1, so column 0 is looked up under 1. A
  // column's colour comes before that of the value's type.
  if (const auto column = FColumnColors.constFind(index.column() + 1); column != FColumnColors.constEnd())
    return *column;
  if (FValueTypeColors.isEmpty())
    return {};
  return FValueTypeColors.value(FDataset->CellValueType(index.column(), index.row()));
}

void TDeverirGrid::SetColors(const TGridColors& colors)
{
  if (colors == FColors)
    return;
  FColors = colors;
  viewport()->update();
  if (FFrozen)
    FFrozen->viewport()->update();
  // An open editor holds its background in its own palette, which repainting the cells does not
  // change.
  UpdateInplaceEditorColor();
}

void TDeverirGrid::SetDisplayFormats(const TGridDisplayFormats& formats)
{
  FFormats = formats;
  if (FModel)
    FModel->SetDisplayFormats(formats);
}

QColor TDeverirGrid::Color1() const
{
  return FColors.Color1.isValid() ? FColors.Color1 : palette().color(QPalette::Base);
}

QColor TDeverirGrid::Color2() const
{
  return FColors.Color2.isValid() ? FColors.Color2 : palette().color(QPalette::AlternateBase);
}

QColor TDeverirGrid::Color3() const
{
  if (FColors.Color3.isValid())
    return FColors.Color3;
  return ColorRefToQColor(BlendColors(QColorToColorRef(palette().color(QPalette::AlternateBase)),
                                      QColorToColorRef(palette().color(QPalette::Highlight)), 0.06));
}

QColor TDeverirGrid::EditColor() const
{
  const QColor& color = DrawsDark(this) ? FColors.EditColorDark : FColors.EditColor;
  return color.isValid() ? color : ThemeQColor(TThemeColor::GridEditedCell, CellTheme(this));
}

QColor TDeverirGrid::NullFontColor() const
{
  return FColors.NullFontColor.isValid() ? FColors.NullFontColor
                                         : ThemeQColor(TThemeColor::GridNullText, CellTheme(this));
}

QColor TDeverirGrid::ShadingColor(int row) const
{
  // Shading counts rows from 1. By thirds, rows 0 and 1 take Color1, row 2 (record 3) Color2 and
  // row 5 (record 6) Color3. The test for 6 comes first because 6 also divides by 3. With
  // alternating rows, row 0 is record 1 and takes Color1.
  const int record = row + 1;
  switch (FColors.RowShading) {
  case grsEveryThirdRow:
    return record % 6 == 0 ? Color3() : record % 3 == 0 ? Color2() : Color1();
  case grsAltRows:
    return record % 2 == 1 ? Color1() : Color2();
  default:
    return Color1();
  }
}

QColor TDeverirGrid::CellBackgroundColor(const QModelIndex& index) const
{
  if (!FDataset || !index.isValid())
    return Color1();
  // In an inserted row every cell counts as edited, whether or not it was typed into. The edit
  // colour comes before a custom colour, and that before the row's shading. A column that
  // OnObtainFieldIsSelection accepts is left out of the edit colouring.
  const bool edited = FDataset->CellIsChanged(index.column(), index.row()) ||
                      FDataset->RecordStatus(index.row()) == drsInsert;
  if (edited && !(OnObtainFieldIsSelection && OnObtainFieldIsSelection(index.column()))) {
    // Without an edit colour of its own the grid shows the theme's edited-cell colour as it is.
    const bool own = (DrawsDark(this) ? FColors.EditColorDark : FColors.EditColor).isValid();
    return own ? ColorRefToQColor(BlendColors(QColorToColorRef(Color1()), QColorToColorRef(EditColor()), 0.4))
               : EditColor();
  }
  const QColor custom = CustomCellColor(index);
  return custom.isValid() ? custom : ShadingColor(index.row());
}

TCellPaint TDeverirGrid::CellPaint(const QModelIndex& index, bool selected) const
{
  const TDeverirTheme theme = CellTheme(this);
  const auto themed = [theme](const QColor& color, TThemeColor role) {
    return color.isValid() ? color : ThemeQColor(role, theme);
  };
  TCellPaint paint;
  const TCellState state = StateOf(index);
  const auto status = TCCDatasetRowStatusFlag(index.data(TDatasetGridModel::RowStatusRole).toInt());
  // A deleted row is decided first, so neither its edits nor the custom callback recolour it. When
  // selected it returns an empty look, and the delegate then leaves the highlight as it is.
  if (status == drsDelete) {
    if (!selected) {
      paint.Background = themed(FColors.CachedUpdateDeleteColor, TThemeColor::GridDeletedRow);
      paint.Text = themed(FColors.CachedUpdateDeleteFontColor, TThemeColor::GridDeletedText);
    }
    return paint;
  }
  paint.Background = state == TCellState::Placeholder ? ThemeQColor(TThemeColor::GridPlaceholder, theme)
                                                      : CellBackgroundColor(index);
  if (state == TCellState::Null || state == TCellState::Default || state == TCellState::NotAvailable)
    paint.Text = themed(FColors.NullFontColor, TThemeColor::GridNullText);
  // The callback has the last word over the colours chosen above, edited cells included, but a
  // colour it leaves invalid keeps the earlier choice. Bold is taken over as it comes.
  if (OnObtainCustomCellPropertyValue && state != TCellState::Placeholder) {
    const TCellPaint custom = OnObtainCustomCellPropertyValue(index.column(), index.row());
    if (custom.Background.isValid())
      paint.Background = custom.Background;
    if (custom.Text.isValid())
      paint.Text = custom.Text;
    paint.Bold = custom.Bold;
  }
  return paint;
}

QImage TDeverirGrid::StateImage(const QModelIndex& index)
{
  const TDatasetGridModel* model = GridModel();
  if (!OnGetStateImage || !model)
    return {};
  const auto* field = dynamic_cast<const TKestrIntegerField*>(model->Dataset().Field(index.column()));
  if (!field || !field->StateImage)
    return {};
  // The placeholders and NULL's text come first.
  const TCellState state = StateOf(index);
  // A NULL cell may show an image only while NULLs are not written out as text; otherwise the
  // image would take that text's place, since paint clears the text when it gets an image.
  if (state != TCellState::Value && (state != TCellState::Null || model->DisplayFormats().ShowNull))
    return {};
  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  OnGetStateImage(*this, *field, index.row(), stream);
  // Whatever the callback wrote is decoded as an image file. If it wrote nothing or something
  // unreadable, the image is null and paint shows the cell's text as usual.
  return QImage::fromData(stream.data());
}

void TDeverirGrid::UpdateInplaceEditorColor()
{
  QWidget* editor = state() == EditingState ? CellEditor() : nullptr;
  if (!editor)
    return;
  // Changes the open editor's palette in place instead of opening it again, so the typed text,
  // caret and selection stay.
  QPalette palette = editor->palette();
  palette.setColor(QPalette::Base, EditorLookOf(currentIndex()).Color);
  editor->setPalette(palette);
}

void TDeverirGrid::resizeEvent(QResizeEvent* event)
{
  QTableView::resizeEvent(event);
  LayoutFrozenView();
  UpdateHeaderCustomControls();
}

QModelIndex TDeverirGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
  QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
  // Keys never take the cursor into the frozen columns: a move that would stops at the first
  // column right of them, where Ctrl+Left goes at once. A frozen cell made current by the mouse
  // moves up and down as any other.
  const QModelIndex from = currentIndex();
  // Ctrl+Left is singled out because it goes to the first scrollable column even when the cell it
  // would reach is not frozen. If no such column exists, the base class's move stands.
  const bool ctrlLeft = cursorAction == MoveLeft && modifiers.testFlag(Qt::ControlModifier);
  if (FFixedCols > 0 && selectionBehavior() != SelectRows && current.isValid() &&
      (ctrlLeft || (IsFrozenColumn(current.column()) && !(from.isValid() && IsFrozenColumn(from.column())))))
    if (const int first = FirstScrollableColumn(); first >= 0)
      current = current.siblingAtColumn(first);
  // A cell moved to under the frozen columns is scrolled out from under them.
  if (cursorAction == MoveLeft && !IsFrozenColumn(current.column()) && FFixedCols > 0 &&
      visualRect(current).topLeft().x() < FFrozen->width()) {
    const int offset = visualRect(current).topLeft().x() - FFrozen->width() + verticalHeader()->width();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + std::min(0, offset));
  }
  return current;
}

void TDeverirGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
  if (!IsFrozenColumn(index.column()))
    QTableView::scrollTo(index, hint);
}

void TDeverirGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
  // A refused text is kept for its own cell only.
  if (current != FDelegate->KeptIndex())
    FDelegate->ForgetTypedText();
  // The base class commits the editor of the cell being left, which can end in a refusal and a
  // newly kept text. The old text is therefore forgotten before this call; afterwards, the new one
  // would be lost.
  QTableView::currentChanged(current, previous);
  UpdateMarkers();
}

void TDeverirGrid::focusInEvent(QFocusEvent* event)
{
  QTableView::focusInEvent(event);
  UpdateMarkers();
}

void TDeverirGrid::focusOutEvent(QFocusEvent* event)
{
  QTableView::focusOutEvent(event);
  // A drag selection ends once neither the grid nor its cell editor has the focus.
  if (FDragging && !(CellEditor() && CellEditor()->hasFocus()))
    EndDragSelection();
  ThumbDragInterrupted();
  UpdateMarkers();
}

// Works out what is selected and sends the status bar its text. Without a model, rows or a
// selection the kind stays None, and the summary is still sent so that an old one does not remain.
void TDeverirGrid::SelectionChanged()
{
  TGridSelectionKind kind = TGridSelectionKind::None;
  qint64 rows = 0;
  qint64 columns = 0;
  QItemSelectionModel* selection = selectionModel();
  if (selection && FModel && FModel->rowCount() > 0) {
    const QModelIndexList fullColumns = selection->selectedColumns();
    const QModelIndexList fullRows = selection->selectedRows();
    // With everything selected both the columns and the rows are full, and this is reported as
    // rows: in a grid of 10 rows, 10 full rows equal the row count and the second branch is taken.
    if (!fullColumns.isEmpty() && fullRows.size() != FModel->rowCount()) {
      kind = TGridSelectionKind::Columns;
      columns = std::count_if(fullColumns.begin(), fullColumns.end(),
                              [this](const QModelIndex& c) { return !isColumnHidden(c.column()); });
      // Columns selected but all hidden tell nothing new: the status bar keeps its text.
      if (columns == 0) {
        UpdateMarkers();
        return;
      }
    } else if (!fullRows.isEmpty()) {
      kind = TGridSelectionKind::Rows;
      rows = fullRows.size();
    } else if (!selection->selection().isEmpty()) {
      kind = TGridSelectionKind::Range;
      // A range is measured by its first rectangle: rows 3 to 7 give 5. Hidden columns inside it
      // are not counted.
      const QItemSelectionRange range = selection->selection().first();
      rows = range.bottom() - range.top() + 1;
      for (int column = range.left(); column <= range.right(); ++column)
        columns += isColumnHidden(column) ? 0 : 1;
    }
  }
  UpdateMarkers();
  FSummary = GridSelectionSummary(kind, rows, columns);
  emit UpdateStatusBar(FSummary);
}

QString TDeverirGrid::SelectionSummary() const { return FSummary; }

void TDeverirGrid::SetZoomRatio(double ratio)
{
  if (!FEnableZoom || ratio <= 0)
    return;
  // The old ratio is needed for the row height and column widths, which are scaled from their
  // present size and so keep what the user set by hand.
  const double old = std::exchange(FZoomRatio, ratio);
  if (old != ratio) {
    setUpdatesEnabled(false);
    QFont zoomed = font();
    // Computed from the default size and not from the current font, so rounding does not add up
    // over several steps. A default of 9 points at ratio 1.25 gives 11.25, rounded up to 12.
    zoomed.setPointSize(int(std::ceil(FDefaultPointSize * ratio)));
    setFont(zoomed);
    horizontalHeader()->setFont(zoomed);
    if (FFrozen) {
      FFrozen->setFont(zoomed);
      FFrozen->horizontalHeader()->setFont(zoomed);
    }
    SetRowHeight(ZoomedGridSize(RowHeight(), old, ratio));
    const int columns = FModel ? FModel->columnCount() : 0;
    for (int column = 0; column < columns; ++column)
      setColumnWidth(column, ZoomedGridSize(columnWidth(column), old, ratio));
    setUpdatesEnabled(true);
    LayoutFrozenView();
  }
  // Sent also when the ratio is the same as before, but not when zooming is disabled or the ratio
  // is refused above.
  emit ZoomRatioChanged(FZoomRatio);
}

void TDeverirGrid::ZoomStep(bool stepIn) { SetZoomRatio(NextGridZoomRatio(FZoomRatio, stepIn)); }

// Returns one line for each row, with the field names first if asked for. If shownLines is given
// it receives the same lines for plain text, where non-empty binary values are replaced by a
// constant. With nothing selected the current cell is copied.
QList<TGridCopyLine> TDeverirGrid::CopyLines(bool copyData, bool copyFieldName, QList<TGridCopyLine>* shownLines) const
{
  QList<TGridCopyLine> lines;
  if (!FModel || !selectionModel())
    return lines;
  // The rows and columns of the selection (or the current cell), visible columns only.
  std::set<int> rows;
  // The sets drop duplicates and sort: cells (4, 2) and (1, 2) give rows 1, 4 and column 2. The
  // result is the full rectangle of these rows and columns, so separately selected cells bring
  // along the ones where their rows and columns cross.
  std::set<int> columns;
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  for (const QModelIndex& index : selected) {
    rows.insert(index.row());
    if (!isColumnHidden(index.column()))
      columns.insert(index.column());
  }
  if (selected.isEmpty() && currentIndex().isValid()) {
    rows.insert(currentIndex().row());
    columns.insert(currentIndex().column());
  }
  if (copyFieldName) {
    TGridCopyLine names;
    for (const int column : columns)
      names.append(FDataset->FieldInfos().at(column).FieldName);
    lines.append(names);
    if (shownLines)
      shownLines->append(names);
  }
  if (!copyData)
    return lines;
  for (const int row : rows) {
    // The row is loaded before its cells are read, because a selection can reach rows that have
    // not been fetched yet.
    FDataset->LoadRows(row, 1);
    TGridCopyLine line;
    TGridCopyLine shown;
    for (const int column : columns) {
      if (FDataset->CellIsNull(column, row)) {
        // NULL is kept apart from an empty text by an empty optional, in both lists.
        line.append(std::nullopt);
        shown.append(std::nullopt);
        continue;
      }
      const QString value = FDataset->StringData(column, row);
      line.append(value);
      // Binary data is no text another program could take: the plain text names it instead.
      shown.append(IsBinaryFieldType(FDataset->FieldInfos().at(column).FieldType) &&
                       FDataset->GetRecordInfoDataSize(column, row) > 0
                     ? GridBlobConstant
                     : value);
    }
    lines.append(line);
    if (shownLines)
      shownLines->append(shown);
  }
  return lines;
}

void TDeverirGrid::Copy(bool copyData, bool copyFieldName)
{
  if ((!copyData && !copyFieldName) || !FDataset)
    return;
  // The clipboard gets two forms of the same cells: plain text made from shownLines, and the
  // grid's own format from the full values, binary data included. The clipboard takes ownership of
  // the mime object.
  QList<TGridCopyLine> shownLines;
  const QList<TGridCopyLine> lines = CopyLines(copyData, copyFieldName, &shownLines);
  auto* mime = new QMimeData();
  mime->setText(GridCopyText(shownLines));
  mime->setData(GridCopyMimeType, GridCopyBlock(lines));
  QGuiApplication::clipboard()->setMimeData(mime);
}

// Gives the row numbers, in ascending order, that the statement copies work on. Selected columns
// mean every row of the model, several selected cells mean their rows, and a single cell or no
// selection means the current cell's row. The list is empty when there is no current cell either.
QList<int> TDeverirGrid::CopyAsRows() const
{
  QList<int> rows;
  if (!FModel || !selectionModel())
    return rows;
  const int count = FModel->rowCount();
  const QModelIndexList fullRows = selectionModel()->selectedRows();
  const QModelIndexList fullColumns = selectionModel()->selectedColumns();
  if (!fullColumns.isEmpty() && fullRows.size() != count) {
    for (int row = 0; row < count; ++row)
      rows.append(row);
    return rows;
  }
  std::set<int> selected;
  for (const QModelIndex& index : selectionModel()->selectedIndexes())
    selected.insert(index.row());
  if (selected.size() > 1 || (selected.size() == 1 && selectionModel()->selectedIndexes().size() > 1))
    return QList<int>(selected.begin(), selected.end());
  if (currentIndex().isValid())
    rows.append(currentIndex().row());
  return rows;
}

void TDeverirGrid::PutStatementsOnClipboard(const std::function<QString(int)>& statement)
{
  if (!statement || !FDataset)
    return;
  const QList<int> rows = CopyAsRows();
  if (rows.isEmpty())
    return;
  // One row's statement stands as it is; several end each with a line break.
  QString text;
  if (rows.size() == 1 && selectionModel()->selectedIndexes().size() <= 1)
    text = statement(rows.first());
  else
    for (const int row : rows)
      text += statement(row) + u"\r\n"_s;
  QGuiApplication::clipboard()->setText(text);
}

void TDeverirGrid::CopyAsInsertStatement() { PutStatementsOnClipboard(OnObtainInsertStatement); }

void TDeverirGrid::CopyAsUpdateStatement() { PutStatementsOnClipboard(OnObtainUpdateStatement); }

void TDeverirGrid::CopyAsInsertBatchStatement()
{
  if (!OnObtainInsertBatchStatement || !FDataset)
    return;
  // One call receives all rows, so the callback can build a single statement from them; the other
  // two copies call theirs once for each row.
  const QList<int> rows = CopyAsRows();
  if (!rows.isEmpty())
    QGuiApplication::clipboard()->setText(OnObtainInsertBatchStatement(rows));
}

QStringList TDeverirGrid::SetSelectedCellsText(const QString& text)
{
  // Persistent indexes follow their cells if rows are inserted or removed, while plain ones would
  // go on pointing to the old places.
  QList<QPersistentModelIndex> cells;
  if (selectionModel())
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
      cells.append(index);
  return SetCellsText(cells, text);
}

QStringList TDeverirGrid::SetCellsText(const QList<QPersistentModelIndex>& cells, const QString& text)
{
  if (!FDataset || !FModel)
    return {};
  // The cells take the value together or not at all: at the first refusal the cells written so
  // far get back what they held, earlier edits included.
  QList<TCCCellState> written;
  QString refusal;
  // Saving is held back until the end, so that no half-written group is posted. Nothing between
  // here and the last lines may return early, or saving would stay switched off.
  FDataset->SetDisablePostAll(true);
  for (const QPersistentModelIndex& index : cells) {
    // Cells that have gone, belong to another model or cannot be edited are passed over without a
    // message and do not count as a refusal.
    if (!index.isValid() || index.model() != FModel.get() || !FModel->flags(index).testFlag(Qt::ItemIsEditable))
      continue;
    // Taken before the write, since afterwards the earlier value would be gone. It joins the list
    // only once the write has succeeded, so a refused cell is not among those restored.
    const TCCCellState before = FDataset->CellState(index.column(), index.row());
    const QString refused =
      FDataset->SetCellTextForMultiEdit(index.column(), index.row(), ColumnWrittenText(index.column(), text));
    if (!refused.isEmpty()) {
      // Rows are named from 1, so row 2 reads "Row 3". Field name and reason go in through one arg
      // call, so that a percent sign with a digit in the name is not mistaken for a place to fill.
      refusal = u"Row %1, %2: %3 Nothing was changed."_s.arg(index.row() + 1)
                  .arg(FDataset->FieldInfos().at(index.column()).FieldName, refused);
      break;
    }
    written.append(before);
  }
  if (!refusal.isEmpty())
    RestoreCells(written);
  else
    for (const TCCCellState& cell : written) {
      // The views hear of the changes after the whole group was written, and so do not show cells
      // that a later refusal would take back.
      const QModelIndex index = FModel->index(int(cell.Row), cell.Column);
      emit FModel->dataChanged(index, index);
    }
  FDataset->SetDisablePostAll(false);
  return refusal.isEmpty() ? QStringList() : QStringList{refusal};
}

// Cells that are no longer valid or belong to another model are skipped, so the list can be
// shorter than the one passed in. Its entries carry their own row and column and can go straight
// to RestoreCells.
QList<TCCCellState> TDeverirGrid::CellStates(const QList<QPersistentModelIndex>& cells) const
{
  QList<TCCCellState> states;
  if (FDataset && FModel)
    for (const QPersistentModelIndex& index : cells)
      if (index.isValid() && index.model() == FModel.get())
        states.append(FDataset->CellState(index.column(), index.row()));
  return states;
}

void TDeverirGrid::RestoreCells(const QList<TCCCellState>& cells)
{
  if (!FDataset || !FModel || cells.isEmpty())
    return;
  // Saving waits while the cells are given back, so that none is saved half restored.
  FDataset->SetDisablePostAll(true);
  // Goes backwards so that a cell listed twice ends with its earliest state: recorded as "1" and
  // later as "2", it first gets "2" and then "1".
  for (auto cell = cells.crbegin(); cell != cells.crend(); ++cell)
    FDataset->RestoreCell(*cell);
  for (const TCCCellState& cell : cells) {
    const QModelIndex index = FModel->index(int(cell.Row), cell.Column);
    emit FModel->dataChanged(index, index);
  }
  FDataset->SetDisablePostAll(false);
}

bool TDeverirGrid::ClearSelectedCellChanges()
{
  if (!FDataset || !FModel || !FDataset->Active() || FDataset->ReadOnly() || !selectionModel())
    return false;
  // As in a multi-cell edit, the cells of frozen columns are not part of the selection's undo.
  QModelIndexList cells = selectionModel()->selectedIndexes();
  // With no selection the current cell is taken, even a frozen one; frozen columns are taken out
  // only from a real selection.
  if (cells.isEmpty() && currentIndex().isValid())
    cells.append(currentIndex());
  else
    cells.removeIf([this](const QModelIndex& index) { return IsFrozenColumn(index.column()); });
  bool cleared = false;
  for (const QModelIndex& index : cells)
    if (FDataset->CellIsChanged(index.column(), index.row())) {
      FDataset->ClearCell(index.column(), index.row());
      emit FModel->dataChanged(index, index);
      cleared = true;
    }
  return cleared;
}

void TDeverirGrid::EditRefused(const QModelIndex& index, const QString& message, const QString& typedText)
{
  // The value is named at its cell and the typed text comes back in the editor, to be mended.
  FLastCellMessage = message;
  FDelegate->KeepTypedText(index, typedText);
  // Waits for the event loop, because the refusal arrives while the old editor is still being
  // committed and closed. The index is held as a persistent one and tested again, since its row
  // may be gone by then. Making the cell current keeps the typed text, as it is the kept index,
  // and edit then fills the new editor with it.
  QTimer::singleShot(0, this, [this, index = QPersistentModelIndex(index), message] {
    if (!index.isValid())
      return;
    setCurrentIndex(index);
    edit(index);
    QToolTip::showText(viewport()->mapToGlobal(visualRect(index).bottomLeft()), message, viewport(), visualRect(index));
  });
}

bool TDeverirGrid::DisableUIBeforeThreadStart()
{
  // A save starts only for an open, writable dataset with pending changes, while no other save
  // runs and saving is not held back. True means that the interface is now disabled, so the caller
  // must start the post-all whose end enables it again.
  if (!FDataset || !FDataset->Active() || FDataset->ReadOnly() || FDataset->PostAllThreadActive() ||
      FDataset->DisablePostAll() || !FDataset->CachedUpdateContentChanged())
    return false;
  SetCUDisabled(true);
  return true;
}

void TDeverirGrid::SetCUDisabled(bool disabled)
{
  // A repeated call does nothing, so the signals are not sent twice and the remembered focus is
  // not overwritten.
  if (FCUUIDisabled == disabled)
    return;
  FCUUIDisabled = disabled;
  if (disabled) {
    if (state() == EditingState)
      closePersistentEditor(currentIndex());
    // Noted before the signal, because disabling the focused widget makes Qt move the focus away
    // from it.
    FFocusBeforeDisabled = QApplication::focusWidget();
    emit CUDisableUI();
    // Where the focus ended up after disabling. On enabling, a focus found somewhere else shows
    // that the user moved it meanwhile, and it is then left alone.
    FFocusWhileDisabled = QApplication::focusWidget();
    return;
  }
  emit CUEnableUI();
  // The view the user was in when the save began gets the focus back; the grid takes it where that
  // view is gone. A focus the user moved meanwhile stays where it is.
  if (const QWidget* now = QApplication::focusWidget(); now && now != FFocusWhileDisabled)
    return;
  if (FFocusBeforeDisabled && FFocusBeforeDisabled->isEnabled() && FFocusBeforeDisabled->isVisible())
    FFocusBeforeDisabled->setFocus();
  else
    setFocus();
}

void TDeverirGrid::SetCUForceClose(bool force)
{
  // Forcing also requests the close: when the running post-all ends, CUClose is sent with true
  // even if it failed. Passing false withdraws both.
  FCUForceClose = force;
  FCUClosing = force;
}

// Returns true when a post-all was started, whose result comes later through
// DatasetPostAllDoneHandler. Otherwise CUAfterDatasetDone is sent at once, with false as its
// second argument to say that nothing was posted.
bool TDeverirGrid::CUSaveDataset(bool closeAfterFinish)
{
  if (!FDataset)
    return false;
  // Set before PostAll, because the handler reads it when the posting ends.
  FCUClosing = closeAfterFinish;
  if (DisableUIBeforeThreadStart()) {
    FDataset->PostAll();
    return true;
  }
  // Nothing was posted: no close waits for a post-all that will not come.
  FCUClosing = false;
  emit CUAfterDatasetDone(true, false);
  return false;
}

bool TDeverirGrid::CUDeleteRecordsInDataset(bool closeAfterFinish)
{
  if (!FDataset)
    return false;
  if (DisableUIBeforeThreadStart()) {
    FCUClosing = closeAfterFinish;
    FDataset->PostAll();
    return true;
  }
  emit CUAfterDatasetDone(true, false);
  return false;
}

void TDeverirGrid::DatasetPostAllDoneHandler(bool success)
{
  // The interface is enabled first, so whoever receives the signals finds it usable, and the close
  // comes last.
  SetCUDisabled(false);
  emit CUAfterDatasetDone(success, true);
  if (FCUClosing) {
    // Cleared before the signal is sent, so a save started from a receiver does not inherit this
    // close. After a failure that is not forced, CUClose carries false.
    FCUClosing = false;
    emit CUClose(success || FCUForceClose);
  }
}

void TDeverirGrid::ShowPostFailure(int row, const QString& message)
{
  // The message is kept even if the row is out of range and cannot be shown.
  FLastCellMessage = message;
  if (!FModel || row < 0 || row >= FModel->rowCount())
    return;
  // Without a current cell the column is -1, and the message then goes to column 0. The row is
  // counted from 0.
  const int column = std::max(0, currentIndex().column());
  const QModelIndex index = FModel->index(row, column);
  setCurrentIndex(index);
  scrollTo(index);
  QToolTip::showText(viewport()->mapToGlobal(visualRect(index).bottomLeft()), message, viewport(), visualRect(index));
}

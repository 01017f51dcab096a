/*
 * Draws and drives two custom controls: a picture tile that acts like a button, and a check box
 * with an icon before its caption. A tile gets its kind from SetChoice, which drops the old
 * picture, and SetupControls must follow to load the new one and fit the size to the caption.
 * Mouse, hover and focus events change the state and ask for a repaint, and paintEvent turns that
 * state into a background. A click is merely signalled; the tile does not select itself, so its
 * owner calls SetSelected.
 */
#include "shell/ConnectionPickerControls.h"

#include "core/ColorRoutines.h"
#include "core/DeverirTheme.h"
#include "icons/ImageCollections.h"
#include "model/ConnectionChoiceKeys.h"
#include "theme/ThemePalette.h"

#include "ThemeImages.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// Pixels. The picture sits (116 - 64) / 2 = 26 from the tile's left edge, and the caption gets 116
// - 2 * 4 = 108 of width.
constexpr int TileWidth = 116;
constexpr int TileImageSize = 64;
constexpr int TileMargin = 4;
constexpr int TileBottom = 6;
constexpr int CheckSize = 16;
constexpr int CheckGap = 4;

// The tile's 64-pixel picture: the resource of the kind and provider, else their shared icon
// drawn at that size.
QPixmap TilePicture(TCCConnType type, int32_t provider)
{
  const QImage resource =
    ThemeImages::ResourceImage(ThemeImages::TImageModule::Program, GetServerImage64Str(type, provider, true));
  // The aspect ratio is kept, so a picture that is not square fills 64 pixels on its longer side
  // and the label centres it.
  if (!resource.isNull())
    return QPixmap::fromImage(
      resource.scaled(TileImageSize, TileImageSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  const int index = GetServerImageIndex(type, provider, true);
  // With no collection or an index outside it the result is a null pixmap, and the tile shows its
  // caption alone.
  if (!ImageCollection16x16 || index < 0 || index >= ImageCollection16x16->Count())
    return {};
  return ImageCollection16x16->Icon(index, IsDarkTheme()).pixmap(TileImageSize, TileImageSize);
}

} // namespace

TConnectionButton::TConnectionButton(QWidget* owner) : QFrame(owner), FImage(new QLabel(this)), FLabel(new QLabel(this))
{
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  FImage->setAlignment(Qt::AlignCenter);
  FLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  FLabel->setWordWrap(true);
  // The children pass their mouse to the tile, so the whole tile reacts as one control.
  FImage->setAttribute(Qt::WA_TransparentForMouseEvents);
  FLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TConnectionButton::SetChoice(TCCConnType type, int32_t provider, TServiceVendor vendor)
{
  FConnType = type;
  FServiceProvider = provider;
  FServiceVendor = vendor;
  // Cleared so that the former choice's picture cannot remain if the new kind is ccUnknown, for
  // which SetupControls loads none.
  FImage->clear();
}

void TConnectionButton::SetupControls()
{
  const int width = TileWidth;
  FImage->setGeometry((width - TileImageSize) / 2, TileMargin, TileImageSize, TileImageSize);
  // A tile with neither a picture nor a known kind is left without one.
  if (!FImage->pixmap().isNull() || FConnType != ccUnknown)
    FImage->setPixmap(TilePicture(FConnType, FServiceProvider));
  FLabel->setText(Caption());
  const int labelWidth = width - 2 * TileMargin;
  const int labelHeight = FLabel->heightForWidth(labelWidth);
  FLabel->setGeometry(TileMargin, FImage->geometry().bottom() + 1, labelWidth, labelHeight);
  // QRect::bottom() is the last row inside, hence the + 1. The picture ends at row 67 and the
  // caption starts at 68, so a caption 30 high gives a tile of 68 + 30 + 6 = 104.
  resize(width, FLabel->geometry().bottom() + 1 + TileBottom);
}

QString TConnectionButton::Caption() const { return GetServiceProviderDisplayName(FConnType, FServiceProvider, {}); }

void TConnectionButton::SetSelected(bool value)
{
  if (FSelected == value)
    return;
  FSelected = value;
  update();
}

void TConnectionButton::SetGridPlace(int row, int column)
{
  FRow = row;
  FColumn = column;
}

QStringList TConnectionButton::Keywords() const
{
  return ConnectionChoiceKeywords(FConnType, FServiceProvider, FServiceVendor);
}

void TConnectionButton::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  // An outline drawn with a pen reaches one pixel past the rectangle's width and height, so the
  // area is one smaller each way to keep the right and bottom edges visible.
  const QRect area = rect().adjusted(0, 0, -1, -1);
  // The hot look first, the selected look over it.
  if (FHot || hasFocus()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(ColorRefToQColor(ThemeColor(TThemeColor::ListRowHot)));
    painter.drawRoundedRect(area, 3, 3);
  }
  if (FDown || FSelected) {
    painter.setPen(palette().color(QPalette::Highlight));
    QColor fill = palette().color(QPalette::Highlight);
    // Partly transparent, so the hot look beneath still shows through.
    fill.setAlpha(70);
    painter.setBrush(fill);
    painter.drawRoundedRect(area, 3, 3);
  }
}

void TConnectionButton::keyPressEvent(QKeyEvent* event)
{
  // The base handler leaves the key unaccepted, so arrows and Enter can go on to the parent
  // widget.
  QFrame::keyPressEvent(event);
  if (event->key() == Qt::Key_Space)
    emit Clicked();
}

void TConnectionButton::mousePressEvent(QMouseEvent* event)
{
  FDown = true;
  update();
  emit Pressed();
  QFrame::mousePressEvent(event);
}

void TConnectionButton::mouseReleaseEvent(QMouseEvent* event)
{
  const bool wasDown = FDown;
  FDown = false;
  update();
  // Letting go outside the tile cancels the click. FDown is cleared first, so the tile is no
  // longer held down when Clicked is handled.
  if (wasDown && rect().contains(event->position().toPoint()))
    emit Clicked();
}

// The base handler is not called because it would run mousePressEvent again. FDown thus stays
// false and the release that ends a double click emits no second Clicked.
void TConnectionButton::mouseDoubleClickEvent(QMouseEvent*) { emit DoubleClicked(); }

void TConnectionButton::enterEvent(QEnterEvent*)
{
  FHot = true;
  update();
}

void TConnectionButton::leaveEvent(QEvent*)
{
  FHot = false;
  update();
}

void TConnectionButton::focusInEvent(QFocusEvent* event)
{
  QFrame::focusInEvent(event);
  // paintEvent gives a focused tile the hot look, so gaining or losing focus needs a repaint.
  update();
}

void TConnectionButton::focusOutEvent(QFocusEvent* event)
{
  QFrame::focusOutEvent(event);
  update();
}

TImageCheckBox::TImageCheckBox(QWidget* owner) : QCheckBox(owner) {}

void TImageCheckBox::SetImage(const QIcon& icon)
{
  FImage = icon;
  update();
}

int TImageCheckBox::CaptionLeft() const
{
  // Must add up as paintEvent does: 16 + 4 = 20 without an icon, 16 + 4 + 16 + 4 = 40 with one.
  int x = CheckSize;
  if (!FImage.isNull())
    x += CheckGap + CheckSize;
  return x + CheckGap;
}

void TImageCheckBox::paintEvent(QPaintEvent*)
{
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // The style draws just the indicator, in a square centred vertically at the left edge; icon and
  // caption are painted by hand below.
  option.text.clear();
  option.rect = QRect(0, (height() - CheckSize) / 2, CheckSize, CheckSize);
  painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, option);
  int x = CheckSize;
  if (!FImage.isNull()) {
    x += CheckGap;
    FImage.paint(&painter, QRect(x, (height() - CheckSize) / 2, CheckSize, CheckSize), Qt::AlignCenter,
                 isEnabled() ? QIcon::Normal : QIcon::Disabled);
    x += CheckSize;
  }
  x += CheckGap;
  const QRect caption(x, 0, width() - x, height());
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  // Without the mnemonic flag an ampersand in the text is drawn as it is.
  painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    // The focus frame hugs the caption's text, one pixel wider on each side, and leaves out the
    // box and icon.
    focus.rect = painter.boundingRect(caption, Qt::AlignLeft | Qt::AlignVCenter, text()).adjusted(-1, 0, 1, 0);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

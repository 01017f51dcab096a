/*
 * Draws a small button by hand and keeps its look in FButtonState, which mouse, focus, enabling
 * and checking all write and the paint methods read. Mouse and focus handlers first ask Idle, so a
 * checked or disabled button keeps the state it was given. paintEvent fills the background, lets
 * PaintDark or PaintLight draw the face for the button type, then puts the picture and the
 * separator on top. PaintDark hands the types it does not draw itself to PaintLight. Some faces
 * also set the widget's width from the caption while painting.
 */
#include "theme/PanelButton.h"

#include "icons/ImageCollections.h"
#include "theme/ThemePalette.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMetaMethod>
#include <QPainter>
#include <QStyleOptionButton>

namespace {

// Faces of an options button with a warning, one per theme; the hot face takes precedence over
// both.
constexpr TColor WarningDark = 0x5050C0;
constexpr TColor WarningLight = 0xACACEE;

void FillGradient(QPainter& painter, const QRect& r, TColor top, TColor bottom)
{
  QLinearGradient gradient(r.topLeft(), r.bottomLeft());
  gradient.setColorAt(0, ColorRefToQColor(top));
  gradient.setColorAt(1, ColorRefToQColor(bottom));
  painter.fillRect(r, gradient);
}

// A chevron pointing down, two pixels thick.
void DrawChevron(QPainter& painter, const QRect& r, int v, const QColor& color)
{
  // The shape is 2 * v wide and v high, centred in r: with v = 4 in a 20 by 20 rectangle at (0, 0)
  // the origin is (6, 8) and the line turns at (9, 11).
  const QPoint origin(r.left() + (r.width() - 2 * v) / 2, r.top() + (r.height() - v) / 2);
  const QPoint points[] = {origin, origin + QPoint(v - 1, v - 1), origin + QPoint(2 * v - 1, -1)};
  painter.setPen(color);
  painter.drawPolyline(points, 3);
  // The second pass, one pixel lower, gives the thickness; the shift is then undone so that later
  // drawing stays in place.
  painter.translate(0, 1);
  painter.drawPolyline(points, 3);
  painter.translate(0, -1);
}

} // namespace

TPanelButton::TPanelButton(QWidget* parent) : QWidget(parent)
{
  // Qt does not erase the background of such a widget, so paintEvent has to cover every pixel
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt sends move events only while a mouse button is held.
  setMouseTracking(true);
}

void TPanelButton::SetCaption(const QString& caption)
{
  FCaption = caption;
  update();
}

void TPanelButton::SetChecked(bool checked)
{
  if (checked == FChecked)
    return;
  FChecked = checked;
  FButtonState = checked ? pbsDown : pbsNormal;
  update();
}

void TPanelButton::SetWarning(bool warning)
{
  if (warning == FWarning)
    return;
  FWarning = warning;
  update();
}

void TPanelButton::setVisible(bool visible)
{
  // Read before the base call, which changes the answer. Qt's show and hide also come through
  // here, so they announce the change as well.
  const bool changed = visible != isVisible();
  QWidget::setVisible(visible);
  if (changed)
    emit VisibleChanged(this);
}

void TPanelButton::changeEvent(QEvent* event)
{
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) {
    FButtonState = isEnabled() ? pbsNormal : pbsDisabled;
    update();
  }
}

void TPanelButton::mousePressEvent(QMouseEvent* event)
{
  if (SetFocusInMouseDown)
    setFocus(Qt::MouseFocusReason);
  // Toggled before the signal, so a listener of ButtonDown already reads the new Checked.
  if (PanelButtonType == pbtCheckButton && isEnabled())
    SetChecked(!FChecked);
  emit ButtonDown(this);
  // Asked after the toggle and the signal: a button just checked, or disabled by a listener, keeps
  // the state that gave it, while one just unchecked looks pressed until the release.
  if (Idle()) {
    FButtonState = pbsDown;
    update();
  }
}

void TPanelButton::mouseReleaseEvent(QMouseEvent* event)
{
  // Dragging off the button before letting go suppresses ButtonUp. The mouse handlers never emit
  // Clicked; only keyPressEvent does.
  if (rect().contains(event->position().toPoint()))
    emit ButtonUp(this);
  if (Idle()) {
    // A focused button rests in the hot state, so after a click that took the focus it stays hot
    // even when the mouse leaves.
    FButtonState = hasFocus() ? pbsHot : pbsNormal;
    update();
  }
}

void TPanelButton::mouseMoveEvent(QMouseEvent* event)
{
  // A held left button must not turn the pressed look into the hot one.
  if (Idle() && !hasFocus() && !(event->buttons() & Qt::LeftButton))
    FButtonState = pbsHot;
}

void TPanelButton::enterEvent(QEnterEvent* event)
{
  QWidget::enterEvent(event);
  if (Idle() && !hasFocus()) {
    FButtonState = pbsHot;
    update();
  }
}

void TPanelButton::leaveEvent(QEvent* event)
{
  QWidget::leaveEvent(event);
  if (Idle() && !hasFocus()) {
    FButtonState = pbsNormal;
    update();
  }
}

// Return, Enter and Space toggle a check button and then emit exactly one signal at most: Clicked
// if anything is connected to it, otherwise ButtonDown, otherwise ButtonUp. A user who connects
// both Clicked and ButtonDown therefore gets only Clicked from the keyboard. Other keys, and any
// key on a disabled button, go to the base class.
void TPanelButton::keyPressEvent(QKeyEvent* event)
{
  const bool key = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
  if (!key || !isEnabled()) {
    QWidget::keyPressEvent(event);
    return;
  }
  if (PanelButtonType == pbtCheckButton)
    SetChecked(!FChecked);
  // The first event that has a listener.
  if (isSignalConnected(QMetaMethod::fromSignal(&TPanelButton::Clicked)))
    emit Clicked(this);
  else if (isSignalConnected(QMetaMethod::fromSignal(&TPanelButton::ButtonDown)))
    emit ButtonDown(this);
  else if (isSignalConnected(QMetaMethod::fromSignal(&TPanelButton::ButtonUp)))
    emit ButtonUp(this);
  event->accept();
}

void TPanelButton::FocusChanged()
{
  if (Idle()) {
    FButtonState = hasFocus() ? pbsHot : pbsNormal;
    update();
  }
}

void TPanelButton::focusInEvent(QFocusEvent* event)
{
  QWidget::focusInEvent(event);
  FocusChanged();
}

void TPanelButton::focusOutEvent(QFocusEvent* event)
{
  QWidget::focusOutEvent(event);
  FocusChanged();
}

// Theme and pixel ratio are read at the time of the call and the result is kept as a pixmap, so a
// change of either needs the picture to be set again.
QPixmap TPanelButton::CollectionPicture(const TImageCollection& images, int index, int size) const
{
  // The collection's drawings carry their own transparency.
  QPixmap picture = QPixmap::fromImage(images.Draw(index, size, IsDarkTheme(), devicePixelRatioF()));
  // Makes the picture count in logical pixels: 32 pixels at a ratio of 2 are laid out as 16.
  picture.setDevicePixelRatio(devicePixelRatioF());
  return picture;
}

void TPanelButton::SetButtonBitmap(const TImageCollection& images, int index, int size)
{
  Bitmap = CollectionPicture(images, index, size);
}

void TPanelButton::SetButtonBitmapHot(const TImageCollection& images, int index, int size)
{
  BitmapHot = CollectionPicture(images, index, size);
}

void TPanelButton::SetButtonBitmapDown(const TImageCollection& images, int index, int size)
{
  BitmapDown = CollectionPicture(images, index, size);
}

QPixmap TPanelButton::NormalPicture() const { return Image.isNull() ? Bitmap : Image; }

// There is no fallback from a missing hot or down picture to the normal one, and the disabled and
// selected states have none; paintEvent then draws no picture.
QPixmap TPanelButton::StatePicture() const
{
  switch (FButtonState) {
  case pbsNormal:
    return NormalPicture();
  case pbsHot:
    return ImageHot.isNull() ? BitmapHot : ImageHot;
  case pbsDown:
    return ImageDown.isNull() ? BitmapDown : ImageDown;
  default:
    return {};
  }
}

// Called while painting. The comparison ends the cycle of resize and repaint once the width fits;
// the running paint still uses the old rectangle, and the repaint after the resize uses the new
// one.
void TPanelButton::FitWidth(int width)
{
  if (width != this->width())
    resize(width, height());
}

void TPanelButton::PaintCaption(QPainter& painter, const QRect& r, int alignment, const QColor& color)
{
  if (FCaption.isEmpty())
    return;
  painter.setPen(color);
  painter.setFont(font());
  painter.drawText(r, alignment | Qt::AlignVCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(FCaption, Qt::ElideRight, r.width()));
}

void TPanelButton::paintEvent(QPaintEvent* event)
{
  QPainter painter(this);
  QRect r = rect();
  if (HasLeftSeparator)
    r.setLeft(r.left() + 1);
  painter.fillRect(r, palette().color(backgroundRole()));
  if (IsDarkTheme())
    PaintDark(painter, r);
  else
    PaintLight(painter, r);
  // Every state's picture goes where the normal one sits, at the normal one's size.
  const QPixmap normal = NormalPicture();
  // The same inset as the tool panel in PaintLight, so the picture is centred in the panel drawn
  // behind it.
  const QRect imageArea = PanelButtonType == pbtImageButton ? r.adjusted(2, 1, -2, -2) : r;
  QRect image(QPoint(), normal.deviceIndependentSize().toSize());
  image.moveCenter(imageArea.center());
  // Only the close button changes its picture with the state; an options button has already drawn
  // its own in PaintOptionsFace.
  const QPixmap picture = PanelButtonType == pbtClose ? StatePicture() : normal;
  if (!picture.isNull() && (PanelButtonType == pbtClose || PanelButtonType == pbtImageButton))
    painter.drawPixmap(image, picture);
  // Drawn last, in the column left out of r, because the enlarged combo box of PaintLight may have
  // painted over it.
  if (HasLeftSeparator) {
    painter.setPen(ColorRefToQColor(clGray));
    painter.drawLine(0, 0, 0, height() - 1);
  }
}

void TPanelButton::PaintOptionsFace(QPainter& painter, QRect r, const QColor& text)
{
  int iconWidth = 0;
  const QPixmap normal = NormalPicture();
  if (!normal.isNull()) {
    // The icon is scaled to a square two pixels lower than the face: a height of 22 gives 20 by
    // 20.
    const QRect icon(r.left() + 1, r.top() + 1, r.height() - 2, r.height() - 2);
    painter.drawPixmap(icon, normal);
    iconWidth = icon.width();
  }
  // With a left edge of 1, a 20 pixel icon and a caption of 60 the button becomes 89 wide. The
  // caption's rectangle is then 66 wide, which leaves 6 pixels after the icon and 2 at the right.
  if (!FCaption.isEmpty())
    FitWidth(r.left() + iconWidth + fontMetrics().horizontalAdvance(FCaption) + 8);
  PaintCaption(painter, QRect(r.left() + iconWidth, r.top(), r.width() - iconWidth - 2, r.height()), Qt::AlignRight,
               text);
}

void TPanelButton::PaintDark(QPainter& painter, QRect r)
{
  const QColor text = ColorRefToQColor(isEnabled() ? clDarkText : clDarkDisabledText);
  switch (PanelButtonType) {
  case pbtOptions: {
    const TColor face = FButtonState == pbsHot ? clDarkHover : FWarning ? WarningDark : clDarkWindow;
    painter.fillRect(r, ColorRefToQColor(face));
    PaintOptionsFace(painter, r, text);
    break;
  }
  case pbtComboBoxDown:
    painter.fillRect(r, ColorRefToQColor(FButtonState == pbsNormal ? clDarkWindow : clDarkHover));
    DrawChevron(painter, r, ScaleValue(this, 4), ColorRefToQColor(clDarkText));
    break;
  case pbtTextControl: {
    const TColor face = FButtonState == pbsHot    ? clDarkHover
                        : FButtonState == pbsDown ? clDarkPressed
                                                  : clDarkButtonFace;
    painter.fillRect(r, ColorRefToQColor(face));
    PaintCaption(painter, r, Qt::AlignHCenter, text);
    break;
  }
  // In the normal state nothing is filled, so the background from paintEvent shows.
  case pbtCheckButton:
    if (FButtonState == pbsHot)
      painter.fillRect(r, ColorRefToQColor(clDarkHover));
    else if (FButtonState == pbsDown)
      painter.fillRect(r, ColorRefToQColor(clDarkFocus));
    PaintCaption(painter, r, Qt::AlignHCenter, text);
    FitWidth(fontMetrics().horizontalAdvance(FCaption) + 30);
    break;
  // Close, find and image buttons look the same in both themes apart from the palette and the
  // style.
  default:
    PaintLight(painter, r);
    break;
  }
}

void TPanelButton::PaintLight(QPainter& painter, QRect r)
{
  QStyleOptionButton option;
  option.initFrom(this);
  option.rect = r;
  // Adds to the flags that initFrom read from the widget, so a button that is hot through keyboard
  // focus is also drawn as hovered.
  if (FButtonState == pbsHot)
    option.state |= QStyle::State_MouseOver;
  if (FButtonState == pbsDown)
    option.state |= QStyle::State_Sunken;
  const QColor text =
    isEnabled() ? palette().color(QPalette::ButtonText) : palette().color(QPalette::Disabled, QPalette::ButtonText);
  // Captures option by reference, so it draws with the rectangle and state held there when it is
  // called.
  const auto pushBackground = [&] { style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this); };
  switch (PanelButtonType) {
  case pbtOptions: {
    if (FButtonState == pbsHot)
      pushBackground();
    else
      painter.fillRect(r, ColorRefToQColor(FWarning ? WarningLight : ColorToRGB(clWindow)));
    PaintOptionsFace(painter, r, text);
    break;
  }
  case pbtComboBoxDown: {
    QStyleOptionComboBox combo;
    combo.initFrom(this);
    // Three pixels more on each side push the frame of the combo box outside the widget, where
    // painting is clipped.
    combo.rect = r.adjusted(-3, -3, 3, 3);
    combo.subControls = QStyle::SC_ComboBoxArrow;
    style()->drawComplexControl(QStyle::CC_ComboBox, &combo, &painter, this);
    break;
  }
  case pbtFindNext:
  case pbtFindPrev: {
    if (FButtonState == pbsNormal)
      FillGradient(painter, r, ColorToRGB(clWindow), ColorToRGB(clBtnFace));
    else
      pushBackground();
    QStyleOption arrow;
    arrow.initFrom(this);
    // A 12 by 12 box around the centre: for a 20 by 20 face at (0, 0) the centre is (9, 9) and the
    // box starts at (3, 3).
    arrow.rect = QRect(r.center().x() - 6, r.center().y() - 6, 12, 12);
    style()->drawPrimitive(PanelButtonType == pbtFindNext ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowUp,
                           &arrow, &painter, this);
    break;
  }
  case pbtTextControl:
    if (FButtonState == pbsNormal)
      FillGradient(painter, r, ColorToRGB(clWindow), ColorToRGB(clBtnFace));
    else
      pushBackground();
    PaintCaption(painter, r, Qt::AlignHCenter, text);
    break;
  case pbtCheckButton:
    if (FButtonState == pbsNormal) {
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setPen(QColor(0xC0, 0xC0, 0xC0));
      // The half pixel inset puts the one pixel pen on pixel centres, which keeps the straight
      // edges sharp under antialiasing.
      painter.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
      painter.setRenderHint(QPainter::Antialiasing, false);
    } else {
      pushBackground();
    }
    PaintCaption(painter, r, Qt::AlignHCenter, text);
    // A caption 40 pixels wide gives a button of 70.
    FitWidth(fontMetrics().horizontalAdvance(FCaption) + 30);
    break;
  case pbtImageButton:
    if (FButtonState == pbsHot || FButtonState == pbsDown) {
      option.rect = r.adjusted(2, 1, -2, -2);
      style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, this);
    }
    break;
  // The picture that paintEvent adds is the whole face.
  case pbtClose:
    break;
  }
}

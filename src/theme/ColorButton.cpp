/*
 * Shows a coloured panel by changing the Window colour of the frame's own palette, and puts a
 * label over it that holds both the caption and the tag. The background setter, the mouse handlers
 * and the change of the enabled state all go through ShowColor, which also records the colour now
 * showing. FBackgroundColor keeps the resting colour meanwhile, so that a release or a re-enabling
 * can bring it back.
 */
#include "theme/ColorButton.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedControls.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QVBoxLayout>

TDeverirColorButton::TDeverirColorButton(QWidget* parent) : QFrame(parent), FLabel(new TLabel(this))
{
  setFrameShape(QFrame::NoFrame);
  // The face is the Window colour of its own palette, whatever role the parent fills with.
  setBackgroundRole(QPalette::Window);
  setAutoFillBackground(true);
  auto layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FLabel);
  FLabel->setAlignment(Qt::AlignCenter);
  // The label fills the whole panel, so mouse events are sent past it straight to the button's own
  // handlers.
  FLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  FLabel->setProperty("Tag", qint64(0));
  SetFontColor(clWhite);
}

void TDeverirColorButton::SetFont(const QFont& font)
{
  QFont caption = font;
  // Keeps the label's size: a 9 point font given to a 12 point caption arrives as 12 point.
  caption.setPointSizeF(FLabel->font().pointSizeF());
  FLabel->setFont(caption);
}

void TDeverirColorButton::SetFontSize(int size)
{
  // Starts from the button's font, not the label's, so a family given through SetFont is replaced
  // here.
  QFont caption = font();
  caption.setPointSize(size);
  FLabel->setFont(caption);
}

int TDeverirColorButton::GetButtonCaptionWidth() const
{
  return FLabel->fontMetrics().horizontalAdvance(FLabel->text());
}

int TDeverirColorButton::GetButtonCaptionHeight() const
{
  // Measured as a single line; a newline in the caption does not add a second one.
  return FLabel->fontMetrics().boundingRect(FLabel->text()).height();
}

void TDeverirColorButton::SyncFontScale() { SetFont(font()); }

bool TDeverirColorButton::event(QEvent* event)
{
  const bool handled = QFrame::event(event);
  if (event->type() == QEvent::ScreenChangeInternal)
    SyncFontScale();
  return handled;
}

QString TDeverirColorButton::ButtonCaption() const { return FLabel->text(); }

void TDeverirColorButton::SetButtonCaption(const QString& caption) { FLabel->setText(caption); }

qint64 TDeverirColorButton::ButtonTag() const { return FLabel->property("Tag").toLongLong(); }

void TDeverirColorButton::SetButtonTag(qint64 tag) { FLabel->setProperty("Tag", tag); }

void TDeverirColorButton::SetBackgroundColor(TColor color)
{
  // Kept even while disabled; ApplyEnabledLook shows it once the button is enabled again.
  FBackgroundColor = color;
  if (isEnabled())
    ShowColor(color);
}

void TDeverirColorButton::SetFontColor(TColor color)
{
  QPalette palette = FLabel->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::WindowText, ColorRefToQColor(color));
  FLabel->setPalette(palette);
}

void TDeverirColorButton::ShowColor(TColor color)
{
  FColor = color;
  QPalette palette = this->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::Window, ColorRefToQColor(color));
  setPalette(palette);
}

void TDeverirColorButton::ApplyEnabledLook()
{
  if (isEnabled()) {
    ShowColor(FBackgroundColor);
    SetFontColor(clWhite);
  } else {
    ShowColor(ThemeColor(TThemeColor::ColorButtonDisabled));
    SetFontColor(ThemeColor(TThemeColor::ColorButtonDisabledText));
  }
}

void TDeverirColorButton::changeEvent(QEvent* event)
{
  QFrame::changeEvent(event);
  // Setting the palettes sends change events too; testing the type keeps them from running
  // ApplyEnabledLook again.
  if (event->type() == QEvent::EnabledChange)
    ApplyEnabledLook();
}

void TDeverirColorButton::mousePressEvent(QMouseEvent* event)
{
  QFrame::mousePressEvent(event);
  if (isEnabled() && event->button() == Qt::LeftButton)
    ShowColor(FMouseDownColor);
}

void TDeverirColorButton::mouseReleaseEvent(QMouseEvent* event)
{
  QFrame::mouseReleaseEvent(event);
  // The release of another mouse button leaves the pressed colour standing while the left one is
  // held.
  if (!isEnabled() || event->button() != Qt::LeftButton)
    return;
  // The resting colour returns wherever the mouse is let go, but only a release inside clicks: on
  // a button 80 pixels wide, x = 79 counts and x = 80 does not.
  ShowColor(FBackgroundColor);
  if (rect().contains(event->position().toPoint()))
    emit Click(FLabel);
}

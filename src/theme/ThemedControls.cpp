/*
 * Gives the Qt widgets their themed variants: most need only a constructor, and a few paint
 * themselves. The status bar, the tab page and the track bar ask DrawsDark at each paint and hand
 * the event to their Qt base when it says no, so a theme switch needs only a repaint. The
 * splitter's handle goes by the splitter's Tag first and by the theme second. The track bar also
 * keeps one flag between its mouse events and its painting, which tells whether the thumb is drawn
 * hot.
 */
#include "theme/ThemedControls.h"

#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>

TLabel::TLabel(QWidget* parent) : QLabel(parent) {}

TLabel::TLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

// WA_Hover makes Qt repaint the widget when the mouse enters or leaves it; without it a look that
// depends on the mouse would go stale.
TEdit::TEdit(QWidget* parent) : QLineEdit(parent) { setAttribute(Qt::WA_Hover); }

TButtonedEdit::TButtonedEdit(QWidget* parent) : QLineEdit(parent) {}

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) { setAttribute(Qt::WA_Hover); }

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) { setAttribute(Qt::WA_Hover); }

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) { setAttribute(Qt::WA_Hover); }

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent) {}

TCheckBox::TCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

TRadioButton::TRadioButton(QWidget* parent) : QRadioButton(parent) {}

TRadioButton::TRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {}

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent) {}

TGroupBox::TGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

TScrollBox::TScrollBox(QWidget* parent) : QScrollArea(parent) {}

void TScrollBox::scrollContentsBy(int dx, int dy)
{
  // The base moves the contents first, so a slot on Scrolled finds the scroll bars and the
  // contents at their new position.
  QScrollArea::scrollContentsBy(dx, dy);
  emit Scrolled(this);
}

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent) { setAttribute(Qt::WA_Hover); }

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {}

void TStatusBar::paintEvent(QPaintEvent* event)
{
  if (!DrawsDark(this)) {
    QStatusBar::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.fillRect(rect(), ThemeQColor(TThemeColor::Form, themeDark));
  painter.setPen(ThemeQColor(TThemeColor::Line, themeDark));
  painter.drawLine(0, 0, width(), 0);
  if (!currentMessage().isEmpty()) {
    painter.setPen(ThemeQColor(TThemeColor::Text, themeDark));
    painter.drawText(rect().adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::TextSingleLine, currentMessage());
  }
}

TTabSheet::TTabSheet(QWidget* parent) : QWidget(parent) {}

void TTabSheet::paintEvent(QPaintEvent* event)
{
  if (!DrawsDark(this)) {
    QWidget::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.fillRect(rect(), ThemeQColor(TThemeColor::Line, themeDark));
  // The second fill leaves the line colour showing on three sides: on a page of 100 by 50 pixels
  // it covers 98 by 49, with no line at the top.
  painter.fillRect(rect().adjusted(1, 0, -1, -1), ThemeQColor(TThemeColor::Panel, themeDark));
}

// Without mouse tracking, move events arrive only while a button is held, and the thumb would not
// light up under a passing mouse.
TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) { setMouseTracking(true); }

// Asks the style afresh from the slider's present value and size; painting and hit testing share
// the result, so the lit area is where the thumb stands.
QRect TTrackBar::ThumbRect() const
{
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void TTrackBar::paintEvent(QPaintEvent* event)
{
  if (!DrawsDark(this)) {
    QSlider::paintEvent(event);
    return;
  }
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
  const QRect thumb = ThumbRect();
  QPainter painter(this);
  const QColor channelColor = ThemeQColor(TThemeColor::Line, themeDark);
  // The channel, broken by the thumb.
  const int channel = ScaleValue(this, 4);
  QRect line = groove;
  if (orientation() == Qt::Horizontal) {
    line.setTop(groove.center().y() - channel / 2);
    // setTop keeps the bottom edge and so changes the height, which is why the height is set after
    // it. With the centre at y 10 and a channel of 4, the rows filled are 8 to 11.
    line.setHeight(channel);
    painter.fillRect(QRect(QPoint(line.left(), line.top()), QPoint(thumb.left() - 1, line.bottom())), channelColor);
    painter.fillRect(QRect(QPoint(thumb.right() + 1, line.top()), line.bottomRight()), channelColor);
  } else {
    line.setLeft(groove.center().x() - channel / 2);
    line.setWidth(channel);
    painter.fillRect(QRect(line.topLeft(), QPoint(line.right(), thumb.top() - 1)), channelColor);
    painter.fillRect(QRect(QPoint(line.left(), thumb.bottom() + 1), line.bottomRight()), channelColor);
  }
  // Painted after the channel and one pixel wider on the left and right than the style's
  // rectangle.
  painter.fillRect(thumb.adjusted(-1, 0, 1, 0),
                   ThemeQColor(FMouseOnThumb ? TThemeColor::TrackBarThumbHot : TThemeColor::TrackBarThumb, themeDark));
}

void TTrackBar::mouseMoveEvent(QMouseEvent* event)
{
  // The base handles the move first, so that during a drag ThumbRect already reflects the new
  // value.
  QSlider::mouseMoveEvent(event);
  const bool onThumb = ThumbRect().contains(event->position().toPoint());
  if (DrawsDark(this) && onThumb != FMouseOnThumb) {
    FMouseOnThumb = onThumb;
    update();
  }
}

void TTrackBar::leaveEvent(QEvent* event)
{
  QSlider::leaveEvent(event);
  // The theme is not asked here: a flag set while dark is cleared even if the theme has changed
  // since.
  if (FMouseOnThumb) {
    FMouseOnThumb = false;
    update();
  }
}

TPanel::TPanel(QWidget* parent) : QFrame(parent) {}

TSplitter::TSplitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {}

namespace {

class TSplitterHandle : public QSplitterHandle {
public:
  TSplitterHandle(Qt::Orientation orientation, TSplitter* splitter) : QSplitterHandle(orientation, splitter) {}

protected:
  void paintEvent(QPaintEvent* event) override
  {
    // The cast holds because the constructor accepts only a TSplitter as the parent.
    const auto owner = static_cast<const TSplitter*>(splitter());
    if (owner->Tag != 101) {
      QSplitterHandle::paintEvent(event);
      return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), owner->palette().color(QPalette::Window));
    // Tag and LightFace are plain fields read at each paint; setting them does not repaint the
    // handle by itself.
    const TColor face = DrawsDark(owner) ? ThemeColor(TThemeColor::Panel, themeDark) : owner->LightFace;
    painter.fillRect(rect().adjusted(1, 0, 0, 0), ColorRefToQColor(face));
  }
};

} // namespace

// Qt calls this whenever the splitter needs another handle; the new handle is the splitter's child
// and is deleted with it.
QSplitterHandle* TSplitter::createHandle() { return new TSplitterHandle(orientation(), this); }

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent) {}

/*
 * Lays out and draws a single line of text tabs with separators, an underline beneath the active
 * tab and a menu for the tabs that do not fit. Each change of entries or font goes through
 * FitWidth, which resizes the control to its content and places the overflow button again.
 * FirstOverflowed decides where the line is cut, and both the button and its menu follow it.
 * Painting, hit-testing and TabRect each walk the entries from the left with the same margins and
 * gaps, so a change to the spacing has to be made in all of them and in MinWidth. A choice by
 * click or menu asks OnChanging and then emits TabChanged, while SetTabIndex does neither.
 */
#include "theme/UnderlineTabControl.h"

#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <cmath>

TUnderlineTabControl::TUnderlineTabControl(QWidget* parent)
    : TPanel(parent), FOverflowButton(new QToolButton(this)), FOverflowMenu(new QMenu(this))
{
  setFrameShape(QFrame::NoFrame);
  setMouseTracking(true);
  // A layout may make the line narrower than its size hint but not wider, and narrowing is what
  // brings up the overflow button.
  setSizePolicy(QSizePolicy::Maximum, sizePolicy().verticalPolicy());
  FOverflowButton->setObjectName(QStringLiteral("OverflowButton"));
  FOverflowButton->setText(QStringLiteral("\u00BB"));
  FOverflowButton->setAutoRaise(true);
  FOverflowButton->setPopupMode(QToolButton::InstantPopup);
  FOverflowButton->setMenu(FOverflowMenu);
  FOverflowButton->hide();
  connect(FOverflowMenu, &QMenu::aboutToShow, this, &TUnderlineTabControl::FillOverflowMenu);
  FitWidth();
}

int TUnderlineTabControl::S(int value) const { return ScaleValue(this, value); }

// Half the gap between two captions, rounded to the nearest with halves to even.
int TUnderlineTabControl::HalfGap() const { return int(std::nearbyint(S(24) / 2.0)); }

void TUnderlineTabControl::AddTab(const QString& name)
{
  FEntries.append({name, true});
  FitWidth();
}

QString TUnderlineTabControl::TabText(int index) const
{
  return index >= 0 && index < Count() ? FEntries[index].Name : QString();
}

bool TUnderlineTabControl::TabVisible(int index) const
{
  if (index < 0 || index >= Count() || !FEntries[index].Shown)
    return false;
  if (!IsSeparator(index))
    return true;
  // A separator needs a shown tab between itself and the separator before it, and a shown tab
  // anywhere after it. In A | B | C with B hidden, the first line stays and the second goes, so A
  // and C are parted by one line, not two.
  bool shownBefore = false;
  for (int i = index - 1; i >= 0 && !IsSeparator(i); --i)
    if (FEntries[i].Shown) {
      shownBefore = true;
      break;
    }
  if (!shownBefore)
    return false;
  for (int i = index + 1; i < Count(); ++i)
    if (!IsSeparator(i) && FEntries[i].Shown)
      return true;
  return false;
}

void TUnderlineTabControl::SetTabVisible(int index, bool visible)
{
  if (index < 0 || index >= Count())
    return;
  FEntries[index].Shown = visible;
  FitWidth();
  update();
}

int TUnderlineTabControl::EntryWidth(int index) const
{
  return IsSeparator(index) ? 1 : QFontMetrics(font()).horizontalAdvance(FEntries[index].Name);
}

int TUnderlineTabControl::MinWidth() const
{
  // The loop adds a gap before each entry, the first included, so one gap is taken off in advance.
  // At scale 1, captions of 40 and 50 give 8 + 64 + 74 = 146, which is 16 + 40 + 24 + 50 + 16.
  int width = S(16) + S(16) - S(24);
  for (int i = 0; i < Count(); ++i)
    if (TabVisible(i))
      width += S(24) + EntryWidth(i);
  return width;
}

// The control's own width is its content's until a host's layout gives it another.
void TUnderlineTabControl::FitWidth()
{
  updateGeometry();
  resize(std::max(0, MinWidth()), height());
  // Called directly because resize() sends no event when the width stays the same, though the
  // entries may have changed.
  PlaceOverflowButton();
}

QSize TUnderlineTabControl::sizeHint() const { return {std::max(0, MinWidth()), TPanel::sizeHint().height()}; }

// Narrowest, the line holds the first shown tab and the overflow button.
QSize TUnderlineTabControl::minimumSizeHint() const
{
  int first = 0;
  for (int i = 0; i < Count() && !first; ++i)
    if (TabVisible(i) && !IsSeparator(i))
      first = S(16) + EntryWidth(i) + HalfGap() + FOverflowButton->sizeHint().width();
  // A lone caption of 40 needs 72 in all, less than the caption with room for an overflow button,
  // so the smaller value wins. With no tab shown, the least width is 0.
  return {std::min(first, std::max(0, MinWidth())), TPanel::minimumSizeHint().height()};
}

// Only a shown line with a width of its own leaves tabs off: before its host has laid it out, and
// while it is hidden, its width says nothing of the room it will have. The first shown tab always
// stays on the line, as the least width promises, also where a host squeezes the line below it.
int TUnderlineTabControl::FirstOverflowed() const
{
  if (!isVisible() || width() <= 0 || width() >= MinWidth())
    return Count();
  const int end = width() - FOverflowButton->sizeHint().width();
  int x = S(16);
  bool first = true;
  for (int i = 0; i < Count(); ++i) {
    if (!TabVisible(i))
      continue;
    x += EntryWidth(i);
    // Here x is the caption's right end, and half a gap must still fit before the button. With
    // captions of 40, 50 and 60, a width of 200 and a button of 20, the limit is 180: the ends 68
    // and 142 fit, 226 does not, and 2 is returned.
    if (x + HalfGap() > end && !first)
      return i;
    first = false;
    x += S(24);
  }
  return Count();
}

void TUnderlineTabControl::PlaceOverflowButton()
{
  const bool overflows = FirstOverflowed() < Count();
  if (overflows) {
    const QSize size = FOverflowButton->sizeHint();
    FOverflowButton->setGeometry(width() - size.width(), (height() - size.height()) / 2, size.width(), size.height());
  }
  FOverflowButton->setVisible(overflows);
}

void TUnderlineTabControl::FillOverflowMenu()
{
  // Rebuilt at each opening, so the entries and the check mark follow the present width and
  // selection, even after a choice the host refused.
  FOverflowMenu->clear();
  for (int i = FirstOverflowed(); i < Count(); ++i)
    if (TabVisible(i) && !IsSeparator(i)) {
      QAction* action = FOverflowMenu->addAction(FEntries[i].Name, this, [this, i] {
        if (!OnChanging || OnChanging(i))
          SelectTab(i);
      });
      action->setCheckable(true);
      action->setChecked(i == FTabIndex);
    }
}

void TUnderlineTabControl::resizeEvent(QResizeEvent* event)
{
  TPanel::resizeEvent(event);
  PlaceOverflowButton();
}

void TUnderlineTabControl::showEvent(QShowEvent* event)
{
  TPanel::showEvent(event);
  // Until the line is visible FirstOverflowed reports no overflow, so the button has to be placed
  // again now.
  PlaceOverflowButton();
}

void TUnderlineTabControl::SetTabIndex(int value)
{
  if (value == FTabIndex)
    return;
  // Set silently and without a range check; an index that matches no entry simply leaves no tab
  // active.
  FTabIndex = value;
  update();
}

int TUnderlineTabControl::TabAt(int x) const
{
  // Each entry owns its width and half a gap on either side, so there are no dead spots between
  // tabs. At scale 1, captions of 40 and 50 own x from 4 to 67 and from 68 to 141. A separator's
  // index can be returned too, and the mouse handlers sort it out.
  int zoneEnd = S(16) - HalfGap();
  if (x < zoneEnd)
    return -1;
  for (int i = 0; i < Count(); ++i) {
    if (!OnLine(i))
      continue;
    zoneEnd += S(24) + EntryWidth(i);
    if (zoneEnd > x)
      return i;
  }
  return -1;
}

namespace {

// The caption's top: a caption and the bar under it centred in the height.
int CaptionTop(const QWidget* widget, int lineHeight, int s2)
{
  // One s2 is the space under the caption, the other the bar. At height 30, line height 16 and s2
  // of 2 the top is 5.
  return int(std::lround((widget->height() - lineHeight - s2 - s2) / 2.0));
}

} // namespace

QRect TUnderlineTabControl::TabRect(int index) const
{
  if (!OnLine(index) || IsSeparator(index))
    return {};
  const int h = QFontMetrics(font()).height();
  int x = S(16);
  for (int i = 0; i < index; ++i)
    if (TabVisible(i))
      x += S(24) + EntryWidth(i);
  return QRect(x, CaptionTop(this, h, S(2)), EntryWidth(index), h);
}

QColor TUnderlineTabControl::ColorOr(TColor color, TThemeColor role) const
{
  // clNone stands for a colour that was not set, and the theme's colour for the role is used
  // instead.
  if (color != clNone)
    return ColorRefToQColor(color);
  return ThemeQColor(role, DrawsDark(this) ? themeDark : themeWindows);
}

void TUnderlineTabControl::paintEvent(QPaintEvent* event)
{
  TPanel::paintEvent(event);
  QPainter painter(this);
  painter.setFont(font());
  const int h = QFontMetrics(font()).height();
  const int top = CaptionTop(this, h, S(2));
  const int half = HalfGap();
  int x = S(16);
  for (int i = 0; i < Count(); ++i) {
    if (!OnLine(i))
      continue;
    if (IsSeparator(i)) {
      painter.setPen(ColorOr(FSeparatorColor, TThemeColor::UnderlineTabSeparator));
      painter.drawLine(x, S(2), x, height() - S(2));
      x += S(24) + 1;
      continue;
    }
    const int w = EntryWidth(i);
    const bool active = i == FTabIndex;
    // Drawn before the caption so that it lies behind it. It spans the zone TabAt gives the tab:
    // for x 16 and width 40, pixels 4 to 67.
    if (i == FHoverTabIndex && (!active || FActiveHoverEnabled)) {
      painter.save();
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setPen(Qt::NoPen);
      painter.setBrush(ColorOr(FHoverColor, TThemeColor::UnderlineTabHover));
      const QRect hover(QPoint(x - half, S(2)), QPoint(x + w + half - 1, height() - S(2)));
      painter.drawRoundedRect(hover, S(2) / 2.0, S(2) / 2.0);
      painter.restore();
    }
    painter.setPen(active ? palette().color(QPalette::WindowText) : ColorRefToQColor(clGrayText));
    painter.drawText(QRect(x, top, w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FEntries[i].Name);
    if (active)
      painter.fillRect(QRect(x - S(4), top + h + S(2), w + 2 * S(4), S(2)),
                       ColorOr(FUnderlineColor, TThemeColor::UnderlineTabBar));
    if (OnGetOverlayImage)
      if (const QPixmap badge = OnGetOverlayImage(i); !badge.isNull()) {
        // The size is taken in logical pixels, so a high-resolution badge still lines up with the
        // caption's right end. It is drawn last, over the text.
        const QSize size = badge.deviceIndependentSize().toSize();
        painter.drawPixmap(x + w - size.width(), top + h - size.height() - S(4), badge);
      }
    x += S(24) + w;
  }
}

// Selects a tab the host accepts (a click asks it before), as the user's choice.
void TUnderlineTabControl::SelectTab(int index)
{
  if (index == FTabIndex)
    return;
  // Stored before the signal, so a slot that asks for the current tab gets the new one.
  FTabIndex = index;
  emit TabChanged(index);
  update();
}

void TUnderlineTabControl::mousePressEvent(QMouseEvent* event)
{
  const int index = event->button() == Qt::LeftButton ? TabAt(event->position().toPoint().x()) : -1;
  if (index >= 0 && index != FTabIndex && !IsSeparator(index)) {
    // A refusal leaves selection and underline as they were, and the press ends here without
    // reaching TPanel.
    if (OnChanging && !OnChanging(index)) {
      event->accept();
      return;
    }
    SelectTab(index);
  }
  TPanel::mousePressEvent(event);
}

void TUnderlineTabControl::mouseMoveEvent(QMouseEvent* event)
{
  TPanel::mouseMoveEvent(event);
  const int index = TabAt(event->position().toPoint().x());
  if (index == FHoverTabIndex)
    return;
  FHoverTabIndex = index >= 0 && IsSeparator(index) ? -1 : index;
  update();
}

void TUnderlineTabControl::leaveEvent(QEvent* event)
{
  TPanel::leaveEvent(event);
  FHoverTabIndex = -1;
  update();
}

void TUnderlineTabControl::changeEvent(QEvent* event)
{
  TPanel::changeEvent(event);
  // Caption widths are measured with the font, so the width and the overflow point have to be
  // worked out again.
  if (event->type() == QEvent::FontChange)
    FitWidth();
}

#include "theme/ThemeStyle.h"

#include "theme/MarkedScrollBar.h"

#include "core/KestrUtils.h"
#include "icons/ImageCollections.h"
#include "theme/NotificationBar.h"
#include "theme/ProgramTabStrip.h"
#include "theme/ThemePalette.h"
#include "theme/ThemePictureBinding.h"
#include "theme/ThemedButton.h"
#include "theme/ThemedControls.h"
#include "theme/ThemedPageControl.h"

#include "ThemeImages.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIconEngine>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTableView>
#include <QTextCharFormat>
#include <QWheelEvent>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

bool IsEditLike(const QWidget* widget)
{
  return qobject_cast<const TEdit*>(widget) || qobject_cast<const TButtonedEdit*>(widget) ||
         qobject_cast<const TMemo*>(widget) || qobject_cast<const TSpinEdit*>(widget) ||
         qobject_cast<const TComboBox*>(widget);
}

// The editor an item view opens over an item to rename it in place: a line edit on the view's
// viewport.
bool IsInPlaceEditor(const QWidget* widget)
{
  if (!qobject_cast<const QLineEdit*>(widget) || !widget->parentWidget())
    return false;
  const auto view = qobject_cast<const QAbstractItemView*>(widget->parentWidget()->parentWidget());
  return view && view->viewport() == widget->parentWidget();
}

// The header of a tree view.
bool IsTreeHeader(const QWidget* widget)
{
  return qobject_cast<const QHeaderView*>(widget) && qobject_cast<const QTreeView*>(widget->parentWidget());
}

// A scroll bar of a combo box's drop-down list: the list lives in a pop-up whose parent is the
// combo box.
bool IsComboListBar(const QWidget* widget)
{
  for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
    if (qobject_cast<const QComboBox*>(w))
      return true;
  return false;
}

bool IsCaptionedCheck(const QWidget* widget)
{
  return qobject_cast<const TCheckBox*>(widget) || qobject_cast<const TRadioButton*>(widget);
}

// A check box or radio button of a form, themed or not.
bool IsCheckButton(const QWidget* widget)
{
  return qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget);
}

// Where a check box's or radio button's glyph goes: a form's button puts it at the left of its
// indicator area, at the glyph's own size; anything else (a menu's checkable entry, a painted
// list) gives the box itself, which the glyph fills as the largest square centred in it.
QRect IndicatorGlyphRect(const QRect& area, const QWidget* widget)
{
  if (IsCheckButton(widget)) {
    const int side = ScaleValue(widget, 16);
    return {area.left(), area.top() + (area.height() - side) / 2, side, side};
  }
  const int side = std::min(area.width(), area.height());
  return {area.left() + (area.width() - side) / 2, area.top() + (area.height() - side) / 2, side, side};
}

Qt::CheckState CheckStateOf(const QStyleOption* option)
{
  if (option->state & QStyle::State_NoChange)
    return Qt::PartiallyChecked;
  return (option->state & QStyle::State_On) ? Qt::Checked : Qt::Unchecked;
}

// Border role of a dark edit-like control by its state: focused, under the mouse (the border
// colour, even while disabled), enabled, disabled, first match wins; a spin edit looks at
// disabled first and has no hover state.
TThemeColor EditBorderRole(const QWidget* widget)
{
  const bool spin = qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
  if (spin && !widget->isEnabled())
    return TThemeColor::BorderDisabled;
  if (widget->hasFocus())
    return TThemeColor::BorderFocused;
  if (!spin && widget->testAttribute(Qt::WA_Hover) && widget->underMouse())
    return TThemeColor::Border;
  return widget->isEnabled() ? TThemeColor::Border : TThemeColor::BorderDisabled;
}

// Border role of a dark combo box: focused or dropped down, under the mouse (a list-style combo
// box in a colour of its own), enabled, disabled.
TThemeColor ComboBorderRole(const QComboBox* combo, bool enabled, bool dropped)
{
  if (!enabled)
    return TThemeColor::BorderDisabled;
  if (dropped || combo->hasFocus())
    return TThemeColor::BorderFocused;
  if (combo->underMouse())
    return combo->isEditable() ? TThemeColor::Border : TThemeColor::ComboBorderHot;
  return TThemeColor::Border;
}

// The panel colour goes to panels whose code has not given them a palette of their own.
void SetPanelBackground(QWidget* panel, bool dark)
{
  panel->setAutoFillBackground(true);
  if (!dark || panel->testAttribute(Qt::WA_SetPalette))
    return;
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, ThemeQColor(TThemeColor::Panel, themeDark));
  panel->setPalette(palette);
}

// Gives back the palette SetPanelBackground set.
void ClearPanelBackground(QWidget* panel)
{
  if (panel->palette().color(QPalette::Window) == ThemeQColor(TThemeColor::Panel, themeDark))
    panel->setPalette(QPalette());
}

// Disabled entries of a dark menu in a colour that stays readable on the menu.
constexpr QPalette::ColorRole MenuTextRoles[] = {QPalette::Text, QPalette::WindowText, QPalette::ButtonText};

void SetMenuDisabledText(QMenu* menu)
{
  if (menu->testAttribute(Qt::WA_SetPalette))
    return;
  QPalette palette = menu->palette();
  for (const QPalette::ColorRole role : MenuTextRoles)
    palette.setColor(QPalette::Disabled, role, ThemeQColor(TThemeColor::DisabledMenuText, themeDark));
  menu->setPalette(palette);
}

void ClearMenuDisabledText(QMenu* menu)
{
  if (menu->palette().color(QPalette::Disabled, QPalette::Text) ==
      ThemeQColor(TThemeColor::DisabledMenuText, themeDark))
    menu->setPalette(QPalette());
}

// A calendar's day-name row on the window colour and its navigation bar in the form colour,
// both with the light text; false gives back Qt's own.
void SetCalendarColors(QCalendarWidget* calendar, bool dark)
{
  QTextCharFormat header;
  if (dark) {
    header.setBackground(ThemeQColor(TThemeColor::Window, themeDark));
    header.setForeground(ThemeQColor(TThemeColor::Text, themeDark));
  }
  calendar->setHeaderTextFormat(header);
  auto bar = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
  if (!bar)
    return;
  QPalette palette;
  if (dark) {
    palette = bar->palette();
    palette.setColor(QPalette::Highlight, ThemeQColor(TThemeColor::Form, themeDark));
    palette.setColor(QPalette::HighlightedText, ThemeQColor(TThemeColor::Text, themeDark));
  }
  bar->setPalette(palette);
}

// An in-place editor takes the edits' dark colours whatever its view's palette says.
void SetInPlaceEditorColors(QWidget* editor)
{
  QPalette palette = editor->palette();
  palette.setColor(QPalette::Base, ThemeQColor(TThemeColor::Window, themeDark));
  palette.setColor(QPalette::Text, ThemeQColor(TThemeColor::Text, themeDark));
  editor->setPalette(palette);
}

// A one-pixel frame in the border colour with a one-pixel ring of the background inside it.
void DrawEditBorder(QPainter* painter, const QRect& rect, const QColor& border, const QColor& background)
{
  painter->fillRect(rect, border);
  painter->fillRect(rect.adjusted(1, 1, -1, -1), background);
}

// A chevron pointing down, two pixels thick, v wide by half.
void DrawChevron(QPainter* painter, const QRect& area, int v, const QColor& color)
{
  const QPoint origin(area.left() + (area.width() - 2 * v) / 2, area.top() + (area.height() - v) / 2);
  const QPoint points[] = {origin, origin + QPoint(v - 1, v - 1), origin + QPoint(2 * v - 1, -1)};
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(color);
  painter->drawPolyline(points, 3);
  painter->translate(0, 1);
  painter->drawPolyline(points, 3);
  painter->restore();
}

// A combo box's drop-down list window: a pop-up frame whose parent is the combo box.
bool IsComboPopup(const QWidget* widget)
{
  return widget && widget->isWindow() && qobject_cast<const QFrame*>(widget) &&
         qobject_cast<const QComboBox*>(widget->parentWidget());
}

// The viewport of the list in a combo box's drop-down list.
bool IsComboListViewport(const QWidget* widget)
{
  const auto list = widget ? qobject_cast<const QAbstractItemView*>(widget->parentWidget()) : nullptr;
  return list && list->viewport() == widget && IsComboPopup(list->window());
}

// Scrolls a combo box's drop-down list by exactly one item per wheel message, whatever the
// message's delta: the list is short and a wheel notch should move it by a line, not by three.
class TComboListWheel : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() != QEvent::Wheel)
      return false;
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    const auto list = qobject_cast<QAbstractItemView*>(watched->parent());
    if (delta == 0 || !list)
      return false;
    const int step = list->verticalScrollMode() == QAbstractItemView::ScrollPerItem ? 1 : list->sizeHintForRow(0);
    QScrollBar* bar = list->verticalScrollBar();
    bar->setValue(bar->value() + (delta < 0 ? step : -step));
    return true;
  }
};

void SetComboListWheel(QWidget* viewport, bool on)
{
  auto* filter = viewport->findChild<TComboListWheel*>(QString(), Qt::FindDirectChildrenOnly);
  if (on && !filter)
    viewport->installEventFilter(new TComboListWheel(viewport));
  else if (!on)
    delete filter;
}

// The table view a widget belongs to: the view itself or the view whose title row or indicator
// column the widget is.
const QTableView* TableOf(const QWidget* widget)
{
  if (const auto view = qobject_cast<const QTableView*>(widget))
    return view;
  return qobject_cast<const QHeaderView*>(widget) ? qobject_cast<const QTableView*>(widget->parentWidget()) : nullptr;
}

// A grid is dark when its colour is a plain colour below $404040 (system colours never are);
// the grid's other colours are then derived from it, so a grey grid keeps grey lines.
std::optional<TColor> DarkGridColor(const QTableView* grid)
{
  const TColor color = QColorToColorRef(grid->palette().color(QPalette::Base));
  return color < 0x404040 ? std::optional(color) : std::nullopt;
}

// The grid or its cell editor has the focus; a view laid over a grid (its frozen columns) counts
// as the grid.
bool GridHasFocus(const QTableView* view)
{
  const QWidget* grid = view;
  for (const QWidget* w = view->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
    if (qobject_cast<const QTableView*>(w))
      grid = w;
  const QWidget* focus = QApplication::focusWidget();
  return focus && (focus == grid || grid->isAncestorOf(focus));
}

// A title or indicator cell of a grid. On a dark grid (in either theme: the grid's own colour
// decides) the cell is filled a step lighter than the grid, or under the mouse in the hot colour
// (blue-grey while the grid or its cell editor has the focus), with lines at its right and
// bottom edges a further step lighter. On a light grid without the focus, a cell under the mouse
// or held down is filled flat; otherwise the platform style draws it.
bool DrawGridFixedCell(const QStyleOption* option, QPainter* painter, const QWidget* widget)
{
  const QTableView* grid = qobject_cast<const QHeaderView*>(widget) ? TableOf(widget) : nullptr;
  if (!grid)
    return false;
  const bool hot = option->state & QStyle::State_MouseOver;
  const bool focused = GridHasFocus(grid);
  const QRect& r = option->rect;
  if (const auto dark = DarkGridColor(grid)) {
    const QColor fill = hot ? ThemeQColor(focused ? TThemeColor::GridFixedHotFocused : TThemeColor::GridFixedHot, themeDark)
                            : ColorRefToQColor(*dark + 0x202020);
    painter->fillRect(r, fill);
    painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), ColorRefToQColor(*dark + 0x383838));
    painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), ColorRefToQColor(*dark + 0x383838));
    return true;
  }
  if (focused || !(hot || (option->state & QStyle::State_Sunken)))
    return false;
  painter->fillRect(r, ThemeQColor(TThemeColor::GridFixedHot, themeWindows));
  return true;
}

// The check-box glyph of the theme; the dark one is DrawDarkCheckGlyph.
void DrawCheckGlyph(QPainter* painter, const QRect& rect, Qt::CheckState state, bool enabled, bool radio,
                    TDeverirTheme theme)
{
  const QColor border = ThemeQColor(enabled ? TThemeColor::CheckBorder : TThemeColor::BorderDisabled, theme);
  const QColor mark = ThemeQColor(enabled ? TThemeColor::Text : TThemeColor::BorderDisabled, theme);
  const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, radio);
  painter->setPen(border);
  painter->setBrush(ThemeQColor(TThemeColor::Window, theme));
  if (radio)
    painter->drawEllipse(box);
  else
    painter->drawRect(box);
  const qreal unit = rect.width() / 16.0;
  if (radio && state == Qt::Checked) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(mark);
    painter->drawEllipse(QRectF(rect).center(), 3.5 * unit, 3.5 * unit);
  } else if (state == Qt::Checked) {
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(mark, 2 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF origin = rect.topLeft();
    const QPointF tick[] = {origin + QPointF(3.5, 8) * unit, origin + QPointF(6.5, 11) * unit,
                            origin + QPointF(12.5, 4.5) * unit};
    painter->drawPolyline(tick, 3);
  } else if (state == Qt::PartiallyChecked) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(mark);
    painter->drawRect(QRectF(rect).adjusted(4 * unit, 4 * unit, -4 * unit, -4 * unit));
  }
  painter->restore();
}

// Speed buttons and every tool button that toggles get the themed face: Fusion's dark checked
// face is hard to tell from its unchecked one.
// An enabled, checked auto-raise tool button of a strip or panel rather than of a tool bar.
bool IsHeldLooseToggle(const QStyleOption* option, const QWidget* widget)
{
  const auto button = qobject_cast<const QToolButton*>(widget);
  return button && button->isCheckable() && button->isChecked() && button->autoRaise() &&
         (option->state & QStyle::State_Enabled) && !qobject_cast<const QToolBar*>(widget->parentWidget());
}

bool IsToggleFace(const QWidget* widget)
{
  if (qobject_cast<const TSpeedButton*>(widget))
    return true;
  const auto button = qobject_cast<const QToolButton*>(widget);
  return button && button->isCheckable();
}

} // namespace

void DrawDarkCheckGlyph(QPainter* painter, const QRect& rect, Qt::CheckState state, bool enabled, bool radio)
{
  DrawCheckGlyph(painter, rect, state, enabled, radio, themeDark);
}

namespace {

// The error sign of the program's pictures in each theme: a disc in the error text's colour, which
// stands out from forms, panels and lists as text must, crossed in the colour of the lists.
void GiveErrorSignColors()
{
  for (const TDeverirTheme theme : {themeWindows, themeDark})
    ThemeImages::UseErrorSignColors(theme == themeDark,
                                    {ThemeQColor(TThemeColor::ControlErrorText, theme).rgba(),
                                     ThemePalette(theme).color(QPalette::Base).rgba()});
}

} // namespace

TDeverirStyle::TDeverirStyle(TDeverirTheme theme)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), FTheme(theme)
{
  GiveErrorSignColors();
}

QPalette TDeverirStyle::standardPalette() const { return ThemePalette(FTheme); }

namespace {

// A standard icon that the base style makes only once something draws or measures it. The base
// style reads its pictures from files, and reading the first one loads every image format
// plug-in; the extension buttons that every menu bar and tool bar makes are seldom shown.
class TDeferredStandardIconEngine final : public QIconEngine {
public:
  TDeferredStandardIconEngine(const QStyle* baseStyle, QStyle::StandardPixmap which, const QWidget* widget)
      : FBaseStyle(baseStyle), FWhich(which), FWidget(widget)
  {}

  QIconEngine* clone() const override { return new TDeferredStandardIconEngine(*this); }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
  {
    Made().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
  {
    return Made().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
  {
    return Made().pixmap(size, 1.0, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
  {
    return Made().availableSizes(mode, state);
  }
  bool isNull() override { return Made().isNull(); }

private:
  const QIcon& Made()
  {
    if (!FMade)
      FMade = FBaseStyle ? FBaseStyle->standardIcon(FWhich, nullptr, FWidget) : QIcon();
    return *FMade;
  }

  QPointer<const QStyle> FBaseStyle;
  QStyle::StandardPixmap FWhich;
  QPointer<const QWidget> FWidget;
  std::optional<QIcon> FMade;
};

} // namespace

QIcon TDeverirStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
  switch (standardIcon) {
  case SP_LineEditClearButton:
    if (FClearButtonIcon.isNull())
      FClearButtonIcon = ImageTableIcon(QStringLiteral("TB_Search_Clear"), FTheme == themeDark);
    return FClearButtonIcon;
  case SP_ToolBarHorizontalExtensionButton:
  case SP_ToolBarVerticalExtensionButton:
    return QIcon(new TDeferredStandardIconEngine(baseStyle(), standardIcon, widget));
  // A pane's maximise and restore buttons draw in the theme's colours, readable on a dark head too.
  case SP_TitleBarMaxButton:
    return ImageTableIcon(QStringLiteral("TB_Panel_Maximize"), FTheme == themeDark);
  case SP_TitleBarNormalButton:
    return ImageTableIcon(QStringLiteral("TB_Panel_Restore"), FTheme == themeDark);
  default:
    return QProxyStyle::standardIcon(standardIcon, option, widget);
  }
}

namespace {

constexpr char BoundThemePictureProperty[] = "deverirThemePicture";

void ShowPicture(QWidget* widget, const QPixmap& picture)
{
  if (auto* label = qobject_cast<QLabel*>(widget))
    label->setPixmap(picture);
  else if (auto* button = qobject_cast<QAbstractButton*>(widget))
    button->setIcon(QIcon(picture));
}

// The pictures' density variants, each with the device pixels per logical pixel it is drawn for,
// as the forms' resource look-up picks them: a screen above 1.5 takes the double size, one above
// 1 the size and a half.
struct TDensityVariant {
  QString Suffix;
  qreal Ratio;
};

TDensityVariant DensityVariantFor(qreal ratio)
{
  if (ratio > 1.5)
    return {QStringLiteral("_200"), 2.0};
  if (ratio > 1.0)
    return {QStringLiteral("_150"), 1.5};
  return {QString(), 1.0};
}

// A bound picture drawn anew when its widget moves to a screen of another density.
class TBoundPictureScreenWatch final : public QObject {
public:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() == QEvent::ScreenChangeInternal && watched->isWidgetType())
      ApplyBoundThemePicture(static_cast<QWidget*>(watched), AppTheme());
    return false;
  }
};

QObject* BoundPictureScreenWatch()
{
  static auto* const watch = new TBoundPictureScreenWatch;
  return watch;
}

} // namespace

void BindThemePicture(QWidget* widget, const QString& name)
{
  widget->setProperty(BoundThemePictureProperty, name);
  if (name.isEmpty()) {
    widget->removeEventFilter(BoundPictureScreenWatch());
    ShowPicture(widget, {});
    return;
  }
  widget->installEventFilter(BoundPictureScreenWatch());
  ApplyBoundThemePicture(widget, AppTheme());
}

QImage FormPicture(const QString& fullName, qreal ratio)
{
  for (const auto module :
       {ThemeImages::TImageModule::Program, ThemeImages::TImageModule::ResXL, ThemeImages::TImageModule::ResCharts}) {
    QImage picture = ThemeImages::ResourceImage(module, fullName, ratio);
    if (!picture.isNull())
      return picture;
  }
  return {};
}

void ApplyBoundThemePicture(QWidget* widget, TDeverirTheme theme)
{
  const QString name = widget->property(BoundThemePictureProperty).toString();
  if (name.isEmpty())
    return;
  const TDensityVariant density = DensityVariantFor(widget->devicePixelRatioF());
  const QString variant = DarkResourceName(name, theme == themeDark) + density.Suffix;
  QImage picture = FormPicture(variant);
  // Drawn for the density, the picture shows at its plain size in logical pixels.
  picture.setDevicePixelRatio(density.Ratio);
  ShowPicture(widget, QPixmap::fromImage(picture));
}

QColor TDeverirStyle::Color(TThemeColor role) const { return ThemeQColor(role, FTheme); }

void TDeverirStyle::polish(QWidget* widget)
{
  QProxyStyle::polish(widget);
  const bool dark = FTheme == themeDark;
  if (qobject_cast<TPanel*>(widget))
    SetPanelBackground(widget, dark);
  else if (auto box = qobject_cast<TScrollBox*>(widget))
    SetPanelBackground(box->viewport(), dark);
  else if (auto pages = qobject_cast<TPageControl*>(widget))
    pages->SetDarkTheme(dark);
  else if (auto bar = qobject_cast<TNotificationBar*>(widget))
    bar->ApplyTheme(dark);
  else if (auto tabs = qobject_cast<TDeverirRkSmartTabs*>(widget))
    tabs->ApplyTheme(dark);
  else if (auto menu = qobject_cast<QMenu*>(widget); menu && dark)
    SetMenuDisabledText(menu);
  else if (auto calendar = qobject_cast<QCalendarWidget*>(widget); calendar && dark)
    SetCalendarColors(calendar, true);
  else if (dark && IsInPlaceEditor(widget))
    SetInPlaceEditorColors(widget);
  else if (dark && IsComboListViewport(widget))
    SetComboListWheel(widget, true);
  else if (qobject_cast<QHeaderView*>(widget) && TableOf(widget)) {
    // A grid's title and indicator cells light up under the mouse.
    widget->setAttribute(Qt::WA_Hover);
    static_cast<QHeaderView*>(widget)->viewport()->setAttribute(Qt::WA_Hover);
  }
  // A time field steps within its own range, as a time picker does: minutes up from 59 give 00
  // and leave the hour as it is.
  if (auto edit = qobject_cast<QDateTimeEdit*>(widget); edit && (edit->displayedSections() & QDateTimeEdit::TimeSections_Mask))
    edit->setWrapping(true);
  ApplyBoundThemeColors(widget, FTheme);
  ApplyBoundThemePicture(widget, FTheme);
}

void TDeverirStyle::unpolish(QWidget* widget)
{
  if (FTheme == themeDark) {
    if (qobject_cast<TPanel*>(widget))
      ClearPanelBackground(widget);
    else if (auto box = qobject_cast<TScrollBox*>(widget))
      ClearPanelBackground(box->viewport());
    else if (auto menu = qobject_cast<QMenu*>(widget))
      ClearMenuDisabledText(menu);
    else if (auto calendar = qobject_cast<QCalendarWidget*>(widget))
      SetCalendarColors(calendar, false);
    else if (IsComboListViewport(widget))
      SetComboListWheel(widget, false);
  }
  QProxyStyle::unpolish(widget);
}

int TDeverirStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
  switch (metric) {
  case PM_IndicatorWidth:
  case PM_IndicatorHeight:
  case PM_ExclusiveIndicatorWidth:
  case PM_ExclusiveIndicatorHeight:
    return ScaleValue(widget, 16);
  case PM_TextCursorWidth:
    // A thin caret is hard to see on the dark background of an in-place editor.
    if (FTheme == themeDark && IsInPlaceEditor(widget))
      return std::max(2, QProxyStyle::pixelMetric(metric, option, widget));
    return QProxyStyle::pixelMetric(metric, option, widget);
  case PM_MenuPanelWidth:
    // The dark menu frame is two lines wide.
    return FTheme == themeDark ? 2 : QProxyStyle::pixelMetric(metric, option, widget);
  default:
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

// A disabled dark label draws its text once, in the palette's disabled colour.
namespace {

constexpr const char* ActionButtonProperty = "deverirActionButton";
constexpr const char* WindowEdgeProperty = "deverirWindowEdgeRole";

} // namespace

namespace {

// The pixels per inch of the primary screen, 96 without one.
int ScreenPixelsPerInch()
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? qRound(screen->logicalDotsPerInchX()) : 96;
}

// The lengths of a dark popup menu's entries, given in pixels at 96 pixels per inch and scaled
// to the menu's pixels per inch: the column of check marks and icons (24 pixels, or the icons'
// size and 10 pixels more in a menu that has icons), the room kept for a submenu arrow (18 beside
// a submenu, else 8), and any other length.
class TMenuLengths {
public:
  TMenuLengths(const QStyle* style, const QStyleOptionMenuItem* item, const QWidget* widget)
      : FDpi(MenuDpi(widget, widget ? widget->font() : item->font)),
        FIconColumn(item->maxIconWidth > 0
                      ? (*this)(10) + style->pixelMetric(QStyle::PM_SmallIconSize, item, widget)
                      : (*this)(24)),
        FArrowColumn((*this)(item->menuItemType == QStyleOptionMenuItem::SubMenu ? 18 : 8))
  {
  }

  int operator()(int value) const { return ScaleBy96(value, FDpi); }
  int IconColumn() const { return FIconColumn; }
  int ArrowColumn() const { return FArrowColumn; }

private:
  int FDpi;
  int FIconColumn;
  int FArrowColumn;
};

// Lines one pixel wide along the inside of the rectangle's edges. Filled rather than stroked,
// they cover the same pixels at any number of device pixels per pixel.
void FillRectOutline(QPainter* painter, const QRect& r, const QColor& color)
{
  painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), color);
  painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), color);
  painter->fillRect(QRect(r.left(), r.top(), 1, r.height()), color);
  painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), color);
}

// A thick stroke: the polyline through the pixels of the points, drawn twice, one pixel apart
// vertically. A one-pixel pen on a device of one pixel per pixel draws right of and below its
// points; a wider one (two device pixels per pixel) is centred on them, so it is moved by half a
// pixel to cover the same pixels.
void DrawThickPolyline(QPainter* painter, const QPolygon& points)
{
  const qreal half = painter->deviceTransform().m22() > 1 ? 0.5 : 0.0;
  const QPolygonF line = QPolygonF(points).translated(half, half);
  painter->drawPolyline(line);
  painter->drawPolyline(line.translated(0, 1));
}

// The size of a dark popup menu's entry whose contents (caption and shortcut) take size:
// separators 9 high, other entries 6 higher than their caption and at least 22 high.
QSize DarkMenuItemSize(const QStyle* style, const QStyleOptionMenuItem* item, const QSize& size, const QWidget* widget)
{
  const TMenuLengths s(style, item, widget);
  if (item->menuItemType == QStyleOptionMenuItem::Separator)
    return {s(40) + s.IconColumn(), s(9)};
  // The menu adds the widest shortcut to every item itself; the gap before it is ours.
  const bool shortcut = item->text.contains(u'\t') && item->menuItemType != QStyleOptionMenuItem::SubMenu;
  const int width = s(6) + s.IconColumn() + size.width() + (shortcut ? s(12) : 0) + s.ArrowColumn();
  return {width, std::max(size.height() + s(6), s(22))};
}

// The mark of a checked entry, centred in the column left of the caption less one pixel: a bare
// tick two pixels thick, 10 wide and 6 high, or for a radio entry a dot 6 across.
void DrawDarkMenuCheckMark(QPainter* painter, const QRect& column, bool radio, const QColor& color,
                           const TMenuLengths& s)
{
  const QSize glyph = radio ? QSize(s(6), s(6)) : QSize(s(9) + 1, s(6));
  const int x0 = column.left() + (column.width() - s(1) - glyph.width()) / 2;
  const int y0 = column.top() + (column.height() - s(1) - glyph.height()) / 2;
  painter->setPen(QPen(color, 1));
  if (radio) {
    // Moved by half a pixel where the pen is centred on the outline, as a thick stroke is.
    const qreal half = painter->deviceTransform().m22() > 1 ? 0.5 : 0.0;
    painter->setBrush(color);
    painter->drawEllipse(QRectF(QPoint(x0, y0), glyph).translated(half, half));
    return;
  }
  DrawThickPolyline(painter,
                    QPolygon({QPoint(x0, y0 + s(3)), QPoint(x0 + s(3), y0 + s(6)), QPoint(x0 + s(9) + 1, y0 - 1)}));
}

// The mark of a checked entry, or the icon of any other; an unchecked entry without an icon
// leaves its column empty.
void DrawDarkMenuItemMark(const QStyle* style, const QStyleOptionMenuItem* item, QPainter* painter,
                          const QWidget* widget, const TMenuLengths& s)
{
  const QRect& r = item->rect;
  const bool enabled = item->state & QStyle::State_Enabled;
  const QRect column(r.left(), r.top(), s.IconColumn(), r.height());
  if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked) {
    const QColor color = ThemeQColor(enabled ? TThemeColor::Text : TThemeColor::DisabledMenuText, themeDark);
    DrawDarkMenuCheckMark(painter, column, item->checkType == QStyleOptionMenuItem::Exclusive, color, s);
  } else if (!item->icon.isNull()) {
    const int side = style->pixelMetric(QStyle::PM_SmallIconSize, item, widget);
    const QRect centred(r.left() + (s.IconColumn() - side) / 2, r.top() + (r.height() - side) / 2, side, side);
    item->icon.paint(painter, centred, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
  }
}

// Draws an entry of a dark popup menu: its face, check mark or icon, caption, shortcut and submenu
// arrow.
void DrawDarkMenuItem(const QStyle* style, const QStyleOptionMenuItem* item, QPainter* painter, const QWidget* widget)
{
  const QRect& r = item->rect;
  const bool enabled = item->state & QStyle::State_Enabled;
  const bool selected = item->state & QStyle::State_Selected;
  const TMenuLengths s(style, item, widget);
  painter->save();
  const auto color = [](TThemeColor role) { return ThemeQColor(role, themeDark); };
  // Under the mouse or the keys: the hover colour, a disabled entry a darker one.
  painter->fillRect(r, color(!selected ? TThemeColor::Form
                             : enabled ? TThemeColor::ButtonFaceHot
                                       : TThemeColor::ButtonFace));
  if (item->menuItemType == QStyleOptionMenuItem::Separator) {
    // A line one pixel high in the middle row, from 4 after the column to 4 before the edge.
    const int left = r.left() + s.IconColumn() + s(4);
    painter->fillRect(QRect(left, r.top() + r.height() / 2, r.left() + r.width() - s(4) - left, 1), color(TThemeColor::Line));
    painter->restore();
    return;
  }
  DrawDarkMenuItemMark(style, item, painter, widget, s);
  const QColor text = color(enabled ? TThemeColor::Text : TThemeColor::DisabledMenuText);
  painter->setPen(text);
  QFont font = item->font;
  font.setBold(item->menuItemType == QStyleOptionMenuItem::DefaultItem);
  painter->setFont(font);
  const bool submenu = item->menuItemType == QStyleOptionMenuItem::SubMenu;
  const qsizetype tab = item->text.indexOf(u'\t');
  // An entry with a submenu shows its whole caption and no shortcut.
  const QString caption = tab < 0 || submenu ? item->text : item->text.left(tab);
  const int mnemonic = style->styleHint(QStyle::SH_UnderlineShortcut, item, widget) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
  const int captionLeft = s.IconColumn() + s(6);
  const QRect captionRect(r.left() + captionLeft, r.top(), r.width() - captionLeft - s.ArrowColumn(), r.height());
  painter->drawText(captionRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | mnemonic, caption);
  if (tab >= 0 && !submenu) {
    const QRect shortcutRect(r.left() + s.IconColumn(), r.top(), r.width() - s.IconColumn() - s(8), r.height());
    painter->drawText(shortcutRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, item->text.mid(tab + 1));
  }
  if (submenu) {
    // The arrow starts 11 pixels in from the entry's right edge; its tip is 3 right of it.
    const int x0 = r.left() + r.width() - s(11);
    const int y0 = r.top() + (r.height() - s(7)) / 2;
    painter->setPen(QPen(text, 1));
    DrawThickPolyline(painter, QPolygon({QPoint(x0, y0), QPoint(x0 + s(3), y0 + s(3)), QPoint(x0 - 1, y0 + s(6) + 1)}));
  }
  painter->restore();
}

} // namespace

int ScaleBy96(int value, int dpi)
{
  return int(std::lround(double(value) * (dpi > 0 ? dpi : ScreenPixelsPerInch()) / 96.0));
}

int MenuDpi(const QWidget* menu, const QFont& font)
{
  const int screen = menu ? menu->logicalDpiX() : ScreenPixelsPerInch();
  const qreal menuFontSize = QApplication::font("QMenu").pointSizeF();
  const qreal fontSize = font.pointSizeF();
  if (menuFontSize <= 0 || fontSize <= 0)
    return screen;
  return int(std::lround(screen * fontSize / menuFontSize));
}

QSize TDeverirStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                      const QWidget* widget) const
{
  if (const auto item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
      item && type == CT_MenuItem && FTheme == themeDark)
    return DarkMenuItemSize(this, item, size, widget);
  QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
  // An action button keeps ten pixels beside its caption and five above and below it.
  if (type == CT_PushButton && widget && widget->property(ActionButtonProperty).toBool())
    return result.expandedTo(size + QSize(2 * ScaleValue(widget, 10), 2 * ScaleValue(widget, 5)));
  const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
  if (type == CT_ToolButton && button && (button->features & QStyleOptionToolButton::HasMenu) &&
      !(button->features & QStyleOptionToolButton::MenuButtonPopup) && !button->text.isEmpty() &&
      (button->toolButtonStyle != Qt::ToolButtonIconOnly || button->icon.isNull()))
    result.rwidth() += pixelMetric(PM_MenuButtonIndicator, option, widget);
  return result;
}

int TDeverirStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const
{
  if (hint == SH_EtchDisabledText && FTheme == themeDark && qobject_cast<const TLabel*>(widget))
    return 0;
  // A dark grid's lines are a step lighter than its own colour.
  if (hint == SH_Table_GridLineColor)
    if (const QTableView* grid = TableOf(widget))
      if (const auto dark = DarkGridColor(grid))
        return int(ColorRefToQColor(*dark + 0x181818).rgba());
  // The dark drop-down list of a combo box is a list with a one-pixel frame and a scroll bar of
  // its own, not a menu.
  if (hint == SH_ComboBox_Popup && FTheme == themeDark)
    return 0;
  if (hint == SH_ComboBox_PopupFrameStyle && FTheme == themeDark)
    return QFrame::Box | QFrame::Plain;
  // A disabled entry of a dark menu lights up under the mouse and the keys too, in a face of its
  // own, so that the user sees where the pointer is.
  if (hint == SH_Menu_AllowActiveAndDisabled && FTheme == themeDark && qobject_cast<const QMenu*>(widget))
    return 1;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void TDeverirStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
  // The check boxes of lists and trees, and every other check box and radio button (forms,
  // menus' checkable entries, painted lists), in either theme: the base style's box and ring are
  // too faint on a list's, a form's, a panel's or a menu's colour.
  if (element == PE_IndicatorItemViewItemCheck && qobject_cast<const QAbstractItemView*>(widget)) {
    const int side = ScaleValue(widget, 16);
    const QRect& r = option->rect;
    const QRect glyph(r.left() + (r.width() - side) / 2, r.top() + (r.height() - side) / 2, side, side);
    DrawCheckGlyph(painter, glyph, CheckStateOf(option), option->state & State_Enabled, false, FTheme);
    return;
  }
  if (element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton) {
    DrawCheckGlyph(painter, IndicatorGlyphRect(option->rect, widget), CheckStateOf(option),
                   option->state & State_Enabled, element == PE_IndicatorRadioButton, FTheme);
    return;
  }
  if (element == PE_FrameFocusRect && qobject_cast<const QAbstractItemView*>(widget)) {
    FrameFocusedItem(option, painter);
    return;
  }
  if (FTheme != themeDark || !DrawDarkPrimitive(element, option, painter, widget))
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  if (element == PE_PanelButtonTool && IsHeldLooseToggle(option, widget))
    FrameHeldToggle(option, painter);
}

// A held toggle outside a tool bar (the chart-type strip's current type) is framed in the
// colour a check box's border has, which stands out from a window or a panel as a mark must in
// either theme; the face alone would hardly differ from what is behind it.
void TDeverirStyle::FrameHeldToggle(const QStyleOption* option, QPainter* painter) const
{
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setBrush(Qt::NoBrush);
  painter->setPen(Color(TThemeColor::CheckBorder));
  painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
  painter->restore();
}

// The focused cell of a list, tree or grid is outlined only, in the focused frames' colour: the
// base style also fills it with a pale tint, which under a selected cell's text lightens the
// highlight below the contrast that text needs. The outline is dotted: drawn solid around the
// text it is the very frame of a focused text box, and a row right-clicked for its menu looked
// as if it had been opened for renaming.
void TDeverirStyle::FrameFocusedItem(const QStyleOption* option, QPainter* painter) const
{
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setBrush(Qt::NoBrush);
  painter->setPen(QPen(Color(TThemeColor::BorderFocused), 0, Qt::DotLine));
  painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
  painter->restore();
}

bool TDeverirStyle::DrawDarkPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const
{
  switch (element) {
  case PE_PanelLineEdit:
    if (IsInPlaceEditor(widget)) {
      DrawEditBorder(painter, option->rect, Color(TThemeColor::Border), Color(TThemeColor::Window));
      return true;
    }
    return IsEditLike(widget) && DrawDarkFrame(option, painter, widget);
  case PE_IndicatorBranch:
    // A tree's glyphs, and those of what folds as a tree does (a property pane's section).
    return (option->state & State_Children) && DrawDarkBranch(option, painter, widget);
  case PE_IndicatorHeaderArrow:
    return IsTreeHeader(widget) && DrawDarkSortArrow(option, painter, widget);
  case PE_PanelItemViewItem:
    return qobject_cast<const QTreeView*>(widget) && (option->state & State_Selected) &&
           DrawDarkTreeSelection(option, painter, widget);
  case PE_PanelMenu:
    painter->fillRect(option->rect, Color(TThemeColor::Form));
    return true;
  case PE_FrameMenu:
    // An outer line in the border colour and an inner one in the line colour.
    FillRectOutline(painter, option->rect, Color(TThemeColor::Border));
    FillRectOutline(painter, option->rect.adjusted(1, 1, -1, -1), Color(TThemeColor::Line));
    return true;
  case PE_PanelTipLabel:
    painter->save();
    painter->setPen(Color(TThemeColor::Border));
    painter->setBrush(Color(TThemeColor::Form));
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
    return true;
  case PE_FrameGroupBox:
    if (!qobject_cast<const TGroupBox*>(widget))
      return false;
    painter->save();
    painter->setPen(Color(TThemeColor::Line));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
    return true;
  case PE_PanelButtonTool:
    return IsToggleFace(widget) && DrawDarkSpeedButton(option, painter, widget);
  default:
    return false;
  }
}

bool TDeverirStyle::DrawDarkFrame(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
  if (auto edit = qobject_cast<const QLineEdit*>(widget); edit && !edit->hasFrame())
    return true;
  DrawEditBorder(painter, option->rect, Color(EditBorderRole(widget)), option->palette.color(QPalette::Base));
  return true;
}

// A held-down speed button on a tool bar shows a muted face; a checked tool button with a caption
// one darker than a button's face, which its caption reads on.
bool TDeverirStyle::DrawDarkSpeedButton(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
  const auto button = static_cast<const QToolButton*>(widget);
  const bool enabled = option->state & State_Enabled;
  const bool held = button->isChecked();
  const bool pressed = button->isDown();
  const bool hot = option->state & State_MouseOver;
  const bool onToolBar = qobject_cast<const QToolBar*>(widget->parentWidget()) != nullptr;
  TThemeColor face = TThemeColor::ButtonFace;
  if (enabled && held)
    face = onToolBar                               ? TThemeColor::ToolBarButtonHeld
           : qobject_cast<const TSpeedButton*>(widget) ? TThemeColor::BorderFocused
                                                       : TThemeColor::Window;
  else if (enabled && pressed)
    face = TThemeColor::ButtonFacePressed;
  else if (enabled && hot)
    face = TThemeColor::ButtonFaceHot;
  if (button->autoRaise()) {
    if (enabled && (held || pressed || hot))
      painter->fillRect(option->rect, Color(face));
    return true;
  }
  const qreal corner = 4;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setPen(Qt::NoPen);
  painter->setBrush(Color(enabled ? TThemeColor::Border : TThemeColor::BorderDisabled));
  painter->drawRoundedRect(QRectF(option->rect), corner, corner);
  painter->setBrush(Color(face));
  painter->drawRoundedRect(QRectF(option->rect.adjusted(1, 1, -1, -1)), corner, corner);
  painter->restore();
  return true;
}

void TDeverirStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
  if (element == CE_HeaderSection && DrawGridFixedCell(option, painter, widget))
    return;
  if (element == CE_ComboBoxLabel && DrawElidedComboLabel(option, painter, widget))
    return;
  if (element == CE_PushButton && DrawActionPushButton(option, painter, widget))
    return;
  if (element == CE_ShapedFrame && DrawWindowEdge(option, painter, widget))
    return;
  if (FTheme == themeDark && DrawDarkControl(element, option, painter, widget))
    return;
  if (const auto item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
      item && element == CE_MenuItem && FTheme == themeDark) {
    DrawDarkMenuItem(this, item, painter, widget);
    return;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}



// A combo box narrower than its choice shows the choice shortened with an ellipsis, not cut.
bool TDeverirStyle::DrawElidedComboLabel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
  const auto combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
  if (!combo || combo->editable || combo->currentText.isEmpty())
    return false;
  const QRect field = subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget);
  const int iconRoom = combo->currentIcon.isNull() ? 0 : combo->iconSize.width() + 4;
  const QString elided = combo->fontMetrics.elidedText(combo->currentText, Qt::ElideRight, field.width() - 2 - iconRoom);
  if (elided == combo->currentText)
    return false;
  QStyleOptionComboBox copy(*combo);
  copy.currentText = elided;
  drawControl(CE_ComboBoxLabel, &copy, painter, widget);
  return true;
}

bool TDeverirStyle::DrawDarkControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const
{
  switch (element) {
  case CE_PushButton:
    if (!qobject_cast<const TButton*>(widget))
      return false;
    DrawDarkPushButton(option, painter, widget);
    return true;
  case CE_ShapedFrame: {
    if (IsComboPopup(widget)) {
      // The drop-down list's own one-pixel frame.
      painter->save();
      painter->setPen(Color(TThemeColor::Border));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
      painter->restore();
      return true;
    }
    if (!IsEditLike(widget))
      return false;
    const auto frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    if (frame && frame->frameShape == QFrame::NoFrame)
      return true;
    DrawEditBorder(painter, option->rect, Color(EditBorderRole(widget)), widget->palette().color(QPalette::Base));
    return true;
  }
  case CE_CheckBoxLabel:
  case CE_RadioButtonLabel: {
    const auto button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (!button || !IsCaptionedCheck(widget))
      return false;
    QStyleOptionButton copy(*button);
    const QColor text = Color((option->state & State_Enabled) ? TThemeColor::Text : TThemeColor::DisabledLabel);
    copy.palette.setColor(QPalette::WindowText, text);
    copy.palette.setColor(QPalette::Disabled, QPalette::WindowText, text);
    QProxyStyle::drawControl(element, &copy, painter, widget);
    return true;
  }
  case CE_HeaderSection:
  case CE_HeaderEmptyArea:
    if (!IsTreeHeader(widget))
      return false;
    // A tree's header shows no faces, only a separator at each section's right edge.
    painter->fillRect(option->rect, Color(TThemeColor::Window));
    if (element == CE_HeaderSection) {
      painter->save();
      painter->setPen(Color(TThemeColor::TreeGridLine));
      painter->drawLine(option->rect.right(), option->rect.top(), option->rect.right(), option->rect.bottom());
      painter->restore();
    }
    return true;
  case CE_ProgressBarGroove:
    painter->fillRect(option->rect, Color(TThemeColor::Panel));
    return true;
  case CE_ProgressBarContents:
    return DrawDarkProgress(option, painter);
  case CE_ComboBoxLabel: {
    const auto combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (!combo || (option->state & State_Enabled) || !qobject_cast<const TComboBox*>(widget))
      return false;
    QStyleOptionComboBox copy(*combo);
    copy.palette.setColor(QPalette::Disabled, QPalette::ButtonText, Color(TThemeColor::DisabledText));
    copy.palette.setColor(QPalette::Disabled, QPalette::Text, Color(TThemeColor::DisabledText));
    QProxyStyle::drawControl(element, &copy, painter, widget);
    return true;
  }
  default:
    return false;
  }
}

void MarkActionButton(QPushButton* button)
{
  button->setProperty(ActionButtonProperty, true);
  button->update();
}

void MarkWindowEdge(QFrame* edge, TThemeColor role)
{
  edge->setProperty(WindowEdgeProperty, int(role));
  edge->update();
}

bool TDeverirStyle::DrawWindowEdge(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
  const QVariant role = widget ? widget->property(WindowEdgeProperty) : QVariant();
  const auto frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
  if (!role.isValid() || !frame)
    return false;
  const QColor color = Color(TThemeColor(role.toInt()));
  for (int line = 0; line < std::max(1, frame->lineWidth); ++line)
    FillRectOutline(painter, option->rect.adjusted(line, line, -line, -line), color);
  return true;
}

bool TDeverirStyle::DrawActionPushButton(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
  const auto button = qstyleoption_cast<const QStyleOptionButton*>(option);
  if (!button || !widget || !widget->property(ActionButtonProperty).toBool())
    return false;
  const bool enabled = option->state & State_Enabled;
  const bool down = option->state & (State_Sunken | State_On);
  painter->save();
  painter->fillRect(option->rect, Color(!enabled ? TThemeColor::Border
                                        : down   ? TThemeColor::ActionButtonPressed
                                                 : TThemeColor::ActionButton));
  const QColor text = Color(enabled ? TThemeColor::ActionButtonText : TThemeColor::DisabledButtonText);
  if (option->state & State_HasFocus) {
    const int inset = ScaleValue(widget, 2);
    painter->setPen(QPen(text, 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(inset, inset, -inset - 1, -inset - 1));
  }
  // A button without a caption shows its picture alone, in the middle of its face.
  if (button->text.isEmpty() && !button->icon.isNull()) {
    const QPixmap picture = button->icon.pixmap(button->iconSize, painter->device()->devicePixelRatio(),
                                                enabled ? QIcon::Normal : QIcon::Disabled);
    const QSize size = picture.deviceIndependentSize().toSize();
    painter->drawPixmap(QStyle::alignedRect(option->direction, Qt::AlignCenter, size, option->rect), picture);
  } else {
    painter->setPen(text);
    painter->setFont(widget->font());
    painter->drawText(option->rect, Qt::AlignCenter | Qt::TextShowMnemonic, button->text);
  }
  painter->restore();
  return true;
}

// The face inside a one-pixel frame, the icon and the caption wrapped from the top, the focus cue
// of the default button, and a button with a menu its drop-down part behind a separator.
void TDeverirStyle::DrawDarkPushButton(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
  const auto button = static_cast<const TButton*>(widget);
  const bool enabled = button->isEnabled();
  const QRect whole = option->rect;
  const QColor frame = Color(button->FrameRole());
  painter->save();
  painter->fillRect(whole, frame);
  const QRect face = whole.adjusted(1, 1, -1, -1);
  painter->fillRect(face, Color(button->FaceRole()));
  const int arrowWidth = button->menu() ? ScaleValue(widget, 15) : 0;
  QRect caption = face.adjusted(ScaleValue(widget, 4), ScaleValue(widget, 3), -ScaleValue(widget, 4) - arrowWidth,
                                -ScaleValue(widget, 3));
  if (!button->icon().isNull()) {
    const QSize size = button->iconSize();
    const QRect iconArea(caption.left(), caption.top() + (caption.height() - size.height()) / 2, size.width(),
                         size.height());
    button->icon().paint(painter, iconArea, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
    caption.setLeft(iconArea.right() + ScaleValue(widget, 4));
  }
  const QColor text = Color(enabled ? TThemeColor::Text : TThemeColor::DisabledButtonText);
  painter->setPen(text);
  painter->setFont(button->font());
  painter->drawText(caption, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic, button->text());
  if (button->hasFocus() && button->isDefault()) {
    const int inset = ScaleValue(widget, 2);
    painter->setPen(QPen(Color(TThemeColor::Border), 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(whole.adjusted(inset, inset, -inset - arrowWidth, -inset).adjusted(0, 0, -1, -1));
  }
  if (button->menu()) {
    const int separator = whole.right() - arrowWidth;
    painter->setPen(frame);
    painter->drawLine(separator, whole.top() + 3, separator, whole.bottom() - 3);
    const int v = ScaleValue(widget, 4);
    const QPoint origin(separator + (arrowWidth - 2 * v + 1) / 2, (whole.height() - v) / 2);
    const QPoint triangle[] = {origin, origin + QPoint(v - 1, v - 1), origin + QPoint(2 * v - 2, 0)};
    painter->setPen(text);
    painter->setBrush(text);
    painter->drawPolygon(triangle, 3);
  }
  painter->restore();
}

void TDeverirStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                       const QWidget* widget) const
{
  if (FTheme == themeDark) {
    if (control == CC_ComboBox && qobject_cast<const TComboBox*>(widget)) {
      DrawDarkComboBox(option, painter, widget);
      return;
    }
    if (control == CC_SpinBox && qobject_cast<const TSpinEdit*>(widget)) {
      DrawDarkSpinBox(option, painter, widget);
      return;
    }
    if ((control == CC_SpinBox || control == CC_ComboBox) && qobject_cast<const QDateTimeEdit*>(widget)) {
      DrawDarkDateTimeEdit(control, option, painter, widget);
      return;
    }
    if (control == CC_GroupBox && qobject_cast<const TGroupBox*>(widget)) {
      DrawDarkGroupBox(option, painter, widget);
      return;
    }
    if (control == CC_ScrollBar && qstyleoption_cast<const QStyleOptionSlider*>(option)) {
      DrawDarkScrollBar(option, painter, widget);
      return;
    }
  }
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

namespace {

enum class TArrowDirection { Up, Down, Left, Right };

// A chevron drawn in strokes pixels thick, its arms arm pixels long, pointing from the cell's
// middle.
void DrawArrowGlyph(QPainter* painter, const QRect& cell, TArrowDirection direction, int arm, int strokes)
{
  const int w = cell.width();
  const int h = cell.height();
  QPoint apex;
  QPoint armA;
  QPoint armB;
  QPoint step;
  switch (direction) {
  case TArrowDirection::Up:
    apex = QPoint(w / 2, h * 3 / 10);
    armA = QPoint(arm, arm);
    armB = QPoint(-arm, arm);
    step = QPoint(0, 1);
    break;
  case TArrowDirection::Down:
    apex = QPoint(w / 2, h * 7 / 10);
    armA = QPoint(arm, -arm);
    armB = QPoint(-arm, -arm);
    step = QPoint(0, -1);
    break;
  case TArrowDirection::Left:
    apex = QPoint(w * 3 / 10, h / 2);
    armA = QPoint(arm, arm);
    armB = QPoint(arm, -arm);
    step = QPoint(1, 0);
    break;
  case TArrowDirection::Right:
    apex = QPoint(w * 7 / 10, h / 2);
    armA = QPoint(-arm, arm);
    armB = QPoint(-arm, -arm);
    step = QPoint(-1, 0);
    break;
  }
  apex += cell.topLeft();
  for (int pass = 0; pass < strokes; ++pass, apex += step) {
    painter->drawLine(apex, apex + armA);
    painter->drawLine(apex, apex + armB);
  }
}

} // namespace

// Flat bars: the track and the arrow cells in one colour, the thumb lighter and lighter still
// while the pointer is over the bar, chevrons dimmed on a bar that cannot scroll; a marked
// vertical bar shows its highlight marks over the right 40 % of its track.
void TDeverirStyle::DrawDarkScrollBar(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
  const auto* bar = static_cast<const QStyleOptionSlider*>(option);
  const bool vertical = bar->orientation == Qt::Vertical;
  const bool canScroll = (bar->state & State_Enabled) && bar->maximum > bar->minimum;
  const QRect sub = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSubLine, widget);
  const QRect add = subControlRect(CC_ScrollBar, bar, SC_ScrollBarAddLine, widget);
  const QRect slider = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
  const bool comboList = IsComboListBar(widget);
  const bool sunken = bar->state & State_Sunken;
  painter->save();
  painter->fillRect(bar->rect, Color(TThemeColor::ScrollBarTrack));
  TThemeColor thumb = (bar->state & State_MouseOver) ? TThemeColor::ScrollBarThumbHot : TThemeColor::ScrollBarThumb;
  if (comboList && sunken && (bar->activeSubControls & SC_ScrollBarSlider))
    thumb = TThemeColor::ScrollBarThumbPressed;
  if (canScroll && !slider.isEmpty())
    painter->fillRect(slider, Color(thumb));
  // A combo list's arrow cells light under the pointer and darken while held.
  for (const auto& [part, cell] : {std::pair{SC_ScrollBarSubLine, sub}, std::pair{SC_ScrollBarAddLine, add}})
    if (comboList && canScroll && (bar->activeSubControls & part) && (sunken || (bar->state & State_MouseOver)))
      painter->fillRect(cell, Color(sunken ? TThemeColor::ScrollBarArrowCellPressed : TThemeColor::ScrollBarArrowCellHot));
  painter->setPen(Color(canScroll ? TThemeColor::ScrollBarArrow : TThemeColor::ScrollBarArrowDisabled));
  const int arm = ScaleValue(widget, 4);
  const int strokes = ScaleValue(widget, 3);
  DrawArrowGlyph(painter, sub, vertical ? TArrowDirection::Up : TArrowDirection::Left, arm, strokes);
  DrawArrowGlyph(painter, add, vertical ? TArrowDirection::Down : TArrowDirection::Right, arm, strokes);
  const auto* marked = qobject_cast<const TMarkedScrollBar*>(widget);
  if (vertical && marked && marked->HighlightOn()) {
    const int width = bar->rect.width();
    const int left = bar->rect.right() + 1 - int(std::ceil(width / 2.5));
    for (const auto& [y, color] : ScrollBarMarkRows(marked->Marks(), sub.bottom() + 1, add.top() - sub.bottom() - 1)) {
      painter->setPen(ColorRefToQColor(color));
      painter->drawLine(left, y, bar->rect.right(), y);
    }
  }
  painter->restore();
}

// The filled part of a progress bar from its start (its far end when inverted); a busy bar
// without a range keeps Fusion's moving block.
bool TDeverirStyle::DrawDarkProgress(const QStyleOption* option, QPainter* painter) const
{
  const auto bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
  if (!bar || bar->maximum <= bar->minimum)
    return false;
  const double part =
    std::clamp(double(qint64(bar->progress) - bar->minimum) / (qint64(bar->maximum) - bar->minimum), 0.0, 1.0);
  const QRect& r = option->rect;
  QRect filled;
  if (option->state & State_Horizontal) {
    const int width = int(std::lround(r.width() * part));
    const bool fromRight = bar->invertedAppearance != (option->direction == Qt::RightToLeft);
    filled = QRect(fromRight ? r.right() + 1 - width : r.left(), r.top(), width, r.height());
  } else {
    const int height = int(std::lround(r.height() * part));
    filled = bar->invertedAppearance ? QRect(r.left(), r.top(), r.width(), height)
                                     : QRect(r.left(), r.bottom() + 1 - height, r.width(), height);
  }
  painter->fillRect(filled, Color(TThemeColor::ProgressBarFill));
  return true;
}

namespace {

// Two triangles of three one-pixel rows, up in the upper half of the cell and down in the lower.
void DrawSpinArrows(QPainter* painter, const QRect& cell, const QColor& color)
{
  const int half = cell.height() / 2;
  const QRect upper(cell.left(), cell.top(), cell.width(), half);
  const QRect lower(cell.left(), cell.bottom() + 1 - half, cell.width(), half);
  painter->setPen(color);
  for (const auto& [part, up] : {std::pair{upper, true}, std::pair{lower, false}}) {
    const int cx = (part.left() + part.right() + 1) / 2;
    const int cy = (part.top() + part.bottom() + 1 - 3) / 2;
    for (int i = 0; i < 3; ++i) {
      const int w = up ? i : 2 - i;
      painter->drawLine(cx - w, cy + i, cx + w, cy + i);
    }
  }
}

} // namespace

// The edit face and frame; the spin buttons (or the calendar's drop-down part) on the form
// colour with light arrows. Editing stays Qt's own: the selected field shows as selected text.
void TDeverirStyle::DrawDarkDateTimeEdit(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const
{
  painter->save();
  DrawEditBorder(painter, option->rect, Color(TThemeColor::Border), Color(TThemeColor::Window));
  const QRect inside = option->rect.adjusted(1, 1, -1, -1);
  const QColor arrow = Color((option->state & State_Enabled) ? TThemeColor::Text : TThemeColor::DisabledText);
  if (control == CC_SpinBox) {
    const QRect buttons = (subControlRect(CC_SpinBox, option, SC_SpinBoxUp, widget) |
                           subControlRect(CC_SpinBox, option, SC_SpinBoxDown, widget))
                            .intersected(inside);
    if (!buttons.isEmpty()) {
      painter->fillRect(buttons, Color(TThemeColor::Form));
      DrawSpinArrows(painter, buttons, arrow);
    }
  } else {
    const QRect button = subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget).intersected(inside);
    painter->fillRect(button, Color(TThemeColor::Form));
    DrawChevron(painter, button, ScaleValue(widget, 4), arrow);
  }
  painter->restore();
}

// A collapsed node shows the outline of a triangle pointing right, an expanded one a filled
// triangle in the lower right corner, both in a 16-pixel box in the middle of the branch cell.
bool TDeverirStyle::DrawDarkBranch(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
  const double s = ScaleValue(widget, 96) / 96.0;
  const auto v = [s](int n) { return int(std::floor(s * n)); };
  const int side = ScaleValue(widget, 16);
  const QPoint o(option->rect.left() + (option->rect.width() - side) / 2,
                 option->rect.top() + (option->rect.height() - side) / 2);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(Color(TThemeColor::TreeExpandGlyph));
  if (option->state & State_Open) {
    const int a = v(6), b = v(6), c = v(10);
    const QPoint corners[] = {o + QPoint(b, c), o + QPoint(b + a - 1, c), o + QPoint(b + a - 1, c - a + 1)};
    painter->setBrush(Color(TThemeColor::TreeExpandGlyphFill));
    painter->drawPolygon(corners, 3);
  } else {
    const int a = v(5), b = v(7), c = v(4);
    const QPoint corners[] = {o + QPoint(b, c), o + QPoint(b + a - 1, c + a - 1), o + QPoint(b, c + 2 * a - 2)};
    painter->setBrush(Qt::NoBrush);
    painter->drawPolygon(corners, 3);
  }
  painter->restore();
  return true;
}

// A chevron in the text colour, its strokes doubled one scaled pixel lower: pointing up for an
// ascending sort, down for a descending one.
bool TDeverirStyle::DrawDarkSortArrow(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
  const auto header = qstyleoption_cast<const QStyleOptionHeader*>(option);
  if (!header || header->sortIndicator == QStyleOptionHeader::None)
    return false;
  const QRect& r = option->rect;
  const int h = std::min(r.height(), r.width() / 2);
  const int mid = (r.left() + r.right() + 1) / 2;
  // Qt's header marks an ascending sort as SortDown.
  const bool ascending = header->sortIndicator == QStyleOptionHeader::SortDown;
  const int apex = ascending ? r.top() : r.bottom();
  const int arms = ascending ? apex + h : apex - h;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(Color(TThemeColor::Text));
  for (const int shift : {0, ScaleValue(widget, 1)}) {
    painter->drawLine(mid, apex + shift, mid - h, arms + shift);
    painter->drawLine(mid, apex + shift, mid + h, arms + shift);
  }
  painter->restore();
  return true;
}

// A focused tree fills its selection with the highlight colour; an unfocused one lays its own
// selection colour half through over the row.
bool TDeverirStyle::DrawDarkTreeSelection(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
  if (const auto item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
      item && item->backgroundBrush.style() != Qt::NoBrush)
    painter->fillRect(option->rect, item->backgroundBrush);
  if (widget->hasFocus()) {
    painter->fillRect(option->rect, option->palette.color(QPalette::Active, QPalette::Highlight));
    return true;
  }
  painter->save();
  painter->setOpacity(128 / 255.0);
  painter->fillRect(option->rect, Color(TThemeColor::TreeSelectionUnfocused));
  painter->restore();
  return true;
}

// The frame of the edits, the drop-down part lit under the mouse, and a chevron.
void TDeverirStyle::DrawDarkComboBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
  const auto combo = static_cast<const QComboBox*>(widget);
  const bool enabled = option->state & State_Enabled;
  const bool dropped = combo->view() && combo->view()->isVisible();
  DrawEditBorder(painter, option->rect, Color(ComboBorderRole(combo, enabled, dropped)),
                 option->palette.color(QPalette::Base));
  const int strip = ScaleValue(widget, 17);
  const QRect button = option->rect.adjusted(1, 1, -1, -1).adjusted(option->rect.width() - 2 - strip, 0, 0, 0);
  if (enabled && button.contains(widget->mapFromGlobal(QCursor::pos())))
    painter->fillRect(button, Color(dropped ? TThemeColor::ButtonFacePressed : TThemeColor::ButtonFaceHot));
  const QColor arrow = enabled ? option->palette.color(QPalette::Text) : Color(TThemeColor::DisabledText);
  const int v = ScaleValue(widget, 4);
  const QRect arrowArea(option->rect.right() - 2 * v - ScaleValue(widget, 5) + 1, option->rect.top(), 2 * v,
                        option->rect.height());
  DrawChevron(painter, arrowArea, v, arrow);
}

// The frame of the edits; the arrows flat on the edit's background, light, in the focus colour
// under the mouse.
void TDeverirStyle::DrawDarkSpinBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
  DrawEditBorder(painter, option->rect, Color(EditBorderRole(widget)), option->palette.color(QPalette::Base));
  const bool enabled = option->state & State_Enabled;
  painter->save();
  for (const SubControl part : {SC_SpinBoxUp, SC_SpinBoxDown}) {
    const QRect r = subControlRect(CC_SpinBox, option, part, widget);
    const bool hot = (option->activeSubControls & part) && (option->state & State_MouseOver);
    painter->setPen(Color(!enabled ? TThemeColor::DisabledText : hot ? TThemeColor::BorderFocused : TThemeColor::Text));
    const QPoint c = r.center();
    for (int i = 0; i < 4; ++i) {
      const int b = part == SC_SpinBoxUp ? i : 3 - i;
      painter->drawLine(c.x() - b, c.y() - 2 + i, c.x() + b, c.y() - 2 + i);
    }
  }
  painter->restore();
}

// A one-pixel frame from the middle of the caption's line down; the caption, on the group's
// background, breaks the frame's top line. A checkable group keeps Fusion's look in the caption
// colours.
void TDeverirStyle::DrawDarkGroupBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
  const auto box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  const bool enabled = option->state & State_Enabled;
  const QColor text = Color(enabled ? TThemeColor::Text : TThemeColor::DisabledLabel);
  if (!box) {
    QProxyStyle::drawComplexControl(CC_GroupBox, option, painter, widget);
    return;
  }
  if (box->subControls & SC_GroupBoxCheckBox) {
    QStyleOptionGroupBox copy(*box);
    copy.textColor = text;
    copy.palette.setColor(QPalette::WindowText, text);
    copy.palette.setColor(QPalette::Disabled, QPalette::WindowText, text);
    QProxyStyle::drawComplexControl(CC_GroupBox, &copy, painter, widget);
    return;
  }
  const int h = widget->fontMetrics().height();
  painter->save();
  painter->setPen(Color(TThemeColor::Line));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(
    QRect(0, h / 2 - 1, option->rect.width(), option->rect.height() - h / 2 + 1).adjusted(0, 0, -1, -1));
  if (!box->text.isEmpty()) {
    const int width = widget->fontMetrics().horizontalAdvance(box->text);
    const int left = option->direction == Qt::RightToLeft ? option->rect.width() - width - 8 : 8;
    const QRect caption(left, 0, width, h);
    painter->fillRect(caption, widget->palette().color(QPalette::Window));
    painter->setPen(text);
    painter->drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, box->text);
  }
  painter->restore();
}

bool DrawsDark(const QWidget* widget)
{
  const auto style = qobject_cast<const TDeverirStyle*>(widget ? widget->style() : QApplication::style());
  return style && style->Theme() == themeDark;
}

namespace {

// Widgets keep the colours they took from the application palette when they were made, so a
// switch hands each the new ones: a widget with no palette of its own takes the new palette
// whole; one whose code set some colours keeps those and takes the new value of every colour it
// still shares with the old application palette.
void RefreshPalette(QWidget* widget, const QPalette& before, const QPalette& after)
{
  if (!widget->testAttribute(Qt::WA_SetPalette)) {
    widget->setPalette(QPalette());
    return;
  }
  QPalette palette = widget->palette();
  for (int group = 0; group < QPalette::NColorGroups; ++group)
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto g = QPalette::ColorGroup(group);
      const auto r = QPalette::ColorRole(role);
      if (palette.brush(g, r) == before.brush(g, r))
        palette.setBrush(g, r, after.brush(g, r));
    }
  widget->setPalette(palette);
}

// Marks a menu that keeps the theme it was opened in while the application's has switched.
constexpr const char* HeldMenuProperty = "DeverirHeldMenu";

// Every colour of the palette set on the widget itself, so that no later application palette
// reaches it.
QPalette PinnedPalette(const QPalette& palette)
{
  QPalette pinned;
  for (int group = 0; group < QPalette::NColorGroups; ++group)
    for (int role = 0; role < QPalette::NColorRoles; ++role)
      pinned.setBrush(QPalette::ColorGroup(group), QPalette::ColorRole(role),
                      palette.brush(QPalette::ColorGroup(group), QPalette::ColorRole(role)));
  return pinned;
}

// Gives a held menu back to the application's style and palette.
void ReleaseMenu(QMenu* menu)
{
  QStyle* held = menu->style();
  menu->setProperty(HeldMenuProperty, QVariant());
  menu->setPalette(QPalette());
  menu->setStyle(nullptr);
  held->deleteLater();
}

// A menu open while the theme switches keeps the look it opened with until it closes: a style
// and a palette of that theme of its own, given back when it hides.
void HoldOpenMenus(TDeverirTheme theme)
{
  for (QWidget* widget : QApplication::allWidgets()) {
    auto menu = qobject_cast<QMenu*>(widget);
    if (!menu || !menu->isVisible() || menu->testAttribute(Qt::WA_SetStyle))
      continue;
    menu->setProperty(HeldMenuProperty, true);
    menu->setPalette(PinnedPalette(menu->palette()));
    auto held = new TDeverirStyle(theme);
    held->setParent(menu);
    menu->setStyle(held);
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] { ReleaseMenu(menu); }, Qt::SingleShotConnection);
  }
}

void ApplyStyle(TDeverirTheme theme, bool notifyForms)
{
  if (const auto current = qobject_cast<const TDeverirStyle*>(QApplication::style());
      notifyForms && current && current->Theme() != theme)
    HoldOpenMenus(current->Theme());
  const QPalette before = QApplication::palette();
  // The palette first: the new style sets widgets up (polish, StyleChange) with colours that may
  // stand for a colour of the application palette, and those must be the new theme's.
  QApplication::setPalette(ThemePalette(theme));
  QApplication::setStyle(new TDeverirStyle(theme));
  QApplication::setPalette(ThemePalette(theme));
  const QPalette after = QApplication::palette();
  for (QWidget* widget : QApplication::allWidgets())
    if (!widget->property(HeldMenuProperty).toBool())
      RefreshPalette(widget, before, after);
  if (notifyForms)
    for (QWidget* window : QApplication::topLevelWidgets())
      window->update();
  emit TThemeNotifier::Instance().ThemeChanged(theme);
}

} // namespace

void ApplyDarkStyle(bool notifyForms) { ApplyStyle(themeDark, notifyForms); }

void ApplyLightStyle(bool notifyForms) { ApplyStyle(themeWindows, notifyForms); }

QPixmap TDeverirStyle::generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const
{
  if (mode != QIcon::Disabled || FTheme != themeDark)
    return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
  QPixmap faded(pixmap.size());
  faded.setDevicePixelRatio(pixmap.devicePixelRatio());
  faded.fill(Qt::transparent);
  QPainter painter(&faded);
  painter.setOpacity(0.35);
  painter.drawPixmap(QPoint(0, 0), pixmap);
  return faded;
}

/*
 * Lets the user pick a colour, and optionally an opacity, from recent colours, palettes, the
 * custom colour dialog or the clipboard. PrepareShow must run before the form is shown: it creates
 * the swatches and FColorPreview, which the handlers use without a check. The choice lives in
 * FColor, FOpacity and FSelectingTransparent; each handler changes these first and then brings the
 * swatch marks, the opacity controls and the preview into line through SyncOpacity or
 * UpdatePreviewColor. Swatches only paint themselves and report clicks. Accepting writes the
 * choice to the registry as the newest recent colour.
 */
#include "widgets/ColorPicker.h"

#include "core/CustomColorDialog.h"
#include "core/DeverirOptions.h"
#include "core/DeverirTheme.h"
#include "core/Localization.h"
#include "core/MessageBoxes.h"
#include "platform/DeverirRegistry.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"
#include "theme/ThemedButton.h"
#include "widgets/ColorTexts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

namespace {

const QString ColorPickerKey = ProductKey + QStringLiteral("\\ColorPicker");
constexpr int RecentColorCount = 10;
constexpr TColor SelectionMarkColor = RGB(33, 190, 250);

// Color0 holds the newest colour and Color9 the oldest.
QString RecentValueName(int n) { return QStringLiteral("Color%1").arg(n); }

// The upper-left half of the area black and the lower-right white, so that a partly
// transparent colour drawn over it shows its opacity.
void PaintOpacityGround(QPainter& painter, const QRectF& area)
{
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  painter.drawPolygon(QPolygonF{area.topLeft(), area.topRight(), area.bottomLeft()});
  painter.setBrush(Qt::white);
  painter.drawPolygon(QPolygonF{area.topRight(), area.bottomRight(), area.bottomLeft()});
  painter.restore();
}

QColor BlendedColor(TColor color, int opacity)
{
  QColor blended = ColorRefToQColor(color);
  blended.setAlpha(OpacityToAlpha(opacity));
  return blended;
}

TColor ParentColor(const QWidget* widget)
{
  const QWidget* parent = widget->parentWidget();
  // A widget without a parent falls back to its own window colour.
  return QColorToColorRef((parent ? parent : widget)->palette().color(QPalette::Window));
}

} // namespace

QString ColorHintText(TColor color, bool includeOpacity, int opacity)
{
  // The second line of the hint lists the channels in decimal, such as "255, 0, 0", followed by ",
  // 50%" when opacity is included.
  QString text = QLatin1Char('#') + ColorToCopyText(color, includeOpacity, opacity) + QStringLiteral("\r\n") +
                 QStringLiteral("%1, %2, %3").arg(GetRValue(color)).arg(GetGValue(color)).arg(GetBValue(color));
  if (includeOpacity)
    text += QStringLiteral(", %1%").arg(opacity);
  return text;
}

TColor MouseOverColor(TColor color)
{
  double hue = 0, saturation = 0, lightness = 0;
  RgbToHsl(color, hue, saturation, lightness);
  const int luminance = int(std::lround(lightness * 240));
  // Darker colours are raised more, by 20 to 35 steps of 240. Black gets (240 - 0) / 4 = 60, cut
  // to 35; a lightness of 120 gets 30 and ends at 150; white gets 20, but the cap at 240 leaves it
  // white.
  const int raised = std::clamp((240 - luminance) / 4, 20, 35);
  return HslToRgb(hue, saturation, std::min(240, luminance + raised) / 240.0);
}

// ---- Swatch

TColorPanel::TColorPanel(QWidget* parent) : TPanel(parent)
{
  setFrameShape(QFrame::NoFrame);
  setMouseTracking(true);
}

void TColorPanel::setDisplayColor(TColor AColor)
{
  FDisplayColor = AColor;
  // Worked out once here, so that hovering needs just a repaint.
  FDisplayMouseOverColor = MouseOverColor(AColor);
}

TColor TColorPanel::GetMarkColor() const
{
  if (IsSelected)
    return SelectionMarkColor;
  const TColor shown = ColorToRGB(FDisplayColor);
  // Moves each channel 20 away from the colour so that the ring stays visible on it. In the dark
  // theme 100 becomes 120, and anything that would reach 255 becomes 250. In the light theme 200
  // becomes 180; below 20 the difference is turned round, so 0 becomes 20, and 20 itself, which
  // would give 0, becomes 5.
  auto channel = [](int value) {
    if (IsDarkTheme()) {
      const int lighter = std::min(255, value + 20);
      return lighter == 255 ? 250 : lighter;
    }
    const int darker = value >= 20 ? value - 20 : 20 - value;
    return darker == 0 ? 5 : darker;
  };
  return RGB(channel(GetRValue(shown)), channel(GetGValue(shown)), channel(GetBValue(shown)));
}

void TColorPanel::UpdateHint() { setToolTip(ColorHintText(FDisplayColor, IncludeOpacity, Opacity)); }

void TColorPanel::DoMouseEnter()
{
  FIsMouseEnter = true;
  update();
}

void TColorPanel::DoMouseLeave()
{
  FIsMouseEnter = false;
  update();
}

void TColorPanel::enterEvent(QEnterEvent*) { DoMouseEnter(); }

void TColorPanel::leaveEvent(QEvent*) { DoMouseLeave(); }

void TColorPanel::mouseReleaseEvent(QMouseEvent* event)
{
  // A release outside the swatch is no click, so dragging off it before letting go cancels the
  // choice.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit Clicked(this);
}

void TColorPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
  // The first click of the pair has already chosen the swatch through Clicked, so the form only
  // has to accept.
  if (event->button() == Qt::LeftButton)
    emit DoubleClicked(this);
}

void TColorPanel::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  const QColor mark = ColorRefToQColor(GetMarkColor());
  if (IsSelected) {
    // Fills the whole swatch; the colour painted over it later leaves a two pixel frame of the
    // mark.
    painter.fillRect(rect(), mark);
  } else {
    // The outer ring bounds the swatch on the form as a check box's frame does (a pale colour
    // would fade into a light form); the inner ring stands off the colour.
    painter.fillRect(rect(), ColorRefToQColor(ThemeColor(TThemeColor::CheckBorder)));
    painter.fillRect(rect().adjusted(1, 1, -1, -1), mark);
  }
  const QRect area = rect().adjusted(2, 2, -2, -2);
  const TColor shown = FIsMouseEnter ? FDisplayMouseOverColor : FDisplayColor;
  // The transparent swatch is painted solid with a red diagonal, since its opacity of 0 would show
  // nothing but the ground.
  if (Opacity == 100 || IsTransparent || !IncludeOpacity) {
    painter.fillRect(area, ColorRefToQColor(shown));
    if (IsTransparent) {
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(Qt::red, 1));
      // QRect's bottom() and right() lie one pixel inside the edge, hence the + 1 to reach the
      // corners.
      painter.drawLine(QPointF(area.left(), area.bottom() + 1), QPointF(area.right() + 1, area.top()));
      painter.setRenderHint(QPainter::Antialiasing, false);
    }
  } else {
    PaintOpacityGround(painter, QRectF(area));
    painter.fillRect(area, BlendedColor(shown, Opacity));
  }
  if (IsSelected) {
    painter.setPen(ColorRefToQColor(ParentColor(this)));
    painter.setBrush(Qt::NoBrush);
    // An outline drawn with a one pixel pen extends one pixel past the rectangle's width and
    // height, so both are reduced to keep it inside the area. In the parent's colour it reads as a
    // gap between mark and colour.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
  }
}

// ---- Preview

TColorPreviewPanel::TColorPreviewPanel(QWidget* parent) : TPanel(parent) { setFrameShape(QFrame::NoFrame); }

void TColorPreviewPanel::UpdateHint() { setToolTip(ColorHintText(DisplayColor, IncludeOpacity, Opacity)); }

void TColorPreviewPanel::mouseReleaseEvent(QMouseEvent* event)
{
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit Clicked();
}

void TColorPreviewPanel::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.fillRect(rect(), ColorRefToQColor(BorderColor));
  const QRectF area = QRectF(rect().adjusted(2, 2, -2, -2));
  PaintOpacityGround(painter, area);
  painter.fillRect(area, BlendedColor(DisplayColor, Opacity));
}

// ---- Dialog

TColorPickerForm::TColorPickerForm(QWidget* owner) : TBaseForm(owner)
{
  setWindowTitle(Translate(QStringLiteral("Color")));
  setFixedSize(GetScaledValue(280), GetScaledValue(450));
  auto s = [this](int value) { return GetScaledValue(value); };

  plBottom = new TPanel(this);
  // The panels are stacked from the bottom up at the form's largest size: unscaled, the bottom
  // panel starts at 409, the separator at 408 and the opacity row at 342, which leaves 342 for the
  // main panel. FitToPalettes later takes out the unused room.
  plBottom->setGeometry(0, height() - s(41), width(), s(41));
  btOK = new TButton(rsOK, plBottom);
  btOK->setGeometry(width() - s(172), s(8), s(75), s(25));
  btOK->setDefault(true);
  btCancel = new TButton(rsCancel, plBottom);
  btCancel->setGeometry(width() - s(91), s(8), s(75), s(25));
  plSeparator1 = new TPanel(this);
  plSeparator1->setGeometry(0, plBottom->y() - 1, width(), 1);
  plOpacity = new TPanel(this);
  plOpacity->setGeometry(0, plSeparator1->y() - s(66), width(), s(66));
  laOpacity = new TLabel(Translate(QStringLiteral("Opacity")), plOpacity);
  laOpacity->move(s(63), s(8));
  tbOpacity = new TTrackBar(plOpacity);
  tbOpacity->setOrientation(Qt::Horizontal);
  tbOpacity->setRange(0, 100);
  tbOpacity->setGeometry(s(58), s(30), s(138), s(24));
  seOpacity = new TSpinEdit(plOpacity);
  seOpacity->setRange(0, 100);
  seOpacity->setGeometry(s(200), s(24), s(49), s(22));
  // Enter and Escape in the number box are handled by eventFilter.
  seOpacity->installEventFilter(this);
  laOpacityUnit = new TLabel(QStringLiteral("%"), plOpacity);
  laOpacityUnit->move(s(252), s(28));
  plMain = new TPanel(this);
  plMain->setGeometry(0, 0, width(), plOpacity->y());
  laRecents = new TLabel(Translate(QStringLiteral("Recents")), plMain);
  laRecents->move(s(16), s(12));
  laPalettes = new TLabel(Translate(QStringLiteral("Palettes")), plMain);
  laPalettes->move(s(16), s(58));
  btMoreColors = new TButton(Translate(QStringLiteral("More Colors")) + QStringLiteral("..."), plMain);
  btMoreColors->setGeometry(s(149), s(308), s(115), s(25));
  FEdge = new QFrame(this);
  FEdge->setFrameStyle(QFrame::Box | QFrame::Plain);
  // The edge frame lies over the whole form and would otherwise catch every click.
  FEdge->setAttribute(Qt::WA_TransparentForMouseEvents);
  MarkWindowEdge(FEdge, TThemeColor::ColorPickerBorder);

  acCopy = new QAction(rsCopy, this);
  acCopy->setShortcut(QKeySequence::Copy);
  acPaste = new QAction(Translate(QStringLiteral("Paste")), this);
  acPaste->setShortcut(QKeySequence::Paste);
  // Added to the form so that the shortcuts work in it; PrepareShow adds the same actions to the
  // preview's context menu.
  addAction(acCopy);
  addAction(acPaste);
  connect(acCopy, &QAction::triggered, this, &TColorPickerForm::acCopyExecute);
  connect(acPaste, &QAction::triggered, this, &TColorPickerForm::acPasteExecute);
  connect(btOK, &QPushButton::clicked, this, &TColorPickerForm::btOKClick);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btMoreColors, &QPushButton::clicked, this, &TColorPickerForm::btMoreColorsClick);
  connect(tbOpacity, &QSlider::valueChanged, this, [this](int value) {
    FOpacity = value;
    // Passing the sender keeps SyncOpacity from writing back into the control the user is moving.
    SyncOpacity(tbOpacity);
  });
  connect(seOpacity, &QSpinBox::valueChanged, this, [this](int value) {
    FOpacity = std::clamp(value, 0, 100);
    SyncOpacity(seOpacity);
  });
}

TColorPanel* TColorPickerForm::NewSwatch()
{
  auto* swatch = new TColorPanel(plMain);
  swatch->resize(GetScaledValue(25), GetScaledValue(20));
  // Taken from the form at creation, so FIncludeOpacity must be set before any swatch is made.
  swatch->IncludeOpacity = FIncludeOpacity;
  connect(swatch, &TColorPanel::Clicked, this, &TColorPickerForm::SwatchClick);
  connect(swatch, &TColorPanel::DoubleClicked, this, &TColorPickerForm::btOKClick);
  return swatch;
}

void TColorPickerForm::PrepareShow(TColor AColor, bool AIncludeOpacity, int AOpacity)
{
  // The order matters: the swatches need FIncludeOpacity, FitToPalettes measures the laid out
  // rows, and the preview is placed beside a button that FitToPalettes may have moved. It is meant
  // for one call per form, as a second would append another set of swatches.
  FColor = AColor;
  FIncludeOpacity = AIncludeOpacity;
  FOpacity = AOpacity;
  ReadRecentColors();
  BuildPaletteRows();
  LayoutSwatches();
  FitToPalettes();

  FColorPreview = new TColorPreviewPanel(FIncludeOpacity ? static_cast<QWidget*>(plOpacity) : plMain);
  FColorPreview->resize(GetScaledValue(30), GetScaledValue(30));
  // Without the opacity row the preview is centred on the "More Colors" button: 30 high against
  // 25, it starts 2 above it.
  if (FIncludeOpacity)
    FColorPreview->move(laPalettes->x(), laOpacity->y() + GetScaledValue(2));
  else
    FColorPreview->move(laPalettes->x(), btMoreColors->y() - (FColorPreview->height() - btMoreColors->height()) / 2);
  FColorPreview->DisplayColor = FColor;
  FColorPreview->Opacity = FOpacity;
  FColorPreview->IncludeOpacity = FIncludeOpacity;
  FColorPreview->UpdateHint();
  FColorPreview->setContextMenuPolicy(Qt::ActionsContextMenu);
  FColorPreview->addAction(acCopy);
  FColorPreview->addAction(acPaste);
  connect(FColorPreview, &TColorPreviewPanel::Clicked, this, &TColorPickerForm::btMoreColorsClick);

  // White at opacity 0 stands for the transparent swatch; this must be known before
  // SelectMatchingSwatch compares it.
  FSelectingTransparent = FColor == 0xFFFFFF && FOpacity == 0;
  SelectMatchingSwatch();
  {
    // With the signals blocked, the handlers do not write the values back into FOpacity.
    const QSignalBlocker trackBlocker(tbOpacity);
    const QSignalBlocker spinBlocker(seOpacity);
    tbOpacity->setValue(FOpacity);
    seOpacity->setValue(FOpacity);
  }
  if (FSelectingTransparent)
    SetOpacityControlsEnabled(false);
}

// "More Colors..." stands a row's gap below the last palette row, never lower than where the
// longest list of palettes puts it, and the dialog loses the room that neither the palettes nor a
// hidden opacity row use, so no empty band shows between the swatches and the button.
void TColorPickerForm::FitToPalettes()
{
  const int gap = GetScaledValue(12);
  const QWidget* last = FColors.isEmpty() ? static_cast<QWidget*>(laPalettes) : FColors.last().first();
  // Unscaled, two palette rows end at 121, so the button moves from 308 to 121 + 12 = 133 and the
  // band to remove is 175.
  const int top = std::min(btMoreColors->y(), last->geometry().bottom() + 1 + gap);
  const int band = btMoreColors->y() - top;
  btMoreColors->move(btMoreColors->x(), top);
  // A hidden opacity row gives up its height except for one gap, unscaled 66 - 12 = 54, which
  // stays as space below the button.
  const int opacityRoom = FIncludeOpacity ? 0 : plOpacity->height() - gap;
  plOpacity->setVisible(FIncludeOpacity);
  const int shrink = band + opacityRoom;
  setFixedSize(width(), height() - shrink);
  plBottom->move(0, plBottom->y() - shrink);
  plSeparator1->move(0, plSeparator1->y() - shrink);
  // Moves by the band alone; when the row is shown, shrink equals band, so it still touches the
  // separator.
  plOpacity->move(0, plOpacity->y() - band);
  // The main panel fills the room above the opacity row, or above the separator without it, so
  // that no strip of the form's own background shows between them.
  plMain->resize(width(), FIncludeOpacity ? plOpacity->y() : plSeparator1->y());
}

void TColorPickerForm::ReadRecentColors()
{
  TDeverirRegistry registry;
  const bool opened = registry.KeyExists(QLatin1Char('\\') + ColorPickerKey) &&
                      registry.OpenKeyReadOnly(QLatin1Char('\\') + ColorPickerKey);
  // All the swatches are made even when the key could not be opened, because WriteRecentColors
  // indexes the full set.
  for (int n = 0; n < RecentColorCount; ++n) {
    TColorPanel* swatch = NewSwatch();
    FRecentColors.append(swatch);
    // A missing or unreadable value shows as white.
    TRecentColor recent;
    if (opened)
      recent =
        ReadRecentColorText(registry.ReadString(RecentValueName(n)).value_or(QString())).value_or(TRecentColor());
    swatch->setDisplayColor(recent.Color);
    swatch->Opacity = recent.Opacity;
  }
}

void TColorPickerForm::BuildPaletteRows()
{
  if (!OnGetColorSeriesTemplateCount)
    return;
  const unsigned count = OnGetColorSeriesTemplateCount();
  for (unsigned i = 0; i < count && OnGetColorSeriesValues; ++i) {
    const QList<TColor> colors = OnGetColorSeriesValues(this, i);
    // A series without colours takes no row, so the rows in FColors need not match the series
    // numbers.
    if (colors.isEmpty())
      continue;
    QList<TColorPanel*> row;
    // The transparent swatch leads the first series and is offered only where opacity can be
    // chosen. If that series is empty, there is none.
    if (i == 0 && FIncludeOpacity) {
      TColorPanel* transparent = NewSwatch();
      transparent->setDisplayColor(0xFFFFFF);
      transparent->IsTransparent = true;
      transparent->IncludeOpacity = true;
      transparent->Opacity = 0;
      row.append(transparent);
    }
    for (TColor color : colors) {
      TColorPanel* swatch = NewSwatch();
      swatch->setDisplayColor(color);
      row.append(swatch);
    }
    FColors.append(row);
  }
}

void TColorPickerForm::LayoutSwatches()
{
  // Unscaled, the swatches stand side by side 25 apart, the fourth recent one at 15 + 3 * 25 = 90.
  // Palette rows start at 76 and follow every 25, which leaves 5 between swatches 20 high.
  for (qsizetype n = 0; n < FRecentColors.size(); ++n)
    FRecentColors[n]->move(GetScaledValue(15) + int(n) * FRecentColors[n]->width(), GetScaledValue(29));
  for (qsizetype r = 0; r < FColors.size(); ++r)
    for (qsizetype k = 0; k < FColors[r].size(); ++k)
      FColors[r][k]->move(GetScaledValue(15) + int(k) * FColors[r][k]->width(), GetScaledValue(76 + int(r) * 25));
}

void TColorPickerForm::SelectMatchingSwatch()
{
  // Palettes are searched before the recent colours, and the first match ends the search, so one
  // swatch at most is marked. A palette swatch matches by colour whatever the opacity, but white
  // matches the transparent swatch only while that is the choice. A recent swatch must match in
  // opacity too.
  for (const QList<TColorPanel*>& row : std::as_const(FColors))
    for (TColorPanel* swatch : row)
      if (swatch->DisplayColor() == FColor && swatch->IsTransparent == FSelectingTransparent) {
        swatch->IsSelected = true;
        swatch->update();
        return;
      }
  for (TColorPanel* swatch : std::as_const(FRecentColors))
    if (swatch->DisplayColor() == FColor && swatch->Opacity == FOpacity) {
      swatch->IsSelected = true;
      swatch->update();
      return;
    }
}

void TColorPickerForm::ClearSwatchSelection()
{
  auto clear = [](TColorPanel* swatch) {
    if (swatch->IsSelected) {
      swatch->IsSelected = false;
      swatch->update();
    }
  };
  for (const QList<TColorPanel*>& row : std::as_const(FColors))
    std::for_each(row.begin(), row.end(), clear);
  std::for_each(FRecentColors.begin(), FRecentColors.end(), clear);
}

void TColorPickerForm::SwatchClick(TColorPanel* swatch)
{
  if (!swatch)
    return;
  // The old mark goes first, so that two swatches are never marked at once.
  ClearSwatchSelection();
  FColor = swatch->DisplayColor();
  const bool fromRecents = FIncludeOpacity && FRecentColors.contains(swatch);
  // A recent colour brings its own opacity along; a palette colour keeps the one already set.
  if (fromRecents)
    FOpacity = swatch->Opacity;
  FSelectingTransparent = swatch->IsTransparent;
  swatch->IsSelected = true;
  // Also repaints the swatch, which shows the new mark.
  swatch->DoMouseEnter();
  FColorPreview->DisplayColor = FColor;
  if (FSelectingTransparent) {
    // Transparent means opacity 0, and the controls are locked so that it stays there until
    // another colour is chosen.
    FOpacity = 0;
    SyncOpacity(nullptr);
    SetOpacityControlsEnabled(false);
    return;
  }
  // A recent colour may have opacity 0 and keeps it; UpdatePreviewColor would raise it to 100.
  if (fromRecents)
    SyncOpacity(nullptr);
  else
    UpdatePreviewColor();
  SetOpacityControlsEnabled(true);
}

void TColorPickerForm::UpdatePreviewColor()
{
  FColorPreview->DisplayColor = FColor;
  // A colour picked at opacity 0, for example right after the transparent swatch, would be
  // invisible, so it becomes fully opaque.
  if (FOpacity == 0) {
    FOpacity = 100;
    SyncOpacity(nullptr);
  }
  FColorPreview->UpdateHint();
  FColorPreview->update();
}

void TColorPickerForm::SyncOpacity(QObject* sender)
{
  // The control that sent the change already has the value; the other is set with its signals
  // blocked, or the two would call each other. With nullptr both are set. FOpacity must hold the
  // new value before the call.
  if (sender != tbOpacity) {
    const QSignalBlocker blocker(tbOpacity);
    tbOpacity->setValue(FOpacity);
  }
  if (sender != seOpacity) {
    const QSignalBlocker blocker(seOpacity);
    seOpacity->setValue(FOpacity);
  }
  FColorPreview->Opacity = FOpacity;
  FColorPreview->update();
  FColorPreview->UpdateHint();
}

void TColorPickerForm::SetOpacityControlsEnabled(bool enabled)
{
  tbOpacity->setEnabled(enabled);
  seOpacity->setEnabled(enabled);
}

void TColorPickerForm::acCopyExecute()
{
  QGuiApplication::clipboard()->setText(ColorToCopyText(FColor, FIncludeOpacity, FOpacity));
}

void TColorPickerForm::acPasteExecute()
{
  const QString text = QGuiApplication::clipboard()->text();
  // The decimal sign comes from the user's locale, so fractions are read as the user writes them.
  const TPastedColor pasted = ParseColorText(text, QLocale().decimalPoint().at(0));
  if (pasted.Kind == TPastedColor::OutOfRange) {
    ShowErrorBox(ColorOutOfRangeMessage(text));
    return;
  }
  // Text that is no colour is ignored without a message; only a colour out of range is reported.
  if (pasted.Kind != TPastedColor::Applied)
    return;
  FColor = pasted.Color;
  if (FIncludeOpacity)
    FOpacity = pasted.Opacity;
  // A pasted white at opacity 0 is treated as an ordinary colour: the transparent swatch is not
  // marked and the opacity controls stay usable.
  FSelectingTransparent = false;
  FColorPreview->DisplayColor = FColor;
  SyncOpacity(nullptr);
  ClearSwatchSelection();
  SelectMatchingSwatch();
  SetOpacityControlsEnabled(true);
}

void TColorPickerForm::btMoreColorsClick()
{
  TColor chosen = FColor;
  // Cancelling the custom dialog leaves colour, marks and opacity as they were. A click on the
  // preview comes here too.
  if (!ChooseCustomColorPlaced(this, FColor, chosen))
    return;
  FSelectingTransparent = false;
  FColor = chosen;
  ClearSwatchSelection();
  SelectMatchingSwatch();
  UpdatePreviewColor();
  SetOpacityControlsEnabled(true);
}

void TColorPickerForm::btOKClick()
{
  setResult(QDialog::Accepted);
  // The OK button, a double click on a swatch and Enter in the opacity box all end here, so each
  // of them records the colour.
  WriteRecentColors();
  accept();
}

void TColorPickerForm::WriteRecentColors()
{
  // Without an opacity choice the colour is stored as opaque, so it equals a recent one only at
  // 100.
  const int wantedOpacity = FIncludeOpacity ? FOpacity : 100;
  int k = -1;
  for (qsizetype n = 0; n < FRecentColors.size() && k < 0; ++n)
    if (FRecentColors[n]->DisplayColor() == FColor && FRecentColors[n]->Opacity == wantedOpacity)
      k = int(n);
  TDeverirRegistry registry;
  // If the key cannot be opened the recent colours are not saved, but the dialog is accepted all
  // the same.
  if (!registry.OpenKey(QLatin1Char('\\') + ColorPickerKey, true))
    return;
  // The choice becomes the newest; the ones before it move down, an equal one is not repeated.
  QStringList values;
  values.append(RecentColorText(FColor, FIncludeOpacity ? OpacityToAlpha(FOpacity) : 0xFF));
  for (int n = 1; n < RecentColorCount; ++n) {
    // Up to the place k of an equal colour the entries move down by one; behind it they stay. With
    // k = 3 the new order is the choice, then the old 0, 1, 2, 4 to 9. With no equal one, all move
    // down and the old 9 drops out.
    const TColorPanel* swatch = FRecentColors[(k < 0 || k >= n) ? n - 1 : n];
    values.append(RecentColorText(swatch->DisplayColor(), OpacityToAlpha(swatch->Opacity)));
  }
  const TDeverirRegistryUpdate update;
  for (int n = 0; n < RecentColorCount; ++n)
    registry.WriteString(RecentValueName(n), values[n]);
}

int TColorPickerForm::ObtainRecentColorTop() const
{
  // The difference covers the title bar and the borders. Before PrepareShow there are no swatches,
  // and the position LayoutSwatches gives them is used.
  const int frame = frameGeometry().height() - geometry().height();
  return frame + (FRecentColors.isEmpty() ? GetScaledValue(29) : FRecentColors.first()->y());
}

bool TColorPickerForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == seOpacity && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Takes over a number still being typed, so that FOpacity is current before btOKClick stores
      // it.
      seOpacity->interpretText();
      btOKClick();
      return true;
    }
    if (key == Qt::Key_Escape) {
      reject();
      return true;
    }
  }
  return TBaseForm::eventFilter(watched, event);
}

void TColorPickerForm::showEvent(QShowEvent* event)
{
  TBaseForm::showEvent(event);
  // Done on showing because FitToPalettes changes the form's size after construction; raising puts
  // the edge above the panels.
  FEdge->setGeometry(rect());
  FEdge->raise();
  if (btOK->isEnabled())
    btOK->setFocus();
}

void TColorPickerForm::ApplyTheme()
{
  TBaseForm::ApplyTheme();
  // The three panels and the separator cover the whole form, so its face colour has to be set on
  // them.
  const TColor face = ThemeColor(TThemeColor::ColorPickerFace);
  for (QWidget* panel :
       {static_cast<QWidget*>(plMain), static_cast<QWidget*>(plOpacity), static_cast<QWidget*>(plBottom)})
    SetPanelColor(panel, face);
  SetPanelColor(plSeparator1, ThemeColor(TThemeColor::Line));
}

/*
 * Fills a panel with a button for each chart type the host offers and keeps track of the current
 * one. Clicks come back through ItemClickCallback to Choose, which emits Chosen when the type
 * differs from the current one; Fill and ShowType set the current type without emitting it.
 */
#include "chart/ChartsChartTypeStrip.h"

#include "chart/ChartTypeStripImages.h"
#include "chart/CollectionPanel.h"
#include "model/ChartTypeNames.h"
#include "core/DeverirTheme.h"

#include "ChartKinds.h"

#include <QIcon>
#include <QLayout>
#include <QPixmap>
#include <QToolButton>

TChartsChartTypeStrip::TChartsChartTypeStrip(TChartsChartTypeStripHost& host, QWidget* place, QObject* parent)
    : QObject(parent), FHost(host), FPlace(place)
{
  FPanel = new TCollectionPanel(place);
  // The place must already have a layout.
  place->layout()->addWidget(FPanel);
  FPanel->ItemClickCallback = [this](int value) { Choose(value); };
  FPanel->ItemLength = 42;
  FPanel->ItemMargin = 2;
  FPanel->FirstItemMargin = 8;
}

QImage TChartsChartTypeStrip::Image(int chartType, bool dark) const
{
  return ChartTypeStripImage(chartType, dark, FPanel->IconLength(), FPanel->devicePixelRatioF());
}

void TChartsChartTypeStrip::Fill(int chartType)
{
  FPanel->RemoveAllItems();
  FPanel->resize(FPlace->size());
  // The host may have no list to give; the strip then stays empty. Values that are not chart kinds
  // are left out.
  if (const auto types = FHost.StripChartTypes())
    for (const int type : *types)
      if (IsChartKind(type))
        FPanel->AddItem(type, Image(type, IsDarkTheme()), false, ObtainChartTypeDisplayName(type));
  FPanel->UpdatePosition();
  if (IsDarkTheme())
    FPanel->ApplyTheme();
  FCurrent = chartType;
  FPanel->AutoScrollSelectionAtCenter = true;
  FPanel->SetDown(FCurrent);
}

void TChartsChartTypeStrip::ShowType(int chartType)
{
  FCurrent = chartType;
  FPanel->SetDown(chartType);
}

void TChartsChartTypeStrip::Choose(int chartType)
{
  if (chartType == FCurrent) {
    // The click released the pressed button: press it again, nothing changes.
    FPanel->SetDown(chartType);
    return;
  }
  // Set before the signal, so that a slot calling back into the strip finds the new type current.
  FCurrent = chartType;
  emit Chosen(chartType);
}

void TChartsChartTypeStrip::SetupControls()
{
  FPanel->resize(FPlace->size());
  FPanel->SetupControls();
}

void TChartsChartTypeStrip::ApplyTheme()
{
  FPanel->ApplyTheme();
  const bool dark = IsDarkTheme();
  // Images depend on the theme and are made anew; a button with no image for it keeps its old
  // icon.
  for (int i = 0; i < FPanel->Count(); ++i)
    if (const QImage image = Image(FPanel->Value(i), dark); !image.isNull())
      FPanel->Item(i)->setIcon(QIcon(QPixmap::fromImage(image)));
}

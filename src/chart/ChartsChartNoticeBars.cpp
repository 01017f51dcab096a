/*
 * Keeps three bars, for errors, compatibility and missing data, in the layout of the bottom panel,
 * hidden until asked for. Showing or hiding one goes through a single helper that also moves it
 * right below the chart, so the bar updated last stands first. Dismissing a compatibility or
 * no-data bar hides it where it is.
 */
#include "chart/ChartsChartNoticeBars.h"

#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "theme/NotificationBar.h"
#include "widgets/UIResponseErrorBar.h"

#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

// The bottom widget must already have its layout, a QVBoxLayout, since ShowBelowChart casts to
// that type unchecked.
TChartsChartNoticeBars::TChartsChartNoticeBars(QWidget* bottom, QWidget* chart, std::function<TDeverirHandle()> service)
    : QObject(bottom), FBottom(bottom), FChart(chart)
{
  // Bottom-aligned, from the top: error, compatibility, no data.
  FError = new TUIResponseErrorBar(bottom, std::move(service));
  FCompatiblePanel = NewNamedPanel(bottom, u"plNotificationBarCompatible"_s);
  FNoDataPanel = NewNamedPanel(bottom, u"plNotificationBarNoData"_s);
  for (QWidget* bar : {static_cast<QWidget*>(FError), FCompatiblePanel, FNoDataPanel}) {
    bottom->layout()->addWidget(bar);
    bar->hide();
  }
  // Dismissal hides the outer panel, the same widget ShowBelowChart toggles, so a later show
  // brings the bar back.
  FNoData = CreateDismissibleNotificationBar(FNoDataPanel, [this] { FNoDataPanel->hide(); });
  FNoData->SetStyle(nbsInfo);
  FCompatible = CreateDismissibleNotificationBar(FCompatiblePanel, [this] { FCompatiblePanel->hide(); });
  FCompatible->SetStyle(nbsInfo);
  NewColumnLayout(FNoDataPanel)->addWidget(FNoData);
  NewColumnLayout(FCompatiblePanel)->addWidget(FCompatible);
}

void TChartsChartNoticeBars::SetLocalization()
{
  FNoData->SetMessage(Translate(u"There is no data for this chart."_s));
}

void TChartsChartNoticeBars::ApplyTheme(bool dark)
{
  for (TNotificationBar* bar : {FNoData, FCompatible, FError->Bar()})
    bar->ApplyTheme(dark);
}

void TChartsChartNoticeBars::SetCompatibleMessage(const QString& message) { FCompatible->SetMessage(message); }

void TChartsChartNoticeBars::ShowNoData(bool show) { ShowBelowChart(FNoDataPanel, show); }

void TChartsChartNoticeBars::ShowIncompatible(bool show) { ShowBelowChart(FCompatiblePanel, show); }

void TChartsChartNoticeBars::UpdateError(const QString& message, const QString& url, const QString& urlCaption,
                                         const QList<TErrorBarAction>& actions)
{
  FError->UpdateError(message, url, urlCaption, actions);
  ShowBelowChart(FError, !message.isEmpty());
  // An error replaces the no-data bar; clearing the error doesn't bring that bar back, so
  // ShowNoData must be called again.
  if (!message.isEmpty())
    FNoDataPanel->hide();
}

void TChartsChartNoticeBars::CloseError() { FError->CloseError(); }

TNotificationBar* TChartsChartNoticeBars::ErrorBar() const { return FError->Bar(); }

QWidget* TChartsChartNoticeBars::ErrorBarPanel() const { return FError; }

// A bar shown below the chart takes the first place below it.
void TChartsChartNoticeBars::ShowBelowChart(QWidget* panel, bool show)
{
  auto* layout = static_cast<QVBoxLayout*>(FBottom->layout());
  // Taken out before the chart's index is read, so the index is right for the insertion: from
  // chart, error, compatibility, no data, showing the last gives chart, no data, error,
  // compatibility.
  layout->removeWidget(panel);
  layout->insertWidget(layout->indexOf(FChart) + 1, panel);
  panel->setVisible(show);
}

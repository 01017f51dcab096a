// The new chart and new dashboard dialogs over the sample workspace: the proposed name, the data
// source list behind its empty entry, an add the core library refuses (the dialog stays with the
// name selected and the reason shown), one it takes (the dialog closes, the design opens), and an
// answer that comes after Cancel.
#include "workspace/ChartsNewObjectForms.h"

#include "model/GroupObjectLists.h"
#include "workspace/ChartsDesignTabForm.h"

#include "../chart/ChartTabFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(NewChartDataSourceEntries, MarkPendingChangesWithoutCuttingTheName)
{
  const struct {
    const char* Name;
    bool Pending;
    const char* Shown;
  } cases[] = {
    {"Orders", false, "Orders"},
    {"Orders (EU)", false, "Orders (EU)"},
    {"Orders (EU)", true, "Orders (EU, Pending)"},
    {"Orders", true, "Orders (Pending)"},
    {"", true, " (Pending)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DataSourceEntryText(QString::fromUtf8(c.Name), c.Pending), QString::fromUtf8(c.Shown)) << c.Name;
}

class NewObjectForms : public TChartTabFixture {
protected:
  void SetUp() override { SetUpOnSample(); }
  static QStringList Entries(const QComboBox& box)
  {
    QStringList entries;
    for (int i = 0; i < box.count(); ++i)
      entries << box.itemText(i);
    return entries;
  }
  // Whether a design tab of the object is open in the window.
  bool HasTab(TDeverirHandle object) const
  {
    for (int index = 1; index < FWindow->Tabs()->Count(); ++index)
      if (auto* tab = qobject_cast<TChartsDesignTabForm*>(FWindow->Tabs()->Model().TabObject(index)))
        if (tab->ObjectHandle() == object)
          return true;
    return false;
  }
};

TEST_F(NewObjectForms, TheChartDialogListsTheDataSourcesBehindTheEmptyEntryAndSelectsTheGivenOne)
{
  TChartsNewChartForm dialog(FWindow);
  const TDeverirHandle orders = DataSourceNamed(u"Orders"_s);
  ASSERT_TRUE(orders);
  dialog.PrepareShow(Service(), orders);
  EXPECT_EQ(dialog.NameEdit()->text(), CCDeverir->chartsWorkspaceFormObtainNewChartName(Service()));
  EXPECT_FALSE(dialog.NameEdit()->text().isEmpty());
  // The entries are the data sources' display names, sorted behind the empty entry.
  QStringList names;
  for (const char* name : {"Orders", "Orders with Customers", "Product Sales", "Sales Lines"})
    names << FetchDisplayNameOfHandle(DataSourceNamed(QString::fromUtf8(name)));
  EXPECT_TRUE(names.first().startsWith(u"Orders"_s)) << names.first().toStdString();
  EXPECT_EQ(Entries(*dialog.DataSourceBox()), QStringList{QString()} + names);
  EXPECT_EQ(dialog.DataSourceBox()->currentText(), names.first());
  // A data source that is not listed leaves the empty entry selected.
  dialog.PrepareShow(Service(), CCDeverir->chartsWorkspaceFormObtainChart(Service(), 0));
  EXPECT_EQ(dialog.DataSourceBox()->currentIndex(), 0);
}

TEST_F(NewObjectForms, ARefusedNameKeepsTheDialogWithTheNameSelectedAndTheReasonShown)
{
  TChartsNewChartForm dialog(FWindow);
  dialog.PrepareShow(Service(), DataSourceNamed(u"Orders"_s));
  dialog.show();
  const int charts = CCDeverir->chartsWorkspaceFormObtainNumberOfCharts(Service());
  struct TCase {
    QString Name;
    const char* Reason;
  };
  for (const TCase& c : {TCase{u"Amount by Region"_s, "exists already"}, TCase{QString(), "needs a name"}}) {
    SCOPED_TRACE(c.Reason);
    FBoxes.clear();
    dialog.NameEdit()->setText(c.Name);
    dialog.NameEdit()->deselect();
    dialog.OKButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return !FBoxes.isEmpty() && dialog.NameEdit()->selectedText() == c.Name; }));
    EXPECT_TRUE(FBoxes.join(u'\n').contains(QString::fromUtf8(c.Reason))) << FBoxes.join(u'\n').toStdString();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
  }
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainNumberOfCharts(Service()), charts);
}

TEST_F(NewObjectForms, AnAcceptedNameClosesTheDialogAndOpensTheNewObjectsDesign)
{
  TChartsNewChartForm chart(FWindow);
  chart.PrepareShow(Service(), DataSourceNamed(u"Orders"_s));
  chart.NameEdit()->setText(u"Fresh Chart"_s);
  chart.show();
  chart.OKButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return chart.result() == QDialog::Accepted; }));
  ASSERT_TRUE(chart.Chart());
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainChartName(Service(), chart.Chart()), u"Fresh Chart"_s);
  EXPECT_TRUE(WaitUntil([&] { return HasTab(chart.Chart()); }));

  TChartsNewDashboardForm dashboard(FWindow);
  dashboard.PrepareShow(Service());
  EXPECT_EQ(dashboard.NameEdit()->text(), CCDeverir->chartsWorkspaceFormObtainNewDashboardName(Service()));
  dashboard.show();
  dashboard.OKButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return dashboard.result() == QDialog::Accepted; }));
  EXPECT_TRUE(WaitUntil([&] { return HasTab(dashboard.Dashboard()); }));
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();

  // Undo takes the new objects away again.
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormUndo(Service()));
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormUndo(Service()));
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainNumberOfDashboards(Service()), 1);
}

TEST_F(NewObjectForms, AnAnswerAfterCancelChangesNothing)
{
  auto* dialog = new TChartsNewDashboardForm(FWindow);
  dialog->PrepareShow(Service());
  dialog->NameEdit()->setText(u"Late Dashboard"_s);
  dialog->show();
  dialog->OKButton()->click();
  // Cancelled and gone before the worker's answer is handled on the main thread.
  dialog->CancelButton()->click();
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  delete dialog;
  // The add itself ran; the answer found no dialog to close or to give handles to.
  EXPECT_TRUE(WaitUntil([&] { return CCDeverir->chartsWorkspaceFormObtainNumberOfDashboards(Service()) == 2; }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

} // namespace

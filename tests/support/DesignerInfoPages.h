// The right pane's pages of a data source designer, reached as the user reaches them: a click on
// a page's tab.
#pragma once

#include "datasource/ChartsDataSourceDesign.h"
#include "widgets/HintPopover.h"
#include "widgets/InfoPage.h"
#include "widgets/InfoPageControlFrame.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

inline void ClickInfoPageTab(TChartsDataSourceDesignForm& designer, TInfoPage* page)
{
  QToolButton* tab = designer.InfoPages()->TabOf(page);
  ASSERT_TRUE(tab);
  ASSERT_TRUE(tab->isVisible()) << page->Caption().toStdString() << "'s tab is hidden";
  QTest::mouseClick(tab, Qt::LeftButton);
  ASSERT_EQ(designer.InfoPages()->ActivePage(), page);
}

// The one-time hint that shows in the designer now, or nil.
inline THintPopover* ShownHint(const QWidget& designer)
{
  for (THintPopover* hint : designer.findChildren<THintPopover*>())
    if (hint->isVisible())
      return hint;
  return nullptr;
}

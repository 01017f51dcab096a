// The first workspace window: a visible top-level window whose caption is the application
// title, gone once it is closed.
#include "workspace/ChartsWorkspaceDesignForm.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QList<TChartsWorkspaceDesignForm*> WorkspaceWindows()
{
  QList<TChartsWorkspaceDesignForm*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<TChartsWorkspaceDesignForm*>(widget))
      windows.append(window);
  return windows;
}

TEST(ChartsWorkspaceDesignForm, StartupWindowShowsWithTheApplicationTitleAndGoesWhenClosed)
{
  const QString savedTitle = QGuiApplication::applicationDisplayName();
  const bool savedQuit = QGuiApplication::quitOnLastWindowClosed();
  QGuiApplication::setApplicationDisplayName(u"Deverir Dravent"_s);
  // Closing the last window would otherwise ask this test program to quit.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  const QList<TChartsWorkspaceDesignForm*> before = WorkspaceWindows();

  OpenStartupWorkspaceForm();

  QList<TChartsWorkspaceDesignForm*> opened = WorkspaceWindows();
  for (TChartsWorkspaceDesignForm* window : before)
    opened.removeOne(window);
  ASSERT_EQ(opened.size(), 1);
  QPointer<TChartsWorkspaceDesignForm> window = opened.first();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), u"Deverir Dravent"_s);
  EXPECT_EQ(QString::fromLatin1(window->metaObject()->className()), u"TChartsWorkspaceDesignForm"_s);

  EXPECT_TRUE(window->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());

  QGuiApplication::setQuitOnLastWindowClosed(savedQuit);
  QGuiApplication::setApplicationDisplayName(savedTitle);
}

} // namespace

// The small screen of the SmallScreenDialogs run (tests/CMakeLists.txt): 1600 x 1000 device
// pixels at Qt's scale factor 2, which leaves 800 x 500 logical pixels; and the checks that a
// dialog opened there fits it.
#pragma once

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// True in the SmallScreenDialogs run; a case that needs the small screen skips elsewhere.
inline bool OnSmallScreen()
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen && screen->devicePixelRatio() == 2.0 && screen->availableGeometry().size() == QSize(800, 500);
}

// A window for dialogs to open over, centred on the screen and a little smaller than it.
class TSmallScreenOwner : public QWidget {
public:
  TSmallScreenOwner()
  {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    setGeometry(work.adjusted(40, 30, -40, -30));
    show();
  }
};

inline bool InScrollArea(const QWidget* widget)
{
  for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
    if (qobject_cast<const QScrollArea*>(w))
      return true;
  return false;
}

// The dialog shown: its frame lies inside the screen's available area, it is centred on its
// owner (or on the screen without one), and its enabled push buttons show inside it, apart from
// those in a scroll area, which scroll into view with the content that could not shrink.
inline void ExpectFitsTheSmallScreen(QWidget* dialog, const std::string& name)
{
  SCOPED_TRACE(name);
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  const QRect work = dialog->screen()->availableGeometry();
  const QRect frame = dialog->frameGeometry();
  EXPECT_TRUE(work.contains(frame)) << "frame " << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x'
                                    << frame.height() << " on " << work.width() << 'x' << work.height();
  const QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
  const QPoint centre = owner ? owner->frameGeometry().center() : work.center();
  EXPECT_LE((frame.center() - centre).manhattanLength(), 2) << "centred";
  for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (!button->isVisibleTo(dialog) || !button->isEnabled() || button->text().isEmpty() || InScrollArea(button))
      continue;
    const QRect shown(button->mapTo(dialog, QPoint(0, 0)), button->size());
    EXPECT_TRUE(dialog->rect().contains(shown)) << "button \"" << button->text().toStdString() << "\" inside";
  }
}

// Whether the widget is a part of another control of the page (a list's viewport, a combo box's
// edit), which comes into view with that control.
inline bool PartOfAControl(const QWidget* widget, const QWidget* page)
{
  for (const QWidget* w = widget->parentWidget(); w && w != page; w = w->parentWidget())
    if (qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w))
      return true;
  return false;
}

// Each page of the tabs in turn: the buttons show whole on the screen without any scrolling, and
// every control of the page that takes the focus scrolls into view at no less than the height it
// needs.
inline void ExpectEveryPageReachable(QTabWidget* pages, const QList<const QPushButton*>& buttons,
                                     const std::string& name)
{
  const QRect work = pages->screen()->availableGeometry();
  for (int index = 0; index < pages->count(); ++index) {
    if (!pages->isTabVisible(index))
      continue;
    SCOPED_TRACE(name + ", page " + pages->tabText(index).toStdString());
    pages->setCurrentIndex(index);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (const QPushButton* button : buttons) {
      if (!button->isVisible())
        continue;
      const std::string text = button->text().toStdString();
      EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect()) << "\"" << text << "\" shown whole";
      EXPECT_TRUE(work.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
        << "\"" << text << "\" on the screen";
    }
    QWidget* page = pages->currentWidget();
    for (QWidget* control : page->findChildren<QWidget*>()) {
      if (!control->isVisible() || !(control->focusPolicy() & Qt::TabFocus) || PartOfAControl(control, page))
        continue;
      for (QWidget* up = control->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up))
          area->ensureWidgetVisible(control, 0, 0);
      const std::string what = control->objectName().toStdString() + " (" + control->metaObject()->className() + ")";
      EXPECT_FALSE(control->visibleRegion().isEmpty()) << what << " out of reach";
      EXPECT_GE(control->height(), std::min(control->minimumSizeHint().height(), control->maximumHeight()))
        << what << " squeezed";
    }
  }
}

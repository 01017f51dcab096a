// What a user does to an edit and to a button or a row, as the screens' tests drive them.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Focuses the edit, deletes what it holds and types the text.
inline void RetypeText(QLineEdit* edit, const QString& text)
{
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// A left click in the middle of the widget.
inline void ClickMiddle(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

// A double click of the left button at pos in the widget, as the window system delivers one: a
// press, a release, a second press with the double click, and a release, through the widget's
// window. QTest's widget form sends the double click alone, and an item view takes a double click
// whose press it never saw for a press.
inline void DoubleClickAt(QWidget* widget, const QPoint& pos)
{
  QWidget* window = widget->window();
  QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, pos));
}

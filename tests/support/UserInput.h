// What a user does to an edit and to a button or a row, as the screens' tests drive them.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>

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

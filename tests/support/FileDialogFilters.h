// The filters a file dialog offers, read as the user reads them in its type box.
#pragma once

#include "support/ModalDialogs.h"

#include <QFileDialog>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Each filter names its patterns once: a description, then one parenthesised pattern list at its
// end ("JavaScript file (*.js)"), with no pattern in it twice.
inline void ExpectEachPatternShownOnce(const QStringList& filters, const std::string& where)
{
  SCOPED_TRACE(where);
  EXPECT_FALSE(filters.isEmpty()) << "no filters read";
  static const QRegularExpression shape(QStringLiteral("^[^()]*[^ ()] \\(([^()]+)\\)$"));
  for (const QString& filter : filters) {
    const QRegularExpressionMatch match = shape.match(filter);
    EXPECT_TRUE(match.hasMatch()) << '"' << filter.toStdString() << "\" names its patterns more than once";
    const QStringList patterns = match.captured(1).split(u' ', Qt::SkipEmptyParts);
    EXPECT_EQ(QSet<QString>(patterns.begin(), patterns.end()).size(), patterns.size())
      << '"' << filter.toStdString() << "\" repeats a pattern";
  }
}

// The filters of the file dialog that open shows; the dialog is then cancelled. A dialog that
// opens later (from queued work) is waited for by the caller until the list is filled.
inline void ReadNextFileDialogFilters(QStringList& filters)
{
  OnModalDialog<QFileDialog>([&filters](QFileDialog& dialog) {
    filters = dialog.nameFilters();
    dialog.reject();
  });
}

// Asking for several values in one dialog (a dashboard or chart view asks this way): one labelled
// line per value, prefilled, the given line focused. Main thread only.
#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include <optional>

class QLabel;
class QLineEdit;

class TInputValuesDialog : public QDialog {
  Q_OBJECT
public:
  TInputValuesDialog(QWidget* parent, const QString& title, const QString& msg, const QStringList& labelList,
                     const QStringList& valueList, int focusIndex);
  QStringList Values() const;
  QList<QLineEdit*> Edits() const { return FEdits; }

private:
  QList<QLineEdit*> FEdits;
};

// The entered values, or nothing on Cancel or when there is no label (then nothing is shown).
// Values missing from defaultValueList start empty.
std::optional<QStringList> InputValue(QWidget* parent, const QString& title, const QString& msg,
                                      const QStringList& labelList, const QStringList& defaultValueList,
                                      int focusIndex);

/*
 * Builds a form from two parallel string lists and hands the edited texts back as one list. The
 * constructor makes one edit per label and appends it to FEdits, so the index of a label, its edit
 * and its entry in Values() is the same. InputValue runs the dialog on the stack and turns a
 * rejection into an empty optional.
 */
#include "workspace/InputValuesDialog.h"

#include "theme/ThemedControls.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

TInputValuesDialog::TInputValuesDialog(QWidget* parent, const QString& title, const QString& msg,
                                       const QStringList& labelList, const QStringList& valueList, int focusIndex)
    : QDialog(parent)
{
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  if (!msg.isEmpty()) {
    auto* message = new TLabel(this);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setText(msg);
    layout->addWidget(message);
  }
  auto* form = new QFormLayout;
  for (qsizetype i = 0; i < labelList.size(); ++i) {
    auto* edit = new TEdit(this);
    edit->setText(valueList.value(i));
    auto* label = new TLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setText(labelList[i]);
    form->addRow(label, edit);
    FEdits.append(edit);
  }
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // An index out of range, such as -1, leaves the initial focus to Qt.
  if (focusIndex >= 0 && focusIndex < FEdits.size())
    FEdits[focusIndex]->setFocus();
}

QStringList TInputValuesDialog::Values() const
{
  QStringList values;
  for (const QLineEdit* edit : FEdits)
    values.append(edit->text());
  return values;
}

std::optional<QStringList> InputValue(QWidget* parent, const QString& title, const QString& msg,
                                      const QStringList& labelList, const QStringList& defaultValueList, int focusIndex)
{
  if (labelList.isEmpty())
    return std::nullopt;
  TInputValuesDialog dialog(parent, title, msg, labelList, defaultValueList, focusIndex);
  if (dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  return dialog.Values();
}

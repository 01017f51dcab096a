/*
 * Each question gets its own TWDialogForm on the stack: its prompt, edits and buttons are laid out
 * by hand, it runs modally, and the typed text is copied out before the form is destroyed.
 * WInputQuery and WInputSaveName are WInputBox with some arguments fixed, while WInputMultiStrings
 * builds a column of labels and edits instead. Both layouts set the client size first and then
 * call PlaceOKCancel, which measures the buttons from that size.
 */
#include "forms/InputBox.h"

#include "forms/WDialogForm.h"
#include "forms/WDialogs.h"
#include "theme/ThemedControls.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <vector>

namespace {

constexpr int RowStep = 28;
constexpr int MinimumEditWidth = 121;
constexpr int BoxWidth = 400;

// OK left of the centre, Cancel right of it, both in the bottom row.
void PlaceOKCancel(TWDialogForm& form, int clientWidth, int clientHeight)
{
  // The buttons end 16 pixels above the bottom edge with a gap of 5 around the centre: in a client
  // width of 400, OK ends at 198 and Cancel starts at 203.
  const int top = clientHeight - form.btOK->height() - 16;
  form.btOK->move(clientWidth / 2 - form.btOK->width() - 2, top);
  form.btOK->show();
  form.btYes->hide();
  form.btNo->hide();
  form.btCancel->move(clientWidth / 2 + 3, top);
  form.btCancel->show();
}

int RunCentred(TWDialogForm& form)
{
  // The form must have its final size by now, since half of it is subtracted from the centre of
  // the free area.
  form.move(form.screen()->availableGeometry().center() - form.rect().center());
  return form.exec();
}

} // namespace

int WInputBox(const QString& caption, const QString& prompt, const QString& okCaption, QChar password, QString& text)
{
  TWDialogForm form;
  form.Image1->hide();
  form.setWindowTitle(caption);
  QLabel* label = form.laMessage;
  label->move(16, label->y());
  label->setText(prompt);
  // The prompt may wrap at half the primary screen's width. The height is taken at that width,
  // before the label is narrowed to its widest wrapped line.
  label->setFixedWidth(QGuiApplication::primaryScreen()->geometry().width() / 2);
  label->setFixedHeight(label->heightForWidth(label->width()));
  // The label takes the size of the wrapped prompt.
  const int promptWidth =
    label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 0), Qt::TextWordWrap, prompt).width();
  label->setFixedWidth(std::max(promptWidth, 1));
  const int clientWidth = std::max(BoxWidth, label->x() + label->width() + 16);
  QLineEdit* edit = form.edUserInput;
  const int clientHeight = label->y() + label->height() + 8 + edit->height() + 8 + form.btOK->height() + 16;
  form.SetClientSize(clientWidth, clientHeight);
  // The client height counts 16 pixels of gaps around the edit: 2 go above it here and the other
  // 14 stay between it and the buttons.
  edit->setGeometry(edit->x(), label->y() + label->height() + 2, clientWidth - 32, edit->height());
  edit->setText(text);
  if (!password.isNull())
    edit->setEchoMode(QLineEdit::Password);
  edit->show();
  if (!okCaption.isEmpty())
    form.btOK->setText(okCaption);
  PlaceOKCancel(form, clientWidth, clientHeight);
  edit->setFocus();
  const int result = RunCentred(form);
  text = edit->text();
  return result;
}

int WInputQuery(const QString& caption, const QString& prompt, QString& text)
{
  return WInputBox(caption, prompt, QString(), QChar(), text);
}

int WInputSaveName(const QString& caption, const QString& prompt, QString& text)
{
  return WInputBox(caption, prompt, WDialogCaptions::Save(), QChar(), text);
}

int WInputMultiStrings(const QString& caption, const QString& message, const QStringList* prompts, QStringList* values,
                       int focusIndex)
{
  // Without both lists no box appears and values is left untouched.
  if (!prompts || !values)
    return mrCancel;
  TWDialogForm form;
  form.Image1->hide();
  form.setWindowTitle(caption);
  QLabel* messageLabel = form.laMessage;
  messageLabel->setVisible(!message.isEmpty());
  messageLabel->move(16, messageLabel->y());
  if (!message.isEmpty())
    form.SetMessage(message);
  const int origin = message.isEmpty() ? 0 : messageLabel->y() + messageLabel->height() + 10;
  std::vector<TLabel*> labels;
  int labelWidth = 0;
  for (qsizetype i = 0; i < prompts->size(); ++i) {
    // The form owns the labels and edits, so they must be read before it goes out of scope.
    auto* label = new TLabel((*prompts)[i], &form);
    label->move(messageLabel->x(), RowStep * int(i) + origin + 10);
    label->adjustSize();
    labelWidth = std::max(labelWidth, label->width());
    labels.push_back(label);
  }
  // With labels 100 wide the edits get 260 and start at 140, ending 16 short of the client width
  // of 416. Labels 300 wide would leave 60, so the minimum of 121 applies and the box grows to
  // 477.
  const int editWidth = std::max(MinimumEditWidth, BoxWidth - 16 - 24 - labelWidth);
  std::vector<TEdit*> edits;
  for (qsizetype i = 0; i < prompts->size(); ++i) {
    auto* edit = new TEdit(&form);
    edit->setGeometry(40 + labelWidth, RowStep * int(i) + origin + 8, editWidth, form.edUserInput->height());
    // Rows beyond the end of values start empty.
    if (i < values->size())
      edit->setText((*values)[i]);
    edits.push_back(edit);
  }
  // Tab order: the edits in row order, then OK and Cancel.
  QWidget* previous = nullptr;
  for (TEdit* edit : edits) {
    if (previous)
      QWidget::setTabOrder(previous, edit);
    previous = edit;
  }
  if (previous) {
    QWidget::setTabOrder(previous, form.btOK);
    QWidget::setTabOrder(form.btOK, form.btCancel);
  }
  if (!edits.empty())
    edits[focusIndex >= 0 && focusIndex < int(edits.size()) ? focusIndex : 0]->setFocus();
  const int clientWidth = 16 + labelWidth + 16 + 24 + editWidth;
  int clientHeight = form.height();
  if (!edits.empty())
    clientHeight = edits.back()->y() + edits.back()->height() + 8 + form.btOK->height() + 16;
  form.SetClientSize(clientWidth, clientHeight);
  form.edUserInput->hide();
  PlaceOKCancel(form, clientWidth, clientHeight);
  const int result = RunCentred(form);
  values->clear();
  for (TEdit* edit : edits)
    values->append(edit->text());
  return result;
}

// The one form behind every message, question and confirmation box. The box routines of
// WDialogs show, size and place its controls for each call; the form carries the behaviour
// they share: keys, links, the copy button and the advanced options.
#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QSet>

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TCopyToClipboardButton;
class TWDialogAdvOption;
class TWDialogAdvOptions;

class TWDialogForm : public QDialog {
  Q_OBJECT
public:
  explicit TWDialogForm(QWidget* parent = nullptr);

  // The controls, in tab order. Each box hides what it does not use.
  QLabel* Image1;
  QLabel* laMessage;
  QLineEdit* edUserInput; // hidden until an input box shows it
  QPushButton* btOK;
  QPushButton* btYes;
  QPushButton* btNo;
  QPushButton* btCancel;
  QCheckBox* ckMessage;
  QPushButton* btAdvanced;
  QGroupBox* gbAdvanced;

  // The stock icon of that id in Image1; an unknown id leaves it empty.
  void LoadStockIcon(int iconId);
  // The message wraps at half the screen width; the label takes the size of the wrapped text.
  void SetMessage(const QString& message);
  int MessageRight() const;
  void SetClientSize(int width, int height);
  int CaptionWidth(const QString& caption) const;
  // The top of the button row at the bottom of the form.
  int BottomRowTop() const;
  // Gives the button the caption, makes it wide enough for it and puts it in the bottom row.
  void FitButton(QPushButton* button, const QString& caption);
  // OK alone, centred in the bottom row, answering both Enter and Escape.
  void ShowLoneOKButton();
  // Lays a link label over every word of the message that holds a web address.
  void AddMessageLinks();
  // A copy button that shows while the mouse is over the message.
  void AddMessageCopyButton();
  // A link line under the message that opens url.
  QLabel* AddURLLabel(const QString& caption, const QString& url);
  // A check box under the message that must be ticked before OK is enabled.
  void ShowConfirmCheckBox(const QString& caption);
  // Builds the option controls in gbAdvanced, open at once or behind btAdvanced.
  void SetupAdvancedOptions(TWDialogAdvOptions& options, bool openAtOnce);
  // The ticked state of every check box and radio button option into its option's Result.
  void WriteOptionResults() const;
  void MakeCancelDefault();

  // Escape clicks the first visible, enabled button with this flag, in the order btOK,
  // btCancel, btYes, btNo. Enter is Qt's: the focused button, else the default button.
  void SetCancel(QPushButton* button, bool cancel);

  void reject() override;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QPushButton* AddButton(const QString& name, const QString& caption, int modalResult, int left);
  QLabel* AddLinkLabel(const QString& text, QPoint position);
  void AddMessageLineLinks(const QString& line, int& lineIndex);

  void ckMessageClick();
  void laMessageLinkClick(QLabel* sender);
  void laURLClick();
  void laMessageCopyMouseEnter();
  void laMessageCopyMouseLeave();
  void btAdvancedClick();

  void BuildOptionControls(TWDialogAdvOptions& options, int& top, int left);
  int AddOptionControl(TWDialogAdvOption& option, int top, int left);
  void ConnectOptionClick(const TWDialogAdvOption& option, QAbstractButton* button);
  void BuildOptionChildren(TWDialogAdvOption& option, int& top, int left);
  int AdvancedGroupHeight() const;
  void MutualExclusiveControlChange(QWidget* sender);
  void ParentControlChange(QWidget* sender);
  void MutualExclusiveAndParentControlChange(QWidget* sender);
  void EnableChildControls(const TWDialogAdvOptions& children, QWidget* sender);

  QString FURL;
  QLabel* FURLLabel = nullptr;
  QList<QLabel*> FMessageLinks;
  TCopyToClipboardButton* FMessageCopyButton = nullptr;
  QSet<const QPushButton*> FCancelButtons;
  // In the order they were built.
  QList<QWidget*> FOptionControls;
  QHash<const QWidget*, TWDialogAdvOption*> FOptionOfControl;
};

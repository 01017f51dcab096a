// The report of an error that the core library treats as a crash: what happened, the product,
// its version and the system, with the library's message, ready to be copied and sent to the
// makers. Main thread only.
#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

class TCrashErrorDialogForm : public QDialog {
  Q_OBJECT
public:
  explicit TCrashErrorDialogForm(QWidget* parent = nullptr);

  // Fills the report: product name, version line, system version, an empty line, the message.
  void PrepareShow(const QString& AMessage);

  QLabel* imgError;
  QLabel* laMsgCrashReport;
  QPlainTextEdit* meError;
  QPushButton* btCopy;
  QPushButton* btClose;
  QMenu* PopupMenu1;
  QAction* acCopy;

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void SetLocalization();
  void acCopyExecute();
  void btCopyClick();
  void btCloseClick();
  void meErrorContextMenu(const QPoint& position);
};

// Shows the report of the message modally at the centre of the screen.
void ShowCrashErrorDialog(const QString& message);

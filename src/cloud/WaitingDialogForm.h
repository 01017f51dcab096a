// A small modal box that tells the user the program waits for something that happens elsewhere
// (a sign-in in the browser, the service finishing a synchronisation) and offers Cancel. Its
// title gains a dot every half second, up to three. The host closes it when the awaited event
// arrives; a Cancel result asks the host to abandon what it waited for. While closing is not
// allowed, every close request (Cancel, Escape, the close button, the host's close) is refused.
#pragma once

#include "forms/BaseForm.h"

#include <QTimer>

class QLabel;
class QPushButton;

class TWaitingDialogForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TWaitingDialogForm(QWidget* owner = nullptr);

  void SetConnectingStr(const QString& text) { FConnectingStr = text; }
  const QString& ConnectingStr() const { return FConnectingStr; }
  void UpdateContent(const QString& message);
  void ShowCloseButton(bool show);
  void UseTitleAnimation(bool use);
  bool TitleAnimating() const { return Timer1.isActive(); }
  void SetAllowClose(bool allow) { FAllowClose = allow; }
  bool AllowClose() const { return FAllowClose; }
  void UpdateSize();

  int ErrorCode = 0;
  QString ErrorMsgW;

  QLabel* laConnectingTo;
  QPushButton* btCancel;

  void reject() override;
  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void Timer1Timer();

  QString FConnectingStr;
  int FDotLength = 0;
  bool FAllowClose = true;
  QTimer Timer1;
};

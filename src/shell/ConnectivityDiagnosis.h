// The lower half of the options dialog's Connectivity page: "Test Connectivity" checks, on a
// worker, whether the public websites, the Deverir website and the Deverir web service answer
// through the settings as the page holds them (typed, not yet saved), shows a status image per
// group with what failed beside it (the address and whether its name was not found, it refused,
// it did not answer in time or the proxy refused) and, when the web service fails, the core
// library's diagnosis.
//
// A group is tested at every address, and each unreachable address is named with what went
// wrong; the group passes when all answered. A group with no address at all is not configured:
// it is neither reached nor failed, and its row says so. Every control
// change runs on the main thread, each step waiting until it has run, and does nothing once the
// dialog is gone; the worker frees the settings object whatever happens to the dialog.
#pragma once

#include "cc.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TImage;

// The page's settings as the test uses them.
struct TConnectivityTestSettings {
  bool UseProxy = false;
  bool Socks5 = false;
  QString ProxyHost;
  // As typed: empty or not a number tests as port 0.
  QString ProxyPort;
  QString ProxyUserName;
  // In clear; the page hands over the stored password while its field shows the placeholder.
  QString ProxyPassword;
  bool VerifyCA = true;
};

// A group's caption: its name, then its addresses in parentheses joined by " + ", a line break
// and two spaces before every address at an even position after the first.
QString ConnectivityGroupCaption(const STQwsConnectivityTestingURLs& group);

class TConnectivityDiagnosis : public QWidget {
  Q_OBJECT
public:
  using TSettingsReader = std::function<TConnectivityTestSettings()>;

  // formID: the dialog's, asked before every step that comes back from the worker.
  TConnectivityDiagnosis(uint32_t formID, TSettingsReader readSettings, QWidget* parent = nullptr);

  // Starts a test run unless one is running.
  void TestConnectivity();
  bool IsTesting() const { return FTestingConnectivity; }

  enum TGroup { PublicWebsite, DeverirWebsite, DeverirWebService, GroupCount };
  // The group's status image (its tooltip says what the test found), label, and what failed (or
  // that the group has no address).
  TImage* StatusImage(TGroup group) const { return FRows[group].Image; }
  QLabel* GroupLabel(TGroup group) const { return FRows[group].Label; }
  QLabel* FailureLabel(TGroup group) const { return FRows[group].Failure; }
  // The 16-pixel image the group's status shows, -1 before its first result.
  int StatusImageIndex(TGroup group) const { return FRows[group].ImageIndex; }

  QPushButton* btTestConnectivity;
  QLabel* laTesting;
  QPlainTextEdit* meDiagnosedIssues;

signals:
  // A run starts (true) or has ended (false): the dialog freezes what a run must not change.
  void TestingChanged(bool testing);

protected:
  // The wheel over the diagnosis scrolls it one line per turn of the wheel.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct TRow {
    QHBoxLayout* Layout;
    TImage* Image;
    QLabel* Label;
    QLabel* Failure;
    int ImageIndex = -1;
  };

  void ResetDisplay();
  void WriteSettings(TDeverirHandle settings) const;
  void StartStep();
  void GroupStep(TGroup group, bool configured, bool success, const QString& diagnosticInfo);
  void MoveTestingLabel(TGroup group);
  void AdvanceDots();

  uint32_t FFormID;
  TSettingsReader FReadSettings;
  std::array<TRow, GroupCount> FRows;
  QTimer* tmDiagnose;
  bool FTestingConnectivity = false;
  int FTestingCount = 0;
};

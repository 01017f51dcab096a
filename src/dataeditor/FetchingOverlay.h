// The overlay of the data editor while it waits for long work: a half-transparent cover over a
// chosen control with a card in its middle that shows what runs ("Fetching", "Analyzing...",
// "Stopping..."), the time it has taken in tenths of a second, the records fetched so far and a
// Stop button.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

class TFetchingOverlay : public QWidget {
  Q_OBJECT

public:
  enum TKind { Fetching, Analyzing, Stopping };

  explicit TFetchingOverlay(QWidget* home);

  // Covers the control (its home when nil) and shows the card for the kind; the clock starts.
  void ShowOver(QWidget* cover, TKind kind);
  // Hides the overlay and takes it home again.
  void HideOverlay();
  bool Showing() const { return isVisible(); }
  void SetFetchedValue(const QString& value);
  void ApplyTheme();

  QWidget* Card() const { return FCard; }
  QLabel* Message() const { return FMessage; }
  QLabel* Time() const { return FTime; }
  QLabel* FetchedValue() const { return FValue; }
  QPushButton* StopButton() const { return FStop; }

signals:
  void StopClicked();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void Tick();
  void Place();

  QWidget* FHome;
  QWidget* FCard;
  QLabel* FMessage;
  QLabel* FTime;
  QLabel* FTitle;
  QLabel* FValue;
  QPushButton* FStop;
  QTimer FTimer;
  QElapsedTimer FClock;
};

// "(12.3s)": whole seconds and tenths of the elapsed milliseconds, the hundredths cut off.
QString FetchingElapsedText(qint64 milliseconds);

// The program's explanatory hints: a title and a description in a small window shown at a
// screen point after a delay, hidden on request or after HideAfter milliseconds, fading out in
// eleven steps. A newer ShowHint replaces the window at once and waits its own full delay.
//
// TDeverirBalloonHint draws a title (bold) and a description, with an optional picture at the
// left; the Balloon style keeps a stem's height free above or below the text. TDeverirHint is
// the standard hint: no stem, its texts wrapped at half the screen's width with 12-pixel margins.
// With CustomHint set (TDeverirHint sets it) the window opens centred below the point, lowered
// by the cursor margin, or above the point when it would reach past the screen's bottom.
//
// Both themes draw through the program's style (its tool-tip panel and colours). Timers and
// fades run on the main thread; main thread only.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>

class QFont;
class QPainter;

enum class TBalloonHintStyle { Standard, Balloon };

struct THintPlacement {
  QPoint TopLeft;
  bool PopAbove = false;
};

// Where a custom hint of the size opens for the point: centred on it (moved right by the stem
// allowance), below it by the cursor margin, or above it when placed below it would reach past
// screenBottom.
THintPlacement PlaceCustomHint(const QPoint& point, const QSize& size, int stemAllowance, int screenBottom,
                               int cursorMargin);

// The standard hint's size and where its title and description go: each wrapped at maxWidth,
// margin around and between them; an empty text takes no room.
struct TStandardHintLayout {
  QSize Size;
  QRect Title;
  QRect Description;
};
TStandardHintLayout LayoutStandardHint(const QFont& font, const QString& title, const QString& description,
                                       int maxWidth, int margin);

class TDeverirBalloonHint : public QObject {
  Q_OBJECT
public:
  explicit TDeverirBalloonHint(QObject* parent = nullptr);
  ~TDeverirBalloonHint() override;

  QString Title;
  QString Description;
  QPixmap Image;
  TBalloonHintStyle Style = TBalloonHintStyle::Balloon;
  int Delay = 500;      // milliseconds before the window shows
  int HideAfter = -1;   // milliseconds the window stays; -1 until HideHint
  bool CustomHint = false;
  bool FollowCursor = false; // shown at the cursor, 22 pixels lower, instead of the point

  // A new window for the point (screen coordinates), shown after the delay.
  void ShowHint(const QPoint& point);
  // Ends the showing: a window not yet shown goes at once, a shown one fades out.
  void HideHint();
  bool ShowingHint() const { return FShowing; }
  // The window asked for last, shown or waiting; nil once it is gone.
  QWidget* Window() const { return FWindow; }

protected:
  // The window's size for its texts, and its painting; the window is the hint's screen.
  virtual QSize HintSize(const QWidget* window) const;
  virtual void PaintHint(QWidget* window, QPainter* painter) const;
  int Stem(const QWidget* window) const;
  // The point the window was asked for.
  QPoint Point() const { return FPoint; }
  static int Scaled(const QWidget* window, int value);

private:
  friend class THintWindow;

  void ShowWindow();
  void FadeStep();
  void FreeWindow();

  bool FShowing = false;
  QPointer<QWidget> FWindow;
  QPoint FPoint;
  QTimer FDelayTimer;
  QTimer FHideTimer;
  QTimer FFadeTimer;
  int FFadeStep = 0;
};

class TDeverirHint : public TDeverirBalloonHint {
  Q_OBJECT
public:
  explicit TDeverirHint(QObject* parent = nullptr);

protected:
  QSize HintSize(const QWidget* window) const override;
  void PaintHint(QWidget* window, QPainter* painter) const override;

private:
  TStandardHintLayout Layout(const QWidget* window) const;
};

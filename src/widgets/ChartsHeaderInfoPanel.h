// The header of a data source or chart tab: rows of an icon, a bold title and an explanatory line
// under it, stacked. A row's title can be made clickable (underlined under the mouse, hand
// cursor). Rows lay themselves out lazily: a change marks the layout, the next paint or an
// explicit UpdateLayout performs it, and the row takes the size its content needs.
//
// Main thread only.
#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QWidget>

#include <functional>

class TChartsObjectHeaderInfoPanel : public QWidget {
  Q_OBJECT
public:
  explicit TChartsObjectHeaderInfoPanel(QWidget* owner = nullptr);

  // A negative image index keeps the previous icon.
  void showInfo(const QString& name, const QString& hint, int imageIndex);
  void UpdateLayout();
  std::function<void()> OnClickTitleEvent;

  QString Name() const { return FName; }
  QString Hint() const { return FHint; }
  bool IsAbleToClickTitle() const { return FIsAbleToClickTitle; }
  // After a layout: the image, the title and the hint line.
  const QList<QRect>& InfoOrigins() const { return FInfoOrigins; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  QFont TitleFont() const;
  double ScaleFactor() const;
  void SetHover(bool hover);

  QImage FImage;
  QString FName;
  QString FHint;
  bool FRequireLayout = true;
  bool FIsAbleToClickTitle = false;
  QList<QRect> FInfoOrigins;
};

class TChartsHeaderInfoPanel : public QWidget {
  Q_OBJECT
public:
  explicit TChartsHeaderInfoPanel(QWidget* owner = nullptr);

  void addInfo(bool show);
  // Indexes at or beyond the row count are ignored.
  void updateInfo(int infoIndex, const QString& name, const QString& hint, int imageIndex);
  void showInfo(int infoIndex, bool show);
  void setInfoClickEvent(int infoIndex, std::function<void()> onClickTitleEvent);
  void UpdateLayout();
  // Drawing of the whole header off and on again; nestable.
  void beginUdpate();
  void endUdpate();

  const QList<TChartsObjectHeaderInfoPanel*>& InfoPanes() const { return FInfoPanes; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QList<TChartsObjectHeaderInfoPanel*> FInfoPanes;
  int FUpdateLock = 0;
};

// One page of an information pages frame: the control it shows, its caption (the hint of its
// tab and the text of its section header), whether the frame shows the title panel and the
// section header above it, and a text shown in place of the control while the control is
// hidden (a tree that is still loading or has nothing to show). Main thread only.
#pragma once

#include <QWidget>

class QLabel;

class TInfoPage : public QWidget {
  Q_OBJECT
public:
  TInfoPage(QWidget* parent, QWidget* control, const QString& caption, bool showTitle, bool showSectionHeader);

  QWidget* Control() const { return FControl; }
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& caption) { FCaption = caption; }
  bool ShowTitle() const { return FShowTitle; }
  bool ShowSectionHeader() const { return FShowSectionHeader; }
  bool ForceHideHeader = false;
  QString DefaultTabImageResouceName;
  QString SelectedTabImageResouceName;

  // The text shown while the control is hidden.
  QString Text() const;
  void SetText(const QString& text);
  // Shows the control, or the text in its place.
  void SetControlVisible(bool visible);

private:
  QWidget* FControl;
  QLabel* FTextLabel;
  QString FCaption;
  bool FShowTitle;
  bool FShowSectionHeader;
};

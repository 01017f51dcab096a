// The object information pane: the properties of one object as a column of rows, a caption
// above each value, read-only value boxes that can be selected and copied, status rows with an
// icon and groups of name/value pairs; or a title for a multiple selection; or an empty-state
// text. The rows come from information lines (name=value, a group line carrying its own lines),
// either the object's own or a list a host hands over. Main thread only.
#pragma once

#include "model/CMObject.h"

#include <QFrame>
#include <QList>

class QLabel;
class QLineEdit;
class QScrollArea;
class TCMBase;

class TChartsObjectInfoFrame : public QFrame {
  Q_OBJECT
public:
  explicit TChartsObjectInfoFrame(QWidget* parent = nullptr);

  uint32_t ParentFormID() const { return FParentFormID; }
  void SetParentFormID(uint32_t value) { FParentFormID = value; }
  TCMBase* CMObject() const { return FCMObject; }
  bool ShowTitlePanel() const { return FShowTitlePanel; }
  void SetShowTitlePanel(bool value) { FShowTitlePanel = value; }

  void PrepareShow();
  void ApplyTheme();
  // One object; nil is ignored.
  void SetObject(TCMBase* object);
  // Lines a host hands over; the lines stay the caller's.
  void SetObject(const QString& title, const QString& titleImageResourceName, const QString& subtitle,
                 const TCMInfoLines& objectInfos);
  // A multiple selection; an empty list is ignored.
  void SetMultipleObject(const QList<TCMBase*>& objects);
  void SetEmptyObject();
  void Clear();

  // The rows now shown: captions, value texts (single- and multi-line boxes) and status icons.
  QStringList Captions() const;
  QStringList Values() const;
  int StatusRowCount() const { return FImages.size(); }
  QString EmptyText() const;
  QString TitleText() const;
  bool IsShowingRows() const { return FShowObjectLog; }

private:
  void UpdatePanels();
  void RefreshTitle();
  void LoadObject(const TCMInfoLines& lines);
  int AddPairRow(int y, const QString& name, const QString& value);
  int AddGroupRow(int y, const QString& caption, const QStringList& lines);

  QLabel* plEmpty;
  QWidget* plClient;
  QScrollArea* sbContent;
  QWidget* plObjectInfo;
  QWidget* plTitle;
  QLabel* TitleImage;
  QLineEdit* edTitle;
  QLabel* laSubtitle;

  uint32_t FParentFormID = 0;
  TCMBase* FCMObject = nullptr;
  QString FTitle;
  QString FTitleImageResourceName;
  QString FSubtitle;
  QList<QLabel*> FImages;
  QList<QLabel*> FLabels;
  QList<QWidget*> FValues;
  bool FShowObjectLog = false;
  bool FShowMultipleObjectLog = false;
  bool FShowTitlePanel = false;
};

// The card grid of the start page and the charts workspace: a list in icon mode whose items the
// program draws as cards (a picture in a fixed cell, an optional badge on its corner, an
// optional small icon before the caption and a centred, wrapped caption under the picture). The
// host supplies the items through OnData and the pictures through the events. The grid can also
// lay its cards out itself (CardGrid.h), in a limited grid with placeholders or centred.
//
// Main thread only.
#pragma once

#include "core/ColorRoutines.h"
#include "core/RelayedRowsModel.h"
#include "theme/CardGrid.h"

#include <QFont>
#include <QFrame>
#include <QIcon>
#include <QListView>
#include <QPixmap>
#include <QSize>
#include <QStyle>

#include <functional>

class TCustomDrawGridView;

// A card's caption as its card shows it in a box of that size: wrapped at word boundaries (inside
// a word too long for a line) into the lines the box holds, the last line ending in an ellipsis
// when the caption goes on past it.
QString CardCaption(const QString& caption, const QFont& font, const QSize& box);

// One card's data as the host hands it over.
struct TCardItem {
  QString caption;
  QVariant data;
  // The text the caption's editor starts with; the caption when empty.
  QString editText = {};
};

// A row of the grid: a host's card or a placeholder card after them.
struct TCardGridRow {
  quint64 Key = 0;
  TCardItem Item;
  bool Placeholder = false;
};

// The items of the grid: ItemCount cards asked from the host by index, and in the layout modes
// the placeholder cards after them. A new count is relayed to the views as removed, inserted and
// moved rows, matched by the key the host gives each card, so that the selection stays on its card.
class TCardGridModel : public TRelayedRowsModel<TCardGridRow, quint64> {
  Q_OBJECT
public:
  static constexpr int ItemDataRole = Qt::UserRole;
  static constexpr int PlaceholderRole = Qt::UserRole + 1;

  explicit TCardGridModel(QObject* parent = nullptr);

  using TRelayedRowsModel::index;
  QModelIndex index(int row) const { return index(row, 0); }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 1; }
  QVariant data(const QModelIndex& index, int role) const override;
  // A card's caption can be edited when the host takes the typed text (OnEdited).
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // Asks the host for itemCount cards, then adds placeholders up to shownCount.
  void SetCounts(int itemCount, int shownCount);
  int ItemCount() const { return FItemCount; }

  std::function<TCardItem(int index)> OnData;
  // The identity of the host's card at index, unique among its cards; the index when not assigned.
  std::function<quint64(int index)> OnKey;
  // The caption typed for the card at index, when it differs from the card's.
  std::function<void(int index, const QString& caption)> OnEdited;
  // Whether a change of the card's object is under way: its caption then cannot be edited and is
  // drawn in the disabled text colour until RowsChanged after it ended.
  std::function<bool(int index)> OnBusy;
  bool IsBusy(const QModelIndex& index) const;

protected:
  quint64 RowKey(const TCardGridRow& row) const override { return row.Key; }

private:
  int FItemCount = 0;
};

class TCustomDrawGridView : public QListView {
  Q_OBJECT
public:
  // A picture handed back for a card: useBitmap says it counts; drawBorder frames the full
  // picture cell behind it.
  using TBitmapEvent = std::function<void(const QModelIndex& item, QStyle::State state, bool& useBitmap,
                                          QPixmap& bitmap, bool& drawBorder)>;
  using TSubBitmapEvent =
    std::function<void(const QModelIndex& item, QStyle::State state, bool& useBitmap, QPixmap& bitmap)>;
  using TImageIndexEvent =
    std::function<void(const QModelIndex& item, QStyle::State state, bool& useImageList, int& imageIndex)>;

  explicit TCustomDrawGridView(QWidget* parent = nullptr);

  TCardGridModel* Model() const { return FModel; }

  bool UseDefaultDraw = true;
  bool LimitedItemsShown = false;
  bool ItemsAlignCenter = false;
  bool ShowExtraItems = true;
  int MaxRowItems = 5;
  int MaxColItems = 5;
  QMargins Margins;
  bool FixLeftPosition = false;
  bool FixTopPosition = true;
  int ItemWidth;
  int ItemHeight;
  int ItemSpacing;
  int DefaultImageWidth;
  int DefaultImageHeight;
  TColor ItemBorderColor;
  TColor ExtraItemBorderColor;
  // The image lists of the image-index events, with their image size.
  QList<QIcon> ItemImageList;
  QList<QIcon> ItemSubImageList;
  QList<QIcon> ItemCaptionIconImageList;
  QSize ItemImageSize{32, 32};
  QSize ItemSubImageSize{16, 16};
  QSize ItemCaptionIconSize{16, 16};

  TBitmapEvent OnCustomDrawIconItemBitmap;
  TImageIndexEvent OnCustomDrawIconItemImageIndex;
  TSubBitmapEvent OnCustomDrawIconItemSubBitmap;
  TImageIndexEvent OnCustomDrawIconItemSubImageIndex;
  TSubBitmapEvent OnCustomDrawIconItemCaptionIconBitmap;
  TImageIndexEvent OnCustomDrawIconItemCaptionIconImageIndex;
  // The hint of a card; its caption when not assigned.
  std::function<QString(const QModelIndex& item)> OnInfoTip;

  bool LayoutModeOn() const { return LimitedItemsShown || ItemsAlignCenter; }
  // Lays the cards out in a layout mode; nothing otherwise.
  void UpdateItems();
  void SetItemCount(int count);
  // The card layout of the last UpdateItems.
  TCardGridLayout Layout() const { return FLayout; }
  // Re-applies the cell sizes after a change of the sizes above.
  void ApplyCellSize();

  int S(int value) const;
  // The card's caption is being edited.
  bool IsEditingItem(const QModelIndex& item) const { return state() == EditingState && currentIndex() == item; }

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool viewportEvent(QEvent* event) override;

private:
  TCardGridModel* FModel;
  TCardGridLayout FLayout;
};

// A frame holding one card grid, with the set-up the charts workspace uses.
class TCustomDrawGridViewFrame : public QFrame {
  Q_OBJECT
public:
  explicit TCustomDrawGridViewFrame(QWidget* parent = nullptr);

  TCustomDrawGridView* GridView() const { return FGridView; }
  void SetupForChartsWorkspace();
  void SetItemCount(int count);
  // 200 % above 192 pixels per inch, 150 % above 144, else the value.
  int StepScaleForDPI(int value) const;

private:
  TCustomDrawGridView* FGridView;
};

/*
 * Drives an import wizard embedded in a host window through its steps (source files with their
 * target tables, settings with field mappings, import mode, preview) and then through the run and
 * its progress page. The core library reached through CCDeverir holds the import itself; the
 * widgets show a copy, which a step loads when it opens and writes back before the wizard moves
 * on. Slow calls run on workers, and their closing parts come back to the main thread, where they
 * are dropped if the frame or its host has gone. PrepareShow_EmbbedMode has to run before the
 * steps are used, because it binds the form and import wrappers they read. Trees and grids are
 * rebuilt from handles after a change, so a tree item must not be kept across a work.
 */
#include "import/ImportWizardFrame.h"

#include "controls/ControlFrame.h"
#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "core/MessageBoxes.h"
#include "dataeditor/DataEditFrame.h"
#include "dataset/CCDataset.h"
#include "engine/CCDeverir.h"
#include "engine/CCDeverirConventions.h"
#include "forms/ImageLoadFunctions.h"
#include "forms/InputBox.h"
#include "forms/ShownPageStack.h"
#include "forms/WDialogs.h"
#include "icons/ImageCollections.h"
#include "import/ImportBreakRuler.h"
#include "import/ImportOdbcSourceDialog.h"
#include "import/ImportCustomField.h"
#include "import/ImportOptionDialogs.h"
#include "import/ImportTablePicker.h"
#include "import/ImportWrappers.h"
#include "model/CONotificationCenter.h"
#include "model/ConnectionKinds.h"
#include "platform/DeverirRegistry.h"
#include "theme/ElidedTextTips.h"
#include "theme/ThemePalette.h"
#include "widgets/DeverirBookmark.h"
#include "widgets/PickListDelegate.h"
#include "widgets/WizardButtonBand.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QMenu>
#include <QAction>
#include <QUrl>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMetaMethod>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QProgressBar>
#include <QSet>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

// PrepareShow_EmbbedMode registers each handler under the text "On" followed by the notification's
// name. A handler renamed here therefore has to be renamed in that list too, or the two no longer
// match.
DEVERIR_NOTIFICATION_TABLE(TImportWizardFrame, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TImportWizardFrame, OnCSImportFormStarted),
                           DEVERIR_NOTIFICATION_HANDLER(TImportWizardFrame, OnCSImportFormCompleted),
                           DEVERIR_NOTIFICATION_HANDLER(TImportWizardFrame, OnCSImportFormErrorMessagePopup))

namespace {

// Keys of the two lists PrepareShow_EmbbedMode reads on its worker: the first becomes the radio
// buttons of the mode step, the second the types offered in the field grid's type column.
constexpr TCMMiscInfo MiscImportMode = 638;
constexpr TCMMiscInfo MiscImportFieldType_CHARTS = 639;
// A mode's support flag is this number plus the mode's code, so mode 1 has flag 33 and the six
// modes 0 to 5 take flags 32 to 37. ShowModeStep relies on the codes running without a gap.
constexpr int32_t FirstModeSupportFlag = 32;
constexpr int32_t IsSupportImportModeUpdate = 33;
constexpr int32_t ModeCount = 6;
// Update, Append/Update, Append without update and Delete find the rows by their key.
constexpr int32_t FirstKeyedMode = 1;
// With codes 1 to 4 keyed, a disabled button of mode 0 or 5 gets no hint about a missing primary
// key.
constexpr int32_t LastKeyedMode = 4;
// The finished share is multiplied by this, so the bar moves in tenths of a percent.
constexpr int ProgressBarMaximum = 1000;
// The rows the core library puts in a preview of what a table mapping imports.
constexpr int PreviewRowCount = 100;
// The width of the settings step's list of files, in pixels at 96 dots per inch.
constexpr int ImportFilesWidth = 180;

// The row the reader starts its data at: a stored first data row of 0, or one not below the field
// names' row, means the row after the names (the reader never reads the names again as data).
uint32_t ReadFirstDataRow(uint32_t stored, uint32_t namesRow)
{
  // With the names in row 1, a stored 0 or 1 gives 2 and a stored 5 stays 5. With names row 0 and
  // a stored 0 the result is 1, which is also the least value the row field accepts.
  return stored > namesRow ? stored : namesRow + 1;
}
// RefreshImportProgress cuts each message to this many characters before it is appended to the
// message box.
constexpr int MaxProgressMessageLength = 4096;
// The code page of a typed encoding that is no number.
constexpr uint32_t Utf8CodePage = 65001;
// The core library handle a row stands for. In the source list it is a table mapping on a mapping
// row and the source on other rows; in the table list it is the mapping; in the field grid it sits
// on the source field's cell and is the field mapping.
constexpr int HandleRole = Qt::UserRole;
// Set on rows whose source holds several tables. The source list uses it for badges and warnings;
// in the settings tree a single node carrying it turns moving, merging and separating off for the
// whole tree.
constexpr int MultiTableRole = Qt::UserRole + 1;
// Nodes of the settings tree: their kind, the table mapping that stands for them (a group's
// first), and the file they read.
constexpr int NodeTypeRole = Qt::UserRole + 2;
// A group node carries the handle of its first mapping here, so selecting the group and selecting
// that mapping load the same settings.
constexpr int TableMappingRole = Qt::UserRole + 3;
// The full location, not the shortened name the row shows. The path editor opens on it, and two
// groups or rows count as reading the same file when these values are equal.
constexpr int FilePathRole = Qt::UserRole + 4;
// Whether a field grid row's field is filled by the target on its own.
constexpr int AutoIncrementRole = Qt::UserRole + 5;
// A source row's badge, "(ticked/all)" for a source of several tables.
constexpr int BadgeRole = Qt::UserRole + 6;
// A source row's count of ticked tables, and its import type.
constexpr int TickedRole = Qt::UserRole + 7;
// Kept in the row so that hints, pictures and warnings can depend on the type without opening the
// source again.
constexpr int SourceTypeRole = Qt::UserRole + 8;
// Every row of the source list: the source it belongs to, whether it stands for a table mapping
// (the one row of a source of one table, or a table of a source of several), and the reason its
// source cannot be read.
constexpr int SourceRole = Qt::UserRole + 9;
constexpr int MappingRowRole = Qt::UserRole + 10;
constexpr int ErrorRole = Qt::UserRole + 11;
// The picture a row of either tree shows beside its name: an index of the shared 16-pixel
// collection, kept so that a theme change draws the row's picture in the new theme.
constexpr int PictureRole = Qt::UserRole + 12;
// The space between a source's name and its badge, and the badge's own margin.
constexpr int BadgeGap = 4;
// The placeholder of the format cell of a field without a format of its own.
const QString DefaultFormatText = u"(Default)"_s;

// The index is stored on column 0 whatever column shows the icon, because RedrawRowPictures looks
// for it there.
void SetRowPicture(QTreeWidgetItem* item, int column, int picture)
{
  item->setData(0, PictureRole, picture);
  item->setIcon(column, SmallCollectionIcon(picture));
}

// The rows' pictures drawn again in the theme now on.
void RedrawRowPictures(QTreeWidget* tree, int column)
{
  // Rows that were never given a picture hold an invalid value and are passed over, so their icons
  // stay as they are.
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if (const QVariant picture = (*it)->data(0, PictureRole); picture.isValid())
      (*it)->setIcon(column, SmallCollectionIcon(picture.toInt()));
}

// A source that cannot be read says why where its target would stand.
void ShowSourceError(QTreeWidgetItem* item)
{
  // Mapping rows are left out because their target column holds the table's name, which
  // SaveSourceStep writes back to the mapping; an error text placed there would become the target.
  if (const QString error = item->data(0, ErrorRole).toString(); !error.isEmpty() && !item->data(0, MappingRowRole).toBool()) {
    item->setText(TImportWizardFrame::scTarget, error);
    item->setForeground(TImportWizardFrame::scTarget, ThemeQColor(TThemeColor::ControlErrorText));
  }
}

// A table read by a query the user wrote, or a sheet or table of the file.
int TablePicture(bool userQuery)
{
  return userQuery ? ImageIndex16x16::OV_Query : ImageIndex16x16::OV_File_Sheet;
}

// This text is both the entry in the pick list and the mark TargetTableEdited compares with, so
// both have to get it from here. Typing the same text by hand opens the name question as well.
QString NewTableChoice() { return u"("_s + Translate(u"New Table"_s) + u")"_s; }

// The item must not be null. A row without a stored handle gives 0, which callers take as no
// object.
TDeverirHandle ItemHandle(const QTreeWidgetItem* item) { return item->data(0, HandleRole).value<TDeverirHandle>(); }
TDeverirHandle SourceOf(const QTreeWidgetItem* item) { return item->data(0, SourceRole).value<TDeverirHandle>(); }
// Accepts null, so it can be asked of the current item directly when the list may be empty.
bool IsMappingRow(const QTreeWidgetItem* item) { return item && item->data(0, MappingRowRole).toBool(); }

// The rows of a list, or of a row's children, in order.
QList<QTreeWidgetItem*> Siblings(QTreeWidgetItem* item)
{
  // A top-level item has no parent item, so its siblings are found through the tree's invisible
  // root. The item must already be in a tree.
  QTreeWidgetItem* parent = item->parent() ? item->parent() : item->treeWidget()->invisibleRootItem();
  QList<QTreeWidgetItem*> rows;
  for (int i = 0; i < parent->childCount(); ++i)
    rows.append(parent->child(i));
  return rows;
}

// The open dialog's filter of an import type; every file for a type without one.
QString FileFilter(TCMImportType type)
{
  QString patterns;
  switch (type) {
  case ImportTypeDBase:
    patterns = u"*.dbf"_s;
    break;
  case ImportTypeText:
    patterns = u"*.txt"_s;
    break;
  case ImportTypeCSV:
    patterns = u"*.csv"_s;
    break;
  case ImportTypeExcel:
    patterns = u"*.xls *.xlsx"_s;
    break;
  case ImportTypeXML:
    patterns = u"*.xml"_s;
    break;
  case ImportTypeJSON:
    patterns = u"*.json"_s;
    break;
  case ImportTypeMSAccessDatabase:
    patterns = u"*.mdb *.accdb"_s;
    break;
  case ImportTypeParadox:
    patterns = u"*.db"_s;
    break;
  default:
    // An empty filter tells BrowseSourceFile that the type has no files to choose; it then shows
    // the reason and opens no dialog. The same emptiness keeps such a type out of the list of
    // further filters.
    return QString();
  }
  // The form Qt's file dialog parses: a name, then the patterns in parentheses separated by
  // spaces, as in "name (*.xls *.xlsx)".
  return GetFileTypeDisplayName(type) + u" ("_s + patterns + u")"_s;
}

// The code pages a text source may be read in, with their names; 0 follows the byte-order mark.
QList<std::pair<uint32_t, QString>> TextEncodings()
{
  // Both encoding boxes are filled from this list with the code page as item data and find their
  // entry by that number. Entry 0 has to stay first: the settings step falls back to the first
  // entry for a code page that is not listed.
  return {{0, Translate(u"Automatic (byte-order mark, else UTF-8)"_s)},
          {65001, u"UTF-8"_s},
          {1200, u"UTF-16 LE"_s},
          {1201, u"UTF-16 BE"_s},
          {1252, Translate(u"Western European (Windows-1252)"_s)},
          {28591, Translate(u"Western European (ISO-8859-1)"_s)},
          {1250, Translate(u"Central European (Windows-1250)"_s)},
          {1251, Translate(u"Cyrillic (Windows-1251)"_s)},
          {932, Translate(u"Japanese (Shift-JIS)"_s)},
          {936, Translate(u"Chinese Simplified (GBK)"_s)},
          {950, Translate(u"Chinese Traditional (Big5)"_s)}};
}

// The local files a drag carries, in its order.
QStringList DroppedFiles(const QMimeData* data)
{
  // Folders and addresses that are not local are left out, and a drag without data gives an empty
  // list, which eventFilter refuses.
  QStringList files;
  for (const QUrl& url : data ? data->urls() : QList<QUrl>())
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
      files.append(url.toLocalFile());
  return files;
}

// A new source after the source after (at the end for none): a file by its path, an ODBC source
// by its connection string. Its handle, also when it cannot be read (it stays listed with its
// error); nil when none was made.
TDeverirHandle InsertSource(TDeverirHandle service, TDeverirHandle after, const QString& path, bool odbc)
{
  // Called on a worker, so it works with handles and text and touches no widget.
  TDeverirHandle source = 0;
  if (odbc)
    CCDeverir->importFormInsertODBCSourceWithTableMapping(service, after, path, source);
  else
    CCDeverir->importFormInsertSourceWithTableMapping(service, after, path, source);
  return source;
}

// A web address as the user gave it as a source (the core library reads none); a file whose
// name merely begins with "http" is a file.
bool IsWebAddress(const QString& path)
{
  return path.startsWith(u"http://"_s, Qt::CaseInsensitive) || path.startsWith(u"https://"_s, Qt::CaseInsensitive);
}

// A source as the wizard names it: a file by its name; an ODBC source by its connection string,
// whose password is masked; a web address whole.
QString ShownSourceName(TOpened<TCMImportSource>& source)
{
  // A file given as "/data/orders.csv" shows as "orders.csv"; the full location stays available in
  // the row's FilePathRole.
  const QString given = source->GetSourceFile();
  return source->GetFileType() == ImportTypeODBC || IsWebAddress(given) ? given : QFileInfo(given).fileName();
}

// Sources whose tables are picked one by one: a workbook's sheets, an ODBC source's tables.
bool IsMultiTableType(TCMImportType type)
{
  // Decides the shape of the source list. These sources get a row of their own with their ticked
  // tables below it and go through the sheet picker once inserted; other sources are shown as one
  // row for each mapping.
  return type == ImportTypeExcel || type == ImportTypeODBC || type == ImportTypeMSAccessDatabase;
}

// Why files of a type without a reader here cannot be chosen, naming their format.
QString UnavailableTypeText(TCMImportType type)
{
  switch (type) {
  case ImportTypeParquet:
    return Translate(u"Importing Parquet files is not available: no reader of them is installed."_s);
  default:
    return Translate(u"Importing files of this kind is not available."_s);
  }
}

// Uses the locale's digit grouping and no decimals, so 1234567 reads 1,234,567 in an English
// locale.
QString CounterText(uint64_t value) { return QLocale().toString(double(value), 'f', 0); }

QLabel* ReadOnlyValue(QWidget* parent)
{
  auto* label = new QLabel(u"0"_s, parent);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

} // namespace

// Paints the source column: a source row's name with its badge "(ticked/all)" after it, in the
// palette's link colour and underlined while the mouse is on it, and, on the top-level row under
// the mouse, the square "..." button at the cell's right end that asks for the row's source again
// (drawn by the style as a push button: raised, hot under the mouse, sunk while pressed). A long
// name ends in an ellipsis before the badge and the button, which stay whole.
//
// The cell edits its source's path in place: the editor opens on the whole path, and the text
// typed goes to the frame instead of into the row.
class TSourceBadgeDelegate final : public QStyledItemDelegate {
public:
  using TPathEdited = std::function<void(const QModelIndex&, const QString&)>;
  // The view becomes the delegate's parent and so deletes it.
  TSourceBadgeDelegate(QTreeWidget* view, TPathEdited pathEdited)
      : QStyledItemDelegate(view), FPathEdited(std::move(pathEdited))
  {}

  // The row whose badge the mouse is on. Being a persistent index, it turns invalid when its row
  // is removed, where a plain index could come to name another row.
  QPersistentModelIndex Hot;
  // The top-level row under the mouse, the mouse in the viewport, and whether the left button is down.
  QPersistentModelIndex Hover;
  // Kept after the last mouse event so that LoadSourceTree can work out which new row lies under a
  // mouse that has not moved.
  QPoint Mouse;
  bool Pressed = false;

  // Where the badge of the row was drawn last; a row not drawn yet has none to click.
  QRect BadgeRect(const QModelIndex& index) const
  {
    // Clicks are tested against the place really painted, not against a second calculation. A row
    // without a badge, or one not painted yet, gives an empty rectangle, which contains no point,
    // so the click goes on to the view.
    const auto painted = FPainted.constFind(QPersistentModelIndex(index));
    return painted == FPainted.constEnd() || index.data(BadgeRole).toString().isEmpty() ? QRect() : *painted;
  }

  // The "..." button of a cell: a square of the row's height at its right end.
  static QRect ButtonRect(const QRect& cell)
  {
    // For a cell that ends at pixel 199 and is 20 high, the square starts at 199 + 1 - 20 = 180
    // and ends at 199, flush with the cell.
    return QRect(cell.right() + 1 - cell.height(), cell.top(), cell.height(), cell.height());
  }

  // Answers for painting and, through ChangeSourceButtonRect, for clicks, so a button that is not
  // drawn cannot be pressed.
  bool ShowsButton(const QModelIndex& index) const
  {
    return Hover.isValid() && index == Hover && !index.parent().isValid();
  }

  // Rows with neither badge nor button go to the base class. The others are painted in layers: the
  // style draws the cell without its text, then the elided name, the badge and the button are
  // drawn over it.
  void paint(QPainter* painter, const QStyleOptionViewItem& given, const QModelIndex& index) const override
  {
    const QString badge = index.data(BadgeRole).toString();
    const bool button = ShowsButton(index);
    if (badge.isEmpty() && !button) {
      QStyledItemDelegate::paint(painter, given, index);
      return;
    }
    QStyleOptionViewItem option = given;
    initStyleOption(&option, index);
    // Measured before the text is cleared below, since Layout reads option.text. The button's
    // width is the row height and is kept free only while the button shows, so a long name
    // shortens as the mouse enters the row.
    const TLayout layout = Layout(option, badge, button ? option.rect.height() : 0);
    if (!badge.isEmpty())
      FPainted.insert(QPersistentModelIndex(index), layout.Badge);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The row's background and focus as the style draws them; the name, the badge and the button here.
    option.text.clear();
    // The text is empty by now, so the style paints background, icon, check box and focus but not
    // the name, which would otherwise appear twice.
    style->drawControl(QStyle::CE_ItemViewItem, &option, painter, widget);
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(layout.Name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, layout.ElidedName);
    if (!badge.isEmpty()) {
      QFont font = option.font;
      // HoverSourceRowAt sets Hot and repaints the viewport; the underline follows from comparing
      // indexes here.
      font.setUnderline(Hot == index);
      painter->setFont(font);
      painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Link));
      painter->drawText(layout.Badge, Qt::AlignCenter | Qt::TextSingleLine, badge);
    }
    painter->restore();
    if (button)
      DrawButton(painter, option, style);
  }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    // The path of a table of a source of several tables is no path of its own.
    return index.parent().isValid() ? nullptr : QStyledItemDelegate::createEditor(parent, option, index);
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override
  {
    if (auto* line = qobject_cast<QLineEdit*>(editor))
      line->setText(index.siblingAtColumn(0).data(FilePathRole).toString());
  }

  // The model is left alone, so the row keeps its old name until the source is replaced and the
  // list is built again. A commit without a change arrives here too;
  // UpdateImportSourceWithTableMapping drops it because the path is the same.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
  {
    if (auto* line = qobject_cast<QLineEdit*>(editor))
      FPathEdited(index, line->text().trimmed());
  }

private:
  // ElidedName already fits the width of Name, so paint draws it without clipping. Badge is also
  // what the click test uses once it has been painted.
  struct TLayout {
    QRect Name;
    QString ElidedName;
    QRect Badge;
  };

  // No widget stands behind this button; its look comes from the cell's palette, font metrics and
  // direction, and its state from the mouse data HoverSourceRowAt leaves in the delegate.
  void DrawButton(QPainter* painter, const QStyleOptionViewItem& option, QStyle* style) const
  {
    QStyleOptionButton button;
    button.rect = ButtonRect(option.rect);
    button.palette = option.palette;
    button.fontMetrics = option.fontMetrics;
    button.direction = option.direction;
    button.text = u"..."_s;
    const bool hot = button.rect.contains(Mouse);
    button.state = QStyle::State_Enabled | (hot && Pressed ? QStyle::State_Sunken : QStyle::State_Raised);
    if (hot)
      button.state |= QStyle::State_MouseOver;
    style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
  }

  // Say the text starts at 10, the cell ends at 200, 20 are reserved and the badge text is 30
  // wide: the free edge is 180 and the badge takes 34. A name 60 wide puts the badge at 10 + 60 +
  // 4 = 74. A name 300 wide would pass the edge, so the badge stops at 180 - 34 = 146 and the name
  // is cut to 146 - 4 - 10 = 132.
  static TLayout Layout(const QStyleOptionViewItem& option, const QString& badge, int reserved)
  {
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect text =
      style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget).adjusted(margin, 0, -margin, 0);
    const int right = std::min(text.right() + 1, option.rect.right() + 1 - reserved);
    const QFontMetrics metrics(option.font);
    const int width = badge.isEmpty() ? 0 : metrics.horizontalAdvance(badge) + BadgeGap;
    // After the name; at the free room's right edge when the name leaves no room.
    const int x = std::min(text.left() + metrics.horizontalAdvance(option.text) + BadgeGap, right - width);
    const int height = metrics.height();
    TLayout layout;
    layout.Badge = QRect(x, text.top() + (text.height() - height) / 2, width, height);
    const int nameRight = badge.isEmpty() ? right : x - BadgeGap;
    // A column too narrow for badge and button would give a negative width; the name then gets no
    // room at all.
    layout.Name = QRect(text.left(), text.top(), std::max(0, nameRight - text.left()), text.height());
    layout.ElidedName = metrics.elidedText(option.text, Qt::ElideRight, layout.Name.width());
    return layout;
  }

  TPathEdited FPathEdited;
  // Mutable because paint, a const method, fills it. Each painting of a badge replaces the row's
  // entry, so the places follow scrolling and resizing.
  mutable QHash<QPersistentModelIndex, QRect> FPainted;
};

// The target table cell of a table row: typed or picked; other rows have no target to edit.
class TTargetTableDelegate final : public TPickListDelegate {
public:
  using TPickListDelegate::TPickListDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    return index.siblingAtColumn(0).data(MappingRowRole).toBool()
             ? TPickListDelegate::createEditor(parent, option, index)
             : nullptr;
  }
};

// Builds widgets only; the import is bound later by PrepareShow_EmbbedMode. Handlers that can fire
// before that, such as those of the encoding box and the move buttons, test FBound.
TImportWizardFrame::TImportWizardFrame(QWidget* owner, const TPreviewEditorFactory& makePreviewEditor)
    : QWidget(owner), FTitleCaption(Translate(u"Import Wizard"_s)), ttProgress(new QTimer(this))
{
  SetupControls(makePreviewEditor);
  // The run's figures are polled about 20 times a second. The timer is started by the started
  // notification and stopped by the completed one.
  ttProgress->setInterval(50);
  connect(ttProgress, &QTimer::timeout, this, &TImportWizardFrame::RefreshImportProgress);
  // Icons and the error colour are fixed when they are set, so a theme change has to set them
  // again. MarkDuplicateMappings is called because it gives out the warning icon.
  connect(&TThemeNotifier::Instance(), &TThemeNotifier::ThemeChanged, this, [this] {
    RedrawRowPictures(vtSourceFile, scSource);
    RedrawRowPictures(vtObjects, 0);
    for (int i = 0; i < vtSourceFile->topLevelItemCount(); ++i)
      ShowSourceError(vtSourceFile->topLevelItem(i));
    MarkDuplicateMappings();
  });
}

TImportWizardFrame::~TImportWizardFrame()
{
  // Goes first: from here on the alive checks held by running works fail, so their closing parts
  // return before they touch this frame.
  RemoveFormID(FFrameID);
  // A work that ends after the frame has gone no longer reaches EndWork: its busy cursor goes here.
  for (; FWorkCount > 0; --FWorkCount)
    QApplication::restoreOverrideCursor();
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
  // Closes the two brackets PrepareShow_EmbbedMode opened for the frame's whole life. A frame that
  // was never prepared has none to close.
  if (FBound) {
    FCMImport.endAccess();
    FCMForm.endAccess();
  }
}

// The value format rows are not told here; they take FParentFormID each time LoadSourceValueFormat
// shows them, so a later change reaches them at the next load.
void TImportWizardFrame::SetParentFormID(uint32_t value)
{
  FParentFormID = value;
  FPreviewDataFrame->SetParentFormID(value);
  FSettingPreviewDataFrame->SetParentFormID(value);
}

void TImportWizardFrame::SetTitleCaption(const QString& value)
{
  FTitleCaption = value;
  UpdateCaption(false);
}

// Controls ------------------------------------------------------------------------------------

void TImportWizardFrame::SetupControls(const TPreviewEditorFactory& makePreviewEditor)
{
  laInfo = new QLabel(this);
  QFont font = laInfo->font();
  font.setPointSize(12);
  laInfo->setFont(font);
  BindThemeColor(laInfo, QPalette::WindowText, TThemeColor::WizardStepInfoText);
  // Sized by the step shown: a short step does not scroll by the height of the mapping step.
  ImportPageControl = new TShownPageStack(this);
  tsFile = MakeFilePage(makePreviewEditor);
  tsDataMapping = MakeDataMappingPage();
  tsMode = MakeModePage();
  tsPreview = MakePreviewPage();
  tsProgress = MakeProgressPage();
  for (QWidget* page : {tsFile, tsDataMapping, tsMode, tsPreview, tsProgress})
    ImportPageControl->addWidget(page);
  MakeButtons();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(laInfo);
  // The steps scroll in a window too small for them, keeping the button row whole in view.
  auto* pages = new QScrollArea(this);
  pages->setFrameShape(QFrame::NoFrame);
  pages->setWidgetResizable(true);
  pages->setWidget(ImportPageControl);
  // Resizes of this viewport and of the settings page both lead to FitSettingsRow through
  // eventFilter, because either can change the width the settings have.
  FStepsView = pages->viewport();
  FStepsView->installEventFilter(this);
  tsDataMapping->installEventFilter(this);
  layout->addWidget(pages, 1);
  layout->addWidget(plButton);
}

QWidget* TImportWizardFrame::MakeFilePage(const TPreviewEditorFactory& makePreviewEditor)
{
  auto* page = new QWidget(this);
  auto* border = new QFrame(page);
  border->setFrameShape(QFrame::StyledPanel);
  plImportFromSourceTreeMultiple = new QWidget(border);
  vtSourceFile = new QTreeWidget(plImportFromSourceTreeMultiple);
  // The row travels as a persistent index because the list may be rebuilt before the queued call
  // runs; SourcePathEdited then finds it invalid and does nothing.
  FBadgeDelegate = new TSourceBadgeDelegate(vtSourceFile, [this](const QModelIndex& index, const QString& path) {
    // The editor closes before the source is replaced.
    QMetaObject::invokeMethod(
      this, [this, row = QPersistentModelIndex(index), path] { SourcePathEdited(row, path); }, Qt::QueuedConnection);
  });
  vtSourceFile->setItemDelegateForColumn(scSource, FBadgeDelegate);
  // Without tracking, move events come only while a button is held, and neither the "..." button
  // nor the badge's underline would follow the mouse.
  vtSourceFile->setMouseTracking(true);
  // A click on the selected row edits the cell clicked: a top-level row's path, a table's target.
  vtSourceFile->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  // The view only starts the drag. eventFilter takes the drag and drop events of the viewport and
  // asks the core library for the move.
  vtSourceFile->setDragEnabled(true);
  // This signal has two receivers that share the work by column: ticks in the source column go to
  // SourceRowChecked, names in the target column to TargetTableEdited. Code that changes rows
  // itself blocks the list's signals, or its writing would be taken for the user's.
  connect(vtSourceFile, &QTreeWidget::itemChanged, this, &TImportWizardFrame::SourceRowChecked);
  connect(vtSourceFile, &QTreeWidget::currentItemChanged, this, &TImportWizardFrame::UpdateFilePreview);
  connect(vtSourceFile, &QTreeWidget::currentItemChanged, this, &TImportWizardFrame::UpdateMoveButtons);
  connect(vtSourceFile, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
    if (column != scSource)
      return;
    item->setExpanded(true);
    EditSelectedRow();
  });
  // A child of the viewport, so that the coordinates visualItemRect gives can be used for it as
  // they are.
  FDropMarker = new QWidget(vtSourceFile->viewport());
  FDropMarker->setAutoFillBackground(true);
  FDropMarker->setBackgroundRole(QPalette::Text);
  FDropMarker->hide();
  vtSourceFile->setColumnCount(scCount);
  vtSourceFile->setHeaderLabels({QString(), Translate(u"Source File"_s), Translate(u"Target Table"_s), QString()});
  // The tree's lines and the check boxes stand in the source column, after the warning mark.
  vtSourceFile->setTreePosition(scSource);
  // A target table is typed, or picked among the target's tables; "(New Table)" asks for a name.
  vtSourceFile->setItemDelegateForColumn(scTarget,
                                         new TTargetTableDelegate([this] { return TargetTableChoices(); }, this));
  connect(vtSourceFile, &QTreeWidget::itemChanged, this, &TImportWizardFrame::TargetTableEdited);
  vtSourceFile->header()->setSectionResizeMode(scSource, QHeaderView::Stretch);
  vtSourceFile->header()->setStretchLastSection(false);
  vtSourceFile->installEventFilter(this);
  vtSourceFile->setAcceptDrops(true);
  // The viewport receives the mouse and drag events, while the list's own filter above is there
  // for its resize, which shares out the column widths.
  vtSourceFile->viewport()->installEventFilter(this);
  btAddSource = new QPushButton(Translate(u"Add File..."_s), page);
  btRemoveSource = new QPushButton(Translate(u"Remove"_s), page);
  connect(btAddSource, &QPushButton::clicked, this, [this] {
    const QString path = AskForFilePath(FBrowseSourceFileType);
    if (!path.isEmpty())
      AddImportSource(path);
  });
  connect(btRemoveSource, &QPushButton::clicked, this, &TImportWizardFrame::RemoveSelectedSource);
  // "Edit": a source row asks for its file or ODBC source again, a table row picks its source's
  // tables again.
  vtSourceFile->setContextMenuPolicy(Qt::CustomContextMenu);
  miChangeFile = new QAction(Translate(u"Edit"_s), this);
  connect(miChangeFile, &QAction::triggered, this, &TImportWizardFrame::EditSelectedRow);
  connect(vtSourceFile, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (!vtSourceFile->itemAt(at))
      return;
    // Shown without waiting, so the menu deletes itself when closed. The action belongs to the
    // frame and outlives each menu.
    auto* menu = new QMenu(vtSourceFile);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(miChangeFile);
    menu->popup(vtSourceFile->viewport()->mapToGlobal(at));
  });
  auto* treeLayout = new QVBoxLayout(plImportFromSourceTreeMultiple);
  treeLayout->setContentsMargins(0, 0, 0, 0);
  treeLayout->addWidget(vtSourceFile);
  // An import without tables shows an empty panel in the list's place.
  plImportFromHintsContainerMultiple = new QWidget(border);
  laImportFromMultipleEmpty = new QLabel(plImportFromHintsContainerMultiple);
  laImportFromMultipleEmpty->setForegroundRole(QPalette::PlaceholderText);
  laImportFromMultipleEmpty->setAlignment(Qt::AlignCenter);
  auto* hintLayout = new QVBoxLayout(plImportFromHintsContainerMultiple);
  hintLayout->addWidget(laImportFromMultipleEmpty);
  plImportFromHintsContainerMultiple->hide();
  auto* borderLayout = new QVBoxLayout(border);
  borderLayout->setContentsMargins(1, 1, 1, 1);
  borderLayout->addWidget(plImportFromSourceTreeMultiple);
  borderLayout->addWidget(plImportFromHintsContainerMultiple);
  // The selected row moves among its siblings: a source among the sources, a table within its source.
  btOrderMoveUp = new QToolButton(page);
  btOrderMoveDown = new QToolButton(page);
  btOrderMoveUp->setToolTip(Translate(u"Move Up"_s));
  btOrderMoveDown->setToolTip(Translate(u"Move Down"_s));
  LoadImageFromResourceName(this, btOrderMoveUp, u"BB2_UP"_s, false, true);
  LoadImageFromResourceName(this, btOrderMoveDown, u"BB2_DOWN"_s, false, true);
  connect(btOrderMoveUp, &QToolButton::clicked, this, [this] { MoveSelectedSource(true); });
  connect(btOrderMoveDown, &QToolButton::clicked, this, [this] { MoveSelectedSource(false); });
  // With nothing bound and no row selected this disables both buttons.
  UpdateMoveButtons();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btAddSource);
  buttons->addWidget(btRemoveSource);
  buttons->addStretch();
  buttons->addWidget(btOrderMoveUp);
  buttons->addWidget(btOrderMoveDown);
  laEncoding = new QLabel(Translate(u"Encoding"_s) + u':', page);
  cbEncoding = new QComboBox(page);
  cbEncoding->setEditable(true);
  // A typed number must not become an entry, since it would carry no code page. It stays in the
  // edit field, and SaveSourceEncoding reads it from there.
  cbEncoding->setInsertPolicy(QComboBox::NoInsert);
  for (const auto& [codePage, name] : TextEncodings())
    cbEncoding->addItem(name, codePage);
  laEncoding->setBuddy(cbEncoding);
  // A changed encoding reads every table's fields anew; the choice is written when the step is left.
  connect(cbEncoding, &QComboBox::currentTextChanged, this, [this] {
    // Filling the box while the page is being built also changes its text, at a time when there is
    // no form service to tell.
    if (FBound)
      CCDeverir->importFormNotifyPropertyChanged(FCSFormHandle, TCMImport::ImportEncoding);
  });
  // Hidden until ShowStep finds that the form takes an encoding. Loading, saving and validating
  // read isHidden as "no encoding here"; it is the widget's own state and so stays right while
  // another page is shown.
  for (QWidget* part : {static_cast<QWidget*>(laEncoding), static_cast<QWidget*>(cbEncoding)})
    part->hide();
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(laEncoding);
  layout->addWidget(cbEncoding);
  layout->addWidget(border, 1);
  layout->addLayout(buttons);
  layout->addWidget(MakeTableSelection(page), 1);
  layout->addWidget(MakeFilePreview(page, makePreviewEditor));
  return page;
}

QWidget* TImportWizardFrame::MakeTableSelection(QWidget* page)
{
  plTableSelection = new QWidget(page);
  laTables = new QLabel(Translate(u"Tables"_s) + u':', plTableSelection);
  clTables = new QListWidget(plTableSelection);
  laTables->setBuddy(clTables);
  // A tick leads to TableSelectionChanged, which writes all ticks and rebuilds the source tree.
  // Code that sets ticks itself therefore blocks this list's signals.
  connect(clTables, &QListWidget::itemChanged, this, &TImportWizardFrame::TableSelectionChanged);
  connect(clTables, &QListWidget::currentItemChanged, this, &TImportWizardFrame::UpdateQueryButtons);
  btSelectAll = new QPushButton(Translate(u"Select All"_s), plTableSelection);
  btUnselectAll = new QPushButton(Translate(u"Unselect All"_s), plTableSelection);
  btAddQry = new QPushButton(Translate(u"Add Query"_s), plTableSelection);
  btDelQry = new QPushButton(Translate(u"Delete Query"_s), plTableSelection);
  btModQry = new QPushButton(Translate(u"Modify Query"_s), plTableSelection);
  btSecurity = new QPushButton(Translate(u"Security"_s), plTableSelection);
  connect(btSelectAll, &QPushButton::clicked, this, [this] { CheckAllTables(true); });
  connect(btUnselectAll, &QPushButton::clicked, this, [this] { CheckAllTables(false); });
  connect(btAddQry, &QPushButton::clicked, this, &TImportWizardFrame::btAddQryClick);
  connect(btDelQry, &QPushButton::clicked, this, &TImportWizardFrame::btDelQryClick);
  connect(btModQry, &QPushButton::clicked, this, &TImportWizardFrame::btModQryClick);
  connect(btSecurity, &QPushButton::clicked, this, &TImportWizardFrame::btSecurityClick);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {btSelectAll, btUnselectAll, btAddQry, btDelQry, btModQry, btSecurity}) {
    // Pixel sizes are given for 96 dots per inch and scaled: 100 stays 100 there and becomes 150
    // at 144.
    button->setMinimumWidth(logicalDpiX() * 100 / 96);
    buttons->addWidget(button);
  }
  buttons->addStretch();
  auto* list = new QHBoxLayout;
  list->addWidget(clTables, 1);
  list->addLayout(buttons);
  auto* layout = new QVBoxLayout(plTableSelection);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(laTables);
  layout->addLayout(list, 1);
  // ShowStep shows the panel when the form supports it. SaveSourceStep writes the ticks of this
  // list only when the panel is not hidden.
  plTableSelection->hide();
  return plTableSelection;
}

QWidget* TImportWizardFrame::MakeFilePreview(QWidget* page, const TPreviewEditorFactory& makePreviewEditor)
{
  plFilePreview = new QWidget(page);
  plFilePreview->setFixedHeight(logicalDpiY() * 240 / 96);
  laFilePreview = new QLabel(Translate(u"File Preview"_s) + u':', plFilePreview);
  laNoOfRows1 = new QLabel(u"*"_s + Translate(u"Showing first %1 rows"_s).arg(PreviewRowCount), plFilePreview);
  auto* header = new QHBoxLayout;
  header->addWidget(laFilePreview, 1);
  header->addWidget(laNoOfRows1);
  auto* memoPanel = new QWidget(plFilePreview);
  // The caller may pass an empty factory; a plain text editor then takes its place.
  FFilePreviewMemo = makePreviewEditor ? makePreviewEditor(memoPanel) : CreatePlainQueryTextEditor(memoPanel);
  FFilePreviewMemo->SetReadOnly(true);
  // A source row has no rows of its own: a picture and a hint stand in the preview's place.
  plFilePreviewEmpty = new QWidget(plFilePreview);
  imFilePreviewEmpty = new QLabel(plFilePreviewEmpty);
  laFilePreviewEmpty = new QLabel(plFilePreviewEmpty);
  QFont hint = laFilePreviewEmpty->font();
  hint.setPointSize(10);
  laFilePreviewEmpty->setFont(hint);
  laFilePreviewEmpty->setForegroundRole(QPalette::PlaceholderText);
  auto* center = new QHBoxLayout(plFilePreviewEmpty);
  center->addStretch();
  center->addWidget(imFilePreviewEmpty);
  center->addWidget(laFilePreviewEmpty);
  center->addStretch();
  auto* layout = new QVBoxLayout(plFilePreview);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(header);
  layout->addWidget(memoPanel, 1);
  layout->addWidget(plFilePreviewEmpty, 1);
  // At first only the hint is left visible. From then on UpdateFilePreview shows either these
  // parts or the hint, not both.
  for (QWidget* part : {static_cast<QWidget*>(laFilePreview), static_cast<QWidget*>(laNoOfRows1), memoPanel})
    part->hide();
  return plFilePreview;
}

QWidget* TImportWizardFrame::MakeDataMappingPage()
{
  auto* page = new QWidget(this);
  vtObjects = new QTreeWidget(page);
  vtObjects->setHeaderLabel(Translate(u"Import Files"_s));
  // A narrow list cuts its names short: their tooltips tell them whole.
  vtObjects->setItemDelegate(new TElidedTextTipDelegate(vtObjects));
  // Nodes are dragged to move, merge or separate them; the frame decides what a drop does.
  vtObjects->setDragEnabled(true);
  vtObjects->setAcceptDrops(true);
  vtObjects->viewport()->installEventFilter(this);
  vtObjects->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(vtObjects, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
            // The file of a source of several tables holds its groups only: it is never current.
            if (current && current->data(0, NodeTypeRole).toInt() == dntUnknown) {
              // The old node is put back with signals blocked, so this handler does not run a
              // second time and the settings on show stay as they are.
              const QSignalBlocker block(vtObjects);
              vtObjects->setCurrentItem(previous);
              return;
            }
            // While RebuildDataMappingTree clears and fills the tree the current node changes by
            // itself; reacting to that would save and load settings against a half built tree.
            if (FLoading)
              return;
            // The grid still holds the rows of the mapping shown before, so they are written back
            // first; loading then replaces them.
            SaveTableSettings();
            ShowDataMappingNodeSettings();
          });
  connect(vtObjects, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QTreeWidgetItem* item = vtObjects->itemAt(at);
    if (!item || !FCanClose)
      return;
    // The menu's actions work on the current node, so the node under the mouse is made current
    // before the menu is prepared.
    vtObjects->setCurrentItem(item);
    PrepareDataMappingMenu(item);
    QMenu* menu = item->data(0, NodeTypeRole).toInt() == dntSource ? FGroupMenu : FMappingMenu;
    // The file node of a source with several tables gets no menu, and neither do mappings while
    // such a source is listed, because merging, separating and moving are off then. Groups keep
    // theirs for copying and pasting settings.
    if (item->data(0, NodeTypeRole).toInt() == dntUnknown ||
        (item->data(0, NodeTypeRole).toInt() == dntTarget && HasMultiTableSource()))
      return;
    menu->popup(vtObjects->viewport()->mapToGlobal(at));
  });
  FGroupMenu = new QMenu(vtObjects);
  miCopySetting = FGroupMenu->addAction(Translate(u"Copy Settings"_s), this, &TImportWizardFrame::CopySettings);
  miPasteSetting = FGroupMenu->addAction(Translate(u"Paste Settings"_s), this, &TImportWizardFrame::PasteSettings);
  FGroupMenu->addSeparator();
  miMoveGroupUp = FGroupMenu->addAction(Translate(u"Move Up"_s), this, [this] { MoveSelectedGroup(false); });
  miMoveGroupDown = FGroupMenu->addAction(Translate(u"Move Down"_s), this, [this] { MoveSelectedGroup(true); });
  FMappingMenu = new QMenu(vtObjects);
  miMergeTo = FMappingMenu->addMenu(Translate(u"Merge to"_s) + u"..."_s);
  miSeparateIntoNewMapping = FMappingMenu->addAction(Translate(u"Separate into new mapping"_s), this,
                                                     &TImportWizardFrame::SeparateSelectedMapping);
  FMappingMenu->addSeparator();
  miMoveUpWithinGroup = FMappingMenu->addAction(Translate(u"Move Up"_s), this, [this] { MoveSelectedMapping(false); });
  miMoveDownWithinGroup =
    FMappingMenu->addAction(Translate(u"Move Down"_s), this, [this] { MoveSelectedMapping(true); });

  auto* formatting = new QGroupBox(Translate(u"Formatting"_s), page);
  cbFormatEncoding = new QComboBox(formatting);
  for (const auto& [codePage, name] : TextEncodings())
    cbFormatEncoding->addItem(name, codePage);
  // A long encoding's name shortens (with an ellipsis) rather than widen the page.
  cbFormatEncoding->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cbFormatEncoding->setMinimumContentsLength(16);
  edFieldDelimiter = new QLineEdit(formatting);
  edTextQualifier = new QLineEdit(formatting);
  auto* separation = new QWidget(page);
  cbFieldSeparation = new QComboBox(separation);
  cbFieldSeparation->setObjectName(u"cbFieldSeparation"_s);
  // The item data is the value written as the field separation type. LoadTableSettings picks the
  // entry by index, 0 or 1, so order and data have to agree.
  cbFieldSeparation->addItem(Translate(u"Delimited"_s), 0);
  cbFieldSeparation->addItem(Translate(u"Fixed Width"_s), 1);
  edFieldNameRow = new QSpinBox(formatting);
  edFirstDataRow = new QSpinBox(formatting);
  // A names row of 0 is allowed, while data starts at row 1 at the earliest. ReadFirstDataRow
  // gives at least 1 as well, so its result fits the field's lower limit.
  edFieldNameRow->setRange(0, 1000000);
  edFirstDataRow->setRange(1, 1000000);
  auto* form = new QFormLayout(formatting);
  form->addRow(Translate(u"Encoding:"_s), cbFormatEncoding);
  form->addRow(Translate(u"Field Delimiter:"_s), edFieldDelimiter);
  form->addRow(Translate(u"Text Qualifier:"_s), edTextQualifier);
  form->addRow(Translate(u"Field Name Row:"_s), edFieldNameRow);
  form->addRow(Translate(u"First Data Row:"_s), edFirstDataRow);
  // editingFinished also comes when a field merely loses the focus, so FormattingChanged compares
  // with the stored values before it starts any work.
  for (QLineEdit* edit : {edFieldDelimiter, edTextQualifier})
    connect(edit, &QLineEdit::editingFinished, this, &TImportWizardFrame::FormattingChanged);
  for (QSpinBox* spin : {edFieldNameRow, edFirstDataRow})
    connect(spin, &QSpinBox::editingFinished, this, &TImportWizardFrame::FormattingChanged);
  // activated comes from the user's choice and not from setCurrentIndex, so LoadTableSettings can
  // set the boxes without starting another read.
  for (QComboBox* box : {cbFormatEncoding, cbFieldSeparation})
    connect(box, &QComboBox::activated, this, &TImportWizardFrame::FormattingChanged);
  FFormatControlFrame = new TControlFrame(page);
  // As tall as its rows and as wide as them, which the file's preview beside it makes room for:
  // the step scrolls as one page, so no row is cut by a scroll box of its own.
  FFormatControlFrame->OnScrollSizeChange = [this](QSize size) {
    FFormatControlFrame->setFixedHeight(size.height());
    FFormatControlFrame->setMinimumWidth(size.width() + FFormatControlFrame->Scaled(8));
  };
  FFormatControlFrame->hide();
  meFilePreview = new QPlainTextEdit(page);
  meFilePreview->setReadOnly(true);
  meFilePreview->setLineWrapMode(QPlainTextEdit::NoWrap);
  laResultPreview = new QLabel(page);
  laResultPreview->setObjectName(u"laResultPreview"_s);
  // Shown in the preview's place when the fields have fixed widths; ApplySeparationTypeLayout
  // switches the two.
  plFormatBreaks = new TImportBreakRuler(page);
  plFormatBreaks->hide();
  // A changed break is written to the mapping at once, but the fields are read again only when the
  // timer below runs out.
  connect(plFormatBreaks, &TImportBreakRuler::BreaksChanged, this, &TImportWizardFrame::BreaksEdited);
  FBreaksReread = new QTimer(this);
  FBreaksReread->setSingleShot(true);
  // A double click makes a break and deletes it again: the fields are read once it is over.
  FBreaksReread->setInterval(QApplication::doubleClickInterval());
  connect(FBreaksReread, &QTimer::timeout, this, &TImportWizardFrame::RereadFieldsAfterBreaks);
  grFieldMapping = new QTableWidget(0, fcCount, page);
  grFieldMapping->setHorizontalHeaderLabels({QString(), Translate(u"Source Field"_s), Translate(u"Target Field"_s),
                                             Translate(u"Type"_s), Translate(u"Length"_s), Translate(u"Scale"_s),
                                             Translate(u"Primary Key"_s), Translate(u"Format"_s)});
  const int columnWidths[fcCount] = {20, 120, 120, 80, 50, 50, 80, 70};
  // The tick column is narrower than the style's least section.
  grFieldMapping->horizontalHeader()->setMinimumSectionSize(logicalDpiX() * columnWidths[fcSelected] / 96);
  for (int column = 0; column < fcCount; ++column)
    grFieldMapping->setColumnWidth(column, logicalDpiX() * columnWidths[column] / 96);
  grFieldMapping->horizontalHeader()->setStretchLastSection(true);
  grFieldMapping->verticalHeader()->hide();
  grFieldMapping->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  // Hidden cells are filled on loading and written back on saving like the others, so their values
  // survive. Length, scale and key are hidden again with each table shown; the format column
  // appears once a field has a format of its own.
  for (const TFieldColumn hidden : {fcLength, fcScale, fcKey, fcFormat})
    grFieldMapping->setColumnHidden(hidden, true);
  // A field of a table the target has is picked among that table's fields.
  grFieldMapping->setItemDelegateForColumn(fcTarget,
                                           new TPickListDelegate([this] { return TargetFieldNames(); }, this));
  // A new field's type is typed, or picked among the types the core library lists.
  grFieldMapping->setItemDelegateForColumn(fcType, new TPickListDelegate([this] { return FFieldTypes; }, this));
  // Ticks and typed cells alike arrive here. LoadTableSettings and the other fillers block the
  // grid's signals, or each cell they set would count as a commit.
  connect(grFieldMapping, &QTableWidget::itemChanged, this, &TImportWizardFrame::FieldRowCommitted);
  // The rows the mapping would import as its fields stand.
  laSettingPreviewTitle = new QLabel(Translate(u"Result Preview"_s) + u':', page);
  laNoOfRows2 = new QLabel(u"*"_s + Translate(u"Showing first %1 rows"_s).arg(PreviewRowCount), page);
  FSettingPreviewDataFrame = new TDataEditFrame(page);
  FSettingPreviewDataFrame->Navigator()->hide();
  FSettingPreviewDataFrame->hide();
  plFieldInfoTop = new QWidget(page);
  laFieldSourceTable = new QLabel(Translate(u"Source"_s) + u':', plFieldInfoTop);
  laFieldSourceTableValue = new QLabel(plFieldInfoTop);
  laFieldTargetTable = new QLabel(Translate(u"Target Table"_s) + u':', plFieldInfoTop);
  laFieldTargetTableValue = new QLabel(plFieldInfoTop);
  laFieldConditionQuery = new QLabel(Translate(u"Condition Query"_s) + u':', plFieldInfoTop);
  laFieldConditionQueryValue = new QLabel(plFieldInfoTop);
  btFieldConditionQuery = new QPushButton(u"..."_s, plFieldInfoTop);
  laFieldMappings = new QLabel(Translate(u"Field Mappings"_s) + u':', plFieldInfoTop);
  for (QLabel* value : {laFieldSourceTableValue, laFieldTargetTableValue})
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A click on the condition edits it, as its button does.
  laFieldConditionQueryValue->setCursor(Qt::PointingHandCursor);
  laFieldConditionQueryValue->installEventFilter(this);
  btFieldConditionQuery->setFixedWidth(btFieldConditionQuery->sizeHint().height() + 8);
  connect(btFieldConditionQuery, &QPushButton::clicked, this, &TImportWizardFrame::EditConditionQuery);
  auto* info = new QGridLayout(plFieldInfoTop);
  info->setContentsMargins(0, 0, 0, 0);
  // The grid adds its spacing after the column, so taking it off here makes the values start 140
  // pixels in, at 96 dots per inch.
  info->setColumnMinimumWidth(0, logicalDpiX() * 140 / 96 - info->horizontalSpacing());
  info->setColumnStretch(1, 1);
  info->addWidget(laFieldSourceTable, 0, 0);
  info->addWidget(laFieldSourceTableValue, 0, 1, 1, 2);
  info->addWidget(laFieldTargetTable, 1, 0);
  info->addWidget(laFieldTargetTableValue, 1, 1, 1, 2);
  info->addWidget(laFieldConditionQuery, 2, 0);
  info->addWidget(laFieldConditionQueryValue, 2, 1);
  info->addWidget(btFieldConditionQuery, 2, 2);
  info->addWidget(laFieldMappings, 3, 0, 1, 3);
  plFieldInfoTop->hide();
  grFieldMapping->setContextMenuPolicy(Qt::CustomContextMenu);
  FFieldMenu = new QMenu(grFieldMapping);
  miSettingSelectAll = FFieldMenu->addAction(Translate(u"Select All"_s), this, [this] { SelectAllFields(true); });
  miSettingUnselectAll = FFieldMenu->addAction(Translate(u"Unselect All"_s), this, [this] { SelectAllFields(false); });
  FFieldMenu->addSeparator();
  miSettingReDetectAllFieldTypes =
    FFieldMenu->addAction(Translate(u"Re-detect All Field Types"_s), this, [this] { ReDetectFieldTypes(true); });
  miSettingReDetectFieldType =
    FFieldMenu->addAction(Translate(u"Re-detect Field Type"_s), this, [this] { ReDetectFieldTypes(false); });
  FCustomFieldSeparator = FFieldMenu->addSeparator();
  miSettingCustomField =
    FFieldMenu->addAction(Translate(u"Custom Field Format"_s), this, &TImportWizardFrame::EditCustomFieldFormat);
  miSettingRemoveCustomField = FFieldMenu->addAction(Translate(u"Remove Custom Field Format"_s), this,
                                                     &TImportWizardFrame::RemoveCustomFieldFormat);
  FFieldMatchMenu = new QMenu(grFieldMapping);
  miSettingMatchAllByName =
    FFieldMatchMenu->addAction(Translate(u"Match All by Name"_s), this, [this] { MatchFields(fmByName); });
  miSettingMatchAllByPosition =
    FFieldMatchMenu->addAction(Translate(u"Match All by Position"_s), this, [this] { MatchFields(fmByPosition); });
  miSettingClearAllMatches =
    FFieldMatchMenu->addAction(Translate(u"Clear All Matches"_s), this, [this] { MatchFields(fmClear); });
  FFieldMatchMenu->addSeparator();
  // These two actions, and the two custom format ones below, are the same objects as in the other
  // menu, so PrepareFieldMenu sets their state once for both. Separators are not shared and are
  // switched separately.
  FFieldMatchMenu->addAction(miSettingSelectAll);
  FFieldMatchMenu->addAction(miSettingUnselectAll);
  FFieldMatchMenu->addSeparator();
  miSettingDuplicateFieldMapping = FFieldMatchMenu->addAction(Translate(u"Duplicate Field Mapping"_s), this,
                                                              &TImportWizardFrame::DuplicateFieldMapping);
  FMatchCustomFieldSeparator = FFieldMatchMenu->addSeparator();
  FFieldMatchMenu->addAction(miSettingCustomField);
  FFieldMatchMenu->addAction(miSettingRemoveCustomField);
  connect(grFieldMapping, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // No menu without a mapping on show, nor while a work runs, since the rows may be replaced
    // under it.
    if (!FSettingsMapping || !FCanClose)
      return;
    // The actions read the grid's current row, so the row clicked becomes current first. A click
    // beside the rows keeps the one selected before.
    if (QTableWidgetItem* item = grFieldMapping->itemAt(at))
      grFieldMapping->setCurrentCell(item->row(), item->column());
    PrepareFieldMenu();
    // A new table's fields are chosen; an existing table's are matched onto its own. A
    // collection has no fields to match onto.
    const bool chosen = FCCConnType == ccMONGODB || TOpened<TCMImportTableMapping>(FSettingsMapping)->IsNewTable();
    QMenu* menu = chosen ? FFieldMenu : FFieldMatchMenu;
    menu->popup(grFieldMapping->viewport()->mapToGlobal(at));
  });

  auto* settings = new QVBoxLayout;
  settings->addWidget(formatting);
  settings->addWidget(FFormatControlFrame, 1);
  // The separation type stands over the preview it switches, beside its caption.
  auto* previewHeader = new QHBoxLayout;
  previewHeader->addWidget(laResultPreview, 1);
  auto* separationLayout = new QHBoxLayout(separation);
  separationLayout->setContentsMargins(0, 0, 0, 0);
  separationLayout->addWidget(new QLabel(Translate(u"Field Separation:"_s), separation));
  separationLayout->addWidget(cbFieldSeparation);
  previewHeader->addWidget(separation);
  auto* preview = new QVBoxLayout;
  preview->addLayout(previewHeader);
  preview->addWidget(meFilePreview, 1);
  preview->addWidget(plFormatBreaks, 1);
  // FitSettingsRow reads this layout by position: item 0 has to be the settings and item 1 the
  // preview.
  FSettingsRow = new QBoxLayout(QBoxLayout::LeftToRight);
  FSettingsRow->addLayout(settings);
  FSettingsRow->addLayout(preview, 1);
  auto* resultTitle = new QHBoxLayout;
  resultTitle->addWidget(laSettingPreviewTitle);
  resultTitle->addStretch();
  resultTitle->addWidget(laNoOfRows2);
  auto* right = new QVBoxLayout;
  right->addLayout(FSettingsRow, 3);
  right->addWidget(plFieldInfoTop);
  right->addWidget(grFieldMapping, 2);
  right->addLayout(resultTitle);
  right->addWidget(FSettingPreviewDataFrame, 2);
  auto* layout = new QHBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  // The list of files keeps its own width, the settings and the field mappings take the rest.
  vtObjects->setMaximumWidth(logicalDpiX() * ImportFilesWidth / 96);
  layout->addWidget(vtObjects);
  layout->addLayout(right, 1);
  return page;
}

void TImportWizardFrame::FitSettingsRow()
{
  // These positions are set in MakeDataMappingPage; something inserted before them would make the
  // widths below those of another part.
  const QLayoutItem* settings = FSettingsRow->itemAt(0);
  const QLayoutItem* preview = FSettingsRow->itemAt(1);
  const int spacing = tsDataMapping->layout()->spacing();
  // The list of files at its least, the settings at theirs and the preview at its preferred width.
  const int beside = vtObjects->minimumSizeHint().width() + spacing + settings->minimumSize().width() +
                     FSettingsRow->spacing() + preview->sizeHint().width();
  // The width the steps' view shows, which a page wider than it scrolls.
  const int room = std::min(tsDataMapping->width(), FStepsView->width());
  // With a list of 80, settings of 300, a preview of 260 and two spacings of 6, the parts need
  // 652. A room of 700 keeps them side by side, and one of 600 puts the preview below the
  // settings.
  const auto direction = room >= beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
  if (FSettingsRow->direction() != direction)
    FSettingsRow->setDirection(direction);
}

QWidget* TImportWizardFrame::MakeModePage()
{
  auto* page = new QWidget(this);
  laImportMode = new QLabel(Translate(u"Import Mode"_s) + u':', page);
  plModeButtons = new QWidget(page);
  // The layout starts empty; FillImportModes adds the buttons once the worker has read the list of
  // modes.
  new QVBoxLayout(plModeButtons);
  // The ids of this group are the modes' codes as the import stores them, so saving writes the id
  // as it is and loading compares with it.
  FImportModeGroup = new QButtonGroup(this);
  // A choice is announced at once; it reaches the import when the step is left.
  connect(FImportModeGroup, &QButtonGroup::idClicked, this,
          [this] { CCDeverir->importFormNotifyPropertyChanged(FCSFormHandle, TCMImport::ImportImportMode); });
  btAdvanced = new QPushButton(Translate(u"Advanced"_s), page);
  connect(btAdvanced, &QPushButton::clicked, this, &TImportWizardFrame::ShowAdvancedOptions);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(laImportMode);
  layout->addWidget(plModeButtons);
  layout->addStretch();
  auto* advanced = new QHBoxLayout;
  advanced->addStretch();
  advanced->addWidget(btAdvanced);
  layout->addLayout(advanced);
  return page;
}

QWidget* TImportWizardFrame::MakePreviewPage()
{
  auto* page = new QWidget(this);
  laPreviewTable = new QLabel(Translate(u"Preview Table"_s) + u':', page);
  cbPreviewTable = new QComboBox(page);
  connect(cbPreviewTable, &QComboBox::activated, this, &TImportWizardFrame::ShowTablePreview);
  plPreviewDataContainer = new QWidget(page);
  FPreviewDataFrame = new TDataEditFrame(plPreviewDataContainer);
  FPreviewDataFrame->Navigator()->hide();
  // Grid and error label both start hidden; ShowTablePreview shows one of the two, depending on
  // whether the table has a preview.
  FPreviewDataFrame->hide();
  laMsgPreviewError = new QLabel(Translate(u"Failed to construct preview data"_s), plPreviewDataContainer);
  laMsgPreviewError->setAlignment(Qt::AlignCenter);
  laMsgPreviewError->hide();
  auto* grid = new QVBoxLayout(plPreviewDataContainer);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(FPreviewDataFrame, 1);
  grid->addWidget(laMsgPreviewError, 1);
  ckContinueOnError = new QCheckBox(Translate(u"Continue on error"_s), page);
  // Announced at once; the value reaches the import when the step is left.
  connect(ckContinueOnError, &QCheckBox::clicked, this,
          [this] { CCDeverir->importFormNotifyPropertyChanged(FCSFormHandle, TCMImport::ImportContinueOnError); });
  auto* table = new QHBoxLayout;
  table->addWidget(laPreviewTable);
  table->addWidget(cbPreviewTable, 1);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(table);
  layout->addWidget(plPreviewDataContainer, 1);
  layout->addWidget(ckContinueOnError);
  return page;
}

QWidget* TImportWizardFrame::MakeProgressPage()
{
  auto* page = new QWidget(this);
  auto* counters = new QGridLayout;
  // Laid out four pairs to a row, each a caption and its value. "Added:" has index 3 and goes to
  // row 0, columns 6 and 7; "Updated:" has index 4 and starts row 1 at columns 0 and 1.
  const std::pair<const char*, QLabel**> rows[] = {
    {"Tables:", &edProgressTables},   {"Processed:", &edProgressProcessed}, {"Errors:", &edProgressErrors},
    {"Added:", &edProgressAdded},     {"Updated:", &edProgressUpdated},     {"Deleted:", &edProgressDeleted},
    {"Time:", &edProgressTime}};
  int row = 0;
  for (const auto& [caption, edit] : rows) {
    *edit = ReadOnlyValue(page);
    counters->addWidget(new QLabel(Translate(QString::fromLatin1(caption)), page), row / 4, (row % 4) * 2);
    counters->addWidget(*edit, row / 4, (row % 4) * 2 + 1);
    ++row;
  }
  ProgressBarImport = new QProgressBar(page);
  ProgressBarImport->setRange(0, ProgressBarMaximum);
  ProgressBarImport->setTextVisible(false);
  meProgressMsg = new QPlainTextEdit(page);
  meProgressMsg->setReadOnly(true);
  laProgressResult = new QLabel(page);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(counters);
  layout->addWidget(ProgressBarImport);
  layout->addWidget(meProgressMsg, 1);
  layout->addWidget(laProgressResult);
  return page;
}

void TImportWizardFrame::MakeButtons()
{
  plButton = new QWidget(this);
  auto* layout = new QHBoxLayout(plButton);
  layout->setContentsMargins(0, 0, 0, 0);
  const auto make = [&](const char* caption, void (TImportWizardFrame::*action)()) {
    auto* button = new QPushButton(Translate(QString::fromLatin1(caption)), plButton);
    connect(button, &QPushButton::clicked, this, action);
    return button;
  };
  btPause = make("Pause", &TImportWizardFrame::PauseImport);
  btResume = make("Resume", &TImportWizardFrame::ResumeImport);
  btStop = make("Stop", &TImportWizardFrame::StopImport);
  btFirst = make("<<", &TImportWizardFrame::FirstStep);
  btPrev = make("< Back", &TImportWizardFrame::PrevStep);
  btNext = make("Next >", &TImportWizardFrame::NextStep);
  btLast = make(">>", &TImportWizardFrame::LastStep);
  btOK = make("OK", &TImportWizardFrame::OKClick);
  btCancelClose = make("Cancel", &TImportWizardFrame::CloseHostingForm);
  // OK, Pause and Resume take the place of Next and ">>", Stop that of Cancel.
  PlaceWizardButtons(layout, {btFirst, btPrev, btNext, btLast, {btOK, btPause, btResume}, {btCancelClose, btStop}});
  // Only Cancel shows at first. UpdateStepButtons shows the buttons a step needs, and
  // ShowRunButtons does so during and after a run.
  for (QPushButton* button : {btPause, btResume, btStop, btFirst, btPrev, btNext, btLast, btOK})
    button->hide();
}

// Work on workers -----------------------------------------------------------------------------

bool TImportWizardFrame::TAliveCheck::operator()() const
{
  // Holds ids rather than a pointer, so a closure can ask it after the frame has been deleted. A
  // Host of 0 means there is no host form to check.
  return IsFormIDAlive(Frame) && (Host == 0 || IsFormIDAlive(Host));
}

// Works may overlap (a second started before the first came back): the frame is idle again only
// when the last of them has ended.
void TImportWizardFrame::BeginWork()
{
  // Qt keeps override cursors on a stack, so each call here needs exactly one restore: in EndWork,
  // or in the destructor for works that outlive the frame.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ++FWorkCount;
  FCanClose = false;
  UpdateCaption(true);
  DisableUI();
}

void TImportWizardFrame::EndWork()
{
  QApplication::restoreOverrideCursor();
  // With two works running, the first to end takes the count from 2 to 1 and leaves the widgets
  // disabled; the second takes it to 0 and goes on to enable them.
  if (FWorkCount > 0 && --FWorkCount > 0)
    return;
  EnableUI();
  UpdateCaption(false);
  FCanClose = true;
}

void TImportWizardFrame::ShowPendingError()
{
  if (FErrorMessage.isEmpty())
    return;
  // Taken out before the box opens. The box runs its own event loop, in which another work may end
  // and call this method again; it then finds nothing left to show.
  const QString message = std::exchange(FErrorMessage, QString());
  Q_EMIT ErrorShown(message);
  WShowError(message);
}

// Must be called on the main thread. The action runs on a worker and must not touch widgets;
// finalize runs on the main thread and may be empty. Results pass between the two through shared
// objects both closures hold, and the handles an action needs are copied beforehand.
void TImportWizardFrame::PerformActionAsync(std::function<void()> action, std::function<void()> finalize)
{
  BeginWork();
  const TAliveCheck alive = AliveCheck();
  DeverirThreadCenter->StartThread([this, alive, action = std::move(action), finalize = std::move(finalize)] {
    if (action)
      action();
    DeverirThreadCenter->Queue([this, alive, finalize] {
      // The frame has gone: nothing of it may be touched, and its destructor has already restored
      // the cursor of this work.
      if (!alive())
        return;
      // Ended before finalize runs, so that finalize finds the frame idle (unless another work
      // still runs) and may open dialogs or start the next work. Errors follow after it, once the
      // widgets show the new state.
      EndWork();
      if (finalize)
        finalize();
      ShowPendingError();
      Q_EMIT WorkFinished();
    });
  });
}

bool TImportWizardFrame::OnMainThread(const TAliveCheck& alive, const std::function<void()>& closure)
{
  // The worker waits in Synchronize until the closure has run, which is why callers may capture
  // their local variables by reference. The result is false when the frame was gone and the
  // closure was skipped; variables it would have set keep their first value.
  bool ran = false;
  DeverirThreadCenter->Synchronize([&alive, &closure, &ran] {
    if (!alive())
      return;
    closure();
    ran = true;
  });
  return ran;
}

void TImportWizardFrame::DisableUI()
{
  // A second call while the parts are already off must not record them, or "disabled" would be
  // remembered as the state to go back to.
  if (!FDisabled.isEmpty())
    return;
  for (QWidget* part : {static_cast<QWidget*>(ImportPageControl), plButton}) {
    FDisabled.append({part, part->isEnabled()});
    part->setEnabled(false);
  }
}

void TImportWizardFrame::EnableUI()
{
  // The list is emptied as it is taken, which marks the widgets as enabled for the next DisableUI.
  for (const auto& [part, enabled] : std::exchange(FDisabled, {}))
    part->setEnabled(enabled);
}

// Busy wins over progress: "Preparing - Import Wizard" during a work, "25% - Import Wizard" during
// a run, and the plain title otherwise.
void TImportWizardFrame::UpdateCaption(bool busy)
{
  QString caption = FTitleCaption;
  if (busy)
    caption = Translate(u"Preparing"_s) + u" - "_s + caption;
  else if (!FProgressCaption.isEmpty())
    caption = FProgressCaption + u" - "_s + caption;
  // A frame that is its own window has no host whose title could be set.
  if (window() != this)
    window()->setWindowTitle(caption);
}

// Preparation ---------------------------------------------------------------------------------

QString TImportWizardFrame::AskForFilePath(TCMImportType importType)
{
  // Either way an empty result means that the user cancelled or that the type has no files to
  // choose; callers add nothing then.
  if (importType == ImportTypeODBC) {
    TImportOdbcSourceDialog dialog(this);
    return dialog.exec() == QDialog::Accepted ? dialog.ConnectionString() : QString();
  }
  return BrowseSourceFile(importType);
}

QString TImportWizardFrame::BrowseSourceFile(TCMImportType importType, const QString& start)
{
  const QString chosen = FileFilter(importType);
  if (chosen.isEmpty()) {
    ShowErrorBox(UnavailableTypeText(importType));
    return QString();
  }
  // The chosen type's files first, then every other type's, then all files.
  QStringList filters{chosen};
  // Counts through the import types by number and so relies on them being consecutive between
  // these two. Types without a filter drop out by their empty text.
  for (int32_t type = ImportTypeDBase; type <= ImportTypeParquet; ++type)
    if (const QString filter = FileFilter(TCMImportType(type)); filter != chosen && !filter.isEmpty())
      filters.append(filter);
  filters.append(Translate(u"All files"_s) + u" (*)"_s);
  // Qt's own dialog, drawn in the program's theme.
  QFileDialog dialog(this, FTitleCaption, QString(), filters.join(u";;"_s));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // Preselects the file a source already has, when one is being replaced.
  if (!start.isEmpty())
    dialog.selectFile(start);
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// The one entry point of an embedded wizard. It binds the wrappers, shows the first step disabled,
// and lets a worker fetch the lists of modes, field types and target tables; UpdateImportType then
// fills the step, and Prepared is emitted.
void TImportWizardFrame::PrepareShow_EmbbedMode(TDeverirHandle formService, TCMImportType importType,
                                                const QString& path, bool isNewForm)
{
  FCSFormHandle = formService;
  FIsEmbbedMode = true;
  FIsNewFormInEmbbedMode = isNewForm;
  // Sources are added as the import's type has them, on a new import as on an existing one.
  FBrowseSourceFileType = importType;
  FUsingHolderHandle = CCDeverir->getFormServiceUsingHolder(FCSFormHandle);
  // Without a holder the kind stays ccUnknown; the kind matters where a collection is named and
  // treated differently from a table.
  FCCConnType = FUsingHolderHandle ? TCCConnType(TCCDeverir::getConnType(FUsingHolderHandle)) : ccUnknown;
  FCSFlowController = CCDeverir->importFormObtainFlowControllerCSRef(FCSFormHandle);
  // The handles of the import and of its progress come from the form, so the form is bound and
  // opened first. Both brackets stay open until the destructor.
  FCMForm.setCCHandle(CCDeverir->obtainFormServiceCMFormRef(FCSFormHandle));
  FCMForm.beginUnsafeAccess();
  FCMImport.setCCHandle(FCMForm.Import());
  FCMImport.beginUnsafeAccess();
  FCMProgressInfo.setCCHandle(FCMForm.ProgressInfo());
  // From here on handlers may read the import, and the destructor has brackets to close.
  FBound = true;
  ReadStoredDetectDataTypes();
  if (CONotificationCenter)
    for (const QString& name :
         {u"CSImportFormStarted"_s, u"CSImportFormCompleted"_s, u"CSImportFormErrorMessagePopup"_s})
      CONotificationCenter->addObserver(this, this, u"On"_s + name, name, FCMImport.FCCHandle, nullptr);
  // Set before the steps are worked out, since they depend on what the form supports for this
  // type.
  CCDeverir->importFormSetImportType(FCSFormHandle, importType);
  PrepareImportSteps();
  FCurrentStep = FImportSteps.first();
  ShowStep(FCurrentStep);
  UpdateStepInfo(FCurrentStep);
  UpdateStepButtons(FCurrentStep);
  // Done directly rather than through BeginWork, so no work is counted here. The worker's last
  // part undoes exactly these two calls.
  UpdateCaption(true);
  DisableUI();
  const TDeverirHandle holder = FUsingHolderHandle;
  const TAliveCheck alive = AliveCheck();
  DeverirThreadCenter->StartThread([this, alive, holder, formService, importType, path] {
    TStringItems modes;
    CCDeverir->obtainMiscList(holder, MiscImportMode, nullptr, true, false, &modes);
    TStringItems fieldTypes;
    CCDeverir->obtainMiscList(holder, MiscImportFieldType_CHARTS, nullptr, true, false, &fieldTypes);
    // The target's tables for the target table choices; a target that cannot be reached is told
    // when the import is prepared, not here.
    const bool tablesRead = CCDeverir->importFormPrepareTargetTables(formService);
    OnMainThread(alive, [&] {
      if (!tablesRead)
        FErrorMessage.clear();
      EnableUI();
      UpdateCaption(false);
      FillImportModes(modes);
      FFieldTypes.clear();
      for (const TStringItem& type : std::as_const(fieldTypes))
        FFieldTypes.append(type.Text);
      // Comes after the mode buttons and field types are there, because it shows and loads the
      // first step.
      UpdateImportType(importType, path);
      Q_EMIT Prepared();
    });
  });
}

void TImportWizardFrame::FillImportModes(const TStringItems& modes)
{
  // buttons() returns a copy of the list, and a deleted button leaves its group by itself, so
  // deleting inside the loop is fine.
  for (QAbstractButton* button : FImportModeGroup->buttons())
    delete button;
  for (const TStringItem& mode : modes) {
    auto* button = new QRadioButton(mode.Text, plModeButtons);
    plModeButtons->layout()->addWidget(button);
    FImportModeGroup->addButton(button, int(mode.Object));
  }
}

void TImportWizardFrame::UpdateImportType(TCMImportType importType, const QString& path)
{
  if (!FIsEmbbedMode)
    return;
  if (FIsNewFormInEmbbedMode) {
    FBrowseSourceFileType = importType;
    CCDeverir->importFormSetImportType(FCSFormHandle, importType);
    // The steps follow the new type's support flags.
    PrepareImportSteps();
  }
  FCurrentStep = FImportSteps.first();
  ShowStep(FCurrentStep);
  if (FIsNewFormInEmbbedMode) {
    QTreeWidgetItem* selected = vtSourceFile->currentItem();
    // A path given from outside replaces the source of the selected table, or is inserted when
    // nothing is selected. With a row selected that only stands for a source, nothing is changed.
    if (!path.isEmpty() && (!selected || IsMappingRow(selected))) {
      const TDeverirHandle mapping = selected ? ItemHandle(selected) : 0;
      const TDeverirHandle source = mapping ? TOpened<TCMImportTableMapping>(mapping)->ImportSource() : 0;
      const TDeverirHandle service = FCSFormHandle;
      const bool odbc = importType == ImportTypeODBC;
      // Written on the worker and read by finalize. It stays 0 when an existing source was
      // replaced, and PickSheetsOfInsertedSources passes over 0.
      auto inserted = std::make_shared<TDeverirHandle>(0);
      PerformActionAsync(
        [service, source, path, odbc, inserted] {
          if (source)
            CCDeverir->importFormUpdateSourceWithTableMapping(service, source, path);
          else
            *inserted = InsertSource(service, 0, path, odbc);
        },
        [this, inserted] {
          LoadSourceStep();
          PickSheetsOfInsertedSources({*inserted});
        });
    }
  } else {
    // An existing import already has its sources, so the step is loaded as it stands.
    LoadStep(FCurrentStep);
  }
  UpdateStepInfo(FCurrentStep);
  UpdateStepButtons(FCurrentStep);
}

// Steps ---------------------------------------------------------------------------------------

void TImportWizardFrame::PrepareImportSteps()
{
  // Two steps are fixed and up to two more follow, in the order they are walked. The support flag
  // of the mode step is verified before it is read.
  FImportSteps = {isFile, isDataMapping};
  CCDeverir->importFormVerifyIsSupportProperty(FCSFormHandle, TCMImportWizardForm::ImportWizardFormIsSupportUpdateImportMode);
  if (FCMForm.IsSupport(TCMImportWizardForm::ImportWizardFormIsSupportUpdateImportMode))
    FImportSteps.append(isMode);
  if (FCMForm.IsSupport(TCMImportWizardForm::ImportWizardFormIsSupportShowPreview))
    FImportSteps.append(isPreview);
}

TImportWizardFrame::TImportStep TImportWizardFrame::NeighbourStep(TImportStep step, int delta) const
{
  const qsizetype at = FImportSteps.indexOf(step);
  // At either end, or for a step not in the list, the step itself comes back. Callers compare it
  // with the current step to see that there is nowhere to go.
  if (at < 0 || at + delta < 0 || at + delta >= FImportSteps.size())
    return step;
  return FImportSteps.at(at + delta);
}

void TImportWizardFrame::ChangeStep(TImportStep step)
{
  // Showing comes before loading: ShowStep decides which parts are hidden, which the loaders test,
  // and records the step come from, which LoadDataMappingStep needs to pick its node.
  ShowStep(step);
  LoadStep(step);
  UpdateStepInfo(step);
  UpdateStepButtons(step);
  Q_EMIT StepChanged(step);
}

void TImportWizardFrame::ShowStep(TImportStep step)
{
  // Returning from the progress page shows the current step again, so both then hold the same step
  // and nothing is treated as coming from elsewhere.
  FOldCurrentStep = FCurrentStep;
  FCurrentStep = step;
  switch (step) {
  case isFile: {
    // Back from the settings: the table shown there is selected in the source list.
    if (FOldCurrentStep == isDataMapping)
      FReselectMapping = CurrentTableMapping();
    ImportPageControl->setCurrentWidget(tsFile);
    const bool encoding = FBound && FCMForm.IsSupport(TCMImportWizardForm::ImportWizardFormIsSupportEncoding);
    laEncoding->setVisible(encoding);
    cbEncoding->setVisible(encoding);
    const bool tables = FBound && FCMForm.IsSupport(TCMImportWizardForm::ImportWizardFormIsSupportTableSelection);
    plTableSelection->setVisible(tables);
    // Query buttons need both the table list and support for queries; one without the other leaves
    // them hidden.
    const bool queries = tables && FCMForm.IsSupport(TCMImportWizardForm::ImportWizardFormIsSupportTableQuery);
    for (QPushButton* button : {btAddQry, btDelQry, btModQry})
      button->setVisible(queries);
    btSecurity->setVisible(tables && FCMForm.IsSupport(TCMImportWizardForm::ImportWizardFormIsSupportDatabaseSecurity));
    vtSourceFile->setFocus();
    break;
  }
  case isDataMapping:
    ImportPageControl->setCurrentWidget(tsDataMapping);
    vtObjects->setFocus();
    break;
  case isMode:
    ShowModeStep();
    break;
  case isPreview:
    ShowPreviewStep();
    break;
  }
}

// Has to run before ValidateStep, which asks the core library and so sees only what has been
// written there.
void TImportWizardFrame::SaveStep(TImportStep step)
{
  switch (step) {
  case isFile:
    SaveSourceStep();
    break;
  case isDataMapping:
    SaveTableSettings();
    break;
  case isMode:
    SaveModeStep();
    break;
  case isPreview:
    SavePreviewStep();
    break;
  }
}

void TImportWizardFrame::LoadStep(TImportStep step)
{
  switch (step) {
  case isFile:
    LoadSourceStep();
    break;
  case isDataMapping:
    LoadDataMappingStep();
    break;
  case isMode:
    LoadModeStep();
    break;
  case isPreview:
    LoadPreviewStep();
    break;
  }
}

bool TImportWizardFrame::ValidateStep(TImportStep step)
{
  const TDeverirHandle form = FCSFormHandle;
  switch (step) {
  case isFile:
    // The checks stop at the first that fails, so one reason is raised at a time. The encoding is
    // checked only when its box is in use.
    return CCDeverir->importFormValidateImportConfigurations(form, TCMImport::ImportSourceFiles) &&
           (cbEncoding->isHidden() ||
            CCDeverir->importFormValidateImportConfigurations(form, TCMImport::ImportEncoding)) &&
           CCDeverir->importFormValidateImportConfigurations(form, TCMImport::ImportImportSources) &&
           CCDeverir->importFormValidateTableMapping(form, TCMImportTableMapping::ImportTableMappingIsSelected) &&
           CCDeverir->importFormValidateTableMapping(form, TCMImportTableMapping::ImportTableMappingTargetTableName);
  case isDataMapping:
    // Ordered from how the source is read to what is imported: tag identifiers first, then that
    // fields are chosen, named and typed.
    return CCDeverir->importFormValidateImportConfigurations(form, TCMImport::ImportJsonTagIdentifierObj) &&
           CCDeverir->importFormValidateImportConfigurations(form, TCMImport::ImportXMLTagIdentifier) &&
           CCDeverir->importFormValidateFieldMapping(form, TCMImportFieldMapping::ImportFieldMappingIsSelected) &&
           CCDeverir->importFormValidateFieldMapping(form, TCMImportFieldMapping::ImportFieldMappingTargetFieldName) &&
           CCDeverir->importFormValidateFieldMapping(form, TCMImportFieldMapping::ImportFieldMappingFieldType);
  case isMode:
  case isPreview:
    return true;
  }
  return true;
}

// On a worker: what the core library makes ready before a step is shown. The settings step
// shows the field mappings at once, so they are made ready on Next as on Last.
bool TImportWizardFrame::PrepareForStep(TDeverirHandle form, TImportStep step, bool onLast)
{
  switch (step) {
  case isDataMapping: {
    // If one of these fails the step is not ready: Next stays where it is, and Last stops without
    // validating the step.
    if (!CCDeverir->importFormPreparePossibleRecordDelimiter(form) || !CCDeverir->importFormPrepareFixedWidth(form) ||
        !CCDeverir->importFormPreparePossibleTagIdentifiers(form))
      return false;
    // Fields that cannot be read with the source's formatting (a text in another encoding) are
    // told. Next opens the step all the same, as it is where that formatting is changed; Last
    // stops there instead of walking on past fields it could not read.
    const bool fieldsRead = CCDeverir->importFormPrepareFieldMappings(form);
    return fieldsRead || !onLast;
  }
  case isPreview:
    // The result is not asked for. A table without a preview is told on the step itself, where
    // ShowTablePreview puts the error label in the grid's place.
    CCDeverir->importFormPreparePreviews(form);
    return true;
  default:
    return true;
  }
}

void TImportWizardFrame::UpdateStepInfo(TImportStep step)
{
  switch (step) {
  case isFile:
    laInfo->setText(Translate(u"Source Files and Target Tables"_s));
    break;
  case isDataMapping:
    laInfo->setText(Translate(u"Settings"_s));
    break;
  case isMode:
    laInfo->setText(Translate(u"Please select a desired import mode."_s));
    break;
  case isPreview:
    laInfo->setText(Translate(u"Please preview the data for this data source connection."_s));
    break;
  }
}

void TImportWizardFrame::UpdateStepButtons(TImportStep step)
{
  const bool first = !FImportSteps.isEmpty() && FImportSteps.first() == step;
  const bool last = !FImportSteps.isEmpty() && FImportSteps.last() == step;
  const bool preview = step == isPreview;
  btFirst->setVisible(!first);
  btFirst->setEnabled(!FThreadActive);
  // A new import keeps Back on its first step, where it leaves the wizard through ImportBack.
  btPrev->setVisible(!first || FIsNewFormInEmbbedMode);
  btPrev->setEnabled(!FThreadActive);
  btNext->setVisible(!last && !preview && !FThreadActive);
  btNext->setEnabled(!last);
  // isVisibleTo answers for the button within its panel, which is right even while the window
  // itself is not shown yet; isVisible would say false then.
  btLast->setVisible(btNext->isVisibleTo(plButton));
  btLast->setEnabled(!last);
  // The last step offers OK in place of Next. With only files and settings in the list that is the
  // settings step.
  btOK->setVisible(last || preview);
  btOK->setEnabled(!FThreadActive);
  btCancelClose->setText(Translate(u"Cancel"_s));
  btCancelClose->setVisible(true);
  btCancelClose->setEnabled(!FThreadActive);
  for (QPushButton* button : {btPause, btResume, btStop})
    button->hide();
}

void TImportWizardFrame::NextStep()
{
  const TImportStep current = FCurrentStep;
  // Written on the main thread before the worker starts, since it reads widgets and the validation
  // below depends on it.
  SaveStep(current);
  const TImportStep next = NeighbourStep(current, 1);
  BeginWork();
  const TAliveCheck alive = AliveCheck();
  const TDeverirHandle service = FCSFormHandle;
  DeverirThreadCenter->StartThread([this, alive, service, current, next] {
    bool valid = false;
    // The worker goes back to the main thread to validate and then prepares the next step itself,
    // so the slow part does not hold up the window. valid stays false when the frame has gone.
    OnMainThread(alive, [&] { valid = ValidateStep(current); });
    const bool ok = valid && PrepareForStep(service, next, false);
    OnMainThread(alive, [&] {
      // Ended first, so that the widgets are on again and works started by loading the next step
      // count on their own. At the last step next equals current and the page stays.
      EndWork();
      if (ok && next != current)
        ChangeStep(next);
      ShowPendingError();
      Q_EMIT WorkFinished();
    });
  });
}

void TImportWizardFrame::LastStep()
{
  const TImportStep current = FCurrentStep;
  SaveStep(current);
  const QList<TImportStep> steps = FImportSteps;
  const qsizetype start = steps.indexOf(current);
  if (start < 0)
    return;
  BeginWork();
  const TAliveCheck alive = AliveCheck();
  const TDeverirHandle service = FCSFormHandle;
  DeverirThreadCenter->StartThread([this, alive, service, steps, start, current] {
    TImportStep reached = current;
    for (qsizetype i = start; i < steps.size(); ++i) {
      // Noted before the step is prepared, so the wizard ends up on the step that stopped it,
      // where its problem can be mended. From the files with all four steps present, settings that
      // cannot be read end the walk with the settings shown.
      reached = steps.at(i);
      if (reached != current && !PrepareForStep(service, reached, true))
        break;
      // The preview is where the walk ends: it has been prepared and there is nothing to validate.
      if (reached == isPreview)
        break;
      bool valid = false;
      OnMainThread(alive, [&] { valid = ValidateStep(reached); });
      if (!valid)
        break;
    }
    OnMainThread(alive, [&] {
      EndWork();
      if (reached != current)
        ChangeStep(reached);
      ShowPendingError();
      Q_EMIT WorkFinished();
    });
  });
}

void TImportWizardFrame::PrevStep()
{
  // The progress page is no step of the list. Back from it returns to FCurrentStep, the step the
  // run was started from, without saving, because StartImport has saved it.
  const bool onRun = ImportPageControl->currentWidget() == tsProgress;
  if (!onRun && !FImportSteps.isEmpty() && FCurrentStep == FImportSteps.first()) {
    Q_EMIT ImportBack();
    return;
  }
  if (onRun) {
    ChangeStep(FCurrentStep);
    return;
  }
  SaveStep(FCurrentStep);
  const TImportStep previous = NeighbourStep(FCurrentStep, -1);
  if (previous != FCurrentStep)
    ChangeStep(previous);
}

void TImportWizardFrame::FirstStep()
{
  if (FImportSteps.isEmpty())
    return;
  // On the progress page there is nothing to save, but the page still has to change, even when the
  // run was started from the first step.
  if (ImportPageControl->currentWidget() != tsProgress)
    SaveStep(FCurrentStep);
  if (FImportSteps.first() != FCurrentStep || ImportPageControl->currentWidget() == tsProgress)
    ChangeStep(FImportSteps.first());
}

// The source step -----------------------------------------------------------------------------

QList<TDeverirHandle> TImportWizardFrame::TableMappings(bool selectedOnly)
{
  QList<TDeverirHandle> mappings;
  const uint32_t count = FCMImport.TableMappingsCount();
  // Handles come in the core library's order, which both trees show and which the move commands
  // change.
  for (uint32_t i = 0; i < count; ++i) {
    const TDeverirHandle mapping = FCMImport.GetTableMapping(int32_t(i));
    if (!selectedOnly || TOpened<TCMImportTableMapping>(mapping)->IsSelected())
      mappings.append(mapping);
  }
  return mappings;
}

QString TImportWizardFrame::FirstSourceName()
{
  if (!FBound || FCMImport.ImportSourcesCount() == 0)
    return QString();
  TOpened<TCMImportSource> source(FCMImport.readObject(TCMImport::ImportImportSources, 0));
  return ShownSourceName(source);
}

void TImportWizardFrame::LoadSourceStep()
{
  LoadSourceTree();
  LoadTableList();
  LoadSourceEncoding();
}

void TImportWizardFrame::LoadSourceTree()
{
  // Setting ticks and texts would otherwise reach SourceRowChecked and TargetTableEdited as if the
  // user had made them.
  const QSignalBlocker block(vtSourceFile);
  const QTreeWidgetItem* was = vtSourceFile->currentItem();
  // Read before the list is cleared, because the old item is deleted then. The mapping chosen in
  // the settings step wins once; after that the row that was selected before is looked for again
  // by its handle.
  const TDeverirHandle reselect = FReselectMapping ? std::exchange(FReselectMapping, 0) : was ? ItemHandle(was) : 0;
  vtSourceFile->clear();
  QHash<TDeverirHandle, QTreeWidgetItem*> sourceRows;
  QSet<TDeverirHandle> listed;
  for (const TDeverirHandle handle : TableMappings(false)) {
    TDeverirHandle source = 0;
    bool selected = false;
    {
      TOpened<TCMImportTableMapping> mapping(handle);
      source = mapping->ImportSource();
      selected = mapping->IsSelected();
    }
    listed.insert(source);
    // A source of one table needs no row of its own: its mapping's row stands for both, and
    // further mappings of the same file become further rows.
    if (!IsMultiTableType(TOpened<TCMImportSource>(source)->GetFileType())) {
      AddMappingRow(nullptr, handle, source);
      continue;
    }
    // A source of several tables lists the ones ticked for it; Edit picks again.
    QTreeWidgetItem*& row = sourceRows[source];
    // Made at the first mapping of the source and found again for later ones, so a source has a
    // single row even when its mappings do not follow one another. It appears also when none of
    // its tables is ticked.
    if (!row)
      row = AddSourceRow(source);
    if (selected)
      AddMappingRow(row, handle, source);
  }
  // Sources without any mapping, such as a file that could not be read, are added at the end so
  // that their error is seen.
  for (uint32_t i = 0; i < FCMImport.ImportSourcesCount(); ++i)
    if (const TDeverirHandle source = FCMImport.readObject(TCMImport::ImportImportSources, int32_t(i));
        !listed.contains(source))
      AddSourceRow(source);
  vtSourceFile->expandAll();
  for (QTreeWidgetItem* source : std::as_const(sourceRows))
    UpdateSelectionBadge(source);
  const bool empty = vtSourceFile->topLevelItemCount() == 0;
  plImportFromSourceTreeMultiple->setVisible(!empty);
  plImportFromHintsContainerMultiple->setVisible(empty);
  QTreeWidgetItem* current = nullptr;
  for (QTreeWidgetItemIterator it(vtSourceFile); *it && !current; ++it)
    if (ItemHandle(*it) == reselect)
      current = *it;
  // The old row is gone: the first row is chosen, or its first table when it has some, so that the
  // preview has something to show.
  if (!current && !empty) {
    current = vtSourceFile->topLevelItem(0);
    current = current->childCount() ? current->child(0) : current;
  }
  vtSourceFile->setCurrentItem(current);
  MarkDuplicateMappings();
  // Selecting the row above sent no signal, as signals are blocked, so what normally follows a
  // selection is called by hand.
  UpdateFilePreview();
  UpdateMoveButtons();
  // The mouse has not moved: the row now under it shows its button.
  HoverSourceRowAt(FBadgeDelegate->Mouse, false);
}

// What later code needs of the source is kept in the row's data, so painting, warnings and
// comparisons need not open the source again.
void TImportWizardFrame::ShowSourceOfRow(QTreeWidgetItem* item, TDeverirHandle handle)
{
  TOpened<TCMImportSource> source(handle);
  item->setText(scSource, ShownSourceName(source));
  item->setData(0, SourceRole, QVariant::fromValue(handle));
  item->setData(0, SourceTypeRole, int(source->GetFileType()));
  item->setData(0, FilePathRole, source->GetSourceFileLocation());
  item->setData(0, ErrorRole, source->GetErrorMsg());
  item->setToolTip(scSource, source->GetSourceFileLocation());
}

QTreeWidgetItem* TImportWizardFrame::AddSourceRow(TDeverirHandle source)
{
  auto* item = new QTreeWidgetItem(vtSourceFile);
  ShowSourceOfRow(item, source);
  // The handle is the source's and MappingRowRole stays unset, which is how the rest of the code
  // tells this row from a mapping's. It is editable for its path and has no check box.
  item->setData(0, HandleRole, QVariant::fromValue(source));
  item->setData(0, MultiTableRole, IsMultiTableType(TCMImportType(item->data(0, SourceTypeRole).toInt())));
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  SetRowPicture(item, scSource, GetFileTypeImageIndex(item->data(0, SourceTypeRole).toInt()));
  ShowSourceError(item);
  return item;
}

QTreeWidgetItem* TImportWizardFrame::AddMappingRow(QTreeWidgetItem* parent, TDeverirHandle handle,
                                                   TDeverirHandle source)
{
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(vtSourceFile);
  // A table's row takes type, source and error from its source's row but gets no path; comparisons
  // of paths go through the parent.
  if (parent) {
    for (const int role : {SourceRole, SourceTypeRole, ErrorRole})
      item->setData(0, role, parent->data(0, role));
  } else {
    ShowSourceOfRow(item, source);
  }
  TOpened<TCMImportTableMapping> mapping(handle);
  if (parent)
    item->setText(scSource, mapping->GetDisplayName());
  SetRowPicture(item, scSource,
                parent ? TablePicture(mapping->IsUserDefinedQuery())
                       : GetFileTypeImageIndex(item->data(0, SourceTypeRole).toInt()));
  item->setData(0, HandleRole, QVariant::fromValue(handle));
  item->setData(0, MappingRowRole, true);
  item->setCheckState(scSource, mapping->IsSelected() ? Qt::Checked : Qt::Unchecked);
  item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
  ShowTargetTable(item, mapping->TargetTableName(), mapping->IsNewTable());
  return item;
}

TDeverirHandle TImportWizardFrame::RowMapping(const QTreeWidgetItem* item)
{
  // A source's row is represented by its first mapping, ticked or not, because the core library
  // moves a source by one of its mappings. A source without mappings gives 0, which MoveRowMapping
  // ignores.
  return IsMappingRow(item) ? ItemHandle(item) : Mappings(SourceOf(item)).value(0);
}

void TImportWizardFrame::UpdateMoveButtons()
{
  QTreeWidgetItem* item = vtSourceFile->currentItem();
  // Needs at least two ticked mappings in the whole import; the ends of the selected row's level
  // then disable one direction each.
  const bool movable = FBound && item && TableMappings(true).size() > 1;
  const QList<QTreeWidgetItem*> siblings = item ? Siblings(item) : QList<QTreeWidgetItem*>();
  btOrderMoveUp->setEnabled(movable && siblings.first() != item);
  btOrderMoveDown->setEnabled(movable && siblings.last() != item);
}

void TImportWizardFrame::UpdateSelectionBadge(QTreeWidgetItem* source)
{
  if (!source->data(0, MultiTableRole).toBool())
    return;
  const QSignalBlocker block(vtSourceFile);
  const TDeverirHandle handle = ItemHandle(source);
  const qsizetype ticked = Mappings(handle, true).size();
  // Kept beside the badge text, so that the warning for a source with nothing ticked can read a
  // number instead of taking the text apart. Two ticked tables of five read "(2/5)".
  source->setData(0, TickedRole, int(ticked));
  source->setData(scSource, BadgeRole, u"(%1/%2)"_s.arg(ticked).arg(Mappings(handle).size()));
}

void TImportWizardFrame::SourceRowChecked(QTreeWidgetItem* item, int column)
{
  if (column != scSource || !IsMappingRow(item) || !FBound)
    return;
  const TDeverirHandle mapping = ItemHandle(item);
  const bool checked = item->checkState(scSource) == Qt::Checked;
  // Written at once rather than when the step is left, so the badge counted below already includes
  // this tick.
  TOpened<TCMImportTableMapping>(mapping)->SetIsSelected(checked);
  CCDeverir->importFormNotifyPropertyChanged(FCSFormHandle, TCMImport::ImportImportSources);
  {
    // The table list shows the same mapping and is brought in line silently. Its signal would lead
    // to TableSelectionChanged, which rebuilds this tree while one of its items is still being
    // handled.
    const QSignalBlocker block(clTables);
    for (int i = 0; i < clTables->count(); ++i)
      if (clTables->item(i)->data(HandleRole).value<TDeverirHandle>() == mapping)
        clTables->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
  if (item->parent())
    UpdateSelectionBadge(item->parent());
  MarkDuplicateMappings();
  UpdateMoveButtons();
}

void TImportWizardFrame::LoadTableList()
{
  const QSignalBlocker block(clTables);
  const QListWidgetItem* current = clTables->currentItem();
  // The selection is kept by handle, as the items are made anew. Unlike the source list, this one
  // names the tables that are not ticked as well.
  const TDeverirHandle selected = current ? current->data(HandleRole).value<TDeverirHandle>() : 0;
  clTables->clear();
  for (const TDeverirHandle handle : TableMappings(false)) {
    TOpened<TCMImportTableMapping> mapping(handle);
    auto* item = new QListWidgetItem(mapping->GetDisplayName(), clTables);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(mapping->IsSelected() ? Qt::Checked : Qt::Unchecked);
    item->setData(HandleRole, QVariant::fromValue(handle));
    if (handle == selected)
      clTables->setCurrentItem(item);
  }
  UpdateQueryButtons();
}

void TImportWizardFrame::SaveTableSelection()
{
  for (int i = 0; i < clTables->count(); ++i)
    TOpened<TCMImportTableMapping>(clTables->item(i)->data(HandleRole).value<TDeverirHandle>())
      ->SetIsSelected(clTables->item(i)->checkState() == Qt::Checked);
}

void TImportWizardFrame::TableSelectionChanged()
{
  SaveTableSelection();
  CCDeverir->importFormNotifyPropertyChanged(FCSFormHandle, TCMImport::ImportImportSources);
  // A sheet ticked here joins its workbook's row in the source list; one unticked leaves it.
  LoadSourceTree();
}

void TImportWizardFrame::CheckAllTables(bool checked)
{
  {
    // Silent for the loop and announced once after it; otherwise every row would write all ticks
    // and rebuild the source tree.
    const QSignalBlocker block(clTables);
    for (int i = 0; i < clTables->count(); ++i)
      clTables->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
  TableSelectionChanged();
}

// Only a query the user wrote can be changed or deleted; a plain table disables both buttons and
// clears the tooltip that otherwise shows the query's text.
void TImportWizardFrame::UpdateQueryButtons()
{
  QListWidgetItem* item = SelectedQueryItem();
  btDelQry->setEnabled(item != nullptr);
  btModQry->setEnabled(item != nullptr);
  clTables->setToolTip(
    item ? TOpened<TCMImportTableMapping>(item->data(HandleRole).value<TDeverirHandle>())->UserDefinedQuery()
         : QString());
}

QListWidgetItem* TImportWizardFrame::SelectedQueryItem()
{
  QListWidgetItem* item = clTables->currentItem();
  return item && TOpened<TCMImportTableMapping>(item->data(HandleRole).value<TDeverirHandle>())->IsUserDefinedQuery()
           ? item
           : nullptr;
}

// Gives the name and text of a query, or nothing when the user cancels or the name is taken. For a
// new query file and name are empty, and chosenFile receives the file picked; for an existing one,
// except is its own row, which may keep its name.
std::optional<std::pair<QString, QString>> TImportWizardFrame::AskQuery(const QString& caption, const QString& file,
                                                                        const QString& name, const QString& query,
                                                                        QListWidgetItem* except, QString* chosenFile)
{
  TImportQryForm dialog(this);
  dialog.setWindowTitle(caption);
  for (uint32_t i = 0; i < FCMImport.SourceFilesCount(); ++i)
    dialog.cbSourceFile->addItem(FCMImport.GetSourceFile(int32_t(i)));
  // A query keeps the file it reads.
  if (!file.isEmpty()) {
    // findText gives -1 for a file that is not listed, and the first entry is taken then.
    dialog.cbSourceFile->setCurrentIndex(std::max(0, dialog.cbSourceFile->findText(file)));
    dialog.cbSourceFile->setEnabled(false);
  }
  dialog.edTableName->setText(name);
  dialog.meQry->setPlainText(query);
  if (dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  const QString typed = dialog.edTableName->text().trimmed();
  // An unchanged name is not checked. A new one is compared without regard to case, so "orders" is
  // refused when "Orders" is listed.
  if (typed != name)
    for (int i = 0; i < clTables->count(); ++i)
      if (clTables->item(i) != except && clTables->item(i)->text().compare(typed, Qt::CaseInsensitive) == 0) {
        Q_EMIT ErrorShown(Translate(u"Table name exists"_s));
        WShowError(Translate(u"Table name exists"_s));
        return std::nullopt;
      }
  if (chosenFile)
    *chosenFile = dialog.cbSourceFile->currentText();
  return std::pair(typed, dialog.meQry->toPlainText());
}

void TImportWizardFrame::ReloadAfterQuery(const QString& name)
{
  LoadSourceStep();
  // After a deletion there is no name to look for, and since an empty text is contained in every
  // name the search would pick the first row.
  if (name.isEmpty())
    return;
  // The list shows display names, which may hold more than the query's name, so the first entry
  // containing it is taken.
  for (int i = 0; i < clTables->count(); ++i)
    if (clTables->item(i)->text().contains(name)) {
      clTables->setCurrentItem(clTables->item(i));
      break;
    }
}

void TImportWizardFrame::btAddQryClick()
{
  // The ticks are written first, because the reload after the query reads them back from the core
  // library.
  SaveTableSelection();
  if (FCMImport.SourceFilesCount() == 0) {
    const QString message = Translate(u"Please select import files before adding query."_s);
    Q_EMIT ErrorShown(message);
    WShowError(message);
    return;
  }
  QString file;
  const auto asked =
    AskQuery(Translate(u"Add"_s) + u' ' + Translate(u"Query"_s), QString(), QString(), QString(), nullptr, &file);
  if (!asked)
    return;
  const TDeverirHandle service = FCSFormHandle;
  const auto [name, query] = *asked;
  PerformActionAsync([service, file, name, query] { CCDeverir->importFormAddQuery(service, file, name, query); },
                     [this, name] { ReloadAfterQuery(name); });
}

// The query row a Modify or Delete acts on, the table ticks saved first; none, with the user
// told so, when no query row is selected.
QListWidgetItem* TImportWizardFrame::QueryItemToChange()
{
  SaveTableSelection();
  QListWidgetItem* item = SelectedQueryItem();
  if (!item)
    WShowWarning(Translate(u"Please select the table containing query"_s));
  return item;
}

void TImportWizardFrame::btModQryClick()
{
  QListWidgetItem* item = QueryItemToChange();
  if (!item)
    return;
  const TDeverirHandle mapping = item->data(HandleRole).value<TDeverirHandle>();
  QString oldName;
  QString oldQuery;
  QString file;
  {
    // Everything is copied out within this block, so the mapping is not held open while the dialog
    // waits for the user.
    TOpened<TCMImportTableMapping> opened(mapping);
    oldName = opened->SourceTableName();
    oldQuery = opened->UserDefinedQuery();
    file = opened->SourceFile();
  }
  const auto asked =
    AskQuery(Translate(u"Modify"_s) + u' ' + Translate(u"Query"_s), file, oldName, oldQuery, item, nullptr);
  // Nothing is sent when neither name nor text has changed.
  if (!asked || (asked->first == oldName && asked->second == oldQuery))
    return;
  const TDeverirHandle service = FCSFormHandle;
  const auto [name, query] = *asked;
  PerformActionAsync(
    [service, mapping, name, query] { CCDeverir->importFormModifyQuery(service, mapping, name, query); },
    [this, name] { ReloadAfterQuery(name); });
}

void TImportWizardFrame::btDelQryClick()
{
  QListWidgetItem* item = QueryItemToChange();
  if (!item)
    return;
  if (WConfirmDelete(Translate(u"Delete this query table?"_s)) != mrOk)
    return;
  const TDeverirHandle service = FCSFormHandle;
  const TDeverirHandle mapping = item->data(HandleRole).value<TDeverirHandle>();
  PerformActionAsync([service, mapping] { CCDeverir->importFormDeleteQuery(service, mapping); },
                     [this] { ReloadAfterQuery(QString()); });
}

// The settings are written only after OK; the form service then hears of each of them and
// prepares the tables of the sources again.
void TImportWizardFrame::btSecurityClick()
{
  TImportAccessSecurityForm dialog(this);
  dialog.setWindowTitle(Translate(u"Access Security"_s));
  {
    // One bracket fills the dialog and another writes it back, so that the import is not held open
    // for as long as the dialog stands.
    TOpened<TCMImport> import(FCMImport.FCCHandle);
    dialog.Fill(*import.operator->());
  }
  if (dialog.exec() != QDialog::Accepted)
    return;
  {
    TOpened<TCMImport> import(FCMImport.FCCHandle);
    dialog.Save(*import.operator->());
  }
  // The list of files is brought up to date before the worker prepares the tables from it.
  SaveSourceFiles();
  const TDeverirHandle service = FCSFormHandle;
  PerformActionAsync(
    [service] {
      for (const int32_t property : {TCMImport::ImportAccessSystemDBFile, TCMImport::ImportAccessDBPassword,
                                     TCMImport::ImportAccessLogonName, TCMImport::ImportAccessLogonPassword})
        CCDeverir->importFormNotifyPropertyChanged(service, property);
      CCDeverir->importFormPrepareTableMappings(service);
    },
    [this] { LoadTableList(); });
}

void TImportWizardFrame::SaveSourceFiles()
{
  TOpened<TCMImport> import(FCMImport.FCCHandle);
  import->removeAllSourceFiles();
  // Only top-level rows carry a path; the tables below them belong to the same file. The order of
  // the rows becomes the order of the files.
  for (int i = 0; i < vtSourceFile->topLevelItemCount(); ++i)
    import->addSourceFile(vtSourceFile->topLevelItem(i)->data(0, FilePathRole).toString(), -1);
}

// Shows either the first rows of the selected table or a hint that a table has to be picked. The
// list's selection signal leads here, and LoadSourceTree calls it directly because its own
// selection is silent.
void TImportWizardFrame::UpdateFilePreview()
{
  QTreeWidgetItem* item = vtSourceFile->currentItem();
  const bool table = IsMappingRow(item);
  for (QWidget* part : {static_cast<QWidget*>(laFilePreview), static_cast<QWidget*>(laNoOfRows1),
                        FFilePreviewMemo->Widget()->parentWidget()})
    part->setVisible(table);
  plFilePreviewEmpty->setVisible(!table);
  imFilePreviewEmpty->clear();
  laFilePreviewEmpty->clear();
  if (!table) {
    FFilePreviewMemo->SetText(QString());
    if (!item)
      return;
    if (ImageCollection16x16)
      imFilePreviewEmpty->setPixmap(
        ImageCollection16x16->Icon(ImageIndex16x16::OV_File_Sheet, IsDarkTheme()).pixmap(16, 16));
    laFilePreviewEmpty->setText(item->data(0, SourceTypeRole).toInt() == ImportTypeExcel
                                  ? Translate(u"Select a sheet to preview."_s)
                                  : Translate(u"Select a table to preview."_s));
    return;
  }
  // A table of a source of several tables has its own first rows; a file of one table, the file's.
  QString text = TOpened<TCMImportTableMapping>(ItemHandle(item))->FilePreview();
  if (text.isEmpty())
    text = TOpened<TCMImportSource>(SourceOf(item))->GetFilePreview();
  FFilePreviewMemo->SetText(text);
  // A table by its name, a file by its file name.
  const QString name = item->text(scSource);
  laFilePreview->setText(Translate(u"File Preview"_s) + (name.isEmpty() ? QString() : u" ("_s + name + u')') + u':');
}

void TImportWizardFrame::LoadSourceEncoding()
{
  if (cbEncoding->isHidden())
    return;
  // Showing the stored encoding must not be announced as a change, which would have the tables'
  // fields read again.
  const QSignalBlocker block(cbEncoding);
  const uint32_t codePage = FCMImport.Encoding();
  // A code page missing from the list, say 437, gives -1: no entry is selected and the number
  // itself is put into the edit field, which SaveSourceEncoding can read back.
  const int listed = cbEncoding->findData(codePage);
  cbEncoding->setCurrentIndex(listed);
  if (listed < 0)
    cbEncoding->setEditText(QString::number(codePage));
}

void TImportWizardFrame::SaveSourceEncoding()
{
  if (cbEncoding->isHidden())
    return;
  // The typed text is the choice once it differs from the listed entry's name.
  const bool listed = cbEncoding->currentIndex() >= 0 && cbEncoding->currentText() == cbEncoding->itemText(cbEncoding->currentIndex());
  bool number = false;
  // A listed "UTF-8" gives its stored 65001, a typed "437" gives 437, and a typed word that is no
  // number ends up as Utf8CodePage.
  uint32_t codePage = listed ? cbEncoding->currentData().toUInt() : cbEncoding->currentText().trimmed().toUInt(&number);
  if (!listed && !number)
    codePage = Utf8CodePage;
  TOpened<TCMImport>(FCMImport.FCCHandle)->SetEncoding(codePage);
}

// The warning, target and new-table columns take their shares of the list's width less its
// scroll bars; the source column takes the rest.
void TImportWizardFrame::SetupSourceTreeColumns()
{
  const int scrollBar = vtSourceFile->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vtSourceFile);
  const double room = vtSourceFile->width() - logicalDpiX() * 20 / 96.0 - 2 * scrollBar;
  // Shares are in thousandths of the room: at 1000 pixels the three columns get 36, 228 and 128,
  // and the stretched source column the remainder. A list too narrow gives 0 instead of a negative
  // width.
  const auto share = [room](int perMille) { return std::max(0, int(std::lround(perMille * room / 1000))); };
  vtSourceFile->setColumnWidth(scWarning, share(36));
  vtSourceFile->setColumnWidth(scTarget, share(228));
  vtSourceFile->setColumnWidth(scNewTable, share(128));
}

void TImportWizardFrame::ReadStoredDetectDataTypes()
{
  TDeverirRegistry registry;
  // Without the key or the value the import keeps the setting it came with.
  if (!registry.OpenKey(ProductKey, true))
    return;
  if (const std::optional<uint32_t> detect = registry.ReadDword(u"ImportIsDetectDataTypes"_s))
    TOpened<TCMImport>(FCMImport.FCCHandle)->SetIsDetectDataTypes(*detect != 0);
  registry.CloseKey();
}

// Goes over all rows in two passes: the first sets each row's own warning or clears an old one,
// the second adds the mark for duplicates. It has to run again after each change of ticks or
// targets, and blocks signals because setting an icon counts as a change of the row.
void TImportWizardFrame::MarkDuplicateMappings()
{
  const QSignalBlocker block(vtSourceFile);
  QList<QTreeWidgetItem*> mappings;
  const QIcon warning = SmallCollectionIcon(ImageIndex16x16::OV_Warning);
  const auto warn = [&](QTreeWidgetItem* item, const QString& hint) {
    item->setIcon(scWarning, hint.isEmpty() ? QIcon() : warning);
    item->setToolTip(scWarning, hint);
  };
  for (QTreeWidgetItemIterator it(vtSourceFile); *it; ++it) {
    QString hint;
    if (IsMappingRow(*it))
      mappings.append(*it);
    // A workbook or database with none of its tables ticked imports nothing.
    else if ((*it)->data(0, MultiTableRole).toBool() && (*it)->data(0, TickedRole).toInt() == 0)
      hint = (*it)->data(0, SourceTypeRole).toInt() == ImportTypeExcel
               ? Translate(u"No sheets selected for this file."_s)
               : Translate(u"No tables selected for this file."_s);
    // The hint about nothing being ticked comes before the source's read error; with neither, the
    // icon is taken away.
    warn(*it, hint.isEmpty() ? (*it)->data(0, ErrorRole).toString() : hint);
  }
  const QString hint =
    Translate(u"Duplicate mapping: The same source file path is repeatedly specified for the same target table"_s);
  // A duplicate among a source's tables marks the source's row as well, so that it is seen while
  // the source is folded.
  const auto mark = [&](QTreeWidgetItem* item) {
    warn(item, hint);
    if (item->parent())
      warn(item->parent(), hint);
  };
  // Rows of one level that read the same file, or the same table of the same file, into one target
  // table (names compared as written).
  const auto path = [](const QTreeWidgetItem* item) { return item->data(0, FilePathRole).toString(); };
  const auto same = [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
    // Both rows have to be on the same level. Two rows of "a.csv" with target "t" match; with
    // targets "t" and "T" they do not, as the names are compared exactly.
    if (!a->parent() != !b->parent() || a->text(scTarget) != b->text(scTarget))
      return false;
    return a->parent() ? a->text(scSource) == b->text(scSource) && path(a->parent()) == path(b->parent())
                       : path(a) == path(b);
  };
  for (qsizetype a = 0; a < mappings.size(); ++a)
    for (qsizetype b = a + 1; b < mappings.size(); ++b)
      if (same(mappings[a], mappings[b])) {
        mark(mappings[a]);
        mark(mappings[b]);
      }
}

// Brings ticks, target names and the encoding into the core library. It comes before works that
// end in LoadSourceStep, since the reload builds the rows from there and would lose what had not
// been written.
void TImportWizardFrame::SaveSourceStep()
{
  SaveSourceEncoding();
  for (QTreeWidgetItemIterator it(vtSourceFile); *it; ++it) {
    if (!IsMappingRow(*it))
      continue;
    TOpened<TCMImportTableMapping> mapping(ItemHandle(*it));
    mapping->SetIsSelected((*it)->checkState(scSource) == Qt::Checked);
    mapping->SetTargetTableName((*it)->text(scTarget).trimmed());
  }
  // The table list holds the ticks of the tables the source list leaves out as well.
  if (!plTableSelection->isHidden())
    SaveTableSelection();
}

QStringList TImportWizardFrame::TargetTableChoices()
{
  // Sorted without regard to case, with the entry for a new table placed in front after sorting so
  // that it stays first.
  QStringList tables;
  for (uint32_t i = 0; i < FCMImport.TargetTablesCount(); ++i)
    tables.append(TOpened<TCMImportTargetTable>(FCMImport.GetTargetTable(int32_t(i)))->Name());
  tables.sort(Qt::CaseInsensitive);
  return QStringList{NewTableChoice()} + tables;
}

void TImportWizardFrame::ShowTargetTable(QTreeWidgetItem* item, const QString& name, bool newTable)
{
  // Writing the cells would otherwise come back as an edit of the target by the user.
  const QSignalBlocker block(vtSourceFile);
  item->setText(scTarget, name);
  item->setText(scNewTable, newTable ? Translate(u"New Table"_s) : Translate(u"Existing Table"_s));
}

void TImportWizardFrame::ShowTargetTable(QTreeWidgetItem* item, TDeverirHandle mapping)
{
  TOpened<TCMImportTableMapping> opened(mapping);
  ShowTargetTable(item, opened->TargetTableName(), opened->IsNewTable());
}

void TImportWizardFrame::TargetTableEdited(QTreeWidgetItem* item, int column)
{
  if (column != scTarget || !IsMappingRow(item))
    return;
  const TDeverirHandle mapping = ItemHandle(item);
  // Read before the next call puts the stored name back into the cell.
  const QString name = item->text(scTarget).trimmed();
  // The row shows the mapping's target until the new one is written.
  ShowTargetTable(item, mapping);
  if (name != NewTableChoice()) {
    SetTargetTable(mapping, name);
    return;
  }
  // The new table's name is asked once the editor has closed; Cancel keeps the target.
  QMetaObject::invokeMethod(
    this,
    [this, mapping] {
      QString asked;
      if (WInputQuery(Translate(u"Target Table"_s), Translate(u"Table Name"_s) + u':', asked) == mrOk &&
          !asked.trimmed().isEmpty())
        SetTargetTable(mapping, asked.trimmed());
    },
    Qt::QueuedConnection);
}

void TImportWizardFrame::SetTargetTable(TDeverirHandle mapping, const QString& name)
{
  // The name is written and the mapping closed before the form service is told. The rows are then
  // read again, because a changed name can make the target a new or an existing table.
  TOpened<TCMImportTableMapping>(mapping)->SetTargetTableName(name);
  CCDeverir->importFormNotifyTableMappingPropertyChanged(FCSFormHandle, mapping,
                                                         TCMImportTableMapping::ImportTableMappingTargetTableName);
  for (QTreeWidgetItemIterator it(vtSourceFile); *it; ++it)
    if (IsMappingRow(*it) && ItemHandle(*it) == mapping)
      ShowTargetTable(*it, mapping);
  MarkDuplicateMappings();
}

void TImportWizardFrame::AddImportSource(const QString& path) { AddImportSources({path}); }

void TImportWizardFrame::AddImportSources(const QStringList& paths)
{
  if (paths.isEmpty())
    return;
  // Edits of the rows are saved because the finishing part loads the list anew.
  SaveSourceStep();
  const TDeverirHandle service = FCSFormHandle;
  const bool odbc = FBrowseSourceFileType == ImportTypeODBC;
  // After the selected row's source, each file after the one before it; at the end without one.
  const QTreeWidgetItem* selected = vtSourceFile->currentItem();
  const TDeverirHandle after = selected ? SourceOf(selected) : 0;
  auto inserted = std::make_shared<QList<TDeverirHandle>>();
  PerformActionAsync(
    [service, after, paths, odbc, inserted] {
      // Dropping a and b on source S gives S, a, b. A path that makes no source leaves previous as
      // it is, so the next one still follows the last that was made.
      TDeverirHandle previous = after;
      for (const QString& path : paths) {
        const TDeverirHandle source = InsertSource(service, previous, path, odbc);
        inserted->append(source);
        if (source)
          previous = source;
      }
    },
    [this, inserted] {
      LoadSourceStep();
      PickSheetsOfInsertedSources(*inserted);
    });
}

bool TImportWizardFrame::PickSheets(const QList<TDeverirHandle>& sources, TDeverirHandle selectMapping)
{
  TImportExcel picker(this);
  picker.FImportFormHandle = FCSFormHandle;
  picker.FCMImport = &FCMImport;
  picker.FExcelSourceHandles = sources;
  picker.FSelectTableMapping = selectMapping;
  // Hands a pending message to the picker and clears it, so the same error is not shown again when
  // the picker has closed.
  picker.FTakeError = [this] { return std::exchange(FErrorMessage, QString()); };
  connect(&picker, &TImportExcel::ErrorShown, this, &TImportWizardFrame::ErrorShown);
  picker.prepareShow();
  // True only when the window was accepted and the picker reports that it wrote the ticks.
  return picker.exec() == QDialog::Accepted && picker.FSaved;
}

void TImportWizardFrame::PickSheetsOfInsertedSources(const QList<TDeverirHandle>& inserted)
{
  QList<TDeverirHandle> sources;
  for (const TDeverirHandle source : inserted)
    if (source && IsMultiTableType(TOpened<TCMImportSource>(source)->GetFileType()) && !Mappings(source).isEmpty())
      sources.append(source);
  // Nothing to pick means nothing has changed since the caller loaded the list, so no second load
  // is needed.
  if (sources.isEmpty())
    return;
  const bool saved = PickSheets(sources, 0);
  // A cancelled picker takes the sources back out; a source with nothing ticked goes as well.
  for (const TDeverirHandle source : std::as_const(sources))
    if (!saved || Mappings(source, true).isEmpty())
      CCDeverir->importFormRemoveImportSource(FCSFormHandle, source);
  CCDeverir->importFormNotifyPropertyChanged(FCSFormHandle, TCMImport::ImportSourceFiles);
  LoadSourceStep();
}

void TImportWizardFrame::EditSourceSheetSelection(TDeverirHandle source, TDeverirHandle mapping)
{
  SaveSourceStep();
  // Unlike for a source just inserted, cancelling leaves an existing one as it was. Only a
  // confirmed choice without any table removes it.
  if (PickSheets({source}, mapping)) {
    if (Mappings(source, true).isEmpty())
      CCDeverir->importFormRemoveImportSource(FCSFormHandle, source);
    CCDeverir->importFormNotifyPropertyChanged(FCSFormHandle, TCMImport::ImportSourceFiles);
  }
  LoadSourceStep();
}

QList<TDeverirHandle> TImportWizardFrame::Mappings(TDeverirHandle source, bool selectedOnly)
{
  QList<TDeverirHandle> mappings;
  for (const TDeverirHandle mapping : TableMappings(selectedOnly))
    if (TOpened<TCMImportTableMapping>(mapping)->ImportSource() == source)
      mappings.append(mapping);
  return mappings;
}

void TImportWizardFrame::EditSelectedRow()
{
  QTreeWidgetItem* item = vtSourceFile->currentItem();
  if (!item || !FCanClose)
    return;
  // A table's row opens the picker of its source with that table selected; a top-level row asks
  // for its file, address or ODBC source instead.
  if (item->parent()) {
    const TDeverirHandle source = SourceOf(item);
    if (IsMultiTableType(TOpened<TCMImportSource>(source)->GetFileType()))
      EditSourceSheetSelection(source, ItemHandle(item));
    return;
  }
  ChangeSelectedSource(item);
}

void TImportWizardFrame::ChangeSelectedSource(QTreeWidgetItem* item)
{
  QString old;
  QString given;
  TCMImportType type = ImportTypeCSV;
  {
    // The source is read and closed within this block, before a dialog opens.
    TOpened<TCMImportSource> opened(SourceOf(item));
    old = opened->GetSourceFileLocation();
    given = opened->GetSourceFile();
    type = opened->GetFileType();
  }
  QString path;
  if (IsWebAddress(given)) {
    // A web address is edited as text: a file dialog cannot show it.
    path = given;
    if (WInputQuery(Translate(u"Edit URL"_s), QString(), path) != mrOk)
      return;
    path = path.trimmed();
  } else if (type == ImportTypeODBC) {
    TImportOdbcSourceDialog dialog(this);
    dialog.SetConnectionString(old);
    if (dialog.exec() == QDialog::Accepted)
      path = dialog.ConnectionString();
  } else {
    path = BrowseSourceFile(type, old);
  }
  // A cancelled file or ODBC dialog leaves the path empty, and the call does nothing with that.
  UpdateImportSourceWithTableMapping(item, path);
}

void TImportWizardFrame::UpdateImportSourceWithTableMapping(QTreeWidgetItem* item, const QString& path)
{
  const TDeverirHandle source = SourceOf(item);
  // Empty, unchanged, or a work still running: the source stays.
  if (path.isEmpty() || path == item->data(0, FilePathRole).toString() || !FCanClose)
    return;
  SaveSourceStep();
  const TDeverirHandle service = FCSFormHandle;
  // The row is remembered by number, because the item is deleted when the list is loaded again.
  const int row = vtSourceFile->indexOfTopLevelItem(item);
  PerformActionAsync(
    [service, source, path] { CCDeverir->importFormUpdateSourceWithTableMapping(service, source, path); },
    [this, source, row] {
      LoadSourceStep();
      // A source that was replaced takes the old one's row; its tables are picked as for an added one.
      const QTreeWidgetItem* top = vtSourceFile->topLevelItem(row);
      // The same handle means the source was kept and its ticks stand. A different one means new
      // tables, which have to be picked.
      if (top && SourceOf(top) != source)
        PickSheetsOfInsertedSources({SourceOf(top)});
    });
}

void TImportWizardFrame::SourcePathEdited(const QPersistentModelIndex& row, const QString& path)
{
  // The call was queued, so the list may have been rebuilt meanwhile; an invalid index ends it
  // here.
  QTreeWidgetItem* item = row.isValid() ? vtSourceFile->itemFromIndex(row) : nullptr;
  if (item && !item->parent())
    UpdateImportSourceWithTableMapping(item, path);
}

void TImportWizardFrame::MoveSelectedSource(bool up)
{
  QTreeWidgetItem* item = vtSourceFile->currentItem();
  if (!item || !FCanClose)
    return;
  const QList<QTreeWidgetItem*> siblings = Siblings(item);
  // Moving B up in A, B, C takes A as the reference and places B before it; moving it down takes C
  // and places B after it.
  const qsizetype to = siblings.indexOf(item) + (up ? -1 : 1);
  if (to < 0 || to >= siblings.size())
    return;
  MoveRowMapping(RowMapping(item), RowMapping(siblings.at(to)), !up, item->parent() != nullptr);
}

void TImportWizardFrame::MoveRowMapping(TDeverirHandle moving, TDeverirHandle reference, bool after, bool withinSource)
{
  // A source without tables has no mapping to stand for it and cannot be moved this way.
  if (!moving || !reference || moving == reference)
    return;
  SaveSourceStep();
  // A table moves within its source; a source's row moves with all its tables.
  if (withinSource)
    CCDeverir->importFormMoveTableMapping(FCSFormHandle, moving, reference, after);
  else
    CCDeverir->importFormMoveTableMappingGroup(FCSFormHandle, moving, reference, after);
  CCDeverir->importFormNotifyPropertyChanged(FCSFormHandle, TCMImport::ImportSourceFiles);
  // Run on the main thread without a worker. The reload selects the moved row again by its handle,
  // so it can be moved further at once.
  LoadSourceTree();
  if (QTreeWidgetItem* current = vtSourceFile->currentItem())
    vtSourceFile->scrollToItem(current);
  ShowPendingError();
}

// Watches several widgets, so each branch first checks whose event it has. Resizes are only
// observed and passed on, while the mouse and drag branches return true for what they have dealt
// with, which keeps it from the view.
bool TImportWizardFrame::eventFilter(QObject* watched, QEvent* event)
{
  const QEvent::Type type = event->type();
  if (watched == vtSourceFile && type == QEvent::Resize)
    SetupSourceTreeColumns();
  // The steps' view or the settings page changed its width.
  if (type == QEvent::Resize && FStepsView && (watched == FStepsView || watched == tsDataMapping))
    FitSettingsRow();
  if (watched == laFieldConditionQueryValue && type == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    EditConditionQuery();
    return true;
  }
  if (watched == vtSourceFile->viewport() && SourceBadgeEvent(event))
    return true;
  if (watched == vtSourceFile->viewport() && type == QEvent::DragLeave) {
    // The marker goes, and the rows show their "..." button under the mouse again.
    FSourceFileDragging = false;
    FDropMarker->hide();
  }
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
    return QWidget::eventFilter(watched, event);
  if (watched == vtObjects->viewport())
    return DataMappingDragEvent(static_cast<QDropEvent*>(event));
  if (watched != vtSourceFile->viewport())
    return QWidget::eventFilter(watched, event);
  auto* drop = static_cast<QDropEvent*>(event);
  const QMimeData* data = drop->mimeData();
  // A row of the list dragged within it.
  if (data && !data->hasUrls() && data->hasFormat(u"application/x-qabstractitemmodeldatalist"_s))
    return SourceRowDragEvent(drop);
  const QStringList files = DroppedFiles(data);
  // Files are no ODBC source, and nothing is added while the frame works.
  if (files.isEmpty() || FBrowseSourceFileType == ImportTypeODBC || !FCanClose || !FBound) {
    // Refused, yet returned as handled: the view must not judge a drag of files by its own rules.
    drop->ignore();
    return true;
  }
  drop->acceptProposedAction();
  if (type == QEvent::Drop) {
    // The files go after the source of the row they are dropped on; at the end below the rows.
    vtSourceFile->setCurrentItem(vtSourceFile->itemAt(drop->position().toPoint()));
    AddImportSources(files);
  }
  return true;
}

// What dropping the selected node of the settings tree at a point does; nothing for a drag
// that carries files, several nodes, or any node while a source of several tables is listed.
TImportWizardFrame::TSettingDrop TImportWizardFrame::SettingDropAt(const QPoint& at) const
{
  // The view starts a drag from the current node, so that node is taken as the dragged one.
  QTreeWidgetItem* dragged = vtObjects->currentItem();
  if (!dragged || HasMultiTableSource() || vtObjects->selectedItems().size() > 1)
    return {};
  const bool draggedMapping = dragged->data(0, NodeTypeRole).toInt() == dntTarget;
  QTreeWidgetItem* draggedGroup = draggedMapping ? dragged->parent() : dragged;
  if (!draggedGroup)
    return {};
  QTreeWidgetItem* hover = vtObjects->itemAt(at);
  const int last = vtObjects->topLevelItemCount() - 1;
  // Below the rows: a mapping leaves its group, a group goes to the end.
  if (!hover) {
    // Separating needs a mapping that leaves others behind; the single mapping of a group already
    // stands alone.
    if (draggedMapping)
      return draggedGroup->childCount() > 1 ? TSettingDrop{sdSeparate} : TSettingDrop{};
    if (vtObjects->indexOfTopLevelItem(dragged) == last)
      return {};
    return {sdMoveGroup, vtObjects->topLevelItem(last), true};
  }
  const bool hoverMapping = hover->data(0, NodeTypeRole).toInt() == dntTarget;
  QTreeWidgetItem* hoverGroup = hoverMapping ? hover->parent() : hover;
  if (hover == dragged || !hoverGroup)
    return {};
  if (draggedMapping) {
    // The drop place follows the direction: a node dragged down onto a lower one goes after it,
    // one dragged up goes before it. Moving index 0 onto index 2 gives "after".
    if (hoverGroup == draggedGroup)
      return hoverMapping ? TSettingDrop{sdMoveMapping, hover,
                                         draggedGroup->indexOfChild(hover) > draggedGroup->indexOfChild(dragged)}
                          : TSettingDrop{};
    // Into another group of the same file.
    if (hoverGroup->data(0, FilePathRole) == draggedGroup->data(0, FilePathRole))
      return {sdMerge, hoverGroup, false};
    return {};
  }
  if (hoverGroup == dragged)
    return {};
  // The same rule for groups, judged by their places among the top-level nodes.
  return {sdMoveGroup, hoverGroup,
          vtObjects->indexOfTopLevelItem(hoverGroup) > vtObjects->indexOfTopLevelItem(dragged)};
}

bool TImportWizardFrame::DataMappingDragEvent(QDropEvent* event)
{
  // Only a node dragged inside the tree: no files, and nothing while the frame works.
  const QMimeData* data = event->mimeData();
  const bool inside = data && !data->hasUrls() && data->hasFormat(u"application/x-qabstractitemmodeldatalist"_s);
  // Worked out for each event from the place under the mouse, so the cursor shows at every move
  // whether a drop there would do something.
  const TSettingDrop drop = inside && FCanClose ? SettingDropAt(event->position().toPoint()) : TSettingDrop{};
  if (event->type() == QEvent::DragEnter) {
    // Entering says whether the tree takes the drag at all; each move decides for its place.
    if (!inside)
      event->ignore();
    else
      event->acceptProposedAction();
    return true;
  }
  if (drop.Kind == sdNone) {
    event->ignore();
    return true;
  }
  // The view itself never removes what was dragged: a drop reports a copy.
  event->setDropAction(drop.Kind == sdSeparate || event->type() == QEvent::Drop ? Qt::CopyAction : Qt::MoveAction);
  event->accept();
  if (event->type() == QEvent::Drop) {
    // After the drag has ended: the tree is built anew.
    QTreeWidgetItem* dragged = vtObjects->currentItem();
    // Everything is turned into handles now, as the queued call runs when the items may have been
    // replaced.
    const TDeverirHandle draggedHandle = ItemHandle(dragged);
    const TDeverirHandle reference =
      drop.Reference
        ? ItemHandle(drop.Kind == sdMoveGroup ? drop.Reference->child(drop.After ? drop.Reference->childCount() - 1 : 0)
                                              : drop.Reference)
        : 0;
    // Groups are moved by their mappings: the dragged group by its first, the reference by its
    // last when the drop goes after it and its first when it goes before.
    const TDeverirHandle moved =
      drop.Kind == sdMoveGroup && dragged->childCount() ? ItemHandle(dragged->child(0)) : draggedHandle;
    // Merging needs the target node itself, so its position is handed over and looked up again in
    // the call.
    const int group = drop.Kind == sdMerge ? vtObjects->indexOfTopLevelItem(drop.Reference) : -1;
    QMetaObject::invokeMethod(
      this,
      [this, drop = drop.Kind, after = drop.After, moved, reference, draggedHandle, group] {
        ApplySettingDrop(drop, moved, reference, after, draggedHandle, group);
      },
      Qt::QueuedConnection);
  }
  return true;
}

void TImportWizardFrame::ApplySettingDrop(TSettingDropKind kind, TDeverirHandle moved, TDeverirHandle reference,
                                          bool after, TDeverirHandle select, int mergeGroup)
{
  switch (kind) {
  case sdMoveMapping:
  case sdMoveGroup:
    // The grid's rows are written before the tree is rebuilt, since rebuilding empties the grid.
    // Merging and separating save on their own and work on the current node.
    SaveTableSettings();
    if (kind == sdMoveMapping)
      CCDeverir->importFormMoveTableMapping(FCSFormHandle, moved, reference, after);
    else
      CCDeverir->importFormMoveTableMappingGroup(FCSFormHandle, moved, reference, after);
    RebuildDataMappingTree();
    SelectDataMappingNodeByHandle(select);
    ShowPendingError();
    break;
  case sdMerge:
    MergeSelectedMappingInto(vtObjects->topLevelItem(mergeGroup));
    break;
  case sdSeparate:
    SeparateSelectedMapping();
    break;
  case sdNone:
    break;
  }
}

QRect TImportWizardFrame::SelectionBadgeRect(QTreeWidgetItem* item) const
{
  // A table's row is no top-level item and gives -1, so it has no badge.
  const int row = item ? vtSourceFile->indexOfTopLevelItem(item) : -1;
  return row < 0 ? QRect() : FBadgeDelegate->BadgeRect(vtSourceFile->model()->index(row, scSource));
}

QRect TImportWizardFrame::ChangeSourceButtonRect(QTreeWidgetItem* item) const
{
  const QModelIndex index =
    item ? vtSourceFile->model()->index(vtSourceFile->indexOfTopLevelItem(item), scSource) : QModelIndex();
  return index.isValid() && FBadgeDelegate->ShowsButton(index)
           ? TSourceBadgeDelegate::ButtonRect(vtSourceFile->visualRect(index))
           : QRect();
}

// The one place that sets the delegate's mouse state. Mouse events call it, and so does
// LoadSourceTree after a rebuild; a mouse that has left is passed as (-1, -1).
QTreeWidgetItem* TImportWizardFrame::HoverSourceRowAt(const QPoint& at, bool pressed)
{
  QTreeWidgetItem* under = vtSourceFile->itemAt(at);
  // The top-level row under the mouse in the source column shows its "..." button.
  FBadgeDelegate->Hover =
    under && !under->parent() && vtSourceFile->columnAt(at.x()) == scSource && !FSourceFileDragging
      ? QPersistentModelIndex(vtSourceFile->model()->index(vtSourceFile->indexOfTopLevelItem(under), scSource))
      : QPersistentModelIndex();
  FBadgeDelegate->Mouse = at;
  FBadgeDelegate->Pressed = pressed;
  const bool badged = under && SelectionBadgeRect(under).contains(at);
  FBadgeDelegate->Hot = badged ? FBadgeDelegate->Hover : QPersistentModelIndex();
  vtSourceFile->viewport()->setCursor(badged ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // The whole viewport is repainted, because the row the mouse left changes as well as the one it
  // entered.
  vtSourceFile->viewport()->update();
  return under;
}

bool TImportWizardFrame::SourceBadgeEvent(QEvent* event)
{
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick && type != QEvent::Leave)
    return false;
  // A leave event is no mouse event and must not be cast to one.
  const auto* mouse = type == QEvent::Leave ? nullptr : static_cast<QMouseEvent*>(event);
  const QPoint at = mouse ? mouse->position().toPoint() : QPoint(-1, -1);
  QTreeWidgetItem* under = HoverSourceRowAt(at, mouse && (mouse->buttons() & Qt::LeftButton));
  const bool badged = under && SelectionBadgeRect(under).contains(at);
  // A plain move reports no button, so it updates the hover state above and then goes on to the
  // view. While a work runs, presses go to the view as well.
  if (!mouse || mouse->button() != Qt::LeftButton || !FCanClose)
    return false;
  const bool onButton = ChangeSourceButtonRect(under).contains(at);
  if (!onButton && !badged)
    return false;
  // The button and the badge take their presses whole: no selection, edit or drag starts there.
  if (type != QEvent::MouseButtonRelease)
    return true;
  // The row is made current before the dialogs open, because EditSourceSheetSelection and the
  // reload that follows go by the selection.
  vtSourceFile->setCurrentItem(under);
  if (onButton)
    ChangeSelectedSource(under);
  else
    EditSourceSheetSelection(SourceOf(under), 0);
  return true;
}

TImportWizardFrame::TSourceDrop TImportWizardFrame::SourceDropAt(const QPoint& at) const
{
  QTreeWidgetItem* dragged = vtSourceFile->currentItem();
  QTreeWidgetItem* under = vtSourceFile->itemAt(at);
  if (!dragged || !under || vtSourceFile->selectedItems().size() > 1)
    return {};
  // A table goes among the tables of its source; a top-level row among the top-level rows.
  QTreeWidgetItem* reference = under;
  // A top-level row dropped on a table counts as dropped on that table's source. A table over
  // anything outside its own source has no place to go.
  if (!dragged->parent())
    reference = under->parent() ? under->parent() : under;
  else if (under->parent() != dragged->parent())
    return {};
  if (reference == dragged)
    return {};
  const QList<QTreeWidgetItem*> siblings = Siblings(dragged);
  // Dropping on a row further down places the dragged one after it, and on a row further up before
  // it.
  return {reference, siblings.indexOf(reference) > siblings.indexOf(dragged)};
}

void TImportWizardFrame::ShowDropMarker(const TSourceDrop& drop)
{
  if (!drop.Reference) {
    FDropMarker->hide();
    return;
  }
  // Under the reference's last row (its last table when it shows them), or over the reference.
  QTreeWidgetItem* row = drop.Reference;
  if (drop.After && row->isExpanded() && row->childCount())
    row = row->child(row->childCount() - 1);
  const QRect rect = vtSourceFile->visualItemRect(row);
  // One pixel at 96 dots per inch and two at 192. For a row from 40 to 59 the one-pixel line
  // stands at 59 when the drop goes after it, and at 40 when it goes before.
  const int thickness = std::max(1, logicalDpiY() / 96);
  FDropMarker->setGeometry(0, drop.After ? rect.bottom() + 1 - thickness : rect.top(),
                           vtSourceFile->viewport()->width(), thickness);
  FDropMarker->show();
  FDropMarker->raise();
}

bool TImportWizardFrame::SourceRowDragEvent(QDropEvent* event)
{
  const QEvent::Type type = event->type();
  const TSourceDrop drop = FCanClose ? SourceDropAt(event->position().toPoint()) : TSourceDrop{};
  // While set, HoverSourceRowAt shows no "..." button; a drop ends it.
  FSourceFileDragging = type != QEvent::Drop;
  ShowDropMarker(type == QEvent::Drop ? TSourceDrop{} : drop);
  // Entering is accepted wherever it happens, since each move then decides for its own place.
  if (type == QEvent::DragEnter) {
    event->acceptProposedAction();
    return true;
  }
  if (!drop.Reference) {
    event->ignore();
    return true;
  }
  // The view itself never removes what was dragged: a drop reports a copy.
  event->setDropAction(type == QEvent::Drop ? Qt::CopyAction : Qt::MoveAction);
  event->accept();
  if (type == QEvent::Drop) {
    QTreeWidgetItem* dragged = vtSourceFile->currentItem();
    // After the drag has ended: the list is shown anew.
    QMetaObject::invokeMethod(
      this,
      [this, moving = RowMapping(dragged), reference = RowMapping(drop.Reference), after = drop.After,
       within = dragged->parent() != nullptr] { MoveRowMapping(moving, reference, after, within); },
      Qt::QueuedConnection);
  }
  return true;
}

void TImportWizardFrame::RemoveSelectedSource()
{
  QTreeWidgetItem* item = vtSourceFile->currentItem();
  if (!item)
    return;
  SaveSourceStep();
  // A table of a source of several tables goes alone; any other row takes its source with it.
  const bool isMapping = item->parent() != nullptr;
  const TDeverirHandle handle = isMapping ? ItemHandle(item) : SourceOf(item);
  const TDeverirHandle service = FCSFormHandle;
  PerformActionAsync(
    [service, handle, isMapping] {
      isMapping ? CCDeverir->importFormRemoveTableMapping(service, handle)
                : CCDeverir->importFormRemoveImportSource(service, handle);
    },
    [this] { LoadSourceStep(); });
}

// The settings step ---------------------------------------------------------------------------

TDeverirHandle TImportWizardFrame::CurrentTableMapping() const
{
  const QTreeWidgetItem* item = vtObjects->currentItem();
  // A group node yields its first mapping; no current node, or an empty tree, yields 0.
  return item ? item->data(0, TableMappingRole).value<TDeverirHandle>() : 0;
}

bool TImportWizardFrame::HasMultiTableSource() const
{
  for (QTreeWidgetItemIterator it(vtObjects); *it; ++it)
    if ((*it)->data(0, MultiTableRole).toBool())
      return true;
  return false;
}

void TImportWizardFrame::LoadDataMappingStep()
{
  TDeverirHandle current = FSettingsMapping;
  // Coming from the source list: the table picked there, or the first table of the source picked.
  if (FOldCurrentStep == isFile && FCurrentStep == isDataMapping) {
    const QTreeWidgetItem* picked = vtSourceFile->currentItem();
    if (picked && !IsMappingRow(picked))
      picked = picked->child(0);
    current = picked ? ItemHandle(picked) : 0;
  }
  RebuildDataMappingTree();
  SelectDataMappingNodeByHandle(current);
  if (!vtObjects->currentItem())
    ShowDataMappingNodeSettings();
}

void TImportWizardFrame::ShowDataMappingNodeSettings()
{
  LoadTableSettings();
  // The preview is made anew from the fields as they stand whenever a table is shown; a table
  // whose fields could not be read has none (why was told when they were read).
  if (grFieldMapping->rowCount() > 0)
    UpdateResultPreview();
}

void TImportWizardFrame::ShowFieldPaneHeader(TDeverirHandle mapping)
{
  plFieldInfoTop->setVisible(mapping != 0);
  if (!mapping)
    return;
  const QTreeWidgetItem* node = vtObjects->currentItem();
  TOpened<TCMImportTableMapping> opened(mapping);
  laFieldTargetTable->setText(Translate(FCCConnType == ccMONGODB ? u"Target Collection"_s : u"Target Table"_s) + u':');
  laFieldSourceTableValue->setText(node ? node->data(0, FilePathRole).toString() : QString());
  laFieldTargetTableValue->setText(opened->TargetTableName() +
                                   (opened->IsNewTable() ? u" ("_s + Translate(u"New"_s) + u")"_s : QString()));
  // Asked for this mapping's source, since sources in one import may differ in whether a condition
  // can be given.
  const bool condition = CCDeverir->importFormVerifyIsSupportProperty(
    FCSFormHandle, opened->ImportSource(), TCMImportWizardForm::ImportWizardFormIsSupportConditionalQuery);
  for (QWidget* part : {static_cast<QWidget*>(laFieldConditionQuery), static_cast<QWidget*>(laFieldConditionQueryValue),
                        static_cast<QWidget*>(btFieldConditionQuery)})
    part->setVisible(condition);
  const QString stored = opened->ConditionalQuery();
  laFieldConditionQueryValue->setText(stored.isEmpty() ? u"--"_s : stored);
}

void TImportWizardFrame::FetchTargetFields(TDeverirHandle table)
{
  // Until the names have come, SaveTableSettings leaves the target fields alone; looking names up
  // in an empty list would unmatch them all.
  FTargetFieldsPending = true;
  auto fields = std::make_shared<QList<std::pair<QString, TDeverirHandle>>>();
  const TDeverirHandle mapping = FSettingsMapping;
  PerformActionAsync(
    [table, fields] {
      TOpened<TCMImportTargetTable> opened(table);
      for (uint32_t i = 0; i < opened->FieldsCount(); ++i) {
        const TDeverirHandle field = opened->GetField(int32_t(i));
        fields->append({TOpened<TCMImportTargetField>(field)->Name(), field});
      }
    },
    [this, fields, mapping] {
      // A table shown meanwhile has fetched its own.
      if (mapping != FSettingsMapping)
        return;
      FTargetFields = *fields;
      FTargetFieldsPending = false;
    });
}

void TImportWizardFrame::EditConditionQuery()
{
  const TDeverirHandle mapping = FSettingsMapping;
  if (!mapping || !FCanClose)
    return;
  TImportConditionQryForm dialog(this);
  dialog.setWindowTitle(Translate(u"Condition Query"_s));
  dialog.meConditionQry->setPlainText(TOpened<TCMImportTableMapping>(mapping)->ConditionalQuery());
  if (dialog.exec() != QDialog::Accepted)
    return;
  QString stored;
  {
    TOpened<TCMImportTableMapping> opened(mapping);
    opened->SetConditionalQuery(dialog.meConditionQry->toPlainText());
    CCDeverir->importFormNotifyTableMappingPropertyChanged(FCSFormHandle, mapping, TCMImport::ImportConditionalQuery);
    // Read back after the notification, so the label shows what the mapping really holds rather
    // than what was typed.
    stored = opened->ConditionalQuery();
  }
  laFieldConditionQueryValue->setText(stored.isEmpty() ? u"--"_s : stored);
  SaveTableSettings();
  UpdateResultPreview();
}

// The selected table mappings in the core library's order: a top-level node per run of one
// source (for a source of several tables, its file with a group per run of one group id), and a
// node per mapping below. Top-level nodes that were folded stay folded.
void TImportWizardFrame::RebuildDataMappingTree()
{
  // Remembered by handle, because the items themselves are deleted below.
  QSet<TDeverirHandle> folded;
  for (int i = 0; i < vtObjects->topLevelItemCount(); ++i)
    if (!vtObjects->topLevelItem(i)->isExpanded())
      folded.insert(ItemHandle(vtObjects->topLevelItem(i)));
  FLoading = true;
  // The pane's rows may name fields a regrouping read anew: they are never written back.
  {
    const QSignalBlocker block(grFieldMapping);
    grFieldMapping->setRowCount(0);
  }
  // Nothing is on show until a node has been selected; a late commit from the grid finds no
  // mapping and returns.
  FSettingsMapping = 0;
  vtObjects->clear();
  QTreeWidgetItem* top = nullptr;
  QTreeWidgetItem* group = nullptr;
  TDeverirHandle topSource = 0;
  int32_t groupID = -1;
  const auto node = [](QTreeWidgetItem* parent, QTreeWidget* tree, const QString& name, TDataMappingNodeType type,
                       TDeverirHandle handle, TDeverirHandle mapping, const QString& path, bool multiTable,
                       int picture) {
    auto* item = parent ? new QTreeWidgetItem(parent, {name}) : new QTreeWidgetItem(tree, {name});
    SetRowPicture(item, 0, picture);
    item->setData(0, NodeTypeRole, int(type));
    item->setData(0, HandleRole, QVariant::fromValue(handle));
    item->setData(0, TableMappingRole, QVariant::fromValue(mapping));
    item->setData(0, FilePathRole, path);
    item->setData(0, MultiTableRole, multiTable);
    return item;
  };
  for (const TDeverirHandle handle : TableMappings(true)) {
    TOpened<TCMImportTableMapping> mapping(handle);
    const TDeverirHandle sourceHandle = mapping->ImportSource();
    if (!sourceHandle)
      continue;
    TOpened<TCMImportSource> source(sourceHandle);
    const bool multiTable = IsMultiTableType(source->GetFileType());
    const QString path = source->GetSourceFileLocation();
    // A new node starts whenever the source differs from the one before. Mappings of A, A, B, A
    // give three nodes, A, B and A, so one file can stand in several places.
    if (!top || sourceHandle != topSource) {
      top = node(nullptr, vtObjects, ShownSourceName(source), multiTable ? dntUnknown : dntSource, sourceHandle,
                 handle, path, multiTable, GetFileTypeImageIndex(int32_t(source->GetFileType())));
      topSource = sourceHandle;
      // For a source of one table the file's node is the group itself, and the mappings hang
      // directly below it.
      group = top;
      groupID = -1;
    }
    // groupID is set back to -1 with each new source, so that the first mapping of a source starts
    // a group of its own.
    if (multiTable && mapping->GroupID() != groupID) {
      group = node(top, nullptr, mapping->SourceTableName(), dntSource, sourceHandle, handle, path, true,
                   TablePicture(mapping->IsUserDefinedQuery()));
      groupID = mapping->GroupID();
    }
    node(group, nullptr, mapping->TargetTableName(), dntTarget, handle, handle, path, multiTable,
         mapping->IsNewTable() ? ImageIndex16x16::OV_Table_New : ImageIndex16x16::OV_Table);
  }
  vtObjects->expandAll();
  for (int i = 0; i < vtObjects->topLevelItemCount(); ++i)
    if (folded.contains(ItemHandle(vtObjects->topLevelItem(i))))
      vtObjects->topLevelItem(i)->setExpanded(false);
  FLoading = false;
}

void TImportWizardFrame::SelectDataMappingNodeByHandle(TDeverirHandle handle)
{
  QTreeWidgetItem* found = nullptr;
  QTreeWidgetItem* first = nullptr;
  for (QTreeWidgetItemIterator it(vtObjects); *it; ++it) {
    if (!first && (*it)->data(0, NodeTypeRole).toInt() == dntTarget)
      first = *it;
    // A file with several tables and the groups below it share the source's handle. Leaving out
    // the file's node, which cannot be current, makes the handle lead to its first group.
    if (!found && handle && ItemHandle(*it) == handle && (*it)->data(0, NodeTypeRole).toInt() != dntUnknown)
      found = *it;
  }
  QTreeWidgetItem* chosen = found ? found : first;
  // Setting the node that is already current sends no signal, so its settings are loaded by hand.
  // For any other node the selection handler does it.
  if (chosen == vtObjects->currentItem())
    ShowDataMappingNodeSettings();
  else
    vtObjects->setCurrentItem(chosen);
}

QList<QTreeWidgetItem*> TImportWizardFrame::MergeTargets() const
{
  QList<QTreeWidgetItem*> targets;
  const QTreeWidgetItem* item = vtObjects->currentItem();
  if (!item || item->data(0, NodeTypeRole).toInt() != dntTarget || !item->parent())
    return targets;
  const QTreeWidgetItem* parent = item->parent();
  for (int i = 0; i < vtObjects->topLevelItemCount(); ++i) {
    QTreeWidgetItem* other = vtObjects->topLevelItem(i);
    // Other groups of the same file, which exist only when its mappings are split by another
    // source or were separated.
    if (other != parent && other->data(0, FilePathRole) == parent->data(0, FilePathRole))
      targets.append(other);
  }
  return targets;
}

void TImportWizardFrame::PrepareDataMappingMenu(QTreeWidgetItem* item)
{
  const bool movable = !HasMultiTableSource();
  if (item->data(0, NodeTypeRole).toInt() == dntSource) {
    miPasteSetting->setEnabled(FCMCopiedFormat != 0);
    const int at = vtObjects->indexOfTopLevelItem(item);
    miMoveGroupUp->setVisible(movable);
    miMoveGroupDown->setVisible(movable);
    miMoveGroupUp->setEnabled(at > 0);
    miMoveGroupDown->setEnabled(at >= 0 && at < vtObjects->topLevelItemCount() - 1);
    return;
  }
  // Filled anew each time the menu opens. Its entries keep pointers to nodes, which hold only
  // until the tree is next rebuilt.
  miMergeTo->clear();
  for (QTreeWidgetItem* group : MergeTargets()) {
    QStringList children;
    for (int i = 0; i < group->childCount(); ++i)
      children.append(group->child(i)->text(0));
    // An entry names the file and the targets already in that group, as in "a.csv: orders, items".
    miMergeTo->addAction(item->parent()->text(0) + u": "_s + children.join(u", "_s), this,
                         [this, group] { MergeSelectedMappingInto(group); });
  }
  miMergeTo->setEnabled(!miMergeTo->isEmpty());
  const QTreeWidgetItem* parent = item->parent();
  const int at = parent ? parent->indexOfChild(item) : -1;
  miSeparateIntoNewMapping->setEnabled(parent && parent->childCount() > 1);
  miMoveUpWithinGroup->setEnabled(at > 0);
  miMoveDownWithinGroup->setEnabled(parent && at >= 0 && at < parent->childCount() - 1);
}

void TImportWizardFrame::CopySettings()
{
  const QTreeWidgetItem* item = vtObjects->currentItem();
  // Only the group's first mapping is remembered; the formatting itself is taken when Paste hands
  // both handles to the core library.
  if (item && item->data(0, NodeTypeRole).toInt() == dntSource)
    FCMCopiedFormat = item->data(0, TableMappingRole).value<TDeverirHandle>();
}

void TImportWizardFrame::PasteSettings()
{
  const QTreeWidgetItem* item = vtObjects->currentItem();
  if (!item || item->data(0, NodeTypeRole).toInt() != dntSource || !FCMCopiedFormat)
    return;
  // Rows edited in the grid are written before their formatting changes and the tree is rebuilt.
  SaveTableSettings();
  const TDeverirHandle service = FCSFormHandle;
  const TDeverirHandle from = FCMCopiedFormat;
  const TDeverirHandle to = item->data(0, TableMappingRole).value<TDeverirHandle>();
  CCDeverir->importFormPasteDataFormatting(service, from, to);
  // The group may read its file another way now: its fields are made ready again.
  RebuildAfterWork({}, ItemHandle(item));
}

// The common ending of pasting, merging and separating: the action changes the grouping or
// formatting, the field mappings are made ready again after it on the same worker, and the tree is
// rebuilt. An empty action leaves just the last two.
void TImportWizardFrame::RebuildAfterWork(std::function<void()> action, TDeverirHandle select)
{
  const TDeverirHandle service = FCSFormHandle;
  PerformActionAsync(
    [service, action = std::move(action)] {
      if (action)
        action();
      CCDeverir->importFormPrepareFieldMappings(service);
    },
    [this, select] {
      RebuildDataMappingTree();
      SelectDataMappingNodeByHandle(select);
    });
}

// Moves run at once on the main thread: they only reorder the core library's mappings.
void TImportWizardFrame::MoveSelectedGroup(bool down)
{
  QTreeWidgetItem* item = vtObjects->currentItem();
  if (!item || item->data(0, NodeTypeRole).toInt() != dntSource || item->parent() || HasMultiTableSource())
    return;
  const int at = vtObjects->indexOfTopLevelItem(item);
  // At either end there is no such item and the result is null, so the move stops below.
  const QTreeWidgetItem* other = vtObjects->topLevelItem(down ? at + 1 : at - 1);
  if (!other || !item->childCount() || !other->childCount())
    return;
  SaveTableSettings();
  // Going down, the group has to land behind the last mapping of the next group; going up, before
  // the first of the previous one.
  const QTreeWidgetItem* reference = down ? other->child(other->childCount() - 1) : other->child(0);
  CCDeverir->importFormMoveTableMappingGroup(FCSFormHandle, ItemHandle(item->child(0)), ItemHandle(reference), down);
  const TDeverirHandle select = ItemHandle(item);
  RebuildDataMappingTree();
  SelectDataMappingNodeByHandle(select);
  ShowPendingError();
}

void TImportWizardFrame::MoveSelectedMapping(bool down)
{
  QTreeWidgetItem* item = vtObjects->currentItem();
  QTreeWidgetItem* parent = item ? item->parent() : nullptr;
  if (!parent || item->data(0, NodeTypeRole).toInt() != dntTarget || HasMultiTableSource())
    return;
  const QTreeWidgetItem* other = parent->child(parent->indexOfChild(item) + (down ? 1 : -1));
  if (!other)
    return;
  SaveTableSettings();
  CCDeverir->importFormMoveTableMapping(FCSFormHandle, ItemHandle(item), ItemHandle(other), down);
  // Taken before the rebuild, which deletes the item.
  const TDeverirHandle select = ItemHandle(item);
  RebuildDataMappingTree();
  SelectDataMappingNodeByHandle(select);
  ShowPendingError();
}

void TImportWizardFrame::MergeSelectedMappingInto(QTreeWidgetItem* group)
{
  const QTreeWidgetItem* item = vtObjects->currentItem();
  if (!item || item->data(0, NodeTypeRole).toInt() != dntTarget || !group || !group->childCount() ||
      !MergeTargets().contains(group))
    return;
  SaveTableSettings();
  const TDeverirHandle service = FCSFormHandle;
  const TDeverirHandle mapping = ItemHandle(item);
  // The group is named to the core library by its first mapping, as with moves.
  const TDeverirHandle into = ItemHandle(group->child(0));
  RebuildAfterWork([service, mapping, into] { CCDeverir->importFormMergeTableMapping(service, mapping, into); },
                   mapping);
}

void TImportWizardFrame::SeparateSelectedMapping()
{
  const QTreeWidgetItem* item = vtObjects->currentItem();
  // A mapping alone in its group is already separate.
  if (!item || item->data(0, NodeTypeRole).toInt() != dntTarget || !item->parent() || item->parent()->childCount() < 2)
    return;
  SaveTableSettings();
  const TDeverirHandle service = FCSFormHandle;
  const TDeverirHandle mapping = ItemHandle(item);
  RebuildAfterWork([service, mapping] { CCDeverir->importFormExtractTableMapping(service, mapping); }, mapping);
}

// Fills the whole settings side from the mapping of the current node. It ends most works of this
// step and so can run several times for one table; the grid's signals stay blocked while it does.
void TImportWizardFrame::LoadTableSettings()
{
  FSettingsMapping = CurrentTableMapping();
  // Reading the rows again keeps the user's place in them (the first row when it is gone); a
  // grid where the user has no place yet gets none.
  std::optional<TDeverirBookmark> bookmark;
  if (grFieldMapping->currentIndex().isValid())
    bookmark.emplace(grFieldMapping);
  const QSignalBlocker block(grFieldMapping);
  grFieldMapping->setRowCount(0);
  meFilePreview->clear();
  FTargetFields.clear();
  FTargetFieldsPending = false;
  // Called before the mapping is opened further down, because the core library has to read the
  // mapping while it builds these rows.
  LoadSourceValueFormat();
  RefreshSettingPreviewData();
  ShowFieldPaneHeader(FSettingsMapping);
  if (!FSettingsMapping) {
    // The focus request would otherwise stay pending, and FieldRowCommitted would take a reload to
    // be under way and start none.
    FNeedUpdateAndFocusGrid = nullptr;
    return;
  }
  for (const TFieldColumn hidden : {fcLength, fcScale, fcKey})
    grFieldMapping->setColumnHidden(hidden, true);
  TOpened<TCMImportTableMapping> mapping(FSettingsMapping);
  // The names come later from a worker; until then FTargetFieldsPending is set and the pick list
  // of target fields is empty.
  if (!mapping->IsNewTable() && mapping->TargetTable())
    FetchTargetFields(mapping->TargetTable());
  const TDeverirHandle source = mapping->ImportSource();
  const bool textFormatting = CCDeverir->importFormVerifyIsSupportProperty(
    FCSFormHandle, source, TCMImportWizardForm::ImportWizardFormIsSupportEncoding);
  edFieldDelimiter->parentWidget()->setVisible(textFormatting);
  cbFieldSeparation->parentWidget()->setVisible(textFormatting);
  bool fixedWidth = false;
  if (textFormatting) {
    TOpened<TCMImportSourceDataFormatting> formatting(mapping->SourceDataFormatting());
    fixedWidth = formatting->GetFieldSeparationType() == 1;
    cbFieldSeparation->setCurrentIndex(fixedWidth ? 1 : 0);
    QStringList lines;
    for (uint32_t i = 0; i < formatting->SampleTextDataCount(); ++i)
      lines.append(formatting->GetSampleTextData(int32_t(i)));
    QList<int> breaks;
    for (uint32_t i = 0; i < formatting->BreakLinesCount(); ++i)
      breaks.append(formatting->GetBreakLine(int32_t(i)));
    plFormatBreaks->Load(lines, breaks);
    const QSignalBlocker blockName(edFieldNameRow);
    const QSignalBlocker blockFirst(edFirstDataRow);
    const int encoding = cbFormatEncoding->findData(formatting->readUInt(TCMImportSourceDataFormatting::Encoding, -1));
    // A code page that is not listed shows as the first entry.
    cbFormatEncoding->setCurrentIndex(std::max(encoding, 0));
    edFieldDelimiter->setText(formatting->readString(TCMImportSourceDataFormatting::FieldDelimiterSymbol, -1));
    edTextQualifier->setText(formatting->readString(TCMImportSourceDataFormatting::TextQualifier, -1));
    const uint32_t namesRow = formatting->readUInt(TCMImportSourceDataFormatting::FieldNameRow, -1);
    edFieldNameRow->setValue(int(namesRow));
    edFirstDataRow->setValue(int(
      ReadFirstDataRow(formatting->readUInt(TCMImportSourceDataFormatting::FirstDataRow, -1), namesRow)));
  }
  meFilePreview->setPlainText(TOpened<TCMImportSource>(source)->GetFilePreview());
  ApplySeparationTypeLayout(fixedWidth);
  const uint32_t count = mapping->FieldMappingsCount();
  grFieldMapping->setRowCount(int(count));
  for (uint32_t row = 0; row < count; ++row) {
    const TDeverirHandle handle = mapping->GetFieldMapping(int32_t(row));
    TOpened<TCMImportFieldMapping> field(handle);
    const auto cell = [&](TFieldColumn column, const QString& text) {
      auto* item = new QTableWidgetItem(text);
      grFieldMapping->setItem(int(row), column, item);
      return item;
    };
    QTableWidgetItem* selected = cell(fcSelected, QString());
    selected->setFlags((selected->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    selected->setCheckState(field->IsSelected() ? Qt::Checked : Qt::Unchecked);
    // Kept with the row and written back with it; no column shows it.
    selected->setData(AutoIncrementRole, field->FieldAutoIncrement());
    QTableWidgetItem* sourceItem = cell(fcSource, field->SourceFieldName());
    sourceItem->setFlags(sourceItem->flags() & ~Qt::ItemIsEditable);
    // The row's link to its field mapping. FieldMappingOfRow reads it here, so saving goes to the
    // right field whichever node is current by then.
    sourceItem->setData(HandleRole, QVariant::fromValue(handle));
    cell(fcTarget, field->TargetFieldName());
    // A field of an existing table has that field's type.
    const Qt::ItemFlags typed = field->TargetField() ? ~Qt::ItemFlags(Qt::ItemIsEditable) : ~Qt::ItemFlags();
    QTableWidgetItem* type = cell(fcType, field->FieldType());
    // typed is a mask: for a matched field of an existing table it has all bits but the editable
    // one, and otherwise all bits, which changes nothing.
    type->setFlags(type->flags() & typed);
    QTableWidgetItem* length = cell(fcLength, QString::number(field->FieldLength()));
    length->setFlags(length->flags() & typed);
    QTableWidgetItem* scale = cell(fcScale, QString::number(field->FieldScale()));
    scale->setFlags(scale->flags() & typed);
    QTableWidgetItem* key = cell(fcKey, QString());
    key->setFlags((key->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    key->setCheckState(field->IsKey() ? Qt::Checked : Qt::Unchecked);
    // "Custom" for a field with a format of its own, the greyed placeholder otherwise.
    const bool custom = field->CustomFormatting() != 0;
    QTableWidgetItem* format = cell(fcFormat, custom ? Translate(u"Custom"_s) : Translate(DefaultFormatText));
    format->setFlags(format->flags() & ~Qt::ItemIsEditable);
    if (!custom)
      format->setForeground(palette().color(QPalette::PlaceholderText));
  }
  UpdateCustomFieldColumn();
  KeepFieldMappingRowsInView();
  // The grid takes the focus back after the reload a committed row asked for; the request ends
  // here in any case, so that the next commit is handled again.
  if (QWidget* grid = std::exchange(FNeedUpdateAndFocusGrid, nullptr); grid && grid->isEnabled() && grid->isVisible())
    grid->setFocus();
}

// The step scrolls as one page: the grid asks for the room of its first rows, so that the page,
// not the grid, is what the user scrolls to reach them.
void TImportWizardFrame::KeepFieldMappingRowsInView()
{
  constexpr int rowsInView = 5;
  // Twelve fields reserve the height of five rows and three fields that of three. Header, scroll
  // bar and frame are added, so that the rows themselves are not cut.
  const int rows = std::min(grFieldMapping->rowCount(), rowsInView);
  grFieldMapping->setMinimumHeight(grFieldMapping->horizontalHeader()->sizeHint().height() +
                                   rows * grFieldMapping->verticalHeader()->defaultSectionSize() +
                                   grFieldMapping->horizontalScrollBar()->sizeHint().height() +
                                   2 * grFieldMapping->frameWidth());
}

// The rows of the selected mapping's source value format, made anew by the core library; none
// for a source whose values never come as texts. No bracket may be open on the mapping here: the
// core library reads it to build the pane.
void TImportWizardFrame::LoadSourceValueFormat()
{
  // The previous rows go, their held change sent, before the core library replaces their pane.
  FFormatControlFrame->postPendingChanges();
  FFormatControlFrame->prepareShow(0);
  TDeverirHandle root = 0;
  if (FSettingsMapping) {
    // The refresh makes the pane and only then is its handle read. A handle of 0 means there are
    // no such rows, and the frame is hidden.
    CCDeverir->importFormRefreshTableMappingProperties(FCSFormHandle, FSettingsMapping);
    root = FCMForm.PropertiesScrollBox();
  }
  FFormatControlFrame->setVisible(root != 0);
  if (!root)
    return;
  FFormatControlFrame->ParentFormID = FParentFormID;
  FFormatControlFrame->prepareShow(root);
}

void TImportWizardFrame::UpdateCustomFieldColumn()
{
  bool shown = false;
  // One field with a format of its own is enough to show the column for all.
  for (int row = 0; row < grFieldMapping->rowCount() && !shown; ++row)
    shown = TOpened<TCMImportFieldMapping>(FieldMappingOfRow(row))->CustomFormatting() != 0;
  grFieldMapping->setColumnHidden(fcFormat, !shown);
}

TDeverirHandle TImportWizardFrame::FieldMappingOfRow(int row) const
{
  // Row -1, which the grid gives when nothing is selected, leads to 0, and so does a row without a
  // source cell; callers stop at 0.
  const QTableWidgetItem* item = row >= 0 ? grFieldMapping->item(row, fcSource) : nullptr;
  return item ? item->data(HandleRole).value<TDeverirHandle>() : 0;
}

void TImportWizardFrame::ApplySeparationTypeLayout(bool fixedWidth)
{
  meFilePreview->setVisible(!fixedWidth);
  plFormatBreaks->setVisible(fixedWidth);
  plFormatBreaks->setEnabled(fixedWidth);
  // The caption names the node it belongs to, as in "File Preview (a.csv):"; without exactly one
  // selected node it is just the caption and a colon.
  QString caption = fixedWidth ? Translate(u"Fixed Width"_s) : Translate(u"File Preview"_s);
  const QList<QTreeWidgetItem*> selected = vtObjects->selectedItems();
  if (selected.size() == 1 && !selected.first()->text(0).isEmpty())
    caption += u" ("_s + selected.first()->text(0) + u"):"_s;
  else
    caption += u':';
  laResultPreview->setText(caption);
}

void TImportWizardFrame::BreaksEdited()
{
  if (!FSettingsMapping)
    return;
  {
    TOpened<TCMImportTableMapping> mapping(FSettingsMapping);
    TOpened<TCMImportSourceDataFormatting> formatting(mapping->SourceDataFormatting());
    // The breaks are replaced as a whole, so the mapping holds just what the ruler shows.
    formatting->removeAllBreakLines();
    for (const int position : plFormatBreaks->Breaks())
      formatting->addBreakLine(position);
  }
  CCDeverir->importFormNotifyTableMappingPropertyChanged(FCSFormHandle, FSettingsMapping, TCMImport::ImportBreakLines);
  // Each further edit starts the wait again, so a series of edits reads the fields once, after the
  // last.
  FBreaksReread->start();
}

void TImportWizardFrame::RereadFieldsAfterBreaks()
{
  // Whatever is still pending is covered by this read.
  FBreaksReread->stop();
  const TDeverirHandle service = FCSFormHandle;
  const TDeverirHandle mapping = FSettingsMapping;
  PerformActionAsync(
    [service, mapping] {
      CCDeverir->importFormPrepareFieldMappings(service);
      if (mapping)
        CCDeverir->importFormPrepareFieldMappingsResultPreview(service, mapping);
    },
    [this] { LoadTableSettings(); });
}

// Writes the grid back through the handles kept in its rows, not through the current node, so it
// can run after the selection has moved on. Works that replace rows call it first, because the
// reload after them shows what the core library holds.
void TImportWizardFrame::SaveTableSettings()
{
  // Breaks set a moment ago: the fields they give are read before anything goes on.
  if (FBreaksReread->isActive()) {
    FBreaksReread->stop();
    CCDeverir->importFormPrepareFieldMappings(FCSFormHandle);
  }
  // A value format setting typed a moment ago reaches the core library first.
  FFormatControlFrame->postPendingChanges();
  for (int row = 0; row < grFieldMapping->rowCount(); ++row) {
    const TDeverirHandle handle = FieldMappingOfRow(row);
    if (!handle)
      continue;
    TOpened<TCMImportFieldMapping> field(handle);
    // Every cell read here was made by LoadTableSettings, hidden columns included.
    const QTableWidgetItem* selected = grFieldMapping->item(row, fcSelected);
    field->SetIsSelected(selected->checkState() == Qt::Checked);
    field->SetFieldAutoIncrement(selected->data(AutoIncrementRole).toBool());
    const QString target = grFieldMapping->item(row, fcTarget)->text().trimmed();
    field->SetTargetFieldName(target);
    // The existing table's field of that name; none for a name it does not have. Until that
    // table's fields have come the field stays as the core library matched it.
    const auto named = std::find_if(FTargetFields.cbegin(), FTargetFields.cend(),
                                    [&](const auto& each) { return each.first == target; });
    if (!FTargetFieldsPending)
      field->SetTargetField(named == FTargetFields.cend() ? 0 : named->second);
    field->SetFieldType(grFieldMapping->item(row, fcType)->text().trimmed());
    // A text that is no whole number is written as 0, here as for the scale.
    field->SetFieldLength(grFieldMapping->item(row, fcLength)->text().toInt());
    field->SetFieldScale(grFieldMapping->item(row, fcScale)->text().toInt());
    field->SetIsKey(grFieldMapping->item(row, fcKey)->checkState() == Qt::Checked);
  }
}

void TImportWizardFrame::FieldRowCommitted()
{
  if (!FSettingsMapping)
    return;
  // Every commit's values reach the core library; only the first starts the reload.
  SaveTableSettings();
  // FNeedUpdateAndFocusGrid doubles as the mark that a reload is on its way. It is set by the
  // first commit and taken back at the end of LoadTableSettings, so two quick commits are both
  // saved but read again once.
  if (FNeedUpdateAndFocusGrid)
    return;
  FNeedUpdateAndFocusGrid = grFieldMapping;
  CCDeverir->importFormNotifyTableMappingPropertyChanged(FCSFormHandle, FSettingsMapping,
                                                         TCMImport::ImportFieldMappings);
  // After the commit has returned (the committing cell is not replaced under it).
  QMetaObject::invokeMethod(this, &TImportWizardFrame::UpdateResultPreview, Qt::QueuedConnection);
}

void TImportWizardFrame::PrepareFieldMenu()
{
  TCMImportType type = ImportTypeCSV;
  if (FSettingsMapping)
    type = TOpened<TCMImportSource>(TOpened<TCMImportTableMapping>(FSettingsMapping)->ImportSource())->GetFileType();
  // Texts in a format of their own: the file types whose values are read as texts.
  const bool customFormats = type == ImportTypeText || type == ImportTypeCSV || type == ImportTypeExcel ||
                             type == ImportTypeXML || type == ImportTypeJSON;
  // The state set here depends on the row selected last, so the method has to run each time before
  // a menu opens.
  const TDeverirHandle field = FieldMappingOfRow(grFieldMapping->currentRow());
  const bool custom = field && TOpened<TCMImportFieldMapping>(field)->CustomFormatting() != 0;
  miSettingCustomField->setVisible(customFormats);
  miSettingRemoveCustomField->setVisible(customFormats && custom);
  FCustomFieldSeparator->setVisible(customFormats);
  FMatchCustomFieldSeparator->setVisible(customFormats);
  for (QAction* action :
       {miSettingReDetectFieldType, miSettingCustomField, miSettingRemoveCustomField, miSettingDuplicateFieldMapping})
    action->setEnabled(field != 0);
}

void TImportWizardFrame::SelectAllFields(bool selected)
{
  {
    // Silent in the loop, followed by a single commit for all rows.
    const QSignalBlocker block(grFieldMapping);
    for (int row = 0; row < grFieldMapping->rowCount(); ++row)
      grFieldMapping->item(row, fcSelected)->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
  }
  FieldRowCommitted();
}

QStringList TImportWizardFrame::TargetFieldNames() const
{
  QStringList names;
  for (const auto& [name, handle] : FTargetFields)
    names.append(name);
  return names;
}

void TImportWizardFrame::MatchFields(TFieldMatch how)
{
  const TDeverirHandle mapping = FSettingsMapping;
  if (!mapping)
    return;
  // The matching works on the core library's field mappings, so the grid's edits go there first
  // and the result is loaded back.
  SaveTableSettings();
  const TDeverirHandle service = FCSFormHandle;
  PerformActionAsync(
    [service, mapping, how] {
      if (how == fmByName)
        CCDeverir->importFormSmartMatchFieldMappings(service, mapping);
      else if (how == fmByPosition)
        CCDeverir->importFormDirectMatchFieldMappings(service, mapping);
      else
        CCDeverir->importFormUnmatchFieldMappings(service, mapping);
      CCDeverir->importFormPrepareFieldMappingsResultPreview(service, mapping);
    },
    [this] { LoadTableSettings(); });
}

void TImportWizardFrame::DuplicateFieldMapping()
{
  const TDeverirHandle mapping = FSettingsMapping;
  const TDeverirHandle field = FieldMappingOfRow(grFieldMapping->currentRow());
  if (!mapping || !field)
    return;
  SaveTableSettings();
  const TDeverirHandle service = FCSFormHandle;
  // Filled by the worker and read by finalize; 0 means that no copy was made, and the grid then
  // stays as it is.
  auto made = std::make_shared<TDeverirHandle>(0);
  PerformActionAsync(
    [service, mapping, field, made] { *made = CCDeverir->importFormDuplicateFieldMapping(service, mapping, field); },
    [this, made] {
      if (!*made)
        return;
      LoadTableSettings();
      // The copy's target field is picked next.
      for (int row = 0; row < grFieldMapping->rowCount(); ++row)
        if (FieldMappingOfRow(row) == *made)
          grFieldMapping->setCurrentCell(row, fcTarget);
    });
}

void TImportWizardFrame::ReDetectFieldTypes(bool allFields)
{
  const TDeverirHandle mapping = FSettingsMapping;
  // A field of 0 stands for all fields in the call below. That is why a single field that was not
  // found has to stop here, or every type would be detected again.
  const TDeverirHandle field = allFields ? 0 : FieldMappingOfRow(grFieldMapping->currentRow());
  if (!mapping || (!allFields && !field))
    return;
  SaveTableSettings();
  const TDeverirHandle service = FCSFormHandle;
  PerformActionAsync(
    [service, mapping, field] {
      CCDeverir->importFormReassignFieldTypes(service, true, mapping, field);
      CCDeverir->importFormPrepareFieldMappingsResultPreview(service, mapping);
    },
    [this] { LoadTableSettings(); });
}

void TImportWizardFrame::EditCustomFieldFormat()
{
  const int row = grFieldMapping->currentRow();
  const TDeverirHandle field = FieldMappingOfRow(row);
  if (!field)
    return;
  SaveTableSettings();
  TImportCustomField dialog(this);
  dialog.FImportFormHandle = FCSFormHandle;
  dialog.FCMImportFieldMappingHandle = field;
  dialog.FCMImportTableMappingHandle = FSettingsMapping;
  dialog.FParentFormID = FParentFormID;
  dialog.prepareShow();
  dialog.exec();
  ShowPendingError();
  // Without a save nothing has changed, so the rows need not be read again.
  if (!dialog.FSaved)
    return;
  LoadTableSettings();
  grFieldMapping->setCurrentCell(row, fcFormat);
}

void TImportWizardFrame::RemoveCustomFieldFormat()
{
  const int row = grFieldMapping->currentRow();
  const TDeverirHandle field = FieldMappingOfRow(row);
  if (!field)
    return;
  SaveTableSettings();
  TDeverirHandle old = 0;
  {
    TOpened<TCMImportFieldMapping> opened(field);
    // The handle is noted before the field lets go of it, since it is needed to delete the format.
    // The field is closed by the time that happens.
    old = opened->CustomFormatting();
    opened->SetCustomFormatting(0);
  }
  // The format no field names any more goes with it.
  if (old)
    CCDeverir->importFormDeleteDataFormatting(FCSFormHandle, old);
  LoadTableSettings();
  grFieldMapping->setCurrentCell(row, fcSource);
}

// A changed delimiter, qualifier or row number: the fields are read anew on a worker.
void TImportWizardFrame::FormattingChanged()
{
  const TDeverirHandle handle = FSettingsMapping;
  // Without a mapping, or while the tree is being rebuilt, the boxes belong to no formatting that
  // could be written.
  if (!handle || FLoading)
    return;
  {
    TOpened<TCMImportTableMapping> mapping(handle);
    TOpened<TCMImportSourceDataFormatting> formatting(mapping->SourceDataFormatting());
    // Compares with the stored text, so a field that merely lost the focus starts no read of the
    // file.
    const auto unchanged = [&](int32_t property, const QString& text) {
      return formatting->readString(property, -1) == text;
    };
    const uint32_t encoding = cbFormatEncoding->currentData().toUInt();
    const int32_t separation = cbFieldSeparation->currentData().toInt();
    if (formatting->readUInt(TCMImportSourceDataFormatting::Encoding, -1) == encoding &&
        formatting->GetFieldSeparationType() == separation &&
        unchanged(TCMImportSourceDataFormatting::FieldDelimiterSymbol, edFieldDelimiter->text()) &&
        unchanged(TCMImportSourceDataFormatting::TextQualifier, edTextQualifier->text()) &&
        formatting->readUInt(TCMImportSourceDataFormatting::FieldNameRow, -1) == uint32_t(edFieldNameRow->value()) &&
        ReadFirstDataRow(formatting->readUInt(TCMImportSourceDataFormatting::FirstDataRow, -1),
                         formatting->readUInt(TCMImportSourceDataFormatting::FieldNameRow, -1)) ==
          uint32_t(edFirstDataRow->value()))
      return;
    formatting->writeUInt(TCMImportSourceDataFormatting::Encoding, encoding, -1);
    formatting->writeInt(TCMImportSourceDataFormatting::FieldSeparationType, separation, -1);
    formatting->writeString(TCMImportSourceDataFormatting::FieldDelimiterSymbol, edFieldDelimiter->text(), -1);
    formatting->writeString(TCMImportSourceDataFormatting::TextQualifier, edTextQualifier->text(), -1);
    formatting->writeUInt(TCMImportSourceDataFormatting::FieldNameRow, uint32_t(edFieldNameRow->value()), -1);
    // The row is stored as entered and put right on reading. With names row 5 and first data row 2
    // both are stored, ReadFirstDataRow gives 6, and the reload shows 6 in the field.
    formatting->writeUInt(TCMImportSourceDataFormatting::FirstDataRow, uint32_t(edFirstDataRow->value()), -1);
  }
  const TDeverirHandle service = FCSFormHandle;
  // The order matters: the form service hears of the change, the fields are read with it, and the
  // preview is built from those fields.
  PerformActionAsync(
    [service, handle] {
      CCDeverir->importFormNotifyTableMappingPropertyChanged(service, handle,
                                                             TCMImportTableMapping::ImportTableMappingSourceFormatting);
      CCDeverir->importFormPrepareFieldMappings(service);
      CCDeverir->importFormPrepareFieldMappingsResultPreview(service, handle);
    },
    [this] { LoadTableSettings(); });
}

// The rows the current mapping would import, made anew on a worker with its fields; the grid and
// the preview are loaded again afterwards.
void TImportWizardFrame::UpdateResultPreview()
{
  const TDeverirHandle mapping = FSettingsMapping;
  if (!mapping)
    return;
  const TDeverirHandle service = FCSFormHandle;
  PerformActionAsync(
    [service, mapping] {
      CCDeverir->importFormPrepareFieldMappings(service);
      CCDeverir->importFormPrepareFieldMappingsResultPreview(service, mapping);
    },
    [this] { LoadTableSettings(); });
}

void TImportWizardFrame::RefreshSettingPreviewData()
{
  const TDeverirHandle dataset =
    FSettingsMapping ? TOpened<TCMImportTableMapping>(FSettingsMapping)->PreviewDataset() : 0;
  for (QWidget* part : {static_cast<QWidget*>(laSettingPreviewTitle), static_cast<QWidget*>(laNoOfRows2)})
    part->setVisible(FSettingsMapping != 0);
  ShowPreviewDataset(FSettingPreviewDataFrame, dataset);
}

void TImportWizardFrame::ShowPreviewDataset(TDataEditFrame* view, TDeverirHandle dataset)
{
  view->setVisible(dataset != 0);
  const TCCDataset* shown = view->CCDatasetForDisplay();
  // A view that already shows this dataset keeps it, and with it its scroll position. Without a
  // dataset the view is only hidden.
  if (!dataset || (shown && shown->CCHandle() == dataset))
    return;
  // The rows are the import's to write: the view never offers to save edits of them.
  auto rows = std::make_unique<TCCDataset>(*CCDeverir);
  // Handle, holder and the two settings against writing are given before Open. The view then takes
  // over the dataset.
  rows->SetCCHandle(dataset);
  rows->SetCMHolder(FCSFormHandle);
  rows->SetReadOnly(true);
  rows->SetDisablePostAll(true);
  rows->Open();
  view->SetCCDataset(std::move(rows));
  view->SetDefaultColWidth();
}

// The mode step -------------------------------------------------------------------------------

void TImportWizardFrame::ShowModeStep()
{
  ImportPageControl->setCurrentWidget(tsMode);
  // The core library sets the flags of the modes that find rows by their key anew from the
  // tables' key fields.
  CCDeverir->importFormVerifyIsSupportProperty(FCSFormHandle, IsSupportImportModeUpdate);
  for (QAbstractButton* button : FImportModeGroup->buttons()) {
    const int code = FImportModeGroup->id(button);
    // A code outside 0 to 5 has no support flag here, so its button keeps the state it has.
    if (code < 0 || code >= ModeCount)
      continue;
    button->setEnabled(FCMForm.IsSupport(FirstModeSupportFlag + code));
    const bool keyed = code >= FirstKeyedMode && code <= LastKeyedMode;
    button->setToolTip(keyed && !button->isEnabled()
                         ? Translate(u"This mode finds rows by their key: every table the rows go into needs a "
                                     u"primary key."_s)
                         : QString());
  }
}

// The stored mode's button, or the first that can be chosen when that one cannot; checking it
// announces nothing.
void TImportWizardFrame::LoadModeStep()
{
  const int32_t stored = FCMImport.ImportMode();
  QAbstractButton* fallback = nullptr;
  QAbstractButton* chosen = nullptr;
  // If the stored mode is 2 and its button is off, the first button that can be chosen is checked
  // instead. The import keeps mode 2 until the step is saved.
  for (QAbstractButton* button : FImportModeGroup->buttons()) {
    // The button's own state: the frame may be disabled while a work is under way.
    if (button->isHidden() || !button->isEnabledTo(plModeButtons))
      continue;
    if (!fallback)
      fallback = button;
    if (FImportModeGroup->id(button) == stored) {
      chosen = button;
      break;
    }
  }
  if (QAbstractButton* button = chosen ? chosen : fallback) {
    const QSignalBlocker block(FImportModeGroup);
    button->setChecked(true);
  }
}

// The frame's import wrapper only reads (its bracket is held for the frame's life); writes go
// through a bracket of their own. Without a button that can be chosen the mode stays.
void TImportWizardFrame::SaveModeStep()
{
  for (QAbstractButton* button : FImportModeGroup->buttons())
    if (!button->isHidden() && button->isEnabledTo(plModeButtons) && button->isChecked()) {
      TOpened<TCMImport>(FCMImport.FCCHandle)->SetImportMode(FImportModeGroup->id(button));
      return;
    }
}

// The preview step -----------------------------------------------------------------------------

void TImportWizardFrame::ShowPreviewStep()
{
  ImportPageControl->setCurrentWidget(tsPreview);
  // Decides what is hidden before LoadPreviewStep runs, which fills only the parts that are not.
  const bool preview = FCMForm.IsSupport(TCMImportWizardForm::ImportWizardFormIsSupportShowPreview);
  for (QWidget* part : {static_cast<QWidget*>(laPreviewTable), static_cast<QWidget*>(cbPreviewTable),
                        plPreviewDataContainer})
    part->setVisible(preview);
  ckContinueOnError->setVisible(FCMForm.IsSupport(TCMImportWizardForm::ImportWizardFormIsSupportContinueOnError));
}

void TImportWizardFrame::LoadPreviewStep()
{
  if (!cbPreviewTable->isHidden()) {
    FillTableMappingCombo(cbPreviewTable);
    cbPreviewTable->setCurrentIndex(-1);
    FPreviewDataFrame->hide();
    laMsgPreviewError->hide();
    if (cbPreviewTable->count() > 0) {
      // setCurrentIndex does not send activated, so the preview of the first table is shown by a
      // direct call.
      cbPreviewTable->setCurrentIndex(0);
      ShowTablePreview();
    }
  }
  if (!ckContinueOnError->isHidden())
    ckContinueOnError->setChecked(FCMImport.ContinueOnError());
}

void TImportWizardFrame::SavePreviewStep()
{
  // A hidden box says nothing about the import, which keeps its setting then.
  if (!ckContinueOnError->isHidden())
    TOpened<TCMImport>(FCMImport.FCCHandle)->SetContinueOnError(ckContinueOnError->isChecked());
}

void TImportWizardFrame::FillTableMappingCombo(QComboBox* box)
{
  if (box->isHidden())
    return;
  box->clear();
  for (const TDeverirHandle mapping : TableMappings(true))
    box->addItem(TOpened<TCMImportTableMapping>(mapping)->GetDisplayName(), QVariant::fromValue(mapping));
}

void TImportWizardFrame::ShowTablePreview()
{
  if (cbPreviewTable->currentIndex() < 0)
    return;
  const TDeverirHandle dataset =
    TOpened<TCMImportTableMapping>(cbPreviewTable->currentData().value<TDeverirHandle>())->PreviewDataset();
  ShowPreviewDataset(FPreviewDataFrame, dataset);
  // Shown exactly when the table has no dataset, in which case the call above has hidden the grid.
  laMsgPreviewError->setVisible(!dataset);
}

void TImportWizardFrame::ShowAdvancedOptions()
{
  // The chosen mode is written before the dialog opens, because the buttons are set again from the
  // import once it has been accepted.
  SaveModeStep();
  TImportModeAdvOptionForm dialog(this);
  dialog.setWindowTitle(Translate(u"Advanced"_s));
  {
    TOpened<TCMImport> import(FCMImport.FCCHandle);
    dialog.Fill(FCMForm, *import.operator->());
  }
  if (dialog.exec() != QDialog::Accepted)
    return;
  {
    TOpened<TCMImport> import(FCMImport.FCCHandle);
    dialog.Save(FCSFormHandle, *import.operator->());
  }
  LoadModeStep();
}

// The run -------------------------------------------------------------------------------------

void TImportWizardFrame::OKClick()
{
  // The button has two meanings: on a step it starts the import, and on the progress page it ends
  // the wizard.
  if (ImportPageControl->currentWidget() != tsProgress) {
    StartImport();
    return;
  }
  FImportDone = FRunSucceeded;
  // A host that listens for the signal decides itself what happens next; without a listener the
  // frame closes its window.
  if (isSignalConnected(QMetaMethod::fromSignal(&TImportWizardFrame::ImportDoneRequested)))
    Q_EMIT ImportDoneRequested();
  else
    CloseHostingForm();
}

// Saves the step, has the core library make the run ready and runs it on a worker; a run that
// could not start leaves the wizard on its step with the core library's reason.
void TImportWizardFrame::StartImport()
{
  SaveStep(FCurrentStep);
  // Cleared before the worker starts; OnCSImportFormStarted sets it, which tells the end of the
  // worker whether the run ever began.
  FRunStarted = false;
  BeginWork();
  const TDeverirHandle service = FCSFormHandle;
  const TDeverirHandle flow = FCSFlowController;
  const TAliveCheck alive = AliveCheck();
  DeverirThreadCenter->StartThread([this, alive, service, flow] {
    bool valid = false;
    OnMainThread(alive, [&] {
      // Validation goes through the main thread like that of the steps, while preparing and
      // starting the flow stay on the worker.
      valid = CCDeverir->importFormValidateImportConfigurations(service, TCMImport::ImportImportMode);
    });
    if (valid) {
      CCDeverir->importFormPrepareStart(service);
      CCDeverir->startFlow(flow);
    }
    OnMainThread(alive, [&] {
      // A run that began has ended this work in OnCSImportFormStarted already. One that did not
      // begin is ended here, with the widgets enabled again and the reason shown.
      if (!FRunStarted) {
        EndWork();
        ShowPendingError();
      }
      Q_EMIT WorkFinished();
    });
  });
}

void TImportWizardFrame::ShowRunButtons(bool running)
{
  for (QPushButton* button : {btFirst, btPrev}) {
    button->setEnabled(!running);
    // After a successful run only OK remains. After a failed one the ways back and Cancel return,
    // so the settings can be changed and the run tried again.
    button->setVisible(!running && !FRunSucceeded);
  }
  for (QPushButton* button : {btNext, btLast})
    button->hide();
  btOK->setVisible(!running);
  btOK->setEnabled(true);
  btCancelClose->setVisible(!running && !FRunSucceeded);
  btCancelClose->setEnabled(true);
  btPause->setVisible(running);
  btResume->hide();
  btStop->setVisible(running);
}

void TImportWizardFrame::OnCSImportFormStarted(void*, const QString&, TDeverirHandle, void*, void*)
{
  // Waits for the main thread, so the page has been switched by the time this handler returns.
  OnMainThread(AliveCheck(), [this] {
    FRunStarted = true;
    // Ends the work StartImport began: the wait cursor goes and the buttons work, which Pause and
    // Stop need during the run.
    EndWork();
    FImportDone = false;
    FRunSucceeded = false;
    FThreadActive = true;
    FProgressStartTime.start();
    ImportPageControl->setCurrentWidget(tsProgress);
    laInfo->setText(Translate(u"Importing"_s));
    laProgressResult->clear();
    meProgressMsg->clear();
    RefreshImportProgress();
    ShowRunButtons(true);
    ttProgress->start();
    Q_EMIT ImportStarted();
  });
}

void TImportWizardFrame::OnCSImportFormCompleted(void*, const QString&, TDeverirHandle, void*, void*)
{
  bool success = false;
  {
    // Read through a bracket of its own before going to the main thread, and handed over as a
    // plain value.
    TCMReading<TCMImportProgressInfo> progress(FCMProgressInfo.FCCHandle);
    success = progress.GetImportSuccess();
  }
  OnMainThread(AliveCheck(), [this, success] {
    ttProgress->stop();
    FThreadActive = false;
    FPaused = false;
    // Once more after the timer has stopped, so that the final counts and the last messages are
    // not missed.
    RefreshImportProgress();
    FRunSucceeded = success;
    FImportDone = success;
    ShowRunButtons(false);
    laProgressResult->setText(success ? Translate(u"Data Imported Successfully."_s)
                                      : Translate(u"Data Imported Unsuccessfully."_s));
    Q_EMIT ImportCompleted(success);
  });
}

void TImportWizardFrame::OnCSImportFormErrorMessagePopup(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                         void*)
{
  const char* text = static_cast<const char*>(ccUserInfo);
  // The text is copied while the notifying thread waits, so the pointer need only hold during this
  // call. The message is kept rather than shown; a later one replaces it, and ShowPendingError
  // brings it up when a work ends.
  OnMainThread(AliveCheck(), [this, text] { FErrorMessage = text ? QString::fromUtf8(text) : QString(); });
}

void TImportWizardFrame::RefreshImportProgress()
{
  // Opened for writing as well, because the messages already shown are removed below.
  const TCMReadWriteAccess access(FCMProgressInfo);
  // The position in this array is the counter's number, so the order must not be changed for
  // looks.
  QLabel* const counters[] = {edProgressTables, edProgressProcessed, edProgressErrors,
                              edProgressAdded,  edProgressUpdated,   edProgressDeleted};
  for (int32_t i = 0; i < int32_t(std::size(counters)); ++i)
    counters[i]->setText(CounterText(FCMProgressInfo.Counter(i)));
  edProgressTime->setText(FormatElapsed(FProgressStartTime.isValid() ? FProgressStartTime.elapsed() : 0));
  const uint32_t messages = FCMProgressInfo.ProgressMessagesCount();
  for (uint32_t i = 0; i < messages; ++i)
    meProgressMsg->appendPlainText(FCMProgressInfo.GetProgressMessage(int32_t(i)).left(MaxProgressMessageLength));
  // Removed once appended, or the next tick would show them again.
  if (messages > 0)
    FCMProgressInfo.removeAllProgressMessages();
  const uint64_t total = FCMProgressInfo.Counter(TCMImportProgressInfo::TotalSize);
  const uint64_t processed = FCMProgressInfo.Counter(TCMImportProgressInfo::ProcessedSize);
  // Before the total is known it is 0 and the share counts as 0. With 250 of 1000 the share is
  // 0.25, the bar stands at 250 and the title says 25%. When all is processed the percentage
  // leaves the title.
  const double done = total == 0 ? 0.0 : double(processed) / double(total);
  ProgressBarImport->setValue(int(done * ProgressBarMaximum));
  FProgressCaption = (processed == total || total == 0) ? QString() : QString::number(int(done * 100)) + u'%';
  UpdateCaption(false);
}

QString TImportWizardFrame::FormatElapsed(qint64 ms)
{
  // 3725000 ms are 3725 seconds: 1 hour, 62 % 60 = 2 minutes and 5 seconds, shown as 01:02:05.
  // Parts of a second are dropped, and the hours may grow beyond two digits.
  const qint64 seconds = ms / 1000;
  return u"%1:%2:%3"_s.arg(seconds / 3600, 2, 10, QChar(u'0'))
    .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
    .arg(seconds % 60, 2, 10, QChar(u'0'));
}

void TImportWizardFrame::PauseImport()
{
  // A second press before the buttons have changed does nothing; FPaused is also what StopImport
  // goes by.
  if (FPaused)
    return;
  FPaused = true;
  CCDeverir->pauseFlow(FCSFlowController);
  btPause->hide();
  btResume->show();
}

void TImportWizardFrame::ResumeImport()
{
  if (!FPaused)
    return;
  FPaused = false;
  CCDeverir->resumeFlow(FCSFlowController);
  btResume->hide();
  btPause->show();
}

void TImportWizardFrame::StopImport()
{
  if (!FThreadActive)
    return;
  // The flow is held while the question stands, so nothing more is imported before the answer. On
  // "no" it goes on only if the user had not paused it before.
  CCDeverir->pauseFlow(FCSFlowController);
  if (WConfirmQuestion(Translate(u"Are you sure you want to stop?"_s)) == mrOk)
    CCDeverir->stopFlow(FCSFlowController);
  else if (!FPaused)
    CCDeverir->resumeFlow(FCSFlowController);
}

void TImportWizardFrame::CloseHostingForm()
{
  // A frame that is itself the window has no host to close.
  if (!CheckCanClose() || window() == this)
    return;
  // A modal dialog is ended with a result, accepted only after a successful import, so that its
  // caller can tell the two apart. Any other window is simply closed.
  auto* dialog = qobject_cast<QDialog*>(window());
  if (dialog && dialog->isModal())
    dialog->done(FImportDone ? QDialog::Accepted : QDialog::Rejected);
  else
    window()->close();
}

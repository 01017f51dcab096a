/*
 * Builds a scrolling form with one label and one editor for each field of a dataset, held in lists
 * whose positions are the column numbers. SetDataset and Rebuild make the widgets through Build
 * and MakeEditor; ShowRecord then fills them from one row while FLoading keeps Write from acting.
 * User input goes the other way: leaving an edited text editor, choosing from a drop-down or
 * calling PostFocusedEditor reaches Write, which hands the text to the dataset and signals the
 * outcome. Recolour follows changes of value, focus and find text. The std::function members are
 * read while the rows are built, so they have to be set before that.
 */
#include "dataeditor/DataEditFormView.h"

#include "core/DeverirOptions.h"
#include "dataset/CCBlobStream.h"
#include "dataset/CCDataset.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"
#include "widgets/SearchTargets.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWheelEvent>
#include <QToolButton>

namespace {

// The QLabel of a blob field matches none of the three casts and answers with an empty string.
QString FormEditorText(const QWidget* editor)
{
  if (const auto* line = qobject_cast<const QLineEdit*>(editor))
    return line->text();
  if (const auto* memo = qobject_cast<const QPlainTextEdit*>(editor))
    return memo->toPlainText();
  if (const auto* combo = qobject_cast<const QComboBox*>(editor))
    return combo->currentText();
  return {};
}

// hint: what an empty editor says instead of a value ("(NULL)", "(N/A)", "(Error)"), or empty.
void SetFormEditorText(QWidget* editor, const QString& text, const QString& hint)
{
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->setText(text);
    line->setPlaceholderText(hint);
    // A loaded text is no edit. With the flag cleared FormEditorModified stays false until the
    // user types, so merely passing through an editor writes nothing.
    line->setModified(false);
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
    memo->setPlainText(text);
    memo->setPlaceholderText(hint);
    memo->document()->setModified(false);
  } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    combo->setCurrentText(text);
  }
}

bool FormEditorModified(const QWidget* editor)
{
  if (const auto* line = qobject_cast<const QLineEdit*>(editor))
    return line->isModified();
  if (const auto* memo = qobject_cast<const QPlainTextEdit*>(editor))
    return memo->document()->isModified();
  // A drop-down has no modified flag. Its choice is written at once by the activated connection
  // made in MakeEditor, so it never waits for the focus to leave.
  return false;
}

} // namespace

TDataEditFormView::TDataEditFormView(QWidget* parent) : QScrollArea(parent)
{
  setObjectName(QStringLiteral("FormViewScrollBox"));
  // Without this the container would keep its own size and the editors would not widen with the
  // form.
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
}

// The new rows stand empty until ShowRecord is called; until then FRow is -1 and Write returns
// early.
void TDataEditFormView::SetDataset(TCCDataset* dataset)
{
  FDataset = dataset;
  FRow = -1;
  Build();
}

void TDataEditFormView::Rebuild()
{
  // Build does not touch FRow, but the fresh editors are empty. ShowRecord fills them and checks
  // the row against the record count again.
  const int row = FRow;
  Build();
  ShowRecord(row);
}

void TDataEditFormView::Build()
{
  // The lists are emptied before the old container is deleted with its widgets. An event raised
  // during the deletion then finds no editor in FEditors instead of a dangling pointer. On the
  // first build takeWidget returns null, and deleting that does nothing.
  FLabels.clear();
  FEditors.clear();
  FPickerButtons.clear();
  delete takeWidget();
  FContainer = new QWidget;
  FContainer->setObjectName(QStringLiteral("PanelFormViewContainer"));
  auto* layout = new QFormLayout(FContainer);
  const int gap = ScaleValue(this, 8);
  layout->setContentsMargins(gap, gap, gap, gap);
  layout->setVerticalSpacing(gap);
  if (FDataset) {
    for (int column = 0; column < FDataset->FieldCount(); ++column) {
      const TFieldInfo& info = FDataset->FieldInfos().at(column);
      auto* label = new QLabel(FContainer);
      label->setText(ShortCaption(info.FieldName, label->fontMetrics(), ScaleValue(this, 120), ScaleValue(this, 115)));
      label->setToolTip(info.FieldName);
      QWidget* editor = MakeEditor(column);
      editor->setObjectName(QStringLiteral("formEditor%1").arg(column));
      editor->installEventFilter(this);
      // A memo's wheel comes to the part that shows its text.
      if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
        memo->viewport()->installEventFilter(this);
      QToolButton* button = nullptr;
      QWidget* field = editor;
      // A foreign key's button stands for its values instead of the value's picker.
      const bool foreign = HasForeignKey && HasForeignKey(column);
      if (foreign || (HasPicker && HasPicker(column))) {
        // The editor with its "..." button beside it, which takes no tab stop.
        field = new QWidget(FContainer);
        auto* row = new QHBoxLayout(field);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(editor, 1);
        button = new QToolButton(field);
        button->setObjectName(
          (foreign ? QStringLiteral("formForeignKey%1") : QStringLiteral("formPicker%1")).arg(column));
        button->setText(QStringLiteral("..."));
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedWidth(editor->sizeHint().height());
        row->addWidget(button);
        // Focusing the editor first lets eventFilter emit EditorEntered for this column before the
        // request goes out.
        connect(button, &QToolButton::clicked, this, [this, editor, column] {
          if (editor->isEnabled())
            editor->setFocus();
          RequestButton(column);
        });
      }
      // A column without a button adds a null entry, so that the three lists keep the same
      // positions.
      FPickerButtons.append(button);
      layout->addRow(label, field);
      // A hidden column still gets its row and editor. That keeps form row and column number
      // equal, which this call and the lists depend on.
      layout->setRowVisible(column, !ColumnShown || ColumnShown(column));
      FLabels.append(label);
      FEditors.append(editor);
    }
  }
  setWidget(FContainer);
}

// The field's kind is tested before the pick list, so a memo or blob column never becomes a
// drop-down even when it has a list.
QWidget* TDataEditFormView::MakeEditor(int column)
{
  const TFieldInfo& info = FDataset->FieldInfos().at(column);
  const QStringList pickList = PickListOf ? PickListOf(column) : QStringList();
  if (info.Kind == TFieldKind::Memo) {
    auto* memo = new QPlainTextEdit(FContainer);
    // The temporary line edit only lends its height: with a hint of 22 pixels the memo becomes 88
    // high.
    memo->setFixedHeight(4 * QLineEdit().sizeHint().height());
    return memo;
  }
  if (info.Kind == TFieldKind::Blob) {
    // A picture, fitted into its square with its aspect kept.
    auto* picture = new QLabel(FContainer);
    const int side = ScaleValue(this, 100);
    picture->setFixedSize(side, side);
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A label takes no focus by default. With it a picture can be entered by Tab or click, so
    // EditorEntered and F2 work for blob fields too.
    picture->setFocusPolicy(Qt::StrongFocus);
    return picture;
  }
  if (!pickList.isEmpty()) {
    auto* combo = new QComboBox(FContainer);
    combo->addItems(pickList);
    // The activated signal comes only from a user's choice, not from setCurrentText, so showing a
    // record does not write it back.
    connect(combo, &QComboBox::activated, this, [this, column] { Write(column); });
    return combo;
  }
  return new QLineEdit(FContainer);
}

void TDataEditFormView::ShowPicture(int column)
{
  auto* picture = qobject_cast<QLabel*>(FEditors.at(column));
  if (!picture)
    return;
  // The image stays null for no record, an unread or NULL cell, a stream that did not open and
  // bytes that are no picture. The label then gets an empty pixmap, which wipes the previous
  // record's picture.
  QImage image;
  if (FRow >= 0 && FDataset->CellExists(column, FRow) && !FDataset->CellIsNull(column, FRow)) {
    const std::unique_ptr<TCCBlobStream> stream = FDataset->CreateBlobStream(column, FRow, QIODevice::ReadOnly);
    if (stream && stream->Opened())
      image.loadFromData(stream->readAll());
  }
  // Only a picture larger than the room is scaled. If ScaleValue returns its input, the label is
  // 100 wide and the room 92: an image of 400 by 200 becomes 92 by 46, one of 32 by 32 stays as it
  // is.
  const int room = picture->width() - 2 * ScaleValue(this, 4);
  picture->setPixmap(image.isNull() ? QPixmap()
                                    : QPixmap::fromImage(image.width() > room || image.height() > room
                                                           ? image.scaled(room, room, Qt::KeepAspectRatio,
                                                                          Qt::SmoothTransformation)
                                                           : image));
}

// With a limit of 120 and a room of 115, a name 119 pixels wide comes back whole, while one of 120
// loses characters from its end until it is below 115. The dots are not part of that measure.
QString TDataEditFormView::ShortCaption(const QString& name, const QFontMetrics& metrics, int limit, int room)
{
  if (metrics.horizontalAdvance(name) < limit)
    return name;
  QString start = name;
  while (!start.isEmpty() && metrics.horizontalAdvance(start) >= room)
    start.chop(1);
  return start + QStringLiteral("...");
}

// The column must have a button, because its parent is used unchecked. The click comes from the
// button itself, and the double click tests for it first.
void TDataEditFormView::RequestButton(int column)
{
  const QWidget* field = PickerButton(column)->parentWidget();
  const QRect anchor(field->mapToGlobal(QPoint()), field->size());
  if (HasForeignKey && HasForeignKey(column))
    emit ForeignKeyRequested(column, anchor);
  else
    emit PickerRequested(column, anchor);
}

QToolButton* TDataEditFormView::PickerButton(int column) const
{
  return column >= 0 && column < FPickerButtons.size() ? FPickerButtons.at(column) : nullptr;
}

void TDataEditFormView::ShowRecord(int row)
{
  // A row outside the dataset becomes -1, which empties and disables the editors.
  FRow = FDataset && row >= 0 && row < FDataset->RecordCount() ? row : -1;
  // A row's cells are read all at once: its first one tells whether it is read.
  FWaiting = FRow >= 0 && FDataset->FieldCount() > 0 && !FDataset->CellExists(0, FRow);
  const bool editable = FRow >= 0 && !FWaiting;
  // Disabling the focused editor below can send it a FocusOut; the flag makes Write return at
  // once, so filling the form never changes the dataset.
  FLoading = true;
  for (int column = 0; column < FEditors.size(); ++column) {
    const bool exists = FRow >= 0 && FDataset->CellExists(column, FRow);
    // A NULL cell gives the hint "(NULL)" and no text, whereas a cell with an empty hint shows its
    // own string, so the two can be told apart.
    const QString hint = exists ? CellHint(column) : QString();
    const QString text = !exists || !hint.isEmpty() ? QString() : FDataset->StringData(column, FRow);
    SetFormEditorText(FEditors.at(column), text, hint);
    ShowPicture(column);
    FEditors.at(column)->setEnabled(editable);
    if (QToolButton* button = PickerButton(column))
      button->setEnabled(editable);
    // This also takes away a refusal that Write left on the label.
    FLabels.at(column)->setToolTip(FDataset->FieldInfos().at(column).FieldName);
    Recolour(column);
  }
  // Cleared before RecordNeeded goes out, so a listener that calls ShowRecord again at once starts
  // from a finished state.
  FLoading = false;
  if (FWaiting)
    emit RecordNeeded(FRow);
}

// GetCellDataIsExist is given numbers counted from 1, the other calls numbers counted from 0: the
// first cell is (1, 1) for the one and (0, 0) for the others. FRow has to be a valid row here.
QString TDataEditFormView::CellHint(int column) const
{
  // As the grid says it: a field the document lacks, a value the core library marks invalid, NULL.
  if (!FDataset->GetCellDataIsExist(column + 1, FRow + 1))
    return QStringLiteral("(N/A)");
  if (!FDataset->CellIsValid(column, FRow))
    return QStringLiteral("(Error)");
  return FDataset->CellIsNull(column, FRow) ? QStringLiteral("(NULL)") : QString();
}

QLabel* TDataEditFormView::Label(int column) const
{
  return column >= 0 && column < FLabels.size() ? FLabels.at(column) : nullptr;
}

QWidget* TDataEditFormView::Editor(int column) const
{
  return column >= 0 && column < FEditors.size() ? FEditors.at(column) : nullptr;
}

QString TDataEditFormView::EditorText(int column) const
{
  const QWidget* editor = Editor(column);
  return editor ? FormEditorText(editor) : QString();
}

// False means only that the dataset refused the text. No focused editor, or one without edits,
// counts as success, so callers can simply go on.
bool TDataEditFormView::PostFocusedEditor()
{
  const int column = int(FEditors.indexOf(focusWidget()));
  if (column < 0 || !FormEditorModified(FEditors.at(column)))
    return true;
  bool refused = false;
  // Write tells of a refusal only by signal, which this connection catches during the call. It has
  // to be cut before returning, since the lambda holds a local variable by reference.
  const auto connection = connect(this, &TDataEditFormView::EditRefused, this, [&refused] { refused = true; });
  Write(column);
  disconnect(connection);
  return !refused;
}

void TDataEditFormView::wheelEvent(QWheelEvent* event) { WheelTurned(nullptr, event); }

void TDataEditFormView::WheelTurned(QPlainTextEdit* memo, QWheelEvent* event)
{
  // Accepted before the turn is looked at, so that a purely horizontal one does not travel on to
  // the parent either.
  event->accept();
  // A usual mouse notch reports 120. Turned towards the user it is -120, and the form's scroll
  // value grows by 120.
  const int delta = event->angleDelta().y();
  if (delta == 0)
    return;
  // A memo whose text is longer than it shows moves a line at a time; anywhere else the form
  // moves by the turn itself.
  if (memo && memo->verticalScrollBar()->maximum() > 0)
    memo->verticalScrollBar()->triggerAction(delta < 0 ? QAbstractSlider::SliderSingleStepAdd
                                                       : QAbstractSlider::SliderSingleStepSub);
  else
    verticalScrollBar()->setValue(verticalScrollBar()->value() - delta);
}

// Wheel turns, a plain F2 and a double click beside a button end here; focus changes are noted and
// then passed on to the widget.
bool TDataEditFormView::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::Wheel) {
    // A memo's wheel arrives at its viewport, whose parent is the memo. For other watched widgets
    // the result is null and the form itself scrolls.
    auto* memo = qobject_cast<QPlainTextEdit*>(watched);
    if (!memo && watched->parent())
      memo = qobject_cast<QPlainTextEdit*>(watched->parent());
    WheelTurned(memo, static_cast<QWheelEvent*>(event));
    return true;
  }
  const int entered = int(FEditors.indexOf(qobject_cast<QWidget*>(watched)));
  if (event->type() == QEvent::FocusIn && entered >= 0) {
    // The focused editor loses its find highlight, so that the user types on the normal colour.
    Recolour(entered);
    emit EditorEntered(entered);
  }
  if (event->type() == QEvent::KeyPress && entered >= 0 && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2 &&
      static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
    emit TextEditorRequested(entered);
    return true;
  }
  // A double click in an editor with a button does what the button does.
  if (event->type() == QEvent::MouseButtonDblClick && entered >= 0 && PickerButton(entered) &&
      FEditors.at(entered)->isEnabled()) {
    RequestButton(entered);
    return true;
  }
  if (event->type() == QEvent::FocusOut) {
    const int column = int(FEditors.indexOf(static_cast<QWidget*>(watched)));
    if (column >= 0 && FormEditorModified(FEditors.at(column)))
      Write(column);
    else if (column >= 0)
      Recolour(column);
  }
  return QScrollArea::eventFilter(watched, event);
}

void TDataEditFormView::Write(int column)
{
  if (FLoading || !FDataset || FRow < 0 || column < 0 || column >= FEditors.size())
    return;
  QWidget* editor = FEditors.at(column);
  const QString text = FormEditorText(editor);
  const QString refused = FDataset->SetCellText(column, FRow, text);
  if (!refused.isEmpty()) {
    // The typed text stays in the editor, the reason at its row.
    FLabels.at(column)->setToolTip(refused);
    // The modified flag stays set, so the same text is tried again the next time the editor is
    // left or posted.
    emit EditRefused(column, refused);
    return;
  }
  FLabels.at(column)->setToolTip(FDataset->FieldInfos().at(column).FieldName);
  // Setting the same text again clears the modified flag and drops a hint such as "(NULL)" that no
  // longer fits the cell.
  SetFormEditorText(editor, text, QString());
  Recolour(column);
  emit ValueWritten(column);
}

void TDataEditFormView::SetFindHighlight(const QString& text)
{
  if (text == FFindText)
    return;
  FFindText = text;
  for (int column = 0; column < FEditors.size(); ++column)
    Recolour(column);
}

void TDataEditFormView::Recolour(int column)
{
  QWidget* editor = FEditors.at(column);
  // In an inserted record every field counts as changed.
  const bool changed =
    FDataset && FRow >= 0 && (FDataset->CellIsChanged(column, FRow) || FDataset->RecordStatus(FRow) == drsInsert);
  const bool found = !changed && !FFindText.isEmpty() && !editor->hasFocus() && FDataset &&
                     FDataset->FieldInfos().at(column).Kind != TFieldKind::Blob &&
                     GridValueContains(FormEditorText(editor), FFindText, false);
  QPalette palette = editor->palette();
  // The palette starts from the editor's current one, so Base is set in each case; otherwise an
  // old highlight would stay after its reason is gone.
  palette.setColor(QPalette::Base,
                   changed ? ThemeQColor(TThemeColor::GridEditedCell, DrawsDark(this) ? themeDark : themeWindows)
                   : found ? FindHighlightColor()
                           : QPalette().color(QPalette::Base));
  // The hints take the colour the grid gives "(NULL)".
  palette.setColor(QPalette::PlaceholderText,
                   ThemeQColor(TThemeColor::GridNullText, DrawsDark(this) ? themeDark : themeWindows));
  editor->setPalette(palette);
}

// TSideEditorPane: the pane under the data view that shows the current cell in an editor of the
// user's choice: text, JSON (laid out), hex, image and a web preview; the column statistics and
// history tabs start hidden until their owner shows them. A tab strip picks the kind; the kind
// never follows the cell's type by itself. The pane loads only the editor that shows, once per
// cell (SetEditor; compulsory loads again), and writes what the user changes into that cell of
// the dataset: text 100 ms after the last key, hex bytes at once, a loaded file, or NULL on Clear.
// A value the cell refuses is not written and the pane beeps; the edited text stays.
//
// The pane starts hidden and makes its tab strip and editors when it first shows or one of them
// is first asked for; until then it keeps the dataset, the cell and the tabs' state alone.
//
// The owner lays the pane out: it answers the height the expand/collapse button asks for
// (HeightRequested) and refocuses its grid when the pane hides (Hidden).
//
// Main thread only.
#pragma once

#include "dataeditor/SideEditorRules.h"

#include <QList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <utility>

class QAction;
class QMenu;
class QPlainTextEdit;
class TTextLexerHighlighter;
class QStackedWidget;
class TUnderlineTabControl;
class QToolButton;
class TCCDataset;
class THexView;
class TImageSideEditor;
class TWebPreview;

class TSideEditorPane : public QWidget {
  Q_OBJECT

public:
  explicit TSideEditorPane(QWidget* parent = nullptr);
  ~TSideEditorPane() override;

  // The dataset and the cell the editors show (column and row 0-based; -1 for none).
  void SetDataset(TCCDataset* dataset);
  TCCDataset* Dataset() const { return FDataset; }
  void SetCurrentCell(int column, int64_t row);
  // A value the editors show and write instead of the current cell's (the tree view's selected
  // value); nullopt goes back to the cell.
  struct TValueSource {
    std::function<QByteArray()> Bytes;
    std::function<bool()> ReadOnly;
    std::function<void(const QByteArray&)> Write;
  };
  void SetValueSource(std::optional<TValueSource> source);
  bool HasValueSource() const { return FSource.has_value(); }
  int CurrentColumn() const { return FColumn; }
  int64_t CurrentRow() const { return FRow; }
  // Loads the showing editor when it does not hold the cell's value yet (or always, compulsory).
  void SetEditor(bool compulsory);

  // Shows the kind's editor (aetNone hides the pane without forgetting the last kind).
  void SetShowActiveEditor(TAssistantEditorType kind);
  TAssistantEditorType ActiveEditorType() const { return FActiveEditorType; }
  // True while the pane shows and the kind is the one showing.
  bool IsShowing(TAssistantEditorType kind) const;
  // Showing the pane makes its contents first.
  void setVisible(bool visible) override;
  // Shows or hides a kind's tab; an editor that is showing stays until another kind is chosen.
  void SetTabShown(TAssistantEditorType kind, bool shown);
  bool TabShown(TAssistantEditorType kind) const;
  // The tab strip's head shows while any tab does, and selects the kind showing.
  void SyncSidePaneTabs();

  TSidePaneRatios& Ratios() { return FRatios; }
  // The expand/collapse button's click: asks the owner for the new height.
  void ToggleExpandCollapse();

  // The page of a kind: the column statistics and history pages are for their owners to fill.
  // The JSON, hex, image and web editors are nil until their kind first shows.
  QWidget* Page(TAssistantEditorType kind);
  TUnderlineTabControl* TabControl();
  QWidget* Head();
  QToolButton* HideButton();
  QToolButton* ExpandCollapseButton();
  QPlainTextEdit* TextEditor();
  // Nil until the kind first shows.
  QPlainTextEdit* JsonEditor() const { return FJson; }
  THexView* HexEditor() const { return FHex; }
  TImageSideEditor* ImageEditor() const { return FImage; }
  TWebPreview* WebPreview() const { return FWeb; }

  // The text and JSON editors' menu: Undo, Cut, Copy, Paste, Select All, the text editor's
  // Language (Auto Detect, JSON or, for a collection, MongoDB, HTML, XML, CSS, Text) and the JSON
  // editor's Beautify. It is laid out for the editor it opens over.
  QMenu* PopupRightClick();
  void PopupRightClickPopup(QPlainTextEdit* editor);
  // The text editor's language: detected from each value while AutoLexer is on, else the one the
  // user chose in the Language menu.
  TTextLexer Lexer() const;
  bool AutoLexer() const { return FAutoLexer; }

  // Copies the selection of the showing text or JSON editor as one grid value (the private block
  // and plain text); an empty selection leaves the clipboard alone.
  void CopyEditorSelection();
  // Writes a pending text edit now.
  void FlushTextEdit();
  // Shows the pane with the kind chosen last and puts the focus into its editor.
  void FocusActiveEditor();
  // Saves the current cell's bytes into a file the user names (ChooseFileToSave).
  void SaveCellToFile() { SaveFile(); }

  // The file dialogs of Load and Save; tests answer them. An empty name is a cancel.
  std::function<QString()> ChooseFileToLoad;
  std::function<QString(const QString& proposedName)> ChooseFileToSave;

signals:
  // The kind showing changed (never for aetNone).
  void AssistantEditorChanged(int kind);
  // The user hid the pane (the hide button or Esc in a text editor).
  void Hidden();
  // The height the expand/collapse button asks for.
  void HeightRequested(int height);
  // The pane wrote into the cell.
  void CellWritten(int column, int64_t row);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  enum TLoaded { ldText, ldJson, ldHex, ldImage, ldWeb, ldCount };
  // The tab strip and the pages, made once.
  void BuildContents();
  void BuildHead();
  void BuildPages();
  // The kind's page, made when it is one of the editors made on first show.
  QWidget* ShownPage(TAssistantEditorType kind);
  QPlainTextEdit* MakeTextEditor(const QString& name);
  bool HasCell() const;
  bool CellReadOnly() const;
  // Writes bytes into the cell, or into the value source; the refusal's text, empty when written.
  QString WriteBytes(const QByteArray& bytes);
  QByteArray CellBytes() const;
  QString CellText() const;
  void LoadText(QPlainTextEdit* editor, const QString& text);
  void LoadKind(TAssistantEditorType kind);
  void TextEdited();
  void HexEdited();
  void LoadFile();
  void SaveFile();
  void ClearCell();
  void Written(TLoaded keep);
  void HideByUser();
  void UpdateExpandButton();
  // The head's expand (or collapse) and hide buttons take their pictures from the style in use.
  void ShowHeadIcons();
  void BuildPopupRightClick();
  // The editor the menu's commands act on: the text editor while it shows, else the JSON editor.
  QPlainTextEdit* MenuEditor() const;
  // Colours the text editor in the language chosen, or detected while detection is on.
  void SetEditorLexer();
  void ChooseLexer(TTextLexer lexer);
  void BeautifyJson();

  TCCDataset* FDataset = nullptr;
  std::optional<TValueSource> FSource;
  int FColumn = -1;
  int64_t FRow = -1;
  int FOldColumn = -1;
  int64_t FOldRow = -1;
  std::array<bool, ldCount> FLoaded{};
  TAssistantEditorType FActiveEditorType = aetText;
  TAssistantEditorType FShown = aetNone;
  TSidePaneRatios FRatios;
  bool FLoading = false;
  QWidget* FHead = nullptr;
  TUnderlineTabControl* FTabs = nullptr;
  QToolButton* FHideButton = nullptr;
  QToolButton* FExpandButton = nullptr;
  QStackedWidget* FPages = nullptr;
  std::array<QWidget*, SideEditorTabCount> FPageOf{};
  QPlainTextEdit* FText = nullptr;
  QPlainTextEdit* FJson = nullptr;
  THexView* FHex = nullptr;
  TImageSideEditor* FImage = nullptr;
  TWebPreview* FWeb = nullptr;
  QTimer FApplyTimer;
  QPlainTextEdit* FEditedText = nullptr;
  QMenu* FPopupRightClick = nullptr;
  QAction* FLanguageAction = nullptr;
  QAction* FBeautifyAction = nullptr;
  QAction* FLexerAutoAction = nullptr;
  QList<std::pair<TTextLexer, QAction*>> FLexerActions;
  TTextLexerHighlighter* FHighlighter = nullptr;
  TTextLexer FLexer = TTextLexer::None;
  bool FAutoLexer = true;
};

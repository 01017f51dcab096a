// The widgets of a control panel, one class per kind of node: containers (panel, section, scroll
// box with pages, space), inputs (label, combo box, edit, password edit, memo, check box, radio
// button, spin edit, slider, colour picker, list box), what is clicked (button, text link, item
// picker, speed buttons) and images. Each reads its node in objectToControl and writes the user's
// edits back in one read-write bracket, then reports them: a choice at once, typed text through
// its change handler when the user pauses, presses Enter or leaves it.
//
// Themed through the program's themed controls and the proxy style. Main thread only.
#pragma once

#include "controls/ControlProtocol.h"
#include "core/ColorRoutines.h"
#include "theme/ThemedButton.h"
#include "theme/ThemedControls.h"
#include "widgets/DeverirComboBox.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <optional>

class QFileDialog;
class QListWidget;
class QMenu;
class QAction;
class QToolButton;
class QWheelEvent;
class TColorPickerForm;
class TExEditorForm;

// Containers ---------------------------------------------------------------------------------

// The children of a container node, stacked top to bottom or side by side. A refresh with
// refreshChildList frees the child widgets and asks the frame for the current children's.
class TControlPanel : public TPanel, public TControlWidget {
  Q_OBJECT
public:
  TControlPanel(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent,
                std::unique_ptr<TCMControlContainer> model = nullptr);

  void objectToControl(bool layoutParent, bool refreshChildList) override;
  bool IsInputControl() const override;
  // Places the children again from the top left; a size that changed asks the parent to lay out
  // again (topDown: the container lays out its own children first).
  void layoutChilds(bool topDown);
  // Hands the width the frame leaves beyond the fitted width to the children that take it.
  void layoutForExtraWidth();
  // Whether a child stretches, so that the panel takes extra width itself; its fitted width.
  bool RequireExtraWidth() const { return FRequireExtraWidth; }
  int FitWidth() const { return FFitWidth; }
  // The width the container takes without extra width: a section's title bar may want more than
  // its children.
  int NaturalWidth() const { return ContainerWidth(FFitWidth); }
  TCMControlContainerDirection Direction() const { return FDirection; }
  TCMControlContainerVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
  const QList<TDeverirHandle>& ChildList() const { return FChildList; }

  // The highlight: a tint that fades in and out over HighlightFrameSize frames of 13 ms, on this
  // panel and the panels nested in it (not on sections). A new highlight starts from frame 0.
  static constexpr int HighlightFrameSize = 150;
  void highlight();
  // The frame shown; HighlightFrameSize when there is no highlight.
  int HighlightFrameIndex() const { return FHighlightFrameIndex; }
  bool HighlightRunning() const { return FHighlightTimer.isActive(); }
  // The tint's opacity at a frame, 0 to 255.
  static int HighlightOpacity(int frameIndex);

protected:
  // The widget the children stand in.
  virtual QWidget* ChildHost() { return this; }
  // The container's height for its children's, and the placing of its own parts (a section's
  // header above them).
  virtual int ContentHeight(int children) const { return children; }
  // The container's width for its children's: a section is at least as wide as its title bar.
  virtual int ContainerWidth(int children) const { return children; }
  virtual void PlaceParts() {}
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Reads what every container reads; the caller holds a read bracket.
  void ReadContainer(TCMControlContainer& model, bool refreshChildList);
  void CreateChildren(bool refreshChildList);
  // Lays the children out with extra width for those that take it; answers the size used.
  QSize LayoutChildren(int extraWidth);
  void AlignChildren(int extraWidth, int height, const QList<int>& extents);

  TCMControlContainerDirection FDirection = ControlContainerDirectionVertical;
  TCMControlContainerVerticalAlignment FVerticalAlignment = ControlContainerVerticalAlignmentTop;
  QList<TDeverirHandle> FChildList;
  bool FRequireExtraWidth = false;
  int FFitWidth = 0;

private:
  void setHighlightFrameIndex(int frameIndex);
  QTimer FHighlightTimer;
  int FHighlightFrameIndex = HighlightFrameSize;
};

// A panel whose title bar folds it.
class TControlSection : public TControlPanel {
  Q_OBJECT
public:
  TControlSection(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent);

  void objectToControl(bool layoutParent, bool refreshChildList) override;
  bool Expanded() const { return FExpanded; }
  bool Expandable() const { return FExpandable; }
  // Where the title starts in the title bar at a scale, after an image of that width (0: none).
  static int TitleLeft(double scale, int imageWidth);
  // What a click on the title does: writes the new state into the node (no change is
  // reported: folding is the panel's own business) and tells the frame.
  void SetExpanded(bool expanded);
  QWidget* Header() const;

protected:
  QWidget* ChildHost() override { return FContent; }
  int ContentHeight(int children) const override;
  int ContainerWidth(int children) const override;
  void PlaceParts() override;
  int HeaderHeight() const;

private:
  class THeader;
  THeader* FHeader;
  TPanel* FContent;
  bool FExpanded = true;
  bool FExpandable = true;
  int32_t FImageType = ControlImageTypeNone;
};

// The scrolling root of a pane. With pages, each child is one page and a row of titles above
// switches between them.
class TControlScrollBox : public TScrollBox, public TControlWidget {
  Q_OBJECT
public:
  TControlScrollBox(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent);
  ~TControlScrollBox() override;

  void objectToControl(bool layoutParent, bool refreshChildList) override;
  void layoutChilds(bool topDown);
  void layoutForExtraWidth();
  // Shows the page; writes the node's active page and reports it once. A page that does not
  // exist, or the one shown, changes nothing.
  void switchPage(int newIndex);
  int ActivePageIndex() const { return FActivePageIndex; }
  int PageCount() const { return int(FPagePanels.size()); }
  // The page panel holding a widget (or the widget itself), -1 when it is on none.
  int findPageIndex(QWidget* widget) const;
  QWidget* PageHeaderPanel() const { return FPageHeader; }
  QSize ScrollSize() const { return FScrollSize; }
  QWidget* Content() const { return FContent; }

protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  void BuildTitles(const QStringList& titles);
  QWidget* HostOf(int child);

  TPanel* FContent;
  TPanel* FPageHeader;
  TLabel* FDescription;
  QList<TPanel*> FPagePanels;
  QList<int> FPageScrollPositions;
  QList<TDeverirHandle> FChildList;
  TCMControlContainerDirection FDirection = ControlContainerDirectionVertical;
  int FActivePageIndex = -1;
  QSize FScrollSize;
};

// Vertical room, or a separator line.
class TControlSpace : public QWidget, public TControlWidget {
  Q_OBJECT
public:
  TControlSpace(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent);
  void objectToControl(bool layoutParent, bool refreshChildList) override;
  uint32_t SpaceLevel = 1;
  bool Separator = false;

protected:
  void paintEvent(QPaintEvent* event) override;
};

// Leaves --------------------------------------------------------------------------------------

class TControlLabel : public TLabel, public TControlWidget {
  Q_OBJECT
public:
  static constexpr qreal TitlePointSize = 11;
  TControlLabel(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent);
  void objectToControl(bool layoutParent, bool refreshChildList) override;
  TCMControlColorStyle ColorStyle() const { return FColorStyle; }
  // The width the frame leaves the label (0: no limit). The label takes its text's width; a text
  // wider than the room wraps into lines of that width instead of running past the frame's edge.
  void SetRoom(int room);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void FitToRoom();

  TCMControlColorStyle FColorStyle = ControlColorStyleDefault;
  int FRoom = 0;
};

// An input: its description label and its control, placed together by the frame.
class TControlInputWidget : public QWidget, public TControlWidget {
  Q_OBJECT
public:
  TControlInputWidget(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent,
                      std::unique_ptr<TCMControlInput> model);

  bool IsInputControl() const override { return true; }
  virtual QWidget* Content() const = 0;
  // The size of the control with what stands beside it (an edit's buttons), as the frame measures
  // it for placing.
  virtual QSize ContentSize() const { return Content()->size(); }
  TLabel* DescriptionLabel() const { return FDescriptionLabel; }
  TCMControlInputDescriptionPosition DescriptionPosition() const { return FDescriptionPosition; }
  uint32_t ControlChangeInterval() const { return FControlChangeInterval; }
  TControlChangeHandler& ChangeHandler() { return FChangeHandler; }
  bool IsModified() const { return FIsModified; }
  // Paints the control in the modified colour (its own colour blended 40% towards the grid's
  // edit colour of the theme) while value is true, and in its own colour otherwise.
  void setIsModified(bool value);
  // Places the label and the control at rectangles of the parent's coordinates.
  void Place(const QRect& label, const QRect& content);
  // Set by the frame while a tour hint points at the input's tool picture, which shows meanwhile;
  // an input without a tool picture keeps nothing.
  virtual bool IsShowingTourHint() const { return false; }
  virtual void SetIsShowingTourHint(bool value) { (void)value; }

protected:
  // What every input reads; the caller holds a read bracket.
  void ReadInput(TCMControlInput& model);
  // Ends a refresh: with layoutParent, asks the parent to lay out again when the widget changed.
  void Refreshed(bool layoutParent);
  // Writes the edit in one read-write bracket (the value and IsModified), then reports it.
  void WriteAndReport(const std::function<void(TCMControlInput&)>& write);
  // Holds a typed change until the user pauses; Flush sends it now.
  void HoldChange(const std::function<void()>& change);
  // The same for a write that reads the control when the change goes out.
  void HoldWrite(const std::function<void(TCMControlInput&)>& write);
  void Flush();
  // Shows the modified colour, or (nil) the theme's colours again; on the control itself unless
  // the input has a place of its own for it.
  virtual void ShowModifiedColour(const QColor* colour);
  // Puts the control at its rectangle of the widget's coordinates; an input with buttons beside
  // its control shares the rectangle with them.
  virtual void PlaceContent(const QRect& content);
  bool eventFilter(QObject* watched, QEvent* event) override;
  // True while a refresh writes into the controls: their signals are no edits then.
  bool FRefreshing = false;
  // From the node at every refresh: whether a user change marks the input modified.
  bool FMarkModifiedOnChange = false;

private:
  bool FIsModified = false;
  TLabel* FDescriptionLabel;
  TCMControlInputDescriptionPosition FDescriptionPosition = ControlInputDescriptionPositionLeft;
  uint32_t FControlChangeInterval = 200;
  TControlChangeHandler FChangeHandler;
};

class TControlComboBox : public TControlInputWidget {
  Q_OBJECT
public:
  TControlComboBox(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent);
  void objectToControl(bool layoutParent, bool refreshChildList) override;
  // Without skipFetch, a node whose choices come from the control service asks the frame for
  // them; with it, the value is selected among the choices the box has.
  void objectToControl(bool layoutParent, bool refreshChildList, bool skipFetch);
  QWidget* Content() const override { return FCombo; }
  TComboBox* Combo() const { return FCombo; }
  // The fetched choices, texts with their values.
  void SetItems(const QList<QPair<QString, int64_t>>& items);
  TCMControlComboBoxFetchType FetchType() const { return FFetchType; }
  // Off where the host undoes the edits itself: the box's text keeps no undo steps.
  bool EnableUndo = true;

private:
  // Fills the lists the box makes itself: the system's font names or the font sizes.
  void FillOwnItems();
  // The value text as the box shows it: a font list's stored "Default" is its first entry.
  QString DisplayValue(const QString& value) const;
  // Selects the value's entry, or shows the value as the hint (a fixed list) or the text.
  void ShowValue(bool multiple);
  void Chosen(int index);
  // Typed text of a list that takes free text waits for a pause, Enter or leaving the box.
  void Typed();
  // Writes the chosen entry or the typed text and reports it.
  void controlChange();
  TComboBox* FCombo;
  TCMControlComboBoxFetchType FFetchType = ControlComboBoxFetchTypeDefault;
  bool FIsFixed = false;
  // Set by typing, cleared when the change is reported.
  bool FPendingText = false;
  int64_t FIntValue = 0;
  QString FStringValue;
  int32_t FValueType = 0;
};

// An entry of an advanced combo box as the box holds it: the entry's wrapper, read once.
class TControlAdvancedComboBoxEntry : public QObject, public TCMControlAdvancedComboBoxItem {
  Q_OBJECT
};

// A combo box whose entries the core library describes one by one: indented, some not to be chosen
// (drawn in the shadow colour, a choice of one goes back to the previous entry), separator lines,
// and texts of their own for the list and the closed box. A choice counts when the box commits
// it: a pick, Enter, or leaving it after a change; typing alone reports nothing.
class TControlAdvancedComboBox : public TControlInputWidget {
  Q_OBJECT
public:
  TControlAdvancedComboBox(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent);
  void objectToControl(bool layoutParent, bool refreshChildList) override;
  // As the plain combo box: without skipFetch, a node that asks for its entries gets them fetched.
  void objectToControl(bool layoutParent, bool refreshChildList, bool skipFetch);
  QWidget* Content() const override;
  TDeverirComboBox* Combo() const { return FCombo; }
  void clearItems();
  // Appends an entry whose wrapper the box takes over.
  void addItem(const QString& text, std::unique_ptr<TControlAdvancedComboBoxEntry> item);
  // The fetched entries, texts with their entry handles: each entry's properties are read once.
  void SetEntries(const QList<QPair<QString, int64_t>>& entries);
  // The entry of a row, nil for a row without one.
  const TControlAdvancedComboBoxEntry* EntryAt(int index) const;

private:
  void controlChange();
  TDeverirComboBox* FCombo;
  QHash<TDeverirHandle, TControlAdvancedComboBoxEntry*> FItemMap;
};

// The tool of an edit or a memo shown as a small picture inside the field's right end: made on
// first need, then only shown or hidden. It shows while the mouse is over the field or the
// picture, while the field has the focus or while a tour hint points at it; a click on it is the
// tool's click. The edit's panel takes the field's colour; a framed one (the memo's) is a coloured
// frame around a face one pixel inside it. Owned by the widget that holds the field.
class TInsideToolPanel : public QObject {
  Q_OBJECT
public:
  TInsideToolPanel(QWidget* owner, TControlFrameServices& frame);
  // The field the picture stands in, whether it is framed, and the tool's click; once, before
  // the first Update.
  void Attach(QWidget* field, bool framed, std::function<void()> click);
  // The picture of the image type with its tooltip, or none when not wanted.
  void Update(bool wanted, int32_t imageType, const QString& hint);
  // Draws the picture again at the frame's scale.
  void Redraw();
  // The panel over the square at the field's right end.
  void Place(const QRect& square);
  // The colours of the theme now.
  void ApplyColours();
  bool Used() const { return FUsed; }
  QWidget* Outer() const { return FOuter; }
  QWidget* Inner() const { return FInner; }
  QLabel* Image() const { return FImage; }
  bool IsShowingTourHint() const { return FIsShowingTourHint; }
  void SetIsShowingTourHint(bool value);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Create();
  void UpdateVisibility();

  QWidget* const FOwner;
  TControlFrameServices& FFrame;
  QWidget* FField = nullptr;
  bool FFramed = false;
  std::function<void()> FClick;
  int32_t FImageType = 0;
  bool FUsed = false;
  QWidget* FOuter = nullptr;
  QWidget* FInner = nullptr;
  QLabel* FImage = nullptr;
  bool FIsMouseEntered = false;
  bool FIsFocused = false;
  bool FIsShowingTourHint = false;
};

// An input whose tool can be a picture inside its field: the edit and the memo.
class TControlToolInputWidget : public TControlInputWidget {
  Q_OBJECT
public:
  TControlToolInputWidget(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent,
                          std::unique_ptr<TCMControlInput> model);
  // The tool shown as a picture inside the field: its panel (nil until first needed), the ground
  // inside it and the picture.
  bool UseInsideToolButtonPanel() const { return FInsideTool.Used(); }
  QWidget* InsideToolButtonPanelOuter() const { return FInsideTool.Outer(); }
  QWidget* InsideToolButtonPanelInner() const { return FInsideTool.Inner(); }
  QLabel* InsideToolButtonImage() const { return FInsideTool.Image(); }
  bool IsShowingTourHint() const override { return FInsideTool.IsShowingTourHint(); }
  void SetIsShowingTourHint(bool value) override { FInsideTool.SetIsShowingTourHint(value); }

protected:
  TInsideToolPanel FInsideTool;
};

// An edit with its tool: a "..." button beside it, or a small picture inside its right end that
// shows while the mouse is over the edit or its picture, while the edit has the focus or while a
// tour hint points at it; either opens a date or time picker, a file, image or folder dialog, or
// asks the control service to handle the click. A read-only edit with a tool button has a clear
// button beside it while it holds a text. The path behind the text (Path) follows the text of an
// editable edit; a read-only one changes it only through its tool. A read-only edit of automatic
// size shows its first and last 16 characters around "..." when its whole text does not fit,
// with the whole text as its tooltip.
class TControlEdit : public TControlToolInputWidget {
  Q_OBJECT
public:
  TControlEdit(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent);
  void objectToControl(bool layoutParent, bool refreshChildList) override;
  QWidget* Content() const override { return FEdit; }
  TEdit* Edit() const { return FEdit; }
  TButton* ToolButton() const { return FToolButton; }
  QToolButton* ClearButton() const { return FClearButton; }
  TCMControlEditTool Tool() const { return FTool; }
  const QString& Path() const { return FPath; }
  // The file, image and folder tools' dialog while it is open, for tests.
  QFileDialog* ToolDialog() const;
  QSize ContentSize() const override;
  // Off where the host undoes the edits itself: the edit keeps no undo steps.
  bool EnableUndo = true;

  // Widths measured at the last refresh: the shortened text's, the tool button caption's.
  int CaptionWidth() const { return FCaptionWidth; }
  int ToolCaptionWidth() const { return FToolCaptionWidth; }
  // For an automatic-size edit: the edit takes the width of its whole text, or, read-only in room
  // narrower than that, of its shortened text; answers whether it was shortened.
  bool AutoWidth(int maxWidth);
  // The edit's width for AutoWidth's answer, with the buttons beside it.
  int AutoContentWidth() const;
  // The screen's density went from D to M dots per inch: the measured widths follow it and a
  // shown inside picture is drawn again for the new scale.
  void ChangeScale(int M, int D);

protected:
  void PlaceContent(const QRect& content) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

private:
  // The edit with its shown buttons.
  QRect ContentRoom() const;
  int ButtonsWidth() const;
  // What the edit's frame and margins add to the width of its text.
  int TextChrome() const;
  void UpdateClearIcon();
  // Opens what the tool opens; a text it gives back is reported as typing is.
  void ToolClick();
  void OpenDateTimeEditor();
  void OpenFileDialog();
  void SetTextByTool(const QString& text);
  void ClearClick();
  void controlChange();
  // Measures the whole and the shortened text of an automatic-size edit.
  void MeasureCaptions(const QString& text);
  void ShowText(const QString& text);

  TEdit* FEdit;
  TButton* FToolButton;
  QToolButton* FClearButton;
  QPointer<QFileDialog> FToolDialog;
  TCMControlEditTool FTool = ControlEditToolNone;
  TCMControlEditToolPosition FToolPosition = ControlEditToolPositionRight;
  int32_t FToolImageType = 0;
  QString FToolHint;
  QString FPath;
  QString FPlaceholder;
  QString FCaption;
  int FCaptionWidth = 0;
  int FToolCaptionWidth = 0;
  QString FFullCaption;
  int FFullCaptionWidth = 0;
  int FAutoEditWidth = 0;
  int FScaledDpi = 0;
};

// A text of several lines. Typing is held until the user pauses or leaves the memo; Enter adds a
// line. A read-only memo reads as a text on its panel (no frame, the panel's colour); one of
// automatic height grows to its lines (at most AutoSizeMaxNumOfLines of them, wrapped; all of
// them unwrapped when that is negative). A hint-coloured memo writes in the hint colour. The
// wheel scrolls the text a line at a time while it has more lines than it shows, and otherwise
// the panel around it. A custom tool shows a "..." button at the right, or a picture inside the
// memo's right end in a frame of its own, that asks the control service. An empty editable memo
// without the focus shows its hint.
class TControlMemo : public TControlToolInputWidget {
  Q_OBJECT
public:
  TControlMemo(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent);
  void objectToControl(bool layoutParent, bool refreshChildList) override;
  QWidget* Content() const override { return FMemo; }
  QSize ContentSize() const override;
  TMemo* Memo() const { return FMemo; }
  TButton* ToolButton() const { return FToolButton; }
  // The hint the memo shows while it is empty, editable and without the focus; empty otherwise.
  QString ShownPlaceholder() const;
  // False where the host's own undo takes the edits.
  bool EnableUndo = true;
  TCMControlSizeType VerticalSizeType = ControlSizeTypeNormal;

protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void PlaceContent(const QRect& content) override;

private:
  void controlChange();
  void ToolClick();
  void UpdatePlaceholder();
  void ApplyLook();
  // The height of a read-only memo of automatic height for its lines now, else none (0).
  int AutoHeight() const;
  void AdjustAutoHeight(bool requestLayout);
  bool ScrollByWheel(const QWheelEvent& wheel);

  TMemo* FMemo;
  TButton* FToolButton;
  QTimer* FResizeTimer;
  int32_t FAutoSizeMaxNumOfLines = -1;
  TCMControlColorStyle FColorStyle = ControlColorStyleDefault;
  TCMControlMemoTool FTool = ControlMemoToolNone;
  QString FPlaceholder;
  int FScaledDpi = 0;
  int FAutoHeight = 0;
  // The text as last shown or reported.
  QString FShownText;
};

// Check boxes and radio buttons: a click is a choice, reported at once. A check box standing for
// objects with differing values shows its grayed state until a click checks it; a modified one
// stands on the modified colour. A radio button does not uncheck the others: the core library
// does, by its refresh; one checked already reports nothing when clicked.
class TControlCheckBox : public TControlInputWidget {
  Q_OBJECT
public:
  TControlCheckBox(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent, bool radio = false);
  void objectToControl(bool layoutParent, bool refreshChildList) override;
  QWidget* Content() const override { return FButton; }
  QAbstractButton* Button() const { return FButton; }

protected:
  void ShowModifiedColour(const QColor* colour) override;

private:
  void Clicked();
  QAbstractButton* FButton;
  const bool FRadio;
  // The state shown before a click: what the node said last, or the user's last click.
  bool FShownChecked = false;
};

// A whole number with step buttons, shown with the node's decimals (Val / 10^decimals) and
// kept inside its bounds.
class TControlSpinEdit : public TControlInputWidget {
  Q_OBJECT
public:
  TControlSpinEdit(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent);
  void objectToControl(bool layoutParent, bool refreshChildList) override;
  QWidget* Content() const override;
  QAbstractSpinBox* Spin() const;
  int32_t Value() const;
  void SetValue(int32_t value);
  // The hint the empty edit shows.
  QString Hint() const;

private:
  class TSpin;
  TSpin* FSpin;
  // The value the node gave or the user's last edit; none while the edit stands for differing
  // values, where any number typed is an edit, the one the node holds hidden included.
  std::optional<int32_t> FShownValue;
  void Edited();
};

// A number on a track that stops on its steps from the minimum; a step of 0 counts as 1. While
// the thumb is held a tool tip above it shows the value with the node's decimals.
class TControlSlider : public TControlInputWidget {
  Q_OBJECT
public:
  TControlSlider(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent);
  void objectToControl(bool layoutParent, bool refreshChildList) override;
  QWidget* Content() const override { return FTrack; }
  TTrackBar* Track() const { return FTrack; }
  // Where a position stops: the step at or below it, counted from the minimum; the maximum stays.
  static int Snapped(int position, int minimum, int maximum, int increment);
  // The value as the tool tip shows it.
  QString ValueText() const;

private:
  void Moved(int position);
  void ShowValueTip();
  TTrackBar* FTrack;
  int FIncrement = 1;
  int FNumOfDecimal = 0;
};

// A colour swatch; a click opens the program's colour picker beside it, whose choice is reported
// at once. Its menu copies the colour as "RRGGBB[AA]" and pastes "r, g, b[, a]", "r g b [a]" or
// "[#]RRGGBB[AA]". Standing for differing colours it shows a ground of its own with three dots and
// the hint "Multiple", and copies nothing, until a choice or a refresh ends that. With the caption
// on the right, a click on the caption opens the picker too.
class TControlColorPicker : public TControlInputWidget {
  Q_OBJECT
public:
  TControlColorPicker(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent);
  void objectToControl(bool layoutParent, bool refreshChildList) override;
  QWidget* Content() const override { return FSwatch; }
  TColor Color() const { return FColor; }
  // Percent, 0 to 100.
  int Opacity() const { return FOpacity; }
  bool WithOpacity() const { return FWithOpacity; }
  TCMControlColorPickerShapeType ShapeType() const { return FShapeType; }
  bool IsMultiple() const { return FIsMultiple; }
  QMenu* Menu() const { return FMenu; }
  // What the picker's OK and a paste do: the colour and opacity (kept within 0 to 100) become the
  // node's.
  void ChooseColor(TColor color, int opacity);
  void copyColor();
  void pasteColor();
  // Where the picker form of that size stands for a swatch at that rectangle of the screen.
  static QPoint PickerPlace(const QRect& swatch, const QSize& form, const QRect& workArea);
  // The host's colour-series templates, as the frame had them when it made the picker.
  std::function<unsigned()> OnGetColorSeriesTemplateCount;
  std::function<QList<TColor>(TColorPickerForm* sender, unsigned index)> OnGetColorSeriesValues;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void OpenPicker();
  void ShowMenu(const QPoint& screenPoint);
  void UpdateDisplay();
  QWidget* FSwatch;
  QMenu* FMenu;
  QAction* FCopyAction;
  QAction* FPasteAction;
  TColor FColor = 0;
  int FOpacity = 100;
  bool FWithOpacity = false;
  bool FIsMultiple = false;
  TCMControlColorPickerShapeType FShapeType = ControlColorPickerShapeTypeRectangle;
};

// A masked text with the program's reveal button. A field that stands for a password the core
// library keeps shows a fixed mask, never the password, and is emptied by the first key.
class TControlPasswordEdit : public TControlInputWidget {
  Q_OBJECT
public:
  TControlPasswordEdit(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent);
  void objectToControl(bool layoutParent, bool refreshChildList) override;
  QWidget* Content() const override { return FEdit; }
  QLineEdit* Edit() const { return FEdit; }
  bool TextIsSavedPassword() const { return FTextIsSavedPassword; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QLineEdit* FEdit;
  bool FTextIsSavedPassword = false;
};

// A push button captioned with the description; a click goes to the control service at once.
class TControlButton : public TButton, public TControlWidget {
  Q_OBJECT
public:
  TControlButton(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent);
  void objectToControl(bool layoutParent, bool refreshChildList) override;
  // The caption's width in the button's font.
  int CaptionWidth() const { return FCaptionWidth; }

private:
  int FCaptionWidth = 0;
};

// A clickable text in the link colour of both themes, underlined while the mouse is over it.
class TControlTextLink : public TLabel, public TControlWidget {
  Q_OBJECT
public:
  TControlTextLink(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent);
  void objectToControl(bool layoutParent, bool refreshChildList) override;

protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// A row of image tiles of which exactly one is down; a click writes its index and reports it, also
// when it was down already.
class TControlItemPicker : public QWidget, public TControlWidget {
  Q_OBJECT
public:
  TControlItemPicker(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent);
  ~TControlItemPicker() override;
  void objectToControl(bool layoutParent, bool refreshChildList) override;
  const QList<TSpeedButton*>& Buttons() const { return FButtons; }
  TLabel* DescriptionLabel() const { return FDescriptionLabel.data(); }
  int CheckedIndex() const { return FCheckedIndex; }
  // Places the label above the row of tiles, from (left, top); answers the rectangle used.
  QRect Place(int left, int top);

private:
  void ItemClicked(int index);
  QPointer<TLabel> FDescriptionLabel;
  QList<TSpeedButton*> FButtons;
  int FCheckedIndex = -1;
};

// The pictures of picture files that the image widgets of one frame share, decoded and shrunk:
// at most Capacity, the one shown longest ago dropped first; one per file and scale.
class TControlImageCache {
public:
  static constexpr qsizetype Capacity = 50;
  // The picture of the file at that scale, now the most recently shown; null when none is held.
  QImage Find(const QString& path, qreal scale);
  void Add(const QString& path, qreal scale, const QImage& picture);
  qsizetype Count() const { return FEntries.size(); }

private:
  struct TEntry {
    QString Path;
    qreal Scale = 1;
    QImage Picture;
  };
  QList<TEntry> FEntries;
};

// A control image, or a picture file shrunk to fit the widget's width. A file is read and decoded
// away from the main thread and only up to a size: a larger file or picture is not shown.
class TControlImage : public QWidget, public TControlWidget {
  Q_OBJECT
public:
  static constexpr qint64 MaxPictureBytes = 32 * 1024 * 1024;
  static constexpr qint64 MaxPicturePixels = 8192 * 8192;

  TControlImage(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent);
  void objectToControl(bool layoutParent, bool refreshChildList) override;
  int32_t ImageType() const { return FImageType; }
  QLabel* Picture() const { return FImage; }
  // The file whose picture is shown; empty before the first.
  QString ShownPath() const { return FPreviousImagePath; }
  // A file's picture as the widget shows it: shrunk so that no side exceeds largest, never
  // enlarged; null for a file that cannot be read or decoded, or exceeds maxBytes or
  // MaxPicturePixels. Any thread.
  static QImage ReadPicture(const QString& path, int largest, qint64 maxBytes = MaxPictureBytes);
  // The picture read for path arrives: shown and kept when the node still names that file.
  void PictureLoaded(const QString& path, const QImage& picture);

  // What the frame hands over: its cache, and how a file is read (nil: here and now).
  TControlImageCache* ImageCaches = nullptr;
  std::function<void(TControlImage* image, const QString& path, int largest)> OnLoadPicture;

  // Whether the single-line border is drawn: a picture file shows in one until the node first
  // shows a control image, which never has one.
  bool HasBorder() const { return FBorder; }
  // The device pixels per logical pixel the shown picture was made for.
  qreal ScaleFactor() const;
  // The screen's density changed: a picture file is shown anew for it (from the cache when it
  // holds one at that scale), a control image drawn anew.
  void ChangeScale();

protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

private:
  void LoadImageFile(bool forced);
  void Show(const QString& path, const QImage& picture);
  // The file's key in the cache: its extended path.
  static QString CacheKey(const QString& path);
  QLabel* FImage;
  QString FImagePath;
  int32_t FImageType = 0;
  QString FPreviousImagePath;
  bool FBorder = true;
  qreal FShownScale = 0;
};

// A list of texts with an Add and a Delete button below it. Add opens a check list of the texts
// that may be added, which the frame fetches from the core library; Delete, or the Delete key,
// removes the selected texts. Each is written to the node at once and reported; the list shows
// the node's texts again at the next refresh.
class TControlListBox : public QWidget, public TControlWidget {
  Q_OBJECT
public:
  TControlListBox(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent);
  void objectToControl(bool layoutParent, bool refreshChildList) override;
  bool IsInputControl() const override { return true; }
  QListWidget* List() const { return FList; }
  TLabel* DescriptionLabel() const { return FDescriptionLabel; }
  TSpeedButton* AddButton() const { return FAddButton; }
  TSpeedButton* DeleteButton() const { return FDeleteButton; }
  // The texts that may be added, as the frame fetched them (none while a fetch runs).
  void AddItemsFetched(const QStringList& items);
  const QStringList& AddItems() const { return FAddItems; }
  // The Add list while it is open.
  TExEditorForm* AddEditor() const;
  void DeleteSelected();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void OpenAddEditor();
  void AddChecked(TExEditorForm* editor);
  void UpdateButtons();
  TLabel* FDescriptionLabel;
  QWidget* FContentPanel;
  QListWidget* FList;
  TSpeedButton* FAddButton;
  TSpeedButton* FDeleteButton;
  QStringList FAddItems;
  QPointer<TExEditorForm> FAddEditor;
};

// Control images: the picture of an image type of the core library's control nodes.
// The name with "_200" above the scale 1.5, "_150" above 1.0, else unchanged.
QString AddScaleSuffix(const QString& name, double scale);
// The index in the 16-pixel image collection of a type drawn from it; -1 for the others. on
// matters for the text-style image alone (switched on).
int GlyphKindToImageIndex(int32_t kind, bool on);
// The picture of a type at a scale: from the 16-pixel collection, the program's resources or the
// charts library's; null for none (no image, the alignment images, a file path, users and roles,
// unknown types, a missing resource).
QImage CreateGlyphImage(int32_t kind, bool on, double scale);
// The glyph of an alignment type: the charts library's bitmap when it has one, else one drawn
// here in colour; null for other types.
QPixmap LoadAlignGlyph(int32_t kind, double scale, const QColor& colour);

// A tool button whose look follows its node's image type: an alignment toggle, the colour-series
// palettes button with its caption, or an interaction button whose arrow opens the node's menu.
// A click is reported; a right click shows the node's menu.
class TControlSpeedButton : public TSpeedButton, public TControlWidget {
  Q_OBJECT
public:
  TControlSpeedButton(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent);
  void objectToControl(bool layoutParent, bool refreshChildList) override;
  int32_t ImageType() const { return FImageType; }
  bool HasArrow() const { return FHasArrow; }

protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  void Clicked();
  int32_t FImageType = 0;
  bool FHasArrow = false;
};

// A small image button (new, delete, rename, text style, rotations); a click is reported, and a
// text-style button shows its new state at once.
class TControlPngSpeedButton : public TSpeedButton, public TControlWidget {
  Q_OBJECT
public:
  TControlPngSpeedButton(TControlFrameServices& frame, TDeverirHandle handle, QWidget* parent);
  void objectToControl(bool layoutParent, bool refreshChildList) override;
  int32_t ImageType() const { return FImageType; }
  bool IsChecked() const { return FChecked; }

private:
  void UpdateImage();
  int32_t FImageType = 0;
  bool FChecked = false;
};

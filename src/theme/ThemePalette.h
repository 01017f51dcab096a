// The two themes of the program: which one is current, the colours each draws with, the notice
// that widgets receive when the user switches at run time, and lengths scaled to the screen.
//
// Colours are TColor values (0x00BBGGRR) or system colours (clWindow and the others below) that
// stand for a colour of the current application palette. Convert with ColorRefToQColor; never
// build a QColor from the hex of a constant. Main thread only.
#pragma once

#include "core/ColorRoutines.h"
#include "core/DeverirTheme.h"

#include <QObject>
#include <QPalette>

class QWidget;

// System colours: resolved against the application palette when drawn, so in the light theme
// they follow the platform's palette.
inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInactiveCaptionText = clSystemColor | 19;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor clMenuHighlight = clSystemColor | 29;
inline constexpr TColor clMenuBar = clSystemColor | 30;

inline constexpr TColor clBlack = RGB(0x00, 0x00, 0x00);
inline constexpr TColor clWhite = RGB(0xFF, 0xFF, 0xFF);
inline constexpr TColor clGray = RGB(0x80, 0x80, 0x80);
// No colour: marks a colour that is not set.
inline constexpr TColor clNone = 0x1FFFFFFF;

// The dark palette, by role. Every themed control of the program draws with these in the dark
// theme.
inline constexpr TColor clDarkWindow = 0x282828;    // edits, lists, trees, grids, combo boxes; inactive smart tabs
inline constexpr TColor clDarkGridRow2 = 0x2E2E2E;  // second row shade of the data grid
inline constexpr TColor clDarkGridRow3 = 0x2C2C2C;  // third row shade of the data grid
inline constexpr TColor clDarkPanel = 0x303030;     // panels, tab sheets, the active page or tab
inline constexpr TColor clDarkHexOffset = 0x383838; // offset column and grid lines of the hex editor
inline constexpr TColor clDarkForm =
  0x404040; // forms, splitters, status bars, menus, hints, inactive page tabs, active smart tab
inline constexpr TColor clDarkButtonFace = 0x484848;   // button face, pressed list-view row
inline constexpr TColor clDarkPressed = 0x505050;      // pressed colour, inner lines, separators, group and tab borders
inline constexpr TColor clDarkHover = 0x585858;        // hover, selected menu item, hot smart tab
inline constexpr TColor clDarkDisabledText = 0x606060; // disabled text of edits, lists, buttons; null values
inline constexpr TColor clDarkBorder =
  0x787878; // borders of edits, buttons, combo boxes, menus and hints; 3:1 on the window colour
inline constexpr TColor clDarkDisabledLabel =
  0x808080; // disabled text of check boxes, radio buttons, labels, group boxes
inline constexpr TColor clDarkPlaceholderText = 0x959595; // placeholder texts of edits: 4.9:1 on their colour
inline constexpr TColor clDarkInactiveTabText = 0xB0B0B0;
inline constexpr TColor clDarkText = 0xF0F0F0;
inline constexpr TColor clDarkFocus = 0xF0C080;        // focused borders, pressed speed buttons
inline constexpr TColor clDarkMutedPressed = 0x807060; // pressed tool-bar speed buttons
inline constexpr TColor clDarkComboHotBorder = 0xA08070;
inline constexpr TColor clDarkFindHighlight = 0x507C80;
inline constexpr TColor clDarkProgressFill = 0x25B006;
inline constexpr TColor clDarkInfoBar = 0x776040;
inline constexpr TColor clDarkWarningBar = 0x4E5F5F; // light text on it reads at 5.9:1
inline constexpr TColor clDarkHexOddColumn = 0xF0C479;
inline constexpr TColor clDarkHexEvenColumn = 0xD0A459;
inline constexpr TColor clDarkSQLPreviewPanel = 0x303030; // the SQL preview and the save dialog showing it

// Fixed colours of the light theme where it does not use a system colour.
inline constexpr TColor clLightInfoBar = 0xFDEBD5;
inline constexpr TColor clLightWarningBar = 0xE1FFFF;
inline constexpr TColor clLightSQLPreviewPanel = 0xF9F9F9;

// The colours the program's style and its themed controls draw with, by role. Each has a dark
// and a light value (ThemePalette.cpp); in the light theme most controls are drawn by the
// platform style and only the controls that paint a part themselves read the light values.
// A control that needs a colour asks for its role here, never for a hex value.
enum class TThemeColor {
  Form,                        // forms, menus, status bars, inactive page tabs
  Window,                      // edits, lists, trees, combo boxes
  Panel,                       // panels, tab sheets, the active page tab, scroll boxes
  Text,                        // enabled text of every control
  DisabledText,                // disabled text of edits, lists and combo boxes
  DisabledLabel,               // disabled text of check boxes, radio buttons, labels and group boxes
  DisabledButtonText,          // disabled captions of push buttons and speed buttons
  DisabledMenuText,            // disabled menu entries
  InactiveTabText,             // captions of the page tabs not shown
  Border,                      // frames of edits, buttons and combo boxes
  BorderDisabled,              // their frames while disabled
  BorderFocused,               // their frames while focused; a held-down speed button
  CheckBorder,                 // the box of a check box and the ring of a radio button: 3:1 on forms and panels
  ComboBorderHot,              // the frame of a list-style combo box under the mouse
  Line,                        // inner lines, separators, group and tab borders
  ButtonFace,                  // push and speed button faces
  ButtonFaceHot,               // a button face under the mouse
  ButtonFacePressed,           // a button face while the mouse holds it down
  ToolBarButtonHeld,           // a held-down speed button on a tool bar
  ListRowHot,                  // a list header cell under the mouse
  ListRowPressed,              // a list header cell held down
  TrackBarThumb,               // the thumb of a track bar
  TrackBarThumbHot,            // the thumb under the mouse
  GridNullText,                // "(NULL)" and "(Default)" in a data grid's cells
  GridEditedCell,              // a data grid cell with an unsaved edit
  GridDeletedRow,              // a data grid row marked for deletion
  GridDeletedText,             // the text of such a row
  GridPlaceholder,             // a data grid cell whose row is still being read
  CompletionBack,              // the completion list and its rows
  CompletionBackSelected,      // the chosen row (its outline while only marked)
  CompletionMatch,             // the typed part of a row's name
  CompletionMatchSelected,     // the same in the chosen row
  CompletionText,              // a row's name
  CompletionTextSelected,      // the chosen row's name
  CompletionInfoLeft,          // the detail after a row's name
  CompletionInfoLeftSelected,  // the same in the chosen row
  CompletionInfoRight,         // a row's owner at its right end
  CompletionInfoRightSelected, // the same in the chosen row
  HoverBack,                   // the hover window's panels and an information there
  HoverBorder,                 // the hover window's frame
  HoverWarningBack,            // a warning in the hover window
  HoverWarningBorder,          // the frame around a warning
  HoverErrorBack,              // an error in the hover window
  HoverErrorBorder,            // the frame around an error
  HoverText,                   // a message or a name in the hover window
  HoverDetailText,             // a type or a comment there
  HoverPositionText,           // the place of an issue, the path's slashes
  HoverLink,                   // the links of the hover window
  HoverCodeBack,               // the DDL section under a name
  HoverCodeCaption,            // its caption while the DDL loads
  HoverSeparator,              // the line between the action and its drop-down
  ControlHintText,             // a property pane's hint labels
  ControlErrorText,            // an error's text (a refused value, a failed preview)
  ControlMemoToolFrame,        // the frame of a memo's tool picture inside its right end
  ControlMemoToolFace,         // the ground under that picture
  ControlMemoPlaceholder,      // the hint an empty memo shows
  ConnectionLine,              // an untested link of the connection dialog's status strip
  ConnectionLineSuccess,       // a link that a connection test went through
  ConnectionLineError,         // a link on which a connection test failed
  NestedListSelection,         // a builder's selected row while its list has the focus
  NestedListSelectionInactive, // the same while the focus is elsewhere
  NestedListDisabledText,      // a switched-off condition, sort or column of a builder
  FilterKeywordText,           // a filter row's field names and values
  FilterHintText,              // a filter row's value types and the empty list's hint
  FilterRowHot,                // a builder row under the mouse
  FilterWarningText,           // a field or value of a row whose field has a warning

  // Scroll bars.
  ScrollBarTrack,         // the track, the arrow cells and the corner between two bars
  ScrollBarThumb,         // the thumb
  ScrollBarThumbHot,      // the thumb while the pointer is over its bar
  ScrollBarArrow,         // the arrow chevrons
  ScrollBarArrowDisabled, // the chevrons of a bar that cannot scroll

  // Start page, progress bars, trees, grids, underline tabs, combo lists.
  StartPageEmptyText,        // the start page's "nothing here" texts
  StartPageIntroCaption,     // the caption over the start page's introduction
  StartPageIntroText,        // the introduction's item captions
  StartPageIntroButtonText,  // the caption of an introduction item's action button
  ProgressBarFill,           // the filled part of a progress bar
  TreeGridLine,              // a tree's header separators
  TreeSelectionUnfocused,    // a tree's selection while the focus is elsewhere
  TreeExpandGlyph,           // the outline of a tree's expand triangles
  TreeExpandGlyphFill,       // the inside of an expanded node's triangle
  TreeTextMatch,             // a search match in a tree's text
  TreeTextMatchSelected,     // the current match
  GridFixedHotFocused,       // a grid's title cell under the mouse while the grid has the focus
  GridFixedHot,              // the same while the focus is elsewhere
  UnderlineTabBar,           // the bar under the active underline tab
  UnderlineTabHover,         // an underline tab under the mouse
  UnderlineTabSeparator,     // the lines between groups of underline tabs
  ScrollBarThumbPressed,     // a combo list's thumb while it is dragged
  ScrollBarArrowCellHot,     // a combo list's arrow cell under the mouse
  ScrollBarArrowCellPressed, // the arrow cell held down

  // The data editor's statement history.
  HistoryInfoPanel,   // the head with the counters
  HistoryLabelText,   // the head's texts
  HistoryErrorText,   // error rows and a non-zero error count
  HistoryGroupBar,    // the bar joining an open group's rows
  HistoryGroupBarHot, // the same under the mouse

  // The designers' panes and the chart designer's shelves.
  DesignerPane,     // the side panes, the header strip, the info pane and the shelves' rows
  ShelfView,        // a shelf's field area
  ShelfTitle,       // a shelf's title
  ShelfSplitter,    // the line between two shelves
  ShelfEmptyText,   // the message of a shelf without fields
  InfoTitleText,    // the info pane's title
  InfoDetailText,   // the info pane's detail line and its values
  InfoEmptyText,    // the info pane's message while no object is selected
  InfoSubtitleText, // the subtitle under the object's name
  InfoLabelText,    // the captions of the object's values

  // The join kind list of "Configure Join".
  JoinKindRow,             // a kind's row
  JoinKindRowHot,          // a row under the mouse
  JoinKindRowSelected,     // the row of the join's current kind
  JoinKindLine,            // the list's frame and the lines between its rows
  JoinKindTitleText,       // a kind's caption
  JoinKindDescriptionText, // a kind's description
  JoinNodeDetailText,      // a table box's second line in the join diagram (the object it reads)

  // The data grid's title row.
  GridTitleButtonHot,   // the actions button of a title under the pointer
  GridTitleTypeText,    // the line with a column's field type
  GridTitleCommentText, // the line with a column's comment

  // The data editor's document tree.
  DocumentFindHighlight, // a key or value matching the find text
  DocumentBooleanValue,  // true and false
  DocumentStringValue,   // text values
  DocumentNumberValue,   // integers and numbers

  // The flat coloured action buttons (Present, Apply and Refresh Data, Discard): white captions
  // on them stand out by 4.5:1.
  ActionButton,             // the button's face
  ActionButtonPressed,      // the face while the mouse holds it down
  ErrorActionButton,        // the face of the button of a failure's message
  ErrorActionButtonPressed, // the same while the mouse holds it down
  ActionButtonText,         // the captions on those faces
  // The updater's window.
  UpdateTitleText, // the caption over the updater's message
  // The import wizard.
  WizardStepInfoText, // the line over each step that says what it is for (the hot-light colour)
  // The snippet list.
  SnippetNameText,  // a snippet's name
  SnippetSmallText, // the lines under it
  // The property panes.
  ControlComboSeparator, // the line of a separator entry in a combo box's list
  ControlHighlightTint,  // the fading tint over a panel that was just revealed
  ControlGridErrorText,  // a grid label in the error style
  ControlSectionTitle,   // a section's title
  ControlMultipleSwatch, // a colour swatch standing for differing colours
  ControlMultipleDots,   // the three dots on it
  // A drop-down button's line between its picture and its arrow, shown while hot.
  DropDownArrowDivider,
  // The designers' header panel.
  HeaderInfoTitleText, // the object's name
  HeaderInfoHintText,  // the hint beside it
  // The start page's lists: a row under the mouse.
  StartPageRowHot,
  // The data editor's fetching overlay: its card and the veil over the grid (drawn half through).
  FetchingOverlayCover,
  FetchingOverlayCardFrame, // the line around the fetching card on the dark theme's cover
  // The captions of the SQL preview's tabs.
  SQLPreviewTitleText,
  // The welcome window.
  WelcomeWindow,             // around the pages
  WelcomePage,               // the pages, the title and the step panels, a button's face
  WelcomeLine,               // the line under the title
  WelcomeTitleText,          // the title
  WelcomeSubtitleText,       // a step's subtitle
  WelcomeDescriptionText,    // descriptions, remarks and links
  WelcomeChoiceText,         // the theme choices
  WelcomeButtonText,         // a plain enabled button's caption
  WelcomeButtonPressed,      // a plain button's face while pressed
  WelcomeButtonDisabledText, // a disabled button's caption
  WelcomeButtonDisabledEdge, // a disabled button's frame
  WelcomeButtonFocusEdge,    // the focused button's frame
  // The connection picker.
  ConnectionCategorySelection, // the category shown, selected in the list of categories, focused or not
  // The colours a few windows and controls drew from pairs of their own.
  SQLPreviewPanel,         // the SQL preview and the save dialog showing it
  WarningBar,              // a notification bar with a warning
  RoundedPanelBorder,      // the frame of a rounded panel
  AgreementPanel,          // the agreement window's main panel
  TourButton,              // a plain button of the feature tour
  TourButtonPressed,       // the same while the mouse holds it down
  ConnectionHintText,      // a description under a row of the connection dialog
  CardBorder,              // the frame of a card in a card grid
  CardExtraBorder,         // the frame of a card that stands for more
  TextSeparatorLine,       // the line of a captioned separator
  ColorPickerFace,         // the colour picker's face
  ColorPickerBorder,       // the colour picker's frame
  ColorButtonDisabled,     // a disabled colour button's face
  ColorButtonDisabledText, // its caption
  SearchNotFoundText,      // the find box's note that the phrase was not found
  // The cloud forms.
  CloudLinkText,            // the links of the sign-in and usage frames and the cloud manager
  CloudUsageTrack,          // the track of the usage bar
  CloudUsageBar,            // the used part of it
  CloudUsageAlmostFullBar,  // the used part while the storage is almost full
  CloudUsageFullBar,        // the used part once the limit is reached
  CloudErrorText,           // a failure's message in a cloud form's error place
  CloudSecondaryText,       // the user ID under the name and the units under a usage entry
  CloudLearnMoreButton,     // the cloud manager's "Learn More" button on the on-prem server page
  CloudLearnMorePressed,    // the same while the mouse holds it down
  CloudLearnMoreText,       // its caption
  CloudManagerDivider,      // the line between the cloud manager's list and its page
  CloudManagerPage,         // the cloud manager's page behind the selected account
  CloudOnPremLinkText,      // the links about on-prem servers, and a private cloud's "Manage Account"
  CloudManageAccountText,   // the public cloud's "Manage Account"
  CloudDialogButtonBar,     // the button bar of the private cloud dialog
  CloudLogSeparator,        // the lines under an activity log's title area and its object details
  CloudMemberSeparator,     // the line under an activity log's members
  CloudServerNameText,      // the server's name over the sign-in fields
  CloudBackLinkText,        // the "Back" link of the two-factor page
  CloudMembersMemoBorder,   // the one-pixel frame around the members dialog's addresses
  CloudLogTitleText,        // the name over an activity log
  CloudActivityListTitleText, // the caption over an activity list ("Project Activities")
  // The agreement window.
  AgreementButtonWaiting, // the OK button's face until the terms are agreed to
  AgreementTermsBorder,   // the frame around the terms
  AgreementCancelPressed, // the Cancel button's face while the mouse holds it down
  // The chips of the chart designer's shelves and the sort builder.
  CollectionUnusedMetric,     // a measure's chip that the chart does not use
  CollectionUnusedMetricText, // its caption
  CollectionSortChip,         // a sort's chip
  CollectionSortChipSelected, // the selected sort's chip
  CollectionSortPlaceholder,  // the place a dragged sort would drop into
  CollectionFieldChip,        // a field's chip
  CollectionFieldChipText,    // its caption
  // The popovers' face and frame.
  PopoverBack,
  PopoverBorder,
  // The small buttons that float over a text control (the copy button): face and outline.
  RefButtonFace,
  RefButtonBorder,
  // The message of a value the extended editor refuses.
  ExEditorErrorText,
  // Lines and frames a few forms draw between and around their panels.
  ControlTitleText,          // a property pane's title labels
  ChartThemeChoiceSelection, // the face behind the chosen chart theme's preview
  MemoPanelBorder,           // the frame a panel draws around a memo (the link dialogs, the snippet designer)
  PanelSeparator,            // the line between a form's panels (the snippet designer, the connection manager)
  ConnectionPickerSeparator, // the line beside the connection picker's categories
  PopupEditSeparator,        // the line over the popup editor's buttons
  // A find match in a combo box's list and in the places the find box searches.
  FindHighlight,
  // A data grid row's marker while the grid does not have the focus.
  GridUnfocusedMarker,
  // The keyboard shortcut sheet.
  ShortCutVeil,             // the veil over the window behind the sheet (drawn partly through)
  ShortCutCard,             // the sheet
  ShortCutTitleText,        // its title
  ShortCutSectionTitleText, // a group's caption
  ShortCutLine,             // the line between two shortcuts
  // The splash window where its picture does not say.
  SplashForm,
  // The line between the find bars' panels.
  SearchBarSeparator,
  // The AI assistant's chat: its pane, requests, answers, errors and system notes, code blocks.
  ChatBack,                // the pane, the transcript and the input area
  ChatSeparator,           // the lines of its top bar
  ChatInputBorder,         // the rounded frame of the input box
  ChatRequestBack,         // a request's bubble
  ChatRequestText,         // its text
  ChatRequestCodeBack,     // inline code in a request
  ChatRequestGreyBack,     // a request of a chat whose configuration is gone or hidden
  ChatRequestGreyText,     // its text
  ChatRequestGreyCodeBack, // its inline code
  ChatResponseBack,        // an answer
  ChatResponseText,        // its text
  ChatResponseCodeBack,    // inline code in an answer
  ChatResponseCodeText,    // its text
  ChatErrorText,           // an error's text
  ChatSystemBack,          // a system note
  ChatSystemText,          // its text
  ChatRequestBlockBack,    // a code block of a request
  ChatRequestBlockHeader,  // the bar above it that names its language
  ChatResponseBlockBack,   // a code block of an answer
  ChatResponseBlockHeader, // the bar above it
  ChatBlockLanguage,       // the language's name on that bar
  ChatFindHighlight,       // a match of the chat's find
  ChatModelText,           // a configuration's model beside its name
  ChatFindNotFound,        // the find box while its text is nowhere in the chat
  ChatAttachBack,          // an attached tab's or object's bubble
  ChatAttachBorder,        // its frame
  ChatAttachSuggestBorder, // the dashed frame of a suggestion to attach
  ChatOptionBorder,        // the frame of a configuration offered for comparing, and of "More"
  ChatSampleBorder,        // the frame of a sample question
  ChatListSecondaryText,   // a chat's time and latest message in the list of chats
  ChatSearchHitText,       // a found message's match of the search text, on its mark
  ChatOwnerText,           // the owner named after a project others shared, in the attach-schema tree
  // The side pane's picture is viewed on a dark backdrop in either theme, as photos are.
  PictureBackdrop,         // around the picture
  PictureButtons,          // the column of its Load, Save and Clear buttons
  PictureSizeText,         // its byte count over the backdrop
  // The AI Actions: their designers, run panels and the Ask-AI popover.
  AIQueryPanel,             // the pages of designers, run panels and the popover
  AIQueryFrame,             // the frame around a request or a result editor
  AIQueryLine,              // the popover's lines beside its list and above its bottom bar
  AIQueryChipBack,          // an input chip not attached
  AIQueryChipBorder,        // its frame
  AIQueryChipBackChecked,   // an attached input chip
  AIQueryChipBorderChecked, // its frame
  AIQueryChipText,          // the caption of an attached chip
  AIQueryChipTextUnchecked, // the caption of a chip not attached
  AIQueryTagBack,           // a result's chip naming an attached input
  AIQueryLoadingText,       // "Asking AI..." while a run lasts
  AIQueryResultCaption,     // the captions over a result's editors
  AskAIVersionText,         // the version count of an Ask-AI memo's navigator
  AskAIVersionArrow,        // its arrows
  AskAIVersionArrowDisabled, // an arrow with no version to go to
  AskAIVersionArrowHover,   // the frame of the arrow under the mouse
  FilterTextEditor,         // the filter builder's text editor
};

// The colour of the role in the theme; without a theme, in the current one.
TColor ThemeColor(TThemeColor role, TDeverirTheme theme);
inline TColor ThemeColor(TThemeColor role) { return ThemeColor(role, AppTheme()); }
inline QColor ThemeQColor(TThemeColor role, TDeverirTheme theme) { return ColorRefToQColor(ThemeColor(role, theme)); }
inline QColor ThemeQColor(TThemeColor role) { return ThemeQColor(role, AppTheme()); }

// The user's colour for a data grid cell with an unsaved edit, the one chosen for the theme on.
TColor ThemeGridEditColor();

// Binds a colour role of the widget's palette to a theme colour: the widget takes the colour of
// the current theme now, and the program's style gives it the colour of each theme it switches to
// (polish). A Window binding also fills the widget's background.
void BindThemeColor(QWidget* widget, QPalette::ColorRole paletteRole, TThemeColor role);
// The bound colours of the widget set to those of the theme; nothing for a widget without any.
void ApplyBoundThemeColors(QWidget* widget, TDeverirTheme theme);

// The application palette of each theme: the light one is the platform style's standard
// palette, the dark one is built from the dark colours above.
QPalette ThemePalette(TDeverirTheme theme);

// The colour lightened or darkened by luminance steps on a 0 to 240 scale (negative darkens),
// system colours resolved first; the light borders of tab strips use -20.
TColor GetShadowColor(TColor color, int luminance = -50);

// Tells every interested widget that the theme changed. ApplyDarkStyle and ApplyLightStyle emit
// ThemeChanged after the application's style and palette have switched; a widget that keeps
// colours of its own connects to it and re-reads them (use the widget as the context object).
class TThemeNotifier : public QObject {
  Q_OBJECT
public:
  static TThemeNotifier& Instance();

signals:
  void ThemeChanged(TDeverirTheme theme);

private:
  TThemeNotifier() = default;
};

// Fills the panel's background with the colour.
void SetPanelColor(QWidget* panel, TColor color);
// Gives the label (or any widget that draws its text in the window-text role) the text colour.
void SetTextColor(QWidget* label, TColor color);
// A length given in pixels at 96 dots per inch, scaled to the widget's logical DPI.
int ScaleValue(const QWidget* widget, int value);
// The widget's pixels per inch for picking an image density: 96 times its device-pixel ratio.
int ImagePixelsPerInch(const QWidget* widget);

/*
 * Supplies the colours of the dark and the light theme and puts them on widgets. One constant
 * table gives the dark palette its roles, while the light palette is Fusion's with a few colours
 * replaced; a second table holds a dark and a light value for each theme role and answers
 * ThemeColor. BindThemeColor notes on the widget itself which palette role takes which theme
 * colour, and ApplyBoundThemeColors replays those notes for a given theme, so a bound widget
 * follows a theme change through another such call. SetPanelColor and SetTextColor write fixed
 * colours and leave no note.
 */
#include "theme/ThemePalette.h"

#include "core/DeverirOptions.h"

#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

// Disabled captions of buttons and disabled menu entries: dimmed, yet at least 3:1 against the
// button face and the menu.
constexpr TColor DarkDisabledCaption = 0xA0A0A0;

// The light theme's selection and disabled texts (LightPalette).
constexpr TColor LightSelection = RGB(0x1F, 0x6F, 0xD1);
// Mid grey reads about 3.9:1 on white, which leaves room above 3:1 on a slightly darker window. A
// lighter grey soon loses that: #A0A0A0 falls to about 2.6:1 on white.
constexpr TColor LightDisabledText = RGB(0x80, 0x80, 0x80);
// Placeholder texts of edits: 5.1:1 on white, where the style's own half-transparent text reads 4:1.
constexpr TColor LightPlaceholderText = RGB(0x6E, 0x6E, 0x6E);

// The system colour of hot-tracked items and links: the palette's link colour.
constexpr TColor SystemHotLight = 26;
// The system colour of an active window's frame.
constexpr TColor SystemActiveBorder = 10;
// The system colour of the area behind documents: the palette's mid tone.
constexpr TColor SystemAppWorkspace = 12;

// One role of the dark palette. There is no field for the inactive group, because DarkPalette
// gives it the active colour, so a window keeps its look when it loses the focus.
struct TPaletteEntry {
  QPalette::ColorRole Role;
  TColor Active;
  // Has to be filled in for every row, even when it equals Active: DarkPalette writes it without a
  // fallback, and a value left out would become 0, which is black.
  TColor Disabled;
};

// The dark colours of each palette role; the disabled group differs only in text.
constexpr TPaletteEntry DarkEntries[] = {
  {QPalette::Window, clDarkForm, clDarkForm},
  {QPalette::WindowText, clDarkText, clDarkDisabledLabel},
  {QPalette::Base, clDarkWindow, clDarkWindow},
  {QPalette::AlternateBase, clDarkGridRow2, clDarkGridRow2},
  {QPalette::Text, clDarkText, clDarkDisabledText},
  {QPalette::PlaceholderText, clDarkPlaceholderText, clDarkDisabledText},
  {QPalette::Button, clDarkButtonFace, clDarkButtonFace},
  {QPalette::ButtonText, clDarkText, DarkDisabledCaption},
  {QPalette::BrightText, clDarkText, clDarkText},
  {QPalette::Light, clDarkBorder, clDarkPressed},
  {QPalette::Midlight, clDarkHover, clDarkPressed},
  {QPalette::Mid, clDarkPressed, clDarkPressed},
  {QPalette::Dark, clDarkPanel, clDarkPanel},
  {QPalette::Shadow, clDarkWindow, clDarkWindow},
  {QPalette::Highlight, clDarkHover, clDarkPressed},
  {QPalette::HighlightedText, clDarkText, clDarkDisabledText},
  {QPalette::ToolTipBase, clDarkForm, clDarkForm},
  {QPalette::ToolTipText, clDarkText, clDarkText},
  {QPalette::Link, clDarkFocus, clDarkFocus},
  {QPalette::LinkVisited, clDarkFocus, clDarkFocus},
};

// Both values are COLORREFs, with red in the lowest byte. A plain hex literal therefore reads
// blue, green, red: 0x241CED is the same red as RGB(0xED, 0x1C, 0x24), and 0x00FFFF is yellow, not
// cyan. Greys such as 0x606060 read the same either way.
struct TThemeColorValues {
  // Not used for the lookup, which goes by position; it names the row for the reader and lets
  // RowsFollowTheEnumeration check the order.
  TThemeColor Role;
  TColor Dark;
  // May be a system colour code, such as clSystemColor | SystemHotLight, instead of plain
  // channels. Code that does arithmetic on the channels has to convert it first, as GetShadowColor
  // does with ColorToRGB.
  TColor Light;
};

// One row per role, in the order of the enumeration.
constexpr TThemeColorValues ThemeColors[] = {
  {TThemeColor::Form, clDarkForm, clBtnFace},
  {TThemeColor::Window, clDarkWindow, clWindow},
  {TThemeColor::Panel, clDarkPanel, clBtnFace},
  {TThemeColor::Text, clDarkText, clWindowText},
  {TThemeColor::DisabledText, clDarkDisabledText, clGrayText},
  {TThemeColor::DisabledLabel, clDarkDisabledLabel, clGrayText},
  {TThemeColor::DisabledButtonText, DarkDisabledCaption, clGrayText},
  {TThemeColor::DisabledMenuText, DarkDisabledCaption, clGrayText},
  {TThemeColor::InactiveTabText, clDarkInactiveTabText, clWindowText},
  {TThemeColor::Border, clDarkBorder, clBtnShadow},
  {TThemeColor::BorderDisabled, clDarkPressed, clBtnShadow},
  {TThemeColor::BorderFocused, clDarkFocus, clHighlight},
  {TThemeColor::CheckBorder, RGB(0x95, 0x95, 0x95), RGB(0x76, 0x76, 0x76)},
  {TThemeColor::ComboBorderHot, clDarkComboHotBorder, clHighlight},
  {TThemeColor::Line, clDarkPressed, clBtnShadow},
  {TThemeColor::ButtonFace, clDarkButtonFace, clBtnFace},
  {TThemeColor::ButtonFaceHot, clDarkHover, clBtnHighlight},
  {TThemeColor::ButtonFacePressed, clDarkPressed, clBtnShadow},
  {TThemeColor::ToolBarButtonHeld, clDarkMutedPressed, clBtnShadow},
  {TThemeColor::ListRowHot, clDarkPressed, clBtnHighlight},
  {TThemeColor::ListRowPressed, clDarkButtonFace, clBtnShadow},
  {TThemeColor::TrackBarThumb, RGB(0x00, 0x7A, 0xD9), RGB(0x00, 0x7A, 0xD9)},
  {TThemeColor::TrackBarThumbHot, RGB(0x20, 0x90, 0xE8), RGB(0x20, 0x90, 0xE8)},
  {TThemeColor::GridNullText, RGB(0x78, 0x80, 0x96), RGB(0xB4, 0xBC, 0xD0)},
  {TThemeColor::GridEditedCell, RGB(0x4A, 0x42, 0x1E), RGB(0xFF, 0xF4, 0xC8)},
  {TThemeColor::GridDeletedRow, RGB(0x33, 0x33, 0x33), RGB(0xEE, 0xEE, 0xEE)},
  {TThemeColor::GridDeletedText, RGB(0x66, 0x66, 0x66), RGB(0xD3, 0xD3, 0xD3)},
  {TThemeColor::GridPlaceholder, RGB(0x3A, 0x3A, 0x3A), RGB(0xF2, 0xF2, 0xF2)},
  {TThemeColor::CompletionBack, RGB(0x38, 0x38, 0x38), RGB(0xFF, 0xFF, 0xFF)},
  {TThemeColor::CompletionBackSelected, RGB(0x25, 0x60, 0xC0), RGB(0x25, 0x60, 0xC0)},
  {TThemeColor::CompletionMatch, RGB(0x58, 0x58, 0x58), RGB(0xFB, 0xF6, 0xCC)},
  {TThemeColor::CompletionMatchSelected, RGB(0x1A, 0x4A, 0x90), RGB(0x1A, 0x4A, 0x90)},
  {TThemeColor::CompletionText, RGB(0xF8, 0xF8, 0xF8), RGB(0x44, 0x44, 0x44)},
  {TThemeColor::CompletionTextSelected, RGB(0xFB, 0xFB, 0xFB), RGB(0xFB, 0xFB, 0xFB)},
  {TThemeColor::CompletionInfoLeft, RGB(0xB0, 0xB0, 0xB0), RGB(0x70, 0x70, 0x70)},
  {TThemeColor::CompletionInfoLeftSelected, RGB(0xD8, 0xE8, 0xFF), RGB(0xD8, 0xE8, 0xFF)},
  {TThemeColor::CompletionInfoRight, RGB(0xA8, 0xA8, 0xA8), RGB(0x66, 0x66, 0x66)},
  {TThemeColor::CompletionInfoRightSelected, RGB(0xFB, 0xFB, 0xFB), RGB(0xFB, 0xFB, 0xFB)},
  {TThemeColor::HoverBack, RGB(0x30, 0x30, 0x30), RGB(0xFA, 0xFA, 0xFA)},
  {TThemeColor::HoverBorder, RGB(0x4B, 0x4B, 0x4B), RGB(0xD7, 0xD7, 0xD7)},
  {TThemeColor::HoverWarningBack, RGB(0x4B, 0x46, 0x32), RGB(0xFF, 0xF5, 0xCD)},
  {TThemeColor::HoverWarningBorder, RGB(0x7D, 0x69, 0x37), RGB(0xFF, 0xD7, 0x73)},
  {TThemeColor::HoverErrorBack, RGB(0x4B, 0x32, 0x37), RGB(0xFF, 0xE1, 0xE6)},
  {TThemeColor::HoverErrorBorder, RGB(0x73, 0x41, 0x4B), RGB(0xFF, 0xB9, 0xC8)},
  {TThemeColor::HoverText, RGB(0xF0, 0xF0, 0xF0), clWindowText},
  {TThemeColor::HoverDetailText, RGB(0x90, 0x90, 0x90), clGrayText},
  {TThemeColor::HoverPositionText, RGB(0x88, 0x88, 0x88), RGB(0x88, 0x88, 0x88)},
  {TThemeColor::HoverLink, RGB(0x00, 0x92, 0xFF), RGB(0x00, 0x92, 0xFF)},
  {TThemeColor::HoverCodeBack, RGB(0x28, 0x28, 0x28), clWindow},
  {TThemeColor::HoverCodeCaption, RGB(0xB0, 0xB0, 0xB0), RGB(0xAC, 0xAC, 0xAC)},
  {TThemeColor::HoverSeparator, RGB(0x70, 0x70, 0x70), RGB(0xDB, 0xDB, 0xDB)},
  {TThemeColor::ControlHintText, RGB(0xB0, 0xB0, 0xB0), RGB(0x60, 0x60, 0x60)},
  {TThemeColor::ControlErrorText, RGB(0xFF, 0x6B, 0x6B), RGB(0xC4, 0x1E, 0x1E)},
  {TThemeColor::ControlMemoToolFrame, RGB(30, 80, 120), RGB(150, 210, 255)},
  {TThemeColor::ControlMemoToolFace, RGB(0, 0, 0), RGB(0xFF, 0xFF, 0xFF)},
  {TThemeColor::ControlMemoPlaceholder, RGB(0x94, 0x94, 0x94), RGB(0x94, 0x94, 0x94)},
  {TThemeColor::ConnectionLine, RGB(0x9A, 0x9A, 0x9A), RGB(0x80, 0x80, 0x80)},
  {TThemeColor::ConnectionLineSuccess, RGB(0x4C, 0xC2, 0x5A), RGB(0x1E, 0x9A, 0x32)},
  {TThemeColor::ConnectionLineError, RGB(0xFF, 0x5A, 0x5A), RGB(0xD0, 0x20, 0x20)},
  {TThemeColor::NestedListSelection, RGB(23, 59, 82), RGB(0xD6, 0xED, 0xFF)},
  {TThemeColor::NestedListSelectionInactive, RGB(68, 68, 68), RGB(0xE5, 0xE5, 0xE5)},
  {TThemeColor::NestedListDisabledText, RGB(128, 128, 128), RGB(192, 192, 192)},
  {TThemeColor::FilterKeywordText, RGB(0x9C, 0xD2, 0xF5), RGB(0x00, 0x00, 0xFF)},
  {TThemeColor::FilterHintText, RGB(0xC0, 0xC0, 0xC0), RGB(0x54, 0x54, 0x54)},
  {TThemeColor::FilterRowHot, RGB(0x1A, 0x29, 0x36), RGB(0xF3, 0xF9, 0xFF)},
  {TThemeColor::FilterWarningText, RGB(0xFF, 0x6B, 0x6B), RGB(0xD0, 0x18, 0x18)},

  {TThemeColor::ScrollBarTrack, 0x404040, 0xF0F0F0},
  {TThemeColor::ScrollBarThumb, 0x606060, 0xC2C2C2},
  {TThemeColor::ScrollBarThumbHot, 0x707070, 0xA8A8A8},
  {TThemeColor::ScrollBarArrow, 0x808080, 0x606060},
  {TThemeColor::ScrollBarArrowDisabled, 0x505050, 0xBFBFBF},

  // Light: a grey a little darker than #707070, which reads only 4.3:1 on white.
  {TThemeColor::StartPageEmptyText, 0xB0B0B0, 0x6B6B6B},
  {TThemeColor::StartPageIntroCaption, 0xB0B0B0, 0x6B6B6B},
  {TThemeColor::StartPageIntroText, 0xD0D0D0, 0x191919},
  {TThemeColor::StartPageIntroButtonText, 0xFFFFFF, 0xFFFFFF},
  {TThemeColor::ProgressBarFill, clDarkProgressFill, clHighlight},
  {TThemeColor::TreeGridLine, 0x404040, clBtnFace},
  {TThemeColor::TreeSelectionUnfocused, 0x606060, clBtnFace},
  {TThemeColor::TreeExpandGlyph, 0xB0B0B0, 0x808080},
  {TThemeColor::TreeExpandGlyphFill, 0xAAAAAA, 0x808080},
  {TThemeColor::TreeTextMatch, 0x009999, 0x00FFFF},
  {TThemeColor::TreeTextMatchSelected, 0x007799, 0x00BBFF},
  {TThemeColor::GridFixedHotFocused, 0x62543F, 0xDDDDDD},
  {TThemeColor::GridFixedHot, 0x606060, 0xDDDDDD},
  {TThemeColor::UnderlineTabBar, 0xE8A200, 0xE8A200},
  {TThemeColor::UnderlineTabHover, 0x383838, 0xF4F4F4},
  {TThemeColor::UnderlineTabSeparator, 0x686868, 0xD4D4D4},
  {TThemeColor::ScrollBarThumbPressed, 0x686868, 0x909090},
  {TThemeColor::ScrollBarArrowCellHot, 0x585858, 0xDADADA},
  {TThemeColor::ScrollBarArrowCellPressed, 0x505050, 0xC8C8C8},
  {TThemeColor::HistoryInfoPanel, clDarkPanel, 0xF9F9F9},
  {TThemeColor::HistoryLabelText, clDarkText, clWindowText},
  {TThemeColor::HistoryErrorText, 0x6363EE, 0x241CED},
  {TThemeColor::HistoryGroupBar, clGray, 0xC0C0C0},
  {TThemeColor::HistoryGroupBarHot, 0xA4A0A0, 0xA4A0A0},
  {TThemeColor::DesignerPane, 0x282828, 0xFFFFFF},
  {TThemeColor::ShelfView, clDarkPanel, 0xFFFFFF},
  {TThemeColor::ShelfTitle, clDarkText, 0x000000},
  {TThemeColor::ShelfSplitter, clDarkForm, 0xF0F0F0},
  {TThemeColor::ShelfEmptyText, 0xBCBCBC, 0x6F6F6F},
  {TThemeColor::InfoTitleText, 0xB0B0B0, 0x555555},
  {TThemeColor::InfoDetailText, 0xD0D0D0, 0x444444},
  {TThemeColor::InfoEmptyText, 0xB0B0B0, 0x707070},
  {TThemeColor::InfoSubtitleText, 0x9A9A9A, 0x6E6E6E},
  {TThemeColor::InfoLabelText, 0xA0A0A0, 0x6E6E6E},
  {TThemeColor::JoinKindRow, 0x303030, 0xFFFFFF},
  {TThemeColor::JoinKindRowHot, 0x585858, RGB(0xDE, 0xF3, 0xFF)},
  {TThemeColor::JoinKindRowSelected, RGB(0x80, 0xC0, 0xF0), RGB(0xB3, 0xE4, 0xFF)},
  {TThemeColor::JoinKindLine, 0x505050, 0xD6D6D6},
  {TThemeColor::JoinKindTitleText, 0xF0F0F0, clWindowText},
  {TThemeColor::JoinKindDescriptionText, 0xD0D0D0, 0x585858},
  {TThemeColor::JoinNodeDetailText, 0xB0B0B0, 0x666666},
  {TThemeColor::GridTitleButtonHot, 0x383838, 0xF4F4F4},
  {TThemeColor::GridTitleTypeText, RGB(0x9C, 0xC2, 0xEE), RGB(51, 92, 136)},
  {TThemeColor::GridTitleCommentText, 0xC0C0C0, 0x666666},
  {TThemeColor::DocumentFindHighlight, 0x34B9E2, 0xC8FFFF},
  {TThemeColor::DocumentBooleanValue, 0xF0C479, 0xFF0000},
  {TThemeColor::DocumentStringValue, 0x886AFF, 0x0000FF},
  {TThemeColor::DocumentNumberValue, 0x6AFFAA, 0x008000},

  {TThemeColor::ActionButton, RGB(0x1F, 0x6F, 0xD1), RGB(0x1F, 0x6F, 0xD1)},
  {TThemeColor::ActionButtonPressed, RGB(0x1A, 0x5C, 0xB0), RGB(0x1A, 0x5C, 0xB0)},
  {TThemeColor::ErrorActionButton, RGB(0xC6, 0x28, 0x28), RGB(0xC6, 0x28, 0x28)},
  {TThemeColor::ErrorActionButtonPressed, RGB(0xA5, 0x1F, 0x1F), RGB(0xA5, 0x1F, 0x1F)},
  {TThemeColor::ActionButtonText, RGB(0xFF, 0xFF, 0xFF), RGB(0xFF, 0xFF, 0xFF)},
  {TThemeColor::UpdateTitleText, RGB(0x8A, 0xB8, 0xE6), RGB(0x38, 0x6B, 0xA0)},
  {TThemeColor::WizardStepInfoText, RGB(58, 173, 218), clSystemColor | SystemHotLight},
  {TThemeColor::SnippetNameText, RGB(0xF0, 0xF0, 0xF0), RGB(0x20, 0x20, 0x20)},
  {TThemeColor::SnippetSmallText, RGB(0xB0, 0xB0, 0xB0), RGB(0x77, 0x77, 0x77)},
  {TThemeColor::ControlComboSeparator, RGB(0x68, 0x68, 0x68), RGB(0xD4, 0xD4, 0xD4)},
  {TThemeColor::ControlHighlightTint, RGB(0x34, 0x46, 0x52), RGB(0xC6, 0xE6, 0xF8)},
  {TThemeColor::ControlGridErrorText, RGB(0xEE, 0x63, 0x63), RGB(0xED, 0x1C, 0x24)},
  {TThemeColor::ControlSectionTitle, RGB(0xB0, 0xB0, 0xB0), RGB(0x40, 0x40, 0x40)},
  {TThemeColor::ControlMultipleSwatch, RGB(0x00, 0x00, 0x00), RGB(0xFF, 0xFF, 0xFF)},
  {TThemeColor::ControlMultipleDots, RGB(0x80, 0x80, 0x80), RGB(0x80, 0x80, 0x80)},
  {TThemeColor::DropDownArrowDivider, RGB(0x70, 0x70, 0x70), RGB(0x69, 0x69, 0x69)},
  {TThemeColor::HeaderInfoTitleText, RGB(0xB0, 0xB0, 0xB0), RGB(0x40, 0x40, 0x40)},
  {TThemeColor::HeaderInfoHintText, RGB(0xB0, 0xB0, 0xB0), RGB(0x60, 0x60, 0x60)},
  {TThemeColor::StartPageRowHot, RGB(0x58, 0x58, 0x58), RGB(0xA6, 0xCA, 0xF0)},
  {TThemeColor::FetchingOverlayCover, RGB(40, 40, 40), clWindow},
  {TThemeColor::FetchingOverlayCardFrame, RGB(112, 112, 112), clBtnShadow},
  {TThemeColor::SQLPreviewTitleText, clDarkText, clWindowText},
  {TThemeColor::WelcomeWindow, RGB(0x50, 0x50, 0x50), RGB(0xCC, 0xCC, 0xCC)},
  {TThemeColor::WelcomePage, RGB(0x28, 0x28, 0x28), RGB(0xFF, 0xFF, 0xFF)},
  {TThemeColor::WelcomeLine, RGB(0x3D, 0x3D, 0x3D), RGB(0xEB, 0xEB, 0xEB)},
  {TThemeColor::WelcomeTitleText, RGB(0xF0, 0xF0, 0xF0), RGB(0x55, 0x55, 0x55)},
  {TThemeColor::WelcomeSubtitleText, RGB(0xF0, 0xF0, 0xF0), RGB(0x00, 0x00, 0x00)},
  {TThemeColor::WelcomeDescriptionText, RGB(0x9D, 0x9E, 0xA1), RGB(0x70, 0x70, 0x70)},
  {TThemeColor::WelcomeChoiceText, RGB(0xF0, 0xF0, 0xF0), RGB(0x63, 0x63, 0x63)},
  {TThemeColor::WelcomeButtonText, RGB(0xB4, 0xB4, 0xB4), RGB(0x5A, 0x5A, 0x5A)},
  {TThemeColor::WelcomeButtonPressed, RGB(0x20, 0x20, 0x20), RGB(0xEE, 0xEE, 0xEE)},
  {TThemeColor::WelcomeButtonDisabledText, RGB(0x60, 0x60, 0x60), RGB(0xBD, 0xBD, 0xBD)},
  {TThemeColor::WelcomeButtonDisabledEdge, RGB(0x50, 0x50, 0x50), RGB(0xAD, 0xAD, 0xAD)},
  {TThemeColor::WelcomeButtonFocusEdge, RGB(0x15, 0x5E, 0xCB), RGB(0x0A, 0x52, 0xBC)},
  {TThemeColor::ConnectionCategorySelection, RGB(23, 59, 82), LightSelection},
  {TThemeColor::SQLPreviewPanel, clDarkSQLPreviewPanel, clLightSQLPreviewPanel},
  {TThemeColor::WarningBar, clDarkWarningBar, clLightWarningBar},
  {TThemeColor::RoundedPanelBorder, clDarkBorder, clSystemColor | SystemActiveBorder},
  {TThemeColor::AgreementPanel, clDarkPanel, clWindow},
  {TThemeColor::TourButton, RGB(0x30, 0x30, 0x30), clWindow},
  {TThemeColor::TourButtonPressed, RGB(0x40, 0x40, 0x40), RGB(0xEE, 0xEE, 0xEE)},
  {TThemeColor::ConnectionHintText, RGB(176, 176, 176), clGrayText},
  {TThemeColor::CardBorder, RGB(0x78, 0x78, 0x78), RGB(0xA0, 0xA0, 0xA0)},
  {TThemeColor::CardExtraBorder, clDarkPanel, RGB(0xE6, 0xE6, 0xE6)},
  {TThemeColor::TextSeparatorLine, clDarkPressed, RGB(0xE7, 0xE7, 0xE7)},
  {TThemeColor::ColorPickerFace, clDarkForm, clWhite},
  {TThemeColor::ColorPickerBorder, clDarkBorder, clGray},
  {TThemeColor::ColorButtonDisabled, clGray, RGB(0xE6, 0xE6, 0xE6)},
  {TThemeColor::ColorButtonDisabledText, RGB(0xA0, 0xA0, 0xA4), clWhite},
  {TThemeColor::SearchNotFoundText, TColor(0x6363EE), TColor(0x241CED)},
  {TThemeColor::CloudLinkText, RGB(0x7F, 0xCB, 0xEE), RGB(0x0B, 0x5E, 0x86)},
  {TThemeColor::CloudUsageTrack, RGB(86, 86, 86), RGB(228, 228, 228)},
  {TThemeColor::CloudUsageBar, RGB(58, 173, 218), RGB(0x1C, 0x7F, 0xA8)},
  {TThemeColor::CloudUsageAlmostFullBar, RGB(247, 162, 51), RGB(0xB8, 0x6A, 0x00)},
  {TThemeColor::CloudUsageFullBar, RGB(249, 90, 73), RGB(0xC4, 0x1E, 0x1E)},
  // The sign-in frame's red #EE6363 (238, 99, 99), in the same hue and saturation lightened
  // or darkened to read 4.5:1 on every face an error shows on: the manager's page and the private
  // cloud dialog's form in the dark theme, the window and the form in the light one.
  {TThemeColor::CloudErrorText, RGB(0xF3, 0x93, 0x93), RGB(0xD4, 0x17, 0x17)},
  {TThemeColor::CloudSecondaryText, RGB(176, 176, 176), RGB(0x5E, 0x5E, 0x5E)},
  {TThemeColor::CloudLearnMoreButton, RGB(69, 173, 168), RGB(69, 173, 168)},
  {TThemeColor::CloudLearnMorePressed, RGB(49, 153, 148), RGB(49, 153, 148)},
  {TThemeColor::CloudLearnMoreText, clWhite, clWhite},
  {TThemeColor::CloudManagerDivider, RGB(80, 80, 80), clBtnShadow},
  {TThemeColor::CloudManagerPage, RGB(48, 48, 48), clWindow},
  // The light theme's teal and blue are darker than the dark theme's, to be read on white.
  {TThemeColor::CloudOnPremLinkText, RGB(69, 173, 168), RGB(0x1A, 0x6B, 0x67)},
  {TThemeColor::CloudManageAccountText, RGB(58, 173, 218), RGB(0x0B, 0x5E, 0x86)},
  {TThemeColor::CloudDialogButtonBar, RGB(64, 64, 64), clBtnFace},
  {TThemeColor::CloudLogSeparator, RGB(80, 80, 80), RGB(216, 216, 216)},
  {TThemeColor::CloudMemberSeparator, RGB(80, 80, 80), RGB(236, 236, 236)},
  {TThemeColor::CloudServerNameText, clDarkText, RGB(0x42, 0x4E, 0x54)},
  // The light theme's grey text reads 4:1 on the page; this grey of the usage frame reads 6.5:1.
  {TThemeColor::CloudBackLinkText, clDarkText, RGB(0x5E, 0x5E, 0x5E)},
  {TThemeColor::CloudMembersMemoBorder, RGB(112, 112, 112), clSystemColor | SystemActiveBorder},
  {TThemeColor::CloudLogTitleText, RGB(176, 176, 176), RGB(85, 85, 85)},
  // A dimmed grey caption: 170 on white and 120 on the dark list read under 3.5:1, so the greys
  // nearest them that read 4.5:1.
  {TThemeColor::CloudActivityListTitleText, RGB(142, 142, 142), RGB(118, 118, 118)},
  {TThemeColor::AgreementButtonWaiting, TColor(0xB7A066), TColor(0xEADD8A)},
  {TThemeColor::AgreementTermsBorder, clDarkBorder, clSystemColor | SystemActiveBorder},
  {TThemeColor::AgreementCancelPressed, TColor(0x202020), TColor(0xEEEEEE)},
  {TThemeColor::CollectionUnusedMetric, RGB(36, 70, 96), RGB(190, 226, 246)},
  {TThemeColor::CollectionUnusedMetricText, clDarkText, RGB(40, 90, 130)},
  {TThemeColor::CollectionSortChip, clDarkPanel, RGB(245, 250, 255)},
  {TThemeColor::CollectionSortChipSelected, RGB(25, 68, 96), RGB(214, 237, 255)},
  {TThemeColor::CollectionSortPlaceholder, RGB(128, 128, 128), clBtnShadow},
  {TThemeColor::CollectionFieldChip, RGB(29, 67, 100), RGB(206, 232, 247)},
  {TThemeColor::CollectionFieldChipText, clDarkText, clBlack},
  {TThemeColor::PopoverBack, TColor(0x303030), clWindow},
  {TThemeColor::PopoverBorder, TColor(0x505050), TColor(0xC8C8C8)},
  {TThemeColor::RefButtonFace, TColor(0x282828), clWindow},
  {TThemeColor::RefButtonBorder, TColor(0x78501E), TColor(0xFFD296)},
  {TThemeColor::ExEditorErrorText, RGB(0xFF, 0x80, 0x80), RGB(0xC0, 0x00, 0x00)},
  // Light: the light selection a fifth darker, so that the title reads on the panel.
  {TThemeColor::ControlTitleText, RGB(58, 173, 218), RGB(0x1A, 0x5D, 0xAE)},
  {TThemeColor::ChartThemeChoiceSelection, clDarkHover, RGB(0x99, 0xD8, 0xEA)},
  {TThemeColor::MemoPanelBorder, RGB(0x70, 0x70, 0x70), clSystemColor | SystemAppWorkspace},
  {TThemeColor::PanelSeparator, clDarkPressed, clSystemColor | SystemAppWorkspace},
  {TThemeColor::ConnectionPickerSeparator, RGB(0x55, 0x55, 0x55), RGB(0xEB, 0xEB, 0xEB)},
  // Light: the button face darkened by 25 luminance steps.
  {TThemeColor::PopupEditSeparator, RGB(0x50, 0x50, 0x50), RGB(0xD4, 0xD4, 0xD4)},
  {TThemeColor::FindHighlight, clDarkFindHighlight, RGB(0xFF, 0xFF, 0x00)},
  {TThemeColor::GridUnfocusedMarker, RGB(0x40, 0x40, 0x40), RGB(0xDD, 0xDD, 0xDD)},
  {TThemeColor::ShortCutVeil, TColor(0x151515), TColor(0x202020)},
  {TThemeColor::ShortCutCard, TColor(0x282828), clWhite},
  {TThemeColor::ShortCutTitleText, TColor(0xB0B0B0), TColor(0x404040)},
  {TThemeColor::ShortCutSectionTitleText, TColor(0xDAAD3A), clHighlight},
  {TThemeColor::ShortCutLine, TColor(0x505050), TColor(0xEBEBEB)},
  {TThemeColor::SplashForm, TColor(0x505050), TColor(0xCCCCCC)},
  // Light: the menu bar's colour darkened by 30 luminance steps.
  {TThemeColor::SearchBarSeparator, clDarkPressed, RGB(0xCF, 0xCF, 0xCF)},
  {TThemeColor::ChatBack, clDarkWindow, clWindow},
  {TThemeColor::ChatSeparator, clDarkForm, clBtnFace},
  {TThemeColor::ChatInputBorder, clDarkForm, RGB(0xDA, 0xDA, 0xDA)},
  {TThemeColor::ChatRequestBack, RGB(76, 91, 114), RGB(225, 235, 250)},
  {TThemeColor::ChatRequestText, clDarkText, clWindowText},
  {TThemeColor::ChatRequestCodeBack, RGB(96, 113, 139), RGB(206, 217, 238)},
  {TThemeColor::ChatRequestGreyBack, RGB(113, 113, 113), RGB(176, 176, 176)},
  {TThemeColor::ChatRequestGreyText, RGB(0xFF, 0xFF, 0xFF), RGB(0x20, 0x20, 0x20)},
  {TThemeColor::ChatRequestGreyCodeBack, RGB(140, 140, 140), RGB(200, 200, 200)},
  {TThemeColor::ChatResponseBack, RGB(40, 40, 40), clWindow},
  {TThemeColor::ChatResponseText, clDarkText, clWindowText},
  {TThemeColor::ChatResponseCodeBack, RGB(62, 62, 62), RGB(247, 247, 247)},
  {TThemeColor::ChatResponseCodeText, RGB(217, 91, 85), RGB(193, 31, 24)},
  {TThemeColor::ChatErrorText, RGB(255, 100, 110), RGB(204, 0, 41)},
  {TThemeColor::ChatSystemBack, RGB(69, 69, 69), RGB(229, 229, 229)},
  {TThemeColor::ChatSystemText, RGB(190, 190, 190), RGB(90, 90, 90)},
  {TThemeColor::ChatRequestBlockBack, RGB(47, 56, 71), RGB(243, 248, 255)},
  {TThemeColor::ChatRequestBlockHeader, RGB(62, 72, 90), RGB(214, 224, 242)},
  {TThemeColor::ChatResponseBlockBack, RGB(62, 62, 62), RGB(247, 247, 247)},
  {TThemeColor::ChatResponseBlockHeader, RGB(85, 85, 85), RGB(238, 238, 238)},
  {TThemeColor::ChatBlockLanguage, RGB(208, 208, 208), RGB(110, 110, 110)},
  {TThemeColor::ChatFindHighlight, RGB(153, 153, 0), RGB(255, 255, 0)},
  {TThemeColor::ChatModelText, RGB(170, 170, 170), RGB(94, 94, 94)},
  {TThemeColor::ChatFindNotFound, RGB(0xC0, 0x50, 0x50), RGB(0xEE, 0xAC, 0xAC)},
  {TThemeColor::ChatAttachBack, RGB(0x20, 0x3D, 0x53), RGB(0xE5, 0xF4, 0xFF)},
  {TThemeColor::ChatAttachBorder, RGB(0x00, 0x92, 0xFF), RGB(0x00, 0x92, 0xFF)},
  {TThemeColor::ChatAttachSuggestBorder, RGB(124, 124, 124), RGB(162, 162, 162)},
  {TThemeColor::ChatOptionBorder, RGB(0x4B, 0x4B, 0x4B), RGB(0xDE, 0xDE, 0xDE)},
  {TThemeColor::ChatSampleBorder, RGB(0x15, 0x86, 0xDA), RGB(0x15, 0x86, 0xDA)},
  {TThemeColor::ChatListSecondaryText, RGB(0xA0, 0xA0, 0xA0), RGB(0x6E, 0x6E, 0x6E)},
  {TThemeColor::ChatSearchHitText, RGB(0xF0, 0xF0, 0xF0), RGB(0x80, 0x80, 0x80)},
  {TThemeColor::ChatOwnerText, RGB(0xB0, 0xB0, 0xB0), RGB(0x5E, 0x5E, 0x5E)},
  {TThemeColor::PictureBackdrop, 0x282828, 0x282828},
  {TThemeColor::PictureButtons, 0x383838, 0x383838},
  {TThemeColor::PictureSizeText, RGB(0, 0xFF, 0xFF), RGB(0, 0xFF, 0xFF)},
  {TThemeColor::AIQueryPanel, 0x303030, 0xF9F9F9},
  {TThemeColor::AIQueryFrame, 0x707070, 0xB4B4B4},
  {TThemeColor::AIQueryLine, 0x505050, 0xA0A0A0},
  {TThemeColor::AIQueryChipBack, 0x282828, 0xFFFFFF},
  {TThemeColor::AIQueryChipBorder, 0x707070, 0xB4B4B4},
  {TThemeColor::AIQueryChipBackChecked, RGB(32, 61, 83), RGB(229, 244, 255)},
  {TThemeColor::AIQueryChipBorderChecked, RGB(0, 146, 255), RGB(0, 146, 255)},
  {TThemeColor::AIQueryChipText, 0xF0F0F0, 0x000000},
  {TThemeColor::AIQueryChipTextUnchecked, 0xA0A0A0, 0x6D6D6D},
  {TThemeColor::AIQueryTagBack, 0x725F50, 0xE8DBD0},
  {TThemeColor::AIQueryLoadingText, RGB(126, 194, 255), RGB(28, 121, 249)},
  {TThemeColor::AIQueryResultCaption, 0x8EAB03, RGB(0, 120, 96)},
  {TThemeColor::AskAIVersionText, clDarkText, clWindowText},
  {TThemeColor::AskAIVersionArrow, 0xF0F0F0, 0x686868},
  {TThemeColor::AskAIVersionArrowDisabled, 0x606060, 0xB8B8B8},
  {TThemeColor::AskAIVersionArrowHover, 0x686868, 0xD4D4D4},
  {TThemeColor::FilterTextEditor, 0x303030, 0xF9F9F9},
};

// Compares each row's Role with its index, at compile time. Form has to be 0, Window 1, Panel 2
// and so on; two swapped rows, a row entered twice or one left out in the middle puts the next
// rows off by a place and answers false.
constexpr bool RowsFollowTheEnumeration()
{
  for (size_t i = 0; i < std::size(ThemeColors); ++i)
    if (size_t(ThemeColors[i].Role) != i)
      return false;
  return true;
}
// ThemeColor indexes the table without a search, so a row out of place would quietly give a role
// the colours of its neighbour. This turns such a slip into a build error: insert a new enumerator
// and its row at the same position.
static_assert(RowsFollowTheEnumeration(), "one row per theme colour, in the order of TThemeColor");

// Fusion's standard palette, with a selection that white text stands out from by 4.5:1 (a
// grid's current cell, a list's selected row) and disabled texts that stand out from the window
// and the menus by 3:1.
QPalette LightPalette()
{
  // The factory hands over ownership of the style, and the smart pointer deletes it on return. The
  // palette taken from it is a value of its own and outlives the style.
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  QPalette palette = fusion->standardPalette();
  // The disabled group is left out here, so a disabled widget keeps Fusion's own selection and
  // placeholder colours.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    // White on this blue reads about 4.9:1. A lighter blue put here has to be checked against the
    // 4.5:1 named above.
    palette.setColor(group, QPalette::Highlight, ColorRefToQColor(LightSelection));
    palette.setColor(group, QPalette::PlaceholderText, ColorRefToQColor(LightPlaceholderText));
  }
  // The three roles cover the captions that different widgets draw with: Text for edits and lists,
  // WindowText for labels, ButtonText for buttons. Setting just one of them would leave the other
  // disabled texts in Fusion's fainter or different grey.
  for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, ColorRefToQColor(LightDisabledText));
  return palette;
}

// Built from DarkEntries alone, without asking a style. A role that has no row there keeps
// whatever a default-constructed QPalette holds for it, so a role that must be dark needs a row.
QPalette DarkPalette()
{
  QPalette palette;
  for (const TPaletteEntry& entry : DarkEntries) {
    palette.setColor(QPalette::Active, entry.Role, ColorRefToQColor(entry.Active));
    // The inactive group is written explicitly because setColor with a group touches that group
    // only.
    palette.setColor(QPalette::Inactive, entry.Role, ColorRefToQColor(entry.Active));
    // Besides the texts, Light, Midlight and Highlight have a disabled value of their own,
    // clDarkPressed, so the selection in a disabled list is toned down together with its text.
    palette.setColor(QPalette::Disabled, entry.Role, ColorRefToQColor(entry.Disabled));
  }
  return palette;
}

} // namespace

// Any value other than themeDark gets the light palette. The palette is built anew on each call,
// and the light one creates a style to do so; a caller that needs it often does better to keep the
// result.
QPalette ThemePalette(TDeverirTheme theme) { return theme == themeDark ? DarkPalette() : LightPalette(); }

// The colour of a role in the theme passed in, which need not be the one the application currently
// shows. The value comes back as it stands in the table, so in the light theme it can be a system
// colour code.
TColor ThemeColor(TThemeColor role, TDeverirTheme theme)
{
  // The cast role is the row number, with no range check: the role has to be a real enumerator
  // with a row in the table. An integer cast to TThemeColor, as the stored bindings are, has to
  // keep to the same range.
  const TThemeColorValues& values = ThemeColors[size_t(role)];
  return theme == themeDark ? values.Dark : values.Light;
}

// Unlike ThemeColor this takes no theme and goes by the current one. The two colours live in
// DeverirOptions, so they can differ at run time and have no place in the constant table; asking
// again picks up a changed option.
TColor ThemeGridEditColor() { return IsDarkTheme() ? DeverirOptions.GridEditColorDark : DeverirOptions.GridEditColor; }

namespace {

// The widget's bindings: pairs of a palette role and a theme colour, flattened.
constexpr const char* BoundThemeColorsProperty = "deverirBoundThemeColors";

} // namespace

// Ties a palette role of the widget to a theme colour and shows it at once. A palette role has at
// most one binding, so binding it again replaces the theme colour. The widget must not be null.
void BindThemeColor(QWidget* widget, QPalette::ColorRole paletteRole, TThemeColor role)
{
  // A widget without bindings has no such property; the invalid QVariant then converts to an empty
  // list, the search below ends at once and the first pair is appended.
  QList<int> bindings = widget->property(BoundThemeColorsProperty).value<QList<int>>();
  qsizetype at = 0;
  // Steps by two, so that only palette roles are compared and never the theme colours between
  // them. With WindowText (0) bound to Text (3) and Window (10) to Panel (2) the list is 0, 3, 10,
  // 2. Binding Window to Form (0) stops at index 2 and leaves 0, 3, 10, 0. A search by single
  // steps for Midlight (3) would stop at index 1 and take a theme colour for a role.
  while (at < bindings.size() && bindings.at(at) != int(paletteRole))
    at += 2;
  if (at < bindings.size())
    bindings[at + 1] = int(role);
  else
    bindings << int(paletteRole) << int(role);
  // The list read above is a copy, so the change counts only once it is written back. This has to
  // come before ApplyBoundThemeColors, which reads the property afresh.
  widget->setProperty(BoundThemeColorsProperty, QVariant::fromValue(bindings));
  // A child widget normally leaves its background to its parent; without the fill the new Window
  // colour would sit in the palette and not be seen.
  if (paletteRole == QPalette::Window)
    widget->setAutoFillBackground(true);
  // A widget under a list's base background would otherwise draw its text with the Text role and
  // never show the colour bound here.
  if (paletteRole == QPalette::WindowText)
    widget->setForegroundRole(QPalette::WindowText);
  // All bindings are applied again, not just the new one, which also refreshes any bound role that
  // was overwritten in the meantime, for example by SetPanelColor.
  ApplyBoundThemeColors(widget, AppTheme());
}

// Writes the theme's colours into the roles bound on the widget and leaves its other roles as they
// are. It changes this widget's bindings only: children with bindings of their own need a call
// each. Calling it twice with the same theme gives the same palette.
void ApplyBoundThemeColors(QWidget* widget, TDeverirTheme theme)
{
  const QList<int> bindings = widget->property(BoundThemeColorsProperty).value<QList<int>>();
  // Without bindings the palette is not set at all. Setting even an unchanged copy could mark
  // roles as the widget's own and stop them from following its parent or the application.
  if (bindings.isEmpty())
    return;
  QPalette palette = widget->palette();
  // The condition asks for a whole pair, so a list of odd length would lose its last number
  // instead of being read past its end. setColor without a group writes the active, inactive and
  // disabled groups alike: a bound text does not dim by itself when the widget is disabled, and
  // needs a binding to a disabled colour for that.
  for (qsizetype at = 0; at + 1 < bindings.size(); at += 2)
    palette.setColor(QPalette::ColorRole(bindings.at(at)), ThemeQColor(TThemeColor(bindings.at(at + 1)), theme));
  // Set once after the loop, so the widget gets one palette change however many roles are bound.
  widget->setPalette(palette);
}

// The colour made lighter by a positive luminance and darker by a negative one, with its hue and
// saturation kept. The scale has 240 steps from black to white: -60 takes a lightness of 0.5 to
// 0.25, and 0 leaves the lightness as it is.
TColor GetShadowColor(TColor color, int luminance)
{
  // A double, so that the division below keeps its fraction; between integers, -60 / 240 would be
  // 0 and small shifts would do nothing.
  constexpr double Steps = 240;
  double hue = 0;
  double saturation = 0;
  double lightness = 0;
  // ColorToRGB comes first because a system colour code carries an index in its low byte, not a
  // red channel, and its hue and lightness would mean nothing.
  RgbToHsl(ColorToRGB(color), hue, saturation, lightness);
  // The clamp keeps the lightness in range: 0.9 shifted by 60 steps would be 1.15 and becomes 1.0,
  // which is white. A colour pushed to either end has lost its hue, so shifting the result back
  // does not restore it.
  return HslToRgb(hue, saturation, std::clamp(lightness + luminance / Steps, 0.0, 1.0));
}

TThemeNotifier& TThemeNotifier::Instance()
{
  // Created on the first call, not at program start, and the same object from then on. Callers get
  // a reference and must not delete it.
  static TThemeNotifier notifier;
  return notifier;
}

// Gives the panel a fixed background in all colour groups. The colour is not tied to a theme: it
// stays through a theme change unless the caller sets it again, and if Window is also bound on the
// panel, the next ApplyBoundThemeColors replaces it.
void SetPanelColor(QWidget* panel, TColor color)
{
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, ColorRefToQColor(color));
  panel->setPalette(palette);
  panel->setAutoFillBackground(true);
}

// Changes the WindowText role alone, in all colour groups, so the text keeps this colour when
// disabled too. The foreground role is left as it is, whereas BindThemeColor sets it; the colour
// shows on widgets that draw their text with WindowText, as labels normally do.
void SetTextColor(QWidget* label, TColor color)
{
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ColorRefToQColor(color));
  label->setPalette(palette);
}

// Scales a size given for 96 DPI to the widget's logical DPI. Without a widget the value comes
// back unchanged.
int ScaleValue(const QWidget* widget, int value)
{
  const int dpi = widget ? widget->logicalDpiX() : 96;
  // Multiplies before dividing, as integer division drops the fraction: 5 at 144 DPI is 720 / 96 =
  // 7, while 144 / 96 taken first would be 1 and give 5. The result is cut towards zero, so 7.5
  // becomes 7 and a value of 1 stays 1 until 192 DPI.
  return value * dpi / 96;
}

// The pixel density to choose or render images for, taken from the device pixel ratio and not from
// the logical DPI that ScaleValue uses. The two can differ on the same screen, so neither stands
// in for the other.
int ImagePixelsPerInch(const QWidget* widget)
{
  const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
  // Rounded, since the ratio can be fractional: 1.25 gives 120 and 1.5 gives 144, and a ratio
  // stored slightly below its true value does not lose a whole unit. Without a widget the answer
  // is 96.
  return qRound(96 * ratio);
}

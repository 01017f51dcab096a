// The rules of the data editor's side pane that need no widget: which kind each tab stands for,
// the pane's height against its parent, the expand/collapse toggle, the kind of picture a cell's
// first bytes name, the picture's scaled-to-fit geometry, the image size label and the check of a
// file loaded into a cell.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>

// The side pane's kinds, one per tab; the separators hold places of their own.
enum TAssistantEditorType : uint8_t {
  aetColumnStat = 0,
  aetSeparator1 = 1,
  aetText = 2,
  aetJson = 3,
  aetHex = 4,
  aetImage = 5,
  aetWeb = 6,
  aetSeparator2 = 7,
  aetHistory = 8,
  aetNone = 255
};
inline constexpr int SideEditorTabCount = 9;

// The caption of a tab; "-" for the separators.
QString SideEditorTabText(int tab);
// Whether a tab stands for an editor (not a separator).
bool IsSideEditorKind(int tab);

// The pane's height kept within its parent: at least minSize, and leaving minSize plus the
// splitter's height above it.
inline constexpr int SidePaneMinSize = 60;
int ClampSidePaneHeight(int height, int parentHeight, int splitterHeight);

// The expand/collapse toggle. Above 0.4 of its parent the pane is expanded: a click remembers
// that ratio and collapses to the last collapsed ratio (rounded down); otherwise it remembers the
// ratio as collapsed and expands to the last expanded one (rounded up).
struct TSidePaneRatios {
  double Ratio = 0.4;
  double LastExpanded = 0.8;
  double LastCollapsed = 0.4;
};
inline constexpr double SidePaneExpandedAbove = 0.4;
// Answers the new height and updates the ratios.
int ToggleSidePaneHeight(TSidePaneRatios& ratios, int height, int parentHeight);
// Whether the toggle offers "Collapse" (the pane is expanded) rather than "Expand".
bool SidePaneOffersCollapse(int height, int parentHeight);

// The picture kind named by a cell's first two bytes: "BM" bitmap, "GI" GIF, FF D8 JPEG,
// 89 "P" PNG; empty for anything else.
QByteArray ImageFormatOfSignature(const QByteArray& bytes);

// The size label: "Size: 1234 Bytes".
QString ImageSizeText(int64_t bytes);

// Scale to Fit: the picture's place in an area of the given size (margins already taken off),
// centred, scaled by the smaller of the two ratios (a small picture grows).
QRect ScaleToFitRect(QSize picture, QSize area);
// Whether a picture fits the area at its own size (then it opens at actual size).
bool FitsAtActualSize(QSize picture, QSize area);

// The largest file Load takes into a cell, and the warning for a larger one.
inline constexpr int64_t SideEditorMaxLoadBytes = 256LL * 1024 * 1024;
QString FileTooLargeMessage(const QString& fileName, int64_t size);

// The text of a JSON value laid out with indentation; the text itself when it is no JSON.
QString JsonBeautify(const QString& text);

// The languages the text side editor colours its text in.
enum class TTextLexer { None, JSON, MongoDB, HTML, XML, CSS };
// The language a text reads as: JSON (an object or array), HTML (a page or its elements), XML
// (other markup), CSS (rules of a style sheet), else plain text. For a collection's value a text
// opening an object or array in its first 1,000 characters, or read as JSON, is a document.
TTextLexer DetectTextLexer(const QString& text, bool collection);

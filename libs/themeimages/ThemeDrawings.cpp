#include "ThemeDrawings.h"

#include "ChartTypeDrawings.h"
#include "CursorDrawings.h"

#include <QByteArray>
#include <QPainter>
#include <QSvgRenderer>

namespace ThemeImages {

namespace {

// The colours a drawing takes in one theme: its outline, its body, and the accent of its marks.
struct TDrawingColors {
  const char* Line;
  const char* Body;
  const char* Accent;
};

constexpr TDrawingColors LightColors{"#3d4a57", "#e6ecf3", "#2f80ed"};
constexpr TDrawingColors DarkColors{"#d5dde6", "#39414a", "#6aa8ff"};

// The program: a rounded tile in the accent colour holding three rising bars.
constexpr char LogoSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="2" y="2" width="28" height="28" rx="6" fill="{accent}"/>
<rect x="8" y="17" width="4" height="8" rx="1" fill="#ffffff"/>
<rect x="14" y="12" width="4" height="13" rx="1" fill="#ffffff"/>
<rect x="20" y="7" width="4" height="18" rx="1" fill="#ffffff"/>
</svg>)";

// A server: two stacked units, each with a slot and a lit lamp.
constexpr char ServerSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="4" y="4" width="24" height="11" rx="2" fill="{body}" stroke="{line}" stroke-width="2"/>
<rect x="4" y="17" width="24" height="11" rx="2" fill="{body}" stroke="{line}" stroke-width="2"/>
<line x1="8" y1="9.5" x2="17" y2="9.5" stroke="{line}" stroke-width="2"/>
<line x1="8" y1="22.5" x2="17" y2="22.5" stroke="{line}" stroke-width="2"/>
<circle cx="23" cy="9.5" r="2" fill="{accent}"/>
<circle cx="23" cy="22.5" r="2" fill="{accent}"/>
</svg>)";

// A database: a cylinder with two bands.
constexpr char DatabaseSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M5 7 V25 C5 29 27 29 27 25 V7" fill="{body}" stroke="{line}" stroke-width="2"/>
<ellipse cx="16" cy="7" rx="11" ry="4" fill="{accent}" stroke="{line}" stroke-width="2"/>
<path d="M5 13 C5 17 27 17 27 13" fill="none" stroke="{line}" stroke-width="2"/>
<path d="M5 19 C5 23 27 23 27 19" fill="none" stroke="{line}" stroke-width="2"/>
</svg>)";

// The shapes of the dashboard's shape menu are outlines in the line colour, which stands out
// from the menu of either theme; only small marks take the accent.

// A server of the shape menu: two stacked units, each with a slot and a lit lamp.
constexpr char ShapeServerSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="4" y="4" width="24" height="11" rx="2" fill="none" stroke="{line}" stroke-width="2"/>
<rect x="4" y="17" width="24" height="11" rx="2" fill="none" stroke="{line}" stroke-width="2"/>
<line x1="8" y1="9.5" x2="17" y2="9.5" stroke="{line}" stroke-width="2"/>
<line x1="8" y1="22.5" x2="17" y2="22.5" stroke="{line}" stroke-width="2"/>
<circle cx="23" cy="9.5" r="2" fill="{accent}"/>
<circle cx="23" cy="22.5" r="2" fill="{accent}"/>
</svg>)";

// A cloud: three rounded lobes on a flat base.
constexpr char CloudSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M9 25 C4.5 25 3 21.5 3 19.5 C3 16.5 5.5 14 8.5 14.2 C9.5 9.5 13 7 16.5 7 C21 7 24 10.5 24.3 14.3 C27.3 14.5 29 17 29 19.7 C29 22.5 27 25 24 25 Z" fill="none" stroke="{line}" stroke-width="2" stroke-linejoin="round"/>
</svg>)";

// A person: a head above the shoulders.
constexpr char UserSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<circle cx="16" cy="10" r="6" fill="none" stroke="{line}" stroke-width="2"/>
<path d="M5 28 C5 21 10 18 16 18 C22 18 27 21 27 28 Z" fill="none" stroke="{line}" stroke-width="2" stroke-linejoin="round"/>
</svg>)";

// A desktop computer: a screen on a stand.
constexpr char DesktopSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="3" y="5" width="26" height="17" rx="2" fill="none" stroke="{line}" stroke-width="2"/>
<line x1="16" y1="22" x2="16" y2="27" stroke="{line}" stroke-width="2"/>
<line x1="10" y1="27.5" x2="22" y2="27.5" stroke="{line}" stroke-width="2" stroke-linecap="round"/>
</svg>)";

// A laptop: an open screen above a wider keyboard.
constexpr char LaptopSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="6" y="7" width="20" height="14" rx="1.5" fill="none" stroke="{line}" stroke-width="2"/>
<path d="M2 24 H30 L28 27 H4 Z" fill="{line}" stroke="{line}" stroke-width="1.5" stroke-linejoin="round"/>
</svg>)";

// A mobile phone: an upright body with its screen and a button.
constexpr char MobileSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="9" y="3" width="14" height="26" rx="2.5" fill="none" stroke="{line}" stroke-width="2"/>
<line x1="9" y1="23" x2="23" y2="23" stroke="{line}" stroke-width="1.5"/>
<circle cx="16" cy="26" r="1.2" fill="{line}"/>
</svg>)";

// The three steps of the pipeline designer's guide: a stage node of the diagram is a rounded box
// on a line that joins the nodes.

// Pick the source: the source node holding a collection, the pointer clicking it.
constexpr char GuideSourceSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">
<line x1="40" y1="32" x2="62" y2="32" stroke="{line}" stroke-width="2" stroke-dasharray="3 3"/>
<rect x="4" y="14" width="36" height="36" rx="5" fill="{body}" stroke="{line}" stroke-width="2"/>
<path d="M13 25 V39 C13 42 31 42 31 39 V25" fill="{body}" stroke="{line}" stroke-width="2"/>
<ellipse cx="22" cy="25" rx="9" ry="3.5" fill="{accent}" stroke="{line}" stroke-width="2"/>
<path d="M36 36 L36 56 L41 51 L45 59 L48.5 57.5 L44.5 49.5 L51 49.5 Z" fill="#ffffff" stroke="#202020" stroke-width="1.5" stroke-linejoin="round"/>
</svg>)";

// Add a stage: two nodes on their line with the green plus between them.
constexpr char GuideAddStageSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">
<line x1="20" y1="32" x2="44" y2="32" stroke="{line}" stroke-width="2"/>
<rect x="2" y="20" width="18" height="24" rx="4" fill="{body}" stroke="{line}" stroke-width="2"/>
<rect x="44" y="20" width="18" height="24" rx="4" fill="{body}" stroke="{line}" stroke-width="2"/>
<circle cx="32" cy="32" r="9" fill="#27ae60"/>
<line x1="32" y1="26.5" x2="32" y2="37.5" stroke="#ffffff" stroke-width="3" stroke-linecap="round"/>
<line x1="26.5" y1="32" x2="37.5" y2="32" stroke="#ffffff" stroke-width="3" stroke-linecap="round"/>
</svg>)";

// Preview the output: the output node with its preview button, the documents below it.
constexpr char GuidePreviewSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">
<line x1="2" y1="22" x2="18" y2="22" stroke="{line}" stroke-width="2" stroke-dasharray="3 3"/>
<rect x="18" y="6" width="40" height="32" rx="5" fill="{body}" stroke="{line}" stroke-width="2"/>
<circle cx="38" cy="22" r="9" fill="{accent}"/>
<path d="M35 17 L44 22 L35 27 Z" fill="#ffffff"/>
<rect x="18" y="44" width="40" height="5" rx="1.5" fill="none" stroke="{line}" stroke-width="2"/>
<rect x="18" y="53" width="40" height="5" rx="1.5" fill="none" stroke="{line}" stroke-width="2"/>
</svg>)";

// The three steps of the workspace's getting-started panel, the arrow between them and the
// sample workspace below them.

// Create a data source: a database with the green plus of a new one.
constexpr char GuideDataSourceSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">
<path d="M8 14 V46 C8 53 40 53 40 46 V14" fill="{body}" stroke="{line}" stroke-width="2"/>
<ellipse cx="24" cy="14" rx="16" ry="6" fill="{accent}" stroke="{line}" stroke-width="2"/>
<path d="M8 25 C8 32 40 32 40 25" fill="none" stroke="{line}" stroke-width="2"/>
<path d="M8 36 C8 43 40 43 40 36" fill="none" stroke="{line}" stroke-width="2"/>
<circle cx="48" cy="46" r="11" fill="#27ae60"/>
<line x1="48" y1="39.5" x2="48" y2="52.5" stroke="#ffffff" stroke-width="3" stroke-linecap="round"/>
<line x1="41.5" y1="46" x2="54.5" y2="46" stroke="#ffffff" stroke-width="3" stroke-linecap="round"/>
</svg>)";

// Design a chart: a chart's frame holding rising bars.
constexpr char GuideChartSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">
<rect x="4" y="6" width="56" height="52" rx="5" fill="{body}" stroke="{line}" stroke-width="2"/>
<line x1="12" y1="48" x2="52" y2="48" stroke="{line}" stroke-width="2"/>
<rect x="15" y="32" width="7" height="16" fill="{accent}"/>
<rect x="28" y="22" width="7" height="26" fill="{accent}"/>
<rect x="41" y="14" width="7" height="34" fill="{accent}"/>
</svg>)";

// Present the dashboard: a screen of tiles with the play mark of a presentation.
constexpr char GuideDashboardSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">
<rect x="3" y="6" width="58" height="40" rx="4" fill="{body}" stroke="{line}" stroke-width="2"/>
<rect x="9" y="12" width="20" height="12" rx="1.5" fill="none" stroke="{line}" stroke-width="2"/>
<rect x="9" y="28" width="20" height="12" rx="1.5" fill="none" stroke="{line}" stroke-width="2"/>
<circle cx="45" cy="26" r="11" fill="{accent}"/>
<path d="M41 20 L51 26 L41 32 Z" fill="#ffffff"/>
<line x1="32" y1="46" x2="32" y2="54" stroke="{line}" stroke-width="2"/>
<line x1="22" y1="56" x2="42" y2="56" stroke="{line}" stroke-width="2" stroke-linecap="round"/>
</svg>)";

// From one step to the next.
constexpr char GuideArrowSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<line x1="4" y1="16" x2="24" y2="16" stroke="{line}" stroke-width="2.5" stroke-linecap="round"/>
<path d="M18 9 L26 16 L18 23" fill="none" stroke="{line}" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)";

// The sample workspace: a window listing charts beside a dashboard of a bar chart and a pie.
constexpr char GuideSampleSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">
<rect x="2" y="8" width="60" height="48" rx="4" fill="{body}" stroke="{line}" stroke-width="2"/>
<line x1="2" y1="17" x2="62" y2="17" stroke="{line}" stroke-width="2"/>
<line x1="20" y1="17" x2="20" y2="56" stroke="{line}" stroke-width="2"/>
<rect x="6" y="22" width="10" height="3" rx="1" fill="{line}"/>
<rect x="6" y="29" width="10" height="3" rx="1" fill="{accent}"/>
<rect x="6" y="36" width="10" height="3" rx="1" fill="{line}"/>
<rect x="25" y="36" width="5" height="14" fill="{accent}"/>
<rect x="33" y="28" width="5" height="22" fill="{accent}"/>
<path d="M51 26 L51 36 L60 36 A9 9 0 1 1 51 26 Z" fill="{accent}"/>
<path d="M53 24 A9 9 0 0 1 62 33 L53 33 Z" fill="none" stroke="{line}" stroke-width="1.5"/>
</svg>)";

// The theme previews of the options dialog: a small window with a title bar, a side tree and a
// grid of rows, in the colours of the theme it stands for (DrawnDark).
constexpr char ThemePreviewSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 136 102">
<rect x="1" y="1" width="134" height="100" rx="4" fill="{body}" stroke="{line}" stroke-opacity="0.5" stroke-width="2"/>
<rect x="2" y="2" width="132" height="14" rx="3" fill="{line}" fill-opacity="0.18"/>
<circle cx="10" cy="9" r="3" fill="{accent}"/>
<rect x="2" y="16" width="36" height="84" fill="{line}" fill-opacity="0.08"/>
<rect x="8" y="24" width="24" height="4" rx="1" fill="{line}" fill-opacity="0.5"/>
<rect x="8" y="34" width="20" height="4" rx="1" fill="{line}" fill-opacity="0.5"/>
<rect x="8" y="44" width="24" height="4" rx="1" fill="{accent}"/>
<rect x="46" y="24" width="80" height="8" rx="1" fill="{line}" fill-opacity="0.18"/>
<rect x="46" y="38" width="80" height="4" rx="1" fill="{line}" fill-opacity="0.12"/>
<rect x="46" y="48" width="80" height="4" rx="1" fill="{line}" fill-opacity="0.12"/>
<rect x="46" y="58" width="80" height="4" rx="1" fill="{line}" fill-opacity="0.12"/>
<rect x="46" y="68" width="80" height="4" rx="1" fill="{line}" fill-opacity="0.12"/>
</svg>)";

// The join kinds: a left and a right circle, the rows a kind keeps filled in the accent colour
// (the overlap for inner, a whole circle for left or right, both for full outer), the outlines
// drawn over the fill. The circles of radius 8 around (11, 16) and (21, 16) cross at x 16,
// 6.245 above and below the middle.
constexpr char JoinInnerSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M16 9.755 A8 8 0 0 1 16 22.245 A8 8 0 0 1 16 9.755 Z" fill="{accent}"/>
<circle cx="11" cy="16" r="8" fill="none" stroke="{line}" stroke-width="1.5"/>
<circle cx="21" cy="16" r="8" fill="none" stroke="{line}" stroke-width="1.5"/>
</svg>)";
constexpr char JoinLeftSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<circle cx="11" cy="16" r="8" fill="{accent}"/>
<circle cx="11" cy="16" r="8" fill="none" stroke="{line}" stroke-width="1.5"/>
<circle cx="21" cy="16" r="8" fill="none" stroke="{line}" stroke-width="1.5"/>
</svg>)";
constexpr char JoinRightSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<circle cx="21" cy="16" r="8" fill="{accent}"/>
<circle cx="11" cy="16" r="8" fill="none" stroke="{line}" stroke-width="1.5"/>
<circle cx="21" cy="16" r="8" fill="none" stroke="{line}" stroke-width="1.5"/>
</svg>)";
constexpr char JoinFullSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<circle cx="11" cy="16" r="8" fill="{accent}"/>
<circle cx="21" cy="16" r="8" fill="{accent}"/>
<circle cx="11" cy="16" r="8" fill="none" stroke="{line}" stroke-width="1.5"/>
<circle cx="21" cy="16" r="8" fill="none" stroke="{line}" stroke-width="1.5"/>
</svg>)";

// A cloud account of the public service: a cloud of the body colour with the accent's lit band.
constexpr char CloudAccountSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M9 25 C4.5 25 3 21.5 3 19.5 C3 16.5 5.5 14 8.5 14.2 C9.5 9.5 13 7 16.5 7 C21 7 24 10.5 24.3 14.3 C27.3 14.5 29 17 29 19.7 C29 22.5 27 25 24 25 Z" fill="{body}" stroke="{line}" stroke-width="2" stroke-linejoin="round"/>
<path d="M10 20 H22" stroke="{accent}" stroke-width="2.5" stroke-linecap="round"/>
</svg>)";

// A private cloud account: a cloud above the server that holds it.
constexpr char PrivateCloudAccountSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M9 16 C5.5 16 4 13.5 4 12 C4 9.8 5.9 8 8.2 8.1 C9 4.8 11.6 3 14.3 3 C17.7 3 20 5.5 20.2 8.3 C22.5 8.4 24 10.2 24 12.1 C24 14.2 22.5 16 20.2 16 Z" fill="{body}" stroke="{line}" stroke-width="2" stroke-linejoin="round"/>
<rect x="6" y="19" width="24" height="10" rx="2" fill="{body}" stroke="{line}" stroke-width="2"/>
<line x1="10" y1="24" x2="19" y2="24" stroke="{line}" stroke-width="2"/>
<circle cx="25" cy="24" r="2" fill="{accent}"/>
</svg>)";

// The usage items of a cloud account: each kind of cloud object on a rounded tile of the body
// colour, its marks in the line and accent colours.

// A project: a folder with a small cloud on it.
constexpr char CloudProjectSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M3 8 C3 6.9 3.9 6 5 6 H12 L15 9 H27 C28.1 9 29 9.9 29 11 V25 C29 26.1 28.1 27 27 27 H5 C3.9 27 3 26.1 3 25 Z" fill="{body}" stroke="{line}" stroke-width="2" stroke-linejoin="round"/>
<path d="M12 22 C10 22 9.5 20.5 9.5 19.8 C9.5 18.5 10.6 17.6 11.8 17.7 C12.3 15.6 13.9 14.5 15.6 14.5 C17.7 14.5 19.1 16 19.3 17.8 C20.7 17.9 21.5 19 21.5 20.1 C21.5 21.2 20.6 22 19.3 22 Z" fill="{accent}"/>
</svg>)";

// A BI workspace: a board of tiles, one holding rising bars.
constexpr char CloudChartsWorkspaceSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="3" y="4" width="26" height="24" rx="3" fill="{body}" stroke="{line}" stroke-width="2"/>
<rect x="7" y="17" width="3.5" height="7" fill="{accent}"/>
<rect x="12.5" y="12" width="3.5" height="12" fill="{accent}"/>
<rect x="19" y="8" width="6" height="6" rx="1" fill="none" stroke="{line}" stroke-width="1.5"/>
<rect x="19" y="17" width="6" height="7" rx="1" fill="none" stroke="{line}" stroke-width="1.5"/>
</svg>)";

// A connection: two plugs meeting.
constexpr char CloudConnectionSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="3" y="11" width="11" height="10" rx="2" fill="{body}" stroke="{line}" stroke-width="2"/>
<rect x="18" y="11" width="11" height="10" rx="2" fill="{accent}" stroke="{line}" stroke-width="2"/>
<line x1="14" y1="14" x2="18" y2="14" stroke="{line}" stroke-width="2"/>
<line x1="14" y1="18" x2="18" y2="18" stroke="{line}" stroke-width="2"/>
</svg>)";

// A model workspace: two tables joined by a relation.
constexpr char CloudModelSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="2" y="4" width="13" height="14" rx="1.5" fill="{body}" stroke="{line}" stroke-width="2"/>
<rect x="2" y="4" width="13" height="4" fill="{accent}"/>
<rect x="17" y="14" width="13" height="14" rx="1.5" fill="{body}" stroke="{line}" stroke-width="2"/>
<rect x="17" y="14" width="13" height="4" fill="{accent}"/>
<path d="M15 12 H20 V14" fill="none" stroke="{line}" stroke-width="2"/>
</svg>)";

// A pipeline: three stages in a row, joined by their line.
constexpr char CloudPipelineSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<line x1="6" y1="16" x2="26" y2="16" stroke="{line}" stroke-width="2"/>
<circle cx="6" cy="16" r="4" fill="{body}" stroke="{line}" stroke-width="2"/>
<rect x="12" y="11" width="9" height="10" rx="2" fill="{accent}" stroke="{line}" stroke-width="2"/>
<circle cx="26" cy="16" r="4" fill="{body}" stroke="{line}" stroke-width="2"/>
</svg>)";

// A query: a sheet of text lines under a magnifying glass.
constexpr char CloudQuerySvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="4" y="3" width="19" height="24" rx="2" fill="{body}" stroke="{line}" stroke-width="2"/>
<line x1="8" y1="9" x2="19" y2="9" stroke="{line}" stroke-width="2"/>
<line x1="8" y1="14" x2="15" y2="14" stroke="{line}" stroke-width="2"/>
<circle cx="21" cy="20" r="5" fill="{body}" stroke="{accent}" stroke-width="2.5"/>
<line x1="24.5" y1="23.5" x2="29" y2="28" stroke="{accent}" stroke-width="3" stroke-linecap="round"/>
</svg>)";

// A snippet: a piece of code between angle brackets.
constexpr char CloudSnippetSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="3" y="5" width="26" height="22" rx="3" fill="{body}" stroke="{line}" stroke-width="2"/>
<path d="M12 11 L7 16 L12 21" fill="none" stroke="{accent}" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round"/>
<path d="M20 11 L25 16 L20 21" fill="none" stroke="{accent}" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round"/>
<line x1="17.5" y1="10" x2="14.5" y2="22" stroke="{line}" stroke-width="2" stroke-linecap="round"/>
</svg>)";

// A virtual group: a dashed box gathering two items.
constexpr char CloudVirtualGroupSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="3" y="4" width="26" height="24" rx="3" fill="{body}" stroke="{line}" stroke-width="2" stroke-dasharray="4 2"/>
<rect x="8" y="9" width="16" height="5" rx="1.5" fill="{accent}"/>
<rect x="8" y="18" width="16" height="5" rx="1.5" fill="{accent}"/>
</svg>)";

// A personal profile: a person on a card.
constexpr char PersonalProfileSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="3" y="5" width="26" height="22" rx="3" fill="{body}" stroke="{line}" stroke-width="2"/>
<circle cx="12" cy="13" r="3.5" fill="{accent}"/>
<path d="M6 23 C6 19 9 17.5 12 17.5 C15 17.5 18 19 18 23 Z" fill="{accent}"/>
<line x1="20" y1="12" x2="26" y2="12" stroke="{line}" stroke-width="2"/>
<line x1="20" y1="17" x2="26" y2="17" stroke="{line}" stroke-width="2"/>
</svg>)";

// An AI provider reached over the network: a speech bubble holding a four-pointed spark.
constexpr char AIHostedProviderSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<path d="M6 4 H26 C28 4 29.5 5.5 29.5 7.5 V20.5 C29.5 22.5 28 24 26 24 H14 L8 29 V24 H6 C4 24 2.5 22.5 2.5 20.5 V7.5 C2.5 5.5 4 4 6 4 Z" fill="{body}" stroke="{line}" stroke-width="2" stroke-linejoin="round"/>
<path d="M16 7.5 C16.8 11.5 18.5 13.2 22.5 14 C18.5 14.8 16.8 16.5 16 20.5 C15.2 16.5 13.5 14.8 9.5 14 C13.5 13.2 15.2 11.5 16 7.5 Z" fill="{accent}"/>
</svg>)";

// An AI provider running on the user's own computer: a screen on its stand, the spark on it.
constexpr char AILocalProviderSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="3" y="4" width="26" height="18" rx="2" fill="{body}" stroke="{line}" stroke-width="2"/>
<line x1="16" y1="22" x2="16" y2="27" stroke="{line}" stroke-width="2"/>
<line x1="10" y1="27.5" x2="22" y2="27.5" stroke="{line}" stroke-width="2" stroke-linecap="round"/>
<path d="M16 7 C16.6 10.2 17.8 11.4 21 12 C17.8 12.6 16.6 13.8 16 17 C15.4 13.8 14.2 12.6 11 12 C14.2 11.4 15.4 10.2 16 7 Z" fill="{accent}"/>
</svg>)";

// The cloud manager's on-prem server page: a server of the user's own under a cloud, sharing with
// a laptop and a phone.
constexpr char PrivateCloudWelcomeSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 160 160">
<path d="M52 58 C38 58 34 48 34 43 C34 35 41 29 49 30 C52 18 62 12 72 12 C85 12 94 21 95 32 C104 32 110 39 110 46 C110 53 104 58 96 58 Z" fill="{body}" stroke="{line}" stroke-width="3" stroke-linejoin="round"/>
<line x1="72" y1="58" x2="72" y2="72" stroke="{line}" stroke-width="3" stroke-dasharray="4 3"/>
<rect x="50" y="72" width="44" height="22" rx="3" fill="{body}" stroke="{line}" stroke-width="3"/>
<rect x="50" y="98" width="44" height="22" rx="3" fill="{body}" stroke="{line}" stroke-width="3"/>
<circle cx="60" cy="83" r="3" fill="{accent}"/>
<circle cx="60" cy="109" r="3" fill="{accent}"/>
<line x1="70" y1="83" x2="86" y2="83" stroke="{line}" stroke-width="3" stroke-linecap="round"/>
<line x1="70" y1="109" x2="86" y2="109" stroke="{line}" stroke-width="3" stroke-linecap="round"/>
<path d="M94 88 H118 V112" fill="none" stroke="{accent}" stroke-width="3" stroke-linejoin="round"/>
<path d="M50 110 H30 V126" fill="none" stroke="{accent}" stroke-width="3" stroke-linejoin="round"/>
<rect x="104" y="112" width="32" height="22" rx="2" fill="{body}" stroke="{line}" stroke-width="3"/>
<path d="M98 140 H142 L138 134 H102 Z" fill="{line}"/>
<rect x="20" y="126" width="20" height="30" rx="3" fill="{body}" stroke="{line}" stroke-width="3"/>
<line x1="27" y1="150" x2="33" y2="150" stroke="{accent}" stroke-width="3" stroke-linecap="round"/>
</svg>)";

// The about window's link pictures: a rounded tile in the accent colour with a white mark of
// what the page is.

// A social page: two people side by side.
constexpr char SocialLinkSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="1" y="1" width="30" height="30" rx="7" fill="{accent}"/>
<circle cx="12" cy="12" r="4" fill="#ffffff"/>
<circle cx="21" cy="13" r="3.2" fill="#ffffff"/>
<path d="M5 25 C5 19.5 8 17.5 12 17.5 C16 17.5 19 19.5 19 25 Z" fill="#ffffff"/>
<path d="M19.5 25 C19.5 21 18.8 19.6 17.8 18.6 C18.8 18.1 19.8 17.9 21 17.9 C24.5 17.9 27 19.8 27 25 Z" fill="#ffffff"/>
</svg>)";

// Short posts: a speech bubble holding two lines.
constexpr char MicroblogLinkSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="1" y="1" width="30" height="30" rx="7" fill="{accent}"/>
<path d="M7 8 H25 A2 2 0 0 1 27 10 V20 A2 2 0 0 1 25 22 H14 L9 26 V22 H7 A2 2 0 0 1 5 20 V10 A2 2 0 0 1 7 8 Z" fill="#ffffff"/>
<line x1="9" y1="13" x2="23" y2="13" stroke="{accent}" stroke-width="2" stroke-linecap="round"/>
<line x1="9" y1="17" x2="18" y2="17" stroke="{accent}" stroke-width="2" stroke-linecap="round"/>
</svg>)";

// A professional network: three joined nodes.
constexpr char NetworkLinkSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="1" y="1" width="30" height="30" rx="7" fill="{accent}"/>
<line x1="10" y1="11" x2="22" y2="11" stroke="#ffffff" stroke-width="2"/>
<line x1="10" y1="11" x2="16" y2="22" stroke="#ffffff" stroke-width="2"/>
<line x1="22" y1="11" x2="16" y2="22" stroke="#ffffff" stroke-width="2"/>
<circle cx="10" cy="11" r="3.5" fill="#ffffff"/>
<circle cx="22" cy="11" r="3.5" fill="#ffffff"/>
<circle cx="16" cy="22" r="3.5" fill="#ffffff"/>
</svg>)";

// Videos: a play mark on a screen.
constexpr char VideoLinkSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="1" y="1" width="30" height="30" rx="7" fill="{accent}"/>
<rect x="5" y="8" width="22" height="16" rx="4" fill="#ffffff"/>
<path d="M14 12 L20 16 L14 20 Z" fill="{accent}"/>
</svg>)";

// Films: a strip with its holes.
constexpr char FilmLinkSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="1" y="1" width="30" height="30" rx="7" fill="{accent}"/>
<rect x="8" y="5" width="16" height="22" rx="1.5" fill="#ffffff"/>
<rect x="12" y="8" width="8" height="7" fill="{accent}"/>
<rect x="12" y="17" width="8" height="7" fill="{accent}"/>
<rect x="9" y="7" width="1.6" height="2" fill="{accent}"/>
<rect x="9" y="12" width="1.6" height="2" fill="{accent}"/>
<rect x="9" y="17" width="1.6" height="2" fill="{accent}"/>
<rect x="9" y="22" width="1.6" height="2" fill="{accent}"/>
<rect x="21.4" y="7" width="1.6" height="2" fill="{accent}"/>
<rect x="21.4" y="12" width="1.6" height="2" fill="{accent}"/>
<rect x="21.4" y="17" width="1.6" height="2" fill="{accent}"/>
<rect x="21.4" y="22" width="1.6" height="2" fill="{accent}"/>
</svg>)";

// News: a megaphone.
constexpr char NewsLinkSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="1" y="1" width="30" height="30" rx="7" fill="{accent}"/>
<path d="M6 13 H11 L22 7 V25 L11 19 H6 Z" fill="#ffffff"/>
<path d="M11 19 L13 25 H16 L14.5 19.5 Z" fill="#ffffff"/>
<path d="M25 12 C27 14 27 18 25 20" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round"/>
</svg>)";

// Shows: a television with its aerial.
constexpr char TvLinkSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="1" y="1" width="30" height="30" rx="7" fill="{accent}"/>
<line x1="12" y1="5" x2="16" y2="10" stroke="#ffffff" stroke-width="2" stroke-linecap="round"/>
<line x1="20" y1="5" x2="16" y2="10" stroke="#ffffff" stroke-width="2" stroke-linecap="round"/>
<rect x="5" y="10" width="22" height="15" rx="3" fill="#ffffff"/>
<rect x="8" y="13" width="16" height="9" rx="1.5" fill="{accent}"/>
</svg>)";

// Photos: a camera.
constexpr char PhotosLinkSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="1" y="1" width="30" height="30" rx="7" fill="{accent}"/>
<path d="M6 11 H11 L13 8 H19 L21 11 H26 V24 H6 Z" fill="#ffffff" stroke="#ffffff" stroke-width="1" stroke-linejoin="round"/>
<circle cx="16" cy="17" r="4.5" fill="{accent}"/>
<circle cx="16" cy="17" r="2.2" fill="#ffffff"/>
</svg>)";

// A chat account: two bubbles talking.
constexpr char ChatLinkSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="1" y="1" width="30" height="30" rx="7" fill="{accent}"/>
<ellipse cx="13" cy="13" rx="8" ry="6.5" fill="#ffffff"/>
<path d="M8 17 L6.5 22 L12 18.5 Z" fill="#ffffff"/>
<ellipse cx="20" cy="19" rx="7" ry="5.5" fill="#ffffff" stroke="{accent}" stroke-width="1.5"/>
<path d="M24 22.5 L26 26 L21 24 Z" fill="#ffffff"/>
<circle cx="10.5" cy="12" r="1.2" fill="{accent}"/>
<circle cx="15.5" cy="12" r="1.2" fill="{accent}"/>
</svg>)";

// Live streams: a dot sending waves.
constexpr char StreamLinkSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="1" y="1" width="30" height="30" rx="7" fill="{accent}"/>
<circle cx="16" cy="16" r="3" fill="#ffffff"/>
<path d="M11 11 A7 7 0 0 0 11 21" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round"/>
<path d="M21 11 A7 7 0 0 1 21 21" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round"/>
<path d="M7.5 7.5 A12 12 0 0 0 7.5 24.5" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round"/>
<path d="M24.5 7.5 A12 12 0 0 1 24.5 24.5" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round"/>
</svg>)";

// A developers' community: code brackets.
constexpr char DevelopersLinkSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="1" y="1" width="30" height="30" rx="7" fill="{accent}"/>
<path d="M12 10 L6 16 L12 22" fill="none" stroke="#ffffff" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round"/>
<path d="M20 10 L26 16 L20 22" fill="none" stroke="#ffffff" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round"/>
<line x1="18" y1="8" x2="14" y2="24" stroke="#ffffff" stroke-width="2.5" stroke-linecap="round"/>
</svg>)";

// A stand-in for the code the chat picture's window shows: a square pattern with three corner
// marks, black on white in both themes. It encodes nothing.
constexpr char QRCodeSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 25 25">
<rect width="25" height="25" fill="#ffffff"/>
<g fill="#000000">
<path d="M2 2h7v1h-7zM10 2h2v1h-2zM13 2h1v1h-1zM16 2h7v1h-7z"/>
<path d="M2 3h1v1h-1zM8 3h1v1h-1zM10 3h2v1h-2zM13 3h2v1h-2zM16 3h1v1h-1zM22 3h1v1h-1z"/>
<path d="M2 4h1v1h-1zM4 4h3v1h-3zM8 4h1v1h-1zM10 4h3v1h-3zM14 4h1v1h-1zM16 4h1v1h-1zM18 4h3v1h-3zM22 4h1v1h-1z"/>
<path d="M2 5h1v1h-1zM4 5h3v1h-3zM8 5h1v1h-1zM10 5h1v1h-1zM14 5h1v1h-1zM16 5h1v1h-1zM18 5h3v1h-3zM22 5h1v1h-1z"/>
<path d="M2 6h1v1h-1zM4 6h3v1h-3zM8 6h1v1h-1zM11 6h1v1h-1zM13 6h2v1h-2zM16 6h1v1h-1zM18 6h3v1h-3zM22 6h1v1h-1z"/>
<path d="M2 7h1v1h-1zM8 7h1v1h-1zM10 7h2v1h-2zM13 7h1v1h-1zM16 7h1v1h-1zM22 7h1v1h-1z"/>
<path d="M2 8h7v1h-7zM11 8h1v1h-1zM13 8h2v1h-2zM16 8h7v1h-7z"/>
<path d="M10 9h1v1h-1zM12 9h2v1h-2z"/>
<path d="M3 10h1v1h-1zM6 10h1v1h-1zM11 10h1v1h-1zM13 10h2v1h-2zM16 10h1v1h-1zM18 10h1v1h-1z"/>
<path d="M2 11h1v1h-1zM11 11h1v1h-1zM16 11h2v1h-2zM19 11h1v1h-1zM21 11h2v1h-2z"/>
<path d="M2 12h1v1h-1zM4 12h3v1h-3zM8 12h2v1h-2zM14 12h3v1h-3zM19 12h4v1h-4z"/>
<path d="M4 13h4v1h-4zM14 13h1v1h-1zM19 13h3v1h-3z"/>
<path d="M2 14h11v1h-11zM15 14h5v1h-5z"/>
<path d="M11 15h4v1h-4zM16 15h2v1h-2zM20 15h1v1h-1zM22 15h1v1h-1z"/>
<path d="M2 16h7v1h-7zM14 16h3v1h-3zM20 16h2v1h-2z"/>
<path d="M2 17h1v1h-1zM8 17h1v1h-1zM15 17h1v1h-1zM17 17h5v1h-5z"/>
<path d="M2 18h1v1h-1zM4 18h3v1h-3zM8 18h1v1h-1zM11 18h1v1h-1zM15 18h5v1h-5z"/>
<path d="M2 19h1v1h-1zM4 19h3v1h-3zM8 19h1v1h-1zM13 19h1v1h-1zM19 19h1v1h-1zM21 19h1v1h-1z"/>
<path d="M2 20h1v1h-1zM4 20h3v1h-3zM8 20h1v1h-1zM11 20h2v1h-2zM15 20h3v1h-3zM20 20h1v1h-1z"/>
<path d="M2 21h1v1h-1zM8 21h1v1h-1zM11 21h1v1h-1zM13 21h2v1h-2zM19 21h1v1h-1zM22 21h1v1h-1z"/>
<path d="M2 22h7v1h-7zM10 22h3v1h-3zM14 22h3v1h-3zM18 22h1v1h-1zM22 22h1v1h-1z"/>
</g>
</svg>)";

// The sign-in pages of a cloud account. The public cloud's emblem: a cloud holding the program's
// three rising bars.
constexpr char CloudLogoSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 92 92">
<path d="M24 70 C12 70 6 62 6 55 C6 46 13 39 22 40 C24 26 35 18 47 18 C61 18 71 28 72 40 C81 40 86 47 86 55 C86 63 80 70 71 70 Z" fill="{body}" stroke="{line}" stroke-width="3" stroke-linejoin="round"/>
<rect x="32" y="50" width="7" height="12" rx="1.5" fill="{accent}"/>
<rect x="43" y="42" width="7" height="20" rx="1.5" fill="{accent}"/>
<rect x="54" y="34" width="7" height="28" rx="1.5" fill="{accent}"/>
</svg>)";

// A private cloud that has no picture of its own: a server of two units under a small cloud, on
// a rounded tile.
constexpr char PrivateCloudDefaultAvatarSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
<rect x="2" y="2" width="96" height="96" rx="18" fill="{body}" stroke="{line}" stroke-width="3"/>
<path d="M38 42 C31 42 28 37 28 34 C28 29 32 26 37 26 C38 19 44 15 50 15 C57 15 62 20 63 26 C68 26 72 30 72 34 C72 38 69 42 64 42 Z" fill="none" stroke="{line}" stroke-width="3" stroke-linejoin="round"/>
<rect x="24" y="50" width="52" height="14" rx="3" fill="none" stroke="{line}" stroke-width="3"/>
<rect x="24" y="68" width="52" height="14" rx="3" fill="none" stroke="{line}" stroke-width="3"/>
<line x1="31" y1="57" x2="52" y2="57" stroke="{line}" stroke-width="3" stroke-linecap="round"/>
<line x1="31" y1="75" x2="52" y2="75" stroke="{line}" stroke-width="3" stroke-linecap="round"/>
<circle cx="67" cy="57" r="3.5" fill="{accent}"/>
<circle cx="67" cy="75" r="3.5" fill="{accent}"/>
</svg>)";

// A server under maintenance: a cloud with a spanner across it.
constexpr char CloudMaintenanceSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 76 76">
<path d="M19 60 C10 60 5 53 5 47 C5 40 11 34 18 35 C20 24 28 17 38 17 C49 17 57 25 58 35 C65 35 71 41 71 48 C71 55 66 60 58 60 Z" fill="{body}" stroke="{line}" stroke-width="3" stroke-linejoin="round"/>
<line x1="27" y1="53" x2="43" y2="37" stroke="{accent}" stroke-width="6" stroke-linecap="round"/>
<path d="M40 40 A9 9 0 1 1 52 28 L47 33 L44 32 L43 29 L48 24 A9 9 0 0 0 40 40 Z" fill="{accent}" stroke="{accent}" stroke-width="2" stroke-linejoin="round"/>
</svg>)";

// Back: a bold arrow pointing left.
constexpr char CloudBackSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">
<path d="M14 8 H4 M8 3 L3 8 L8 13" fill="none" stroke="{accent}" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)";

// Sync on: two arrows chasing each other round in the accent colour.
constexpr char SyncOnSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">
<path d="M13 6.5 A5.2 5.2 0 0 0 3.6 5 M3 9.5 A5.2 5.2 0 0 0 12.4 11" fill="none" stroke="{accent}" stroke-width="1.8" stroke-linecap="round"/>
<path d="M13.8 2.8 V6.8 H9.8 Z M2.2 13.2 V9.2 H6.2 Z" fill="{accent}"/>
</svg>)";

// Sync off: the same arrows in the outline colour, struck through.
constexpr char SyncOffSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">
<path d="M13 6.5 A5.2 5.2 0 0 0 3.6 5 M3 9.5 A5.2 5.2 0 0 0 12.4 11" fill="none" stroke="{line}" stroke-width="1.8" stroke-linecap="round" opacity="0.6"/>
<path d="M13.8 2.8 V6.8 H9.8 Z M2.2 13.2 V9.2 H6.2 Z" fill="{line}" opacity="0.6"/>
<line x1="2.5" y1="2.5" x2="13.5" y2="13.5" stroke="{line}" stroke-width="1.8" stroke-linecap="round"/>
</svg>)";

// The personal profile kept in step: a profile card, the sync arrows, and a second device.
constexpr char PersonalProfileSyncSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 45 45">
<rect x="2" y="9" width="19" height="27" rx="3" fill="{body}" stroke="{line}" stroke-width="1.8"/>
<circle cx="11.5" cy="18" r="3.5" fill="{accent}"/>
<path d="M6 31 C6 26 9 24.5 11.5 24.5 C14 24.5 17 26 17 31 Z" fill="{accent}"/>
<path d="M23 19 H30 M28 16.5 L30.5 19 L28 21.5 M30 26 H23 M25 23.5 L22.5 26 L25 28.5" fill="none" stroke="{accent}" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/>
<rect x="33" y="11" width="10" height="23" rx="2" fill="{body}" stroke="{line}" stroke-width="1.8"/>
<circle cx="38" cy="22.5" r="2.5" fill="{accent}"/>
</svg>)";

// The data profiling's toggles, in the line colour (it stands out from a button's face in either
// theme), the accent marking what the toggle adds. Quality: a column's title with its quality bar
// over the bars of its values' distribution.
constexpr char ProfilingQualitySvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">
<rect x="1.5" y="1.5" width="13" height="13" rx="1.5" fill="none" stroke="{line}" stroke-width="1"/>
<rect x="3" y="3" width="10" height="2" fill="{line}"/>
<rect x="3" y="3" width="7" height="2" fill="{accent}"/>
<rect x="3.5" y="9" width="2" height="4" fill="{line}"/>
<rect x="7" y="7" width="2" height="6" fill="{line}"/>
<rect x="10.5" y="10" width="2" height="3" fill="{line}"/>
</svg>)";

// Statistics: a table of figures, its head line over named values.
constexpr char ProfilingStatisticsSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">
<rect x="1" y="1.5" width="14" height="3" rx="0.5" fill="{line}"/>
<rect x="1" y="7" width="6" height="1.5" fill="{line}"/>
<rect x="9" y="7" width="6" height="1.5" fill="{accent}"/>
<rect x="1" y="10" width="6" height="1.5" fill="{line}"/>
<rect x="9" y="10" width="6" height="1.5" fill="{accent}"/>
<rect x="1" y="13" width="6" height="1.5" fill="{line}"/>
<rect x="9" y="13" width="6" height="1.5" fill="{accent}"/>
</svg>)";

// A switch: on, its knob right on the accent colour; off, its knob left on the body colour.
constexpr char ToggleOnSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 16">
<rect x="1" y="1" width="30" height="14" rx="7" fill="{accent}"/>
<circle cx="24" cy="8" r="5" fill="#ffffff"/>
</svg>)";

constexpr char ToggleOffSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 16">
<rect x="1" y="1" width="30" height="14" rx="7" fill="{body}" stroke="{line}" stroke-width="1.5"/>
<circle cx="8" cy="8" r="5" fill="{line}"/>
</svg>)";

// Whether the drawing of the key is drawn in the dark theme's colours: a theme's preview always
// shows its own theme, every other drawing the theme that runs.
bool DrawnDark(std::string_view key, bool dark)
{
  if (key == "WINDOWSTHEME_PREVIEW")
    return false;
  if (key == "DARKTHEME_PREVIEW")
    return true;
  return dark;
}

const char* SvgOf(std::string_view key)
{
  if (key == "WINDOWSTHEME_PREVIEW" || key == "DARKTHEME_PREVIEW")
    return ThemePreviewSvg;
  if (key == "PIPELINE_GUIDELINE01")
    return GuideSourceSvg;
  if (key == "PIPELINE_GUIDELINE02")
    return GuideAddStageSvg;
  if (key == "PIPELINE_GUIDELINE03")
    return GuidePreviewSvg;
  if (key == "CHARTS_GUIDELINE01")
    return GuideDataSourceSvg;
  if (key == "CHARTS_GUIDELINE02")
    return GuideChartSvg;
  if (key == "CHARTS_GUIDELINE03")
    return GuideDashboardSvg;
  if (key == "CHARTS_GUIDELINEARROW")
    return GuideArrowSvg;
  if (key == "CHARTS_GUIDELINE_WORKSPACE_SAMPLE")
    return GuideSampleSvg;
  if (key == "Diagram_Deverir_Logo")
    return LogoSvg;
  if (key == "Diagram_Server")
    return ServerSvg;
  if (key == "Shape_Server")
    return ShapeServerSvg;
  if (key == "Diagram_Database" || key == "Shape_Database")
    return DatabaseSvg;
  if (key == "Shape_Cloud")
    return CloudSvg;
  if (key == "Shape_User")
    return UserSvg;
  if (key == "Shape_Desktop")
    return DesktopSvg;
  if (key == "Shape_Laptop")
    return LaptopSvg;
  if (key == "Shape_Mobile")
    return MobileSvg;
  if (key == "EDIT_JOIN_INNER")
    return JoinInnerSvg;
  if (key == "EDIT_JOIN_LEFT")
    return JoinLeftSvg;
  if (key == "EDIT_JOIN_RIGHT")
    return JoinRightSvg;
  if (key == "EDIT_JOIN_FULL_OUTER")
    return JoinFullSvg;
  if (key == "DEVERIR_CLOUD_PROJECT")
    return CloudProjectSvg;
  if (key == "DEVERIR_CLOUD_CHARTS_WORKSPACE")
    return CloudChartsWorkspaceSvg;
  if (key == "DEVERIR_CLOUD_CONNECTION")
    return CloudConnectionSvg;
  if (key == "DEVERIR_CLOUD_MODEL")
    return CloudModelSvg;
  if (key == "DEVERIR_CLOUD_PIPELINE")
    return CloudPipelineSvg;
  if (key == "DEVERIR_CLOUD_QUERY")
    return CloudQuerySvg;
  if (key == "DEVERIR_CLOUD_SNIPPET")
    return CloudSnippetSvg;
  if (key == "DEVERIR_CLOUD_VIRTUAL_GROUP")
    return CloudVirtualGroupSvg;
  if (key == "PERSONAL_PROFILE")
    return PersonalProfileSvg;
  if (key == "OV_DeverirCloud")
    return CloudAccountSvg;
  if (key == "OV_OnPrem")
    return PrivateCloudAccountSvg;
  if (key.starts_with("AI_PROFILE_OLLAMA") || key.starts_with("AI_PROFILE_LM_STUDIO"))
    return AILocalProviderSvg;
  if (key.starts_with("AI_PROFILE_"))
    return AIHostedProviderSvg;
  if (key == "PRIVATE_CLOUD_WELCOME")
    return PrivateCloudWelcomeSvg;
  if (key == "SPLASH_SOCIAL")
    return SocialLinkSvg;
  if (key == "SPLASH_MICROBLOG")
    return MicroblogLinkSvg;
  if (key == "SPLASH_NETWORK")
    return NetworkLinkSvg;
  if (key == "SPLASH_VIDEO")
    return VideoLinkSvg;
  if (key == "SPLASH_FILM")
    return FilmLinkSvg;
  if (key == "SPLASH_NEWS")
    return NewsLinkSvg;
  if (key == "SPLASH_TV")
    return TvLinkSvg;
  if (key == "SPLASH_PHOTOS")
    return PhotosLinkSvg;
  if (key == "SPLASH_CHAT")
    return ChatLinkSvg;
  if (key == "SPLASH_STREAM")
    return StreamLinkSvg;
  if (key == "SPLASH_DEVELOPERS")
    return DevelopersLinkSvg;
  if (key == "QRCODE")
    return QRCodeSvg;
  if (key == "DEVERIR_CLOUD_LOGO")
    return CloudLogoSvg;
  if (key == "PRIVATE_CLOUD_DEFAULT_CLOUD_AVATAR_100")
    return PrivateCloudDefaultAvatarSvg;
  if (key == "DEVERIR_CLOUD_UNDER_MAINTENANCE")
    return CloudMaintenanceSvg;
  if (key == "DEVERIR_CLOUD_BACK")
    return CloudBackSvg;
  if (key == "SYNC_ON_16")
    return SyncOnSvg;
  if (key == "SYNC_OFF_16")
    return SyncOffSvg;
  if (key == "PERSONAL_PROFILE_SYNC")
    return PersonalProfileSyncSvg;
  if (key.starts_with("PROFILING_EXPAND_UP"))
    return ProfilingQualitySvg;
  if (key.starts_with("PROFILING_EXPAND_DOWN"))
    return ProfilingStatisticsSvg;
  if (key == "BUTTON_TOGGLE_ON")
    return ToggleOnSvg;
  if (key == "BUTTON_TOGGLE_OFF")
    return ToggleOffSvg;
  return ChartTypeSvg(key);
}

} // namespace

void DrawOwnDrawing(QImage& image, std::string_view key, bool dark)
{
  const char* svg = SvgOf(key);
  QByteArray text = svg ? QByteArray(svg) : CursorSvg(key);
  if (text.isEmpty())
    return;
  const TDrawingColors& colors = DrawnDark(key, dark) ? DarkColors : LightColors;
  text.replace("{line}", colors.Line).replace("{body}", colors.Body).replace("{accent}", colors.Accent);
  QSvgRenderer renderer(text);
  QPainter painter(&image);
  renderer.setAspectRatioMode(Qt::KeepAspectRatio);
  renderer.render(&painter, QRectF(0, 0, image.width(), image.height()));
}

} // namespace ThemeImages

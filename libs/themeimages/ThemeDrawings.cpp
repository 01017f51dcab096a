#include "ThemeDrawings.h"

#include "ChartTypeDrawings.h"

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

// The link pictures of the about window stand on the splash picture, which is dark in both
// themes: each is a tile in its service's colour with a white mark, the same in both themes.
// A social network's page: a round tile with a lower-case f.
constexpr char FacebookSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<circle cx="16" cy="16" r="14" fill="#1877f2"/>
<path d="M17.5 30 V18.5 H21 L21.5 14.5 H17.5 V12 C17.5 10.8 18 10 19.6 10 H21.6 V6.6 C21 6.5 19.8 6.4 18.6 6.4 C15.6 6.4 13.6 8.2 13.6 11.5 V14.5 H10.4 V18.5 H13.6 V29.6 Z" fill="#ffffff"/>
</svg>)";

// A short-message service's page: a round tile with a white bird.
constexpr char TwitterSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<circle cx="16" cy="16" r="14" fill="#1d9bf0"/>
<path d="M8 21 C14 23.5 22.5 20 23.5 12 L25.5 9.8 L23.3 10.3 L24.6 8.3 L22.4 9.2 C20.8 7.6 17.6 8.4 17.4 11.6 C14 11.5 11.4 10 9.4 7.8 C8.4 10 9.2 12.2 10.8 13.3 L9.2 13 C9.4 15 10.6 16.4 12.4 16.9 L10.8 17 C11.6 18.6 12.8 19.4 14.6 19.6 C12.8 20.9 10.6 21.4 8 21 Z" fill="#ffffff"/>
</svg>)";

// A professional network's page: a rounded square tile with "in".
constexpr char LinkedInSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">
<rect x="2" y="2" width="28" height="28" rx="5" fill="#0a66c2"/>
<circle cx="10" cy="9.6" r="2.2" fill="#ffffff"/>
<rect x="8.1" y="13" width="3.8" height="11.5" fill="#ffffff"/>
<path d="M14.6 13 H18.2 V14.8 C19 13.5 20.4 12.7 22.2 12.7 C25 12.7 26 14.6 26 17.6 V24.5 H22.3 V18.4 C22.3 16.9 21.9 16 20.6 16 C19.1 16 18.3 17 18.3 18.6 V24.5 H14.6 Z" fill="#ffffff"/>
</svg>)";

const char* SvgOf(std::string_view key)
{
  if (key == "SPLASH_FACEBOOK")
    return FacebookSvg;
  if (key == "SPLASH_TWITTER")
    return TwitterSvg;
  if (key == "SPLASH_LINKEDIN")
    return LinkedInSvg;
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
  return ChartTypeSvg(key);
}

} // namespace

void DrawOwnDrawing(QImage& image, std::string_view key, bool dark)
{
  const char* svg = SvgOf(key);
  if (!svg)
    return;
  const TDrawingColors& colors = dark ? DarkColors : LightColors;
  QByteArray text(svg);
  text.replace("{line}", colors.Line).replace("{body}", colors.Body).replace("{accent}", colors.Accent);
  QSvgRenderer renderer(text);
  QPainter painter(&image);
  renderer.setAspectRatioMode(Qt::KeepAspectRatio);
  renderer.render(&painter, QRectF(0, 0, image.width(), image.height()));
}

} // namespace ThemeImages

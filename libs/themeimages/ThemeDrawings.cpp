#include "ThemeDrawings.h"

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

const char* SvgOf(std::string_view key)
{
  if (key == "Diagram_Deverir_Logo")
    return LogoSvg;
  if (key == "Diagram_Server")
    return ServerSvg;
  if (key == "Diagram_Database")
    return DatabaseSvg;
  return nullptr;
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

/*
 * Builds the SVG text of a mouse pointer from its key and tells where in the 32-unit square it
 * points. Two constant tables decide both answers: a key of the first gets the shared arrow and
 * plate with its own sign on top, a key of the second gets one shared double-headed arc turned by
 * its angle. Both lookups scan the same tables, so a new row gives its key a drawing and a hot
 * spot together.
 */
#include "CursorDrawings.h"

#include <array>

namespace ThemeImages {

namespace {

// The pointer arrow in the top-left quarter, its tip at (1, 1).
constexpr char ArrowPart[] =
  R"(<path d="M1 1 L1 17 L5 13 L8 20 L11 19 L8 12 L13 12 Z" fill="#000" stroke="#fff" stroke-width="1.2" stroke-linejoin="round"/>)";

// A sign's white plate in the bottom-right, where the sign of the pointer sits.
constexpr char PlatePart[] =
  R"(<rect x="14" y="14" width="17" height="17" rx="2" fill="#fff" stroke="#000" stroke-width="1"/>)";

// Only the sign is stored for each pointer, since the arrow and the plate are shared. Both members
// refer to string literals, which live as long as the program, so the table copies no text.
struct TSign {
  std::string_view Key;
  // Coordinates are those of the whole square, not of the plate: the plus of CURSOR_ADD crosses at
  // (22.5, 22.5), the middle of a plate running from 14 to 31.
  const char* Svg; // drawn over the plate, within 15..30
};

// The sign of each pointer that places or edits something.
constexpr std::array Signs{
  TSign{"CURSOR_ADD", R"(<path d="M22.5 17 V28 M17 22.5 H28" stroke="#000" stroke-width="2.4"/>)"},
  TSign{"CURSOR_DELETE", R"(<path d="M18 18 L27 27 M27 18 L18 27" stroke="#000" stroke-width="2.4"/>)"},
  TSign{"CURSOR_TABLE",
        R"(<rect x="16.5" y="17" width="12" height="11" fill="none" stroke="#000"/><path d="M16.5 20.5 H28.5 M16.5 24 H28.5 M22.5 20.5 V28" stroke="#000"/>)"},
  TSign{"CURSOR_VIEW",
        R"(<rect x="16.5" y="17" width="12" height="11" fill="none" stroke="#000"/><ellipse cx="22.5" cy="23" rx="4" ry="2.5" fill="none" stroke="#000"/><circle cx="22.5" cy="23" r="1" fill="#000"/>)"},
  TSign{"CURSOR_FUNCTION", R"(<path d="M26 17.5 C23 16.5 22 18 21.5 21 L20 28 M18.5 22 H25" fill="none" stroke="#000" stroke-width="1.6"/>)"},
  TSign{"CURSOR_PROCEDURE",
        R"(<path d="M17 19 H28 M17 22.5 H25 M17 26 H28" stroke="#000" stroke-width="1.6"/><path d="M26 21 L28.5 22.5 L26 24 Z" fill="#000"/>)"},
  TSign{"CURSOR_SEQUENCE",
        R"(<path d="M18 19 H20 V27 M18 27 H22 M23.5 19 H27.5 V23 H23.5 V27 H27.5" fill="none" stroke="#000" stroke-width="1.4"/>)"},
  TSign{"CURSOR_FOREIGN_KEY",
        R"(<circle cx="20" cy="22.5" r="3.2" fill="none" stroke="#000" stroke-width="1.6"/><path d="M23 22.5 H28.5 M26.5 22.5 V26 M28.5 22.5 V25" stroke="#000" stroke-width="1.6"/>)"},
  TSign{"CURSOR_NOTE",
        R"(<path d="M17 17 H28 V24 L24 28 H17 Z M24 28 V24 H28" fill="#fff5b0" stroke="#000"/>)"},
  TSign{"CURSOR_LABEL", R"(<path d="M17.5 18 H27.5 M22.5 18 V28" stroke="#000" stroke-width="2"/>)"},
  TSign{"CURSOR_IMAGE",
        R"(<rect x="16.5" y="17.5" width="12" height="10" fill="none" stroke="#000"/><path d="M17 27 L21 22 L24 25 L26 23 L28 27 Z" fill="#000"/><circle cx="25.5" cy="20" r="1.2" fill="#000"/>)"},
  TSign{"CURSOR_SHAPELINE", R"(<path d="M17 28 L28 17" stroke="#000" stroke-width="1.8"/>)"},
  TSign{"CURSOR_SHAPEARROW", R"(<path d="M17 28 L26 19" stroke="#000" stroke-width="1.8"/><path d="M28.5 16.5 L23 18 L27 22 Z" fill="#000"/>)"},
  TSign{"CURSOR_ADDSHAPERECTANGLE", R"(<rect x="17" y="18.5" width="11" height="8" fill="none" stroke="#000" stroke-width="1.6"/>)"},
  TSign{"CURSOR_ADDSHAPEELLIPSE", R"(<ellipse cx="22.5" cy="22.5" rx="5.5" ry="4" fill="none" stroke="#000" stroke-width="1.6"/>)"},
  TSign{"CURSOR_ADDSHAPETRIANGLE", R"(<path d="M22.5 17.5 L28 27.5 H17 Z" fill="none" stroke="#000" stroke-width="1.6" stroke-linejoin="round"/>)"},
  TSign{"CURSOR_ADDSHAPERIGHTTRIANGLE", R"(<path d="M17.5 17.5 V27.5 H28 Z" fill="none" stroke="#000" stroke-width="1.6" stroke-linejoin="round"/>)"},
  TSign{"CURSOR_ADDSHAPERIGHTARROW", R"(<path d="M17 20.5 H23 V17.5 L28.5 22.5 L23 27.5 V24.5 H17 Z" fill="none" stroke="#000" stroke-width="1.4" stroke-linejoin="round"/>)"},
  TSign{"CURSOR_ADDSHAPEUSER",
        R"(<circle cx="22.5" cy="20" r="2.6" fill="none" stroke="#000" stroke-width="1.4"/><path d="M17.5 28 C17.5 24.5 20 23.5 22.5 23.5 C25 23.5 27.5 24.5 27.5 28" fill="none" stroke="#000" stroke-width="1.4"/>)"},
  TSign{"CURSOR_ADDSHAPEDATABASE",
        R"(<path d="M18 18.5 V26.5 C18 28.5 27 28.5 27 26.5 V18.5" fill="none" stroke="#000" stroke-width="1.4"/><ellipse cx="22.5" cy="18.5" rx="4.5" ry="1.8" fill="none" stroke="#000" stroke-width="1.4"/>)"},
  TSign{"CURSOR_ADDSHAPECLOUD",
        R"(<path d="M19.5 27 C17 27 16.5 25 16.5 24 C16.5 22.5 18 21.5 19.2 21.7 C19.7 19.2 21.5 18 23 18 C25.3 18 26.7 19.8 26.8 21.7 C28 21.9 28.8 23 28.8 24.3 C28.8 25.8 27.8 27 26.5 27 Z" fill="none" stroke="#000" stroke-width="1.3"/>)"},
  TSign{"CURSOR_ADDSHAPETRIGGER", R"(<path d="M24 16.5 L18.5 23.5 H22.5 L21 28.5 L27 21 H23 Z" fill="#000"/>)"},
  TSign{"CURSOR_ADDSHAPESERVER",
        R"(<rect x="17.5" y="17" width="10" height="5" fill="none" stroke="#000" stroke-width="1.2"/><rect x="17.5" y="23" width="10" height="5" fill="none" stroke="#000" stroke-width="1.2"/><circle cx="25" cy="19.5" r="0.9" fill="#000"/><circle cx="25" cy="25.5" r="0.9" fill="#000"/>)"},
  TSign{"CURSOR_ADDSHAPEDESKTOP",
        R"(<rect x="16.5" y="17" width="12" height="8" fill="none" stroke="#000" stroke-width="1.3"/><path d="M22.5 25 V27.5 M19.5 28 H25.5" stroke="#000" stroke-width="1.3"/>)"},
  TSign{"CURSOR_ADDSHAPELAPTOP",
        R"(<rect x="18" y="18" width="9" height="7" fill="none" stroke="#000" stroke-width="1.3"/><path d="M16 27.5 H29" stroke="#000" stroke-width="1.6"/>)"},
  TSign{"CURSOR_ADDSHAPEMOBILE",
        R"(<rect x="19.5" y="16.5" width="6" height="12" rx="1" fill="none" stroke="#000" stroke-width="1.3"/><circle cx="22.5" cy="26.5" r="0.8" fill="#000"/>)"},
  TSign{"CURSOR_ADDSHAPEMAN",
        R"(<circle cx="22.5" cy="18.5" r="1.8" fill="#000"/><path d="M20 21.5 H25 V25 H24 V28.5 H21 V25 H20 Z" fill="#000"/>)"},
  TSign{"CURSOR_ADDSHAPEWOMAN",
        R"(<circle cx="22.5" cy="18.5" r="1.8" fill="#000"/><path d="M21 21.5 H24 L26 26 H24 V28.5 H21 V26 H19 Z" fill="#000"/>)"},
  TSign{"CURSOR_LAYER",
        R"(<path d="M22.5 17 L28.5 20 L22.5 23 L16.5 20 Z" fill="none" stroke="#000" stroke-width="1.2"/><path d="M16.5 23 L22.5 26 L28.5 23 M16.5 26 L22.5 29 L28.5 26" fill="none" stroke="#000" stroke-width="1.2"/>)"},
};

// The turning arrow of the rotation pointers, drawn for the top-left corner and turned a
// quarter turn at a time for the other corners, an eighth for the sides; its hot spot is the
// centre.
struct TRotation {
  std::string_view Key;
  // Clockwise on screen, because SVG's y axis points down: 90 carries the arc from the top-left to
  // the top-right.
  int Degrees;
};

// Rows go clockwise from the top-left corner, each 45 degrees past the one before, so the fourth,
// the middle of the right side, has 3 * 45 = 135.
constexpr std::array Rotations{
  TRotation{"CURSOR_ROTATE_TOPLEFT", 0},       TRotation{"CURSOR_ROTATE_TOPCENTER", 45},
  TRotation{"CURSOR_ROTATE_TOPRIGHT", 90},     TRotation{"CURSOR_ROTATE_CENTERRIGHT", 135},
  TRotation{"CURSOR_ROTATE_BOTTOMRIGHT", 180}, TRotation{"CURSOR_ROTATE_BOTTOMCENTER", 225},
  TRotation{"CURSOR_ROTATE_BOTTOMLEFT", 270},  TRotation{"CURSOR_ROTATE_CENTERLEFT", 315},
};

// An arc round the centre with a head at each end, white under black.
constexpr char RotationPart[] = R"(<path d="M9 21 A10 10 0 0 1 21 9" fill="none" stroke="#fff" stroke-width="5"/>
<path d="M9 21 A10 10 0 0 1 21 9" fill="none" stroke="#000" stroke-width="2"/>
<path d="M5 19 L9 26 L13 19 Z M19 5 L26 9 L19 13 Z" fill="#000" stroke="#fff" stroke-width="1"/>)";

// Wraps drawing elements in a root element to make a complete document. The viewBox fixes the
// coordinate system that the parts and the hot spots share; no width or height is given, so the
// size in pixels is left to the renderer.
QByteArray Svg(const QByteArray& body)
{
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">)" + body + "</svg>";
}

} // namespace

QByteArray CursorSvg(std::string_view key)
{
  // SVG paints elements in document order, so the sign has to come last: placed before the plate,
  // it would be hidden by the white fill. The first operand is made a QByteArray because two
  // character arrays can't be joined with +.
  for (const TSign& sign : Signs)
    if (sign.Key == key)
      return Svg(QByteArray(ArrowPart) + PlatePart + sign.Svg);
  // The transform sits on a group round the whole part, so the white outline, the black arc and
  // both heads turn together. For CURSOR_ROTATE_TOPRIGHT it reads rotate(90 16 16), a turn about
  // the middle of the square.
  for (const TRotation& rotation : Rotations)
    if (rotation.Key == key)
      return Svg("<g transform=\"rotate(" + QByteArray::number(rotation.Degrees) + " 16 16)\">" + RotationPart + "</g>");
  return {};
}

// The point follows from which table holds the key, not from the drawing, so moving the arrow's
// tip or the turning centre in the SVG means changing it here too. A pointer rendered at 64 pixels
// needs the result doubled: (1, 1) becomes (2, 2).
QPoint CursorHotSpot(std::string_view key)
{
  // One point serves every angle, since a turn about (16, 16) leaves that point where it is.
  // CursorSvg searches the tables in the other order, which makes no difference while no key
  // stands in both.
  for (const TRotation& rotation : Rotations)
    if (rotation.Key == key)
      return {16, 16};
  for (const TSign& sign : Signs)
    if (sign.Key == key)
      return {1, 1};
  return {};
}

} // namespace ThemeImages

// Pictures we draw from SVG text of our own, plain shapes in the colours of each theme: the
// program's emblem, a server, a database, the two kinds of cloud account, the join kinds, the kinds of a cloud account's usage
// items, the cloud manager's on-prem server picture, the sign-in pages' cloud emblem, private
// cloud and maintenance pictures, the pipeline designer's guide steps
// and the about window's link pictures, which no icon theme names alike everywhere; and the
// options dialog's two theme previews, each always in the colours of the theme it stands for.
// Threads: any thread (QSvgRenderer on a QImage).
#pragma once

#include <QImage>

#include <string_view>

namespace ThemeImages {

// Draws the drawing of that table key over the whole image, in the dark theme's colours when
// dark is set; a key without a drawing leaves the image as it was.
void DrawOwnDrawing(QImage& image, std::string_view key, bool dark);

} // namespace ThemeImages

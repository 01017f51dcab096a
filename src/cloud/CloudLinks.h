// The links of the cloud forms: labels with the hand cursor, underlined while the mouse is over
// them, that act on a left click while they are enabled.
#pragma once

#include <QString>

#include <functional>

class QLabel;
class QWidget;

QLabel* NewLink(QWidget* parent, const QString& name, std::function<void()> onClick);
// A picture beside a link that acts as the link does: the hand cursor and the same left click.
void MakeClickable(QWidget* widget, std::function<void()> onClick);

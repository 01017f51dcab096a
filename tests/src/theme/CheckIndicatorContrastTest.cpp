// The box of an unticked check box and the ring of an unticked radio button stand out from what
// they sit on by 3:1 in both themes, at one and two device pixels per logical pixel: on a dialog's
// own background and on a panel, for the Qt classes the dialogs use as well as the themed ones.
#include "ThemeFixture.h"
#include "theme/ThemedControls.h"

#include "support/ContrastShots.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The indicator of a check box or radio button, in the form's logical pixels.
QRect IndicatorArea(const QAbstractButton* button, const QWidget* form)
{
  QStyleOptionButton option;
  option.initFrom(button);
  const bool radio = qobject_cast<const QRadioButton*>(button) != nullptr;
  const QRect indicator =
    button->style()->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option,
                                    button);
  return indicator.translated(button->mapTo(form, QPoint(0, 0)));
}

TEST_F(ThemeFixture, UntickedCheckBoxesAndRadioButtonsStandOutInBothThemes)
{
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  auto* panel = new TPanel;
  auto* onPanel = new QVBoxLayout(panel);
  const auto add = [](QVBoxLayout* into, QAbstractButton* button) {
    button->setFocusPolicy(Qt::NoFocus);
    into->addWidget(button);
  };
  for (QVBoxLayout* into : {layout, onPanel}) {
    add(into, new QRadioButton(u"Existing Database File"_s));
    add(into, new QCheckBox(u"Use custom database list"_s));
    add(into, new TRadioButton(u"Choice"_s));
    add(into, new TCheckBox(u"Remember"_s));
  }
  layout->addWidget(panel);
  form.resize(320, form.sizeHint().height());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  const auto places = [&form] {
    QList<TContrastPlace> found;
    for (const QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
      const QRect whole(button->mapTo(&form, QPoint(0, 0)), button->size());
      found.append({std::string(button->metaObject()->className()) + " \"" + button->text().toStdString() + '"' +
                      (button->parentWidget() == &form ? " on the form" : " on a panel"),
                    IndicatorArea(button, &form), MarkContrastMinimum, whole});
    }
    return found;
  };
  ExpectContrastInShots(&form, u"check-indicators"_s, places);
}

} // namespace

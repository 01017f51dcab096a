/*
 * Lays out a column of labelled switches and moves their states to and from the cloud's
 * FCloudPersonalProfileSettings_Cache. The constructor only builds the widgets, so PrepareShow
 * must run before the dialog shows, or the switches stand off whatever the settings say. OK runs
 * WriteSettings, which stores the switches and accepts; Cancel rejects and leaves the settings
 * untouched. Both methods reach the settings through FCloud, so the cloud must be non-null and
 * still exist when they run.
 */
#include "cloud/CloudUsagePersonalProfile.h"

#include "core/DeverirTheme.h"
#include "core/KestrUtils.h"
#include "core/Localization.h"
#include "model/CMCloud.h"
#include "theme/ThemePalette.h"

#include "ThemeImages.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int ToggleWidth = 32;
constexpr int ToggleHeight = 16;

// A switch drawn as the "BUTTON_TOGGLE_ON" or "BUTTON_TOGGLE_OFF" picture of the running theme; the
// whole picture takes the click.
class TToggleImage : public QCheckBox {
public:
  explicit TToggleImage(QWidget* parent) : QCheckBox(parent)
  {
    setFixedSize(ScaleValue(parent, ToggleWidth), ScaleValue(parent, ToggleHeight));
    setCursor(Qt::PointingHandCursor);
  }

protected:
  // A plain QCheckBox takes clicks only where its style puts the indicator and text. This switch
  // paints neither, so its whole rectangle has to count.
  bool hitButton(const QPoint& position) const override { return rect().contains(position); }
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    // At ratio 2 and an unscaled width of 32 the factor is 2 × 32 / 32 = 2, so the picture is
    // asked for at the screen's density. From a square 64 pixels high, rows 16 to 48 are drawn.
    const qreal ratio = devicePixelRatioF();
    const QString name = isChecked() ? u"BUTTON_TOGGLE_ON"_s : u"BUTTON_TOGGLE_OFF"_s;
    // The picture is drawn on a square; the switch fills its middle half.
    const QImage square = ThemeImages::ResourceImage(ThemeImages::TImageModule::Program,
                                                     DarkResourceName(name, IsDarkTheme()),
                                                     ratio * width() / qreal(ToggleWidth));
    painter.drawImage(QRectF(rect()), square, QRectF(0, square.height() / 4.0, square.width(), square.height() / 2.0));
  }
};

// A row of the dialog: the setting's name at the left, its switch at the right.
QCheckBox* NewToggle(QWidget* parent, QVBoxLayout* column, const QString& name, const QString& caption)
{
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(caption, parent);
  // The label is named after the switch without its first three letters: imgTableProfile gives
  // laTableProfile.
  label->setObjectName(u"la"_s + name.mid(3));
  auto* toggle = new TToggleImage(parent);
  toggle->setObjectName(name);
  toggle->setAccessibleName(caption);
  row->addWidget(label, 1);
  row->addWidget(toggle);
  column->addLayout(row);
  return toggle;
}

} // namespace

TPersonalProfileManageDialog::TPersonalProfileManageDialog(TCMCloud* cloud, QWidget* owner)
    : TBaseForm(owner), FCloud(cloud)
{
  setWindowTitle(Translate(u"Manage Sync"_s));
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(Translate(u"Personal Profile"_s), this);
  QFont font = title->font();
  font.setPointSize(font.pointSize() + 3);
  title->setFont(font);
  column->addWidget(title);
  column->addWidget(new QLabel(Translate(u"Manage what to sync on this device"_s) + u':', this));
  imgConnectionProfile = NewToggle(this, column, u"imgConnectionProfile"_s, Translate(u"Connection Profile"_s));
  imgTableProfile = NewToggle(this, column, u"imgTableProfile"_s, Translate(u"Table Profile"_s));
  imgConnectionColor = NewToggle(this, column, u"imgConnectionColor"_s, Translate(u"Connection Color"_s));
  imgStarredConnection = NewToggle(this, column, u"imgStarredConnection"_s, Translate(u"Starred Connection"_s));
  imgHiddenConnection = NewToggle(this, column, u"imgHiddenConnection"_s, Translate(u"Hidden Connection"_s));
  column->addSpacing(ScaleValue(this, 24));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btOK = new QPushButton(Translate(u"OK"_s), this);
  btCancel = new QPushButton(Translate(u"Cancel"_s), this);
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  column->addLayout(buttons);
  connect(btOK, &QPushButton::clicked, this, &TPersonalProfileManageDialog::WriteSettings);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  setFixedWidth(ScaleValue(this, 400));
}

void TPersonalProfileManageDialog::PrepareShow()
{
  TCMReading<TCMCloudPersonalProfileSettings> settings(FCloud->FCloudPersonalProfileSettings_Cache);
  // The single settings count only while the whole is in force: with EnableSyncSetting false and
  // SyncTableProfile true, the table switch still shows off.
  const bool inForce = settings.EnableSyncSetting();
  imgConnectionProfile->setChecked(inForce && settings.SyncServerProfile());
  imgTableProfile->setChecked(inForce && settings.SyncTableProfile());
  imgConnectionColor->setChecked(inForce && settings.SyncServerColor());
  imgStarredConnection->setChecked(inForce && settings.SyncServerIsStarred());
  imgHiddenConnection->setChecked(inForce && settings.SyncServerIsHidden());
  // With the focus on Cancel, pressing Space right after opening closes the dialog without
  // writing.
  btCancel->setFocus();
}

void TPersonalProfileManageDialog::WriteSettings()
{
  {
    // The inner block ends this TCMWriting before accept(), so what runs on closing finds the
    // write finished.
    TCMWriting<TCMCloudPersonalProfileSettings> settings(FCloud->FCloudPersonalProfileSettings_Cache);
    // OK puts the settings in force even with all the switches off, which PrepareShow then shows
    // just like settings not in force.
    settings.SetEnableSyncSetting(true);
    settings.SetSyncServerProfile(imgConnectionProfile->isChecked());
    settings.SetSyncTableProfile(imgTableProfile->isChecked());
    settings.SetSyncServerIsStarred(imgStarredConnection->isChecked());
    settings.SetSyncServerIsHidden(imgHiddenConnection->isChecked());
    settings.SetSyncServerColor(imgConnectionColor->isChecked());
  }
  accept();
}

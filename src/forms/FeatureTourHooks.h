// What the base forms ask of the feature tour. The tour itself (its cards, its popup, what
// is finished) belongs to the shell, which fills TFeatureTourServices at start-up; a tour
// popup is a base form that also implements TFeatureTourPopup. Without the services a form
// shows no tour.
//
// Main thread only.
#pragma once

#include <QPointer>

#include <functional>

class QWidget;
class TBaseForm;

using TFeatureTourType = int;
inline constexpr TFeatureTourType FeatureTourTypeUnknown = 0;

class TFeatureTourPopup {
public:
  virtual ~TFeatureTourPopup() = default;
  virtual TFeatureTourType TourType() const = 0;
  virtual void Popup() = 0;
  virtual void PopupWithDelay(int milliseconds) = 0;
  virtual void GoNextCard(bool canFinish) = 0;
  virtual void GoPreviousCard() = 0;
};

struct TFeatureTourServices {
  std::function<bool(TFeatureTourType type)> HasVisibleFeatureCard;
  std::function<bool(TFeatureTourType type)> AlreadyFinish;
  // A new tour popup of that type (a base form implementing TFeatureTourPopup).
  std::function<TBaseForm*(TBaseForm* owner, QWidget* popupParent, TFeatureTourType type)> CreateFeatureTour;
  std::function<void(TBaseForm* tour)> UpdateFeatureTourAICards;
};

TFeatureTourServices& FeatureTourServices();

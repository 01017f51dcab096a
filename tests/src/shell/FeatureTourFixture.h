// The feature tours' tests' common ground: a shown, active window the tours pop up over, and the
// tours' shared progress reset before and after each test.
#pragma once

#include "src/widgets/WidgetsFixture.h"

#include "shell/FeatureTour.h"

#include <QWidget>

#include <memory>

class TFeatureTourFixture : public WidgetsFixture {
protected:
  void SetUp() override
  {
    WidgetsFixture::SetUp();
    TFeatureTour::ResetSharedProgress();
    FForm = std::make_unique<QWidget>();
    FForm->resize(760, 560);
    ASSERT_TRUE(ShowActive(*FForm));
  }
  void TearDown() override
  {
    FForm.reset();
    TFeatureTour::ResetSharedProgress();
    WidgetsFixture::TearDown();
  }

  std::unique_ptr<QWidget> FForm;
};

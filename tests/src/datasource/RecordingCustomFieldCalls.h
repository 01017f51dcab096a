// The core library's calls of the custom-field editors, made for real and counted; Add may
// wait for the test's word or answer no field.
#pragma once

#include "datasource/CustomFieldEditing.h"

#include <atomic>
#include <future>

class TRecordingCalls : public TCustomFieldCalls {
public:
  std::atomic<int> Adds{0}, Edits{0}, Verifies{0}, Updates{0}, Cancels{0};
  std::atomic<bool> NoField{false};
  std::shared_future<void> AddMayGoOn;
  QStringList AddedAfter;

  TDeverirHandle Add(TCustomFieldKind kind, TDeverirHandle ws, TDeverirHandle ds, const QString& appending,
                     const QStringList& depending) override
  {
    if (AddMayGoOn.valid())
      AddMayGoOn.wait();
    ++Adds;
    AddedAfter = QStringList{appending} + depending;
    return NoField ? 0 : TCustomFieldCalls::Add(kind, ws, ds, appending, depending);
  }
  TDeverirHandle Edit(TDeverirHandle ws, TDeverirHandle ds, TDeverirHandle field) override
  {
    ++Edits;
    return TCustomFieldCalls::Edit(ws, ds, field);
  }
  void Verify(TDeverirHandle ws, TDeverirHandle ds, TDeverirHandle working) override
  {
    ++Verifies;
    TCustomFieldCalls::Verify(ws, ds, working);
  }
  bool Update(TDeverirHandle ws, TDeverirHandle ds, TDeverirHandle working) override
  {
    ++Updates;
    return TCustomFieldCalls::Update(ws, ds, working);
  }
  void Cancel(TDeverirHandle ws, TDeverirHandle ds, TDeverirHandle working) override
  {
    ++Cancels;
    TCustomFieldCalls::Cancel(ws, ds, working);
  }
  // Star calls; with RefuseStars they answer false without reaching the core library.
  std::atomic<int> Stars{0}, UnstarAlls{0};
  std::atomic<bool> RefuseStars{false};
  bool StarFunction(TDeverirHandle ws, const QString& fullName, bool star) override
  {
    ++Stars;
    return !RefuseStars && TCustomFieldCalls::StarFunction(ws, fullName, star);
  }
  bool UnstarAllFunctions(TDeverirHandle ws) override
  {
    ++UnstarAlls;
    return !RefuseStars && TCustomFieldCalls::UnstarAllFunctions(ws);
  }
};


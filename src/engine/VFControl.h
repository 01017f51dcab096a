// A control of the view library in object form: a window that shows its context's active
// diagram (TVFView) or the invisible printer control (TVFPrinter). Main thread only.
//
// C++ calls no overrides from a constructor or destructor, so the most derived class calls
// InitializeControl at the end of its constructor (the library control is created, the callback
// registered, the context joined, the scaling factor set) and FinalizeControl at the start of
// its destructor (the context left, the library control freed).
#pragma once

#include "vf.h"

#include <QCursor>

#include <functional>

class TVFContext;

class TVFControl {
public:
  using TRightClickMenu = std::function<void(TVFControl* control, const TVFDiagramRightClickParam& param)>;
  using TVFCursorToCursor = std::function<QCursor(int32_t cursor)>;

  explicit TVFControl(TVFContext* context);
  virtual ~TVFControl();
  TVFControl(const TVFControl&) = delete;
  TVFControl& operator=(const TVFControl&) = delete;

  TDeverirHandle VFControlHandle() const { return FVFControlHandle; }
  TVFContext* VFContext() const { return FVFContext; }
  void SetVFContext(TVFContext* context) { FVFContext = context; }
  // Asks the library on every read.
  double ScalingFactor() const;

  TRightClickMenu OnRightClickMenu;
  TVFCursorToCursor OnVFCursorToCursor;

  void ActivateUseCase(int32_t useCase);
  void DeactivateUseCase(int32_t useCase);
  void ResetUseCases();

  // The cursor of a library cursor kind; here the kind taken as a Qt cursor shape.
  virtual QCursor VFCursorToCursor(int32_t cursor);
  // A message the library sends this control, on the thread it calls from.
  virtual void HandleCallback(int32_t message, uint64_t wParam, int64_t lParam);

  // Whether user is a live control (the library's user pointers are checked against this).
  static bool IsLive(const void* user);

protected:
  virtual TDeverirHandle CreateControlHandle() = 0;
  virtual void FreeControlHandle() = 0;
  void InitializeControl();
  void FinalizeControl();

  TDeverirHandle FVFControlHandle = 0;

private:
  TVFContext* FVFContext = nullptr;
};

// Registered per control with vf_controlRegisterCallback: hands the message to the control
// that user is, when it is a live one.
void VFControlCallback(void* user, int32_t message, uint64_t wParam, int64_t lParam);

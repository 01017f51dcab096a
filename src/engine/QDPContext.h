// The drawing context of a profiling object in object form: a view-library context over the
// handle the core library gives (obtainQDPContext), which it neither creates nor frees, and the
// answers to the drawing side's requests for default colours and fonts. Main thread only.
#pragma once

#include "engine/VFContext.h"

class TQDPContext : public TVFContext {
public:
  // The drawing side's messages to the context callback.
  enum TQDPMessage : int32_t { qdpMessageObtainDefaults = 0 };

  // Registers the context callback on the handle; FontSize starts at the default font's size.
  TQDPContext(QObject* owner, TDeverirHandle handle);
  ~TQDPContext() override;

  int32_t FontSize() const { return FFontSize; }
  void SetFontSize(int32_t size) { FFontSize = size; }

  // Answers a defaults request into the record at lParam: kinds 0 and 2 the palette's text, 1 the
  // grid font at FontSize, 3 the same two points larger, 4 and 5 the bar and spotlight colours of
  // the options; anything else is left alone.
  void HandleQDPCallback(int32_t message, uint64_t wParam, int64_t lParam);

  // Given to the drawing side: hands the message to the context that user is, when it is a live one.
  static void QDPContextCallback(void* user, int32_t message, uint64_t wParam, int64_t lParam);

private:
  int32_t FFontSize = 0;
};

// The view library's drawing contexts and diagrams in object form, and the dispatch of the
// library's messages to a context. Main thread only, as the library.
//
// A context does not keep its controls and diagrams: the library does; a context never frees
// them. Its controls and diagrams keep a pointer to it, so the form that owns them all frees
// them before the context.
#pragma once

#include "vf.h"

#include <QObject>

#include <functional>

class TVFControl;
class TVFDiagram;

class TVFContext : public QObject {
public:
  using TActiveDiagramChange = std::function<void()>;

  // Creates the library's context and registers VFContextCallback on it.
  explicit TVFContext(QObject* owner);
  ~TVFContext() override;
  TVFContext(const TVFContext&) = delete;
  TVFContext& operator=(const TVFContext&) = delete;

  TDeverirHandle VFContextHandle() const { return FVFContextHandle; }
  TActiveDiagramChange OnActiveDiagramChange;

  virtual void AddControl(TVFControl* control);
  virtual void RemoveControl(TVFControl* control);
  virtual void AddDiagram(TVFDiagram* diagram);
  virtual void RemoveDiagram(TVFDiagram* diagram);
  virtual void setActiveDiagram(TVFControl* control, TVFDiagram* diagram);
  virtual void HandleCallback(int32_t message, uint64_t wParam, int64_t lParam);

  // Whether user is a live context (the library's user pointers are checked against this).
  static bool IsLive(const void* user);

protected:
  // A context over a handle that another library created (the dashboard workspace's): the
  // callback is registered on it, but it is neither created nor freed here.
  TVFContext(QObject* owner, TDeverirHandle wrapped);

private:
  void Register();

  TDeverirHandle FVFContextHandle = 0;
  bool FOwnsHandle = true;
};

// A diagram inside a context. The program makes no diagrams of its own: its forms work with the
// diagram handles that the core library hands out. A subclass gives the handle to the
// constructor and frees it after this part of it is gone.
class TVFDiagram {
public:
  TVFDiagram(TVFContext* context, TDeverirHandle handle);
  virtual ~TVFDiagram();
  TVFDiagram(const TVFDiagram&) = delete;
  TVFDiagram& operator=(const TVFDiagram&) = delete;

  TDeverirHandle VFDiagramHandle = 0;
  TVFContext* VFContext = nullptr;
};

// Registered per context with vf_contextRegisterCallback: hands the message to the context
// that user is, when it is a live one.
void VFContextCallback(void* user, int32_t message, uint64_t wParam, int64_t lParam);

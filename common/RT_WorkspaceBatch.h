// What the design workspace may answer beside IZebWorkSpace: the start and the end of a batch of
// files opened one after another (files dropped on a document window), so that it can put off its
// own updates until the batch is complete. A workspace without it is simply not told.
#pragma once

#include "platform/ComBase.h"

struct IZebWorkSpaceOpenBatch : IInterface {
  static constexpr GUID IID = MakeGUID("{5B0E3D7A-2C41-4F8E-9A63-71D2C84B0E19}");
  virtual HRESULT BeginOpenDocumentsBatch() = 0;  // 3
  virtual HRESULT EndOpenDocumentsBatch() = 0;    // 4

 protected:
  ~IZebWorkSpaceOpenBatch() = default;
};

// Image lists: equal-sized images with masks or their own alpha, drawn normally or greyed, behind
// an opaque handle that several lists may share without copying, stored as our own stream that
// begins with "IL".
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/Graphics.h"

namespace gui {

struct HIMAGELIST__;
using HIMAGELIST = HIMAGELIST__*;

enum class TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
enum class TImageType { itImage, itMask };

struct TImageListData;
class TCustomImageList;

// A registration for the changes of an image list: OnChange runs (with the list as sender) after
// each change of the list it is registered with. The link unregisters when it is destroyed; a list
// that is destroyed leaves its links without sender.
class TChangeLink {
 public:
  TChangeLink() = default;
  ~TChangeLink();
  TChangeLink(const TChangeLink&) = delete;
  TChangeLink& operator=(const TChangeLink&) = delete;
  TCustomImageList* Sender() const { return FSender; }
  TNotifyEvent OnChange;

 private:
  friend class TCustomImageList;
  TCustomImageList* FSender = nullptr;
};

class TCustomImageList : public TComponent {
 public:
  explicit TCustomImageList(TComponent* owner);
  ~TCustomImageList() override;
  std::string ClassName() const override { return "TCustomImageList"; }
  void Assign(const TPersistent* source) override;

  int Width() const;
  int Height() const;
  // Sets the image size; clears the list when it changes. Sizes 1 to 4096.
  void SetSize(int width, int height);
  void SetWidth(int w) { SetSize(w, Height()); }
  void SetHeight(int h) { SetSize(Width(), h); }
  int Count() const;
  bool Masked = true;
  TColor BkColor = clNone;
  TDrawingStyle DrawingStyle = TDrawingStyle::dsNormal;
  TImageType ImageType = TImageType::itImage;

  // The opaque handle (created on demand); another list given it shares the same images.
  HIMAGELIST Handle();
  bool HandleAllocated() const { return FData != nullptr; }
  void SetHandle(HIMAGELIST handle);

  // Adds an image: the bitmap is cut into images of the list's width (a bitmap narrower or lower
  // than the image size raises EInvalidOperation "Invalid image size"). The mask (1 = transparent)
  // applies when the list is masked; 32-bit bitmaps with alpha keep it. Answers the first index.
  int Add(TBitmap* image, TBitmap* mask);
  int AddMasked(TBitmap* image, TColor maskColor);
  int AddIcon(TIcon* icon);
  // Adds 32-bit pixels (premultiplied), straight from a handle.
  int AddAlphaBitmapHandle(HBITMAP bitmap);
  void Replace(int index, TBitmap* image, TBitmap* mask);
  void Delete(int index);
  void Clear();
  void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true);
  // Draws into a DC: normal, or greyed when not enabled.
  void DrawToDC(HDC dc, int x, int y, int index, bool enabled);
  // A 32-bit copy of one image (premultiplied, fourth byte alpha).
  bool GetBitmap(int index, TBitmap* image);
  void GetIcon(int index, TIcon* icon);
  void BeginUpdate();
  void EndUpdate();
  TNotifyEvent OnChange;
  // OnChange, then every registered change link, in registration order.
  virtual void Change();
  void RegisterChanges(TChangeLink* link);
  void UnRegisterChanges(TChangeLink* link);

  // The "IL" stream: "IL", version $0101, count, width, height (16 bits each), background colour
  // (32 bits), flags (16 bits: 1 masked), then a 32-bit BMP of the images in a column and, when
  // masked, a 1-bit BMP of the masks. ReadData checks every size and raises EReadError
  // "Failed to read ImageList data from stream" on bad data, leaving the list as it was.
  void WriteData(TStream& stream);
  void ReadData(TStream& stream);
  void DefineProperties(TFiler& filer) override;

 protected:
  TImageListData& Data();
  std::shared_ptr<TImageListData> FData;
  int FWidth = 16, FHeight = 16;
  int FUpdateCount = 0;
  bool FChanged = false;

 private:
  std::vector<TChangeLink*> FChangeLinks;
};

}  // namespace gui

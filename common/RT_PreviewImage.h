// Preview images of documents: a server draws its document once, full size, into a recorded
// picture (the metafile the host opens for it); from that picture the large, medium and small
// images are made, fitted into 500 x 500, 250 x 250 and 150 x 150 pixels, and kept as 32-bit pixel
// buffers. Servers reach a preview through IPreviewImage (TPreviewImageAdapter); preview files keep
// the three images (RT_PreviewImageTasks.h). A preview image is built and drawn on the main thread.
#pragma once

#include <memory>
#include <string>

#include "common/RT_AbstractObject.h"
#include "common/RT_BitmapDIBits.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/gui/Metafile.h"

class TPreviewImageAdapter;

inline constexpr TSize kLargePreviewBounds{500, 500};
inline constexpr TSize kMediumPreviewBounds{250, 250};
inline constexpr TSize kSmallPreviewBounds{150, 150};

class TPreviewImage : public TAdaptedObject {
  ZEB_CLASS_DESCRIPTOR(TPreviewImage, TAdaptedObject)

 public:
  TPreviewImage();
  ~TPreviewImage() override;

  // The interface servers use, made on first use through CreateAdapterObject and then kept.
  IPreviewImage* AdapterInterface();

  // Ends any open drawing; sizes the picture from hundredths of a millimetre at the screen's pixels
  // per inch (size x ppi / 2540, rounded half to even) and opens a canvas on it; its device context.
  gui::HDC InitializeFullsizeDrawing(int32_t metaMMWidth, int32_t metaMMHeight);
  // Closes the canvas, which completes the picture; nothing when none is open.
  void FinalizeFullsizeDrawing();
  // Closes the canvas and clears the picture.
  void ReleaseFullsizeDrawing();

  // Render the picture at its own size and resample it into that image; false (the image left as it
  // was) when the picture is empty or anything fails.
  bool BuildLargeImageFromFullsizePicture();
  bool BuildMediumImageFromFullsizePicture();
  bool BuildSmallImageFromFullsizePicture();
  // Renders once and builds the three images, large first; false at the first that fails.
  bool BuildAllImagesFromFullsizePicture();

  // The source fitted into the bounds keeping its aspect (one dimension fills the bounds, small
  // sources grow); the bounds themselves for an empty source.
  static TSize CalculateImageSize(TSize bounds, TSize sourceSize);

  // The large image fitted into the rectangle and centred in it, stretched half-tone; nothing while
  // the large image is empty.
  void DrawLargeImageProportional(gui::HDC dc, const TRect& rect);

  // The picture rendered into a new 32-bit bitmap of its own size (size 0 on failure).
  std::unique_ptr<gui::TBitmap> CreateFullsizePictureBitmap();
  // The picture rendered into a new 32-bit bitmap of the size CalculateImageSize gives for the
  // bounds (size 0 on failure).
  std::unique_ptr<gui::TBitmap> DrawCustomImageBitmap(TSize bounds);
  // A new bitmap holding that image (empty when the conversion fails).
  std::unique_ptr<gui::TBitmap> CreateLargeImageBitmap();
  std::unique_ptr<gui::TBitmap> CreateMediumImageBitmap();
  std::unique_ptr<gui::TBitmap> CreateSmallImageBitmap();

  void GetLargeImageDIBits(TBitmapDIBits& target) const { target = FLargeImageDIBits; }
  void GetMediumImageDIBits(TBitmapDIBits& target) const { target = FMediumImageDIBits; }
  void GetSmallImageDIBits(TBitmapDIBits& target) const { target = FSmallImageDIBits; }
  void SetLargeImageDIBits(const TBitmapDIBits& source) { FLargeImageDIBits = source; }
  void SetMediumImageDIBits(const TBitmapDIBits& source) { FMediumImageDIBits = source; }
  void SetSmallImageDIBits(const TBitmapDIBits& source) { FSmallImageDIBits = source; }

  // Loads the three images from a preview file at once, on the calling thread; false (images
  // unchanged) when the load fails.
  bool LoadFromFile(const std::string& imagePath);
  // Saves the three images into a preview file at once; false when the save fails.
  bool SaveToFile(const std::string& imagePath);

  gui::TMetafile& FullsizePicture() { return FFullsizePicture; }
  bool DrawingOpen() const { return FFullsizeCanvas != nullptr; }

 protected:
  // The adapter class to use: a subclass names its own.
  virtual TPreviewImageAdapter* CreateAdapterObject();

 private:
  std::unique_ptr<gui::TBitmap> RenderPicture(TSize size);
  bool BuildImage(gui::TBitmap& picture, TSize bounds, TBitmapDIBits& image);

  gui::TMetafile FFullsizePicture;
  std::unique_ptr<gui::TMetafileCanvas> FFullsizeCanvas;
  TBitmapDIBits FLargeImageDIBits, FMediumImageDIBits, FSmallImageDIBits;
  TPreviewImageAdapter* FAdapterInterface = nullptr;  // kept alive by the adapted object
};

// IPreviewImage over a preview image; every operation fails with the object-gone error once the
// preview image is destroyed. IGetImplementor gives the TPreviewImage behind it.
class TPreviewImageAdapter : public TAdapterObject, public IPreviewImage, public IGetImplementor {
  ZEB_CLASS(TPreviewImageAdapter, TAdapterObject, IPreviewImage, IGetImplementor)

 public:
  explicit TPreviewImageAdapter(TAdaptedObject* adapted) : TAdapterObject(adapted) {}

  HRESULT InitializeFullsizeDrawing(int32_t metaMMWidth, int32_t metaMMHeight, HANDLE& dc) override;
  HRESULT FinalizeFullsizeDrawing() override;
  HRESULT BuildLargeImageFromFullsizePicture() override;
  HRESULT BuildMediumImageFromFullsizePicture() override;
  HRESULT BuildSmallImageFromFullsizePicture() override;
  HRESULT BuildAllImagesFromFullsizePicture() override;
  HRESULT DrawLargeImageProportional(HANDLE dc, const TRect& rect) override;
  HRESULT GetImplementor(void** implementor) override;

 private:
  TPreviewImage& Preview() const;
};

// The worker tasks of preview images and the preview file.
//
// TGeneratePreviewImageThumbnailTask makes the three images of a preview on a worker thread from a
// copy of its rendered picture; TLoadPreviewImageTask and TSavePreviewImageTask read and write a
// preview file. Each takes what it needs in its constructor on the calling thread, so Perform
// touches only the task's own buffers and the file; the caller copies results back on the main
// thread.
//
// Preview file: an INI file whose section "Preview" holds, for Large, Medium and Small in this
// order, "<Size>ImageOriginalSize" (width x height x 4), "<Size>ImageWidth", "<Size>ImageHeight"
// and "<Size>Image": the pixels (bottom row first, 32 bits each, blue first) as a zlib stream at
// the default level, written as upper-case hexadecimal, two digits per byte. Other sections stay.
// A stored image is taken only when its width and height are between 1 and 500 and its data holds
// at least width x height x 4 bytes; otherwise that image stays empty and the others still load.
#pragma once

#include <string>

#include "common/RT_BitmapDIBits.h"
#include "common/RT_WorkerThread.h"

class TPreviewImage;
struct IPreviewImage;

class TGeneratePreviewImageThumbnailTask : public TWorkerTask {
  ZEB_CLASS_DESCRIPTOR(TGeneratePreviewImageThumbnailTask, TWorkerTask)

 public:
  // Reaches the preview through IGetImplementor and renders its picture at once; the targets get
  // the sizes that fit the picture into 500 x 500, 250 x 250 and 150 x 150. EInvalidOperation
  // when the interface gives no preview image.
  TGeneratePreviewImageThumbnailTask(std::string searchKey, IPreviewImage* previewImage, bool savePreview);

  // Fills each target: a target larger than the picture in both directions becomes white
  // ($00FFFFFF) with the picture unscaled in its middle; otherwise the picture is resampled into
  // it. Always true.
  bool Perform() override;

  const std::string FSearchKey;
  const bool FSavePreview;
  TBitmapDIBits FFullsizeBits;
  TBitmapDIBits FLargeImageBits, FMediumImageBits, FSmallImageBits;
};

class TLoadPreviewImageTask : public TWorkerTask {
  ZEB_CLASS_DESCRIPTOR(TLoadPreviewImageTask, TWorkerTask)

 public:
  explicit TLoadPreviewImageTask(std::string imagePath);

  // Removes the file of the same name one folder up (an older location), then reads the preview
  // file: false when it does not exist or cannot be read (the images then 0 x 0), else true.
  bool Perform() override;

  const std::string FImagePath;
  TBitmapDIBits FLargeImageBits, FMediumImageBits, FSmallImageBits;
};

class TSavePreviewImageTask : public TWorkerTask {
  ZEB_CLASS_DESCRIPTOR(TSavePreviewImageTask, TWorkerTask)

 public:
  // Copies the preview's three images.
  TSavePreviewImageTask(std::string imagePath, const TPreviewImage& previewImage);

  // Removes the older-location file, creates the file's folder with its missing parents, replaces
  // the "Preview" section and writes the file atomically; false when anything fails (the old file
  // then stays as it was).
  bool Perform() override;

  const std::string FImagePath;
  TBitmapDIBits FLargeImageBits, FMediumImageBits, FSmallImageBits;
};

/*
 * Scales, loads and saves the three preview images as separate tasks that work on buffers of their
 * own. The generating and saving tasks copy their input from the preview in the constructor, so
 * Perform no longer touches it; results stay in the task's buffers for the caller to fetch
 * afterwards. A preview file is an ini file with one section, holding each image as its width, its
 * height and the hexadecimal text of its zlib-compressed pixels. Loading and saving both begin by
 * deleting a file of the same name one folder up.
 */
#include "common/RT_PreviewImageTasks.h"

#include <filesystem>
#include <vector>

#include "base/RT_Exceptions.h"
#include "common/RT_PreviewImage.h"
#include "common/korvanzlib.h"
#include "platform/AtomicFile.h"
#include "platform/IniFiles.h"
#include "platform/RT_MemoryStream.h"
#include "platform/DebugOutput.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "Preview";
// Has to be at least the side of kLargePreviewBounds, or large images that were saved would read
// back empty. It also limits the buffer ReadImage allocates to 500 x 500 x 4 = 1,000,000 bytes.
constexpr int32_t kLargestStoredSide = 500;

// The thumbnail task's way to the preview behind an interface.
TPreviewImage& PreviewBehind(IPreviewImage* previewImage) {
  ComPtr<IGetImplementor> implementor;
  void* object = nullptr;
  // The tests run left to right, so a null interface is refused before it is queried.
  if (!previewImage || Failed(previewImage->QueryInterface(IGetImplementor::IID, implementor.PutVoid())) ||
      Failed(implementor->GetImplementor(&object)) || !object)
    throw Exception("The preview image interface gives no preview image");
  return *static_cast<TPreviewImage*>(object);
}

// A source smaller than the target on both sides is centred on white at its own size, not
// enlarged. For 100 x 50 in a 250 x 125 target, left is 75 and bottom 37. A source that reaches
// the target on either side is resampled to fill it.
void FillTarget(const TBitmapDIBits& source, TBitmapDIBits& target) {
  if (source.Width() < target.Width() && source.Height() < target.Height()) {
    const int32_t left = (target.Width() - source.Width()) / 2;
    const int32_t bottom = (target.Height() - source.Height()) / 2;
    std::fill_n(target.Pixels(), static_cast<std::size_t>(target.Width()) * target.Height(), 0x00FFFFFFu);
    for (int32_t y = 0; y < source.Height(); ++y)
      for (int32_t x = 0; x < source.Width(); ++x) target.Set_ARGBItem(left + x, bottom + y, source.Get_ARGBItem(x, y));
    return;
  }
  TBilinearFilter().Interpolate(source, target);
}

// The file of the same name in the parent of the preview file's folder: where previews once lay.
void DeleteOlderLocation(const std::string& imagePath) {
  const fs::path path(imagePath);
  const fs::path folder = path.parent_path();
  // Stops when there is no folder above: for a bare file name, for a single relative folder, and
  // for the root, which is its own parent. With "/a/b/x" the file looked for is "/a/x".
  if (folder.empty() || !folder.has_parent_path() || folder.parent_path() == folder) return;
  const fs::path older = folder.parent_path() / path.filename();
  std::error_code ec;
  // The error code overloads do not throw, so a file that is missing or cannot be removed does not
  // stop the load or save.
  if (fs::is_regular_file(older, ec)) fs::remove(older, ec);
}

std::string HexText(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// False for text that is not whole pairs of hexadecimal digits.
bool HexBytes(const std::string& text, std::vector<uint8_t>& bytes) {
  if (text.size() % 2 != 0) return false;
  bytes.resize(text.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
    // The bytes may be partly filled by now, so the caller has to discard them on false.
    if (high < 0 || low < 0) return false;
    // The first digit is the high half, as HexText writes it: "3F" gives 3 x 16 + 15 = 63.
    bytes[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

// One stored image; empty when anything about it is wrong. Only the bytes the image needs are
// inflated, so a stream that would inflate to far more costs nothing.
TBitmapDIBits ReadImage(const TIniFile& file, const std::string& size) {
  TBitmapDIBits image;
  const std::string data = file.ReadString(kSection, size + "Image", "");
  const int32_t width = file.ReadInteger(kSection, size + "ImageWidth", 0);
  const int32_t height = file.ReadInteger(kSection, size + "ImageHeight", 0);
  // The sizes come from the file, so they are checked before they decide how much memory is
  // allocated.
  if (data.empty() || width < 1 || height < 1 || width > kLargestStoredSide || height > kLargestStoredSide)
    return image;
  std::vector<uint8_t> compressed;
  if (!HexBytes(data, compressed)) return image;
  try {
    TMemoryStream source;
    source.SetBytes(std::move(compressed));
    TDecompressionStream inflated(source);
    TBitmapDIBits pixels(width, height);
    // A short read means truncated data. Reading into a separate buffer keeps half-filled pixels
    // out of the result, which stays empty.
    if (inflated.Read(pixels.Pixels(), static_cast<int64_t>(pixels.ByteCount())) !=
        static_cast<int64_t>(pixels.ByteCount()))
      return image;
    image = std::move(pixels);
  } catch (const std::exception&) {
  }
  return image;
}

void WriteImage(TIniFile& file, const std::string& size, const TBitmapDIBits& image) {
  // ReadImage does not use this key; it derives the byte count from width and height.
  file.WriteString(kSection, size + "ImageOriginalSize", std::to_string(image.ByteCount()));
  file.WriteInteger(kSection, size + "ImageWidth", image.Width());
  file.WriteInteger(kSection, size + "ImageHeight", image.Height());
  std::vector<uint8_t> compressed;
  try {
    ZlibCompressBuffer(image.Pixels(), image.ByteCount(), compressed);
  } catch (const EZlibError&) {
    return;  // the number keys stay, the data key is left out
  }
  file.WriteString(kSection, size + "Image", HexText(compressed));
}

}  // namespace

TGeneratePreviewImageThumbnailTask::TGeneratePreviewImageThumbnailTask(std::string searchKey,
                                                                       IPreviewImage* previewImage, bool savePreview)
    : FSearchKey(std::move(searchKey)), FSavePreview(savePreview) {
  TPreviewImage& preview = PreviewBehind(previewImage);
  // Renders the recorded picture, which belongs on the main thread, so the task has to be
  // constructed there.
  FFullsizeBits.LoadBitmap(*preview.CreateFullsizePictureBitmap());
  const TSize source{FFullsizeBits.Width(), FFullsizeBits.Height()};
  // For a source of size 0 these are the full bounds, and FillTarget then leaves the three images
  // plain white.
  const TSize large = TPreviewImage::CalculateImageSize(kLargePreviewBounds, source);
  const TSize medium = TPreviewImage::CalculateImageSize(kMediumPreviewBounds, source);
  const TSize small = TPreviewImage::CalculateImageSize(kSmallPreviewBounds, source);
  // FillTarget takes its scale from these sizes, so they have to be set before Perform runs.
  FLargeImageBits.SetSize(large.cx, large.cy);
  FMediumImageBits.SetSize(medium.cx, medium.cy);
  FSmallImageBits.SetSize(small.cx, small.cy);
}

bool TGeneratePreviewImageThumbnailTask::Perform() {
  FillTarget(FFullsizeBits, FLargeImageBits);
  FillTarget(FFullsizeBits, FMediumImageBits);
  FillTarget(FFullsizeBits, FSmallImageBits);
  return true;
}

TLoadPreviewImageTask::TLoadPreviewImageTask(std::string imagePath) : FImagePath(std::move(imagePath)) {}

bool TLoadPreviewImageTask::Perform() {
  try {
    DeleteOlderLocation(FImagePath);
    std::error_code ec;
    // A missing file is an ordinary failure: the buffers are left untouched.
    if (!fs::is_regular_file(FImagePath, ec)) return false;
    const TIniFile file(FImagePath);
    FLargeImageBits = ReadImage(file, "Large");
    FMediumImageBits = ReadImage(file, "Medium");
    FSmallImageBits = ReadImage(file, "Small");
    return true;
  } catch (const std::exception&) {
    // The exception may come after one image was read, so all three are emptied and no mixed set
    // remains.
    FLargeImageBits.SetSize(0, 0);
    FMediumImageBits.SetSize(0, 0);
    FSmallImageBits.SetSize(0, 0);
    return false;
  }
}

TSavePreviewImageTask::TSavePreviewImageTask(std::string imagePath, const TPreviewImage& previewImage)
    : FImagePath(std::move(imagePath)) {
  // Full copies, so later changes to the preview do not alter what is saved.
  previewImage.GetLargeImageDIBits(FLargeImageBits);
  previewImage.GetMediumImageDIBits(FMediumImageBits);
  previewImage.GetSmallImageDIBits(FSmallImageBits);
}

bool TSavePreviewImageTask::Perform() {
  try {
    DeleteOlderLocation(FImagePath);
    // The folder keeps the name its caller gives: this system has no hidden attribute to add, and a
    // leading-dot name would be another folder.
    const std::string folder = fs::path(FImagePath).parent_path().string();
    std::string error;
    // A bare file name has no folder to create. The exception is caught below in this method and
    // ends as a message and false.
    if (!folder.empty() && !ForceFolders(folder, 0755, error)) throw EFCreateError(error);
    TIniFile file(FImagePath);
    // Removes the data of an earlier save. If compression fails, WriteImage leaves the data key
    // out, and old pixels would otherwise stand beside the new width and height.
    file.EraseSection(kSection);
    WriteImage(file, "Large", FLargeImageBits);
    WriteImage(file, "Medium", FMediumImageBits);
    WriteImage(file, "Small", FSmallImageBits);
    file.UpdateFile();
    return true;
  } catch (const std::exception& e) {
    // A preview is an extra: its loss is told to the debugger output, the document is not held up.
    OutputDebugString("The preview image \"" + FImagePath + "\" cannot be saved: " + e.what());
    return false;
  }
}

// Image lists and their "IL" stream.
#include "platform/gui/ImgList.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/gui/GuiPrivate.h"

namespace gui {

using namespace detail;

// The images of one or more lists: premultiplied 32-bit pixels, one block per image.
struct TImageListData {
  // Each block in images holds width * height pixels, top row first. The readers compute offsets
  // from the size, so changing it means emptying or refilling the images.
  int width = 16, height = 16;
  std::vector<std::vector<uint32_t>> images;
};

namespace {
// Maps a handle back to its block. The weak pointers keep no block alive: the lists own it through
// FData, and the last one to let go removes the entry.
std::map<HIMAGELIST, std::weak_ptr<TImageListData>>& Handles() {
  static std::map<HIMAGELIST, std::weak_ptr<TImageListData>> m;
  return m;
}
// The handle is simply the block's address, so a null pointer gives a null handle.
HIMAGELIST HandleOf(const std::shared_ptr<TImageListData>& d) { return reinterpret_cast<HIMAGELIST>(d.get()); }

// Marked noreturn because ReadData goes on using its results right after a catch block that calls
// this.
[[noreturn]] void BadStream() { throw EReadError("Failed to read ImageList data from stream"); }
}  // namespace

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}
// Links that outlive the list lose their sender here, so their own destructor does not call back
// into a destroyed list. A use count of 1 means no other list shares the block, so its handle
// leaves the registry too.
TCustomImageList::~TCustomImageList() {
  for (TChangeLink* link : FChangeLinks) link->FSender = nullptr;
  if (FData && FData.use_count() == 1) Handles().erase(HandleOf(FData));
}

// Creates the block on first need, with the size set so far, and registers it so that SetHandle
// can find it. Methods that store images go through here; Count, Width and Height work without a
// block.
TImageListData& TCustomImageList::Data() {
  if (!FData) {
    FData = std::make_shared<TImageListData>();
    FData->width = FWidth;
    FData->height = FHeight;
    Handles()[HandleOf(FData)] = FData;
  }
  return *FData;
}

// The block's size takes precedence over FWidth, because another list sharing the block may have
// resized it.
int TCustomImageList::Width() const { return FData ? FData->width : FWidth; }
int TCustomImageList::Height() const { return FData ? FData->height : FHeight; }
int TCustomImageList::Count() const { return FData ? static_cast<int>(FData->images.size()) : 0; }

// An invalid size throws before anything changes, and setting the present size keeps the images.
// With a shared block, the other lists see the new size and the emptied images too, while the
// notification goes out from this list.
void TCustomImageList::SetSize(int width, int height) {
  if (width < 1 || height < 1 || width > 4096 || height > 4096)
    throw EInvalidOperation("Invalid image list size " + std::to_string(width) + " x " + std::to_string(height));
  if (width == Width() && height == Height()) return;
  FWidth = width;
  FHeight = height;
  if (FData) {
    FData->images.clear();
    FData->width = width;
    FData->height = height;
  }
  Change();
}

HIMAGELIST TCustomImageList::Handle() {
  // Forces the block into being, so even an empty list has a non-null handle.
  Data();
  return HandleOf(FData);
}

// Shares the block behind the handle. A null handle detaches the list and leaves it empty; an
// unknown one throws before anything changes.
void TCustomImageList::SetHandle(HIMAGELIST handle) {
  auto it = Handles().find(handle);
  // Locking takes a reference of its own, so giving a list its own handle makes the use count at
  // least 2 and the entry below is not erased.
  std::shared_ptr<TImageListData> d = it != Handles().end() ? it->second.lock() : nullptr;
  if (handle && !d) throw EInvalidOperation("Invalid image list handle");
  if (FData && FData.use_count() == 1) Handles().erase(HandleOf(FData));
  FData = d;
  if (FData) {
    FWidth = FData->width;
    FHeight = FData->height;
  }
  Change();
}

// Copies the pixels instead of sharing the source's handle. Clear, SetSize and the last step can
// each notify; wrapping the call in BeginUpdate and EndUpdate merges that into one change.
void TCustomImageList::Assign(const TPersistent* source) {
  if (auto* il = dynamic_cast<const TCustomImageList*>(source)) {
    if (il == this) return;
    Clear();
    SetSize(il->Width(), il->Height());
    Masked = il->Masked;
    BkColor = il->BkColor;
    if (il->FData) Data().images = il->FData->images;
    Change();
    return;
  }
  TComponent::Assign(source);
}

// Between BeginUpdate and EndUpdate the change is only noted, and EndUpdate reports it later.
void TCustomImageList::Change() {
  if (FUpdateCount > 0) {
    FChanged = true;
    return;
  }
  if (OnChange) OnChange(this);
  const std::vector<TChangeLink*> links = FChangeLinks;  // a handler may unregister
  // A link that an earlier handler unregistered or moved to another list no longer has this list
  // as sender and is skipped.
  for (TChangeLink* link : links)
    if (link->FSender == this && link->OnChange) link->OnChange(this);
}

// A link belongs to one list at a time. Leaving the old list first also prevents a double entry:
// registering again with the same list just moves the link to the end of the order.
void TCustomImageList::RegisterChanges(TChangeLink* link) {
  if (!link) return;
  if (link->FSender) link->FSender->UnRegisterChanges(link);
  link->FSender = this;
  FChangeLinks.push_back(link);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* link) {
  if (!link) return;
  std::erase(FChangeLinks, link);
  // A link registered with another list keeps its sender.
  if (link->FSender == this) link->FSender = nullptr;
}

TChangeLink::~TChangeLink() {
  if (FSender) FSender->UnRegisterChanges(this);
}
void TCustomImageList::BeginUpdate() { ++FUpdateCount; }
void TCustomImageList::EndUpdate() {
  // Calls nest: after two BeginUpdate calls and three Adds, the first EndUpdate lowers the count
  // to 1 and the second to 0, which gives a single Change. Without a change in between nothing
  // runs, and a surplus EndUpdate is ignored.
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FChanged) {
    FChanged = false;
    Change();
  }
}

// Cuts a strip of pixels into images; `transparent` tells which pixels the mask removes.
static int AddStrip(TImageListData& d, const TSurface& s, bool keepAlpha, const std::function<bool(int, int)>& transparent) {
  // Checked before the first image is stored, so a failed add leaves the images as they were.
  if (s.width < d.width || s.height < d.height) throw EInvalidOperation("Invalid image size");
  const int first = static_cast<int>(d.images.size());
  // Whole images only: a strip 50 pixels wide cut at width 16 gives 3 images and the last 2
  // columns are dropped. Rows below the image height are ignored as well.
  const int count = s.width / d.width;
  for (int i = 0; i < count; ++i) {
    std::vector<uint32_t> img(static_cast<std::size_t>(d.width) * d.height);
    for (int y = 0; y < d.height; ++y)
      for (int x = 0; x < d.width; ++x) {
        const int sx = i * d.width + x;
        uint32_t v = s.Row(y)[sx];
        // A removed pixel loses its colour along with its alpha, as premultiplied pixels require.
        // Without alpha to keep, the remaining pixels become opaque.
        if (transparent && transparent(sx, y)) v = 0;
        else if (!keepAlpha) v |= 0xFF000000u;
        img[static_cast<std::size_t>(y) * d.width + x] = v;
      }
    d.images.push_back(std::move(img));
  }
  return first;
}

// Tells real alpha from an unused fourth byte. If the fourth byte is 0 throughout, Add makes the
// pixels opaque, since keeping those zeros would make the image invisible.
static bool HasAlpha(const TSurface& s) {
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (s.Row(y)[x] >> 24) return true;
  return false;
}

int TCustomImageList::Add(TBitmap* image, TBitmap* mask) {
  if (!image) return -1;
  TImageListData& d = Data();
  GdiBitmap* b = Bitmap(image->Handle());
  TSurface s = b->ReadSurface();
  const bool alpha = b->bpp == 32 && HasAlpha(s);
  TSurface m{};
  if (mask && Masked && !mask->Empty()) m = Bitmap(mask->Handle())->ReadSurface();
  // The predicate gets strip coordinates, so the mask is laid out like the whole strip. Pixels
  // beyond the mask's edges are kept, and a mask colour other than black removes the pixel.
  const int first = AddStrip(d, s, alpha, m.bits ? std::function<bool(int, int)>([&](int x, int y) {
    return x < m.width && y < m.height && (m.Row(y)[x] & 0xFFFFFF) != 0;
  }) : nullptr);
  Change();
  return first;
}

int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor) {
  if (!image) return -1;
  TImageListData& d = Data();
  // clDefault stands for the bitmap's own transparent colour.
  const COLORREF key = ColorToRGBValue(maskColor == clDefault ? image->TransparentColor() : maskColor);
  // A COLORREF has red in its low byte, a pixel has blue there, so the two are swapped: pure red
  // 0x0000FF becomes 0xFF0000.
  const uint32_t keyPixel = ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
  TSurface s = Bitmap(image->Handle())->ReadSurface();
  // Alpha in the bitmap is dropped: the comparison ignores the fourth byte and the pixels that
  // stay become opaque. An unmasked list removes none.
  const int first = AddStrip(d, s, false, Masked ? std::function<bool(int, int)>([&](int x, int y) {
    return (s.Row(y)[x] & 0xFFFFFF) == keyPixel;
  }) : nullptr);
  Change();
  return first;
}

int TCustomImageList::AddAlphaBitmapHandle(HBITMAP bitmap) {
  GdiBitmap* b = Bitmap(bitmap);
  if (!b) throw EInvalidOperation("Invalid bitmap handle");
  // The alpha is taken as it is, without the HasAlpha test of Add, so pixels with a fourth byte of
  // 0 count as transparent.
  const int first = AddStrip(Data(), b->ReadSurface(), true, nullptr);
  Change();
  return first;
}

int TCustomImageList::AddIcon(TIcon* icon) {
  if (!icon || icon->Empty()) return -1;
  TImageListData& d = Data();
  // The icon is drawn scaled to exactly the image size, so AddStrip cuts one image from it, with
  // the alpha the drawing left.
  TBitmap b(d.width, d.height, TPixelFormat::pf32bit);
  DrawIconEx(b.Canvas().Handle(), 0, 0, icon->Handle(), d.width, d.height, 0, nullptr, DI_NORMAL);
  b.Canvas().Refresh();
  TSurface s = Bitmap(b.Handle())->ReadSurface();
  const int first = AddStrip(d, s, true, nullptr);
  Change();
  return first;
}

void TCustomImageList::Replace(int index, TBitmap* image, TBitmap* mask) {
  if (index < 0 || index >= Count()) throw EInvalidOperation("Invalid image index " + std::to_string(index));
  // A temporary list runs the image through Add, so the size, mask and alpha rules are the same
  // and a failure there leaves this list untouched. If the strip holds several images the first is
  // used; a null image changes nothing.
  TCustomImageList tmp(nullptr);
  tmp.SetSize(Width(), Height());
  tmp.Masked = Masked;
  tmp.Add(image, mask);
  if (tmp.Count() == 0) return;
  FData->images[static_cast<std::size_t>(index)] = tmp.FData->images[0];
  Change();
}
void TCustomImageList::Delete(int index) {
  if (index < 0 || index >= Count()) throw EInvalidOperation("Invalid image index " + std::to_string(index));
  // Later images move down by one index.
  FData->images.erase(FData->images.begin() + index);
  Change();
}
// Keeps the block and its handle, so lists sharing it stay connected and become empty too. An
// already empty list sends no notification.
void TCustomImageList::Clear() {
  if (FData && !FData->images.empty()) {
    FData->images.clear();
    Change();
  }
}

void TCustomImageList::DrawToDC(HDC dc, int x, int y, int index, bool enabled) {
  // A bad index draws nothing, where Replace and Delete throw.
  if (index < 0 || index >= Count()) return;
  const TImageListData& d = *FData;
  TBitmap tmp(d.width, d.height, TPixelFormat::pf32bit);
  TSurface s = Bitmap(tmp.Handle())->Surface();
  const std::vector<uint32_t>& img = d.images[static_cast<std::size_t>(index)];
  for (int yy = 0; yy < d.height; ++yy)
    for (int xx = 0; xx < d.width; ++xx) {
      uint32_t v = img[static_cast<std::size_t>(yy) * d.width + xx];
      if (!enabled) {
        // Greyed: the luminance lifted towards white, alpha kept.
        const uint32_t a = v >> 24;
        // A pixel without alpha stays as it is, which also avoids dividing by zero below.
        if (a) {
          const uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
          // The weights add up to 256, and dividing by the alpha undoes the premultiplication. The
          // cap at 255 keeps the unsigned subtraction in the next step from wrapping when a colour
          // is larger than its alpha.
          const uint32_t straight = std::min<uint32_t>(255, ((77 * r + 151 * g + 28 * b) >> 8) * 255 / a);
          // Cuts the distance to white to three fifths: black 0 becomes 102 and white stays 255.
          const uint32_t grey = 255 - (255 - straight) * 3 / 5;
          // Premultiplies again, rounded. A pixel with alpha 128 and channels of 64 has straight
          // luminance 127, grey 179 and a stored value of 90.
          const uint32_t pg = (grey * a + 127) / 255;
          v = a << 24 | pg << 16 | pg << 8 | pg;
        }
      }
      s.Row(yy)[xx] = v;
    }
  HDC src = tmp.Canvas().Handle();
  // The background goes down first and shows through transparent pixels; with clNone the DC's own
  // content does.
  if (BkColor != clNone) {
    HBRUSH br = CreateSolidBrush(ColorToRGBValue(BkColor));
    gui::FillRect(dc, Bounds(x, y, d.width, d.height), br);
    DeleteObject(br);
  }
  // The constant alpha of 255 leaves the blending to the pixels' own alpha, which AC_SRC_ALPHA
  // expects premultiplied.
  AlphaBlend(dc, x, y, d.width, d.height, src, 0, 0, d.width, d.height, TBlendFunction{0, 0, 255, AC_SRC_ALPHA});
}

void TCustomImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) {
  DrawToDC(canvas.Handle(), x, y, index, enabled);
}

bool TCustomImageList::GetBitmap(int index, TBitmap* image) {
  // On false the caller's bitmap is untouched; otherwise its format and size are replaced.
  if (!image || index < 0 || index >= Count()) return false;
  image->SetPixelFormat(TPixelFormat::pf32bit);
  image->SetSize(Width(), Height());
  TSurface s = Bitmap(image->Handle())->Surface();
  const std::vector<uint32_t>& img = FData->images[static_cast<std::size_t>(index)];
  for (int y = 0; y < Height(); ++y) std::memcpy(s.Row(y), &img[static_cast<std::size_t>(y) * Width()], static_cast<std::size_t>(Width()) * 4);
  image->Changed();
  return true;
}

void TCustomImageList::GetIcon(int index, TIcon* icon) {
  if (!icon || index < 0 || index >= Count()) return;
  TBitmap color;
  GetBitmap(index, &color);
  // The icon is made from the 32-bit copy, so its transparency comes from the alpha; no mask is
  // filled in here.
  TIconInfo info;
  info.hbmColor = color.Handle();
  icon->SetHandle(CreateIconIndirect(info));
}

// ---- The "IL" stream ----

void TCustomImageList::WriteData(TStream& stream) {
  const int n = Count(), w = Width(), h = Height();
  // The header has 16 bits for the count.
  if (n > 0xFFFF) throw EWriteError("Too many images to store");
  uint8_t header[16] = {'I', 'L', 0x01, 0x01};
  // Low byte first: 300 is stored as 2C 01.
  auto put16 = [&](int at, int v) {
    header[at] = static_cast<uint8_t>(v);
    header[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  put16(4, n);
  put16(6, w);
  put16(8, h);
  const uint32_t bk = static_cast<uint32_t>(BkColor);
  for (int i = 0; i < 4; ++i) header[10 + i] = static_cast<uint8_t>(bk >> (8 * i));
  put16(14, Masked ? 1 : 0);
  stream.WriteBuffer(header, sizeof header);
  // An empty list still writes a strip one row high, and ReadData expects exactly that.
  TBitmap strip(w, std::max(1, h * n), TPixelFormat::pf32bit);
  TSurface s = Bitmap(strip.Handle())->Surface();
  // Image i starts at row i * h: with a height of 16, image 2 fills rows 32 to 47.
  for (int i = 0; i < n; ++i)
    for (int y = 0; y < h; ++y)
      std::memcpy(s.Row(i * h + y), &FData->images[static_cast<std::size_t>(i)][static_cast<std::size_t>(y) * w], static_cast<std::size_t>(w) * 4);
  std::vector<uint8_t> bmp = WriteBitmapFile(strip.Handle());
  WriteUInt32(stream, static_cast<uint32_t>(bmp.size()));
  stream.WriteBuffer(bmp.data(), bmp.size());
  if (Masked) {
    TBitmap mask(w, std::max(1, h * n), TPixelFormat::pf1bit);
    TSurface m = Bitmap(mask.Handle())->Surface();
    // White marks a fully transparent pixel. Partly transparent ones count as kept, and their
    // alpha survives in the strip.
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x) m.Row(y)[x] = (s.Row(y)[x] >> 24) ? 0xFF000000u : 0xFFFFFFFFu;
    std::vector<uint8_t> mb = WriteBitmapFile(mask.Handle());
    WriteUInt32(stream, static_cast<uint32_t>(mb.size()));
    stream.WriteBuffer(mb.data(), mb.size());
  }
}

void TCustomImageList::ReadData(TStream& stream) {
  // Reads one length-prefixed BMP. The length is checked against the bytes left in the stream
  // before the buffer is sized, so a damaged length cannot ask for a huge allocation.
  auto readBlock = [&](std::vector<uint8_t>& out) {
    uint32_t size = 0;
    if (stream.Read(&size, 4) != 4) BadStream();
    if (size < 26 || size > stream.GetSize() - stream.Position()) BadStream();
    out.resize(size);
    stream.ReadBuffer(out.data(), size);
  };
  uint8_t header[16];
  if (stream.Read(header, sizeof header) != sizeof header) BadStream();
  if (header[0] != 'I' || header[1] != 'L' || header[2] != 0x01 || header[3] != 0x01) BadStream();
  auto get16 = [&](int at) { return header[at] | header[at + 1] << 8; };
  const int n = get16(4), w = get16(6), h = get16(8), flags = get16(14);
  // Limits the column to 32768 rows, which is 2048 images at height 16. An empty list counts as
  // one image because its strip still has a row.
  if (w < 1 || h < 1 || w > 4096 || h > 4096 || int64_t{h} * std::max(n, 1) > 32768) BadStream();
  // The top byte is widened before the shift, since shifting it by 24 as an int could reach the
  // sign bit.
  const TColor bk = static_cast<TColor>(static_cast<uint32_t>(header[10]) | header[11] << 8 | header[12] << 16 |
                                        static_cast<uint32_t>(header[13]) << 24);
  std::vector<uint8_t> bytes;
  readBlock(bytes);
  std::vector<std::vector<uint32_t>> images;
  HBITMAP strip = nullptr;
  // Turns a bad BMP into the same EReadError as the other format failures.
  try {
    strip = ReadBitmapFile(bytes.data(), bytes.size());
  } catch (const EInvalidGraphic&) {
    BadStream();
  }
  TBitmap holder;
  holder.SetHandle(strip);
  GdiBitmap* b = Bitmap(strip);
  // The strip must match the header exactly, because the loop below addresses its rows and columns
  // by the header's numbers.
  if (b->width != w || b->height != std::max(1, h * n) || b->bpp != 32) BadStream();
  TSurface s = b->ReadSurface();
  std::vector<uint8_t> maskBytes;
  TBitmap maskHolder;
  TSurface m{};
  if (flags & 1) {
    readBlock(maskBytes);
    HBITMAP mh = nullptr;
    try {
      mh = ReadBitmapFile(maskBytes.data(), maskBytes.size());
    } catch (const EInvalidGraphic&) {
      BadStream();
    }
    maskHolder.SetHandle(mh);
    GdiBitmap* mb = Bitmap(mh);
    if (mb->width != w || mb->height != b->height) BadStream();
    m = mb->ReadSurface();
  }
  for (int i = 0; i < n; ++i) {
    std::vector<uint32_t> img(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t v = s.Row(i * h + y)[x];
        // The mask wins over the strip: a masked pixel becomes 0 whatever colour or alpha was
        // stored.
        if (m.bits && (m.Row(i * h + y)[x] & 0xFFFFFF)) v = 0;
        img[static_cast<std::size_t>(y) * w + x] = v;
      }
    images.push_back(std::move(img));
  }
  // The members are first touched here, after the last format check, which is why a bad stream
  // leaves the list unchanged. A shared block is refilled in place, so the lists sharing it get
  // the new images too.
  FWidth = w;
  FHeight = h;
  Data();
  FData->width = w;
  FData->height = h;
  FData->images = std::move(images);
  Masked = (flags & 1) != 0;
  BkColor = bk;
  Change();
}

void TCustomImageList::DefineProperties(TFiler& filer) {
  // The count decides whether there is anything to store, so an empty list writes no Bitmap
  // property.
  filer.DefineBinaryProperty("Bitmap", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); }, Count() > 0);
}

}  // namespace gui

// Recorded pictures: a metafile sized in pixels, drawn into through a metafile canvas and played
// back stretched onto any canvas.
//
// The layer records a picture as the pixels drawn at the metafile's own size: a metafile canvas
// opens a drawing surface of the metafile's width and height, white at the start, and closing the
// canvas (destroying it) makes what was drawn the metafile's picture. Playing back stretches the
// picture from the size it was recorded at onto the target rectangle, smoothing when it shrinks or
// grows. A metafile of size 0 in either direction, or one never drawn into, is empty and plays
// back nothing. The stored form is a BMP file of the picture.
#pragma once

#include <memory>

#include "platform/gui/Graphics.h"

namespace gui {

class TMetafile : public TGraphic {
 public:
  TMetafile();
  ~TMetafile() override;
  std::string ClassName() const override { return "TMetafile"; }
  void Assign(const TPersistent* source) override;

  bool Empty() const override;
  // The size the picture is played back at by default, in pixels.
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  void SetWidth(int w) override { SetSize(w, FHeight); }
  void SetHeight(int h) override { SetSize(FWidth, h); }
  // Negative sizes count as 0; the recorded picture stays (it is stretched on playback).
  void SetSize(int w, int h) override;
  // Forgets the picture and the size.
  void Clear();
  // Plays the picture back stretched onto the rectangle; nothing while empty.
  void Draw(TCanvas& canvas, const TRect& rect) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

 private:
  friend class TMetafileCanvas;
  void TakePicture(std::unique_ptr<TBitmap> picture);

  int FWidth = 0, FHeight = 0;
  std::unique_ptr<TBitmap> FPicture;  // nil until something was recorded
};

// The canvas that records into a metafile. `reference` (the screen when nil) is the device the
// drawing is meant for; pixels map one to one. Destroying the canvas completes the metafile.
class TMetafileCanvas : public TCanvas {
 public:
  TMetafileCanvas(TMetafile& metafile, HDC reference);
  ~TMetafileCanvas() override;
  std::string ClassName() const override { return "TMetafileCanvas"; }

 protected:
  void CreateHandle() override;

 private:
  TMetafile& FMetafile;
  std::unique_ptr<TBitmap> FSurface;
  HGDIOBJ FOldBitmap = nullptr;
};

}  // namespace gui

// The start menu's own large images (32 x 32, indexes 0 to 12): a coloured tile with a white mark
// for each action, drawn once into the window's image list.
#include "gui/docform/GUIDocForm.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/ImgList.h"

using namespace gui;

namespace {

// Pixels of this colour become transparent when the image is added, so no tile or mark may use it.
constexpr TColor kMaskColor = 0xFF00FF;

// What an image shows on its tile.
enum class TMark { Person, Device, Gear, Blank, Puzzle, Box, Lines, Cabinet, Arrow, Branch, Tag, Bubble, Book };

struct TStartMenuImage {
  TColor Tile;
  TMark Mark;
};

// The position here is the image index that the actions pass: 7 from actVaultExplorer picks the
// cabinet. An entry inserted in the middle would shift every later image.
const TStartMenuImage kImages[] = {
    {0xB07830, TMark::Person},  {0x408040, TMark::Device}, {0x707070, TMark::Gear},   {0x909090, TMark::Blank},
    {0x3070C0, TMark::Puzzle},  {0x909090, TMark::Box},    {0x909090, TMark::Lines},  {0x905030, TMark::Cabinet},
    {0x2090D0, TMark::Arrow},   {0x8040A0, TMark::Branch}, {0x4060D0, TMark::Tag},    {0x30A070, TMark::Bubble},
    {0x806020, TMark::Book},
};

// Draws over a tile that is already painted. Details that should look cut out are drawn in the
// tile's colour, repeated here as a literal, so a tile colour changed in kImages must be changed
// here as well.
void DrawMark(TCanvas& canvas, TMark mark) {
  canvas.Brush().SetColor(clWhite);
  canvas.Pen().SetColor(clWhite);
  switch (mark) {
    case TMark::Person:
      canvas.Ellipse(12, 6, 20, 14);
      canvas.RoundRect(8, 16, 24, 27, 6, 6);
      break;
    case TMark::Device:
      canvas.Rectangle(9, 7, 23, 25);
      canvas.Brush().SetColor(0x408040);
      canvas.Rectangle(12, 10, 20, 18);
      break;
    case TMark::Gear:
      canvas.Ellipse(8, 8, 24, 24);
      canvas.Rectangle(14, 4, 18, 28);
      canvas.Rectangle(4, 14, 28, 18);
      // The hub comes last, since the two crossing bars would otherwise cover it.
      canvas.Brush().SetColor(0x707070);
      canvas.Ellipse(13, 13, 19, 19);
      break;
    case TMark::Puzzle:
      canvas.Rectangle(8, 10, 22, 24);
      canvas.Ellipse(12, 5, 18, 11);
      canvas.Ellipse(21, 14, 27, 20);
      break;
    case TMark::Cabinet:
      canvas.Rectangle(8, 6, 24, 26);
      // Only the pen changes; the brush stays white, so the divider and the two handles appear as
      // thin lines on the white body.
      canvas.Pen().SetColor(0x905030);
      canvas.MoveTo(8, 16);
      canvas.LineTo(24, 16);
      canvas.Rectangle(14, 10, 18, 12);
      canvas.Rectangle(14, 20, 18, 22);
      break;
    case TMark::Arrow:
      canvas.Polygon({TPoint{16, 5}, TPoint{26, 15}, TPoint{20, 15}, TPoint{20, 26}, TPoint{12, 26}, TPoint{12, 15},
                      TPoint{6, 15}});
      break;
    case TMark::Branch:
      canvas.Ellipse(8, 5, 14, 11);
      canvas.Ellipse(8, 21, 14, 27);
      canvas.Ellipse(19, 11, 25, 17);
      // The bars overlap the circles by a pixel or more, so the branch reads as one joined shape.
      canvas.Rectangle(10, 10, 12, 22);
      canvas.Rectangle(12, 14, 20, 16);
      break;
    case TMark::Tag:
      canvas.Polygon({TPoint{6, 10}, TPoint{18, 10}, TPoint{26, 16}, TPoint{18, 22}, TPoint{6, 22}});
      break;
    case TMark::Bubble:
      canvas.RoundRect(5, 7, 27, 21, 8, 8);
      canvas.Polygon({TPoint{10, 20}, TPoint{16, 20}, TPoint{9, 27}});
      break;
    case TMark::Book:
      canvas.Rectangle(8, 6, 24, 26);
      canvas.Pen().SetColor(0x806020);
      // Three lines of text, at y = 11, 16 and 21.
      for (int y = 11; y <= 21; y += 5) {
        canvas.MoveTo(11, y);
        canvas.LineTo(21, y);
      }
      break;
    case TMark::Blank:
    case TMark::Box:
    case TMark::Lines:
      canvas.Rectangle(10, 10, 22, 22);
      break;
  }
}

}  // namespace

// The size is set before any image is added, and table order gives the indexes 0 to 12.
void FillStartMenuLargeImages(TCustomImageList& images) {
  images.SetSize(32, 32);
  for (const TStartMenuImage& image : kImages) {
    TBitmap bitmap(32, 32);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush().SetColor(kMaskColor);
    canvas.Pen().SetColor(kMaskColor);
    // The whole square is filled with the mask colour first; the rounded tile then leaves the rim
    // and corners uncovered, and those become transparent.
    canvas.Rectangle(0, 0, 32, 32);
    canvas.Brush().SetColor(image.Tile);
    canvas.Pen().SetColor(image.Tile);
    canvas.RoundRect(1, 1, 31, 31, 8, 8);
    DrawMark(canvas, image.Mark);
    images.AddMasked(&bitmap, kMaskColor);
  }
}

// The pieces the library's own-drawn edit (xp/edits/XPEdits.h) and the tree list's in-place edit
// (xp/edits/XPDXEdits.h) share although they stand on different control bases: measuring the
// text with the control's font, answering the edit-control interface, the text messages, the
// hot-track underline and the standard context menu's states. Main thread.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/ComBase.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Messages.h"
#include "xp/edits/XPEditModel.h"

struct IEditControl;

// Runs `measure` on a DC holding the font: the window's canvas (given the font first) when there
// is one, else a memory DC made for the call.
void XPEditWithMeasureDC(gui::TCanvas* windowCanvas, gui::TFont& font, const std::function<void(gui::HDC)>& measure);
// The pixel extents of each prefix of the text (empty when it cannot be measured).
void XPEditPartialExtents(gui::HDC dc, std::u32string_view text, std::vector<int>& extents);
// The font's overhang and height on the DC; 0 when the metrics cannot be read.
int XPEditOverhang(gui::HDC dc);
int XPEditTextHeight(gui::HDC dc);

// QueryInterface of an edit: IEditControl and IInterface answer `edit`.
HRESULT XPEditQueryInterface(IEditControl* edit, const GUID& iid, void** obj);

// WM_GETTEXT, WM_GETTEXTLENGTH and WM_SETTEXT for an edit showing the model's text; `setText`
// assigns a text. False for every other message.
bool XPEditTextMessage(const TXPEditModel& model, gui::TMessage& m, const std::function<void(std::string_view)>& setText);

// Underlines the font while the edit is hot, transparent and hot-tracking; takes the underline away
// otherwise (the font is touched only when its style changes).
void XPEditUpdateHotTrack(gui::TFont& font, bool underline);

// The standard edit menu bound to `edit` with its items enabled for the model's state; `paste`
// tells whether there is text to paste.
gui::TPopupMenu* XPEditStandardMenu(gui::TComponent* edit, const TXPEditModel& model, bool paste);

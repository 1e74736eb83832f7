// Recorded drawing: device contexts and brushes are counted while they live,
// and every fill is kept with the window it was drawn on.
#include <algorithm>
#include <set>

#include "platform/standin/dialog_windows.h"
#include "platform/standin/standin.h"

// Stands in for the drawing calls by recording them. GetDC and CreateSolidBrush hand out heap
// objects and enter them in live sets, FillRect appends to one shared record, and SwatchColor
// reads that record back to tell what colour a control shows. Handles are looked up in the sets
// before they are dereferenced, so a released or unknown one makes the call fail.
struct StandinDC {
    HWND window;
};

struct StandinBrush {
    COLORREF color;
};

static std::set<HDC>& DeviceContexts() {
    static std::set<HDC> live;
    return live;
}

static std::set<HBRUSH>& Brushes() {
    static std::set<HBRUSH> live;
    return live;
}

// Kept in drawing order, which SwatchColor relies on to find the latest fill.
static std::vector<standin::Fill>& FillRecord() {
    static std::vector<standin::Fill> fills;
    return fills;
}

static bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace standin {

const std::vector<Fill>& Fills() { return FillRecord(); }

// Called for a dialog and its controls when they are torn down, so their fills can be read only
// before that.
void ForgetFills(HWND window) {
    std::erase_if(FillRecord(), [window](const Fill& fill) { return fill.window == window; });
}

std::optional<COLORREF> SwatchColor(HWND dialog, int id) {
    const HWND control = GetDlgItem(dialog, id);
    const std::optional<RECT> client = ClientRectOf(control);
    if (!client) return std::nullopt;
    // The swatch is the client area less a one-pixel border: a 40 by 20 control needs a fill of
    // exactly {1, 1, 39, 19}.
    const RECT inside{client->left + 1, client->top + 1, client->right - 1, client->bottom - 1};
    const auto& fills = FillRecord();
    // Searches backwards so that the newest matching fill wins over older ones.
    const auto last = std::find_if(fills.rbegin(), fills.rend(), [&](const Fill& fill) {
        return fill.window == control && SameRect(fill.rect, inside);
    });
    return last != fills.rend() ? std::optional(last->color) : std::nullopt;
}

int LiveDeviceContexts() { return int(DeviceContexts().size()); }

int LiveBrushes() { return int(Brushes().size()); }

}  // namespace standin

extern "C" {

HDC GetDC(HWND window) {
    if (!standin::ClientRectOf(window)) return nullptr;
    HDC dc = new StandinDC{window};
    DeviceContexts().insert(dc);
    return dc;
}

int ReleaseDC(HWND window, HDC dc) {
    // Only to the window it was taken from; otherwise it stays taken.
    if (!DeviceContexts().count(dc) || dc->window != window) return 0;
    DeviceContexts().erase(dc);
    delete dc;
    return 1;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    HBRUSH brush = new StandinBrush{color};
    Brushes().insert(brush);
    return brush;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!DeviceContexts().count(dc) || !Brushes().count(brush) || !rect) return 0;
    // Copies the window and colour, so the record stays valid after the device context and brush
    // are gone.
    FillRecord().push_back({dc->window, *rect, brush->color});
    return 1;
}

// Only brushes are known here; any other handle is refused without being dereferenced.
BOOL DeleteObject(HGDIOBJ object) {
    const auto brush = Brushes().find(static_cast<HBRUSH>(object));
    if (brush == Brushes().end()) return FALSE;
    delete *brush;
    Brushes().erase(brush);
    return TRUE;
}

}  // extern "C"

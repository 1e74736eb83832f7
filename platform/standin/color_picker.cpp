// The colour picker, answered by the driver that the host installs.
#include "platform/standin/standin.h"

constexpr int kCustomColorSlots = 16;

// Like the system's picker, every picker that opens fills slot 0 first with
// "add to custom colours".
static int NextCustomSlot = 0;

static standin::ColorPickerDriver& PickerDriver() {
    static standin::ColorPickerDriver driver;
    return driver;
}

namespace standin {

void SetColorPickerDriver(ColorPickerDriver driver) { PickerDriver() = std::move(driver); }

int PickerAddCustomColor(const CHOOSECOLORA& choose, COLORREF color) {
    const int slot = NextCustomSlot;
    if (choose.lpCustColors) choose.lpCustColors[slot] = color;
    NextCustomSlot = (slot + 1) % kCustomColorSlots;
    return slot;
}

}  // namespace standin

extern "C" BOOL ChooseColorA(CHOOSECOLORA* choose) {
    if (!choose || choose->lStructSize != sizeof *choose) return FALSE;
    NextCustomSlot = 0;
    // A copy: the driver may install another one.
    const standin::ColorPickerDriver driver = PickerDriver();
    const std::optional<COLORREF> picked = driver ? driver(*choose) : std::nullopt;
    // Cancel leaves the result colour as it was given.
    if (!picked) return FALSE;
    choose->rgbResult = *picked;
    return TRUE;
}

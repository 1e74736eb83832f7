// The keyboard as a run sees it: no key is down, except Escape from a chosen
// poll on, so that a test can stop a run at a known point.
#include "platform/standin/standin.h"

static int EscapeDownFrom = 0;
static int EscapePollCount = 0;

namespace standin {

void SetEscapeDownFromCall(int call) {
    EscapeDownFrom = call;
    EscapePollCount = 0;
}

int EscapePolls() { return EscapePollCount; }

}  // namespace standin

extern "C" SHORT GetAsyncKeyState(int virtualKey) {
    if (virtualKey != VK_ESCAPE) return 0;
    ++EscapePollCount;
    // Down now (top bit) and pressed since the last poll (bottom bit).
    const bool down = EscapeDownFrom > 0 && EscapePollCount >= EscapeDownFrom;
    return down ? SHORT(0x8001) : SHORT(0);
}

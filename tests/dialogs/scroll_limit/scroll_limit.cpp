// A description with SCROLL_COUNT scroll bindings: compiles up to
// kMaxScrollBindings, and fails to compile above it.
#include "frame/option_dialog.h"

extern const DialogDescription Dialog;

static constexpr ScrollBinding Scrolls[SCROLL_COUNT] = {};

constexpr DialogDescription Dialog = {
    .scrolls = Scrolls,
};

// Prints every settings record ormel-host knows, one field a line, for the
// check of the README's field table: file, name, kind, minimum, maximum,
// default, bytes of an element, elements, the shown number's form and name,
// and a choice's labels, separated by tabs.
#include <cstdio>

#include "host/records/record_layouts.h"

int main() {
    static const char* const kKinds[] = {"number", "color", "customColors", "check", "choice", "reserved"};
    static const char* const kForms[] = {"value", "twiceMinusOne", "plusTwo"};
    for (const RecordLayout* layout : KnownRecordLayouts()) {
        for (int32_t i = 0; i < layout->fieldCount; ++i) {
            const RecordField& f = layout->fields[i];
            std::printf("%s\t%s\t%s\t%d\t%d\t%u\t%d\t%d\t%s\t%s\t", layout->settingsFileName, f.name,
                        kKinds[f.kind], f.minimum, f.maximum, f.defaultValue, f.bytes, f.count,
                        kForms[f.shown.form], f.shown.name ? f.shown.name : "");
            for (int32_t label = 0; f.labels && label <= f.maximum; ++label)
                std::printf("%s%s", label ? "," : "", f.labels[label]);
            std::printf("\n");
        }
    }
    return 0;
}

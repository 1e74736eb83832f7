/*
 * Turns each filter's OperationFacts into a GObject type whose behaviour is driven by those facts
 * and the settings field table. RegisterOperation builds the enum types and class data, then
 * registers the type; InitClass receives the class data as an argument, the instance code finds it
 * through the type's qdata. Setting a property only edits the instance's raw settings record.
 * Prepare turns that record into the run, and ProcessRows or ProcessPadded applies the run to the
 * pixels. Both work in 8-bit R'G'B'A, reordered to blue, green, red for the filter's step, with
 * alpha carried around it.
 */
#include "gegl/operation.h"

#include <gegl-plugin.h>
#include <gegl.h>
#include <operation/gegl-operation-area-filter.h>
#include <operation/gegl-operation-point-filter.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// What one operation instance holds: its settings record, set through the
// properties, and the run prepared from it.
struct OperationState {
    // Owned by the instance; null for a filter without settings.
    uint8_t* record;
    // Owned too, but made and deleted through the facts, since its type is not known here.
    void* run;
};

// GObject needs the parent instance first, so that one pointer serves as both.
struct RowInstance {
    GeglOperationPointFilter parent;
    OperationState state;
};

// The same state behind a different parent, so it may lie at another offset than in RowInstance;
// StateOf picks the right one.
struct PaddedInstance {
    GeglOperationAreaFilter parent;
    OperationState state;
};

// What the class knows beside GEGL's class: the filter, and the enum type of
// each choice field (by field index).
struct OperationClassData {
    // Not copied: the facts passed to RegisterOperation must outlive the type.
    const OperationFacts* facts;
    std::vector<GType> choiceTypes;
};

GQuark ClassDataQuark() {
    static const GQuark quark = g_quark_from_static_string("ormel-operation-class-data");
    return quark;
}

// Type qdata is not inherited, so the type must be exactly one that RegisterOperation registered;
// a type derived from it would find null here.
const OperationClassData& ClassDataOf(GType type) {
    return *static_cast<const OperationClassData*>(g_type_get_qdata(type, ClassDataQuark()));
}

const OperationFacts& FactsOf(gpointer object) { return *ClassDataOf(G_OBJECT_TYPE(object)).facts; }

// The choice by paddedRow must match the instance size and parent that RegisterOperation chose by
// the same test.
OperationState& StateOf(gpointer object) {
    return FactsOf(object).paddedRow ? reinterpret_cast<PaddedInstance*>(object)->state
                                     : reinterpret_cast<RowInstance*>(object)->state;
}

// GEGL's spelling of a field name: "redPlus" -> "red-plus".
std::string PropertyName(const char* fieldName) {
    std::string name;
    for (const char* c = fieldName; *c; ++c) {
        // Each capital starts a new word, so a run of them is split: "useRGB" gives "use-r-g-b".
        // The cast keeps negative char values away from isupper and tolower, where they are
        // undefined.
        if (std::isupper(static_cast<unsigned char>(*c))) {
            if (!name.empty()) name += '-';
            name += char(std::tolower(static_cast<unsigned char>(*c)));
        } else {
            name += *c;
        }
    }
    return name;
}

// The dialog's label for a property: "red-plus" -> "Red plus".
std::string PropertyLabel(const std::string& name) {
    std::string label = name;
    std::replace(label.begin(), label.end(), '-', ' ');
    label[0] = char(std::toupper(static_cast<unsigned char>(label[0])));
    return label;
}

std::string LowerCase(const char* text) {
    std::string lower = text;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// #RRGGBB of a COLORREF 0x00BBGGRR.
std::string ColorText(uint32_t color) {
    // Seven characters and the terminating zero. The low byte is red: 0x563412 gives "#123456".
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", unsigned(color & 0xFF), unsigned(color >> 8 & 0xFF),
                  unsigned(color >> 16 & 0xFF));
    return text;
}

// The stored value a shown number stands for: the largest whose readout
// does not exceed it, so that an even reach runs as the odd one below.
int32_t StoredForShown(const RecordField& field, int32_t shown) {
    // The scan relies on readouts that grow with the stored value. If stored 1, 2 and 3 read 3, 5
    // and 7, a shown 6 gives 2; a number below the first readout gives the minimum.
    int32_t stored = field.minimum;
    for (int32_t value = field.minimum; value <= field.maximum; ++value)
        if (int64_t(ReadoutOf(field.shown.form, value)) <= shown) stored = value;
    return stored;
}

// The excluded kinds stay in the record with their defaults and still reach the filter's Prepare.
bool IsProperty(const RecordField& field) {
    return field.kind != kFieldReserved && field.kind != kFieldCustomColors;
}

// The construct flag makes GObject set each property once while an instance is created, so the
// defaults pass through SetProperty. The static strings flag makes it keep the name pointers
// without copying them, hence the interned strings in PropertyOf.
const GParamFlags kPropertyFlags =
    GParamFlags(G_PARAM_READWRITE | G_PARAM_CONSTRUCT | G_PARAM_STATIC_STRINGS | GEGL_PARAM_PAD_INPUT);

GParamSpec* PropertyOf(const RecordField& field, GType choiceType) {
    // The names live as long as the class: the module stays loaded.
    const std::string name = field.shown.name ? field.shown.name : PropertyName(field.name);
    const char* spelled = g_intern_string(name.c_str());
    const char* label = g_intern_string(PropertyLabel(name).c_str());
    switch (field.kind) {
        case kFieldNumber: {
            // The range and default are given as shown numbers, not stored ones; SetProperty and
            // GetProperty convert between the two.
            const int32_t low = int32_t(ReadoutOf(field.shown.form, field.minimum));
            const int32_t high = int32_t(ReadoutOf(field.shown.form, field.maximum));
            const int32_t standard = int32_t(ReadoutOf(field.shown.form, int32_t(field.defaultValue)));
            GParamSpec* property = gegl_param_spec_int(spelled, label, nullptr, low, high, standard, low, high, 1.0,
                                                       kPropertyFlags);
            // The dialog's steps: a reach moves by 2.
            const int32_t step = int32_t(ReadoutOf(field.shown.form, field.minimum + 1)) - low;
            // The distance between the first two readouts: with 3 and 5 the step is 2, so that
            // stepping lands on numbers that have a stored value.
            GEGL_PARAM_SPEC_INT(property)->ui_step_small = step;
            GEGL_PARAM_SPEC_INT(property)->ui_step_big = step;
            return property;
        }
        case kFieldColor:
            return gegl_param_spec_color_from_string(spelled, label, nullptr, ColorText(field.defaultValue).c_str(),
                                                     kPropertyFlags);
        case kFieldCheck:
            return g_param_spec_boolean(spelled, label, nullptr, field.defaultValue != 0, kPropertyFlags);
        case kFieldChoice:
            // The enum's values are the stored ones, so the default needs no conversion.
            return g_param_spec_enum(spelled, label, nullptr, choiceType, gint(field.defaultValue), kPropertyFlags);
        case kFieldCustomColors:
        case kFieldReserved: break;
    }
    // Reached for the kinds that IsProperty rejects; InitClass does not ask for those.
    return nullptr;
}

// Writes one value into the record. The run is left alone until the next Prepare.
void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec*) {
    // InitClass installs field f under the ID f + 1, so the ID leads straight back to the field.
    const RecordField& field = FactsOf(object).layout->fields[id - 1];
    uint8_t* record = StateOf(object).record;
    uint32_t stored = 0;
    switch (field.kind) {
        case kFieldNumber: {
            const int32_t v = g_value_get_int(value);
            stored = uint32_t(field.shown.name ? StoredForShown(field, v) : v);
            break;
        }
        case kFieldColor: {
            // As the picker stores it: the 8-bit gamma-encoded red, green and blue.
            uint8_t rgb[3] = {0, 0, 0};
            // A null color leaves rgb at zero and so stores black.
            if (GeglColor* color = GEGL_COLOR(g_value_get_object(value)))
                gegl_color_get_pixel(color, babl_format("R'G'B' u8"), rgb);
            // Red goes into the low byte: 0x12, 0x34, 0x56 is stored as 0x563412.
            stored = uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16;
            break;
        }
        case kFieldCheck: stored = g_value_get_boolean(value) ? 1 : 0; break;
        case kFieldChoice: stored = uint32_t(g_value_get_enum(value)); break;
        case kFieldCustomColors:
        case kFieldReserved: return;
    }
    SetFieldElement(field, record, 0, stored);
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec*) {
    const RecordField& field = FactsOf(object).layout->fields[id - 1];
    const uint32_t stored = FieldElement(field, StateOf(object).record, 0);
    switch (field.kind) {
        // The readout of what was stored, which can differ from the number set: in a named field
        // with readouts 3, 5 and 7, setting 6 reads back as 5.
        case kFieldNumber: g_value_set_int(value, gint(ReadoutOf(field.shown.form, int32_t(stored)))); break;
        // The value takes over the new color's reference, so nothing is released here.
        case kFieldColor: g_value_take_object(value, gegl_color_new(ColorText(stored).c_str())); break;
        case kFieldCheck: g_value_set_boolean(value, stored != 0); break;
        case kFieldChoice: g_value_set_enum(value, gint(stored)); break;
        case kFieldCustomColors:
        case kFieldReserved: break;
    }
}

// Runs before GObject sets the construct properties, so the record must exist by the end of it for
// SetProperty to write into.
void InitInstance(GTypeInstance* instance, gpointer) {
    const OperationFacts& facts = FactsOf(instance);
    OperationState& state = StateOf(instance);
    state.record = nullptr;
    if (facts.layout) {
        state.record = static_cast<uint8_t*>(g_malloc0(gsize(facts.layout->size)));
        ApplyFieldDefaults(*facts.layout, state.record);
    }
    // Only created here; it is filled from the record by Prepare.
    state.run = facts.newRun();
}

// Frees what InitInstance made, then hands on to the parent class, which must come last because
// the state lies within the instance. The parent is found from the object's own class, which is
// right only while no type derives from these.
void Finalize(GObject* object) {
    OperationState& state = StateOf(object);
    FactsOf(object).deleteRun(state.run);
    g_free(state.record);
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

// The primes mean gamma-encoded components: the steps get the same kind of bytes as the color
// properties store.
const Babl* PixelFormat() { return babl_format("R'G'B'A u8"); }

// The run from the properties as they stand, before GEGL processes anything.
void Prepare(GeglOperation* operation) {
    const OperationFacts& facts = FactsOf(operation);
    OperationState& state = StateOf(operation);
    // The record is null for a filter without settings; OperationSteps::Prepare then passes
    // default settings and does not read it.
    facts.prepare(state.run, state.record);
    if (facts.paddedRow) {
        GeglOperationAreaFilter* area = GEGL_OPERATION_AREA_FILTER(operation);
        // A negative margin counts as none. GEGL uses these four to work out how much input a
        // region needs, and ProcessPadded reads its margin back from them.
        const int32_t margin = std::max(facts.margin(state.run), 0);
        area->left = area->right = area->top = area->bottom = margin;
    }
    gegl_operation_set_format(operation, "input", PixelFormat());
    gegl_operation_set_format(operation, "output", PixelFormat());
}

// The rows of the region in the plug-ins' order, blue, green, red, through
// the row step; alpha stays as it was.
gboolean ProcessRows(GeglOperation* operation, void* in, void* out, glong pixels, const GeglRectangle* region,
                     gint) {
    // May run on several threads at once for one instance, so the run is only read and the row
    // buffer is local.
    const OperationFacts& facts = FactsOf(operation);
    const void* run = StateOf(operation).run;
    const int32_t width = region->width;
    // Also keeps the division below from dividing by zero: 640 pixels at width 64 make 10 rows.
    if (pixels == 0 || width == 0) return TRUE;
    // The host's row buffer: the row and 100 bytes beyond it.
    std::vector<uint8_t> row(size_t(width) * 3 + 100);
    const uint8_t* from = static_cast<const uint8_t*>(in);
    uint8_t* to = static_cast<uint8_t*>(out);
    for (glong y = 0; y < pixels / width; ++y, from += 4 * width, to += 4 * width) {
        for (int32_t x = 0; x < width; ++x) {
            row[3 * x] = from[4 * x + 2];
            row[3 * x + 1] = from[4 * x + 1];
            row[3 * x + 2] = from[4 * x];
        }
        // The step gets image coordinates, not ones within the region, so that a pattern that
        // depends on position continues across regions.
        facts.row(run, region->x, int32_t(region->y + y), width, row.data());
        for (int32_t x = 0; x < width; ++x) {
            // Read before the pixel is written, so that the loop also works when in and out are
            // the same memory.
            const uint8_t alpha = from[4 * x + 3];
            to[4 * x] = row[3 * x + 2];
            to[4 * x + 1] = row[3 * x + 1];
            to[4 * x + 2] = row[3 * x];
            to[4 * x + 3] = alpha;
        }
    }
    return TRUE;
}

// The region and its margins, read with the clamped abyss, make the padded
// image that the padded image driver makes of a whole image: outside the
// image, its edge pixels repeated. Each output row is then the star row's.
gboolean ProcessPadded(GeglOperation* operation, GeglBuffer* input, GeglBuffer* output,
                       const GeglRectangle* region, gint) {
    const OperationFacts& facts = FactsOf(operation);
    const void* run = StateOf(operation).run;
    // The same on all four sides, as Prepare set it.
    const int32_t margin = GEGL_OPERATION_AREA_FILTER(operation)->left;
    const int32_t width = region->width, height = region->height;
    if (width == 0 || height == 0) return TRUE;

    // With margin 2, a 10 x 8 region at (20, 30) becomes 14 x 12 at (18, 28).
    const GeglRectangle around = {region->x - margin, region->y - margin, width + 2 * margin,
                                  height + 2 * margin};
    std::vector<uint8_t> source(size_t(around.width) * size_t(around.height) * 4);
    gegl_buffer_get(input, &around, 1.0, PixelFormat(), source.data(), around.width * 4, GEGL_ABYSS_CLAMP);

    // As the driver lays it out: block row 0 is the output row, the image
    // and its margins follow, and 100 bytes more.
    const ptrdiff_t stride = ptrdiff_t(around.width) * 3;
    std::vector<uint8_t> block(size_t(stride) * size_t(around.height + 1) + 100);
    // Points at the region's first pixel, past the output row, the top margin rows and the left
    // margin. With width 10 and margin 2 the stride is 42 and the offset 42 + 84 + 6 = 132.
    const PaddedImage image = {block.data() + stride + margin * stride + 3 * ptrdiff_t(margin), stride, width,
                               height, margin};
    // Fills the margins along with the region: y = 0 is the row at -margin.
    for (int32_t y = 0; y < around.height; ++y) {
        const uint8_t* from = source.data() + size_t(y) * around.width * 4;
        uint8_t* to = PaddedPixel(image, -margin, y - margin);
        for (int32_t x = 0; x < around.width; ++x) {
            to[3 * x] = from[4 * x + 2];
            to[3 * x + 1] = from[4 * x + 1];
            to[3 * x + 2] = from[4 * x];
        }
    }

    // Scratch memory for the step, shared by all rows of this region; a filter that asks for none
    // gets null.
    std::vector<uint8_t> work(size_t(width) * size_t(facts.workBytesPerColumn));
    std::vector<uint8_t> result(size_t(width) * size_t(height) * 4);
    for (int32_t y = 0; y < height; ++y) {
        // The output goes to block row 0, outside the padded image, so that later rows still see
        // unchanged neighbours.
        facts.paddedRow(run, image, y, block.data(), work.empty() ? nullptr : work.data());
        // The alpha byte of the region's first pixel in row y, margins skipped; alpha[4 * x] then
        // steps from pixel to pixel.
        const uint8_t* alpha = source.data() + (size_t(y + margin) * around.width + margin) * 4 + 3;
        uint8_t* to = result.data() + size_t(y) * width * 4;
        for (int32_t x = 0; x < width; ++x) {
            to[4 * x] = block[3 * x + 2];
            to[4 * x + 1] = block[3 * x + 1];
            to[4 * x + 2] = block[3 * x];
            to[4 * x + 3] = alpha[4 * x];
        }
    }
    // Written once the whole region is done, after all input has been read.
    gegl_buffer_set(output, region, 0, PixelFormat(), result.data(), width * 4);
    return TRUE;
}

// The picture keeps its size: the margins are read, never drawn.
GeglRectangle InputBox(GeglOperation* operation) {
    // Null when nothing is connected to the input; the output is then empty.
    if (const GeglRectangle* box = gegl_operation_source_get_bounding_box(operation, "input")) return *box;
    return GeglRectangle{0, 0, 0, 0};
}

// The policy that ProcessPadded also passes to gegl_buffer_get; the two should stay alike.
GeglAbyssPolicy ClampedAbyss(GeglOperation*, const gchar*) { return GEGL_ABYSS_CLAMP; }

// Runs once per type, when its class is first needed. The class data comes as an argument.
void InitClass(gpointer klass, gpointer classData) {
    const OperationClassData& data = *static_cast<const OperationClassData*>(classData);
    const OperationFacts& facts = *data.facts;
    GObjectClass* objectClass = G_OBJECT_CLASS(klass);
    GeglOperationClass* operationClass = GEGL_OPERATION_CLASS(klass);
    // Set before the properties are installed: GObject refuses a writable property on a class
    // without a setter.
    objectClass->set_property = SetProperty;
    objectClass->get_property = GetProperty;
    objectClass->finalize = Finalize;
    operationClass->prepare = Prepare;
    // Lets GEGL split a region among threads, which holds only while the process functions do not
    // change the instance or its run.
    operationClass->threaded = TRUE;
    // The class structure differs with the parent type, so this test must agree with the one in
    // RegisterOperation.
    if (facts.paddedRow) {
        GEGL_OPERATION_FILTER_CLASS(klass)->process = ProcessPadded;
        GEGL_OPERATION_AREA_FILTER_CLASS(klass)->get_abyss_policy = ClampedAbyss;
        operationClass->get_bounding_box = InputBox;
    } else {
        GEGL_OPERATION_POINT_FILTER_CLASS(klass)->process = ProcessRows;
    }
    if (facts.layout)
        for (int32_t f = 0; f < facts.layout->fieldCount; ++f) {
            // IDs start at 1 because GObject reserves 0; a field that is no property leaves a gap,
            // so that the IDs still match the field index.
            const RecordField& field = facts.layout->fields[f];
            if (IsProperty(field))
                g_object_class_install_property(objectClass, guint(f + 1), PropertyOf(field, data.choiceTypes[f]));
        }
    gegl_operation_class_set_keys(operationClass, "name", facts.name, "title", facts.title, "title-ja",
                                  facts.japaneseTitle, "description", facts.description, "categories",
                                  "ormel", nullptr);
}

// "ormel:line-pattern", "method" -> "ormel-line-pattern-method".
std::string TypeName(const char* operationName, const char* suffix) {
    // GObject type names cannot contain a colon, hence the replacement.
    std::string name = std::string(operationName) + (suffix ? std::string("-") + suffix : "");
    std::replace(name.begin(), name.end(), ':', '-');
    return name;
}

GType RegisterChoice(GTypeModule* module, const char* operationName, const RecordField& field) {
    // The values stay registered for as long as the module.
    GEnumValue* values = g_new0(GEnumValue, field.maximum + 2);
    for (int32_t i = 0; i <= field.maximum; ++i)
        values[i] = {i, g_intern_string(field.labels[i]), g_intern_string(LowerCase(field.labels[i]).c_str())};
    return g_type_module_register_enum(module, TypeName(operationName, field.name).c_str(), values);
}

}  // namespace

// Call it once the facts are in place for good: their address is kept, not a copy.
void RegisterOperation(GTypeModule* module, const OperationFacts& facts) {
    // Not freed here, as the registered type goes on pointing at it.
    auto* data = new OperationClassData{&facts, {}};
    if (facts.layout) {
        // One entry for each field, so that the field index serves directly; those that are not
        // choices stay invalid. The list must be complete before InitClass reads it.
        data->choiceTypes.assign(size_t(facts.layout->fieldCount), G_TYPE_INVALID);
        for (int32_t f = 0; f < facts.layout->fieldCount; ++f)
            if (facts.layout->fields[f].kind == kFieldChoice)
                data->choiceTypes[size_t(f)] = RegisterChoice(module, facts.name, facts.layout->fields[f]);
    }
    const bool padded = facts.paddedRow != nullptr;
    const GTypeInfo info = {
        guint16(padded ? sizeof(GeglOperationAreaFilterClass) : sizeof(GeglOperationPointFilterClass)),
        nullptr, nullptr, InitClass, nullptr, data,
        guint16(padded ? sizeof(PaddedInstance) : sizeof(RowInstance)), 0, InitInstance, nullptr,
    };
    const GType type = g_type_module_register_type(
        module, padded ? GEGL_TYPE_OPERATION_AREA_FILTER : GEGL_TYPE_OPERATION_POINT_FILTER,
        TypeName(facts.name, nullptr).c_str(), &info, GTypeFlags(0));
    // Must be done before the first instance is created, since InitInstance already finds its
    // facts through this.
    g_type_set_qdata(type, ClassDataQuark(), data);
}

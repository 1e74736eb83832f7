// The operations as GEGL lists them: names, titles, and each property's
// name, type, range and default, as GIMP draws its dialog from them.
#include <gegl.h>
#include <gegl-paramspecs.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// "levels int 2..10 =4", "paint-color color =#B4FF96", "method enum black|white =black".
std::string PropertyText(GParamSpec* property) {
    // The name comes first in every branch, so a mismatch in any type still shows which property
    // it was.
    std::string text = property->name;
    if (G_IS_PARAM_SPEC_INT(property)) {
        const GParamSpecInt* number = G_PARAM_SPEC_INT(property);
        // These are the limits GObject enforces, not the separate interface range that GEGL's own
        // parameter specs can carry.
        text += " int " + std::to_string(number->minimum) + ".." + std::to_string(number->maximum) + " =" +
                std::to_string(number->default_value);
    } else if (G_IS_PARAM_SPEC_BOOLEAN(property)) {
        text += std::string(" bool =") + (G_PARAM_SPEC_BOOLEAN(property)->default_value ? "true" : "false");
    } else if (G_IS_PARAM_SPEC_ENUM(property)) {
        const GParamSpecEnum* choice = G_PARAM_SPEC_ENUM(property);
        text += " enum ";
        for (guint i = 0; i < choice->enum_class->n_values; ++i)
            text += std::string(i ? "|" : "") + choice->enum_class->values[i].value_nick;
        // The default is looked up by its enum value, not by its position in the list, so the
        // values need not start at 0 or be contiguous.
        text += std::string(" =") + g_enum_get_value(choice->enum_class, choice->default_value)->value_nick;
    } else if (GEGL_IS_PARAM_SPEC_COLOR(property)) {
        uint8_t rgb[3];
        // R'G'B' is the gamma-encoded form, the one hex colours are written in; a linear format
        // would give other bytes for the same colour.
        gegl_color_get_pixel(gegl_param_spec_color_get_default(property), babl_format("R'G'B' u8"), rgb);
        // "#B4FF96" is seven characters, and the terminating zero fills the eighth byte.
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X", rgb[0], rgb[1], rgb[2]);
        text += std::string(" color =") + hex;
    } else {
        // No expected text ends this way, so a property of another type fails the comparison
        // instead of being passed over.
        text += " unexpected type";
    }
    return text;
}

// One operation's expected listing. The properties stand in the order GEGL lists them, each
// spelled as PropertyText spells it; an empty vector means that the operation must list none.
struct Expected {
    const char* name;
    const char* title;
    std::vector<std::string> properties;
};

const Expected kOperations[] = {
    {"ormel:color-characterize", "Color Characterize", {}},
    {"ormel:hi-light-velto", "Hi-Light Velto",
     {"red-plus int 0..5 =0", "green-plus int 0..5 =0", "blue-plus int 0..5 =0"}},
    {"ormel:burn", "Burn", {"burn-level int 1..7 =4"}},
    {"ormel:posterize", "Posterize", {"levels int 2..10 =4"}},
    {"ormel:value-color", "Value->Color",
     {"high-level int 0..255 =200", "low-level int 0..255 =200", "high-color color =#FFFF00",
      "low-color color =#FF0000"}},
    {"ormel:saturation-color", "Saturation->Color",
     {"high-level int 0..255 =64", "low-level int 0..255 =64", "high-color color =#FF8000",
      "low-color color =#FFFF80"}},
    {"ormel:hue-color", "Hue->Color",
     {"level int 0..255 =255", "target-color color =#FF8000", "hue-mode enum translate|unite =translate"}},
    {"ormel:softly", "Softly",
     {"reach int 1..15 =5", "effect-red bool =true", "effect-green bool =true", "effect-blue bool =true"}},
    {"ormel:dim", "Dim",
     {"reach int 1..11 =1", "effect-red bool =true", "effect-green bool =true", "effect-blue bool =true"}},
    {"ormel:line-pattern", "Line Pattern",
     {"spacing-a int 0..50 =8", "spacing-b int 0..50 =28", "scale int 1..8 =1", "draw30 bool =true",
      "draw60 bool =true", "draw120 bool =false", "draw150 bool =false", "paint-color color =#B4FF96",
      "method enum black|white|reverse|color =black"}},
};

class OperationProperties : public testing::Test {
protected:
    // Runs once, before the first test of the suite. The path has to be set before gegl_init,
    // which loads the operation modules from it, and all the tests then share that one initialised
    // library.
    static void SetUpTestSuite() {
        // Only the module's operations.
        setenv("GEGL_PATH", ORMEL_GEGL_MODULE_DIR, 1);
        gegl_init(nullptr, nullptr);
    }
};

TEST_F(OperationProperties, FromTheFieldTables) {
    for (const Expected& expected : kOperations) {
        // A missing operation ends the test here, as its keys and properties could not be
        // compared.
        ASSERT_TRUE(gegl_has_operation(expected.name)) << expected.name;
        EXPECT_STREQ(gegl_operation_get_key(expected.name, "title"), expected.title);
        guint count = 0;
        GParamSpec** listed = gegl_operation_list_properties(expected.name, &count);
        std::vector<std::string> properties;
        for (guint i = 0; i < count; ++i) properties.push_back(PropertyText(listed[i]));
        // Only the array belongs to the caller; the parameter specs stay with the operation's
        // class. The texts are already copies, so they outlive it.
        g_free(listed);
        // Comparing whole vectors catches a missing, extra or reordered property as well as a
        // changed range or default.
        EXPECT_EQ(properties, expected.properties) << expected.name;
    }
}

TEST_F(OperationProperties, TitlesAndDescriptionsFromThePlugIns) {
    EXPECT_STREQ(gegl_operation_get_key("ormel:posterize", "title-ja"), "ポスタライズ");
    EXPECT_STREQ(gegl_operation_get_key("ormel:posterize", "description"), "Reduces each channel to 2 to 10 levels.");
    for (const Expected& expected : kOperations) {
        const char* japanese = gegl_operation_get_key(expected.name, "title-ja");
        // This must come before the next check: EXPECT_STRNE counts null as different from any
        // string, so a missing Japanese title would pass there.
        ASSERT_NE(japanese, nullptr) << expected.name;
        EXPECT_STRNE(japanese, expected.title) << expected.name;
        EXPECT_NE(gegl_operation_get_key(expected.name, "description"), nullptr) << expected.name;
    }
}

// A reach between two that the dialog shows runs as the one below it; a
// colour keeps its 8-bit values.
TEST_F(OperationProperties, ShownNumbersAndColoursReadBack) {
    GeglNode* graph = gegl_node_new();
    // 6 lies within the property's range of 1 to 15, so it is accepted when set, and the change to
    // 5 shows only on reading back. The graph owns this child node, and the null ends the argument
    // list.
    GeglNode* softly = gegl_node_new_child(graph, "operation", "ormel:softly", "reach", 6, nullptr);
    gint reach = 0;
    gegl_node_get(softly, "reach", &reach, nullptr);
    EXPECT_EQ(reach, 5);
    GeglColor* colour = gegl_color_new("#0180FE");
    GeglNode* lines = gegl_node_new_child(graph, "operation", "ormel:line-pattern", "paint-color", colour, nullptr);
    // The node keeps what it needs of the colour, so the test gives up its own reference before
    // reading the property back.
    g_object_unref(colour);
    GeglColor* back = nullptr;
    gegl_node_get(lines, "paint-color", &back, nullptr);
    uint8_t rgb[3];
    // Reading in the 8-bit format that PropertyText uses gives 1, 128 and 254 for "#0180FE"; a
    // conversion that lost precision on the way could shift any of them by one.
    gegl_color_get_pixel(back, babl_format("R'G'B' u8"), rgb);
    EXPECT_EQ(rgb[0], 0x01);
    EXPECT_EQ(rgb[1], 0x80);
    EXPECT_EQ(rgb[2], 0xFE);
    // gegl_node_get handed over a reference of the caller's own, released here. Releasing the
    // graph then frees both child nodes, so they are not released one by one.
    g_object_unref(back);
    g_object_unref(graph);
}

}  // namespace

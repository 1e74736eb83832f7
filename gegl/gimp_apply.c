/* A GIMP 2.10 plug-in that applies any GEGL operation chain to a drawable,
 * so that GIMP's batch interface (Script-Fu) can run the ormel: operations:
 *   (plug-in-ormel-gegl RUN-NONINTERACTIVE image drawable "ormel:posterize levels=6")
 * GIMP 2.10's procedure database has no call of its own for a GEGL operation. */
#include <libgimp/gimp.h>

static void Query(void);
static void Run(const gchar* name, gint count, const GimpParam* params, gint* returnCount, GimpParam** returns);

/* Init and quit are null: GIMP calls Query to learn the procedure and Run to carry it out. */
const GimpPlugInInfo PLUG_IN_INFO = {NULL, NULL, Query, Run};

MAIN()

static void Query(void) {
    /* Run reads these by position and insists on exactly four, so a change here needs one there. */
    static const GimpParamDef arguments[] = {
        {GIMP_PDB_INT32, "run-mode", "The run mode { RUN-NONINTERACTIVE (1) }"},
        {GIMP_PDB_IMAGE, "image", "The image"},
        {GIMP_PDB_DRAWABLE, "drawable", "The drawable"},
        {GIMP_PDB_STRING, "chain", "GEGL operations and properties, as the gegl command line takes them"},
    };
    gimp_install_procedure("plug-in-ormel-gegl", "Applies a chain of GEGL operations to the drawable",
                           "The chain is written as after -- on the gegl command line, e.g. "
                           "\"ormel:posterize levels=6\".",
                           "ORMEL", "ORMEL", "2027", NULL, "RGB*", GIMP_PLUGIN, G_N_ELEMENTS(arguments), 0,
                           arguments, NULL);
}

/* Runs the chain from the drawable's buffer into its shadow buffer, so that the drawable itself
   stays untouched until the merge. The result array is static because GIMP reads it after the
   return. */
static void Run(const gchar* name, gint count, const GimpParam* params, gint* returnCount, GimpParam** returns) {
    static GimpParam values[1];
    /* Stands when the argument count is wrong. */
    GimpPDBStatusType status = GIMP_PDB_CALLING_ERROR;
    (void)name;
    *returnCount = 1;
    *returns = values;
    if (count == 4) {
        gint32 drawable = params[2].data.d_drawable;
        GError* error = NULL;
        gegl_init(NULL, NULL);
        GeglBuffer* source = gimp_drawable_get_buffer(drawable);
        GeglBuffer* target = gimp_drawable_get_shadow_buffer(drawable);
        GeglNode* graph = gegl_node_new();
        GeglNode* input = gegl_node_new_child(graph, "operation", "gegl:buffer-source", "buffer", source, NULL);
        GeglNode* output = gegl_node_new_child(graph, "operation", "gegl:write-buffer", "buffer", target, NULL);
        /* Links the parsed operations between input and output: "ormel:posterize levels=6" gives
           source, posterize, write-buffer. A chain that fails to parse sets error, and nothing is
           then processed. */
        gegl_create_chain(params[3].data.d_string, input, output, 0.0, 0, NULL, &error);
        if (error) {
            g_printerr("plug-in-ormel-gegl: %s\n", error->message);
            g_error_free(error);
            status = GIMP_PDB_EXECUTION_ERROR;
        } else {
            gegl_node_process(output);
            status = GIMP_PDB_SUCCESS;
        }
        /* The graph and both buffers are released before the merge, so that the pixels written
           have reached GIMP's shadow tiles by then. */
        g_object_unref(graph);
        g_object_unref(target);
        g_object_unref(source);
        if (status == GIMP_PDB_SUCCESS) {
            gint x = 0, y = 0, width = 0, height = 0;
            /* TRUE records an undo step. */
            gimp_drawable_merge_shadow(drawable, TRUE);
            /* False when the selection misses the drawable; there is then no area to redraw. */
            if (gimp_drawable_mask_intersect(drawable, &x, &y, &width, &height))
                gimp_drawable_update(drawable, x, y, width, height);
        }
    }
    values[0].type = GIMP_PDB_STATUS;
    values[0].data.d_status = status;
}

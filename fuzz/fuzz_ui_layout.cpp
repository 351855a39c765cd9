/* Layout text from hostile project files: parse, query, free. */
#include "ui/data/ui_data.h"

#include <stddef.h>
#include <stdint.h>

// Text that does not parse ends the run; a parsed tree goes through each query with the answers
// ignored, so only a crash or a sanitizer report fails the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char error[128];
    UiLayoutNode *node = ui_layout_parse((const char *)data, size, error, sizeof error);
    if (node) {
        double numbers[8];
        uint8_t colors[4][4];
        UiLayoutNode *const *children;
        ui_node_numbers(node, "geometry", numbers, 8);
        ui_node_colors(node, "color", colors);
        ui_node_children(node, &children);
        ui_node_find_named(node, nullptr, "x");
        ui_layout_free(node);
    }
    return 0;
}

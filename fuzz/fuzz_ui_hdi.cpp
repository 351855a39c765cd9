/* HDI2 replacement pictures from a hostile replacement folder; the input
 * is the picture's file, in memory. */
#include "fuzz/fuzz_temp_file.h"
#include "ui/data/ui_data.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int w, h;
    free(ui_find_override_image(fuzz_temp_file("fuzz_ui_hdi", data, size).c_str(), &w, &h));
    return 0;
}

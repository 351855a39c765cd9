/* HDI2 replacement pictures from a hostile replacement folder. */
#include "ui/data/ui_data.h"
#include "tools/fixture/fixture.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FixtureTempDir dir;
    std::string path = dir.write("input.hdi", std::vector<uint8_t>(data, data + size));
    int w, h;
    free(ui_find_override_image(path.c_str(), &w, &h));
    return 0;
}

/*
 * figure_choice.cpp: which driver model sits in a car: the model the car
 * file embeds, else one of the disc's figure models by the car's driver
 * type.
 */
#include "models/driver/driver.h"

FigureModelChoice figure_choose_model(const Car4Header *seat, int32_t index, int32_t override_index)
{
    FigureModelChoice choice = {FIGURE_MODEL_NONE, nullptr, 0};
    if (!seat)
        return choice;
    choice.alt_flag = seat->car_tag[3] != 0 && (uint32_t)index < 3u;
    if (seat->second_model != 0) {
        choice.kind = FIGURE_MODEL_EMBEDDED;
        return choice;
    }
    static const char *const type_one[3] = {"/character/driver2.mdl", "/character/driver.mdl",
                                          "/character/driver3.mdl"};
    /* the driver type byte of the car file's driver block */
    switch (seat->car_tag[2]) {
    case 1:
        choice.path = type_one[(uint32_t)(override_index >= 0 ? override_index : index) % 3u];
        break;
    case 2:
        choice.path = "/character/driver4.mdl";
        break;
    case 5:
    case 6:
        choice.path = "/character/classic1.mdl";
        break;
    case 7:
        choice.path = "/character/classic2.mdl";
        break;
    case 10:
        choice.path = "/character/driver_nike.mdl";
        break;
    case 14:
        choice.path = "/character/driver.mdl";
        break;
    case 15:
        choice.path = choice.alt_flag ? "/character/driver_mtr.mdl" : "/character/driver_nike.mdl";
        break;
    default:
        choice.alt_flag = 0;
        return choice;
    }
    choice.kind = FIGURE_MODEL_FILE;
    return choice;
}

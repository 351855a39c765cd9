/*
 * menu_car_tables.cpp: the spec-database images the car natives of a
 * host read: the catalogue cars' index and rows, their names, the string
 * table and the two colour-variation tables. They are read from the
 * host's volume on first use and kept until the host closes.
 */
#include "menu/menu_local.h"

static const char *const g_menu_car_table_paths[MENU_CAR_TABLE_COUNT] = {
    "/specdb/VX8_US2560/GENERIC_CAR.idi",
    "/specdb/VX8_US2560/GENERIC_CAR.dbt",
    "/specdb/VX8_US2560/CAR_NAME_american.dbt",
    "/specdb/VX8_US2560/american_StrDB.sdb",
    "/specdb/VX8_US2560/CAR_VARIATION_american.dbt",
    "/specdb/VX8_US2560/VARIATIONamerican.dbt",
};

void menu_load_car_tables(MenuHost *host)
{
    if (host)
        menu_read_tables(host, g_menu_car_table_paths, MENU_CAR_TABLE_COUNT, host->car_tables.image,
                         host->car_tables.size, &host->car_tables.loaded);
}

/*
 * menu_race_requirements.cpp: what two bytes of a race row mean: the
 * licence a race needs and the countries whose cars it admits.
 */
#include "menu/menu_local.h"

int menu_licence_allows(uint32_t licence, uint32_t passed_mask)
{
    licence &= 0xFF;
    if (licence == 0)
        return 1;
    return licence <= 5 ? int((passed_mask >> (licence - 1)) & 1) : 0;
}

int32_t menu_region_countries(uint32_t region, const char *out[8])
{
    static const char *const europe[8] = {"DE", "BE", "SE", "FR", "IT", "GB", "NL", "ES"};
    static const char *const single[6] = {"JP", "US", "GB", "IT", "FR", "DE"};
    region &= 0xFF;
    if (region >= 1 && region <= 6) {
        out[0] = single[region - 1];
        return 1;
    }
    if (region != 7)
        return 0;
    for (int i = 0; i < 8; i++)
        out[i] = europe[i];
    return 8;
}

/*
 * menu_services.cpp: small services of the host that other natives lean
 * on: the car catalogue of the host's disc, the pairing of the fade
 * actors on a ScrollBox's two scroll arrows, and the release of the
 * option page's saved row layout.
 */
#include "menu/menu_local.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

#define IS(a, b) (strcmp((a), (b)) == 0)

/* Knuth's multiplicative hash constant spreads the clock's seconds over
 * the seed's 32 bits. */
#define MENU_CATALOG_SEED_FACTOR 2654435761u

CarCatalog *menu_get_catalog(MenuHost *host)
{
    if (!host)
        return nullptr;
    if (!host->car_catalog) {
        host->car_catalog = db_catalog_open(host->disc);
        if (host->car_catalog)
            db_catalog_set_seed(host->car_catalog, (uint32_t)time(nullptr) * MENU_CATALOG_SEED_FACTOR);
    }
    return host->car_catalog;
}

static int menu_named(const UiWidget *w, const char *name)
{
    return w && w->name && IS(w->name, name);
}

/* The ScrollBox of an actor's widget that sits in the arrow named `arrow`,
 * or null. */
static UiWidget *menu_arrow_box(const MenuActor *actor, const char *arrow)
{
    UiWidget *target = actor && actor->kind == MENU_ACTOR_FADE ? menu_self_widget(actor->widget) : nullptr;
    UiWidget *holder = target ? target->parent : nullptr;
    if (!target || !target->name || !menu_named(holder, arrow) || !menu_kind_is(holder->parent, "ScrollBox"))
        return nullptr;
    return holder->parent;
}

MenuActor *menu_find_arrow_partner(MenuHost *host, MenuActor *actor)
{
    UiWidget *box = host ? menu_arrow_box(actor, "inc_arrow") : nullptr;
    if (!box)
        return nullptr;
    const char *name = menu_self_widget(actor->widget)->name;
    for (int32_t i = 0; i < host->actor_count; i++) {
        MenuActor *other = host->actors[i];
        if (other == actor || menu_arrow_box(other, "dec_arrow") != box)
            continue;
        if (IS(menu_self_widget(other->widget)->name, name))
            return other;
    }
    return nullptr;
}

int menu_is_arrow_partner(MenuHost *host, MenuActor *actor)
{
    for (int32_t i = 0; host && actor && i < host->actor_count; i++)
        if (menu_arrow_box(host->actors[i], "inc_arrow") && menu_find_arrow_partner(host, host->actors[i]) == actor)
            return 1;
    return 0;
}

void menu_release_option_rows(MenuHost *host)
{
    if (!host)
        return;
    for (int32_t i = 0; i < host->option_row_count; i++)
        free(host->option_rows[i].label);
    free(host->option_rows);
    host->option_rows = nullptr;
    host->option_row_count = 0;
    host->option_row_container = nullptr;
}

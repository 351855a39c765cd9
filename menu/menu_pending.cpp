/*
 * menu_pending.cpp: the host's calls into menu parts that are not built
 * yet, each giving the answer that part gives when it has nothing to do:
 * no favourites natives, no playlists, no music, no
 * actors, no attract demo, no movies. A part that
 * lands removes its entries here and defines them in its own file.
 *
 * The shared nil native serves every script native of those parts in the
 * registration table of menu_environment.cpp.
 */
#include "menu/menu_local.h"

int32_t menu_native_nil(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                        AdhocValue *out)
{
    adhoc_make_nil(out);
    return 0;
}

/* career natives */
void menu_bind_favorites(MenuHost *host) {}


/* host queries */
int32_t menu_get_car_face_color(MenuHost *host)
{
    return host ? host->car_face_color : -1;
}

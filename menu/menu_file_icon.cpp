/*
 * menu_file_icon.cpp: the icon methods shared by the album's and the
 * replay lab's file objects. A file object's icon is the project image
 * named by its "_icon" member; it is valid when that is a non-empty text.
 */
#include "menu/menu_local.h"

#include <string.h>

static const char *menu_file_icon_name(AdhocContext *ctx, AdhocObject *self)
{
    AdhocValue icon;
    if (!self || !adhoc_get_member(ctx, self, "_icon", &icon))
        return nullptr;
    const char *text = adhoc_string_chars(&icon);
    return text && text[0] ? text : nullptr;
}

/* "isInfoValid", "isIconValid", "getIconTexture"; user data: the
 * interned method name. */
int32_t menu_file_icon_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out)
{
    const char *method = (const char *)data;
    const char *icon = menu_file_icon_name(ctx, self);
    if (method && strcmp(method, "getIconTexture") == 0)
        adhoc_make_string(out, ctx, icon ? icon : "");
    else if (method && strcmp(method, "isIconValid") == 0)
        adhoc_make_bool(out, icon != nullptr);
    else
        adhoc_make_bool(out, 1);
    return 0;
}

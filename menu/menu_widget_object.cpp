/*
 * menu_widget_object.cpp: the one script object of each widget (native
 * type "widget", whose read and write hooks are in menu_widget_get.cpp
 * and menu_widget_set.cpp), its life with the collector, native handlers
 * bound to widgets, and the small type "project loader".
 */
#include "menu/menu_local.h"

#include <string.h>

/* A reachable widget object keeps the objects of its children and of its
 * item template, and with them the script members the scripts put there. */
static void menu_widget_mark(AdhocContext *ctx, AdhocObject *object)
{
    UiWidget *widget = (UiWidget *)adhoc_object_user_data(object);
    if (!widget)
        return;
    AdhocValue v;
    if (widget->item_template && widget->item_template->script_object) {
        adhoc_make_object_value(&v, (AdhocObject *)widget->item_template->script_object);
        adhoc_mark_value(ctx, &v);
    }
    for (int32_t i = 0; i < widget->child_count; i++) {
        if (!widget->children[i]->script_object)
            continue;
        adhoc_make_object_value(&v, (AdhocObject *)widget->children[i]->script_object);
        adhoc_mark_value(ctx, &v);
    }
}

/* The widget belongs to the project and outlives its object; a later
 * request makes a fresh one. */
static void menu_widget_finalize(AdhocObject *object)
{
    UiWidget *widget = (UiWidget *)adhoc_object_user_data(object);
    if (widget && widget->script_object == object)
        widget->script_object = nullptr;
}

const AdhocNativeType menu_widget_type = {
    "widget", menu_widget_get, menu_widget_set, menu_widget_mark, menu_widget_finalize, nullptr, nullptr,
};

AdhocObject *menu_widget_object(MenuHost *host, UiWidget *widget)
{
    if (!host || !widget)
        return nullptr;
    if (widget->script_object)
        return (AdhocObject *)widget->script_object;
    AdhocObject *parent = widget->parent ? menu_widget_object(host, widget->parent) : host->project_module;
    const char *name = widget->name ? widget->name : widget->kind ? widget->kind : "";
    AdhocObject *object = adhoc_new_object(host->vm, name, parent, &menu_widget_type, widget);
    widget->script_object = object;
    return object;
}

UiWidget *menu_widget_of(const AdhocValue *value)
{
    AdhocObject *object = value ? adhoc_as_object(value, ADHOC_KIND_OBJECT) : nullptr;
    if (!object || adhoc_object_type(object) != &menu_widget_type)
        return nullptr;
    return (UiWidget *)adhoc_object_user_data(object);
}

void menu_bind_native(MenuHost *host, UiWidget *widget, const char *name, AdhocNativeFn callback, void *data)
{
    if (!host || !widget)
        return;
    menu_store_bound_native(host->vm, menu_widget_object(host, widget), name, callback, data);
}

int32_t menu_widget_index_in_parent(const UiWidget *widget)
{
    if (!widget || !widget->parent)
        return -1;
    for (int32_t i = 0; i < widget->parent->child_count; i++)
        if (widget->parent->children[i] == widget)
            return i;
    return -1;
}

/* ------------------------------------------------------------------ */
/* "project loader": `load` on demand, never stored                    */

static int32_t menu_project_loader_get(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *out)
{
    if (strcmp(name, "load") != 0)
        return 0;
    AdhocValue fn;
    adhoc_make_native(&fn, ctx, "load", menu_native_load, menu_host_of(ctx));
    adhoc_bind_method(out, ctx, object, &fn);
    return 1;
}

const AdhocNativeType menu_project_loader_type = {
    "project loader", menu_project_loader_get, nullptr, nullptr, nullptr, nullptr, nullptr,
};

/*
 * menu_widget_copy.cpp: copies of widget subtrees with their script
 * state. The toolkit copies the widgets; the members that scripts put on
 * the source's objects are carried over onto the copy's objects, with
 * members that named one of the source's children pointed at the copy's
 * child instead. Item lists fill themselves this way, and `doCopy` and
 * `getDeepCopy` hand scripts a parentless copy.
 */
#include "menu/menu_local.h"

UiWidget *menu_self_widget(AdhocObject *self)
{
    if (!self || adhoc_object_type(self) != &menu_widget_type)
        return nullptr;
    return (UiWidget *)adhoc_object_user_data(self);
}

/* The members of P, the ones that pointed at S's children re-pointed to
 * C's children and the nil ones dropped, onto Q. A fresh Q (the usual
 * case: copies start without objects) is worked on directly; one with
 * members of its own gets them through a scratch object, so that it keeps
 * those the source leaves out. */
static void menu_copy_members(MenuHost *host, AdhocObject *p, UiWidget *source, UiWidget *copy, AdhocObject *q)
{
    AdhocContext *vm = host->vm;
    AdhocObject *work = adhoc_count(q) == 0 ? q : adhoc_new_object(vm, "copy", nullptr, nullptr, nullptr);
    adhoc_copy_members(vm, work, p);
    for (int32_t i = 0; i < source->child_count && i < copy->child_count; i++) {
        UiWidget *child = source->children[i];
        AdhocValue v;
        if (!child->script_object || !child->name || !adhoc_get_own_member(vm, work, child->name, &v) ||
            adhoc_as_object(&v, ADHOC_KIND_OBJECT) != child->script_object)
            continue;
        adhoc_make_object_value(&v, menu_widget_object(host, copy->children[i]));
        /* a plain member: a child named "x" must not move the copy */
        host->storing_plain_member++;
        adhoc_set_member(vm, work, child->name, &v);
        host->storing_plain_member--;
    }
    for (int32_t i = adhoc_count(work) - 1; i >= 0; i--) {
        AdhocValue v;
        adhoc_item_at(&v, work, i);
        if (v.tag == ADHOC_NIL)
            adhoc_remove_member(vm, work, adhoc_member_name_at(work, i));
    }
    if (work != q)
        adhoc_copy_members(vm, q, work);
}

/* The children's objects: one whose source has members to carry is made
 * now; any other is made on first use, with the same parent object and
 * no members, as it would be now. */
static void menu_copy_children_state(MenuHost *host, UiWidget *source, UiWidget *copy)
{
    for (int32_t i = 0; i < source->child_count && i < copy->child_count; i++) {
        UiWidget *from = source->children[i], *to = copy->children[i];
        AdhocObject *p = (AdhocObject *)from->script_object;
        if (p && adhoc_count(p) > 0)
            menu_copy_members(host, p, from, to, menu_widget_object(host, to));
        menu_copy_children_state(host, from, to);
    }
}

void menu_copy_script_state(MenuHost *host, UiWidget *source, UiWidget *copy)
{
    if (!host || !source || !copy)
        return;
    /* the copy's own object is made before the copy is appended, so its
     * parent object is the project's module */
    AdhocObject *p = (AdhocObject *)source->script_object;
    AdhocObject *q = menu_widget_object(host, copy);
    if (p && q && adhoc_count(p) > 0)
        menu_copy_members(host, p, source, copy, q);
    menu_copy_children_state(host, source, copy);
}

int32_t menu_native_widget_copy(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    UiWidget *source = menu_self_widget(self);
    UiWidget *copy = host && source ? ui_clone_widget(host->ui, source) : nullptr;
    if (!copy)
        return adhoc_error(ctx, "doCopy failed");
    menu_copy_script_state(host, source, copy);
    adhoc_make_object_value(out, menu_widget_object(host, copy));
    return 0;
}

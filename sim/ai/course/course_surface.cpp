/*
 * course_surface.cpp: the course surface block once it sits in guest
 * memory: its relocation and where a course keeps it.
 *
 * As stored in the course file, a surface block's address words are
 * offsets from the block's start and its base word (+4) is 0. The loader
 * copies the block into guest memory and relocates it: every nonzero
 * address word gains the difference between the block's address and the
 * base word, and the base word becomes the block's address. A second
 * relocation at the same address finds nothing to do; one at another
 * address (a block copied on) moves every word by the distance moved.
 */
#include "sim/ai/course/course_local.h"

static void course_relocate_word(uint32_t at, uint32_t delta)
{
    uint32_t word = guest_read_u32(at);
    if (word != 0)
        guest_write_u32(at, word + delta);
}

void sim_course_on_load(uint32_t surface)
{
    uint32_t own = surface & GUEST_ADDRESS_MASK;
    uint32_t base = guest_get(own, SURFACE_BASE);
    if (base == own)
        return;
    uint32_t delta = own - base;
    guest_set(own, SURFACE_BASE, own);
    for (uint32_t word : SURFACE_ADDRESS_WORDS)
        course_relocate_word(own + word, delta);

    uint32_t records = guest_get(own, SURFACE_RECORDS);
    for (uint32_t i = 0, n = guest_get(own, SURFACE_RECORD_COUNT); i < n; i++)
        course_relocate_word(records + SURFACE_RECORD_SIZE * i + RECORD_ADDRESS.offset, delta);

    uint32_t leaves = guest_get(own, SURFACE_LEAVES);
    for (uint32_t i = 0, n = guest_get(own, SURFACE_LEAF_COUNT); i < n; i++)
        course_relocate_word(leaves + SURFACE_LEAF_SIZE * i + LEAF_TRIANGLES.offset, delta);

    /* The entries of a variant's list at +20 are left as stored: nothing
     * gives their size, and nothing reads them. */
    uint32_t variants = guest_get(own, SURFACE_VARIANTS);
    for (uint32_t i = 0, n = guest_get(own, SURFACE_VARIANT_COUNT); i < n; i++) {
        uint32_t v = variants + SURFACE_VARIANT_SIZE * i;
        course_relocate_word(v + VARIANT_LIST.offset, delta);
        course_relocate_word(v + VARIANT_GRID.offset, delta);
        course_relocate_word(v + VARIANT_GADGETS.offset, delta);
        course_relocate_word(v + VARIANT_WORD_16.offset, delta);
    }
}

uint32_t sim_course_surface_of(uint32_t course)
{
    return guest_get(guest_get(course, COURSE_DATA), COURSE_DATA_SURFACE);
}

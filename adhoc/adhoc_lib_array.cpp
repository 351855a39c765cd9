/*
 * adhoc_lib_array.cpp: the array methods (push, erase, move, sort) and
 * the root function Array.
 */
#include "adhoc/adhoc_local.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// The first argument is taken as a length and truncated: 2.9 gives two items, while 0.5, a
// negative number or no argument gives none. The limits are tested on the double, because
// converting an out-of-range double to int32_t is undefined.
int32_t adhoc_native_array(AdhocContext *ctx, AdhocObject *receiver, void *data, int32_t argc, AdhocValue *argv,
                           AdhocValue *out)
{
    AdhocObject *array = adhoc_new_array(ctx);
    double x = argc >= 1 ? adhoc_number_of(&argv[0]) : 0.0;
    /* NaN fails both tests and gives an empty array */
    int32_t n = x >= (double)ADHOC_MAX_ARRAY_INDEX ? (int32_t)ADHOC_MAX_ARRAY_INDEX : x >= 1.0 ? (int32_t)x : 0;
    if (n > 0) {
        adhoc_list_reserve(ctx, &array->list, n, 0);
        // The slots are cleared before the count covers them, since the collector's trace reads
        // every item below the count.
        memset(array->list.items, 0, (size_t)n * sizeof(AdhocValue));
        array->list.count = n;
    }
    adhoc_make_object_value(out, array);
    return 0;
}

int32_t adhoc_lib_array_push(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                             AdhocValue *out)
{
    for (int32_t i = 0; i < argc; i++)
        adhoc_list_append(ctx, &self->list, &argv[i], 0, nullptr);
    adhoc_make_object_value(out, self);
    return 0;
}

/* an index argument: finite, not negative, below the count */
static int adhoc_index_arg(const AdhocValue *v, int32_t count, int32_t *index)
{
    // The fraction is dropped after the range test, so 2.7 means index 2 but -0.5 is refused. A
    // count of 0 refuses every index.
    double x = adhoc_number_of(v);
    if (!isfinite(x) || x < 0 || x >= count)
        return 0;
    *index = (int32_t)x;
    return 1;
}

int32_t adhoc_lib_array_erase(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out)
{
    AdhocList *list = &self->list;
    int32_t at;
    // A wrong argument count or a bad index leaves the list as it was and still returns 0, so the
    // script sees no error.
    if (argc != 1 || !adhoc_index_arg(&argv[0], list->count, &at))
        return 0;
    // With five items and at = 1, three items slide down by one; erasing the last item moves zero
    // bytes.
    memmove(list->items + at, list->items + at + 1, (size_t)(list->count - at - 1) * sizeof(AdhocValue));
    list->count--;
    return 0;
}

int32_t adhoc_lib_array_move(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                             AdhocValue *out)
{
    AdhocList *list = &self->list;
    int32_t from, to;
    if (argc != 2 || !adhoc_index_arg(&argv[0], list->count, &from) || !adhoc_index_arg(&argv[1], list->count, &to))
        return 0;
    // The item is copied out first because the shift overwrites its slot. Moving 0 to 2 in a, b,
    // c, d gives b, c, a, d; equal indexes shift nothing.
    AdhocValue item = list->items[from];
    if (from < to)
        memmove(list->items + from, list->items + from + 1, (size_t)(to - from) * sizeof(AdhocValue));
    else if (from > to)
        memmove(list->items + to + 1, list->items + to, (size_t)(from - to) * sizeof(AdhocValue));
    list->items[to] = item;
    return 0;
}

/* --- sort --- */

typedef struct AdhocSorter {
    AdhocContext *ctx;
    AdhocValue comparator;
    int has_comparator;
    // Once set it stays set: adhoc_before then answers 0 without calling the script again, so the
    // sort runs out quickly and adhoc_lib_array_sort returns -1.
    int failed;
    AdhocValue *items;
} AdhocSorter;

// Strict order: equal items answer 0 both ways under the default comparison. Without a comparator,
// two strings compare by bytes, and any other pair compares as numbers.
static int adhoc_before(AdhocSorter *s, const AdhocValue *a, const AdhocValue *b)
{
    if (s->has_comparator) {
        if (s->failed)
            return 0;
        AdhocValue args[2] = {*a, *b}, result;
        if (adhoc_invoke(s->ctx, &s->comparator, 2, args, &result) < 0) {
            s->failed = 1;
            return 0;
        }
        return adhoc_is_true(&result);
    }
    const char *x = adhoc_string_chars(a), *y = adhoc_string_chars(b);
    if (x && y)
        return strcmp(x, y) < 0;
    return adhoc_number_of(a) < adhoc_number_of(b);
}

static void adhoc_swap(AdhocValue *a, AdhocValue *b)
{
    AdhocValue t = *a;
    *a = *b;
    *b = t;
}

// Sinks the item at root until neither child sorts after it; n is the exclusive end of the heap.
// Indexes count from base, so the children of 1 are 3 and 4.
static void adhoc_sift_down(AdhocSorter *s, AdhocValue *base, int64_t root, int64_t n)
{
    for (;;) {
        int64_t child = 2 * root + 1;
        if (child >= n)
            return;
        if (child + 1 < n && adhoc_before(s, &base[child], &base[child + 1]))
            child++;
        if (!adhoc_before(s, &base[root], &base[child]))
            return;
        adhoc_swap(&base[root], &base[child]);
        root = child;
    }
}

static void adhoc_heap_sort(AdhocSorter *s, int64_t start, int64_t end)
{
    AdhocValue *base = s->items + start;
    int64_t n = end - start;
    // Starts at the last item that has a child: for n = 20 that is 9, whose only child is 19.
    for (int64_t i = n / 2 - 1; i >= 0; i--)
        adhoc_sift_down(s, base, i, n);
    for (int64_t last = n - 1; last > 0; last--) {
        adhoc_swap(&base[0], &base[last]);
        adhoc_sift_down(s, base, 0, last);
    }
}

// Returns a copy, not a pointer, because the partition's swaps move the items while the pivot is
// still being compared.
static AdhocValue adhoc_median(AdhocSorter *s, const AdhocValue *a, const AdhocValue *b, const AdhocValue *c)
{
    if (adhoc_before(s, a, b)) {
        if (adhoc_before(s, b, c))
            return *b;
        return adhoc_before(s, a, c) ? *c : *a;
    }
    if (adhoc_before(s, a, c))
        return *a;
    return adhoc_before(s, b, c) ? *c : *b;
}

/* Every scan is bounded by its range, so a comparator that answers
 * inconsistently gives some order of the same items; each round lowers the
 * depth limit, so a range that does not shrink ends in the heap sort. */
static void adhoc_intro_sort(AdhocSorter *s, int64_t start, int64_t end, int limit)
{
    AdhocValue *v = s->items;
    // Ranges of 16 or fewer are left unsorted here; the insertion pass in adhoc_lib_array_sort
    // finishes them.
    while (end - start > 16) {
        if (limit == 0) {
            adhoc_heap_sort(s, start, end);
            return;
        }
        limit--;
        AdhocValue pivot = adhoc_median(s, &v[start], &v[start + (end - start) / 2], &v[end - 1]);
        int64_t i = start, j = end;
        for (;;) {
            while (i < end && adhoc_before(s, &v[i], &pivot))
                i++;
            // Steps down before scanning, since j starts one past the range and after a swap still
            // points at the item just placed.
            j--;
            while (j > start && adhoc_before(s, &pivot, &v[j]))
                j--;
            if (!(i < j))
                break;
            adhoc_swap(&v[i], &v[j]);
            i++;
        }
        // With a consistent comparator, nothing from i on sorts before the pivot and nothing below
        // i sorts after it. The upper part recurses and the loop goes on with the lower.
        adhoc_intro_sort(s, i, end, limit);
        end = i;
    }
}

static void adhoc_linear_insert(AdhocSorter *s, int64_t start, int64_t i)
{
    AdhocValue *v = s->items;
    AdhocValue item = v[i];
    int64_t j = i;
    // The strict test stops at an equal item, so the inserted one lands after it.
    while (j > start && adhoc_before(s, &item, &v[j - 1])) {
        v[j] = v[j - 1];
        j--;
    }
    v[j] = item;
}

static void adhoc_insertion_sort(AdhocSorter *s, int64_t start, int64_t end)
{
    AdhocValue *v = s->items;
    for (int64_t i = start + 1; i < end; i++) {
        // An item that sorts before the first goes straight to the front with one block move,
        // saving a comparison per step.
        if (adhoc_before(s, &v[i], &v[start])) {
            AdhocValue item = v[i];
            memmove(v + start + 1, v + start, (size_t)(i - start) * sizeof(AdhocValue));
            v[start] = item;
        } else {
            adhoc_linear_insert(s, start, i);
        }
    }
}

int32_t adhoc_lib_array_sort(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                             AdhocValue *out)
{
    AdhocSorter s = {};
    s.ctx = ctx;
    if (argc >= 1 && argv[0].tag == ADHOC_OBJECT) {
        s.comparator = argv[0];
        s.has_comparator = 1;
    }
    // Set before the early return, so arrays of zero or one item also answer themselves.
    adhoc_make_object_value(out, self);
    int64_t n = self->list.count;
    if (n <= 1)
        return 0;
    /* The comparator is script code and may change the array; the sort
     * works on a private copy that is written back whole at the end. */
    s.items = (AdhocValue *)adhoc_alloc((size_t)n * sizeof(AdhocValue));
    memcpy(s.items, self->list.items, (size_t)n * sizeof(AdhocValue));
    // Two rounds for each halving of n above 3, plus two: n = 1000 halves eight times and gives
    // 18.
    int limit = 2;
    for (int64_t k = n; k > 3; k >>= 1)
        limit += 2;
    adhoc_intro_sort(&s, 0, n, limit);
    if (n <= 16) {
        adhoc_insertion_sort(&s, 0, n);
    } else {
        adhoc_insertion_sort(&s, 0, 16);
        // The ranges are already in order among themselves, so with a consistent comparator an
        // item walks back only within its own short range.
        for (int64_t i = 16; i < n; i++)
            adhoc_linear_insert(&s, 0, i);
    }
    // The comparator may have shrunk or regrown the list, so room for n is reserved again and the
    // count reset; items it pushed or erased meanwhile do not affect the result. A failed sort is
    // written back too.
    AdhocList *list = &self->list;
    adhoc_list_reserve(ctx, list, (int32_t)n, 0);
    memcpy(list->items, s.items, (size_t)n * sizeof(AdhocValue));
    list->count = (int32_t)n;
    free(s.items);
    return s.failed ? -1 : 0;
}

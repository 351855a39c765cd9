/*
 * render_gpu_counters_win32.cpp: GPU load and dedicated video memory for
 * the performance overlay from the Windows Performance Data Helper,
 * loaded at run time from the system folder only (a pdh.dll planted
 * beside the program or in the current folder is never loaded). Without
 * the library, its entry points or a counter, the reading is "not
 * available". The entry points are declared here from their documented
 * signatures.
 */
#include "render/render_local.h"

#include <windows.h>

#include <stdlib.h>

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

typedef LONG PdhStatus;
typedef HANDLE PdhQuery;
typedef HANDLE PdhCounter;

enum : DWORD { PDH_DOUBLE_VALUES = 0x00000200 };
static const PdhStatus PDH_MORE_DATA_STATUS = (PdhStatus)0x800007D2L;

/* One instance of a formatted counter array: its name, then the status
 * and the value (here a double) of the reading. */
typedef struct PdhValue {
    DWORD status;
    union {
        LONG long_value;
        double double_value;
        LONGLONG large_value;
        LPCSTR ansi_value;
        LPCWSTR wide_value;
    } value;
} PdhValue;

typedef struct PdhValueItem {
    LPWSTR name;
    PdhValue reading;
} PdhValueItem;

typedef PdhStatus(WINAPI *PdhOpenQueryFn)(LPCWSTR source, DWORD_PTR user, PdhQuery *query);
typedef PdhStatus(WINAPI *PdhAddCounterFn)(PdhQuery query, LPCWSTR path, DWORD_PTR user, PdhCounter *counter);
typedef PdhStatus(WINAPI *PdhCollectFn)(PdhQuery query);
typedef PdhStatus(WINAPI *PdhGetArrayFn)(PdhCounter counter, DWORD format, LPDWORD bytes, LPDWORD items,
                                          PdhValueItem *buffer);

enum { GPU_UTILISATION, GPU_DEDICATED_USAGE, GPU_DEDICATED_LIMIT, GPU_COUNTERS };

static const wchar_t *const counter_paths[GPU_COUNTERS] = {
    L"\\GPU Engine(*)\\Utilization Percentage",
    L"\\GPU Adapter Memory(*)\\Dedicated Usage",
    L"\\GPU Adapter Memory(*)\\Dedicated Limit",
};

typedef struct GpuCounters {
    int tried, ready;
    HMODULE library;
    PdhOpenQueryFn open_query;
    PdhAddCounterFn add_english, add_counter;
    PdhCollectFn collect;
    PdhGetArrayFn get_array;
    PdhQuery query;
    PdhCounter counters[GPU_COUNTERS]; /* null: absent */
    /* the instance array, grown as needed and kept, so that a sample
     * does not allocate once it has the size it needs */
    PdhValueItem *items;
    DWORD item_bytes;
    OverlayGpuReadings readings;
} GpuCounters;

static GpuCounters gpu = {0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, {NULL, NULL, NULL}, NULL, 0, {-1.0, -1.0, -1.0}};

static void open_counters(void)
{
    GpuCounters *g = &gpu;
    g->library = LoadLibraryExW(L"pdh.dll", NULL, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!g->library)
        return;
    g->open_query = (PdhOpenQueryFn)(void *)GetProcAddress(g->library, "PdhOpenQueryW");
    g->add_english = (PdhAddCounterFn)(void *)GetProcAddress(g->library, "PdhAddEnglishCounterW");
    g->add_counter = (PdhAddCounterFn)(void *)GetProcAddress(g->library, "PdhAddCounterW");
    g->collect = (PdhCollectFn)(void *)GetProcAddress(g->library, "PdhCollectQueryData");
    g->get_array = (PdhGetArrayFn)(void *)GetProcAddress(g->library, "PdhGetFormattedCounterArrayW");
    if (!g->open_query || !g->collect || !g->get_array || !(g->add_english || g->add_counter) ||
        g->open_query(NULL, 0, &g->query) != 0)
        return;
    g->ready = 1;
    PdhAddCounterFn add = g->add_english ? g->add_english : g->add_counter;
    for (int c = 0; c < GPU_COUNTERS; c++)
        if (add(g->query, counter_paths[c], 0, &g->counters[c]) != 0)
            g->counters[c] = NULL;
}

/* The sum of the valid instances of a counter; 0 when none is valid. */
static int counter_sum(PdhCounter counter, double *sum)
{
    GpuCounters *g = &gpu;
    *sum = 0.0;
    if (!counter)
        return 0;
    DWORD bytes = 0, count = 0;
    PdhStatus status = g->get_array(counter, PDH_DOUBLE_VALUES, &bytes, &count, NULL);
    if (!(status == 0 || status == PDH_MORE_DATA_STATUS) || bytes == 0)
        return 0;
    if (bytes > g->item_bytes) {
        PdhValueItem *grown = (PdhValueItem *)realloc(g->items, bytes);
        if (!grown)
            return 0;
        g->items = grown;
        g->item_bytes = bytes;
    }
    bytes = g->item_bytes;
    if (g->get_array(counter, PDH_DOUBLE_VALUES, &bytes, &count, g->items) != 0)
        return 0;
    int valid = 0;
    for (DWORD i = 0; i < count; i++)
        if (g->items[i].reading.status == 0) {
            *sum += g->items[i].reading.value.double_value;
            valid = 1;
        }
    return valid;
}

void render_sample_gpu_counters(void)
{
    GpuCounters *g = &gpu;
    if (!g->tried) {
        g->tried = 1;
        open_counters();
    }
    if (!g->ready || g->collect(g->query) != 0)
        return;
    double load = 0.0, used = 0.0, limit = 0.0;
    OverlayGpuReadings *r = &g->readings;
    r->load = counter_sum(g->counters[GPU_UTILISATION], &load) ? (load < 0.0 ? 0.0 : (load > 100.0 ? 100.0 : load))
                                                                : -1.0;
    if (counter_sum(g->counters[GPU_DEDICATED_USAGE], &used)) {
        r->used_gb = used / 1073741824.0;
        r->limit_gb = counter_sum(g->counters[GPU_DEDICATED_LIMIT], &limit) && limit > 0.0 ? limit / 1073741824.0 : -1.0;
    } else {
        r->used_gb = r->limit_gb = -1.0;
    }
}

void render_gpu_counter_readings(OverlayGpuReadings *out)
{
    *out = gpu.readings;
}

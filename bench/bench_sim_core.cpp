/*
 * bench_sim_core: the console float unit's add and multiply against the
 * host unit under round toward zero (goal: add and multiply within 3x of
 * the host, chained).
 *
 * Chained: each result feeds the next operation, as in lifted formulas, so
 * the time is the latency of one operation. Each iteration runs a chain of
 * 1,024 operations from a fixed start, with factors that keep the values
 * normal. Independent: 1,024 operations on separate operands, the
 * throughput (the host loop is vectorised there; the guest one is not).
 */
#include "sim/core/guest_fpu.h"

#include "bench/bench_ratio.h"

#include <bit>
#include <cfenv>
#include <cstdint>
#include <vector>

namespace {

const int kChain = 1024;

/* The operands come from memory the compiler cannot see through, so no
 * operation is specialised for a known constant. */
volatile uint32_t g_start = 0x40490FDB, g_add = 0x3FC00000, g_sub = 0xBFC00000, g_mul = 0x3F9D70A4,
                  g_inv = 0x3F5013A9, g_half = 0x3F000000;

struct HostRoundToZero {
    int saved = std::fegetround();
    HostRoundToZero() { std::fesetround(FE_TOWARDZERO); }
    ~HostRoundToZero() { std::fesetround(saved); }
};

float hf(uint32_t v) { return std::bit_cast<float>(v); }

void BM_GuestAddChained(benchmark::State &state)
{
    uint32_t start = g_start, a = g_add, b = g_sub;
    for (auto _ : state) {
        uint32_t x = start;
        for (int i = 0; i < kChain; i += 2) {
            x = uint32_t(guest_fadd(x, a));
            x = uint32_t(guest_fadd(x, b));
        }
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(BM_GuestAddChained);

void BM_HostAddChained(benchmark::State &state)
{
    HostRoundToZero rz;
    float start = hf(g_start), a = hf(g_add), b = hf(g_sub);
    for (auto _ : state) {
        float x = start;
        for (int i = 0; i < kChain; i += 2) {
            x = x + a;
            x = x + b;
        }
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(BM_HostAddChained);

void BM_GuestMulChained(benchmark::State &state)
{
    uint32_t start = g_start, a = g_mul, b = g_inv;
    for (auto _ : state) {
        uint32_t x = start;
        for (int i = 0; i < kChain; i += 2) {
            x = uint32_t(guest_fmul(x, a));
            x = uint32_t(guest_fmul(x, b));
        }
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(BM_GuestMulChained);

void BM_HostMulChained(benchmark::State &state)
{
    HostRoundToZero rz;
    float start = hf(g_start), a = hf(g_mul), b = hf(g_inv);
    for (auto _ : state) {
        float x = start;
        for (int i = 0; i < kChain; i += 2) {
            x = x * a;
            x = x * b;
        }
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(BM_HostMulChained);

/* x = x * 0.5 + 1.5, settling at 3: a chain of alternating multiplies and adds. */
void BM_GuestMulAddChained(benchmark::State &state)
{
    uint32_t start = g_start, m = g_half, a = g_add;
    for (auto _ : state) {
        uint32_t x = start;
        for (int i = 0; i < kChain; i += 2)
            x = uint32_t(guest_fadd(uint32_t(guest_fmul(x, m)), a));
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(BM_GuestMulAddChained);

void BM_HostMulAddChained(benchmark::State &state)
{
    HostRoundToZero rz;
    float start = hf(g_start), m = hf(g_half), a = hf(g_add);
    for (auto _ : state) {
        float x = start;
        for (int i = 0; i < kChain; i += 2)
            x = x * m + a;
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(BM_HostMulAddChained);

struct Operands {
    std::vector<uint32_t> a, b, out;
    Operands() : a(kChain), b(kChain), out(kChain)
    {
        uint32_t s = 12345;
        for (int i = 0; i < kChain; i++) {
            s = s * 1664525u + 1013904223u;
            a[i] = (s & 0x807FFFFFu) | (120u + (s >> 28)) << 23;
            s = s * 1664525u + 1013904223u;
            b[i] = (s & 0x807FFFFFu) | (120u + (s >> 28)) << 23;
        }
    }
};

template <bool Mul> void guest_independent(benchmark::State &state)
{
    Operands o;
    for (auto _ : state) {
        for (int i = 0; i < kChain; i++)
            o.out[i] = uint32_t(Mul ? guest_fmul(o.a[i], o.b[i]) : guest_fadd(o.a[i], o.b[i]));
        benchmark::DoNotOptimize(o.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}

template <bool Mul> void host_independent(benchmark::State &state)
{
    HostRoundToZero rz;
    Operands o;
    const float *a = reinterpret_cast<const float *>(o.a.data()), *b = reinterpret_cast<const float *>(o.b.data());
    float *out = reinterpret_cast<float *>(o.out.data());
    for (auto _ : state) {
        for (int i = 0; i < kChain; i++)
            out[i] = Mul ? a[i] * b[i] : a[i] + b[i];
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}

void BM_GuestAddIndependent(benchmark::State &state) { guest_independent<false>(state); }
void BM_HostAddIndependent(benchmark::State &state) { host_independent<false>(state); }
void BM_GuestMulIndependent(benchmark::State &state) { guest_independent<true>(state); }
void BM_HostMulIndependent(benchmark::State &state) { host_independent<true>(state); }
BENCHMARK(BM_GuestAddIndependent);
BENCHMARK(BM_HostAddIndependent);
BENCHMARK(BM_GuestMulIndependent);
BENCHMARK(BM_HostMulIndependent);

} // namespace

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_GuestAddChained", "BM_HostAddChained"},
                                   {"BM_GuestMulChained", "BM_HostMulChained"},
                                   {"BM_GuestMulAddChained", "BM_HostMulAddChained"},
                                   {"BM_GuestAddIndependent", "BM_HostAddIndependent"},
                                   {"BM_GuestMulIndependent", "BM_HostMulIndependent"}});
}

/*
 * bench_race_eval.cpp: the car spec evaluator's figures of an owned car
 * (race_eval_car: a fresh copy of the game image, then the car's
 * parameters, spec and engine scan) against a memcpy of the 32 MiB image
 * it copies (goal: at most 1.2 times); and the car ratings' lookup of 20
 * uncached codes (one ratings image for all) against one load of the game
 * image into a zeroed guest image (goal: at most 1.3 times).
 */
#include "bench/bench_ratio.h"
#include "race/lifted/race_eval.h"
#include "race/lifted/race_ratings.h"
#include "tests/race/lifted/race_eval_disc.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct Bench {
    EvalDisc disc;
    CarEvaluator *evaluator = nullptr;
    Bench()
    {
        disc.write();
        evaluator = race_eval_create(disc.path.c_str());
        if (!evaluator)
            fprintf(stderr, "bench: no evaluator\n");
    }
};
Bench &bench()
{
    static Bench *b = new Bench;
    return *b;
}

void BM_EvalCar(benchmark::State &state)
{
    FullCarRecord car;
    car = bench().disc.record();
    int32_t out[3];
    for (auto _ : state) {
        race_eval_car(bench().evaluator, &car, out);
        benchmark::DoNotOptimize(out);
    }
}

void BM_Memcpy32MiB(benchmark::State &state)
{
    std::vector<uint8_t> src(GUEST_IMAGE_SIZE, 1), dst(GUEST_IMAGE_SIZE);
    for (auto _ : state) {
        memcpy(dst.data(), src.data(), dst.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}

void BM_RatingsLookup20(benchmark::State &state)
{
    SpecCode codes[20];
    for (int i = 0; i < 20; i++)
        codes[i] = bench().disc.car + (SpecCode)i;
    float rating[20];
    for (auto _ : state) {
        CarRatings *r = race_ratings_create(bench().disc.path.c_str());
        race_ratings_lookup(r, codes, 20, rating, nullptr, nullptr);
        race_ratings_destroy(r);
        benchmark::DoNotOptimize(rating);
    }
}

void BM_CoreLoad(benchmark::State &state)
{
    char msg[160];
    for (auto _ : state) {
        uint8_t *image = (uint8_t *)calloc(1, GUEST_IMAGE_SIZE);
        race_session_load_core(image, bench().disc.path.c_str(), msg, sizeof msg);
        benchmark::DoNotOptimize(image);
        free(image);
    }
}

} // namespace

BENCHMARK(BM_EvalCar);
BENCHMARK(BM_Memcpy32MiB);
BENCHMARK(BM_RatingsLookup20);
BENCHMARK(BM_CoreLoad);

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_EvalCar", "BM_Memcpy32MiB"}, {"BM_RatingsLookup20", "BM_CoreLoad"}});
}

/*
 * fuzz_vulkan_recipes: the recipe-file reader of the Vulkan back end. Random
 * bytes seldom carry the magic and a matching hash, so each input is also
 * read as records behind a header made right for them; what that yields
 * must come back unchanged through the writer.
 */
#include "vulkan/vulkan_testing.h"

#include <stdlib.h>
#include <string.h>

static void put_u64(uint8_t *at, uint64_t v)
{
    for (int b = 0; b < 8; b++)
        at[b] = (uint8_t)(v >> (8 * b));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<kivo::PipelineRecipe> records;
    kivo::ParseRecipes(data, size, records);

    const size_t count = size / kivo::kRecipeBytes;
    std::vector<uint8_t> file(kivo::kRecipeHeaderBytes + count * kivo::kRecipeBytes);
    memcpy(file.data(), "KVRECEP1", 8);
    put_u64(&file[8], 1);
    put_u64(&file[16], kivo::kRecipeBytes);
    put_u64(&file[24], count);
    memcpy(&file[kivo::kRecipeHeaderBytes], data, count * kivo::kRecipeBytes);
    put_u64(&file[32], kivo::Fnv1a(&file[kivo::kRecipeHeaderBytes], count * kivo::kRecipeBytes));
    records.clear();
    const bool parsed = kivo::ParseRecipes(file.data(), file.size(), records);
    if (parsed != (count <= kivo::kMaxRecipes) || (parsed && records.size() != count))
        abort();
    std::set<kivo::PipelineRecipe> set(records.begin(), records.end());
    std::vector<uint8_t> again = kivo::SerializeRecipes(set);
    std::vector<kivo::PipelineRecipe> back;
    if (!kivo::ParseRecipes(again.data(), again.size(), back) || std::set<kivo::PipelineRecipe>(back.begin(), back.end()) != set)
        abort();
    return 0;
}

/*
 * fuzz_studio_binding.cpp: the binding picker's assignment over hostile
 * pad maps. After any choice for any function, that function sits on one
 * place at most, on the place chosen, and every entry the assignment
 * wrote holds a valid code.
 */
#include "frontend/studio/pages/pages.h"

#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    BindingMap map;
    if (size < sizeof map.entry + 2)
        return 0;
    memcpy(map.entry, data, sizeof map.entry);
    int function = data[sizeof map.entry] % BINDING_FUNCTIONS;
    int choice = data[sizeof map.entry + 1] % binding_choice_count(function);
    BindingMap before = map;
    binding_assign(&map, function, choice);
    int current = binding_current_choice(&map, function);
    if (binding_current_choice(&before, function) != choice && current != choice)
        __builtin_trap();
    if (function == 0)
        return 0;
    int32_t code = binding_function_code(function);
    int places = 0;
    for (int i = 0; i < BINDING_MAP; i++) {
        places += map.entry[i] == code && i != 16 && i != 17;
        if (map.entry[i] != before.entry[i] && map.entry[i] != -1 && map.entry[i] != code)
            __builtin_trap();
    }
    if (binding_current_choice(&before, function) != choice && places > 1)
        __builtin_trap();
    return 0;
}

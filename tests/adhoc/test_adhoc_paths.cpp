/*
 * The fast path (instruction groups, cached global reads, calls in the
 * loop) against the plain per-instruction path: every program of a corpus
 * runs through both with the budget running out at each instruction and
 * with the pump falling at each instruction, and both must leave the same
 * trace: diagnostics, the state at every pump, the result, the budget
 * left, the location, the stacks and what the script left in the root.
 */
#include "adhoc/adhoc_testing.h"
#include "adhoc_test_machine.h"

#include <cstring>
#include <set>

namespace {

// One program of the corpus, as text for fixture_adhoc_assemble. Function bodies are nested units
// written inside the instruction that defines them. The number after a bracketed name is a local
// slot, and the slot counts rather than the name: in "types" both x and k use slot 0. A slot of -1
// means the name is looked up outside the locals, for example in the root or in the receiver of a
// method. The listings also rely on the globals that trace installs: start, keepref, reenter, fail
// and Hooked.
struct Case {
    // Appears only in failure messages, so it should tell the programs apart.
    const char *name;
    const char *listing;
};

/* Every program calls start() first: it sets the budget and the pump
 * counter of the run. */
const Case kCorpus[] = {
    {"loops", R"(
        unit main [] locals 4 {
          1: VARIABLE_EVAL [start] -1  1: CALL 0  1: POP
          2: VARIABLE_PUSH [i] 0  2: INT_CONST 0  2: ASSIGN_POP
          3: VARIABLE_EVAL [i] 0  3: INT_CONST 20  3: BINARY_OPERATOR <  3: JUMP_IF_FALSE 26
          4: VARIABLE_PUSH [i] 0  5: VARIABLE_EVAL [i] 0  6: INT_CONST 1  7: BINARY_OPERATOR +  8: ASSIGN_POP
          9: VARIABLE_PUSH [j] 1  10: VARIABLE_EVAL [i] 0  11: ASSIGN_POP
          12: VARIABLE_EVAL [j] 1  13: INT_CONST 7  14: BINARY_OPERATOR ==  15: JUMP_IF_TRUE 6
          16: VARIABLE_PUSH [total] -1  17: VARIABLE_EVAL [j] 1  18: ASSIGN_POP
          19: JUMP 6
        })"},
    {"relations", R"(
        unit main [] locals 2 {
          1: VARIABLE_EVAL [start] -1  1: CALL 0  1: POP
          2: VARIABLE_PUSH [n] 0  2: INT_CONST 12  2: ASSIGN_POP
          3: VARIABLE_EVAL [n] 0  3: INT_CONST 0  3: BINARY_OPERATOR >  3: JUMP_IF_FALSE 24
          4: VARIABLE_PUSH [n] 0  4: VARIABLE_EVAL [n] 0  4: INT_CONST 1  4: BINARY_OPERATOR -  4: ASSIGN_POP
          5: VARIABLE_EVAL [n] 0  5: INT_CONST 5  5: BINARY_OPERATOR >=  5: JUMP_IF_TRUE 6
          6: VARIABLE_EVAL [n] 0  6: INT_CONST 2  6: BINARY_OPERATOR <=  6: JUMP_IF_FALSE 6
          7: JUMP 6
          8: VARIABLE_EVAL [n] 0  8: INT_CONST 9  8: BINARY_OPERATOR !=  8: JUMP_IF_FALSE 30
          9: VARIABLE_EVAL [n] 0  9: INT_CONST 0  9: BINARY_OPERATOR ==  9: JUMP_IF_FALSE 40
          10: VARIABLE_EVAL [n] 0  10: INT_CONST 1  10: BINARY_OPERATOR <  10: JUMP_IF_TRUE -1
        })"},
    {"types", R"(
        unit main [] locals 3 {
          1: VARIABLE_EVAL [start] -1  1: CALL 0  1: POP
          2: VARIABLE_PUSH [x] 0  2: DOUBLE_CONST 1.5  2: ASSIGN_POP
          3: VARIABLE_EVAL [x] 0  3: INT_CONST 3  3: BINARY_OPERATOR <  3: JUMP_IF_FALSE 15
          4: VARIABLE_PUSH [x] 0  4: VARIABLE_EVAL [x] 0  4: INT_CONST 1  4: BINARY_OPERATOR +  4: ASSIGN_POP
          5: VARIABLE_PUSH [s] 1  5: STRING_CONST ab  5: ASSIGN_POP
          6: VARIABLE_PUSH [s] 1  6: VARIABLE_EVAL [s] 1  6: INT_CONST 1  6: BINARY_OPERATOR +  6: ASSIGN_POP
          7: VARIABLE_EVAL [s] 1  7: INT_CONST 1  7: BINARY_OPERATOR -  7: POP
          8: VARIABLE_EVAL [u] 2  8: INT_CONST 0  8: BINARY_OPERATOR ==  8: JUMP_IF_FALSE 31
          9: VARIABLE_PUSH [l] 2  9: LONG_CONST 2147483647  9: ASSIGN_POP
          10: VARIABLE_PUSH [l] 2  10: VARIABLE_EVAL [l] 2  10: INT_CONST 1  10: BINARY_OPERATOR +  10: ASSIGN_POP
          11: VARIABLE_PUSH [k] 0  11: INT_CONST 2147483647  11: ASSIGN_POP
          12: VARIABLE_PUSH [k] 0  12: VARIABLE_EVAL [k] 0  12: INT_CONST 1  12: BINARY_OPERATOR +  12: ASSIGN_POP
          13: VARIABLE_EVAL [k] 0  13: INT_CONST -5  13: BINARY_OPERATOR -  13: POP
          14: VARIABLE_PUSH [k] 0  14: VARIABLE_EVAL [s] 1  14: ASSIGN_POP
          15: VARIABLE_PUSH [rk] -1  15: VARIABLE_EVAL [k] 0  15: ASSIGN_POP
          16: VARIABLE_PUSH [rl] -1  16: VARIABLE_EVAL [l] 2  16: ASSIGN_POP
          17: VARIABLE_PUSH [rx] -1  17: VARIABLE_EVAL [x] 0  17: ASSIGN_POP
        })"},
    {"fib", R"(
        unit main [] {
          1: FUNCTION_DEFINE fib unit fib [n] locals 1 {
               10: VARIABLE_EVAL [n] 0  10: INT_CONST 2  11: BINARY_OPERATOR <  11: JUMP_IF_FALSE 7
               11: VARIABLE_EVAL [n] 0  11: POP_OLD  12: SET_STATE 1
               12: VARIABLE_EVAL [fib] -1  13: VARIABLE_EVAL [n] 0  14: INT_CONST 1  15: BINARY_OPERATOR -  16: CALL 1
               17: VARIABLE_EVAL [fib] -1  18: VARIABLE_EVAL [n] 0  19: INT_CONST 2  20: BINARY_OPERATOR -  21: CALL 1
               22: BINARY_OPERATOR +  23: POP_OLD
             }
          2: VARIABLE_EVAL [start] -1  2: CALL 0  2: POP
          3: VARIABLE_PUSH [f] -1  3: VARIABLE_EVAL [fib] -1  3: INT_CONST 7  3: CALL 1  3: ASSIGN_POP
          4: NOP
        })"},
    {"returns", R"(
        unit main [] locals 1 {
          1: FUNCTION_DEFINE pick unit pick [v] locals 2 {
               30: VARIABLE_EVAL [keepref] -1  30: VARIABLE_PUSH [w] 1  30: VARIABLE_PUSH [v] 0  30: CALL 2  30: POP
               31: VARIABLE_EVAL [w] 1  32: POP_OLD  33: SET_STATE 1
             }
          1: FUNCTION_DEFINE hold unit hold [v] locals 2 {
               34: VARIABLE_EVAL [keepref] -1  34: VARIABLE_PUSH [w] 1  34: VARIABLE_PUSH [v] 0  34: CALL 2  34: POP
               35: VARIABLE_EVAL [w] 1  36: POP_OLD
             }
          2: VARIABLE_EVAL [start] -1  2: CALL 0  2: POP
          3: VARIABLE_PUSH [i] 0  3: INT_CONST 0  3: ASSIGN_POP
          4: VARIABLE_EVAL [i] 0  4: INT_CONST 3  4: BINARY_OPERATOR <  4: JUMP_IF_FALSE 20
          5: VARIABLE_PUSH [i] 0  5: VARIABLE_EVAL [pick] -1  5: VARIABLE_EVAL [i] 0  5: INT_CONST 1
          5: BINARY_OPERATOR +  5: CALL 1  5: ASSIGN_POP
          6: JUMP 8
          10: VARIABLE_EVAL [keepref] -1  10: VARIABLE_PUSH [g] -1  10: VARIABLE_EVAL [pick] -1  10: INT_CONST 5
          10: CALL 1  10: CALL 2  10: POP
          11: VARIABLE_EVAL [pick] -1  11: INT_CONST 100  11: CALL 1  11: POP
          12: VARIABLE_EVAL [keepref] -1  12: VARIABLE_PUSH [h] -1  12: VARIABLE_EVAL [hold] -1  12: INT_CONST 6
          12: CALL 1  12: CALL 2  12: POP
          13: VARIABLE_EVAL [hold] -1  13: INT_CONST 100  13: CALL 1  13: POP
          7: VARIABLE_EVAL [i] 0  8: POP_OLD  9: SET_STATE 1
        })"},
    {"depth", R"(
        unit main [] {
          1: FUNCTION_DEFINE dive unit dive [d] locals 1 {
               20: VARIABLE_EVAL [dive] -1  21: VARIABLE_EVAL [d] 0  22: INT_CONST 1  23: BINARY_OPERATOR +
               24: CALL 1  25: POP_OLD
             }
          2: VARIABLE_EVAL [start] -1  2: CALL 0  2: POP
          3: VARIABLE_EVAL [dive] -1  3: INT_CONST 0  3: CALL 1  3: POP
        })"},
    {"failing calls", R"(
        unit main [] locals 1 {
          1: FUNCTION_DEFINE boom unit boom [a b] locals 2 {
               30: VARIABLE_EVAL [a] 0  30: VARIABLE_EVAL [b] 1  30: BINARY_OPERATOR +  30: THROW
             }
          1: FUNCTION_DEFINE quiet unit quiet [a] locals 1 { 31: VARIABLE_EVAL [a] 0  31: POP_OLD }
          1: FUNCTION_DEFINE none unit none [] { }
          2: VARIABLE_EVAL [start] -1  2: CALL 0  2: POP
          3: VARIABLE_PUSH [v] 0  3: INT_CONST 4  3: ASSIGN_POP
          4: VARIABLE_PUSH [q] -1  5: VARIABLE_EVAL [quiet] -1  6: VARIABLE_EVAL [v] 0  7: CALL 1  8: ASSIGN_POP
          5: VARIABLE_EVAL [nothing] -1  5: INT_CONST 1  5: CALL 1  5: POP
          6: VARIABLE_EVAL [none] -1  6: VARIABLE_EVAL [v] 0  6: INT_CONST 1  6: INT_CONST 2  6: CALL 3  6: POP
          7: VARIABLE_EVAL [quiet] -1  7: CALL 0  7: POP
          8: VARIABLE_EVAL [boom] -1  9: INT_CONST 1  10: VARIABLE_EVAL [v] 0  11: INT_CONST 2  12: BINARY_OPERATOR -
          13: CALL 2  14: POP
          9: VARIABLE_PUSH [after] -1  9: INT_CONST 1  9: ASSIGN_POP
        })"},
    {"global caches", R"(
        unit main [] locals 1 {
          1: FUNCTION_DEFINE g unit g [] { 40: INT_CONST 1  40: POP_OLD }
          2: MODULE_DEFINE [m]
          3: FUNCTION_DEFINE f unit f [] { 41: VARIABLE_EVAL [g] -1  41: CALL 0  41: POP_OLD }
          4: SET_STATE 0
          5: METHOD_DEFINE bound unit bound [] { 43: INT_CONST 5  43: POP_OLD }
          6: VARIABLE_EVAL [start] -1  6: CALL 0  6: POP
          7: VARIABLE_PUSH [i] 0  7: INT_CONST 0  7: ASSIGN_POP
          8: VARIABLE_PUSH [r1] -1  8: VARIABLE_EVAL [m f f] -1  8: CALL 0  8: ASSIGN_POP
          9: VARIABLE_EVAL [bound] -1  9: CALL 0  9: POP
          10: VARIABLE_EVAL [r1] -1  10: POP
          11: MODULE_DEFINE [m]  11: VARIABLE_EVAL [r1] -1  11: POP  11: SET_STATE 0
          12: VARIABLE_PUSH [i] 0  12: VARIABLE_EVAL [i] 0  12: INT_CONST 1  12: BINARY_OPERATOR +  12: ASSIGN_POP
          13: VARIABLE_EVAL [i] 0  13: INT_CONST 3  13: BINARY_OPERATOR <  13: JUMP_IF_TRUE 11
          14: MODULE_DEFINE [m]
          15: FUNCTION_DEFINE g unit g [] { 42: INT_CONST 2  42: POP_OLD }
          15: STATIC_DEFINE after_g
          16: SET_STATE 0
          17: VARIABLE_PUSH [r2] -1  17: VARIABLE_EVAL [m f f] -1  17: CALL 0  17: ASSIGN_POP
          18: MODULE_DEFINE [m]  18: UNDEF [g]  18: SET_STATE 0
          19: VARIABLE_PUSH [r3] -1  19: VARIABLE_EVAL [m f f] -1  19: CALL 0  19: ASSIGN_POP
          20: UNDEF [g]
          21: VARIABLE_PUSH [r4] -1  21: VARIABLE_EVAL [m f f] -1  21: CALL 0  21: ASSIGN_POP
        })"},
    /* one method body run with and without a receiver, with and without an import */
    {"self and imports", R"(
        unit main [] locals 2 {
          1: CLASS_DEFINE K []  1: ATTRIBUTE_DEFINE v  1: SET_STATE 0
          2: MODULE_DEFINE [lib]  2: VARIABLE_PUSH [v] -1  2: INT_CONST 7  2: ASSIGN_POP  2: SET_STATE 0
          3: VARIABLE_PUSH [v] -1  3: INT_CONST 5  3: ASSIGN_POP
          4: VARIABLE_PUSH [m] 1
          4: METHOD_CONST unit getv [flag] locals 1 {
               70: VARIABLE_EVAL [flag] 0  70: JUMP_IF_FALSE 3  71: IMPORT [lib] v  72: VARIABLE_EVAL [v] -1
               72: POP_OLD
             }
          4: ASSIGN_POP
          5: VARIABLE_PUSH [K getv getv] -1  5: VARIABLE_EVAL [m] 1  5: ASSIGN_POP
          6: VARIABLE_EVAL [start] -1  6: CALL 0  6: POP
          7: VARIABLE_PUSH [k] 0  7: VARIABLE_EVAL [K] -1  7: CALL 0  7: ASSIGN_POP
          8: VARIABLE_EVAL [k] 0  8: ATTRIBUTE_PUSH v  8: INT_CONST 9  8: ASSIGN_POP
          9: VARIABLE_PUSH [raw] -1  9: VARIABLE_EVAL [m] 1  9: INT_CONST 0  9: CALL 1  9: ASSIGN_POP
          10: VARIABLE_PUSH [imported] -1  10: VARIABLE_EVAL [m] 1  10: INT_CONST 1  10: CALL 1  10: ASSIGN_POP
          11: VARIABLE_PUSH [raw2] -1  11: VARIABLE_EVAL [m] 1  11: INT_CONST 0  11: CALL 1  11: ASSIGN_POP
          12: VARIABLE_PUSH [bound] -1  12: VARIABLE_EVAL [k] 0  12: ATTRIBUTE_EVAL [getv]  12: INT_CONST 0
          12: CALL 1  12: ASSIGN_POP
          13: VARIABLE_PUSH [raw3] -1  13: VARIABLE_EVAL [m] 1  13: INT_CONST 0  13: CALL 1  13: ASSIGN_POP
        })"},
    {"methods and imports", R"(
        unit main [] locals 2 {
          1: CLASS_DEFINE K []
          2: ATTRIBUTE_DEFINE n
          3: METHOD_DEFINE __init__ unit __init__ [] { 50: VARIABLE_PUSH [n] -1  50: INT_CONST 0  50: ASSIGN_POP }
          4: METHOD_DEFINE add unit add [k] locals 1 {
               51: VARIABLE_PUSH [n] -1  51: VARIABLE_EVAL [n] -1  51: VARIABLE_EVAL [k] 0  51: BINARY_OPERATOR +
               51: ASSIGN_POP
               52: VARIABLE_EVAL [helper] -1  52: VARIABLE_EVAL [k] 0  52: CALL 1  52: POP
             }
          5: SET_STATE 0
          6: FUNCTION_DEFINE helper unit helper [x] locals 1 {
               53: IMPORT [lib] v  53: VARIABLE_EVAL [v] -1  53: POP_OLD
             }
          7: MODULE_DEFINE [lib]  7: STATIC_DEFINE v  7: SET_STATE 0
          8: VARIABLE_EVAL [start] -1  8: CALL 0  8: POP
          9: VARIABLE_PUSH [c] 0  9: VARIABLE_EVAL [K] -1  9: CALL 0  9: ASSIGN_POP
          10: VARIABLE_PUSH [i] 1  10: INT_CONST 0  10: ASSIGN_POP
          11: VARIABLE_EVAL [i] 1  11: INT_CONST 6  11: BINARY_OPERATOR <  11: JUMP_IF_FALSE 34
          12: VARIABLE_EVAL [c] 0  12: ATTRIBUTE_EVAL [add]  12: VARIABLE_EVAL [i] 1  12: CALL 1  12: POP
          13: VARIABLE_PUSH [i] 1  13: VARIABLE_EVAL [i] 1  13: INT_CONST 1  13: BINARY_OPERATOR +  13: ASSIGN_POP
          14: JUMP 19
          15: VARIABLE_PUSH [total] -1  15: VARIABLE_EVAL [c] 0  15: ATTRIBUTE_EVAL [n]  15: ASSIGN_POP
        })"},
    {"natives and references", R"(
        unit main [] locals 3 {
          1: FUNCTION_DEFINE again unit again [x] locals 1 {
               60: VARIABLE_EVAL [x] 0  60: INT_CONST 10  60: BINARY_OPERATOR *  60: POP_OLD
             }
          1: FUNCTION_DEFINE back unit back [x] locals 1 { 62: VARIABLE_EVAL [x] 0  62: POP_OLD  63: SET_STATE 1 }
          1: FUNCTION_DEFINE onpump unit onpump [] {
               61: VARIABLE_PUSH [pumped] -1  61: VARIABLE_EVAL [pumped] -1  61: INT_CONST 1  61: BINARY_OPERATOR +
               61: ASSIGN_POP
             }
          2: VARIABLE_EVAL [start] -1  2: CALL 0  2: POP
          3: VARIABLE_PUSH [pumped] -1  3: INT_CONST 0  3: ASSIGN_POP
          4: VARIABLE_EVAL [keepref] -1  4: VARIABLE_PUSH [a] 0  4: VARIABLE_PUSH [b] 1  4: CALL 2  4: POP
          5: VARIABLE_PUSH [b] 1  5: INT_CONST 8  5: ASSIGN_POP
          6: VARIABLE_PUSH [c] 2  6: VARIABLE_EVAL [a] 0  6: ASSIGN_POP
          7: VARIABLE_PUSH [rc] -1  7: VARIABLE_EVAL [c] 2  7: ASSIGN_POP
          8: VARIABLE_EVAL [again] -1  8: VARIABLE_EVAL [a] 0  8: CALL 1  8: POP
          9: VARIABLE_PUSH [b] 1  9: EVAL  9: ATTRIBUTE_PUSH value  9: INT_CONST 3  9: ASSIGN_POP
          10: VARIABLE_PUSH [b] 1  10: VARIABLE_EVAL [b] 1  10: INT_CONST 1  10: BINARY_OPERATOR -  10: ASSIGN_POP
          11: VARIABLE_PUSH [x] -1  11: VARIABLE_EVAL [reenter] -1  11: VARIABLE_EVAL [again] -1  11: VARIABLE_EVAL [b] 1
          11: CALL 2  11: ASSIGN_POP
          12: VARIABLE_EVAL [b] 1  12: INT_CONST 0  12: BINARY_OPERATOR >  12: JUMP_IF_TRUE 31
          13: VARIABLE_PUSH [rb] -1  13: VARIABLE_EVAL [b] 1  13: ASSIGN_POP
          14: VARIABLE_EVAL [b] 1  14: LOGICAL_AND 70  14: POP
          15: VARIABLE_EVAL [b] 1  15: LOGICAL_OR 3  15: POP
          16: VARIABLE_PUSH [y] -1  16: VARIABLE_EVAL [reenter] -1  16: VARIABLE_EVAL [back] -1  16: VARIABLE_EVAL [b] 1
          16: CALL 2  16: ASSIGN_POP
        })"},
    /* members of instances, classes along the chain, native types, builtins */
    {"members", R"(
        unit main [] locals 3 {
          1: CLASS_DEFINE Base []  1: ATTRIBUTE_DEFINE b  1: STATIC_DEFINE virtual
          1: METHOD_DEFINE who unit who [] { 80: STRING_CONST base  80: POP_OLD }
          1: SET_STATE 0
          2: CLASS_DEFINE Kid [Base]  2: ATTRIBUTE_DEFINE k  2: SET_STATE 0
          3: CLASS_DEFINE Hooked [Base]  3: SET_STATE 0
          3: CLASS_DEFINE Sub [Hooked]  3: ATTRIBUTE_DEFINE s  3: SET_STATE 0
          4: VARIABLE_EVAL [start] -1  4: CALL 0  4: POP
          5: VARIABLE_PUSH [kid] 0  5: VARIABLE_EVAL [Kid] -1  5: CALL 0  5: ASSIGN_POP
          6: VARIABLE_PUSH [sub] 1  6: VARIABLE_EVAL [Sub] -1  6: CALL 0  6: ASSIGN_POP
          7: VARIABLE_EVAL [kid] 0  7: ATTRIBUTE_PUSH k  7: INT_CONST 1  7: ASSIGN_POP
          8: VARIABLE_EVAL [kid] 0  8: ATTRIBUTE_PUSH b  8: INT_CONST 2  8: ASSIGN
          8: VARIABLE_EVAL [kid] 0  8: ATTRIBUTE_PUSH fresh  8: INT_CONST 3  8: ASSIGN_POP  8: POP
          9: VARIABLE_PUSH [rw] -1  9: VARIABLE_EVAL [kid] 0  9: ATTRIBUTE_EVAL [who]  9: CALL 0  9: ASSIGN_POP
          10: VARIABLE_EVAL [sub] 1  10: ATTRIBUTE_PUSH s  10: INT_CONST 4  10: ASSIGN_POP
          11: VARIABLE_EVAL [sub] 1  11: ATTRIBUTE_PUSH taken  11: INT_CONST 5  11: ASSIGN_POP
          12: VARIABLE_PUSH [rv] -1  12: VARIABLE_EVAL [sub] 1  12: ATTRIBUTE_EVAL [virtual]  12: ASSIGN_POP
          13: VARIABLE_PUSH [rs] -1  13: VARIABLE_EVAL [sub] 1  13: ATTRIBUTE_EVAL [s]  13: ASSIGN_POP
          14: VARIABLE_PUSH [Hooked x x] -1  14: INT_CONST 6  14: ASSIGN_POP
          15: VARIABLE_PUSH [rh] -1  15: VARIABLE_EVAL [Hooked] -1  15: ATTRIBUTE_EVAL [virtual]  15: ASSIGN_POP
          16: VARIABLE_PUSH [str] 2  16: STRING_CONST abc  16: ASSIGN_POP
          17: VARIABLE_PUSH [rl] -1  17: VARIABLE_EVAL [str] 2  17: ATTRIBUTE_EVAL [length]  17: ASSIGN_POP
          18: VARIABLE_EVAL [str] 2  18: ATTRIBUTE_PUSH x  18: INT_CONST 1  18: ASSIGN_POP
          19: NIL_CONST  19: ATTRIBUTE_EVAL [x]  19: POP
          20: VARIABLE_PUSH [ri] -1  20: DOUBLE_CONST 3.9  20: ATTRIBUTE_EVAL [toInt]  20: CALL 0  20: ASSIGN_POP
          21: VARIABLE_EVAL [kid] 0  21: ATTRIBUTE_EVAL [missing]  21: POP
          22: VARIABLE_PUSH [rk] -1  22: VARIABLE_EVAL [kid] 0  22: ATTRIBUTE_EVAL [k]  22: ASSIGN_POP
          23: VARIABLE_PUSH [rb] -1  23: VARIABLE_PUSH [kid] 0  23: ATTRIBUTE_EVAL [b]  23: ASSIGN_POP
          24: VARIABLE_PUSH [rf] -1  24: VARIABLE_EVAL [kid] 0  24: ATTRIBUTE_EVAL [fresh]  24: ASSIGN_POP
        })"},
    /* built-in methods and natives, a comparator calling back into scripts, a failing native */
    {"natives", R"(
        unit main [] locals 2 {
          1: VARIABLE_EVAL [start] -1  1: CALL 0  1: POP
          2: VARIABLE_PUSH [a] 0  2: ARRAY_CONST 0  2: ASSIGN_POP
          3: VARIABLE_EVAL [a] 0  3: ATTRIBUTE_EVAL [push]  3: INT_CONST 3  3: INT_CONST 1  3: INT_CONST 2  3: CALL 3
          3: POP
          4: FUNCTION_DEFINE less unit less [x y] locals 2 {
               90: VARIABLE_EVAL [x] 0  90: VARIABLE_EVAL [y] 1  90: BINARY_OPERATOR <  90: POP_OLD
             }
          5: VARIABLE_EVAL [a] 0  5: ATTRIBUTE_EVAL [sort]  5: VARIABLE_EVAL [less] -1  5: CALL 1  5: POP
          6: VARIABLE_PUSH [s] 1  6: STRING_CONST "%05d|{0}"  6: ASSIGN_POP
          7: VARIABLE_PUSH [f] -1  7: VARIABLE_EVAL [s] 1  7: ATTRIBUTE_EVAL [format]  7: INT_CONST 42  7: CALL 1
          7: ASSIGN_POP
          8: VARIABLE_PUSH [b] -1  8: VARIABLE_EVAL [f] -1  8: ATTRIBUTE_EVAL [build]  8: STRING_CONST x  8: CALL 1
          8: ASSIGN_POP
          9: VARIABLE_EVAL [a] 0  9: ATTRIBUTE_EVAL [push]
          9: INT_CONST 1  9: INT_CONST 2  9: INT_CONST 3  9: INT_CONST 4  9: INT_CONST 5  9: INT_CONST 6  9: INT_CONST 7
          9: INT_CONST 8  9: INT_CONST 9  9: INT_CONST 10  9: INT_CONST 11  9: INT_CONST 12  9: INT_CONST 13
          9: INT_CONST 14  9: INT_CONST 15  9: INT_CONST 16  9: INT_CONST 17  9: CALL 17  9: POP
          10: VARIABLE_PUSH [n] -1  10: VARIABLE_EVAL [a] 0  10: ATTRIBUTE_EVAL [size]  10: ASSIGN_POP
          11: VARIABLE_EVAL [fail] -1  11: VARIABLE_EVAL [a] 0  11: CALL 1  11: POP
          12: VARIABLE_PUSH [after] -1  12: INT_CONST 1  12: ASSIGN_POP
        })"},
    /* elements of locals by locals: maps growing past their index size, arrays, objects, strings */
    {"elements", R"(
        unit main [] locals 5 {
          1: VARIABLE_EVAL [start] -1  1: CALL 0  1: POP
          2: VARIABLE_PUSH [m] 0  2: MAP_CONST  2: ASSIGN_POP
          3: VARIABLE_PUSH [a] 1  3: ARRAY_CONST 0  3: ASSIGN_POP
          4: VARIABLE_PUSH [k] 2  4: INT_CONST 0  4: ASSIGN_POP
          5: VARIABLE_EVAL [m] 0  5: VARIABLE_EVAL [k] 2  5: ELEMENT_PUSH  5: VARIABLE_EVAL [k] 2  5: ASSIGN_POP
          6: VARIABLE_EVAL [a] 1  6: VARIABLE_EVAL [k] 2  6: ELEMENT_PUSH  6: VARIABLE_EVAL [k] 2  6: ASSIGN_POP
          7: VARIABLE_PUSH [k] 2  7: VARIABLE_EVAL [k] 2  7: INT_CONST 1  7: BINARY_OPERATOR +  7: ASSIGN_POP
          8: VARIABLE_EVAL [k] 2  8: INT_CONST 24  8: BINARY_OPERATOR <  8: JUMP_IF_TRUE 12
          9: VARIABLE_PUSH [t] 3  9: INT_CONST 0  9: ASSIGN_POP
          10: VARIABLE_PUSH [k] 2  10: VARIABLE_EVAL [k] 2  10: INT_CONST 1  10: BINARY_OPERATOR -  10: ASSIGN_POP
          11: VARIABLE_PUSH [t] 3  11: VARIABLE_EVAL [t] 3  11: VARIABLE_EVAL [m] 0  11: VARIABLE_EVAL [k] 2
          11: ELEMENT_EVAL  11: BINARY_OPERATOR +  11: ASSIGN_POP
          12: VARIABLE_PUSH [t] 3  12: VARIABLE_EVAL [t] 3  12: VARIABLE_EVAL [a] 1  12: VARIABLE_EVAL [k] 2
          12: ELEMENT_EVAL  12: BINARY_OPERATOR +  12: ASSIGN_POP
          13: VARIABLE_EVAL [k] 2  13: INT_CONST 0  13: BINARY_OPERATOR >  13: JUMP_IF_TRUE 34
          14: VARIABLE_PUSH [rt] -1  14: VARIABLE_EVAL [t] 3  14: ASSIGN_POP
          15: VARIABLE_PUSH [o] 4  15: MODULE_DEFINE [mod]  15: SET_STATE 0  15: VARIABLE_EVAL [mod] -1  15: ASSIGN_POP
          16: VARIABLE_EVAL [o] 4  16: VARIABLE_EVAL [k] 2  16: ELEMENT_PUSH  16: INT_CONST 5  16: ASSIGN_POP
          17: VARIABLE_PUSH [ro] -1  17: VARIABLE_EVAL [o] 4  17: VARIABLE_EVAL [k] 2  17: ELEMENT_EVAL  17: ASSIGN_POP
          18: VARIABLE_PUSH [o] 4  18: STRING_CONST abc  18: ASSIGN_POP
          19: VARIABLE_PUSH [k] 2  19: INT_CONST 1  19: ASSIGN_POP
          20: VARIABLE_PUSH [rs] -1  20: VARIABLE_EVAL [o] 4  20: VARIABLE_EVAL [k] 2  20: ELEMENT_EVAL  20: ASSIGN_POP
        })"},
};

// Lets the type hooks reach the log, as they are handed a context and not the TestMachine. It
// points at a local variable of trace, so it is valid only while that call runs, and each new
// trace sets it again before its script starts.
TestMachine *g_machine;

// The name is logged before the hook decides, so the trace holds the number and order of the
// lookups as well as their results. A fast path that skipped a hook call, or made one twice, would
// differ from the plain path even if the script ended with the same values.
int32_t hook_get(AdhocContext *, AdhocObject *object, const char *name, AdhocValue *out)
{
    g_machine->log.push_back(std::string("get ") + name);
    // Returning 0 leaves out untouched and the lookup unanswered; only "virtual" is answered here,
    // with the int 7.
    if (strcmp(name, "virtual") != 0)
        return 0;
    adhoc_make_int(out, 7);
    return 1;
}

int32_t hook_set(AdhocContext *, AdhocObject *, const char *name, AdhocValue *)
{
    g_machine->log.push_back(std::string("set ") + name);
    // Claims the name "taken" but stores the value nowhere, so such an assignment leaves its mark
    // in the log alone. Other names are logged and then declined.
    return strcmp(name, "taken") == 0;
}

// The entries are matched by position, so the get hook must stay ahead of the set hook. The table
// is static because objects keep being created against its address in one machine after another.
const AdhocNativeType hook_type = {"Hooked", hook_get, hook_set, nullptr, nullptr, nullptr, nullptr};

AdhocContext *g_ctx;
// Carry the parameters of the current run from trace to native_start, which is called by the
// script and so cannot be given them directly.
uint32_t g_budget, g_phase;

// Starts the measured part of a run. Instructions ahead of the call, such as the function
// definitions in "fib", are executed before the budget and the pump counter are set, so the sweeps
// do not cut into them and the programs are fully defined when counting begins.
int32_t native_start(AdhocContext *ctx, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *)
{
    adhoc_set_budget(ctx, g_budget);
    // The pump falls when the counter reaches ADHOC_PUMP_PERIOD, so a start value just below the
    // period brings it within a few instructions of this call. Zero leaves a full period.
    ctx->pump_counter = g_phase;
    return 0;
}

/* stores its second argument, the reference itself, through its first */
int32_t native_keepref(AdhocContext *ctx, AdhocObject *, void *, int32_t argc, AdhocValue *argv, AdhocValue *)
{
    // The native is registered by reference, so the arguments can stand for the variables
    // themselves and not just their values. "natives and references" calls keepref(a, b), then
    // stores 8 in b and copies a through c into rc, so a path that treats the reference
    // differently leaves another rc in the root. Any other argument count does nothing and still
    // reports success.
    if (argc == 2)
        adhoc_assign_ref(ctx, &argv[0], &argv[1]);
    return 0;
}

int32_t native_fail(AdhocContext *ctx, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *)
{
    // The result of adhoc_error is passed on as the native's own status. "natives" sets the global
    // after to 1 behind the failing call, so the root members in the trace tell whether the script
    // went on.
    return adhoc_error(ctx, "native refused");
}

/* calls its first argument with the second, as a host entry made from inside a script */
int32_t native_reenter(AdhocContext *ctx, AdhocObject *, void *, int32_t argc, AdhocValue *argv, AdhocValue *out)
{
    // Enters the interpreter again while the outer script is still in the middle of a call. The
    // result goes straight into out: with the script function again and the value 2 it is 20. With
    // another argument count out is not written and the status is 0.
    return argc == 2 ? adhoc_call(ctx, &argv[0], 1, &argv[1], out) : 0;
}

/* the context's location, counts and root members as text */
std::string state_of(TestMachine &m)
{
    AdhocContext *ctx = m.ctx;
    // The test reads the number behind "budget " back out of the finished trace, so that word and
    // the number after it must stay as they are. The object count is included because a path that
    // drops a reference too early or keeps one too long may still compute the right values, and
    // would show up only here.
    std::string s = "budget " + std::to_string(ctx->budget) + " at " +
                    (ctx->source_name ? ctx->source_name : "?") + ":" + std::to_string(ctx->line) + " stack " +
                    std::to_string(ctx->stack_count) + " scopes " + std::to_string(ctx->scope_count) + " depth " +
                    std::to_string(ctx->depth) + " objects " + std::to_string(adhoc_object_count(ctx));
    return s;
}

std::string root_of(TestMachine &m)
{
    // Scripts copy their results into globals such as total or rc because this is the only place
    // where values are read after a run; the locals are not listed. Members appear in the order
    // the root gives them, so a different order counts as a difference too.
    std::string s;
    AdhocObject *root = adhoc_root_module(m.ctx);
    for (int32_t i = 0; i < adhoc_count(root); i++) {
        AdhocValue v;
        adhoc_item_at(&v, root, i);
        char buffer[64];
        // Each member is written as name=tag:text. The tag keeps an int 5 apart from a long 5,
        // which have the same text. Strings are shown by their characters, while other objects
        // become a bare "obj", so what such an object contains must be copied to a global by the
        // script if it is to be compared.
        s += std::string(adhoc_member_name_at(root, i)) + "=" + std::to_string(v.tag) + ":" +
             (v.tag == ADHOC_OBJECT && !adhoc_string_chars(&v) ? "obj" : adhoc_value_to_text(&v, buffer, sizeof buffer)) +
             " ";
    }
    return s;
}

// Runs between two instructions of the interrupted script. A pump that falls inside an instruction
// group must find the same budget, line and stack counts as if the instructions had been run one
// by one, and this is where that is recorded.
void on_pump(void *user)
{
    TestMachine *m = static_cast<TestMachine *>(user);
    // Logged before onpump is called, since the call itself may change the budget and the objects.
    m->log.push_back("pump: " + state_of(*m));
    AdhocValue f, out;
    // Only "natives and references" defines onpump. There the pump enters the interpreter again
    // and changes the global pumped while the main script is halted, so the fast path may not
    // carry on with assumptions made before the pump. The status of the call is logged as well,
    // because the call can fail when the budget is short.
    if (adhoc_get_own_member(m->ctx, adhoc_root_module(m->ctx), "onpump", &f))
        m->log.push_back("pump call " + std::to_string(adhoc_call(m->ctx, &f, 0, nullptr, &out)));
}

// Gathers the operation codes of the compiled form of a unit and of the units nested in its
// instructions. Plain operations land in the set along with the groups, which does no harm, as the
// test asks only whether certain group forms are present.
void collect_forms(const AdhocCodeUnit *unit, std::set<int> *forms)
{
    // A unit may have no compiled form, in which case it adds nothing itself but its nested units
    // are still visited.
    if (unit->compiled)
        for (int32_t i = 0; i < unit->compiled->count; i++)
            forms->insert(unit->compiled->code[i].op);
    for (int32_t i = 0; i < unit->instruction_count; i++)
        if (unit->instructions[i].nested)
            collect_forms(unit->instructions[i].nested, forms);
}

/* one run of the program; the trace it leaves */
std::string trace(const std::vector<uint8_t> &bytes, bool plain, uint32_t budget, uint32_t phase,
                  std::set<int> *forms = nullptr)
{
    // Each run gets a new machine, so no global, object or log line of an earlier run can reach
    // the next trace and make two paths differ, or agree, for the wrong reason.
    TestMachine m;
    // Selects the path and is the only setting in which a fast and a plain run of the same budget
    // and phase differ. It is set before the script is loaded and run.
    m.ctx->plain_code = plain;
    g_ctx = m.ctx;
    g_budget = budget;
    g_phase = phase;
    AdhocObject *root = adhoc_root_module(m.ctx);
    AdhocValue v;
    adhoc_make_native(&v, m.ctx, "start", native_start, nullptr);
    adhoc_set_member(m.ctx, root, "start", &v);
    // Unlike the other natives this one must receive references; registered with adhoc_make_native
    // it could not tie one variable to another.
    adhoc_make_native_byref(&v, m.ctx, "keepref", native_keepref, nullptr, 3);
    adhoc_set_member(m.ctx, root, "keepref", &v);
    adhoc_make_native(&v, m.ctx, "reenter", native_reenter, nullptr);
    adhoc_set_member(m.ctx, root, "reenter", &v);
    adhoc_make_native(&v, m.ctx, "fail", native_fail, nullptr);
    adhoc_set_member(m.ctx, root, "fail", &v);
    AdhocObject *hooked = adhoc_new_object(m.ctx, "Hooked", nullptr, &hook_type, nullptr);
    // Marks the host object as a class, so that "members" can define Hooked over it and derive Sub
    // from it, which brings the hooks into the lookups of a scripted class.
    hooked->sub_kind = ADHOC_SUB_CLASS;
    adhoc_make_object_value(&v, hooked);
    adhoc_set_member(m.ctx, root, "Hooked", &v);
    g_machine = &m;
    adhoc_set_pump(m.ctx, on_pump, &m);
    // Loaded again from the bytes for every run, so whatever a run leaves behind in a unit does
    // not carry over to the next.
    AdhocCodeUnit *unit = adhoc_load_script(bytes.data(), bytes.size(), nullptr, 0);
    // A failing status is no error here: most runs of the budget sweep are meant to stop early.
    // The status goes into the trace, and the two paths have to agree on it.
    int rc = adhoc_run_script(m.ctx, unit);
    // Must follow the run and come before m goes out of scope, while the compiled code exists and
    // can still be read.
    if (forms)
        collect_forms(unit, forms);
    // The final state is written after the log, so the last "budget " in the trace is the amount
    // left at the end and not one seen at a pump. A global whose name or text contained that word
    // would break this, as the root members come later still.
    std::string s = m.all() + "rc " + std::to_string(rc) + " " + state_of(m) + "\nroot " + root_of(m) + "\n";
    return s;
}

} // namespace

// For each program a full run gives the reference trace and its length in instructions. Two sweeps
// then repeat the program on both paths, one moving the end of the budget and one moving the pump,
// so that a group of instructions is interrupted at its inner positions and not only at its edges.
// The traces are compared as whole strings.
TEST(AdhocPaths, FastPathMatchesThePlainPath)
{
    // Filled only by the first fast run of each program, which is the one that goes through to its
    // natural end.
    std::set<int> forms;
    for (const Case &c : kCorpus) {
        std::string error;
        std::vector<uint8_t> bytes = fixture_adhoc_assemble(c.listing, &error);
        // Stops the test at once, because an empty program would give equal traces on both paths
        // and prove nothing.
        ASSERT_FALSE(bytes.empty()) << c.name << ": " << error;
        /* the whole run, then the budget ending at every instruction */
        std::string whole = trace(bytes, false, 1000000, 0, &forms);
        EXPECT_EQ(whole, trace(bytes, true, 1000000, 0)) << c.name;
        uint32_t length = 0;
        {
            // rfind picks the final state rather than an earlier pump entry, and 7 is the length
            // of "budget ". stoul stops at the space behind the digits, so "budget 999800 at"
            // gives 999800 and a length of 200.
            std::string tail = whole.substr(whole.rfind("budget ") + 7);
            length = 1000000u - (uint32_t)std::stoul(tail);
        }
        // A program that ends almost at once would leave the sweeps nothing to interrupt, so a
        // listing broken near its start fails here.
        ASSERT_GT(length, 10u) << c.name << "\n" << whole;
        // Keeps the number of runs bounded, since the sweeps grow with the length. It also demands
        // that "depth", whose function calls itself without an exit, is stopped long before the
        // budget of 1000000 is used up.
        ASSERT_LT(length, 5000u) << c.name << "\n" << whole;
        // Every budget up to 400 is tried, then every seventh, to limit the time. For a length of
        // 420 that is 0 to 400, 407, 414 and 421, or 404 pairs of runs. Going to length + 1 also
        // covers the budget that is just used up and one that leaves an instruction over.
        for (uint32_t budget = 0; budget <= length + 1; budget += budget < 400 ? 1 : 7) {
            std::string fast = trace(bytes, false, budget, 0), plain = trace(bytes, true, budget, 0);
            // The first mismatch ends the entire test, so the remaining programs and the check of
            // the group forms are not reached. The budget in the message is enough to repeat the
            // run.
            ASSERT_EQ(fast, plain) << c.name << " with a budget of " << budget;
        }
        /* the pump at every instruction: the counter starts that far from the period */
        for (uint32_t before = 1; before <= length + 1 && before <= ADHOC_PUMP_PERIOD; before += before < 400 ? 1 : 7) {
            // With before at 1 the counter starts one short of the period. The loop stops at
            // ADHOC_PUMP_PERIOD, where the phase is 0; beyond that the unsigned subtraction would
            // wrap around.
            uint32_t phase = ADHOC_PUMP_PERIOD - before;
            // The budget stays at 1000000 so that only the position of the pump changes between
            // the rounds. The state logged by on_pump is part of both strings, so a difference
            // that lasts no longer than the pump itself is still caught.
            std::string fast = trace(bytes, false, 1000000, phase), plain = trace(bytes, true, 1000000, phase);
            ASSERT_EQ(fast, plain) << c.name << " with the pump " << before << " instructions after start";
        }
    }
    /* the corpus reaches every group form */
    for (int form : {ADHOC_X_LOCAL_ADD_K, ADHOC_X_LOCAL_SET_ADD_K, ADHOC_X_LOCAL_SET_K, ADHOC_X_LOCAL_SET_LOCAL,
                     ADHOC_X_LOCAL_K_JUMP_LT, ADHOC_X_LOCAL_K_JUMP_LE, ADHOC_X_LOCAL_K_JUMP_GT, ADHOC_X_LOCAL_K_JUMP_GE,
                     ADHOC_X_LOCAL_K_JUMP_EQ, ADHOC_X_LOCAL_K_JUMP_NE, ADHOC_X_GLOBAL_CALL, ADHOC_X_GLOBAL_EVAL,
                     ADHOC_X_LOCAL_ATTRIBUTE_EVAL, ADHOC_X_LOCAL_ATTRIBUTE_PUSH, ADHOC_X_LOCAL_ELEMENT_EVAL,
                     ADHOC_X_LOCAL_ELEMENT_PUSH, ADHOC_X_METHOD_CALL, ADHOC_X_LOCAL_RETURN, ADHOC_X_POP_OLD_END})
        EXPECT_TRUE(forms.count(form)) << "no program of the corpus has group form " << form;
}

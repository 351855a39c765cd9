/*
 * guest_field.h: typed fields of the game's records in guest memory.
 *
 * A field is a GuestField<T> (one value) or a GuestArray<T> (count values
 * of T one after another) with its offset in the record; guest_get and
 * guest_set read and write it through the runtime's accessors, so a
 * field's type travels with its name (an int16 is never read as a
 * uint16). Nothing is range-checked: every address stays inside the guest
 * image, and the game itself indexes some arrays with unchecked bytes.
 *
 * Every record map of the lifted race (guest_layout.h and the headers it
 * gathers, and the libraries' own layout headers) is written with these.
 */
#ifndef KIVO_SIM_GUEST_FIELD_H
#define KIVO_SIM_GUEST_FIELD_H

#include <stdint.h>

#include <type_traits>

#include "sim/core/guest_runtime.h"

template <typename T> struct GuestField {
    uint32_t offset;
};
template <typename T> struct GuestArray {
    uint32_t offset;
    uint32_t count;
    constexpr uint32_t end() const { return offset + count * (uint32_t)sizeof(T); }
};

template <typename T> static inline T guest_get(uint32_t record, GuestField<T> f)
{
    T v;
    guest_load(&v, record + f.offset, sizeof(T));
    return v;
}
template <typename T> static inline void guest_set(uint32_t record, GuestField<T> f, std::type_identity_t<T> v)
{
    guest_store(record + f.offset, &v, sizeof(T));
}
template <typename T> static inline uint32_t guest_at(uint32_t record, GuestArray<T> a, uint32_t i)
{
    return record + a.offset + i * (uint32_t)sizeof(T);
}
template <typename T> static inline T guest_get(uint32_t record, GuestArray<T> a, uint32_t i)
{
    T v;
    guest_load(&v, guest_at(record, a, i), sizeof(T));
    return v;
}
template <typename T>
static inline void guest_set(uint32_t record, GuestArray<T> a, uint32_t i, std::type_identity_t<T> v)
{
    guest_store(guest_at(record, a, i), &v, sizeof(T));
}

/* A field of a record embedded at `base` inside another. */
template <typename T> constexpr GuestField<T> guest_inner(uint32_t base, GuestField<T> f) { return {base + f.offset}; }
template <typename T> constexpr GuestArray<T> guest_inner(uint32_t base, GuestArray<T> a)
{
    return {base + a.offset, a.count};
}

/* The game's 12-byte table record, which the records of every library
 * embed: its count, two zero bytes and the addresses of its arrays, which
 * usually lie behind it in the owning record. */
#define GUEST_TABLE_SIZE 12u
inline constexpr GuestField<int16_t> TABLE_COUNT{0};
inline constexpr GuestField<uint16_t> TABLE_ZERO{2};
inline constexpr GuestField<uint32_t> TABLE_KEYS{4};   /* count ascending f32 keys */
inline constexpr GuestField<uint32_t> TABLE_VALUES{8}; /* count f32 values */

#endif

/*
 * host_crc32.cpp: the CRC-32 of zlib (reflected polynomial 0xEDB88320),
 * folded four 16-byte lanes at a time with carry-less multiplication
 * where the processor has it, zlib's own code elsewhere.
 *
 * Folding keeps a 128-bit remainder congruent to the data read so far;
 * the last remainder is then run through zlib as sixteen plain bytes,
 * which gives the register the whole data would have given, and the tail
 * after it follows.
 */
#include "platform/host/host.h"

#include <zlib.h>

#include <string.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define HOST_CRC_CLMUL 1
#endif

/* zlib's call over any length, in pieces its length type holds */
static uint32_t host_crc32_zlib(uint32_t crc, const uint8_t *p, size_t n)
{
    uLong value = crc;
    while (n > 0) {
        uInt piece = n > 0x40000000u ? 0x40000000u : (uInt)n;
        value = crc32(value, p, piece);
        p += piece;
        n -= piece;
    }
    return (uint32_t)value;
}

#ifdef HOST_CRC_CLMUL

/* Powers of x modulo the polynomial (bit-reflected, 33 bits): low lanes
 * fold by x^(512+32) and x^(512-32), single lanes by x^(128+32) and
 * x^(128-32). */
#define HOST_CRC_FOLD4_LO 0x154442bd4ull
#define HOST_CRC_FOLD4_HI 0x1c6e41596ull
#define HOST_CRC_FOLD1_LO 0x1751997d0ull
#define HOST_CRC_FOLD1_HI 0x0ccaa009eull

__attribute__((target("pclmul,sse2"))) static inline __m128i host_crc_fold(__m128i x, __m128i k, __m128i next)
{
    __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
    __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

/* n >= 64 */
__attribute__((target("pclmul,sse2"))) static uint32_t host_crc32_clmul(uint32_t crc, const uint8_t *p, size_t n)
{
    const __m128i k4 = _mm_set_epi64x((long long)HOST_CRC_FOLD4_HI, (long long)HOST_CRC_FOLD4_LO);
    const __m128i k1 = _mm_set_epi64x((long long)HOST_CRC_FOLD1_HI, (long long)HOST_CRC_FOLD1_LO);
    __m128i x0 = _mm_loadu_si128((const __m128i *)(p + 0));
    __m128i x1 = _mm_loadu_si128((const __m128i *)(p + 16));
    __m128i x2 = _mm_loadu_si128((const __m128i *)(p + 32));
    __m128i x3 = _mm_loadu_si128((const __m128i *)(p + 48));
    /* the register (zlib's value inverted) enters the first four bytes */
    x0 = _mm_xor_si128(x0, _mm_cvtsi32_si128((int)~crc));
    p += 64;
    n -= 64;
    while (n >= 64) {
        x0 = host_crc_fold(x0, k4, _mm_loadu_si128((const __m128i *)(p + 0)));
        x1 = host_crc_fold(x1, k4, _mm_loadu_si128((const __m128i *)(p + 16)));
        x2 = host_crc_fold(x2, k4, _mm_loadu_si128((const __m128i *)(p + 32)));
        x3 = host_crc_fold(x3, k4, _mm_loadu_si128((const __m128i *)(p + 48)));
        p += 64;
        n -= 64;
    }
    __m128i x = host_crc_fold(x0, k1, x1);
    x = host_crc_fold(x, k1, x2);
    x = host_crc_fold(x, k1, x3);
    while (n >= 16) {
        x = host_crc_fold(x, k1, _mm_loadu_si128((const __m128i *)p));
        p += 16;
        n -= 16;
    }
    uint8_t rest[16];
    _mm_storeu_si128((__m128i *)rest, x);
    return host_crc32_zlib(host_crc32_zlib(0xFFFFFFFFu, rest, 16), p, n);
}

static int host_crc_has_clmul(void)
{
    static int known = -1;
    if (known < 0) {
        __builtin_cpu_init();
        known = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
    }
    return known;
}

#endif

uint32_t plat_crc32(uint32_t crc, const void *bytes, size_t size)
{
    const uint8_t *p = (const uint8_t *)bytes;
    if (!p)
        return crc;
#ifdef HOST_CRC_CLMUL
    if (size >= 64 && host_crc_has_clmul())
        return host_crc32_clmul(crc, p, size);
#endif
    return host_crc32_zlib(crc, p, size);
}

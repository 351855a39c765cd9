/*
 * pit_vuvid.cpp: the V-Uvid driver's experience between the career's
 * records and the 64-byte skill block the lifted race reads, and back.
 */
#include "present/pit/pit.h"
#include "present/pit/pit_local.h"

#define VUVID_ROWS 3
#define VUVID_PARAMETERS 8
#define VUVID_CLASSES 8
#define VUVID_SKILL_AT 48

static uint32_t read_u16(const uint8_t *p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }

static void write_u16(uint8_t *p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

static int32_t experience_offset(int32_t row, int32_t parameter, int32_t car_class)
{
    return 128 * row + 16 * parameter + 2 * car_class;
}

/* Parameter 7 of class 0 holds the skill totals, not a value the race
 * uses. */
static int32_t class_parameters(int32_t car_class) { return car_class == 0 ? 7 : VUVID_PARAMETERS; }

/* 2 n - old, within 0..limit: a value that fell below half its old one
 * during the race would otherwise go negative and wrap. */
static uint32_t learned(uint32_t n, uint32_t old, int32_t limit)
{
    int32_t v = 2 * (int32_t)n - (int32_t)old;
    return (uint32_t)(v < 0 ? 0 : v > limit ? limit : v);
}

int32_t vuvid_car_class(float value)
{
    int round = pit_round_zero();
    float t = (value - 0.35f) / 0.54999995f;
    int32_t c = 0;
    if (t > 0.0f) { /* NaN and everything below 0 give class 0 */
        if (t > 1.0f)
            t = 1.0f;
        c = (int32_t)(t * 8.0f);
        if (c > VUVID_CLASSES - 1)
            c = VUVID_CLASSES - 1;
    }
    pit_round_restore(round);
    return c;
}

int vuvid_load_experience(const uint8_t *experience, const uint8_t *skill, int32_t car_class, uint8_t *block)
{
    if (!experience || !block || car_class < 0 || car_class >= VUVID_CLASSES)
        return 0;
    for (int32_t i = 0; i < VUVID_BLOCK_SIZE; i++)
        block[i] = 0;
    for (int32_t r = 0; r < VUVID_ROWS; r++)
        for (int32_t k = 0; k < class_parameters(car_class); k++)
            write_u16(block + 16 * r + 2 * k, read_u16(experience + experience_offset(r, k, car_class)));
    if (skill)
        for (int32_t k = 0; k < VUVID_SKILL_SIZE; k++)
            block[VUVID_SKILL_AT + 2 * k + 1] = skill[k];
    return 1;
}

int vuvid_store_experience(uint8_t *experience, uint8_t *skill, int32_t car_class, int32_t course_flag, int learn,
                           const uint8_t *block)
{
    if (!experience || !block || car_class < 0 || car_class >= VUVID_CLASSES)
        return 0;
    for (int32_t r = 0; r < VUVID_ROWS; r++)
        for (int32_t k = 0; k < class_parameters(car_class); k++) {
            uint8_t *e = experience + experience_offset(r, k, car_class);
            uint32_t n = read_u16(block + 16 * r + 2 * k);
            write_u16(e, learn ? learned(n, read_u16(e), 65535) : n);
        }
    if (course_flag < 0 || !skill)
        return 1;
    int32_t groups = 2;
    if (course_flag == 0) {
        for (int32_t j = 4; j < VUVID_SKILL_SIZE; j++)
            skill[j] = 0;
        groups = 1;
    }
    for (int32_t g = 0; g < groups; g++) {
        uint8_t *total = experience + experience_offset(g + 1, 7, 0);
        for (int32_t j = 4 * g; j < 4 * g + 4; j++) {
            uint32_t o = skill[j];
            uint32_t n = block[VUVID_SKILL_AT + 2 * j + 1];
            if (learn)
                n = learned(n, o, 255);
            write_u16(total, (read_u16(total) + n - o) & 0xffffu);
            skill[j] = (uint8_t)n;
        }
    }
    return 1;
}

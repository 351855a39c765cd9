/*
 * Allocates one and three blocks of pages, with and without the large flag, and checks alignment,
 * zeroed contents and writing at both ends before freeing each with its own size.
 */
#include "platform/host/host.h"

#include <gtest/gtest.h>

#include <stdint.h>

TEST(HostPages, AlignedZeroedWritableAndRefused)
{
    for (int large : {0, 1}) {
        for (size_t bytes : {(size_t)PLAT_PAGES_ALIGN, (size_t)3 * PLAT_PAGES_ALIGN}) {
            unsigned char *p = (unsigned char *)plat_pages_alloc(bytes, large);
            ASSERT_NE(p, nullptr) << bytes;
            EXPECT_EQ((uintptr_t)p % PLAT_PAGES_ALIGN, 0u);
            EXPECT_EQ(p[0], 0);
            EXPECT_EQ(p[bytes / 2], 0);
            EXPECT_EQ(p[bytes - 1], 0);
            p[0] = p[bytes - 1] = 0xA5;
            EXPECT_EQ(p[bytes - 1], 0xA5);
            plat_pages_free(p, bytes);
        }
    }
    /* sizes that are not whole blocks */
    EXPECT_EQ(plat_pages_alloc(0, 0), nullptr);
    EXPECT_EQ(plat_pages_alloc(PLAT_PAGES_ALIGN + 4096, 0), nullptr);
    // One block short of the whole address range, so any rounding up would overflow.
    EXPECT_EQ(plat_pages_alloc(SIZE_MAX - PLAT_PAGES_ALIGN + 1, 0), nullptr);
    plat_pages_free(nullptr, PLAT_PAGES_ALIGN);
}

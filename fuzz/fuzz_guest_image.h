/*
 * fuzz_guest_image.h: a guest image for the lifted race code's targets
 * that goes back to its starting state between inputs at the cost of the
 * pages an input touched, not of the 32 MiB.
 *
 * The starting state lies in an in-memory file that the image maps
 * privately: an input's writes land in private copies of their pages, and
 * dropping those copies (MADV_DONTNEED) shows the file's bytes again. An
 * image that starts empty is anonymous memory, dropped to zero pages the
 * same way. Where the host has no in-memory files the image is copied
 * back whole.
 */
#ifndef KIVO_FUZZ_GUEST_IMAGE_H
#define KIVO_FUZZ_GUEST_IMAGE_H

#include "sim/core/guest_runtime.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

struct FuzzGuestImage {
    uint8_t *base = nullptr; /* GUEST_IMAGE_SIZE bytes */
    uint8_t *copy = nullptr; /* the starting state, when it is copied back */
    int mapped = 0;
};

/* An image whose starting state is `start` (GUEST_IMAGE_SIZE bytes), or
 * all zeros for null. Aborts without memory. */
static FuzzGuestImage fuzz_guest_image_create(const uint8_t *start)
{
    FuzzGuestImage image;
    int fd = -1;
    if (start) {
        fd = memfd_create("fuzz_guest_image", MFD_CLOEXEC);
        size_t done = 0;
        if (fd >= 0 && ftruncate(fd, GUEST_IMAGE_SIZE) == 0)
            while (done < GUEST_IMAGE_SIZE) {
                ssize_t n = pwrite(fd, start + done, GUEST_IMAGE_SIZE - done, (off_t)done);
                if (n <= 0)
                    break;
                done += (size_t)n;
            }
        if (fd >= 0 && done < GUEST_IMAGE_SIZE) {
            close(fd);
            fd = -1;
        }
    }
    if (!start || fd >= 0) {
        void *p = mmap(nullptr, GUEST_IMAGE_SIZE, PROT_READ | PROT_WRITE,
                       fd >= 0 ? MAP_PRIVATE : MAP_PRIVATE | MAP_ANONYMOUS, fd, 0);
        if (fd >= 0)
            close(fd); /* the mapping keeps the file */
        if (p != MAP_FAILED) {
            image.base = (uint8_t *)p;
            image.mapped = 1;
            return image;
        }
    }
    image.base = (uint8_t *)calloc(GUEST_IMAGE_SIZE, 1);
    image.copy = start ? (uint8_t *)malloc(GUEST_IMAGE_SIZE) : nullptr;
    if (!image.base || (start && !image.copy))
        abort();
    if (start) {
        memcpy(image.base, start, GUEST_IMAGE_SIZE);
        memcpy(image.copy, start, GUEST_IMAGE_SIZE);
    }
    return image;
}

/* Back to the starting state. */
static void fuzz_guest_image_reset(FuzzGuestImage *image)
{
    if (image->mapped) {
        if (madvise(image->base, GUEST_IMAGE_SIZE, MADV_DONTNEED) != 0)
            abort();
    } else if (image->copy)
        memcpy(image->base, image->copy, GUEST_IMAGE_SIZE);
    else
        memset(image->base, 0, GUEST_IMAGE_SIZE);
}

#endif

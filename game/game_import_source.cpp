/*
 * game_import_source.cpp: console sources. What the importers read of the
 * console's storage is a list of save folders, each with its files (name
 * and size), a file's bytes and the kind of the source.
 *
 * The one back end that works is the extracted save folder: a folder
 * whose sub-folders are the save folders, or a file inside a save folder.
 * Memory-card images and ".kzs" files are recognised by their magic and
 * name only, since their layout is not known.
 *
 * Everything a source lists is bounded (folders, files, file size) and
 * named safely for every host; links, pipes and devices are skipped, so
 * a hostile folder can neither stall nor redirect an import.
 */
#include "game/game_local.h"
#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The first 28 bytes of a memory-card image, the trailing blank included. */
static const char kCardMagic[] = "Tavo KZ7 Memory Card Format ";
// The text's terminating NUL is not counted, since the comparison is made on raw file bytes.
enum { CARD_MAGIC_BYTES = 28 };

// The name must remain the first member: import_list and its sort treat the start of an entry as
// its name.
typedef struct KzFile {
    char name[KZ_NAME_MAX + 1];
    // The size when the folder was listed; import_source_read_file asks for the current size
    // again.
    uint64_t size;
} KzFile;

// Owns `path` and `files`, which import_source_close frees. `files` has room for KZ_FILE_MAX
// entries, of which the first `file_count` are filled.
typedef struct KzFolder {
    char name[KZ_NAME_MAX + 1];
    char *path; /* with a trailing separator */
    int file_count;
    KzFile *files;
} KzFolder;

// One block with the folder array inside it. Entries from `folder_count` on hold nothing valid,
// and both the accessors and import_source_close stop before them.
struct KzSource {
    int kind;
    int folder_count;
    KzFolder folders[KZ_FOLDER_MAX];
};

/* ------------------------------------------------------------------ */
/* Names                                                                */

int import_names_equal(const char *a, const char *b)
{
    // Folds only the ASCII letters; other bytes, UTF-8 sequences included, must match exactly. A
    // shorter string fails at its NUL, as 0 differs from the other's byte, so reaching the NUL
    // test with a zero means that both ended together.
    for (;; a++, b++) {
        unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
        if (x >= 'A' && x <= 'Z')
            x = (unsigned char)(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = (unsigned char)(y + 32);
        if (x != y)
            return 0;
        if (!x)
            return 1;
    }
}

/* Windows opens a device, not a file, for these base names whatever
 * extension follows. */
int import_is_device_name(const char *name)
{
    static const char *const devices[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
    // Holds 15 characters, more than the longest name in the list needs, so a base that does not
    // fit can be turned down without comparing.
    char base[16];
    size_t n = 0;
    // Stops at the first dot, not the last: "nul.tar.gz" is judged by "nul".
    while (name[n] && name[n] != '.' && n < sizeof base - 1) {
        base[n] = name[n];
        n++;
    }
    if (name[n] && name[n] != '.')
        return 0; /* longer than any device name */
    /* "CON .txt" is CON too */
    while (n > 0 && base[n - 1] == ' ')
        n--;
    base[n] = 0;
    for (const char *device : devices)
        if (import_names_equal(base, device))
            return 1;
    /* COM and LPT with a digit, the superscript ones included */
    int numbered = (n == 4 && base[3] >= '0' && base[3] <= '9') ||
                   (n == 5 && (unsigned char)base[3] == 0xC2 &&
                    ((unsigned char)base[4] == 0xB9 || (unsigned char)base[4] == 0xB2 ||
                     (unsigned char)base[4] == 0xB3));
    if (!numbered)
        return 0;
    // Cuts off the digit, in either form, so that "COM1.txt" leaves "COM" to compare.
    base[3] = 0;
    return import_names_equal(base, "com") || import_names_equal(base, "lpt");
}

// Says whether a name can be one path component on the hosts served. With `utf8` zero, bytes from
// 0x80 up are refused, which is how the source listing calls it. Null counts as empty and is
// refused.
int import_name_safe(const char *name, size_t max_length, int utf8)
{
    size_t length = name ? strlen(name) : 0;
    if (length < 1 || length > max_length || strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
        return 0;
    for (size_t i = 0; i < length;) {
        unsigned char c = (unsigned char)name[i];
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F || strchr("/\\:*?\"<>|", c))
                return 0;
            i++;
            continue;
        }
        size_t n;
        int32_t code = utf8 ? save_utf8_next((const uint8_t *)name + i, &n) : -1;
        // Refuses malformed sequences and the control characters 0x80 to 0x9F. With `utf8` zero
        // the code is -1 and `n` was never set, so this return must come before `n` is used.
        if (code < 0 || code <= 0x9F)
            return 0;
        i += n;
    }
    /* Windows drops a trailing dot or blank, which names another file */
    char last = name[length - 1];
    return last != '.' && last != ' ' && !import_is_device_name(name);
}

// `text` may contain a path from the user, so it is printed as an argument and never as the
// format.
void import_fail(const char *text)
{
    save_set_status(text);
    fprintf(stderr, "import: %s\n", text);
}

/* ------------------------------------------------------------------ */
/* Listing                                                              */

static int import_name_compare(const void *a, const void *b)
{
    // Works on both KzFile entries and bare names because each begins with its name. Byte order
    // makes the listing independent of the order in which the host returns entries.
    return strcmp((const char *)a, (const char *)b);
}

/* The safe, distinct names of one kind of entry in a folder, sorted, at
 * most `capacity`; each entry is `stride` bytes beginning with its name.
 * Files also get their size. */
static int import_list(const char *folder, int want_kind, void *entries, size_t stride, int capacity)
{
    HostDir *dir = plat_dir_open(folder, nullptr);
    if (!dir)
        return -1;
    int count = 0, said_full = 0;
    const char *name;
    int rc;
    // One means an entry was delivered. A negative value ends the loop as well and is told apart
    // after the folder is closed, where it discards the partial list.
    while ((rc = plat_dir_next(dir, &name)) == 1) {
        HostDirInfo info;
        if (!plat_dir_info(dir, 0, &info))
            continue;
        if (info.kind == PLAT_ENTRY_OTHER) {
            fprintf(stderr, "import: skipped %s%s (a link or special file)\n", folder, name);
            continue;
        }
        // Entries of the other ordinary kind are passed over without a message, since a folder may
        // well hold both.
        if (info.kind != want_kind)
            continue;
        if (!import_name_safe(name, KZ_NAME_MAX, 0)) {
            fprintf(stderr, "import: skipped unsafe name %s\n", name);
            continue;
        }
        if (want_kind == PLAT_ENTRY_FILE && info.size > KZ_FILE_BYTES_MAX) {
            fprintf(stderr, "import: skipped %s%s (larger than 8 MiB)\n", folder, name);
            continue;
        }
        /* two names a case-blind host would store as one file: the lower
         * in byte order stays, whatever order the folder lists them in */
        int repeat = -1;
        for (int i = 0; i < count && repeat < 0; i++)
            if (import_names_equal((const char *)entries + (size_t)i * stride, name))
                repeat = i;
        if (repeat >= 0) {
            char *kept = (char *)entries + (size_t)repeat * stride;
            // If "Save" is kept and "SAVE" follows, "SAVE" takes the slot, because 'A' is below
            // 'a'.
            int replace = strcmp(name, kept) < 0;
            fprintf(stderr, "import: skipped unsafe name %s\n", replace ? kept : name);
            if (replace) {
                // The new name fits in place of the old: names that differ only in ASCII case have
                // the same length. The size has to change with it, or the entry would describe the
                // other file.
                memcpy(kept, name, strlen(name) + 1);
                if (want_kind == PLAT_ENTRY_FILE)
                    ((KzFile *)kept)->size = info.size;
            }
            continue;
        }
        // Tested after the search for repeats, so a full list can still have a name replaced by
        // its lower twin. Reading goes on to the end, but the message is printed once.
        if (count == capacity) {
            if (!said_full)
                fprintf(stderr, "import: %s holds more than %d entries; the rest are skipped\n", folder, capacity);
            said_full = 1;
            continue;
        }
        char *slot = (char *)entries + (size_t)count * stride;
        memcpy(slot, name, strlen(name) + 1);
        if (want_kind == PLAT_ENTRY_FILE)
            ((KzFile *)slot)->size = info.size;
        count++;
    }
    plat_dir_close(dir);
    if (rc < 0)
        return -1;
    // Sorting moves whole entries of `stride` bytes, so a file's size travels with its name.
    qsort(entries, (size_t)count, stride, import_name_compare);
    return count;
}

static int import_add_folder(KzSource *source, const char *parent, const char *name)
{
    KzFolder *folder = &source->folders[source->folder_count];
    memset(folder, 0, sizeof *folder);
    snprintf(folder->name, sizeof folder->name, "%s", name);
    size_t a = strlen(parent), b = strlen(name);
    // An empty parent gets no separator, which keeps a relative path relative instead of moving it
    // to the root.
    int needs_separator = a > 0 && parent[a - 1] != '/' && parent[a - 1] != '\\';
    // The three extra bytes are for the two possible separators and the NUL: "/saves" and "A"
    // become "/saves/A/".
    folder->path = (char *)malloc(a + b + 3);
    folder->files = (KzFile *)malloc(KZ_FILE_MAX * sizeof(KzFile));
    if (!folder->path || !folder->files) {
        free(folder->path);
        free(folder->files);
        return 0;
    }
    snprintf(folder->path, a + b + 3, "%s%s%s%s", parent, needs_separator ? "/" : "", name, b ? "/" : "");
    int files = import_list(folder->path, PLAT_ENTRY_FILE, folder->files, sizeof(KzFile), KZ_FILE_MAX);
    // A folder that cannot be read stays in the source with no files, so the others can still be
    // imported.
    if (files < 0) {
        fprintf(stderr, "import: cannot read the folder %s\n", folder->path);
        files = 0;
    }
    folder->file_count = files;
    // Raised last. A slot whose allocations failed stays outside the count, so import_source_close
    // does not free its pointers a second time.
    source->folder_count++;
    return 1;
}

/* ------------------------------------------------------------------ */
/* Opening                                                              */

static int import_has_suffix(const char *name, const char *suffix)
{
    size_t a = strlen(name), b = strlen(suffix);
    // The length test must come first, since the pointer would otherwise start before the name.
    // The comparison ignores case, so ".KZS" matches too.
    return a >= b && import_names_equal(name + a - b, suffix);
}

static KzSource *import_open_folders(const char *path, char *msg, size_t size)
{
    KzSource *source = (KzSource *)calloc(1, sizeof(KzSource));
    char (*names)[KZ_NAME_MAX + 1] = (char (*)[KZ_NAME_MAX + 1])malloc(KZ_FOLDER_MAX * (KZ_NAME_MAX + 1));
    // A failed allocation takes the same path as an unreadable folder. A readable folder without
    // usable sub-folders gives a count of zero and a valid, empty source.
    int count = source && names ? import_list(path, PLAT_ENTRY_FOLDER, names, KZ_NAME_MAX + 1, KZ_FOLDER_MAX) : -1;
    if (count < 0) {
        snprintf(msg, size, "cannot read the folder %s", path);
        free(names);
        free(source);
        return nullptr;
    }
    source->kind = KZ_SOURCE_FOLDERS;
    for (int i = 0; i < count; i++)
        if (!import_add_folder(source, path, names[i]))
            break;
    free(names);
    return source;
}

/* A file of no recognised kind: its folder is the one save folder. */
static KzSource *import_open_containing_folder(const char *path, char *msg, size_t size)
{
    const char *slash = strrchr(path, '/');
    const char *backslash = strrchr(path, '\\');
    if (backslash > slash)
        slash = backslash;
    // For "/card/SAVE1/data.bin" the last separator is at 11, the name starts at 6 and is 5 bytes
    // long, giving "SAVE1" with the parent "/card/". For "SAVE1/data.bin" the parent is empty.
    size_t length = slash ? (size_t)(slash - path) : 0;
    const char *name_start = path;
    for (size_t i = 0; i < length; i++)
        if (path[i] == '/' || path[i] == '\\')
            name_start = path + i + 1;
    size_t name_length = length - (size_t)(name_start - path);
    char folder_name[KZ_NAME_MAX + 2];
    // Refuses a bare "data.bin", which names no folder, and "/data.bin", whose folder is the root
    // and has no name.
    if (!slash || name_length == 0 || name_length > KZ_NAME_MAX) {
        snprintf(msg, size, "%s does not lie in a save folder", path);
        return nullptr;
    }
    memcpy(folder_name, name_start, name_length);
    folder_name[name_length] = 0;
    KzSource *source = (KzSource *)calloc(1, sizeof(KzSource));
    char *parent = (char *)malloc(length + 2);
    if (!source || !parent) {
        free(source);
        free(parent);
        snprintf(msg, size, "out of memory");
        return nullptr;
    }
    source->kind = KZ_SOURCE_FOLDERS;
    memcpy(parent, path, (size_t)(name_start - path));
    parent[name_start - path] = 0;
    // An unsafe folder name is not an error to the caller: the source comes back with no folders.
    if (!import_name_safe(folder_name, KZ_NAME_MAX, 0))
        fprintf(stderr, "import: skipped unsafe name %s\n", folder_name);
    else
        import_add_folder(source, parent, folder_name);
    free(parent);
    return source;
}

KzSource *import_open_source(const char *path, char *msg, size_t size)
{
    char scratch[8];
    // Gives the code below a buffer it can write to without checking, even when the caller wants
    // no message.
    if (!msg || size == 0) {
        msg = scratch;
        size = sizeof scratch;
    }
    msg[0] = 0;
    if (!path || !path[0]) {
        snprintf(msg, size, "no console source was chosen");
        return nullptr;
    }
    HostDirInfo info;
    int found = plat_path_info(path, 1, &info);
    if (found <= 0) {
        // Zero means missing and a negative answer means unreadable. Both formats take the path as
        // their one argument.
        snprintf(msg, size, found == 0 ? "%s does not exist" : "%s cannot be read", path);
        return nullptr;
    }
    if (info.kind == PLAT_ENTRY_FOLDER)
        return import_open_folders(path, msg, size);
    if (info.kind != PLAT_ENTRY_FILE) {
        snprintf(msg, size, "%s is neither a file nor a folder", path);
        return nullptr;
    }
    HostFile *file = plat_file_open(path);
    char head[CARD_MAGIC_BYTES];
    // A file shorter than the magic reads fewer bytes and so is not taken for a card.
    int is_card = file && plat_file_read_at(file, 0, head, CARD_MAGIC_BYTES) == CARD_MAGIC_BYTES &&
                  memcmp(head, kCardMagic, CARD_MAGIC_BYTES) == 0;
    plat_file_close(file);
    if (!file) {
        snprintf(msg, size, "%s cannot be read", path);
        return nullptr;
    }
    if (is_card) {
        snprintf(msg, size, "memory card images cannot be read yet (their layout is not known)");
        return nullptr;
    }
    // Content is judged before the name, so a card image that happens to end in ".kzs" gets the
    // card message.
    if (import_has_suffix(path, ".kzs")) {
        snprintf(msg, size, ".kzs files cannot be read yet (their layout is not known)");
        return nullptr;
    }
    return import_open_containing_folder(path, msg, size);
}

// Names handed out by the accessors point into this block and end with it, so they must not be
// used after the close.
void import_source_close(KzSource *source)
{
    if (!source)
        return;
    for (int i = 0; i < source->folder_count; i++) {
        free(source->folders[i].path);
        free(source->folders[i].files);
    }
    free(source);
}

/* ------------------------------------------------------------------ */
/* Reading                                                              */

static const KzFolder *import_folder(const KzSource *source, int folder)
{
    // The bounds check behind the accessors: a null source or an index out of range becomes null
    // here, and they turn that into null or zero.
    return source && folder >= 0 && folder < source->folder_count ? &source->folders[folder] : nullptr;
}

static const KzFile *import_file(const KzSource *source, int folder, int file)
{
    const KzFolder *f = import_folder(source, folder);
    return f && file >= 0 && file < f->file_count ? &f->files[file] : nullptr;
}

int import_source_kind(const KzSource *source)
{
    return source ? source->kind : 0;
}

int import_source_folder_count(const KzSource *source)
{
    return source ? source->folder_count : 0;
}

const char *import_source_folder_name(const KzSource *source, int folder)
{
    const KzFolder *f = import_folder(source, folder);
    return f ? f->name : nullptr;
}

int import_source_file_count(const KzSource *source, int folder)
{
    const KzFolder *f = import_folder(source, folder);
    return f ? f->file_count : 0;
}

const char *import_source_file_name(const KzSource *source, int folder, int file)
{
    const KzFile *f = import_file(source, folder, file);
    return f ? f->name : nullptr;
}

uint64_t import_source_file_size(const KzSource *source, int folder, int file)
{
    const KzFile *f = import_file(source, folder, file);
    return f ? f->size : 0;
}

uint8_t *import_source_read_file(KzSource *source, int folder, int file, uint64_t *out_size)
{
    if (out_size)
        *out_size = 0;
    const KzFile *f = import_file(source, folder, file);
    // A null `out_size` is refused because the returned block carries no length of its own.
    if (!f || !out_size)
        return nullptr;
    // Indexing directly is sound here, as import_file has just accepted the folder index.
    const KzFolder *holder = &source->folders[folder];
    char *path = save_path_with(holder->path, f->name);
    HostDirInfo info;
    /* the entry may have been swapped for a link or a pipe since the
     * listing */
    HostFile *handle = path && plat_path_info(path, 0, &info) == 1 && info.kind == PLAT_ENTRY_FILE
                           ? plat_file_open(path)
                           : nullptr;
    free(path);
    uint64_t size = plat_file_size(handle);
    // The limit is applied again to the current size, as the file may have grown since it was
    // listed. An empty file gets a one-byte block, so null always means failure and an empty file
    // can still be copied.
    uint8_t *bytes = handle && size <= KZ_FILE_BYTES_MAX ? (uint8_t *)malloc(size ? (size_t)size : 1) : nullptr;
    // A short read drops the whole block, so the caller, who frees the result, gets a complete
    // file or nothing.
    if (bytes && plat_file_read_at(handle, 0, bytes, size) != size) {
        free(bytes);
        bytes = nullptr;
    }
    plat_file_close(handle);
    if (bytes)
        *out_size = size;
    return bytes;
}

// Quorvin Check Log: an LV2 plug-in that passes MIDI on and logs, for every run(), the block's frame count,
// every time:Position it gets with all its properties (and their atom types) and every MIDI event with its
// frame offset; each block also carries the monotonic clock's time, to set it beside the JACK transport. The
// log is a text file named by QUORVIN_CHECK_LOG. run() only copies fixed-size records into a preallocated
// ring; a thread of its own turns them into text and writes them out every few milliseconds, so the file
// grows while the host plays and nothing in run() blocks (a full ring is logged as "overflow", never waited
// on).
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

// Passes MIDI events from the input port to the output port and records what arrives, block by
// block, as lines of text. The audio side turns each block, position, property and event into a
// Record and hands it to put; a writer thread started by instantiate wakes about every 5 ms,
// drains the ring through format_record and appends the text to the file. The two sides meet in
// the ring and its written and read counters, which allow one producer and one consumer at a time.
// cleanup has to stop and join the writer before it releases what the writer uses.
#define LOG_URI "https://brackenhollow.invalid/plugins/quorvin-check-log"

enum
{
    IN_PORT = 0,
    OUT_PORT = 1
};
enum
{
    REC_BLOCK = 1,
    REC_POSITION,
    REC_PROPERTY,
    REC_MIDI,
    REC_EVENT,
    REC_OVERFLOW,
    REC_NOTE
};
enum
{
    NOTE_ACTIVATE = 1,
    NOTE_DEACTIVATE,
    NOTE_BEAT_UNIT
};

typedef struct
{
    uint32_t kind;
    uint32_t a;
    int64_t b;
    union
    {
        int64_t i;
        double d;
        uint8_t bytes[8];
    } v;
    uint32_t key;
    uint32_t type;
} Record;

// A power of two, so that w % RING_SIZE moves on without a jump when the 32-bit counters wrap from
// 4294967295 to 0. At 32 bytes a record, the 262144 slots take 8 MiB.
#define RING_SIZE (1u << 18)

// The position's properties by name; a key the host sends outside these is logged by its URID.
static const char* const property_uris[] = {
    LV2_TIME__frame,          LV2_TIME__framesPerSecond, LV2_TIME__speed,    LV2_TIME__bar,
    LV2_TIME__beat,           LV2_TIME__barBeat,         LV2_TIME__beatUnit, LV2_TIME__beatsPerBar,
    LV2_TIME__beatsPerMinute,
};
#define PROPERTY_COUNT (sizeof property_uris / sizeof property_uris[0])

// type_names has to follow this order, since one index from type_index serves both it and
// Log.types.
enum
{
    T_INT,
    T_LONG,
    T_FLOAT,
    T_DOUBLE,
    T_BOOL,
    T_TYPES
};
static const char* const type_names[T_TYPES] = {"Int", "Long", "Float", "Double", "Bool"};

typedef struct
{
    const LV2_Atom_Sequence* in;
    LV2_Atom_Sequence* out;

    LV2_URID midi_event, time_position, atom_object, atom_blank, atom_sequence, frame_unit;
    LV2_URID properties[PROPERTY_COUNT];
    LV2_URID types[T_TYPES];

    Record* ring;
    char* text; // the writer thread's
    // Both counters run freely and are reduced modulo RING_SIZE only when a slot is addressed. put
    // alone advances written and drain alone advances read, so written - read is the number of
    // slots in use, even across a wrap: written 2 and read 4294967295 give 3.
    _Atomic uint32_t written, read;
    _Atomic int stopping;
    int64_t runs;

    int fd;
    int instance;
    pthread_t writer;
} Log;

static _Atomic int instances;

// Adds one record without locking or waiting. The callers are the host's calls into this instance,
// which must not overlap, because two producers could claim the same slot.
static void put(Log* log, Record r)
{
    const uint32_t w = atomic_load_explicit(&log->written, memory_order_relaxed);
    const uint32_t free_slots = RING_SIZE - (w - atomic_load_explicit(&log->read, memory_order_acquire));
    // With one slot left, the record is replaced by the overflow mark; with none left it is
    // dropped. A long stall of the writer therefore costs one mark in the log, not one for each
    // lost record.
    if (free_slots < 2)
    {
        // The last free slot is kept for this mark.
        if (free_slots == 1 && r.kind != REC_OVERFLOW)
            r = (Record){.kind = REC_OVERFLOW};
        else if (free_slots == 0)
            return;
    }
    log->ring[w % RING_SIZE] = r;
    // The release pairs with the acquire in drain: the writer sees the new count only after the
    // slot's contents are complete.
    atomic_store_explicit(&log->written, w + 1, memory_order_release);
}

static int type_index(const Log* log, LV2_URID type)
{
    for (int t = 0; t < T_TYPES; ++t)
        if (log->types[t] == type)
            return t;
    return -1;
}

// Turns one record into text in line. A position and its properties share one line, so
// REC_POSITION leaves that line open and the first record that is not a property closes it with a
// leading newline. The caller keeps open_position between calls, because a position's properties
// may be split over two drains.
static void format_record(const Log* log, const Record* r, char* line, size_t size, int* open_position)
{
    size_t n = 0;
    if (*open_position && r->kind != REC_PROPERTY)
    {
        line[n++] = '\n';
        *open_position = 0;
    }
    switch (r->kind)
    {
    case REC_BLOCK:
        // The nanoseconds are cut to microseconds and padded: 12000042900 is printed as 12.000042.
        snprintf(line + n, size - n, "block %lld %u %lld.%06lld\n", (long long)r->b, r->a,
                 (long long)(r->v.i / 1000000000), (long long)(r->v.i % 1000000000 / 1000));
        break;
    case REC_POSITION:
        snprintf(line + n, size - n, "position %u", r->a);
        *open_position = 1;
        break;
    case REC_PROPERTY:
    {
        char name[32];
        // A key below PROPERTY_COUNT is an index into property_uris, and the part after '#'
        // becomes the name, such as barBeat. Larger keys carry the host's URID shifted up by
        // PROPERTY_COUNT, which is 9, so 49 is printed as urid40.
        if (r->key < PROPERTY_COUNT)
            snprintf(name, sizeof name, "%s", strrchr(property_uris[r->key], '#') + 1);
        else
            snprintf(name, sizeof name, "urid%u", (unsigned)(r->key - PROPERTY_COUNT));
        const int t = type_index(log, r->type);
        // Seventeen significant digits let a reader get the exact double back.
        if (t == T_FLOAT || t == T_DOUBLE)
            snprintf(line + n, size - n, " %s=%s:%.17g", name, type_names[t], r->v.d);
        else if (t >= 0)
            snprintf(line + n, size - n, " %s=%s:%lld", name, type_names[t], (long long)r->v.i);
        else
            snprintf(line + n, size - n, " %s=urid%u:?", name, r->type);
        break;
    }
    case REC_MIDI:
    {
        // n advances so that each byte is appended to the same line. At most the 8 bytes stored in
        // the record are printed, so a longer message, such as a long SysEx, appears cut.
        n += (size_t)snprintf(line + n, size - n, "midi %u", r->a);
        for (int64_t i = 0; i < r->b && i < 8; ++i)
            n += (size_t)snprintf(line + n, size - n, " %02x", r->v.bytes[i]);
        snprintf(line + n, size - n, "\n");
        break;
    }
    case REC_EVENT:
        snprintf(line + n, size - n, "event %u urid%u\n", r->a, r->type);
        break;
    case REC_OVERFLOW:
        snprintf(line + n, size - n, "overflow\n");
        break;
    case REC_NOTE:
        snprintf(line + n, size - n, "%s\n",
                 r->a == NOTE_ACTIVATE     ? "activate"
                 : r->a == NOTE_DEACTIVATE ? "deactivate"
                                           : "sequence-unit-not-frames");
        break;
    default:
        line[n] = '\0';
    }
}

#define TEXT_SIZE (1u << 16)

// Formats what was in the ring at the moment written was loaded; records added meanwhile wait for
// the next call. Text is gathered in log->text, so many records go out in one write.
static void drain(Log* log, int* open_position)
{
    char* text = log->text;
    size_t used = 0;
    uint32_t r = atomic_load_explicit(&log->read, memory_order_relaxed);
    const uint32_t w = atomic_load_explicit(&log->written, memory_order_acquire);
    for (; r != w; ++r)
    {
        char line[256];
        format_record(log, &log->ring[r % RING_SIZE], line, sizeof line, open_position);
        const size_t length = strlen(line);
        // Flushes before the buffer would overrun, which keeps each line whole within one buffer.
        if (used + length > TEXT_SIZE)
        {
            if (write(log->fd, text, used) < 0)
                return;
            used = 0;
        }
        memcpy(text + used, line, length);
        used += length;
    }
    // The slots go back to put only here, once their contents have been copied into text.
    // Releasing them earlier would let put overwrite a record still being formatted.
    atomic_store_explicit(&log->read, r, memory_order_release);
    if (used > 0 && write(log->fd, text, used) < 0)
        return;
}

static void* write_out(void* data)
{
    Log* log = data;
    int open_position = 0;
    const struct timespec pause = {0, 5 * 1000 * 1000};
    while (!atomic_load(&log->stopping))
    {
        drain(log, &open_position);
        nanosleep(&pause, NULL);
    }
    // Picks up records put after the loop's last drain, such as the deactivate note. An open
    // position then gets its newline, since no later record will close it.
    drain(log, &open_position);
    if (open_position && write(log->fd, "\n", 1) < 0)
        return NULL;
    return NULL;
}

static LV2_Handle instantiate(const LV2_Descriptor* descriptor, double rate, const char* bundle,
                              const LV2_Feature* const* features)
{
    (void)descriptor, (void)bundle;
    const LV2_URID_Map* map = NULL;
    for (int i = 0; features && features[i]; ++i)
        if (strcmp(features[i]->URI, LV2_URID__map) == 0)
            map = features[i]->data;
    const char* path = getenv("QUORVIN_CHECK_LOG");
    // Without the host's URID map or the environment variable there is nothing to log with, so the
    // host gets NULL and no instance.
    if (map == NULL || path == NULL)
        return NULL;

    Log* log = calloc(1, sizeof *log);
    if (log == NULL)
        return NULL;
    log->ring = calloc(RING_SIZE, sizeof(Record));
    log->text = malloc(TEXT_SIZE);
    // O_APPEND lets several instances, each with its own descriptor, add to the same file without
    // overwriting one another.
    log->fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (log->ring == NULL || log->text == NULL || log->fd < 0)
    {
        if (log->fd >= 0)
            close(log->fd);
        free(log->text);
        free(log->ring);
        free(log);
        return NULL;
    }
    // The URIs are mapped once here, so that run compares plain integers and makes no call into
    // the host's map.
    log->midi_event = map->map(map->handle, LV2_MIDI__MidiEvent);
    log->time_position = map->map(map->handle, LV2_TIME__Position);
    log->atom_object = map->map(map->handle, LV2_ATOM__Object);
    log->atom_blank = map->map(map->handle, LV2_ATOM__Blank);
    log->atom_sequence = map->map(map->handle, LV2_ATOM__Sequence);
    log->frame_unit = map->map(map->handle, LV2_ATOM__frameTime);
    for (size_t k = 0; k < PROPERTY_COUNT; ++k)
        log->properties[k] = map->map(map->handle, property_uris[k]);
    log->types[T_INT] = map->map(map->handle, LV2_ATOM__Int);
    log->types[T_LONG] = map->map(map->handle, LV2_ATOM__Long);
    log->types[T_FLOAT] = map->map(map->handle, LV2_ATOM__Float);
    log->types[T_DOUBLE] = map->map(map->handle, LV2_ATOM__Double);
    log->types[T_BOOL] = map->map(map->handle, LV2_ATOM__Bool);
    log->instance = atomic_fetch_add(&instances, 1) + 1;

    char line[128];
    const int length =
        snprintf(line, sizeof line, "instance %d pid %d rate %.17g\n", log->instance, (int)getpid(), rate);
    // The instance line is written before the thread starts, so it precedes the blocks of this
    // instance. Thread creation comes last, which leaves no thread to join on the failure path.
    if (write(log->fd, line, (size_t)length) < 0 || pthread_create(&log->writer, NULL, write_out, log) != 0)
    {
        close(log->fd);
        free(log->text);
        free(log->ring);
        free(log);
        return NULL;
    }
    return log;
}

static void connect_port(LV2_Handle instance, uint32_t port, void* data)
{
    Log* log = instance;
    if (port == IN_PORT)
        log->in = data;
    else if (port == OUT_PORT)
        log->out = data;
}

static void activate(LV2_Handle instance)
{
    put(instance, (Record){.kind = REC_NOTE, .a = NOTE_ACTIVATE});
}
static void deactivate(LV2_Handle instance)
{
    put(instance, (Record){.kind = REC_NOTE, .a = NOTE_DEACTIVATE});
}

// Logs one time:Position as a REC_POSITION followed by one REC_PROPERTY for each property, in the
// order the host sent them.
static void log_position(Log* log, uint32_t offset, const LV2_Atom_Object* object)
{
    int64_t count = 0;
    LV2_ATOM_OBJECT_FOREACH(object, p)
    ++count;
    put(log, (Record){.kind = REC_POSITION, .a = offset, .b = count});
    LV2_ATOM_OBJECT_FOREACH(object, p)
    {
        // The shifted URID is the fallback; the loop replaces it with the table index when the
        // property is known.
        Record r = {.kind = REC_PROPERTY, .key = PROPERTY_COUNT + p->key, .type = p->value.type};
        for (uint32_t k = 0; k < PROPERTY_COUNT; ++k)
            if (log->properties[k] == p->key)
                r.key = k;
        const void* body = LV2_ATOM_BODY_CONST(&p->value);
        // The body is read at the width its atom type prescribes and widened to 64 bits. An
        // unlisted type keeps a zero value, and format_record prints '?' for it.
        switch (type_index(log, p->value.type))
        {
        case T_INT:
            r.v.i = *(const int32_t*)body;
            break;
        case T_BOOL:
            r.v.i = *(const int32_t*)body;
            break;
        case T_LONG:
            r.v.i = *(const int64_t*)body;
            break;
        case T_FLOAT:
            r.v.d = *(const float*)body;
            break;
        case T_DOUBLE:
            r.v.d = *(const double*)body;
            break;
        default:
            break;
        }
        put(log, r);
    }
}

static void run(LV2_Handle instance, uint32_t frames)
{
    Log* log = instance;
    // The monotonic clock lets the log be set beside the JACK transport's own (transport.c's log).
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The block record goes first, so that the positions and events logged after it belong to this
    // block.
    put(log, (Record){.kind = REC_BLOCK,
                      .a = frames,
                      .b = log->runs++,
                      .v.i = (int64_t)now.tv_sec * 1000000000 + now.tv_nsec});

    // On entry the output atom's size holds the capacity of the host's buffer. It has to be read
    // before the next lines overwrite it with the size of an empty sequence.
    const uint32_t capacity = log->out ? log->out->atom.size : 0;
    if (log->out)
    {
        log->out->atom.type = log->atom_sequence;
        log->out->atom.size = sizeof(LV2_Atom_Sequence_Body);
        log->out->body.unit = 0;
        log->out->body.pad = 0;
    }
    if (log->in == NULL)
        return;
    // Unit 0 also means frames. With another unit the offsets below are not frame counts, and the
    // note marks that in the log.
    if (log->in->body.unit != 0 && log->in->body.unit != log->frame_unit)
        put(log, (Record){.kind = REC_NOTE, .a = NOTE_BEAT_UNIT});

    LV2_ATOM_SEQUENCE_FOREACH(log->in, ev)
    {
        const uint32_t offset = (uint32_t)ev->time.frames;
        // MIDI is the only kind of event copied to the output; positions and other events are just
        // logged. The log entry keeps the first 8 bytes, while the forwarded event is copied
        // whole.
        if (ev->body.type == log->midi_event)
        {
            Record r = {.kind = REC_MIDI, .a = offset, .b = ev->body.size};
            memcpy(r.v.bytes, LV2_ATOM_BODY_CONST(&ev->body), ev->body.size < 8 ? ev->body.size : 8);
            put(log, r);
            if (log->out)
                lv2_atom_sequence_append_event(log->out, capacity, ev);
        }
        else if ((ev->body.type == log->atom_object || ev->body.type == log->atom_blank) &&
                 ((const LV2_Atom_Object*)&ev->body)->body.otype == log->time_position)
            log_position(log, offset, (const LV2_Atom_Object*)&ev->body);
        else
            put(log, (Record){.kind = REC_EVENT, .a = offset, .type = ev->body.type});
    }
}

static void cleanup(LV2_Handle instance)
{
    Log* log = instance;
    // The order matters: the writer still uses the descriptor, the text buffer and the ring until
    // the join returns.
    atomic_store(&log->stopping, 1);
    pthread_join(log->writer, NULL);
    close(log->fd);
    free(log->text);
    free(log->ring);
    free(log);
}

static const void* extension_data(const char* uri)
{
    (void)uri;
    return NULL;
}

static const LV2_Descriptor descriptor = {LOG_URI, instantiate, connect_port, activate,
                                          run,     deactivate,  cleanup,      extension_data};

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    return index == 0 ? &descriptor : NULL;
}

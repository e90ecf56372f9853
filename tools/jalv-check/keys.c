// Plays keys into a plug-in's MIDI input through JACK and checks what comes out, counting JACK's frames:
//   keys --limit SECONDS --mode free|sync --keys transpose|hold
// Two JACK clients: "quorvin-keys" sends, on its port "out", keys on channel 1 (C2, the base note 36, then
// G2) and, on channel 1 and 5, a controller and a note that must pass through; "quorvin-keys-log" logs, on
// its port "in", what the plug-in writes, at the transport's frame. It locates the transport (a timebase
// master at 120 BPM keeps its bars) to 1200, starts it, stops it after 12 quarters rolled (it stops a cycle
// later), waits a quarter more, and checks:
//  - the plug-in's notes (channel 2) start at the roll's first frame in Free, on the first quarter after it
//  in
//    Sync, and follow each other a quarter apart where they play;
//  - transpose: every note before G2's frame is 36 and every note at or after it 43;
//  - hold: notes play only while a key is held (a quarter's notes where one is, none elsewhere), and the
//    note sounding when the last key is let go ends at that frame;
//  - the controller and the channel 5 note pass through at their frames, no key does, and every note-on
//    is ended by a note-off of its pitch and channel.
// Prints every event and a closing line; exits non-zero, saying what it saw, when a check fails or SECONDS of
// wall time run out.
#define _POSIX_C_SOURCE 200809L
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/transport.h>

#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define QUARTER 24000
#define START 1200
#define ROLL (12 * QUARTER)
#define TAIL QUARTER

typedef struct
{
    long frame;
    uint8_t bytes[3];
} Event;

enum Phase
{
    LOCATING,
    SETTLING,
    ROLLING,
    TAILING,
    DONE
};

static Event plan[16];
static int planned;
static long keys_on[2], keys_off[2];
#define LOGGED 4096
static Event logged[LOGGED];
static _Atomic int logged_count;
static _Atomic int phase = LOCATING;
static _Atomic long rolled, rolled_to; // frames rolled, and the frame the roll reached
static long settled, tailed;
static jack_client_t *sender, *logger;
static jack_port_t *out_port, *in_port;

static void add(long frame, uint8_t status, uint8_t data1, uint8_t data2)
{
    plan[planned++] = (Event){frame, {status, data1, data2}};
}

static int send(jack_nframes_t n, void* arg)
{
    (void)arg;
    void* buffer = jack_port_get_buffer(out_port, n);
    jack_midi_clear_buffer(buffer);
    jack_position_t pos;
    const jack_transport_state_t state = jack_transport_query(sender, &pos);
    if (state == JackTransportRolling)
        atomic_store(&rolled_to, (long)pos.frame + (long)n);

    switch (atomic_load(&phase))
    {
    case LOCATING:
        jack_transport_locate(sender, START);
        atomic_store(&phase, SETTLING);
        break;
    case SETTLING:
        // A few cycles standing where asked, so that every client has seen the place.
        settled = state == JackTransportStopped && pos.frame == START ? settled + 1 : 0;
        if (settled >= 8)
        {
            jack_transport_start(sender);
            atomic_store(&phase, ROLLING);
        }
        break;
    case ROLLING:
        if (state != JackTransportRolling)
            break;
        for (int i = 0; i < planned; ++i)
            if (plan[i].frame >= (long)pos.frame && plan[i].frame < (long)pos.frame + (long)n)
                jack_midi_event_write(buffer, (jack_nframes_t)(plan[i].frame - (long)pos.frame),
                                      plan[i].bytes, 3);
        if (atomic_fetch_add(&rolled, (long)n) + (long)n >= ROLL)
        {
            jack_transport_stop(sender);
            atomic_store(&phase, TAILING);
        }
        break;
    case TAILING:
        tailed += n;
        if (tailed >= TAIL)
            atomic_store(&phase, DONE);
        break;
    default:
        break;
    }
    return 0;
}

static int log_events(jack_nframes_t n, void* arg)
{
    (void)arg;
    void* buffer = jack_port_get_buffer(in_port, n);
    jack_position_t pos;
    jack_transport_query(logger, &pos);
    const uint32_t count = jack_midi_get_event_count(buffer);
    for (uint32_t i = 0; i < count; ++i)
    {
        jack_midi_event_t e;
        const int w = atomic_load(&logged_count);
        if (jack_midi_event_get(&e, buffer, i) != 0 || w >= LOGGED)
            continue;
        logged[w].frame = (long)pos.frame + (long)e.time;
        for (size_t b = 0; b < 3; ++b)
            logged[w].bytes[b] = b < e.size ? e.buffer[b] : 0;
        atomic_store(&logged_count, w + 1);
    }
    return 0;
}

static int failures;
static void expect(int ok, const char* what, long frame)
{
    if (!ok)
    {
        printf("FAIL: %s (frame %ld)\n", what, frame);
        ++failures;
    }
}

static int held_at(long frame)
{
    return (frame >= keys_on[0] && frame < keys_off[0]) || (frame >= keys_on[1] && frame < keys_off[1]);
}

static int is_ours(const uint8_t* bytes)
{
    return (bytes[0] & 0x0f) == 1 && ((bytes[0] & 0xf0) == 0x80 || (bytes[0] & 0xf0) == 0x90);
}

static int is_key(const uint8_t* bytes)
{
    return (bytes[0] & 0x0f) == 0 && ((bytes[0] & 0xf0) == 0x80 || (bytes[0] & 0xf0) == 0x90);
}

static int is_on(const uint8_t* bytes)
{
    return (bytes[0] & 0xf0) == 0x90 && bytes[2] > 0;
}

static int check(int sync, int hold)
{
    const int count = atomic_load(&logged_count);
    long first = -1, previous = -1, first_moved = -1;
    int notes = 0, passed = 0, sounding[16][128] = {{0}};
    for (int i = 0; i < count; ++i)
    {
        const Event* e = &logged[i];
        printf("%ld: %02X %d %d\n", e->frame, e->bytes[0], e->bytes[1], e->bytes[2]);
        if ((e->bytes[0] & 0xf0) == 0x80 || (e->bytes[0] & 0xf0) == 0x90)
            sounding[e->bytes[0] & 0x0f][e->bytes[1]] += is_on(e->bytes) ? 1 : -1;
        if (!is_ours(e->bytes))
        {
            int planned_here = 0;
            for (int p = 0; p < planned; ++p)
                planned_here |= !is_key(plan[p].bytes) && plan[p].frame == e->frame &&
                                memcmp(plan[p].bytes, e->bytes, 3) == 0;
            expect(planned_here, "passed through off its frame, or a key", e->frame);
            passed += planned_here;
            continue;
        }
        if (!is_on(e->bytes))
            continue;
        if (first < 0)
            first = e->frame;
        else if (!hold)
            expect(e->frame - previous == QUARTER, "a note-on not a quarter after the one before", e->frame);
        previous = e->frame;
        ++notes;
        expect(e->bytes[1] == (e->frame >= keys_on[1] ? 43 : 36), "a note-on moved wrongly", e->frame);
        if (e->bytes[1] == 43 && first_moved < 0)
            first_moved = e->frame;
        if (hold)
            expect(held_at(e->frame), "a note-on while no key is held", e->frame);
    }

    // Holding, the note sounding when the last key is let go ends at that frame.
    for (int k = 0; hold && k < 2; ++k)
    {
        int left = 0, ended_there = 0;
        for (int i = 0; i < count; ++i)
            if (is_ours(logged[i].bytes) && logged[i].frame <= keys_off[k])
            {
                left += is_on(logged[i].bytes) ? 1 : -1;
                ended_there += logged[i].frame == keys_off[k] && !is_on(logged[i].bytes);
            }
        printf("the release at %ld ends %d notes; %d sounding after it\n", keys_off[k], ended_there, left);
        expect(left == 0 && ended_there == 1, "the release does not end the sounding note there",
               keys_off[k]);
    }

    const long first_step = sync ? QUARTER : START;
    expect(first == first_step, "the first note-on is not on the first step", first);
    int expected = 0;
    for (long f = first_step; f < atomic_load(&rolled_to); f += QUARTER)
        expected += !hold || held_at(f);
    expect(notes == expected, "the number of note-ons", notes);
    expect(passed == 3, "the controller and the channel 5 note did not all pass through", passed);
    for (int c = 0; c < 16; ++c)
        for (int k = 0; k < 128; ++k)
            expect(sounding[c][k] == 0, "a note left sounding or ended twice (channel * 128 + note)",
                   c * 128 + k);
    printf("%d note-ons of %d expected, the first at %ld, +7 from %ld (G2 at %ld), %d passed through; %s\n",
           notes, expected, first, first_moved, keys_on[1], passed, failures ? "FAIL" : "ok");
    return failures ? 1 : 0;
}

static jack_client_t* open_client(const char* name, JackProcessCallback process, jack_port_t** port,
                                  const char* port_name, unsigned long flags)
{
    jack_client_t* client = jack_client_open(name, JackNoStartServer, NULL);
    if (client == NULL)
    {
        fprintf(stderr, "keys: no JACK server for %s\n", name);
        exit(2);
    }
    *port = jack_port_register(client, port_name, JACK_DEFAULT_MIDI_TYPE, flags, 0);
    if (*port == NULL || jack_set_process_callback(client, process, NULL) != 0 || jack_activate(client) != 0)
    {
        fprintf(stderr, "keys: could not set up %s\n", name);
        exit(2);
    }
    return client;
}

int main(int argc, char** argv)
{
    long limit = 0;
    int sync = -1, hold = -1;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (strcmp(argv[i], "--limit") == 0)
            limit = atol(argv[i + 1]);
        else if (strcmp(argv[i], "--mode") == 0)
            sync = strcmp(argv[i + 1], "sync") == 0 ? 1 : strcmp(argv[i + 1], "free") == 0 ? 0 : -1;
        else if (strcmp(argv[i], "--keys") == 0)
            hold = strcmp(argv[i + 1], "hold") == 0 ? 1 : strcmp(argv[i + 1], "transpose") == 0 ? 0 : -1;
    }
    if (limit <= 0 || sync < 0 || hold < 0)
    {
        fprintf(stderr, "usage: keys --limit SECONDS --mode free|sync --keys transpose|hold\n");
        return 2;
    }

    // Holding, each key is let go a tenth of a quarter after a step, while its note sounds.
    keys_on[0] = START;
    keys_off[0] = hold ? 3 * QUARTER + QUARTER / 10 : 6 * QUARTER;
    keys_on[1] = 6 * QUARTER;
    keys_off[1] = hold ? 9 * QUARTER + QUARTER / 10 : START + ROLL + TAIL;
    add(keys_on[0], 0x90, 36, 100);
    add(2 * QUARTER + 300, 0x94, 60, 100);
    add(2 * QUARTER + 900, 0x84, 60, 0);
    add(keys_off[0], 0x80, 36, 0);
    add(keys_on[1], 0x90, 43, 100);
    if (hold)
        add(keys_off[1], 0x80, 43, 0);
    add(QUARTER + 500, 0xb0, 1, 64);

    sender = open_client("quorvin-keys", send, &out_port, "out", JackPortIsOutput);
    logger = open_client("quorvin-keys-log", log_events, &in_port, "in", JackPortIsInput);
    if (jack_connect(sender, "quorvin-keys:out", "quorvin:in") != 0 ||
        jack_connect(logger, "quorvin:out", "quorvin-keys-log:in") != 0)
    {
        fprintf(stderr, "keys: could not connect to jalv's quorvin:in and quorvin:out\n");
        return 2;
    }

    const time_t deadline = time(NULL) + limit;
    while (atomic_load(&phase) != DONE)
    {
        if (time(NULL) > deadline)
        {
            printf("FAIL: gave up after %ld s, %ld frames rolled, phase %d\n", limit, atomic_load(&rolled),
                   atomic_load(&phase));
            return 1;
        }
        nanosleep(&(struct timespec){0, 10000000}, NULL);
    }
    jack_deactivate(sender);
    jack_deactivate(logger);
    const int status = check(sync, hold);
    jack_client_close(sender);
    jack_client_close(logger);
    return status;
}

// Moves JACK's transport for one scenario, counting JACK's frames in its own process callback, so that a busy
// machine takes longer but plays the same:
//   transport --log FILE --limit SECONDS --locate FRAME [--locate-after ROLLED --to FRAME]
//             --stop-after ROLLED [--tail FRAMES]
// locates (stopped) and waits until the transport stands there, starts, locates again after ROLLED frames
// rolled (when asked), stops after ROLLED frames rolled, and waits FRAMES more processed frames after the
// stop. FILE gets a line a cycle: JACK's frame time, the monotonic clock, the transport's state and frame
// (JACK's own view, beside what Qtractor tells the plug-ins), and what was asked of the transport. Exits
// non-zero, saying where it stood, when SECONDS of wall time run out.
#include <jack/jack.h>
#include <jack/transport.h>

#include <signal.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum Phase
{
    LOCATING,
    SETTLING,
    STARTING,
    ROLLING,
    STOPPING,
    TAIL,
    DONE
};
static const char* const phase_names[] = {"locating", "settling", "starting", "rolling",
                                          "stopping", "tail",     "done"};

typedef struct
{
    uint32_t cycle_frames;
    jack_nframes_t frame_time;
    int64_t clock; // monotonic, in ns: the plug-in logger's blocks carry the same clock
    jack_transport_state_t state;
    jack_nframes_t frame;
    int action; // 0 none, 1 locate asked, 2 start asked, 3 stop asked
    int32_t bar, beat, tick;
    double bpm;
    int bbt;
} Entry;

#define ENTRIES (1 << 16)
static Entry entries[ENTRIES];
static _Atomic uint32_t entries_written;

static jack_client_t* client;
static long locate_at = 0, locate_after = -1, locate_to = 0, stop_after = 0, tail = 0;
static _Atomic int phase = LOCATING;
static long rolled, settled, tailed;
static int located_again;
static _Atomic long last_frame, last_rolled;

static void note(jack_nframes_t n, jack_transport_state_t state, const jack_position_t* pos, int action)
{
    const uint32_t w = atomic_load(&entries_written);
    if (w >= ENTRIES)
        return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    entries[w] = (Entry){n,
                         jack_last_frame_time(client),
                         (int64_t)now.tv_sec * 1000000000 + now.tv_nsec,
                         state,
                         pos->frame,
                         action,
                         0,
                         0,
                         0,
                         0.0,
                         0};
    if (pos->valid & JackPositionBBT)
    {
        entries[w].bar = pos->bar;
        entries[w].beat = pos->beat;
        entries[w].tick = pos->tick;
        entries[w].bpm = pos->beats_per_minute;
        entries[w].bbt = 1;
    }
    atomic_store(&entries_written, w + 1);
}

static int process(jack_nframes_t n, void* arg)
{
    (void)arg;
    jack_position_t pos;
    const jack_transport_state_t state = jack_transport_query(client, &pos);
    int action = 0;
    atomic_store(&last_frame, (long)pos.frame);

    switch (atomic_load(&phase))
    {
    case LOCATING:
        jack_transport_locate(client, (jack_nframes_t)locate_at);
        action = 1;
        atomic_store(&phase, SETTLING);
        break;
    case SETTLING:
        // A few cycles standing where asked, so that every client has seen the place.
        settled = state == JackTransportStopped && pos.frame == (jack_nframes_t)locate_at ? settled + 1 : 0;
        if (settled >= 8)
        {
            jack_transport_start(client);
            action = 2;
            atomic_store(&phase, STARTING);
        }
        break;
    case STARTING:
    case ROLLING:
        if (state == JackTransportRolling)
        {
            atomic_store(&phase, ROLLING);
            rolled += n;
            atomic_store(&last_rolled, rolled);
            if (locate_after >= 0 && !located_again && rolled >= locate_after)
            {
                located_again = 1;
                jack_transport_locate(client, (jack_nframes_t)locate_to);
                action = 1;
            }
            if (rolled >= stop_after)
            {
                jack_transport_stop(client);
                action = 3;
                atomic_store(&phase, STOPPING);
            }
        }
        break;
    case STOPPING:
        if (state == JackTransportStopped)
            atomic_store(&phase, TAIL);
        break;
    case TAIL:
        tailed += n;
        if (tailed >= tail)
            atomic_store(&phase, DONE);
        break;
    default:
        break;
    }
    note(n, state, &pos, action);
    return 0;
}

static void write_entries(FILE* log, uint32_t* done)
{
    static const char* const states[] = {"stopped", "rolling", "looping", "starting", "net-starting"};
    static const char* const actions[] = {"", " (locate asked)", " (start asked)", " (stop asked)"};
    const uint32_t w = atomic_load(&entries_written);
    for (; *done < w; ++*done)
    {
        const Entry* e = &entries[*done];
        fprintf(log, "cycle %u %lld.%06lld %u %s %u", e->frame_time, (long long)(e->clock / 1000000000),
                (long long)(e->clock % 1000000000 / 1000), e->cycle_frames,
                e->state <= 4 ? states[e->state] : "?", e->frame);
        if (e->bbt)
            fprintf(log, " bbt %d|%d|%d bpm %g", e->bar, e->beat, e->tick, e->bpm);
        fprintf(log, "%s\n", actions[e->action]);
    }
    fflush(log);
}

static long number(const char* text)
{
    char* end;
    const long value = strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 0)
    {
        fprintf(stderr, "transport: not a frame count: %s\n", text);
        exit(2);
    }
    return value;
}

int main(int argc, char** argv)
{
    const char* log_path = NULL;
    long limit = 120;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (strcmp(argv[i], "--log") == 0)
            log_path = argv[i + 1];
        else if (strcmp(argv[i], "--limit") == 0)
            limit = number(argv[i + 1]);
        else if (strcmp(argv[i], "--locate") == 0)
            locate_at = number(argv[i + 1]);
        else if (strcmp(argv[i], "--locate-after") == 0)
            locate_after = number(argv[i + 1]);
        else if (strcmp(argv[i], "--to") == 0)
            locate_to = number(argv[i + 1]);
        else if (strcmp(argv[i], "--stop-after") == 0)
            stop_after = number(argv[i + 1]);
        else if (strcmp(argv[i], "--tail") == 0)
            tail = number(argv[i + 1]);
        else
        {
            fprintf(stderr, "transport: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    FILE* log = log_path ? fopen(log_path, "w") : NULL;
    if (log == NULL || stop_after <= 0)
    {
        fprintf(stderr,
                "usage: transport --log FILE --limit SECONDS --locate FRAME [--locate-after ROLLED --to "
                "FRAME] --stop-after ROLLED [--tail FRAMES]\n");
        return 2;
    }

    jack_status_t status;
    client = jack_client_open("quorvin-check-transport", JackNoStartServer, &status);
    if (client == NULL)
    {
        fprintf(stderr, "transport: no JACK server (status 0x%x)\n", (unsigned)status);
        return 1;
    }
    jack_set_process_callback(client, process, NULL);
    if (jack_activate(client) != 0)
    {
        fprintf(stderr, "transport: could not activate the JACK client\n");
        return 1;
    }

    uint32_t written = 0;
    struct timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const struct timespec pause = {0, 10 * 1000 * 1000};
    int result = 0;
    while (atomic_load(&phase) != DONE)
    {
        nanosleep(&pause, NULL);
        write_entries(log, &written);
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec - start.tv_sec > limit)
        {
            fprintf(stderr, "transport: gave up after %ld s, %s, transport at %ld, %ld frames rolled\n",
                    limit, phase_names[atomic_load(&phase)], atomic_load(&last_frame),
                    atomic_load(&last_rolled));
            result = 1;
            break;
        }
    }
    jack_deactivate(client);
    write_entries(log, &written);
    fprintf(log, "rolled %ld\n", rolled);
    fclose(log);
    jack_client_close(client);
    return result;
}

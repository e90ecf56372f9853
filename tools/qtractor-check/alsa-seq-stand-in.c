// An LD_PRELOAD stand-in for ALSA's sequencer, for a machine without /dev/snd: Qtractor's MIDI engine opens a
// client, ports and a queue that all "exist", nothing ever arrives and every write is dropped. Qtractor's
// MIDI tracks run their plug-in chains in its JACK process callback, so the check needs nothing more. Only
// the calls that take a sequencer handle are replaced (and the timer query, which opens a device); the
// accessors of ALSA's opaque info structures stay libasound's own.
#include <alsa/asoundlib.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// The handle is never read by libasound: only these functions see it.
struct stand_in
{
    int client;
    int next_port;
    int poll_fds[2]; // a pipe never written: the input thread's poll() only ever times out
};

static struct stand_in* stand_in_of(snd_seq_t* seq)
{
    return (struct stand_in*)seq;
}

int snd_seq_open(snd_seq_t** handle, const char* name, int streams, int mode)
{
    (void)name, (void)streams, (void)mode;
    struct stand_in* s = calloc(1, sizeof *s);
    if (s == NULL)
        return -ENOMEM;
    if (pipe(s->poll_fds) != 0)
    {
        free(s);
        return -errno;
    }
    s->client = 128;
    *handle = (snd_seq_t*)s;
    return 0;
}

int snd_seq_close(snd_seq_t* seq)
{
    struct stand_in* s = stand_in_of(seq);
    close(s->poll_fds[0]);
    close(s->poll_fds[1]);
    free(s);
    return 0;
}

int snd_seq_client_id(snd_seq_t* seq)
{
    return stand_in_of(seq)->client;
}
int snd_seq_set_client_name(snd_seq_t* seq, const char* name)
{
    (void)seq, (void)name;
    return 0;
}

int snd_seq_create_simple_port(snd_seq_t* seq, const char* name, unsigned int caps, unsigned int type)
{
    (void)name, (void)caps, (void)type;
    return stand_in_of(seq)->next_port++;
}

int snd_seq_delete_simple_port(snd_seq_t* seq, int port)
{
    (void)seq, (void)port;
    return 0;
}

int snd_seq_get_port_info(snd_seq_t* seq, int port, snd_seq_port_info_t* info)
{
    snd_seq_port_info_set_client(info, stand_in_of(seq)->client);
    snd_seq_port_info_set_port(info, port);
    return 0;
}

int snd_seq_set_port_info(snd_seq_t* seq, int port, snd_seq_port_info_t* info)
{
    (void)seq, (void)port, (void)info;
    return 0;
}

// No other client and no other port: the connection lists stay empty.
int snd_seq_get_any_client_info(snd_seq_t* seq, int client, snd_seq_client_info_t* info)
{
    (void)seq, (void)client, (void)info;
    return -ENOENT;
}

int snd_seq_get_any_port_info(snd_seq_t* seq, int client, int port, snd_seq_port_info_t* info)
{
    (void)seq, (void)client, (void)port, (void)info;
    return -ENOENT;
}

int snd_seq_query_next_client(snd_seq_t* seq, snd_seq_client_info_t* info)
{
    (void)seq, (void)info;
    return -ENOENT;
}
int snd_seq_query_next_port(snd_seq_t* seq, snd_seq_port_info_t* info)
{
    (void)seq, (void)info;
    return -ENOENT;
}
int snd_seq_query_port_subscribers(snd_seq_t* seq, snd_seq_query_subscribe_t* subs)
{
    (void)seq, (void)subs;
    return -ENOENT;
}
int snd_seq_subscribe_port(snd_seq_t* seq, snd_seq_port_subscribe_t* sub)
{
    (void)seq, (void)sub;
    return 0;
}
int snd_seq_unsubscribe_port(snd_seq_t* seq, snd_seq_port_subscribe_t* sub)
{
    (void)seq, (void)sub;
    return 0;
}

int snd_seq_alloc_queue(snd_seq_t* seq)
{
    (void)seq;
    return 0;
}
int snd_seq_free_queue(snd_seq_t* seq, int q)
{
    (void)seq, (void)q;
    return 0;
}
int snd_seq_control_queue(snd_seq_t* seq, int q, int type, int value, snd_seq_event_t* ev)
{
    (void)seq, (void)q, (void)type, (void)value, (void)ev;
    return 0;
}

// A queue that never moves, at the tempo Qtractor would find on a fresh one.
int snd_seq_get_queue_status(snd_seq_t* seq, int q, snd_seq_queue_status_t* status)
{
    (void)seq, (void)q;
    memset(status, 0, snd_seq_queue_status_sizeof());
    return 0;
}

int snd_seq_get_queue_tempo(snd_seq_t* seq, int q, snd_seq_queue_tempo_t* tempo)
{
    (void)seq, (void)q;
    memset(tempo, 0, snd_seq_queue_tempo_sizeof());
    snd_seq_queue_tempo_set_tempo(tempo, 500000);
    snd_seq_queue_tempo_set_ppq(tempo, 96);
    snd_seq_queue_tempo_set_skew(tempo, 0x10000);
    snd_seq_queue_tempo_set_skew_base(tempo, 0x10000);
    return 0;
}

int snd_seq_set_queue_tempo(snd_seq_t* seq, int q, snd_seq_queue_tempo_t* tempo)
{
    (void)seq, (void)q, (void)tempo;
    return 0;
}
int snd_seq_set_queue_timer(snd_seq_t* seq, int q, snd_seq_queue_timer_t* timer)
{
    (void)seq, (void)q, (void)timer;
    return 0;
}

// Writes are dropped, reads find nothing.
int snd_seq_event_output(snd_seq_t* seq, snd_seq_event_t* ev)
{
    (void)seq, (void)ev;
    return 0;
}
int snd_seq_event_output_direct(snd_seq_t* seq, snd_seq_event_t* ev)
{
    (void)seq, (void)ev;
    return 0;
}
int snd_seq_drain_output(snd_seq_t* seq)
{
    (void)seq;
    return 0;
}
int snd_seq_drop_output(snd_seq_t* seq)
{
    (void)seq;
    return 0;
}
int snd_seq_drop_input(snd_seq_t* seq)
{
    (void)seq;
    return 0;
}
int snd_seq_remove_events(snd_seq_t* seq, snd_seq_remove_events_t* info)
{
    (void)seq, (void)info;
    return 0;
}
int snd_seq_event_input_pending(snd_seq_t* seq, int fetch)
{
    (void)seq, (void)fetch;
    return 0;
}

int snd_seq_event_input(snd_seq_t* seq, snd_seq_event_t** ev)
{
    (void)seq;
    *ev = NULL;
    return -EAGAIN;
}

int snd_seq_free_event(snd_seq_event_t* ev)
{
    (void)ev;
    return 0;
}

int snd_seq_poll_descriptors_count(snd_seq_t* seq, short events)
{
    (void)seq, (void)events;
    return 1;
}

int snd_seq_poll_descriptors(snd_seq_t* seq, struct pollfd* pfds, unsigned int space, short events)
{
    if (space < 1)
        return 0;
    pfds[0].fd = stand_in_of(seq)->poll_fds[0];
    pfds[0].events = events;
    pfds[0].revents = 0;
    return 1;
}

// No timer devices to list (the real query opens /dev/snd/timer).
int snd_timer_query_open(snd_timer_query_t** handle, const char* name, int mode)
{
    (void)handle, (void)name, (void)mode;
    return -ENOENT;
}

// Quorvin's LV2 state with its settings set, for a Qtractor session file or a jalv state.
//   plugin-state BUNDLE TIMELINE [NAME=VALUE]...
//                                    prints the StateString that Quorvin (BUNDLE/libQuorvin.so) saves fresh,
//                                    with the root <state> element's timeline attribute set to TIMELINE
//                                    ("free" or "sync") and each NAME to VALUE ("keyMode=hold"), once a new
//                                    instance restored from it saves the same
//   plugin-state --timeline FILE     prints the timeline attribute of the StateString held in FILE
// JUCE's LV2 client keeps the plug-in's state as one atom:String property, "<URI>:StateString", in JUCE's own
// base64 ("<size>.<characters>", six bits a character, least significant first). Quorvin's state leads: magic
// 0x21324356, its XML's length (4 bytes, little-endian), the XML and a zero byte.
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Edits settings in the plug-in's saved state and proves that the plug-in accepts them. main has a
// new instance save its state, decodes the base64 to a blob, rewrites attributes in the blob's
// XML, and packs and encodes it again. A second instance then restores that string and saves once
// more, and the string is printed only if each requested attribute comes back unchanged. The LV2
// state callbacks hand strings over through the globals saved and restoring, so one save or
// restore can be under way at a time.
#define QUORVIN_URI "https://brackenhollow.invalid/plugins/quorvin"
#define STATE_KEY QUORVIN_URI ":StateString"

// A character's position is its six-bit value: '.' is 0, 'A' is 1 and '+' is 63. The encoder
// indexes this table and the decoder searches it.
static const char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

// Does not return, so callers go on without a branch of their own for the failed case.
static void fail(const char* what)
{
    fprintf(stderr, "plugin-state: %s\n", what);
    exit(1);
}

// --- URIDs: an open-addressed table that lives as long as the process (JUCE maps one URI a parameter).
#define URI_SLOTS (1u << 17)
// URIs are numbered from 1 in the order they are first mapped, which leaves 0 in slots to mean an
// empty slot.
static char* uris[URI_SLOTS];     // by URID - 1
static uint32_t slots[URI_SLOTS]; // URIDs by hash
static uint32_t uri_count;

// Returns the same URID whenever the same text is mapped, as LV2 requires. The text is hashed with
// FNV-1a, and collisions step to the next slot, wrapping at the end of the table.
static LV2_URID map_uri(LV2_URID_Map_Handle handle, const char* uri)
{
    (void)handle;
    uint32_t hash = 2166136261u;
    for (const char* c = uri; *c; ++c)
        hash = (hash ^ (unsigned char)*c) * 16777619u;
    for (uint32_t i = hash % URI_SLOTS;; i = (i + 1) % URI_SLOTS)
    {
        if (slots[i] == 0)
        {
            // Keeping the table at most half full guarantees that a probe meets an empty slot,
            // without which the loop would not end for an unknown URI.
            if (uri_count + 1 >= URI_SLOTS / 2)
                fail("too many URIs");
            // The table keeps its own copy, since the caller's string need not outlive the call.
            uris[uri_count] = strdup(uri);
            slots[i] = ++uri_count;
            return slots[i];
        }
        if (strcmp(uris[slots[i] - 1], uri) == 0)
            return slots[i];
    }
}

// --- JUCE's base64.
static char* juce_base64_encode(const unsigned char* bytes, size_t n)
{
    // Rounds up to whole characters: 1 byte needs 2, 3 bytes need 4. The 32 extra bytes allocated
    // next hold the decimal size, the dot and the terminator.
    const size_t chars = (n * 8 + 5) / 6;
    char* out = malloc(chars + 32);
    if (out == NULL)
        fail("out of memory");
    size_t at = (size_t)sprintf(out, "%zu.", n);
    for (size_t i = 0; i < chars; ++i)
    {
        const size_t bit = i * 6, byte = bit >> 3, shift = bit & 7;
        unsigned value = bytes[byte] >> shift;
        // A group that starts above bit 2 runs into the next byte. With shift 6, two bits come
        // from this byte and four from the next; past the last byte they stay zero.
        if (shift > 2 && byte + 1 < n)
            value |= (unsigned)bytes[byte + 1] << (8 - shift);
        out[at++] = alphabet[value & 63];
    }
    out[at] = '\0';
    return out;
}

// Reverses the encoder: each value is OR-ed into zeroed bytes at bit i * 6. For "1.MA", 'M' gives
// 13 and 'A' adds 1 << 6, which makes 77 again. The caller owns the bytes.
static unsigned char* juce_base64_decode(const char* text, size_t* size)
{
    char* dot = NULL;
    const unsigned long long n = strtoull(text, &dot, 10);
    if (dot == text || *dot != '.' || n > (1u << 28))
        fail("not JUCE base64");
    unsigned char* bytes = calloc(n + 1, 1);
    if (bytes == NULL)
        fail("out of memory");
    const char* body = dot + 1;
    // A newline, a quote or '<' also ends the data, so the string may be followed by the rest of a
    // line or by markup.
    for (size_t i = 0; body[i] != '\0' && body[i] != '\n' && body[i] != '"' && body[i] != '<'; ++i)
    {
        const char* found = strchr(alphabet, body[i]);
        if (found == NULL || *found == '\0')
            fail("not JUCE base64");
        const unsigned value = (unsigned)(found - alphabet);
        const size_t bit = i * 6, byte = bit >> 3, shift = bit & 7;
        // The last character can carry padding bits beyond the stated size; both tests keep them
        // out of the result.
        if (byte < n)
            bytes[byte] |= (unsigned char)(value << shift);
        if (shift > 2 && byte + 1 < n)
            bytes[byte + 1] |= (unsigned char)(value >> (8 - shift));
    }
    *size = n;
    return bytes;
}

// --- Quorvin's blob: magic, length, XML, a zero byte, then whatever the client keeps.
static const uint32_t magic = 0x21324356;

static uint32_t le32(const unsigned char* p)
{
    // Built from single bytes, so the host's byte order does not matter. The cast keeps a top byte
    // of 128 or more from being shifted into the sign bit of an int.
    return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}

// Returns a zero-terminated copy of the XML, owned by the caller, for the string functions below.
// The 9 counts the magic, the length and the closing zero byte; the XML itself starts at offset 8.
static char* xml_of(const unsigned char* blob, size_t size)
{
    if (size < 9 || le32(blob) != magic || le32(blob + 4) + 9 > size)
        fail("not Quorvin's state");
    const uint32_t length = le32(blob + 4);
    char* xml = malloc(length + 1);
    if (xml == NULL)
        fail("out of memory");
    memcpy(xml, blob + 8, length);
    xml[length] = '\0';
    return xml;
}

// The root <state> element's opening tag: [*from, *to) in xml.
static void state_tag(const char* xml, const char** from, const char** to)
{
    // The character after "<state" must end the name, so an element such as <stateInfo> is passed
    // over.
    for (const char* p = strstr(xml, "<state"); p; p = strstr(p + 1, "<state"))
        if (strchr(" \t\r\n/>", p[6]))
        {
            *from = p;
            *to = strchr(p, '>');
            if (*to == NULL)
                fail("no end to the <state> tag");
            return;
        }
    fail("no <state> element");
}

// The value of the root tag's attribute `name`, or NULL.
static char* attribute_of(const char* xml, const char* name)
{
    const char *from, *to;
    state_tag(xml, &from, &to);
    const size_t length = strlen(name);
    // A match counts only with whitespace before it and =" right after it. Looking for "timeline"
    // therefore skips oldtimeline="x" and timelineMode="x".
    for (const char* p = from; (p = strstr(p, name)) && p < to; ++p)
        if (strchr(" \t\r\n", p[-1]) && strncmp(p + length, "=\"", 2) == 0)
        {
            const char *value = p + length + 2, *end = strchr(value, '"');
            return end ? strndup(value, (size_t)(end - value)) : NULL;
        }
    return NULL;
}

// Returns a new string with the attribute replaced, or added if the root tag lacks it; xml itself
// is left as it was. The value is inserted as given, so it must already be valid attribute text.
static char* with_attribute(const char* xml, const char* name, const char* value)
{
    const char *from, *to;
    state_tag(xml, &from, &to);
    char* out = malloc(strlen(xml) + strlen(name) + strlen(value) + 32);
    if (out == NULL)
        fail("out of memory");
    const size_t length = strlen(name);
    const char* old = NULL;
    for (const char* p = from; (p = strstr(p, name)) && p < to; ++p)
        if (strchr(" \t\r\n", p[-1]) && strncmp(p + length, "=\"", 2) == 0)
        {
            old = p;
            break;
        }
    if (old)
    {
        // Keeps everything up to and including the opening quote, and resumes at the old closing
        // quote.
        const char *start = old + length + 2, *end = strchr(start, '"');
        sprintf(out, "%.*s%s%s", (int)(start - xml), xml, value, end);
    }
    else
        sprintf(out, "%.*s %s=\"%s\"%s", (int)(from + 6 - xml), xml, name, value, from + 6);
    return out;
}

// Builds a blob around the new XML and carries over the bytes behind the old one. The input must
// be a blob that xml_of has accepted, because rest is computed from its stored length. With 130
// bytes and an XML of 100, rest is 21; an XML of 116 then makes 146 bytes.
static unsigned char* blob_with_xml(const unsigned char* blob, size_t size, const char* xml, size_t* out_size)
{
    const uint32_t old_length = le32(blob + 4);
    const size_t rest = size - (9 + old_length), length = strlen(xml);
    unsigned char* out = malloc(9 + length + rest);
    if (out == NULL)
        fail("out of memory");
    for (int i = 0; i < 4; ++i)
    {
        out[i] = (unsigned char)(magic >> (8 * i));
        out[4 + i] = (unsigned char)(length >> (8 * i));
    }
    memcpy(out + 8, xml, length);
    out[8 + length] = 0;
    memcpy(out + 9 + length, blob + 9 + old_length, rest);
    *out_size = 9 + length + rest;
    return out;
}

// --- Quorvin loaded as an LV2 host would, for its state interface alone.
typedef struct
{
    const LV2_Descriptor* descriptor;
    LV2_Handle handle;
    const LV2_State_Interface* state;
} Plugin;

static LV2_URID_Map map = {NULL, map_uri};
// The options passed to the plug-in hold pointers to these values, so they need static storage.
// block_length serves as both minimum and maximum, which announces a fixed block size of 1024
// frames.
static int32_t block_length = 1024, sequence_size = 1 << 20;
static float sample_rate = 48000.0f;

// Loads the library, finds the descriptor by URI and creates an instance. main calls it twice;
// dlopen then returns the library already loaded, and the second instance comes from the same
// code.
static Plugin open_plugin(const char* bundle)
{
    char path[4096];
    snprintf(path, sizeof path, "%s/libQuorvin.so", bundle);
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == NULL)
        fail(dlerror());
    // POSIX lets dlsym's object pointer carry a function; ISO C does not convert one to the other.
    const void* symbol = dlsym(library, "lv2_descriptor");
    const LV2_Descriptor* (*entry)(uint32_t) = NULL;
    memcpy(&entry, &symbol, sizeof entry);
    if (entry == NULL)
        fail("no lv2_descriptor in libQuorvin.so");
    Plugin plugin = {0};
    // The assignment in the condition leaves descriptor NULL when the list ends without a match,
    // which is what the next test relies on.
    for (uint32_t i = 0; (plugin.descriptor = entry(i)) != NULL; ++i)
        if (strcmp(plugin.descriptor->URI, QUORVIN_URI) == 0)
            break;
    if (plugin.descriptor == NULL)
        fail("libQuorvin.so has no " QUORVIN_URI);

    const LV2_URID int_type = map_uri(NULL, LV2_ATOM__Int), float_type = map_uri(NULL, LV2_ATOM__Float);
    // Four entries are filled in; the fifth stays zero and ends the list, as LV2 expects. A second
    // call writes the same values again, since map_uri gives equal URIs equal URIDs.
    static LV2_Options_Option options[5];
    options[0] =
        (LV2_Options_Option){LV2_OPTIONS_INSTANCE, 0,        map_uri(NULL, LV2_BUF_SIZE__maxBlockLength),
                             sizeof(int32_t),      int_type, &block_length};
    options[1] =
        (LV2_Options_Option){LV2_OPTIONS_INSTANCE, 0,        map_uri(NULL, LV2_BUF_SIZE__minBlockLength),
                             sizeof(int32_t),      int_type, &block_length};
    options[2] =
        (LV2_Options_Option){LV2_OPTIONS_INSTANCE, 0,        map_uri(NULL, LV2_BUF_SIZE__sequenceSize),
                             sizeof(int32_t),      int_type, &sequence_size};
    options[3] = (LV2_Options_Option){
        LV2_OPTIONS_INSTANCE, 0,          map_uri(NULL, "http://lv2plug.in/ns/ext/parameters#sampleRate"),
        sizeof(float),        float_type, &sample_rate};
    static const LV2_Feature map_feature = {LV2_URID__map, &map};
    static const LV2_Feature bounded = {LV2_BUF_SIZE__boundedBlockLength, NULL};
    static LV2_Feature options_feature = {LV2_OPTIONS__options, options};
    static const LV2_Feature* features[] = {&map_feature, &bounded, &options_feature, NULL};

    plugin.handle = plugin.descriptor->instantiate(plugin.descriptor, sample_rate, bundle, features);
    if (plugin.handle == NULL)
        fail("Quorvin did not instantiate");
    if (plugin.descriptor->extension_data)
        plugin.state = plugin.descriptor->extension_data(LV2_STATE__interface);
    if (plugin.state == NULL)
        fail("Quorvin has no state interface");
    return plugin;
}

static char* saved;

// Called by the plug-in for each property it saves. Only the StateString is kept, as a copy,
// because the value belongs to the plug-in; other properties are accepted and ignored.
static LV2_State_Status store(LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                              uint32_t type, uint32_t flags)
{
    (void)handle, (void)flags;
    if (key == map_uri(NULL, STATE_KEY) && type == map_uri(NULL, LV2_ATOM__String))
    {
        free(saved);
        saved = strndup(value, size);
    }
    return LV2_STATE_SUCCESS;
}

static const char* restoring;

// Called by the plug-in during restore. It offers the StateString alone, and its size counts the
// terminating zero, as for any atom:String. restoring has to be set before restore is called.
static const void* retrieve(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                            uint32_t* flags)
{
    (void)handle;
    if (key != map_uri(NULL, STATE_KEY) || restoring == NULL)
        return NULL;
    *size = strlen(restoring) + 1;
    *type = map_uri(NULL, LV2_ATOM__String);
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return restoring;
}

static char* save_state(Plugin* plugin)
{
    free(saved);
    // Cleared first, so that a save which stores nothing is noticed instead of returning the
    // string of an earlier save.
    saved = NULL;
    plugin->state->save(plugin->handle, store, NULL, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, NULL);
    if (saved == NULL)
        fail("Quorvin saved no StateString");
    // The caller gets a copy of its own, because the next save frees saved.
    return strdup(saved);
}

// Decodes a StateString and looks up one attribute of its root tag. The value is a separate copy,
// so the buffers can be freed here; NULL means the attribute is absent.
static char* attribute_in(const char* state_string, const char* name)
{
    size_t size;
    unsigned char* blob = juce_base64_decode(state_string, &size);
    char* xml = xml_of(blob, size);
    char* value = attribute_of(xml, name);
    free(xml);
    free(blob);
    return value;
}

// Exits with 0 on success, 1 when a step fails or a setting does not survive the round trip, and 2
// for wrong usage.
int main(int argc, char** argv)
{
    if (argc == 3 && strcmp(argv[1], "--timeline") == 0)
    {
        FILE* file = fopen(argv[2], "r");
        if (file == NULL)
            fail("cannot read the state file");
        static char text[1 << 22];
        // One byte is held back for the terminator, which the decoder needs to find the end of the
        // text.
        const size_t n = fread(text, 1, sizeof text - 1, file);
        fclose(file);
        text[n] = '\0';
        char* timeline = attribute_in(text + strspn(text, " \t\r\n"), "timeline");
        printf("%s\n", timeline ? timeline : "(none)");
        return 0;
    }
    if (argc < 3 || (strcmp(argv[2], "free") != 0 && strcmp(argv[2], "sync") != 0))
    {
        fprintf(stderr, "usage: plugin-state BUNDLE free|sync [NAME=VALUE]...\n"
                        "       plugin-state --timeline FILE\n");
        return 2;
    }
    // The settings as {name, value}, the timeline first.
    const int count = argc - 2;
    char** names = calloc((size_t)count, sizeof(char*));
    char** values = calloc((size_t)count, sizeof(char*));
    if (names == NULL || values == NULL)
        fail("out of memory");
    names[0] = "timeline";
    values[0] = argv[2];
    for (int i = 1; i < count; ++i)
    {
        // The first '=' splits the argument, so a value may itself contain '='. With keyMode=hold
        // as argv[3], names[1] is a copy of "keyMode" and values[1] points at "hold" inside the
        // argument.
        char* equals = strchr(argv[i + 2], '=');
        if (equals == NULL)
            fail("a setting is not NAME=VALUE");
        names[i] = strndup(argv[i + 2], (size_t)(equals - argv[i + 2]));
        values[i] = equals + 1;
    }

    Plugin fresh = open_plugin(argv[1]);
    char* state_string = save_state(&fresh);
    size_t size;
    unsigned char* blob = juce_base64_decode(state_string, &size);
    char* edited_xml = xml_of(blob, size);
    // Each pass edits the result of the one before, so the settings add up, and a name given twice
    // ends with its last value.
    for (int i = 0; i < count; ++i)
        edited_xml = with_attribute(edited_xml, names[i], values[i]);
    size_t edited_size;
    unsigned char* edited = blob_with_xml(blob, size, edited_xml, &edited_size);
    char* edited_string = juce_base64_encode(edited, edited_size);

    // What Quorvin takes back is what it saves again.
    Plugin restored = open_plugin(argv[1]);
    // Restoring into a second instance means that the settings found afterwards come from the
    // edited string and not from anything the first instance held.
    restoring = edited_string;
    if (restored.state->restore(restored.handle, retrieve, NULL, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                NULL) != LV2_STATE_SUCCESS)
        fail("Quorvin did not restore the edited state");
    char* saved_again = save_state(&restored);
    // Compares the requested attributes, not the whole strings, so other parts of the state may
    // differ. If a name was given twice with different values, the earlier one fails here.
    for (int i = 0; i < count; ++i)
    {
        char* value = attribute_in(saved_again, names[i]);
        if (value == NULL || strcmp(value, values[i]) != 0)
        {
            fprintf(stderr, "plugin-state: Quorvin restored from %s=\"%s\" saves %s=\"%s\"\n", names[i],
                    values[i], names[i], value ? value : "(none)");
            return 1;
        }
    }
    // The edited string is printed, not the one saved again.
    printf("%s\n", edited_string);
    // JUCE's message thread may still hold the instances: leave without running their destructors.
    fflush(stdout);
    // _exit does not flush stdio, so without the fflush before it the printed state could be lost
    // when stdout is a pipe or a file.
    _exit(0);
}

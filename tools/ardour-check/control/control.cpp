// An LV2 plug-in that holds one control port and one parameter (a patch:writable property, the way JUCE's LV2
// client publishes every parameter) and passes MIDI through: the control for what Ardour does with each.
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <new>

namespace
{
struct Control
{
    const LV2_Atom_Sequence* in = nullptr;
    LV2_Atom_Sequence* out = nullptr;
    LV2_URID midiEvent = 0;
};

LV2_Handle instantiate(const LV2_Descriptor*, double, const char*, const LV2_Feature* const* features)
{
    const LV2_URID_Map* map = nullptr;

    for (auto feature = features; *feature != nullptr; ++feature)
        if (std::strcmp((*feature)->URI, LV2_URID__map) == 0)
            map = static_cast<const LV2_URID_Map*>((*feature)->data);

    if (map == nullptr)
        return nullptr;

    auto* control = new (std::nothrow) Control;

    if (control != nullptr)
        control->midiEvent = map->map(map->handle, "http://lv2plug.in/ns/ext/midi#MidiEvent");

    return control;
}

void connectPort(LV2_Handle handle, uint32_t port, void* data)
{
    auto* control = static_cast<Control*>(handle);

    if (port == 1)
        control->in = static_cast<const LV2_Atom_Sequence*>(data);
    else if (port == 2)
        control->out = static_cast<LV2_Atom_Sequence*>(data);
}

// The MIDI events go through; the parameter's patch:Set messages are taken and kept nowhere.
void run(LV2_Handle handle, uint32_t)
{
    auto* control = static_cast<Control*>(handle);
    const auto capacity = control->out->atom.size;
    lv2_atom_sequence_clear(control->out);
    control->out->atom.type = control->in->atom.type;

    LV2_ATOM_SEQUENCE_FOREACH(control->in, event)
    {
        if (event->body.type == control->midiEvent)
            lv2_atom_sequence_append_event(control->out, capacity, event);
    }
}

void cleanup(LV2_Handle handle)
{
    delete static_cast<Control*>(handle);
}

const LV2_Descriptor descriptor{"https://brackenhollow.invalid/plugins/ardour-check-control",
                                instantiate,
                                connectPort,
                                nullptr,
                                run,
                                nullptr,
                                cleanup,
                                nullptr};
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}

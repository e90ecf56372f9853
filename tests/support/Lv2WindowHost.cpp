/*
 * Loads an LV2 bundle into the test process and works it from the host's side. The constructor
 * sets things up in stages and stops at the first that fails, leaving the later pointers null, so
 * hasWindow() must hold before the rest is used. run() sends values in through the input buffer
 * and reads the plug-in's answers from the output buffer, while the window's own messages arrive
 * through static callbacks that append to heard. Both ways name properties by numbers from one
 * table, uris. Pointer and key events only go as far as the X server; idle() then gives the window
 * its turn to handle them.
 */
#include "Lv2WindowHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/patch/patch.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cmath>
#include <thread>
#include <tuple>

// The options call urid() and point at maximumBlock, so uris and maximumBlock have to stay
// declared before options in the class. The all-zero second entry ends the list.
Lv2WindowHost::Lv2WindowHost(const juce::File& bundle, const std::string& pluginUri, std::uint32_t inPort,
                             std::uint32_t outPort)
    : options{{LV2_OPTIONS_INSTANCE, 0, urid(LV2_BUF_SIZE__maxBlockLength), sizeof(std::int32_t),
               urid(LV2_ATOM__Int), &maximumBlock},
              {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}}
{
    const auto binaries = bundle.findChildFiles(juce::File::findFiles, false, "*.so");
    display = XOpenDisplay(nullptr);
    // The bundle must hold exactly one .so, since both the plug-in and its UI descriptor are
    // looked up in it.
    if (display == nullptr || binaries.size() != 1 || !library.open(binaries[0].getFullPathName()))
        return;

    const auto bundlePath = juce::File::addTrailingSeparator(bundle.getFullPathName()).toStdString();
    const auto pluginEntry = reinterpret_cast<LV2_Descriptor_Function>(library.getFunction("lv2_descriptor"));
    const auto uiEntry = reinterpret_cast<LV2UI_DescriptorFunction>(library.getFunction("lv2ui_descriptor"));
    plugin = pluginEntry != nullptr ? pluginEntry(0) : nullptr;
    uiDescriptor = uiEntry != nullptr ? uiEntry(0) : nullptr;
    if (plugin == nullptr || uiDescriptor == nullptr)
        return;

    // The map and options features point at members, so what they refer to outlives this
    // constructor even though the feature structs themselves do not.
    const LV2_Feature mapFeature{LV2_URID__map, &map};
    const LV2_Feature optionsFeature{LV2_OPTIONS__options, options};
    const LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    const LV2_Feature* pluginFeatures[] = {&mapFeature, &optionsFeature, &boundedFeature, nullptr};
    instance = plugin->instantiate(plugin, 48000.0, bundlePath.c_str(), pluginFeatures);
    if (instance == nullptr)
        return;

    plugin->connect_port(instance, inPort, input.data());
    plugin->connect_port(instance, outPort, output.data());
    if (plugin->activate != nullptr)
        plugin->activate(instance);
    // This may be null if the plug-in offers no state interface; hasWindow() tests for it.
    stateInterface = static_cast<const LV2_State_Interface*>(plugin->extension_data(LV2_STATE__interface));

    const auto screen = DefaultScreen(display);
    parent = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1000, 500, 0,
                                 BlackPixel(display, screen), WhitePixel(display, screen));
    XMapWindow(display, parent);
    // The server must know the parent window before the UI is made, because a UI with its own X
    // connection could otherwise name a window that does not exist yet.
    XSync(display, False);

    // The window's ID itself travels in the data pointer, not the address of a variable holding
    // it.
    const LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(parent)};
    const LV2_Feature instanceFeature{LV2_INSTANCE_ACCESS_URI, instance};
    const LV2_Feature touchFeature{LV2_UI__touch, &touch};
    const LV2_Feature idleFeature{LV2_UI__idleInterface, nullptr};
    const LV2_Feature* uiFeatures[] = {&mapFeature,   &optionsFeature, &parentFeature, &instanceFeature,
                                       &touchFeature, &idleFeature,    nullptr};
    LV2UI_Widget widget = nullptr;
    // Passing this as the controller is what lets the static written() find its host again.
    ui = uiDescriptor->instantiate(uiDescriptor, pluginUri.c_str(), bundlePath.c_str(),
                                   &Lv2WindowHost::written, this, &widget, uiFeatures);
    idleInterface =
        static_cast<const LV2UI_Idle_Interface*>(uiDescriptor->extension_data(LV2_UI__idleInterface));
}

Lv2WindowHost::~Lv2WindowHost()
{
    // The UI goes first: it was given the instance and sits inside the parent window, so both must
    // still exist while it cleans up. The library member is closed only after this body, which
    // keeps the plug-in's code loaded for these calls.
    if (ui != nullptr)
        uiDescriptor->cleanup(ui);
    if (instance != nullptr)
        plugin->cleanup(instance);
    if (parent != 0)
        XDestroyWindow(display, parent);
    if (display != nullptr)
        XCloseDisplay(display);
}

void Lv2WindowHost::idle(int milliseconds, const std::function<bool()>& done)
{
    // done is asked before each pass, so a condition that already holds returns without idling.
    // Only the sleeps are counted: 25 gives passes at 0, 10 and 20.
    for (int elapsed = 0; elapsed < milliseconds && !done(); elapsed += 10)
    {
        XSync(display, False);
        idleInterface->idle(ui);
        juce::Thread::sleep(10);
    }
}

unsigned long Lv2WindowHost::pluginWindow() const
{
    ::Window root = 0, parentOfParent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    // This host creates no children in its parent window, so the first child found is the
    // plug-in's. 0 stands for no window.
    if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) == 0)
        return 0;
    const auto first = count > 0 ? children[0] : 0;
    XFree(children);
    return first;
}

bool Lv2WindowHost::windowShown() const
{
    XWindowAttributes attributes{};
    const auto window = pluginWindow();
    // IsViewable requires the ancestors to be mapped too, so an embedded window in a hidden parent
    // does not count as shown.
    return window != 0 && XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

void Lv2WindowHost::moveTo(int x, int y)
{
    const auto screen = DefaultScreen(display);
    int onScreenX = 0, onScreenY = 0;
    ::Window child = 0;
    // The fake motion takes coordinates on the root window, so the point is first translated from
    // the plug-in window's own.
    XTranslateCoordinates(display, pluginWindow(), RootWindow(display, screen), x, y, &onScreenX, &onScreenY,
                          &child);
    XTestFakeMotionEvent(display, screen, onScreenX, onScreenY, CurrentTime);
    XFlush(display);
}

void Lv2WindowHost::press(int x, int y)
{
    moveTo(x, y);
    XTestFakeButtonEvent(display, Button1, True, CurrentTime);
    XFlush(display);
}

void Lv2WindowHost::release()
{
    // The button is let go wherever the pointer is now, so press(), moveTo() and release()
    // together make a drag.
    XTestFakeButtonEvent(display, Button1, False, CurrentTime);
    XFlush(display);
}

void Lv2WindowHost::click(int x, int y)
{
    press(x, y);
    release();
}

void Lv2WindowHost::pressKeys(const std::vector<std::string>& keys)
{
    const auto code = [this](const std::string& key)
    { return XKeysymToKeycode(display, XStringToKeysym(key.c_str())); };
    for (const auto& key : keys)
        XTestFakeKeyEvent(display, code(key), True, CurrentTime);
    // For Control_L and z the events are Control_L down, z down, z up, Control_L up, so the
    // modifier is held for the whole of the other key's stroke.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        XTestFakeKeyEvent(display, code(*key), False, CurrentTime);
    XFlush(display);
}

Lv2WindowHost::Block Lv2WindowHost::run(const PatchSets& patchSets)
{
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, &map);
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(input.data()),
                              input.size() * sizeof(input[0]));
    LV2_Atom_Forge_Frame sequence;
    // Unit 0 means that the events are stamped in frames.
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    for (const auto& [property, value] : patchSets)
    {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time(&forge, 0);
        lv2_atom_forge_object(&forge, &object, 0, urid(LV2_PATCH__Set));
        lv2_atom_forge_key(&forge, urid(LV2_PATCH__property));
        lv2_atom_forge_urid(&forge, urid(property.c_str()));
        lv2_atom_forge_key(&forge, urid(LV2_PATCH__value));
        lv2_atom_forge_float(&forge, value);
        // Closing the object's frame matters: left open, the next event would be counted as part
        // of this object.
        lv2_atom_forge_pop(&forge, &object);
    }
    lv2_atom_forge_pop(&forge, &sequence);

    // An output port's sequence says how much room it has.
    auto* out = reinterpret_cast<LV2_Atom_Sequence*>(output.data());
    // The capacity leaves out the atom's own header: 65536 words of 8 bytes are 524288 bytes, less
    // 8 gives 524280. It is set anew for each block, since the plug-in replaces it with the size
    // it wrote.
    out->atom = {static_cast<std::uint32_t>(output.size() * sizeof(output[0]) - sizeof(LV2_Atom)),
                 urid(LV2_ATOM__Chunk)};
    std::thread audio{[this] { plugin->run(instance, 64); }};
    // Waiting here means that the buffers are never shared between two running threads, and the
    // output is complete before it is read.
    audio.join();

    Block block;
    LV2_ATOM_SEQUENCE_FOREACH(out, event)
    {
        if (event->body.type != urid(LV2_ATOM__Object))
            continue;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
        if (object->body.otype == urid(LV2_STATE__StateChanged))
            ++block.stateChanges;
        else if (const auto set = patchSetOf(object))
            block.patchSets.push_back(*set);
    }
    return block;
}

std::string Lv2WindowHost::savedState()
{
    std::string state;
    stateInterface->save(
        instance,
        [](LV2_State_Handle handle, std::uint32_t, const void* value, std::size_t size, std::uint32_t,
           std::uint32_t) -> LV2_State_Status
        {
            // The stored size counts the closing null, which the string leaves out and restore()
            // adds back. The key is not looked at, so if several values were stored the last would
            // remain.
            static_cast<std::string*>(handle)->assign(static_cast<const char*>(value), size - 1);
            return LV2_STATE_SUCCESS;
        },
        &state, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
    return state;
}

void Lv2WindowHost::restore(const std::string& state)
{
    // The text is kept in a member because the callback hands out a pointer into it, which must
    // stay valid after the callback returns. The same text answers whatever key is asked for.
    restoring = {state, urid(LV2_ATOM__String)};
    stateInterface->restore(
        instance,
        [](LV2_State_Handle handle, std::uint32_t, std::size_t* size, std::uint32_t* type,
           std::uint32_t* flags) -> const void*
        {
            const auto& [text, stringType] = *static_cast<std::pair<std::string, LV2_URID>*>(handle);
            *size = text.size() + 1;
            *type = stringType;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return text.c_str();
        },
        &restoring, 0, nullptr);
}

float Lv2WindowHost::stored(const std::string& id)
{
    juce::MemoryBlock block;
    block.fromBase64Encoding(savedState());
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
    // Unreadable state gives no XML and takes the same way out as an unknown ID: NaN, which equals
    // nothing, so a test for equality with it fails.
    const auto* entry = xml != nullptr ? xml->getChildByAttribute("id", id) : nullptr;
    return entry != nullptr ? static_cast<float>(entry->getDoubleAttribute("value")) : std::nanf("");
}

LV2_URID Lv2WindowHost::mapUri(LV2_URID_Map_Handle handle, const char* uri)
{
    // A URID is the URI's index plus one, as LV2 reserves 0. The options map two URIs first, which
    // get 1 and 2. Entries are never removed or reordered, so a number keeps its meaning for the
    // host's life.
    auto& uris = static_cast<Lv2WindowHost*>(handle)->uris;
    for (std::size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return static_cast<LV2_URID>(i + 1);
    uris.emplace_back(uri);
    return static_cast<LV2_URID>(uris.size());
}

std::optional<std::pair<std::string, float>> Lv2WindowHost::patchSetOf(const LV2_Atom_Object* object)
{
    const LV2_Atom* property = nullptr;
    const LV2_Atom* value = nullptr;
    // A property that the object lacks leaves its pointer null, so this can run on any object
    // before its type is checked.
    lv2_atom_object_get(object, urid(LV2_PATCH__property), &property, urid(LV2_PATCH__value), &value, 0);
    if (object->body.otype != urid(LV2_PATCH__Set) || property == nullptr || value == nullptr ||
        property->type != urid(LV2_ATOM__URID) || value->type != urid(LV2_ATOM__Float))
        return std::nullopt;
    // Undoes mapUri(): a body of 3 names uris[2].
    return std::pair{uris[reinterpret_cast<const LV2_Atom_URID*>(property)->body - 1],
                     reinterpret_cast<const LV2_Atom_Float*>(value)->body};
}

void Lv2WindowHost::written(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size,
                            std::uint32_t protocol, const void* buffer)
{
    auto& host = *static_cast<Lv2WindowHost*>(controller);
    Heard heard{Heard::Kind::write, port, {}};
    const auto* atom = static_cast<const LV2_Atom*>(buffer);
    // The header must fit before its size field can be read, so the order of these tests matters.
    // A write that is no patch:Set is still recorded, with an empty property and value 0.
    if (protocol == host.urid(LV2_ATOM__eventTransfer) && size >= sizeof(LV2_Atom) &&
        size == lv2_atom_total_size(atom) && atom->type == host.urid(LV2_ATOM__Object))
        if (const auto set = host.patchSetOf(reinterpret_cast<const LV2_Atom_Object*>(atom)))
            std::tie(heard.property, heard.value) = *set;
    host.heard.push_back(heard);
}

void Lv2WindowHost::touched(LV2UI_Feature_Handle handle, std::uint32_t port, bool grabbed)
{
    // Grabs and releases share one list with the writes, so a test can check that a write fell
    // between them.
    static_cast<Lv2WindowHost*>(handle)->heard.push_back(
        {grabbed ? Heard::Kind::grab : Heard::Kind::release, port, {}});
}

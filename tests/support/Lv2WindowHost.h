#pragma once

#include <juce_core/juce_core.h>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;

// An LV2 host's own side of a plug-in and its window, with as little in it as the LV2 API allows: the
// bundle's library loaded, an instance made with this host's URIDs and its atom ports connected, and its
// window embedded in a window of this host's on the X display, where the pointer and the keys are worked as a
// user works them (through the X server's test extension). What the window tells the host, through its write
// function and ui:touch, is kept in order as the host hears it; what run() writes is handed back block by
// block. This thread is the host's UI thread; run() has a thread of its own, as on a host's audio thread.
class Lv2WindowHost
{
public:
    struct Heard
    {
        enum class Kind
        {
            grab,
            release,
            write
        };
        Kind kind;
        std::uint32_t port;
        std::string property; // a patch:Set's, by its URI
        float value = 0.0f;
    };

    using PatchSets = std::vector<std::pair<std::string, float>>; // property URIs and values

    // What one run() wrote: its patch:Sets, and how often it said that the plug-in's state changed.
    struct Block
    {
        PatchSets patchSets;
        int stateChanges = 0;
    };

    Lv2WindowHost(const juce::File& bundle, const std::string& pluginUri, std::uint32_t inPort,
                  std::uint32_t outPort);
    ~Lv2WindowHost();

    Lv2WindowHost(const Lv2WindowHost&) = delete;
    Lv2WindowHost& operator=(const Lv2WindowHost&) = delete;

    bool hasWindow() const { return ui != nullptr && idleInterface != nullptr && stateInterface != nullptr; }

    // The plug-in's window is on the screen, inside the host's.
    bool windowShown() const;

    // The host's UI thread drives the window through its idle callback, every 10 ms, until `done` or for
    // `milliseconds` at most.
    void idle(
        int milliseconds, const std::function<bool()>& done = [] { return false; });

    // The pointer and the keys, at the plug-in window's own coordinates; keys by their X names ("Control_L",
    // "z"), pressed in turn and let go in the reverse order.
    void moveTo(int x, int y);
    void press(int x, int y);
    void release();
    void click(int x, int y);
    void pressKeys(const std::vector<std::string>& keys);

    // One block of 64 samples, the host's patch:Sets at its start.
    Block run(const PatchSets& patchSets = {});

    // The plug-in's state as the host saves it for a project, and restored as a host reopening it does.
    std::string savedState();
    void restore(const std::string& state);

    // A value the plug-in stores, by parameter ID, from its saved state (the processor's own, in base64); NaN
    // if the state has no such value.
    float stored(const std::string& id);

    std::vector<Heard> heard;

private:
    LV2_URID urid(const char* uri) { return mapUri(this, uri); }
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri);
    unsigned long pluginWindow() const;
    std::optional<std::pair<std::string, float>> patchSetOf(const LV2_Atom_Object* object);
    static void written(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size,
                        std::uint32_t protocol, const void* buffer);
    static void touched(LV2UI_Feature_Handle handle, std::uint32_t port, bool grabbed);

    std::vector<std::string> uris;
    LV2_URID_Map map{this, &Lv2WindowHost::mapUri};
    LV2UI_Touch touch{this, &Lv2WindowHost::touched};
    std::int32_t maximumBlock = 64;
    LV2_Options_Option options[2];
    // The atom ports' buffers, 8-byte aligned; the plug-in asks for about 460 kB each.
    std::vector<std::uint64_t> input = std::vector<std::uint64_t>(65536);
    std::vector<std::uint64_t> output = std::vector<std::uint64_t>(65536);
    std::pair<std::string, LV2_URID> restoring;

    juce::DynamicLibrary library;
    _XDisplay* display = nullptr;
    unsigned long parent = 0; // an X window
    const LV2_Descriptor* plugin = nullptr;
    const LV2UI_Descriptor* uiDescriptor = nullptr;
    const LV2_State_Interface* stateInterface = nullptr;
    LV2_Handle instance = nullptr;
    LV2UI_Handle ui = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
};

include(${CMAKE_CURRENT_LIST_DIR}/PatchedJuceClient.cmake)

# JUCE 7.0.5's LV2 client describes the plug-in in Turtle that the LV2 schema refuses (port properties and port
# groups on parameters, a maintainer and a release on something that is no project, a UI feature given as
# extension data and extension data as a feature, an undefined program property), with scale points in 0-1
# fractions beside ranges in the parameter's own units, the maker's e-mail address as a file in the bundle and
# no word that the plug-in is a MIDI effect. It also reads the host's position only from time:beat, which hosts
# fill in different ways (see below), walks every parameter's change flag after every block, and tells the host
# nothing of the edits made in the plug-in's window but what run() sends. The client is compiled from a copy of
# Debian's source with these changes.
function(quorvin_patch_lv2_client)
    # The host's bars and beats go to the plug-in as the host wrote them, for the plug-in to read: the client
    # took time:beat for the quarter position, which Ardour and jalv do not send and Qtractor fills with the
    # beat into the bar. Only a position at the block's start describes the block; Ardour also writes one
    # where a tempo or metre changes inside it. Ardour's own time:scale key tells its convention for barBeat's
    # fraction (in quarters, whatever the metre).
    set(bar_beat_include_expected [=[
#include "JuceLV2Defines.h"
]=])
    set(bar_beat_include_replacement [=[
#include "JuceLV2Defines.h"
#include "engine/BarBeatSource.h"
]=])
    set(bar_beat_source_expected [=[
class PlayHead : public AudioPlayHead
{
public:
    PlayHead (LV2_URID_Map mapFeatureIn, double sampleRateIn)
        : parser (mapFeatureIn), sampleRate (sampleRateIn)
    {
    }

    void invalidate() { info = nullopt; }

    void readNewInfo (const LV2_Atom_Event* event)
    {
        if (event->body.type != mLV2_ATOM__Object && event->body.type != mLV2_ATOM__Blank)
            return;
]=])
    set(bar_beat_source_replacement [=[
class PlayHead : public AudioPlayHead,
                 public BarBeatSource
{
public:
    PlayHead (LV2_URID_Map mapFeatureIn, double sampleRateIn)
        : parser (mapFeatureIn), sampleRate (sampleRateIn)
    {
    }

    void invalidate() { info = nullopt; barBeat.reset(); }

    std::optional<BarBeatPosition> barBeatPosition() const override { return barBeat; }

    void readNewInfo (const LV2_Atom_Event* event)
    {
        if (event->body.type != mLV2_ATOM__Object && event->body.type != mLV2_ATOM__Blank)
            return;

        // Quorvin: a position inside the block tells a change there, not where the block starts.
        if (event->time.frames != 0)
            return;
]=])
    set(bar_beat_atom_expected [=[
        const LV2_Atom* atomBeat           = nullptr;
]=])
    set(bar_beat_atom_replacement [=[
        const LV2_Atom* atomBeat           = nullptr;
        const LV2_Atom* atomBarBeat        = nullptr;
        const LV2_Atom* atomArdourTimeScale = nullptr;
]=])
    set(bar_beat_key_expected [=[
                                        { mLV2_TIME__beat,              &atomBeat },
]=])
    set(bar_beat_key_replacement [=[
                                        { mLV2_TIME__beat,              &atomBeat },
                                        { mLV2_TIME__barBeat,           &atomBarBeat },
                                        { mArdourTimeScale,             &atomArdourTimeScale },
]=])
    set(bar_beat_urid_expected [=[
    X (LV2_TIME__beat)
]=])
    set(bar_beat_urid_replacement [=[
    X (LV2_TIME__beat)
    X (LV2_TIME__barBeat)
    const LV2_URID mArdourTimeScale = parser.map ("http://ardour.org/lv2/time#scale");
]=])
    set(bar_beat_fields_expected [=[
        info->setPpqPosition (parser.parseNumericAtom<double> (atomBeat));
]=])
    set(bar_beat_fields_replacement [=[
        // Quorvin: the bars and beats as written; the plug-in reads them into quarters.
        const auto toStd = [] (auto value) { return value.hasValue() ? std::optional (*value) : std::nullopt; };
        barBeat = BarBeatPosition { toStd (parser.parseNumericAtom<int64_t> (atomBar)),
                                    toStd (parser.parseNumericAtom<double> (atomBarBeat)),
                                    toStd (parser.parseNumericAtom<double> (atomBeat)),
                                    toStd (parser.parseNumericAtom<double> (atomBeatsPerBar)),
                                    toStd (parser.parseNumericAtom<int32_t> (atomBeatUnit)),
                                    atomArdourTimeScale != nullptr };
]=])
    set(bar_beat_member_expected [=[
    lv2_shared::NumericAtomParser parser;
    Optional<PositionInfo> info;
]=])
    set(bar_beat_member_replacement [=[
    lv2_shared::NumericAtomParser parser;
    Optional<PositionInfo> info;
    std::optional<BarBeatPosition> barBeat;
]=])

    # A scale point's value is in the parameter's own units, like its range and default, so every point lies
    # in the range and choosing it gives the value its label names.
    set(scale_point_units_expected [=[
                    const auto value = (float) i / (float) maxIndex;
                    const auto text = param.getText (value, 1024);

                    os << (i != 0 ? ", " : "") << "[\n"
                          "\t\trdfs:label \"" << text << "\" ;\n"
                          "\t\trdf:value " << value << " ;\n"
]=])
    set(scale_point_units_replacement [=[
                    const auto value = (float) i / (float) maxIndex;
                    const auto text = param.getText (value, 1024);

                    // Quorvin: in the parameter's own units, like its range and default.
                    const auto* ranged = dynamic_cast<const RangedAudioParameter*> (&param);
                    const auto pointValue = ranged != nullptr ? ranged->convertFrom0to1 (value) : value;

                    os << (i != 0 ? ", " : "") << "[\n"
                          "\t\trdfs:label \"" << text << "\" ;\n"
                          "\t\trdf:value " << pointValue << " ;\n"
]=])

    # Port properties belong to ports; a parameter keeps its scale points.
    set(parameter_port_properties_expected [=[
                os << "\t ;\n"
                      "\tlv2:portProperty lv2:enumeration " << (param.isBoolean() ? ", lv2:toggled " : "") << ";\n"
                      "\tlv2:scalePoint ";
]=])
    set(parameter_port_properties_replacement [=[
                // Quorvin: port properties belong to ports, and a parameter is none.
                os << "\t ;\n"
                      "\tlv2:scalePoint ";
]=])

    # A port group groups ports: the schema gives pg:group the domain of ports, and a parameter is none. The
    # names of the parameters say where each is.
    set(parameter_group_expected [=[
            if (symbol.isNotEmpty())
                os << "\tpg:group plug:" << symbol << " ;\n";
]=])
    set(parameter_group_replacement [=[
            // Quorvin: port groups are for ports, and a parameter is none.
            ignoreUnused (symbol);
]=])

    # A MIDI effect is a MIDI plug-in; the plug-in is also the project that has a maintainer and a release.
    set(plugin_class_expected [=[
        os << "\ta "
             #if JucePlugin_IsSynth
              "lv2:InstrumentPlugin"
             #else
              "lv2:Plugin"
             #endif
              " ;\n"
]=])
    set(plugin_class_replacement [=[
        // Quorvin: a MIDI effect is a MIDI plug-in, and the plug-in is the project its maintainer and release
        // belong to.
        os << "\ta "
             #if JucePlugin_IsSynth
              "lv2:InstrumentPlugin"
             #elif JucePlugin_IsMidiEffect
              "lv2:MIDIPlugin"
             #else
              "lv2:Plugin"
             #endif
              " , doap:Project ;\n"
]=])

    # An e-mail address in angle brackets alone is read as a file in the bundle.
    set(maintainer_mailto_expected [=[
              "\t\tfoaf:mbox <" JucePlugin_ManufacturerEmail "> ;\n"
]=])
    set(maintainer_mailto_replacement [=[
              // Quorvin: a mailbox is a mailto: URI, not a file in the bundle.
              "\t\tfoaf:mbox <mailto:" JucePlugin_ManufacturerEmail "> ;\n"
]=])

    # The program presets set a property of the plug-in's own, which the manifest defines.
    set(manifest_rdf_prefix_expected [=[
        os << "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
              "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
              "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
]=])
    set(manifest_rdf_prefix_replacement [=[
        os << "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
              "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
              "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
              "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
]=])
    set(program_property_expected [=[
        for (auto i = 0, end = proc.getNumPrograms(); i < end; ++i)
]=])
    set(program_property_replacement [=[
        // Quorvin: the property that a program preset sets, defined.
        if (proc.getNumPrograms() > 0)
        {
            os << "<" << JucePluginLV2UriProgram << ">\n"
                  "\ta rdf:Property ;\n"
                  "\trdfs:label \"program\" ;\n"
                  "\trdfs:comment \"The index of the plug-in's program that a preset selects.\" ;\n"
                  "\trdfs:range xsd:int .\n"
                  "\n";
        }

        for (auto i = 0, end = proc.getNumPrograms(); i < end; ++i)
]=])

    # The UI's options interface is extension data it gives, not a feature it takes; noUserResize is a feature
    # with no extension data behind it. The window takes ui:touch where the host offers it (see below).
    set(ui_extension_data_expected [=[
              "\t\topts:interface ,\n"
              "\t\tui:noUserResize ,\n" // resize and noUserResize are always present in the extension data array
              "\t\tui:resize ;\n"
]=])
    set(ui_extension_data_replacement [=[
              "\t\topts:interface ,\n"
              // Quorvin: noUserResize is a feature, with no extension data behind it.
              "\t\tui:resize ;\n"
]=])
    set(ui_optional_features_expected [=[
              "\t\t" << resizeFeatureString << " ,\n"
              "\t\topts:interface ,\n"
              "\t\topts:options ;\n\n"
]=])
    set(ui_optional_features_replacement [=[
              "\t\t" << resizeFeatureString << " ,\n"
              // Quorvin: the options interface is extension data, not a feature; the window grabs the port of
              // the parameters it edits.
              "\t\topts:options ,\n"
              "\t\tui:touch ;\n\n"
]=])

    # After every block the client walks a change flag for each of the 6309 parameters, eight to a word, to
    # send the host what the plug-in changed (about 76,500 of the 79,644 instructions of a 64-sample block
    # stopped): the walk is made only when a flag was set since the last one.
    set(changed_flag_walk_expected [=[
    template <typename Callback>
    void forEachChangedParameter (Callback&& callback)
    {
        stateCache.ifSet ([this, &callback] (size_t parameterIndex, float, uint32_t bits)
]=])
    set(changed_flag_walk_replacement [=[
    template <typename Callback>
    void forEachChangedParameter (Callback&& callback)
    {
        // Quorvin: the flags are walked only when one was set since the last walk.
        if (! anyParameterFlagged.exchange (false, std::memory_order_acq_rel))
            return;

        stateCache.ifSet ([this, &callback] (size_t parameterIndex, float, uint32_t bits)
]=])
    set(changed_flag_set_expected [=[
    void audioProcessorParameterChanged (AudioProcessor*, int parameterIndex, float value) override
    {
        if (! ignoreCallbacks)
            stateCache.setValueAndBits ((size_t) parameterIndex, value, newClientValue);
    }

    void audioProcessorParameterChangeGestureBegin (AudioProcessor*, int parameterIndex) override
    {
        if (! ignoreCallbacks)
            stateCache.setBits ((size_t) parameterIndex, gestureBegan);
    }

    void audioProcessorParameterChangeGestureEnd (AudioProcessor*, int parameterIndex) override
    {
        if (! ignoreCallbacks)
            stateCache.setBits ((size_t) parameterIndex, gestureEnded);
    }
]=])
    set(changed_flag_set_replacement [=[
    void audioProcessorParameterChanged (AudioProcessor*, int parameterIndex, float value) override
    {
        if (ignoreCallbacks)
            return;

        stateCache.setValue ((size_t) parameterIndex, value);
        flag (parameterIndex, newClientValue);
    }

    void audioProcessorParameterChangeGestureBegin (AudioProcessor*, int parameterIndex) override
    {
        if (! ignoreCallbacks)
            flag (parameterIndex, gestureBegan);
    }

    void audioProcessorParameterChangeGestureEnd (AudioProcessor*, int parameterIndex) override
    {
        if (! ignoreCallbacks)
            flag (parameterIndex, gestureEnded);
    }

    // Quorvin: set after the parameter's own flags, so the walk that clears this one finds them.
    void flag (int parameterIndex, uint32_t bits)
    {
        stateCache.setBits ((size_t) parameterIndex, bits);
        anyParameterFlagged.store (true, std::memory_order_release);
    }
]=])
    set(changed_flag_member_expected [=[
    FlaggedFloatCache<3> stateCache { (size_t) legacyParameters.getNumParameters() };
]=])
    set(changed_flag_member_replacement [=[
    FlaggedFloatCache<3> stateCache { (size_t) legacyParameters.getNumParameters() };
    std::atomic<bool> anyParameterFlagged { false }; // Quorvin
]=])

    # The client tells the host what the plug-in changed only from run(), and no gesture at all: a host that
    # hears the user's edits from the window (its write function and ui:touch, as Ardour and Carla do) hears
    # nothing of them. The window tells the host of its own edits, the way the LV2 UI extension has a window do
    # it: each value as a patch:Set written through the window's write function to the port that carries the
    # parameters, each gesture as a grab of that port (ui:touch) while it lasts. What run() sends is unchanged.
    set(window_edits_lookup_expected [=[
    struct Options
    {
        bool parameterValue, gestureBegin, gestureEnd;
    };
]=])
    set(window_edits_lookup_replacement [=[
    // Quorvin: a parameter and its URID, by the parameter's index.
    const AudioProcessorParameter& getParameter (int index) const
    {
        return *legacyParameters.getParamForIndex (index);
    }

    LV2_URID getUrid (int index) const { return indexToUridMap[(size_t) index]; }

    struct Options
    {
        bool parameterValue, gestureBegin, gestureEnd;
    };
]=])
    set(window_edits_run_expected [=[
                lv2_atom_forge_frame_time (forge, 0);

                lv2_shared::ObjectFrame object { forge, (uint32_t) 0, patchSetHelper.mLV2_PATCH__Set };

                lv2_atom_forge_key (forge, patchSetHelper.mLV2_PATCH__property);
                lv2_atom_forge_urid (forge, paramUrid);

                lv2_atom_forge_key (forge, patchSetHelper.mLV2_PATCH__value);
                lv2_atom_forge_float (forge, [&]
                {
                    if (auto* rangedParam = dynamic_cast<const RangedAudioParameter*> (&param))
                        return rangedParam->convertFrom0to1 (rangedParam->getValue());

                    return param.getValue();
                }());
]=])
    set(window_edits_run_replacement [=[
                lv2_atom_forge_frame_time (forge, 0);
                writePatchSet (forge, param, paramUrid);
]=])
    set(window_edits_instance_expected [=[
    void deactivate() {}
]=])
    set(window_edits_instance_replacement [=[
    void deactivate() {}

    // Quorvin: what the window needs to tell the host of its own edits.
    AudioProcessor& getProcessor() const noexcept { return *processor; }
    LV2_URID_Map getMapFeature() const noexcept { return mapFeature; }
    uint32_t getControlPortIndex() const noexcept
    {
        return (uint32_t) ports.indices.getPortIndexFor (PortKind::seqInput);
    }

    void writePatchSet (LV2_Atom_Forge* forge, int parameterIndex) const
    {
        writePatchSet (forge, parameters.getParameter (parameterIndex), parameters.getUrid (parameterIndex));
    }

    // Quorvin: a patch:Set of the parameter's value in its own units, as the host holds it.
    void writePatchSet (LV2_Atom_Forge* forge, const AudioProcessorParameter& param, LV2_URID paramUrid) const
    {
        lv2_shared::ObjectFrame object { forge, (uint32_t) 0, patchSetHelper.mLV2_PATCH__Set };

        lv2_atom_forge_key (forge, patchSetHelper.mLV2_PATCH__property);
        lv2_atom_forge_urid (forge, paramUrid);

        lv2_atom_forge_key (forge, patchSetHelper.mLV2_PATCH__value);
        lv2_atom_forge_float (forge, [&]
        {
            if (auto* rangedParam = dynamic_cast<const RangedAudioParameter*> (&param))
                return rangedParam->convertFrom0to1 (rangedParam->getValue());

            return param.getValue();
        }());
    }
]=])
    set(window_edits_class_expected [=[
class LV2UIInstance : private Component,
]=])
    set(window_edits_class_replacement [=[
// Quorvin: tells the host of the window's edits. Only a value changed inside a gesture is the window's (every
// edit, undo and redo made in it is one); the rest, a restore or a program, the host made itself, and a value
// the host sets arrives on the audio thread.
class WindowEditsToHost : private AudioProcessorListener
{
public:
    WindowEditsToHost (LV2PluginInstance& pluginIn,
                       LV2UI_Write_Function writeIn,
                       LV2UI_Controller controllerIn,
                       const LV2UI_Touch* touchIn)
        : plugin (pluginIn),
          write (writeIn),
          controller (controllerIn),
          touch (touchIn),
          forge (plugin.getMapFeature()),
          eventTransfer (plugin.getMapFeature().map (plugin.getMapFeature().handle, LV2_ATOM__eventTransfer))
    {
        plugin.getProcessor().addListener (this);
    }

    ~WindowEditsToHost() override
    {
        plugin.getProcessor().removeListener (this);
    }

private:
    void audioProcessorParameterChanged (AudioProcessor*, int parameterIndex, float) override
    {
        if (! MessageManager::existsAndIsCurrentThread()
            || std::find (open.begin(), open.end(), parameterIndex) == open.end())
            return;

        forge.setBuffer (message.data(), message.size());
        plugin.writePatchSet (forge.get(), parameterIndex);
        const auto* atom = reinterpret_cast<const LV2_Atom*> (message.data());
        write (controller, plugin.getControlPortIndex(), lv2_atom_total_size (atom), eventTransfer, atom);
    }

    void audioProcessorParameterChangeGestureBegin (AudioProcessor*, int parameterIndex) override
    {
        if (! MessageManager::existsAndIsCurrentThread())
            return;

        if (open.empty())
            grab (true);

        open.push_back (parameterIndex);
    }

    void audioProcessorParameterChangeGestureEnd (AudioProcessor*, int parameterIndex) override
    {
        if (! MessageManager::existsAndIsCurrentThread())
            return;

        const auto found = std::find (open.begin(), open.end(), parameterIndex);

        if (found == open.end())
            return;

        open.erase (found);

        if (open.empty())
            grab (false);
    }

    void audioProcessorChanged (AudioProcessor*, const ChangeDetails&) override {}

    // The port is held from the first parameter's gesture to the last one's end.
    void grab (bool grabbed) const
    {
        if (touch != nullptr && touch->touch != nullptr)
            touch->touch (touch->handle, plugin.getControlPortIndex(), grabbed);
    }

    LV2PluginInstance& plugin;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Touch* touch;
    lv2_shared::AtomForge forge;
    const LV2_URID eventTransfer;
    alignas (LV2_Atom) std::array<uint8_t, 256> message {};
    std::vector<int> open;
};

class LV2UIInstance : private Component,
]=])
    set(window_edits_touch_argument_expected [=[
                   const LV2UI_Resize* resizeFeatureIn,
                   Optional<float> scaleFactorIn)
]=])
    set(window_edits_touch_argument_replacement [=[
                   const LV2UI_Resize* resizeFeatureIn,
                   const LV2UI_Touch* touchFeatureIn,
                   Optional<float> scaleFactorIn)
]=])
    set(window_edits_touch_init_expected [=[
          scaleFactor (scaleFactorIn),
          editor (plugin->createEditor())
]=])
    set(window_edits_touch_init_replacement [=[
          scaleFactor (scaleFactorIn),
          editsToHost (*plugin, writeFunctionIn, controllerIn, touchFeatureIn),
          editor (plugin->createEditor())
]=])
    set(window_edits_member_expected [=[
    Optional<float> scaleFactor;
    std::unique_ptr<AudioProcessorEditor> editor;
]=])
    set(window_edits_member_replacement [=[
    Optional<float> scaleFactor;
    WindowEditsToHost editsToHost; // Quorvin: outlives the editor, which ends its open gestures as it goes
    std::unique_ptr<AudioProcessorEditor> editor;
]=])
    set(window_edits_touch_feature_expected [=[
            auto* resizeFeature = findMatchingFeatureData<const LV2UI_Resize*> (features, LV2_UI__resize);
]=])
    set(window_edits_touch_feature_replacement [=[
            auto* resizeFeature = findMatchingFeatureData<const LV2UI_Resize*> (features, LV2_UI__resize);
            auto* touchFeature = findMatchingFeatureData<const LV2UI_Touch*> (features, LV2_UI__touch);
]=])
    set(window_edits_touch_pass_expected [=[
                                       resizeFeature,
                                       scaleFactor };
]=])
    set(window_edits_touch_pass_replacement [=[
                                       resizeFeature,
                                       touchFeature,
                                       scaleFactor };
]=])

    quorvin_patch_juce_client(LV2 LV2/juce_LV2_Client.cpp "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
        bar_beat_include bar_beat_source bar_beat_atom bar_beat_key bar_beat_urid bar_beat_fields bar_beat_member
        scale_point_units parameter_port_properties parameter_group
        plugin_class maintainer_mailto
        manifest_rdf_prefix program_property
        ui_extension_data ui_optional_features
        changed_flag_walk changed_flag_set changed_flag_member
        window_edits_lookup window_edits_run window_edits_instance window_edits_class window_edits_touch_argument
        window_edits_touch_init window_edits_member window_edits_touch_feature window_edits_touch_pass)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/PatchedJuceClient.cmake)

# JUCE 7.0.5's LV2 client describes the plug-in in Turtle that the LV2 schema refuses (port properties and port
# groups on parameters, a maintainer and a release on something that is no project, a UI feature given as
# extension data and extension data as a feature, an undefined program property), with scale points in 0-1
# fractions beside ranges in the parameter's own units, the maker's e-mail address as a file in the bundle and
# no word that the plug-in is a MIDI effect. It also reads the host's position only from time:beat, which hosts
# fill in different ways (see below), and walks every parameter's change flag after every block. The client is
# compiled from a copy of Debian's source with these changes.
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
    # with no extension data behind it.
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
              // Quorvin: the options interface is extension data, not a feature.
              "\t\topts:options ;\n\n"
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

    quorvin_patch_juce_client(LV2 LV2/juce_LV2_Client.cpp "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
        bar_beat_include bar_beat_source bar_beat_atom bar_beat_key bar_beat_urid bar_beat_fields bar_beat_member
        scale_point_units parameter_port_properties parameter_group
        plugin_class maintainer_mailto
        manifest_rdf_prefix program_property
        ui_extension_data ui_optional_features
        changed_flag_walk changed_flag_set changed_flag_member)
endfunction()

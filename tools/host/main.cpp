// quorvin-host: loads a VST3 or LV2 bundle as a DAW does, reports what the DAW sees, plays it against a
// simulated transport and prints every MIDI event it writes, optionally into a Standard MIDI File.

#include "MidiFileExport.h"
#include "PluginHost.h"

#include <iostream>

namespace
{
// The defaults stand for every flag left out. parse() fills the fields in command-line order, so
// the last of a repeated flag wins.
struct Options
{
    juce::File plugin =
        juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".vst3/Quorvin.vst3");
    double bpm = 120.0;
    double sampleRate = 48000.0;
    int blockSize = 512;
    double bars = 8.0;
    // In quarter notes, four to a bar: 6 starts the host at bar 1.5, counted from zero.
    double startPpq = 0.0;
    // Counted in bars from the first block, not from startPpq. The negative default means no stop.
    double stopAtBar = -1.0; // stop the transport there for half a second, then play on
    // An empty File, here and in preset, means the flag was not given; main() tests for that
    // before using either.
    juce::File midiFile;
    juce::File preset;
    bool infoOnly = false;
    bool followsHost = false;
    bool stopped = false; // the transport stands still throughout
};

void printUsage()
{
    std::cout
        << "usage: quorvin-host [--plugin PATH.vst3|PATH.lv2] [--bpm 120] [--rate 48000] [--block 512]\n"
           "                    [--bars 8] [--start-ppq 0] [--sync] [--preset FILE.qrvn] [--stop-at BAR]\n"
           "                    [--stopped] [--midi OUT.mid] [--info]\n";
}

// Returns false, and main() then prints the usage, on an unknown flag, a missing value or a number
// out of range. It has no branch for --help, which main() handles before calling it.
bool parse(const juce::ArgumentList& args, Options& options)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto flag = args[i].text;
        // An unknown flag counts as needing a value too, so as the last argument it is refused as
        // missing one, and elsewhere by the final else.
        const auto needsValue =
            flag != "--info" && flag != "--help" && flag != "--sync" && flag != "--stopped";

        // Has to come before the ++i below, which would otherwise step past the last argument.
        if (needsValue && i + 1 >= args.size())
        {
            std::cerr << "missing value after " << flag << "\n";
            return false;
        }

        // Takes the value and moves past it: with "--bpm 90" at 0 and 1, i becomes 1 here and the
        // loop goes on at 2.
        const auto value = needsValue ? args[++i].text : juce::String();

        // getChildFile() returns an absolute path as it is, so the working directory matters only
        // for relative ones.
        if (flag == "--plugin")
            options.plugin = juce::File::getCurrentWorkingDirectory().getChildFile(value);
        else if (flag == "--bpm")
            options.bpm = value.getDoubleValue();
        else if (flag == "--rate")
            options.sampleRate = value.getDoubleValue();
        else if (flag == "--block")
            options.blockSize = value.getIntValue();
        else if (flag == "--bars")
            options.bars = value.getDoubleValue();
        else if (flag == "--start-ppq")
            options.startPpq = value.getDoubleValue();
        else if (flag == "--stop-at")
            options.stopAtBar = value.getDoubleValue();
        else if (flag == "--preset")
            options.preset = juce::File::getCurrentWorkingDirectory().getChildFile(value);
        else if (flag == "--midi")
            options.midiFile = juce::File::getCurrentWorkingDirectory().getChildFile(value);
        else if (flag == "--info")
            options.infoOnly = true;
        else if (flag == "--sync")
            options.followsHost = true;
        else if (flag == "--stopped")
            options.stopped = true;
        else
            return false;
    }

    // Text that is no number reads as 0, so "--bpm fast" fails here. A tempo above zero also keeps
    // main()'s division by it valid. The start position and the stop bar are not tested here.
    const bool sane = options.bpm > 0.0 && options.bpm <= 1000.0 && options.sampleRate >= 8000.0 &&
                      options.sampleRate <= 768000.0 && options.blockSize > 0 && options.blockSize <= 65536 &&
                      options.bars > 0.0 && options.bars <= 10000.0;
    if (!sane)
        std::cerr << "tempo, rate, block size or bars out of range\n";
    return sane;
}

void printReport(const PluginReport& report, double loadMilliseconds)
{
    std::cout << "plug-in:     " << report.name << " " << report.version << " by " << report.vendor << " ("
              << report.format << ", loaded in " << juce::roundToInt(loadMilliseconds) << " ms)\n"
              << "category:    " << report.category << "\n"
              << "MIDI:        " << (report.acceptsMidi ? "in" : "no in") << ", "
              << (report.producesMidi ? "out" : "no out") << "\n"
              << "buses:       " << report.inputBuses << " in, " << report.outputBuses << " out\n"
              << "parameters:  " << report.parameters << " (with the plug-in wrapper's own)\n"
              << "binary:      " << report.binaries.joinIntoString(", ") << "\n"
              << "programs:    " << report.programs.size() << ": " << report.programs.joinIntoString(", ")
              << "\n";
}

// The sample counts from the first block; the bar is the host's, from its time zero.
void printEvent(const HostedEvent& event, double samplesPerBar, double startBars)
{
    const auto& m = event.message;
    juce::String line;
    // At 120 BPM and 48000 Hz a bar is 96000 samples, so sample 48000 of a run started at quarter
    // 4 (startBars 1) prints as bar 1.5000.
    line << "sample " << juce::String(event.sample).paddedLeft(' ', 9) << "  bar "
         << juce::String(startBars + static_cast<double>(event.sample) / samplesPerBar, 4).paddedLeft(' ', 9)
         << "  ";

    // A note-on with velocity 0 prints as note-off, since isNoteOn() is false for it. The 3 makes
    // middle C (60) C3, so 36 prints as C1.
    if (m.isNoteOnOrOff())
        line << (m.isNoteOn() ? "note-on " : "note-off") << "  ch " << m.getChannel() << "  note "
             << m.getNoteNumber() << " ("
             << juce::MidiMessage::getMidiNoteName(m.getNoteNumber(), true, true, 3) << ")  vel "
             << m.getVelocity();
    else
        line << m.getDescription();

    std::cout << line << "\n";
}
} // namespace

// Exits with 0 on success, 1 when loading, --sync, the preset or the MIDI file fails, and 2 on a
// wrong command line.
int main(int argc, char* argv[])
{
    juce::ArgumentList args(argc, argv);
    Options options;

    // The order matters: --help short-circuits parse(), which would refuse it.
    if (args.containsOption("--help") || !parse(args, options))
    {
        printUsage();
        return args.containsOption("--help") ? 0 : 2;
    }

    // Declared before the host so that it is destroyed after it: the plug-in needs JUCE's message
    // manager until it is gone.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::String error;
    const auto loadStart = juce::Time::getMillisecondCounterHiRes();
    auto host = PluginHost::load(options.plugin, options.sampleRate, options.blockSize, error);
    const auto loadMilliseconds = juce::Time::getMillisecondCounterHiRes() - loadStart;

    if (host == nullptr)
    {
        std::cerr << "cannot load " << options.plugin.getFullPathName() << ": " << error << "\n";
        return 1;
    }

    printReport(host->report(), loadMilliseconds);

    // Leaves before --sync, --preset and --midi are looked at, so --info makes them have no
    // effect.
    if (options.infoOnly)
        return 0;

    if (options.followsHost && !host->setQuorvinFollowsHost(true))
    {
        std::cerr << "--sync: the plug-in's state is not Quorvin's\n";
        return 1;
    }

    if (options.preset != juce::File() && !host->loadQuorvinPattern(options.preset))
    {
        std::cerr << "--preset: " << options.preset.getFullPathName() << " is no Quorvin pattern\n";
        return 1;
    }

    // A reference, so the changes to playing further down reach the host's own transport between
    // calls to play().
    auto& transport = host->transport();
    transport.playing = !options.stopped;
    transport.bpm = options.bpm;
    transport.startPpq = options.startPpq;
    // Four quarters of 60 / bpm seconds each: 4 * 60 / 120 * 48000 = 96000 samples, and the
    // default 8 bars make a total of 768000.
    const double samplesPerBar = 4.0 * 60.0 / options.bpm * options.sampleRate;
    const auto total = static_cast<juce::int64>(std::llround(options.bars * samplesPerBar));

    if (options.preset != juce::File())
        std::cout << "pattern:     " << options.preset.getFileNameWithoutExtension() << "\n";

    std::cout << (options.stopped ? "stopped for " : "playing ") << options.bars << " bars at " << options.bpm
              << " BPM, " << options.sampleRate << " Hz, blocks of " << options.blockSize
              << ", from host position " << options.startPpq
              << (options.followsHost ? " (Sync: on the host's grid)"
                                      : " (Free: the loop starts with the transport)")
              << "\n";

    // A stop at or past the end, or with --stopped, is ignored and the run is played in one piece.
    if (options.stopAtBar >= 0.0 && options.stopAtBar < options.bars && !options.stopped)
    {
        // With --stop-at 2 at the defaults: 192000 samples rolling, 24000 standing, then 576000
        // rolling. Subtracting the rounded stopAt from total keeps the rolling parts adding up to
        // total; the pause comes on top.
        const auto stopAt = static_cast<juce::int64>(std::llround(options.stopAtBar * samplesPerBar));
        host->play(stopAt, {options.blockSize});
        transport.playing = false;
        host->play(static_cast<juce::int64>(options.sampleRate / 2), {options.blockSize});
        transport.playing = true;
        host->play(total - stopAt, {options.blockSize});
    }
    else
    {
        host->play(total, {options.blockSize});
    }

    // One stopped block at the end, as when the user stops the DAW.
    transport.playing = false;
    // Has to run before the events are read below, so that what the plug-in writes on the stop can
    // still be printed and exported.
    host->processBlock(options.blockSize);

    for (const auto& event : host->events())
        printEvent(event, samplesPerBar, options.startPpq / 4.0);

    std::cout << host->events().size() << " events\n";

    if (options.midiFile != juce::File())
    {
        // Comes after the printing, so a file that cannot be written still leaves the events on
        // the console. The start position is not handed over.
        if (!MidiFileExport::write(host->events(), options.sampleRate, options.bpm, options.midiFile))
        {
            std::cerr << "cannot write " << options.midiFile.getFullPathName() << "\n";
            return 1;
        }
        std::cout << "wrote " << options.midiFile.getFullPathName() << "\n";
    }

    return 0;
}

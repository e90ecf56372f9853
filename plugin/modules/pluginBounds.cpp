#include "modules/pluginBounds.h"

#include "engine/ParameterIds.h"
#include "modules/StoredValues.h"
#include "modules/WindowEdits.h"

#include <algorithm>

namespace
{
constexpr int firstX = 27;
constexpr int panelWidth = 216;
constexpr int panelHeight = 390;
constexpr int gap = 10;

// Each slot once, in the stored playing order; entries naming no slot, or one already placed, give way to the
// slots nobody named, in ascending order. Read ten times a second, so it allocates nothing.
std::array<int, 32> listOrder(const std::array<std::atomic<float>*, 32>& readOrder)
{
    std::array<int, 32> order{};
    std::array<bool, 32> placed{};
    std::size_t count = 0;
    const auto place = [&](int slot)
    {
        if (!placed[static_cast<std::size_t>(slot)])
        {
            placed[static_cast<std::size_t>(slot)] = true;
            order[count++] = slot;
        }
    };

    for (const auto* entry : readOrder)
    {
        const auto value = entry->load();
        if (value >= 0.0f && value < 32.0f)
            place(static_cast<int>(value));
    }

    for (int slot = 0; slot < 32; ++slot)
        place(slot);

    return order;
}
} // namespace

pluginBounds::pluginBounds(juce::AudioProcessorValueTreeState& parameters,
                           std::shared_ptr<juce::Viewport> view)
    : viewport(std::move(view))
{
    setComponentID("moduleList");
    addButton.setComponentID("add");
    addAndMakeVisible(addButton);
    moduleCount = parameters.getRawParameterValue(ParameterIds::numberOfModules);

    populateValueMatrix(parameters);
    for (std::size_t p = 0; p < readOrder.size(); ++p)
        readOrder[p] = moduleValues[p].moduleReadOrder;

    for (const auto slot : listOrder(readOrder))
        modules.push_back(std::make_unique<BeatModule>(parameters, slot));

    for (auto& panel : modules)
    {
        panel->addMouseListener(this, false);
        addAndMakeVisible(*panel);
    }

    addButton.addListener(this);
}

pluginBounds::~pluginBounds()
{
    for (auto& panel : modules)
        panel->removeMouseListener(this);
}

void pluginBounds::populateValueMatrix(juce::AudioProcessorValueTreeState& parameters)
{
    const auto stored = storedValuesOf(parameters);

    for (int r = 0; r < slots; ++r)
    {
        moduleValues.push_back(RawValues::module(stored, r));
        auto& beats = beatValues.emplace_back();
        for (int b = 1; b <= slots; ++b)
            beats[static_cast<std::size_t>(b - 1)] = RawValues::beat(stored, r, b);
    }
}

void pluginBounds::store(std::atomic<float>& value, float newValue)
{
    WindowEdits::store(*this, value, newValue);
}

void pluginBounds::copyValueEntries(int from, int to)
{
    const auto source = static_cast<std::size_t>(from);
    const auto target = static_cast<std::size_t>(to);
    const auto copy = [this](const auto& sourceValues, const auto& targetValues)
    {
        for (std::size_t i = 0; i < sourceValues.size(); ++i)
            store(*targetValues[i], sourceValues[i]->load());
    };

    copy(moduleValues[source].copied(), moduleValues[target].copied());
    for (std::size_t b = 0; b < beatValues[source].size(); ++b)
        copy(beatValues[source][b].all(), beatValues[target][b].all());
}

int pluginBounds::lastOnPosition() const
{
    // With nothing turned on the result is -1, which gives the callers a target of 0 that they
    // refuse.
    for (int p = slots - 1; p >= 0; --p)
        if (modules[static_cast<std::size_t>(p)]->getModuleOnState())
            return p;
    return -1;
}

// The turned-on panels in list order, as many as the module count lets the row show.
std::vector<BeatModule*> pluginBounds::shownPanels() const
{
    std::vector<BeatModule*> shown;
    // The count limits the row: with 5 panels on and a count of 3, the first 3 in list order are
    // shown.
    for (const auto& panel : modules)
        if (panel->getModuleOnState() && static_cast<float>(shown.size()) < moduleCount->load())
            shown.push_back(panel.get());
    return shown;
}

// The copies of the panels shown go, in the same order, into free slots placed right behind them, so the
// loop plays twice what it played.
void pluginBounds::duplicateLoop()
{
    const auto shown = shownPanels();
    std::vector<BeatModule*> free;
    for (const auto& panel : modules)
        if (!panel->getModuleOnState())
            free.push_back(panel.get());

    // Refused as a whole unless each shown panel finds a free slot; 20 shown panels would leave at
    // most 12 of 32.
    if (shown.empty() || free.size() < shown.size())
        return;

    free.resize(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i)
    {
        copyValueEntries(shown[i]->getRhythmNumber(), free[i]->getRhythmNumber());
        free[i]->refresh();
    }

    // The copies move to the places right behind the last panel shown.
    std::vector<std::unique_ptr<BeatModule>> copies;
    for (auto* copy : free)
    {
        const auto found =
            std::find_if(modules.begin(), modules.end(),
                         [copy](const std::unique_ptr<BeatModule>& p) { return p.get() == copy; });
        copies.push_back(std::move(*found));
        modules.erase(found);
    }
    // Searched for only now, because the erasing above shifts positions and invalidates iterators.
    // With A and B shown, the order A, x, B, y becomes A, B, x, y. A panel that is on but beyond
    // the count ends up behind the copies.
    const auto last =
        std::find_if(modules.begin(), modules.end(),
                     [&shown](const std::unique_ptr<BeatModule>& p) { return p.get() == shown.back(); });
    modules.insert(last + 1, std::make_move_iterator(copies.begin()), std::make_move_iterator(copies.end()));

    writeReadOrder();
    // Doubles the number of panels really shown; the stored count may be higher than the number
    // turned on.
    store(*moduleCount, static_cast<float>(shown.size() * 2));
    resized();
}

// The copy goes to the panel behind the last turned-on one; refused when there is none.
void pluginBounds::copyToEnd(BeatModule& source)
{
    const auto target = lastOnPosition() + 1;

    // A target equal to slots means the last place is taken, and the copy is refused even if
    // earlier panels are off.
    if (target <= 0 || target >= slots || moduleCount->load() >= static_cast<float>(slots))
        return;

    auto& targetPanel = *modules[static_cast<std::size_t>(target)];
    store(*moduleCount, moduleCount->load() + 1.0f);
    copyValueEntries(source.getRhythmNumber(), targetPanel.getRhythmNumber());
    targetPanel.refresh();
    resized();
}

void pluginBounds::deleteModule(BeatModule& panel)
{
    if (moduleCount->load() <= 1.0f)
        return;

    panel.setModuleOnState(false);
    store(*moduleCount, moduleCount->load() - 1.0f);
    resized();
}

bool pluginBounds::carryOut(WindowCommand command, juce::Component& from)
{
    if (command != WindowCommand::deleteModule && command != WindowCommand::copyModule)
        return false;

    auto* panel = from.findParentComponentOfClass<BeatModule>();
    if (panel == nullptr)
        return false;

    if (command == WindowCommand::deleteModule)
        deleteModule(*panel);
    else
        copyToEnd(*panel);
    return true;
}

void pluginBounds::writeReadOrder()
{
    // Unchanged places are not reported as edits, so swapping two panels reports two.
    for (std::size_t p = 0; p < modules.size(); ++p)
        store(*readOrder[p], static_cast<float>(modules[p]->getRhythmNumber()));
}

// Puts the panels in the stored playing order; false if they already were.
bool pluginBounds::followStoredOrder()
{
    const auto order = listOrder(readOrder);
    bool same = true;
    for (std::size_t p = 0; p < modules.size() && same; ++p)
        same = modules[p]->getRhythmNumber() == order[p];

    if (same)
        return false;

    std::vector<std::unique_ptr<BeatModule>> reordered;
    // Panels already moved leave null entries behind, hence the null test in the search. The order
    // names each slot once, so no panel is lost when the list is replaced.
    for (const auto slot : order)
        for (auto& panel : modules)
            if (panel != nullptr && panel->getRhythmNumber() == slot)
                reordered.push_back(std::move(panel));
    modules = std::move(reordered);
    return true;
}

// What decides the row's layout: each position's slot and whether it is on, and the module count.
std::uint64_t pluginBounds::shownSignature() const
{
    std::uint64_t signature = 14695981039346656037ull;
    // Each step mixes the value into the result so far, so the sequence counts as well as the
    // values.
    const auto mix = [&signature](std::uint64_t value)
    { signature = (signature ^ value) * 1099511628211ull; };

    // Slot 5 gives 11 when on and 10 when off, so slot and state never run together.
    for (const auto& panel : modules)
        mix(static_cast<std::uint64_t>(panel->getRhythmNumber()) * 2u +
            (panel->getModuleOnState() ? 1u : 0u));
    // Raised to 0 first, because C++ does not define the conversion of a float such as -1 to an
    // unsigned integer.
    mix(static_cast<std::uint64_t>(std::max(0.0f, moduleCount->load())));
    return signature;
}

void pluginBounds::refresh()
{
    if (dragger.getDraggedComponent() != nullptr)
        return;

    // A new layout brings the panels it shows up to date itself.
    if (followStoredOrder() || shownSignature() != laidOutSignature)
        resized();
    else
        refreshPanelsInView();
}

// Only the panels in view are brought up to date; one scrolled into view is as it comes.
void pluginBounds::refreshPanelsInView()
{
    // What the parent (the viewport's holder) shows of the row, up to date as the row moves within it.
    auto* holder = getParentComponent();
    const auto inView = holder != nullptr ? getLocalArea(holder, holder->getLocalBounds()) : getLocalBounds();

    for (auto& panel : modules)
        if (panel->getBounds().intersects(inView))
            panel->refresh();
}

void pluginBounds::moved()
{
    refreshPanelsInView();
}

void pluginBounds::showPlayhead(int moduleSlot, int beat)
{
    // Most ticks find the playhead where the last one left it.
    if (moduleSlot == shownPlayhead.first && beat == shownPlayhead.second)
        return;

    shownPlayhead = {moduleSlot, beat};
    for (auto& panel : modules)
        panel->setPlayingBeat(panel->getRhythmNumber() == moduleSlot ? beat : 0);
}

void pluginBounds::resized()
{
    const auto shown = shownPanels();

    for (auto& panel : modules)
        if (!panel->isBeingDragged() && std::find(shown.begin(), shown.end(), panel.get()) == shown.end())
            panel->setBounds(0, 0, 0, 0);

    int x = firstX;

    for (auto* panel : shown)
    {
        if (!panel->isBeingDragged())
            panel->setBounds(x, 0, panelWidth, panelHeight);
        x += panelWidth + gap;
    }

    addButton.setBounds(x + gap, 0, panelWidth, panelHeight);
    setSize(addButton.getRight() + gap, getHeight());
    constrainer.setMinimumOnscreenAmounts(getHeight(), getWidth(), getHeight(), getWidth() + 50);
    laidOutSignature = shownSignature();
    refreshPanelsInView();
}

void pluginBounds::buttonClicked(juce::Button* button)
{
    if (button != &addButton)
        return;

    // The new module is the panel behind the last turned-on one; with none there (or none on), no module can
    // be added.
    const auto target = lastOnPosition() + 1;

    if (target <= 0 || target >= slots)
        return;

    auto& panel = *modules[static_cast<std::size_t>(target)];
    // The panel must be on and also fit within the count to be shown, so both are raised before
    // the layout.
    store(*moduleCount, moduleCount->load() + 1.0f);
    panel.setModuleOnState(true);
    panel.refresh();
    resized();
}

void pluginBounds::mouseDown(const juce::MouseEvent& event)
{
    for (auto& panel : modules)
        panel->setBeingDragged(false);

    // The event is relative to the component that was hit, while the bounds below are in list
    // coordinates.
    const auto inList = event.getEventRelativeTo(this);
    const auto point = inList.getPosition();

    for (auto& panel : modules)
    {
        const auto bounds = panel->getBounds();
        const bool inside = point.x >= bounds.getX() && point.x <= bounds.getRight() &&
                            point.y >= bounds.getY() && point.y <= bounds.getBottom();
        if (!inside)
            continue;

        dragger.startDrag(panel.get(), event, point.x);
        panel->toFront(true);
        panel->setBeingDragged(true);
    }
}

void pluginBounds::mouseDrag(const juce::MouseEvent& event)
{
    if (dragger.getDraggedComponent() == nullptr)
        return;

    // Positions are taken before the panel moves: the event is relative to where the panel was.
    const auto inList = event.getEventRelativeTo(this);
    const auto inViewport = viewport != nullptr ? event.getEventRelativeTo(viewport.get()) : inList;

    dragger.drag(event, &constrainer);

    // Scrolls while the pointer is within 100 pixels of the viewport's edge, by at most 60 pixels
    // a call.
    if (viewport != nullptr)
        viewport->autoScroll(inViewport.x, inViewport.y, 100, 60);

    // reorderdrag reads this distance, so it has to be brought up to date first.
    dragger.updatePixelsMoved(inList.x);
    reorderdrag();
}

void pluginBounds::mouseUp(const juce::MouseEvent&)
{
    const bool wasDragging = dragger.getDraggedComponent() != nullptr;
    dragger.reset();

    for (auto& panel : modules)
        panel->setBeingDragged(false);

    // The drag marks must be cleared by now, or resized would leave the dropped panel where it was
    // let go.
    if (wasDragging)
        resized();
}

void pluginBounds::reorderdrag()
{
    const auto moved = dragger.getPixelsMoved();

    for (int p = 0; p < slots; ++p)
    {
        if (!modules[static_cast<std::size_t>(p)]->isBeingDragged())
            continue;

        int neighbour = -1;

        if (moved > 0)
        {
            // Turned-off panels take no room in the row, so the search passes over them.
            for (int q = p + 1; q < slots && neighbour < 0; ++q)
                if (modules[static_cast<std::size_t>(q)]->getModuleOnState())
                    neighbour = q;

            // The pointer must pass half the neighbour's width: for 216 pixels, 108 is not enough
            // and 109 swaps.
            if (neighbour < 0 || moved <= modules[static_cast<std::size_t>(neighbour)]->getWidth() / 2)
                return;
        }
        else if (moved < 0 && p > 0)
        {
            neighbour = p - 1;
            while (neighbour > 0 && !modules[static_cast<std::size_t>(neighbour)]->getModuleOnState())
                --neighbour;

            if (moved >= (0 - modules[static_cast<std::size_t>(neighbour)]->getWidth()) / 2)
                return;
        }
        else
        {
            return;
        }

        // Panels turned off between the two keep their places: A, off, B with A dragged right
        // becomes B, off, A.
        std::swap(modules[static_cast<std::size_t>(p)], modules[static_cast<std::size_t>(neighbour)]);
        // Without a new reference, the next mouse event would swap again at once.
        dragger.resetPixelsMoved();
        writeReadOrder();
        resized();
        // The dragged panel may now be further along the list, where the loop would meet it again
        // with the old distance.
        return;
    }
}

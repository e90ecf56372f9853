#include "pluginBounds.h"

#include "ParameterIds.h"

#include <set>

namespace
{
constexpr int firstX = 27;
constexpr int panelWidth = 216;
constexpr int panelHeight = 382;
constexpr int gap = 10;

// Each slot once, in the stored playing order; entries naming no slot, or one already placed, give way to the
// slots nobody named, in ascending order.
std::vector<int> listOrder(const std::array<std::atomic<float>*, 32>& readOrder)
{
    std::vector<int> order;
    std::set<int> placed;

    for (const auto* entry : readOrder)
    {
        const auto value = entry->load();
        const auto slot = static_cast<int>(value);
        if (value >= 0.0f && slot < 32 && placed.insert(slot).second)
            order.push_back(slot);
    }

    for (int slot = 0; slot < 32; ++slot)
        if (placed.insert(slot).second)
            order.push_back(slot);

    return order;
}
} // namespace

pluginBounds::pluginBounds(juce::AudioProcessorValueTreeState& parameters,
                           std::shared_ptr<juce::Viewport> view)
    : viewport(std::move(view)), addButton(parameters)
{
    addAndMakeVisible(addButton);
    moduleCount = parameters.getRawParameterValue(ParameterIds::numberOfModules);

    for (int p = 0; p < slots; ++p)
        readOrder[static_cast<std::size_t>(p)] =
            parameters.getRawParameterValue(ParameterIds::module(ParameterIds::moduleReadOrder, p));

    for (const auto slot : listOrder(readOrder))
        modules.push_back(std::make_unique<BeatModule>(parameters, slot));

    for (auto& panel : modules)
    {
        panel->addMouseListener(this, false);
        addAndMakeVisible(*panel);
    }

    addButton.addListener(this);
    populateValueMatrix(parameters);
}

pluginBounds::~pluginBounds()
{
    for (auto& panel : modules)
        panel->removeMouseListener(this);
}

void pluginBounds::populateValueMatrix(juce::AudioProcessorValueTreeState& parameters)
{
    namespace Ids = ParameterIds;

    for (int r = 0; r < slots; ++r)
        moduleValues.push_back({parameters.getRawParameterValue(Ids::module(Ids::numberOfBeats, r)),
                                parameters.getRawParameterValue(Ids::module(Ids::numberOfBars, r)),
                                parameters.getRawParameterValue(Ids::module(Ids::selectionOfBeats, r)),
                                parameters.getRawParameterValue(Ids::module(Ids::moduleTurnedOn, r))});

    for (int r = 0; r < slots; ++r)
    {
        auto& row = beatValues.emplace_back();
        for (int b = 1; b <= slots; ++b)
            row[static_cast<std::size_t>(b - 1)] = {
                parameters.getRawParameterValue(Ids::beat(Ids::beatOnOff, r, b)),
                parameters.getRawParameterValue(Ids::beat(Ids::velocity, r, b)),
                parameters.getRawParameterValue(Ids::beat(Ids::noteLength, r, b)),
                parameters.getRawParameterValue(Ids::beat(Ids::semitone, r, b)),
                parameters.getRawParameterValue(Ids::beat(Ids::octave, r, b)),
                parameters.getRawParameterValue(Ids::beat(Ids::sustain, r, b))};
    }
}

void pluginBounds::copyValueEntries(int from, int to)
{
    const auto source = static_cast<std::size_t>(from);
    const auto target = static_cast<std::size_t>(to);

    for (std::size_t i = 0; i < moduleValues[source].size(); ++i)
        moduleValues[target][i]->store(moduleValues[source][i]->load());

    for (std::size_t b = 0; b < beatValues[source].size(); ++b)
        for (std::size_t i = 0; i < beatValues[source][b].size(); ++i)
            beatValues[target][b][i]->store(beatValues[source][b][i]->load());
}

void pluginBounds::updateGui()
{
    for (auto& panel : modules)
        panel->updateGui();
}

int pluginBounds::lastOnPosition() const
{
    for (int p = slots - 1; p >= 0; --p)
        if (modules[static_cast<std::size_t>(p)]->getModuleOnState())
            return p;
    return -1;
}

// The copies of slots 0 to n - 1 go behind the last turned-on panel; refused when no panel is on or the
// copies would run past the last slot.
void pluginBounds::duplicate(float count)
{
    const auto last = lastOnPosition();
    const auto n = static_cast<int>(count);
    int target = last + 1;

    if (last < 0 || target + n > slots)
        return;

    moduleCount->store(count * 2.0f);

    for (int b = 0; static_cast<float>(b) < count; ++b, ++target)
    {
        copyValueEntries(b, target);
        modules[static_cast<std::size_t>(target)]->updateGui();
    }
}

// The copy goes to the panel behind the last turned-on one; refused when there is none.
void pluginBounds::copyToEnd(BeatModule& source)
{
    const auto target = lastOnPosition() + 1;

    if (target <= 0 || target >= slots)
        return;

    auto& targetPanel = *modules[static_cast<std::size_t>(target)];
    moduleCount->store(moduleCount->load() + 1.0f);
    copyValueEntries(source.getRhythmNumber(), targetPanel.getRhythmNumber());
    targetPanel.updateGui();
}

void pluginBounds::resized()
{
    const auto count = moduleCount->load();

    if (count * 2.0f > static_cast<float>(slots))
        duplicatePending = false;

    if (duplicatePending)
    {
        duplicatePending = false;
        duplicate(count);
    }

    for (auto& panel : modules)
        if (panel->checkCopyFlag() && count != static_cast<float>(slots))
            copyToEnd(*panel);

    for (auto& panel : modules)
        if (!panel->isBeingDragged())
            panel->setBounds(0, 0, 0, 0);

    int x = firstX;
    int shown = 0;

    for (auto& panel : modules)
    {
        if (!panel->getModuleOnState())
            continue;
        if (!(static_cast<float>(shown) < moduleCount->load()))
            break;
        if (!panel->isBeingDragged())
            panel->setBounds(x, 0, panelWidth, panelHeight);
        x += panelWidth + gap;
        ++shown;
    }

    addButton.setBounds(x + gap, 0, panelWidth, panelHeight);
    setSize(addButton.getRight() + gap, getHeight());
    constrainer.setMinimumOnscreenAmounts(getHeight(), getWidth(), getHeight(), getWidth() + 50);
}

void pluginBounds::buttonClicked(juce::Button* button)
{
    if (button == &addButton)
    {
        // The new module is the panel behind the last turned-on one; with none there (or none on), no module
        // can be added.
        const auto target = lastOnPosition() + 1;

        if (target > 0 && target < slots)
        {
            moduleCount->store(moduleCount->load() + 1.0f);
            modules[static_cast<std::size_t>(target)]->setModuleOnState(true);
        }
    }

    resized();
}

void pluginBounds::mouseDown(const juce::MouseEvent& event)
{
    for (auto& panel : modules)
        panel->setBeingDragged(false);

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
    // Positions are taken before the panel moves: the event is relative to where the panel was.
    const auto inList = event.getEventRelativeTo(this);
    const auto inViewport = viewport != nullptr ? event.getEventRelativeTo(viewport.get()) : inList;

    dragger.drag(event, &constrainer);

    if (viewport != nullptr)
        viewport->autoScroll(inViewport.x, inViewport.y, 100, 60);

    dragger.updatePixelsMoved(inList.x);
    reorderdrag();
    resized();
}

void pluginBounds::mouseUp(const juce::MouseEvent&)
{
    dragger.reset();

    for (auto& panel : modules)
        panel->setBeingDragged(false);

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
            for (int q = p + 1; q < slots && neighbour < 0; ++q)
                if (modules[static_cast<std::size_t>(q)]->getModuleOnState())
                    neighbour = q;

            if (neighbour < 0 || moved <= modules[static_cast<std::size_t>(neighbour)]->getWidth() / 2)
                break;
        }
        else if (moved < 0 && p > 0)
        {
            neighbour = p - 1;
            while (neighbour > 0 && !modules[static_cast<std::size_t>(neighbour)]->getModuleOnState())
                --neighbour;

            if (moved >= (0 - modules[static_cast<std::size_t>(neighbour)]->getWidth()) / 2)
                break;
        }
        else
        {
            break;
        }

        std::swap(modules[static_cast<std::size_t>(p)], modules[static_cast<std::size_t>(neighbour)]);
        dragger.resetPixelsMoved();
        break;
    }

    for (int p = 0; p < slots; ++p)
        readOrder[static_cast<std::size_t>(p)]->store(
            static_cast<float>(modules[static_cast<std::size_t>(p)]->getRhythmNumber()));
}

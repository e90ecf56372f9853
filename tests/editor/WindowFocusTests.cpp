#include "DesktopFixture.h"
#include "WaitUntil.h"
#include "WindowPage.h"
#include "XServer.h"
#include "editor/PluginEditor.h"
#include "engine/ParameterIds.h"

namespace Ids = ParameterIds;

using WindowFocus = DesktopFixture;

// A window opened again after an edit takes the keyboard from the host's window it is put in, as a plug-in
// client puts it there (on a window of its own inside the host's), so Ctrl+Z undoes at once, without a click;
// whether the host shows its window before the plug-in's or after.
TEST_F(WindowFocus, AReopenedWindowInAHostsWindowUndoesWithoutAClick)
{
    auto& stepOn = raw(Ids::beat(Ids::beatOnOff, 0, 1));

    for (const bool hostShowsFirst : {true, false})
    {
        SCOPED_TRACE(hostShowsFirst ? "the host's window shown first" : "the plug-in's window made first");
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor{processor.createEditorIfNeeded()};
            show(*editor, {0, 0, 1000, 500});
            const auto panel = WindowPage(WindowPage(*editor).moduleList().getModule(0));
            click(panel.wheel(), {96.0f + 53.7f, 96.0f - 53.7f});
            ASSERT_EQ(stepOn, 0.0f) << "the click switched the first step off";
            window.removeFromDesktop();
        }

        // The host's window, which has the keyboard as it shows.
        window.setBounds(0, 0, 1040, 540);
        const auto showHostsWindow = [this]
        {
            window.setVisible(true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
            window.toFront(true);
        };
        window.addToDesktop(0);
        if (hostShowsFirst)
            showHostsWindow();

        std::unique_ptr<juce::AudioProcessorEditor> editor{processor.createEditorIfNeeded()};
        juce::Component client;
        client.setBounds(20, 20, 1000, 500);
        client.addAndMakeVisible(*editor);
        client.addToDesktop(0, window.getWindowHandle());
        client.setVisible(true);
        if (!hostShowsFirst)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
            showHostsWindow();
        }

        EXPECT_TRUE(waitUntil([&] { return editor->hasKeyboardFocus(true); }));
        XServer::pressCtrlZ();
        EXPECT_TRUE(waitUntil([&] { return stepOn == 1.0f; })) << "Ctrl+Z undid the click";

        client.removeFromDesktop();
        editor.reset();
        window.removeFromDesktop();
        window.setVisible(false);
    }
}

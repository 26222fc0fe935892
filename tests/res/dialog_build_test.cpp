// Every dialog template of the program can be built into a real dialog, and every page of the
// tabbed dialogs can be placed into its dialog's page frame, with each control reachable by id.
#include "platform/res/resource_script.h"
#include "platform/ui/dialog.h"
#include "platform/win_constants.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Swaps the process-wide modal hook for as long as the object lives. Because the destructor puts
// the old one back, a test that returns early through an ASSERT does not leave a hook behind that
// refers to its dead locals.
class HookScope {
public:
    explicit HookScope(Dialog::ModalHook hook) : previous_(Dialog::setModalHook(std::move(hook))) {}
    ~HookScope() { Dialog::setModalHook(previous_); }

private:
    Dialog::ModalHook previous_;
};

std::vector<int> numberedDialogs()
{
    std::vector<int> ids;
    // Templates named by text are passed over; the page templates in the list at the end of the
    // file are of that kind.
    for (const DialogTemplate &d : resources().dialogs())
        if (d.id.isNumber())
            ids.push_back(d.id.number);
    return ids;
}

TEST(DialogBuild, EveryNumberedTemplateBuildsWithAllItsControls)
{
    const std::vector<int> ids = numberedDialogs();
    ASSERT_FALSE(ids.empty());
    for (int id : ids) {
        // Adds the dialog's number to failures inside this round of the loop, which would
        // otherwise look alike for all templates.
        SCOPED_TRACE("dialog " + std::to_string(id));
        const DialogTemplate *tmpl = resources().dialog(ResId::of(id));
        ASSERT_NE(tmpl, nullptr);
        int seen = 0;
        HookScope hook([&](Dialog &dialog) {
            for (const ControlTemplate &c : tmpl->controls) {
                // -1, or 0xFFFF in 16 bits, marks controls without an id of their own, so looking
                // them up would say nothing.
                if (c.id == -1 || c.id == 0xFFFF)
                    continue;
                EXPECT_NE(dialog.GetDlgItem(c.id), nullptr) << "control " << c.id;
                ++seen;
            }
            // Ends the modal loop at once; DoModal() hands this value back.
            return IDCANCEL;
        });
        Dialog dialog(ResId::of(id));
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        int named = 0;
        // Adds 0 or 1 per control. As it is counted outside the hook, a hook that did not run
        // leaves seen at 0 and fails the comparison for a dialog with any named control.
        for (const ControlTemplate &c : tmpl->controls)
            named += c.id != -1 && c.id != 0xFFFF;
        EXPECT_EQ(seen, named);
    }
}

struct Tabbed {
    int dialog;
    std::vector<const char *> pages;
};

class TabbedPages : public ::testing::TestWithParam<Tabbed> {};

TEST_P(TabbedPages, PageControlsCanBeMadeInsideTheDialog)
{
    const Tabbed &t = GetParam();
    // Without this flag the test would pass with nothing checked if the hook were not called.
    bool ran = false;
    HookScope hook([&](Dialog &dialog) {
        ran = true;
        Control *frame = dialog.GetDlgItem(1385);
        EXPECT_NE(frame, nullptr);
        // The ASSERT macros return without a value, which a lambda returning a result cannot do,
        // so the exit is written out.
        if (!frame)
            return IDCANCEL;
        const ControlTemplate *frameTmpl = dialog.dialogTemplate()->control(1385);
        // The template gives position and size, a RECT wants edges: x 10 with cx 100 gives right
        // 110. MapDialogRect() then turns dialog units into pixels.
        RECT r{frameTmpl->x, frameTmpl->y, frameTmpl->x + frameTmpl->cx, frameTmpl->y + frameTmpl->cy};
        dialog.MapDialogRect(&r);
        for (const char *name : t.pages) {
            const DialogTemplate *page = resources().dialog(ResId::of(QString::fromLatin1(name)));
            EXPECT_NE(page, nullptr) << name;
            if (!page)
                continue;
            for (const ControlTemplate &c : page->controls) {
                // The pages are all made in the one dialog at the same origin and none is removed
                // in between. The lookup below must still return this very control, with those of
                // earlier pages present.
                Control *made = dialog.CreateControl(c, QPoint(r.left, r.top));
                EXPECT_NE(made, nullptr) << name << " line " << c.line;
                if (made && c.id != -1) {
                    EXPECT_EQ(dialog.GetDlgItem(c.id), made) << name << " id " << c.id;
                }
            }
        }
        return IDCANCEL;
    });
    Dialog dialog(ResId::of(t.dialog));
    dialog.DoModal();
    EXPECT_TRUE(ran);
}

// The dialog number becomes the end of the test's name. Test names must be unique, so a dialog can
// be listed once, with all its pages in that entry.
INSTANTIATE_TEST_SUITE_P(
    All, TabbedPages,
    ::testing::Values(
        Tabbed{1232, {"APPINFO-GENERAL", "APPINFO-ICON", "APPINFO-GROUP"}},
        Tabbed{1233, {"PREF-GENERAL", "PREF-CLOCKDISPLAY", "PREF-TOOLDISPLAY", "PREF-TOOLCONFIG",
                      "PREF-TITLESTABS", "PREF-HOTKEY", "PREF-FONTS", "PREF-CHIMES", "PREF-WARNINGS",
                      "PREF-SOUNDS", "PREF-SIZING", "PREF-DIRECTORIES"}},
        Tabbed{1505, {"DISKINFO"}}),
    [](const ::testing::TestParamInfo<Tabbed> &info) { return std::to_string(info.param.dialog); });

}  // namespace

#pragma once
// One button of a bar: a program, document, folder or shortcut, a group item standing for a
// group of items, or a built-in tool. It is not a window: the bar that owns it keeps it in its
// Items, lays it out, paints it and forwards the mouse to it. Persisted fields bear the names of
// their settings values.
#include "items/app_hot_key.h"
#include "items/tool_kind.h"
#include "platform/win_types.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace platform {
class Bitmap;
class DeviceContext;
}  // namespace platform

class BarWindow;

class BarItem {
public:
    // Arguments 13 and 17 are kept for the callers' sake and not used. A null appHotKey means
    // no hot key; an empty name is derived from theApp.
    BarItem(BarWindow *owner, const QString &theApp, const QString &startupPath,
            const QString &commandLine, const QString &iconPath, int iconIndex,
            const QString &name, int8_t showState, BYTE belongsTo, BYTE group, BOOL showAlways,
            BOOL pAlways, int unused13, int icfIndex, const ::AppHotKey *appHotKey, BOOL newVDM,
            BYTE unused17, DWORD priority);
    // A copy of source for another bar (owner null: the source's owner), appended to that bar.
    // With linkToSource the copy passes its hot-key changes on to source.
    BarItem(const BarItem &source, BarWindow *owner, BOOL linkToSource);
    BarItem(const BarItem &) = delete;
    BarItem &operator=(const BarItem &) = delete;
    virtual ~BarItem();
    // The copy constructor for the item's own kind: a drive item's copy is a drive item.
    virtual BarItem *copyTo(BarWindow *owner, BOOL linkToSource) const;

    virtual void Draw(platform::DeviceContext *dc);
    virtual void OnMouseMove(UINT flags, int x, int y);
    // Detaches the item from the application (tool pointers, hot key) and deletes it.
    virtual void Remove();

    // ---------------------------------------------------------------- drawing and mouse
    // Invalidates ItemRect, widened member by member by offsets (may be null), on the owner's
    // window while that window exists.
    void Invalidate(const RECT *offsets, BOOL erase);
    // Stores the cell, invalidating the old and the new one.
    void SetItemRect(const RECT &rect);
    // Stores Shown; hiding the item erases its cell on the main bar.
    void SetShown(BYTE shown);
    // ItemRect in screen coordinates through the owner's window.
    RECT ScreenRect() const;
    // Owner client coordinates.
    void OnLButtonDown(UINT flags, int x, int y);
    void OnLButtonUp(UINT flags, int x, int y);
    // Coordinates relative to the item's cell: the item menu, or the single-right-click launch.
    void ShowItemMenu(UINT flags, int x, int y);
    // The item menu at a screen point; never the single-right-click launch.
    void ShowItemMenuAt(POINT screenPoint);
    void ShowProperties();
    // ---------------------------------------------------------------- end of drawing and mouse

    BarWindow *Owner = nullptr;
    std::vector<BYTE> IconBits;   // IconPlanes x IconBitsPixel x 128 bytes; empty: no icon yet
    std::vector<BYTE> MaskBits;   // 128 bytes; empty: no icon yet
    BOOL Selected = 0;
    BOOL ShowAlways = 0;
    BOOL PAlways = 0;
    BOOL Pressed = 0;
    BOOL NewVDM = 0;
    int RunningCount = 0;
    BYTE Group = 0;
    int ICFIndex = -1;
    BYTE BelongsTo = 0;
    int8_t ShowState = 1;
    QString TheApp;
    QString Name;
    QString StartupPath;
    QString CommandLine;
    QString IconPath;
    int IconIndex = 0;
    int Kind = ToolKind::Program;
    DWORD Priority = 0x20;
    BYTE IconPlanes = 0;
    BYTE IconWidthUnit = 4;
    BYTE IconBitsPixel = 0;
    BarItem *Source = nullptr;
    int HotKeyId = 0;
    intptr_t ProcessHandle = 0;   // pid of the last tracked process, 0 = none
    ::AppHotKey AppHotKey{};
    RECT ItemRect{};
    BYTE Shown = 0;
    RECT PopupRect{};
    // This item's identity for threads that outlive it: never reused, unlike its address.
    uint64_t Serial = newSerial();

protected:
    // Fills IconBits and MaskBits for the current display depth from IconPath / TheApp.
    void LoadIconBits();

private:
    static uint64_t newSerial();
    void registerAsTool();
};

// The text of a hot-key record's Text field (at most 32 bytes, NUL-terminated or not).
QString hotKeyText(const ::AppHotKey &key);
// True when the record's text names a key: not empty and not containing "None".
bool hasHotKeyText(const ::AppHotKey &key);

// Registers the item's hot key on the main bar window (modifiers from KeyFlags), or
// unregisters it when the flags are 0. A copy hands its record to its Source and registers
// that, having no identifier of its own.
void RegisterItemHotKey(BarItem *item);

// Takes the item off its bar and destroys it; a group item takes the members of its group on
// the same bar with it. withSource also deletes the item a copy was made from. A private
// shortcut copy in the data folder that no other item uses is deleted.
void DeleteFromBar(BarItem *item, BOOL redraw, BOOL withSource);

// Copies bitmap onto dc at (x, y) leaving out the pixels of the colour transparent.
void DrawTransparent(platform::DeviceContext *dc, platform::Bitmap *bitmap, int x, int y,
                     COLORREF transparent);

// Look-ups on a bar's Items.
// The shown item whose cell holds the point; the preferences tool first when withConfig is set
// on the main bar.
BarItem *ItemAtPoint(BarWindow *bar, int x, int y, BOOL withConfig);
// The first item other than except whose TheApp begins with path.
BarItem *FindItemByPathPrefix(BarWindow *bar, const QString &path, const BarItem *except);
// The first item whose Group is group, with its index; null with the item count when none.
BarItem *FindGroupItem(BarWindow *bar, int group, int *index);
// The item's index in the bar's Items; -1 when absent or when the bar is not one of the
// application's bars. A null bar means the main bar.
int IndexOfItem(BarWindow *bar, const BarItem *item);

#pragma once
#include <array>
#include <string>

#include "persist/colouring_reset.h"
#include "persist/settings.h"

// The interactive view's undo record: up to 256 location texts, newest last.
struct UndoHistory {
  static constexpr int kSlots = 256;
  std::array<std::u16string, kSlots> slots;  // empty string = empty slot
  int newest = -1;                           // -1 while the history is empty
};

// Stores the current state's location text, unless it equals the newest one.
// When all slots are full the oldest text is dropped.
void PushUndo(UndoHistory& history, const Settings& settings);
// Applies the newest text to settings and drops it. False when the history
// was empty; on true the caller starts a new render.
bool PopUndo(UndoHistory& history, Settings& settings, ColouringReset* colouring);
// Drops the newest text without applying it.
void DropNewestUndo(UndoHistory& history);
bool CanUndo(const UndoHistory& history);

/*
 * Keeps undo states as location texts in an array used as a stack, where newest runs from -1 to
 * 255 and slots above it are empty.
 */
#include "persist/undo_history.h"

#include <algorithm>

#include "persist/location_text.h"

void PushUndo(UndoHistory& history, const Settings& settings) {
  std::u16string text = FormatLocationText(settings);
  if (history.newest >= 0 && history.slots[history.newest] == text) return;
  ++history.newest;
  if (history.newest == UndoHistory::kSlots) {
    // Moves slots 1 to 255 down by one, which frees the last slot for the new text.
    std::move(history.slots.begin() + 1, history.slots.end(), history.slots.begin());
    history.newest = UndoHistory::kSlots - 1;
  }
  history.slots[history.newest] = std::move(text);
}

bool PopUndo(UndoHistory& history, Settings& settings, ColouringReset* colouring) {
  if (history.newest < 0) return false;
  const std::u16string text = std::move(history.slots[history.newest]);
  // A moved-from string has no certain content, so it is cleared to keep the empty-slot rule.
  history.slots[history.newest].clear();
  --history.newest;
  const std::u16string_view view = text;
  ReadLocationText(settings, nullptr, &view, colouring);
  return true;
}

void DropNewestUndo(UndoHistory& history) {
  if (history.newest < 0) return;
  history.slots[history.newest].clear();
  --history.newest;
}

bool CanUndo(const UndoHistory& history) { return history.newest >= 0; }

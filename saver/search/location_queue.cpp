/*
 * Keeps numbered slots of ready views in the settings store and moves views between them, the
 * finder and the caller. QueueTick leads to FillStep, which needs several calls to fill one slot:
 * one starts a search, later ones pace it, and one stores its result. TakeLocation first tries to
 * consume a stored slot, and otherwise has EnsureSearch set up a quick-find and waits for it.
 * quickFind_ keeps FillStep away from such a search, and nextFree_ remembers the slot to fill, 0
 * meaning a full queue. lock_ is not recursive, so methods that take it are called without it.
 */
#include "search/location_queue.h"

#include <string>

#include "base/diagnostics_sink.h"
#include "base/shared_random.h"
#include "base/short_random.h"
#include "base/sleep_clock.h"
#include "persist/settings_catalogue.h"
#include "persist/settings_store.h"
#include "search/location_finder.h"

namespace {

constexpr std::u16string_view kQueueKey = u"SS\\Queue";

// "%s\\%d" of the queue's key and n.
std::u16string SlotKey(int slot) {
  std::u16string key(kQueueKey);
  key += u'\\';
  for (char c : std::to_string(slot)) key += static_cast<char16_t>(c);
  return key;
}

// A slot comes from the registry or the settings file, where anything may
// have been written, and becomes the view: it passes the view's own usable
// ranges, and its height must be positive.
bool Usable(std::u16string_view name, double value) {
  const CatalogueEntry* entry = FindCatalogueEntry(kLocationKey, name);
  return entry != nullptr && UsableValue(*entry, value).has_value();
}

}  // namespace

// The shorter side of the picture spans Z, and step is the distance in the plane between two
// pixels. With Z = 1, a 1000 x 500 picture gets h = 1, step = 0.002 and x = X - 0.5; a 500 x 1000
// one gets h = 2 and y = Y - 0.5. Width and height must not be 0.
QueuedLocation FrameStoredSquare(double X, double Y, double Z, int function, int width,
                                 int height) {
  const double h = width < height ? static_cast<double>(height) * Z / width : Z;
  const double step = h / height;
  QueuedLocation out;
  out.x = X + Z / 2.0 - width * step / 2.0;
  out.y = Y + Z / 2.0 - height * step / 2.0;
  out.h = h;
  out.function = function;
  return out;
}

LocationQueue::LocationQueue(SettingsStore& store, SharedRandom& random, SleepClock& clock,
                             DiagnosticsSink& diagnostics)
    : store_(store), random_(random), clock_(clock), diagnostics_(diagnostics) {
  nextFree_ = FirstFreeSlot();
}

LocationQueue::~LocationQueue() {
  std::lock_guard<std::mutex> guard(lock_);
  DropFinder();
}

void LocationQueue::SetConditions(const QueueConditions& conditions) {
  std::lock_guard<std::mutex> guard(lock_);
  conditions_ = conditions;
}

// A slot without a "Valid" value reads as 0 and so counts as free. Takes no lock, since FillStep
// and TakeLocation call it with the lock held.
int LocationQueue::FirstFreeSlot() {
  for (int n = 1; n <= kQueueSlots; ++n) {
    if (ReadRegDword(store_, SlotKey(n), u"Valid", 0) == 0) return n;
  }
  return 0;
}

int LocationQueue::FindStoredSlot(int function) {
  const int start = ShortRandom::Next() % kQueueSlots;
  for (int i = 0; i < kQueueSlots; ++i) {
    // Wraps round and shifts to numbers from 1: with start 38 the order is 39, 40, 1, 2 and on to
    // 38.
    const int n = (start + i) % kQueueSlots + 1;
    const std::u16string key = SlotKey(n);
    if (ReadRegDword(store_, key, u"Valid", 0) != 1) continue;
    if (function == -1 || static_cast<int>(ReadRegDword(store_, key, u"Function", 0)) == function) {
      return n;
    }
  }
  return 0;
}

void LocationQueue::QueueTick() {
  {
    // The braces end the lock before FillStep, which takes the same mutex.
    std::lock_guard<std::mutex> guard(lock_);
    if (held_) {
      held_ = false;
      if (finder_ && !quickFind_) PaceFinder();
    }
  }
  if (tickCount_ > 20) {
    tickCount_ = 0;
    FillStep();
  } else {
    ++tickCount_;
  }
}

std::unique_ptr<LocationFinder> LocationQueue::MakeFinder(double speed) {
  auto finder = std::make_unique<LocationFinder>(random_, clock_);
  finder->SetGrid(conditions_.searchGrid);
  finder->SetSearchSize(kQueueSearchSide, kQueueSearchSide, kQueueSearchSide);
  finder->SetSearchSpeed(speed);
  return finder;
}

// Blocks the caller until the finder's thread has left its loop; a result that was not fetched
// before is lost.
void LocationQueue::DropFinder() {
  if (!finder_) return;
  finder_->StopSearchEarly();
  finder_->StopFinder();
  finder_.reset();
}

void LocationQueue::FillStep() {
  std::lock_guard<std::mutex> guard(lock_);
  if (quickFind_ || nextFree_ == 0) return;
  if (!finder_) {
    if (FirstFreeSlot() == 0) return;
    int F = conditions_.function < 0 ? 0 : conditions_.function;
    // Four times in ten a random function, favouring low degrees.
    if (ShortRandom::Next() % 10 < 4) {
      const double u = random_.NextUnit();
      // Squaring shifts the draws downwards: 0.3 gives 0, 0.5 gives 1 and 0.9 gives 5.
      F = static_cast<int>(u * u * 7.0);
      if (F > 7) F = 7;
    }
    finder_ = MakeFinder(0.1);
    searchFunction_ = F;
    finder_->StartSearch(true, F, false, 0.0, 0.0, 0.0, 0.0, true, conditions_.limit,
                         conditions_.iterationRange);
    DebugPrint(diagnostics_, "[Searching for Random func %d...]\n", F);
    return;
  }
  double x, y, h;
  if (finder_->GetSearchResult(x, y, h)) {
    WriteSlot(nextFree_, x, y, h, searchFunction_);
    DebugPrint(diagnostics_, "Slot[%d] = %g,%g,%g func %d\n", nextFree_, x, y, h, searchFunction_);
    DropFinder();
    nextFree_ = FirstFreeSlot();
    return;
  }
  // The finder may publish its result just after GetSearchResult failed above; found_ is set
  // before searching_ falls, so testing both flags keeps that result for the next call.
  if (!finder_->Searching() && !finder_->Found()) {
    // Ended without a result (cancelled, or no thread): start afresh next time.
    DropFinder();
    return;
  }
  if (!held_) PaceFinder();
}

void LocationQueue::PaceFinder() {
  double load = conditions_.systemLoad;
  if (conditions_.gestureActive) load *= 0.5;
  // Load 0 gives 0.75, load 50 gives 0.425 and load 100 gives 0.1; a gesture halves the load, so
  // 100 then counts as 50.
  finder_->SetSearchSpeed((1.0 - load / 100.0) * 0.65 + 0.1);
}

void LocationQueue::HoldBackground() {
  std::lock_guard<std::mutex> guard(lock_);
  if (held_) return;
  held_ = true;
  // Speed 0 makes the sleep unit 1000 ms. A quick-find keeps its pace, since TakeLocation waits
  // for it.
  if (finder_ && !quickFind_) finder_->SetSearchSpeed(0.0);
}

bool LocationQueue::BackgroundHeld() {
  std::lock_guard<std::mutex> guard(lock_);
  return held_;
}

bool LocationQueue::EnsureSearch(int function) {
  if (FindStoredSlot(function) != 0) return true;
  std::lock_guard<std::mutex> guard(lock_);
  if (finder_ && function == searchFunction_ && finder_->Found()) return true;
  if (finder_) {
    // A search for the wanted function is kept and only sped up below.
    if (!finder_->Searching()) {
      DebugPrint(diagnostics_, "Pattern queue empty, and not currently searching!!!\n");
      DropFinder();
    } else if (function != -1 && function != searchFunction_) {
      DebugPrint(diagnostics_, "Function wanted is not in queue\n");
      DropFinder();
    }
  }
  if (!finder_) {
    finder_ = MakeFinder(1.0);
    searchFunction_ = function == -1 ? 0 : function;
    finder_->StartSearch(true, searchFunction_, false, 0.0, 0.0, 0.0, 0.0, true, conditions_.limit,
                         conditions_.iterationRange);
  }
  // From here on a background search that was kept is a quick-find too: FillStep and
  // HoldBackground leave it alone until TakeLocation has dealt with its result.
  quickFind_ = true;
  finder_->SetSearchSpeed(1.0);
  return false;
}

std::optional<LocationQueue::Slot> LocationQueue::TakeStoredSlot(int function) {
  for (int tries = 0; tries < kQueueSlots; ++tries) {
    const int slot = FindStoredSlot(function);
    if (slot == 0) return std::nullopt;
    // ConsumeSlot frees the slot before its values are judged, so an unusable one is not found
    // again and the loop moves on to another.
    Slot s = ConsumeSlot(slot);
    {
      std::lock_guard<std::mutex> guard(lock_);
      // A full queue has room again, so the refill restarts at this slot; otherwise the slot
      // already chosen stays.
      if (nextFree_ == 0) nextFree_ = slot;
    }
    if (Usable(u"AValue", s.a) && Usable(u"BValue", s.b) && Usable(u"Zoom", s.zoom) &&
        s.zoom > 0.0 && Usable(u"Function", s.function)) {
      s.index = slot;
      return s;
    }
    DebugPrint(diagnostics_, "Dropped Pattern[%d]: not a view that can be drawn\n", slot);
  }
  return std::nullopt;
}

LocationQueue::Slot LocationQueue::ConsumeSlot(int slot) {
  const std::u16string key = SlotKey(slot);
  Slot s;
  s.a = ReadRegDouble(store_, key, u"A", 0.0);
  s.b = ReadRegDouble(store_, key, u"B", 0.0);
  s.zoom = ReadRegDouble(store_, key, u"Zoom", 0.0);
  s.function = static_cast<int>(ReadRegDword(store_, key, u"Function", 0));
  WriteRegDword(store_, key, u"Valid", 0);
  return s;
}

void LocationQueue::WriteSlot(int slot, double a, double b, double zoom, int function) {
  const std::u16string key = SlotKey(slot);
  SettingsBatch batch(store_);
  WriteRegDouble(store_, key, u"A", a);
  WriteRegDouble(store_, key, u"B", b);
  WriteRegDouble(store_, key, u"Zoom", zoom);
  WriteRegDword(store_, key, u"Valid", 1);
  WriteRegDword(store_, key, u"Function", static_cast<std::uint32_t>(function));
}

std::optional<QueuedLocation> LocationQueue::TakeLocation(int function, int width, int height,
                                                          int /*referenceHeight*/) {
  double X, Y, Z;
  int F;
  if (const std::optional<Slot> s = TakeStoredSlot(function)) {
    X = s->a;
    Y = s->b;
    Z = s->zoom;
    F = s->function;
    DebugPrint(diagnostics_, "Got Pattern[%d] = %g,%g,%g func %d\n", s->index, X, Y, Z, F);
  } else {
    EnsureSearch(function);
    // Taken after EnsureSearch, which locks for itself, and kept through the wait; the finder's
    // thread does not need it, so the search goes on.
    std::lock_guard<std::mutex> guard(lock_);
    while (finder_ && !finder_->Found() && finder_->Searching()) clock_.SleepMilliseconds(30);
    if (!finder_ || !finder_->GetSearchResult(X, Y, Z)) {
      DebugPrint(diagnostics_, "Pattern queue empty, quick-find didn't work.\n");
      // A finder that ended without a result never produces one; keeping it
      // would stall the background refill for good.
      DropFinder();
      quickFind_ = false;
      return std::nullopt;
    }
    F = searchFunction_;
    DebugPrint(diagnostics_, "Pattern quick-find = %g,%g,%g, FUnc %d\n", X, Y, Z, F);
    DropFinder();
    quickFind_ = false;
    // The refill goes on at the first free slot; a full queue stays full.
    nextFree_ = FirstFreeSlot();
  }
  // Z is the side of a square in both cases, as the finder's search size is 500 x 500 too.
  return FrameStoredSquare(X, Y, Z, F, width, height);
}

// Goes through TakeStoredSlot like TakeLocation, so the slot is used up here as well; location
// stays untouched when none is found.
bool LocationQueue::TakeNextLocation(int function, NextLocation& location) {
  const std::optional<Slot> s = TakeStoredSlot(function);
  if (!s) return false;
  location.AValue = s->a;
  location.BValue = s->b;
  location.Zoom = s->zoom;
  location.Function = s->function;
  return true;
}

int LocationQueue::NextFree() {
  std::lock_guard<std::mutex> guard(lock_);
  return nextFree_;
}
bool LocationQueue::QuickFind() {
  std::lock_guard<std::mutex> guard(lock_);
  return quickFind_;
}
bool LocationQueue::HasFinder() {
  std::lock_guard<std::mutex> guard(lock_);
  return finder_ != nullptr;
}
int LocationQueue::SearchFunction() {
  std::lock_guard<std::mutex> guard(lock_);
  return searchFunction_;
}

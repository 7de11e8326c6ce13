/*
 * Keeps a process-wide kernel request and a shortcut switch, and resolves the request against what
 * escape_lanes reports as supported on every query. Both are relaxed atomics, so threads may read
 * them during a change, but a store orders no other memory.
 */
#include "engine/kernel_mode.h"

#include <atomic>

#include "engine/escape_lanes.h"

namespace {

std::atomic<KernelMode> g_requested{KernelMode::Auto};
std::atomic<bool> g_shortcuts{true};

}  // namespace

void SetKernelMode(KernelMode mode) { g_requested.store(mode, std::memory_order_relaxed); }

KernelMode RequestedKernelMode() { return g_requested.load(std::memory_order_relaxed); }

bool KernelModeAvailable(KernelMode mode) {
  switch (mode) {
    case KernelMode::Avx512:
      return escape_lanes::Avx512Supported();
    case KernelMode::Avx2:
      return escape_lanes::Avx2Supported();
    default:
      return true;
  }
}

KernelMode ActiveKernelMode() {
  const KernelMode requested = RequestedKernelMode();
  if (requested == KernelMode::Scalar) return KernelMode::Scalar;
  // Auto and Avx512 both reach this test, so an unsupported Avx512 request falls to Avx2, then
  // Scalar; an Avx2 request is never raised to Avx512.
  if (requested != KernelMode::Avx2 && KernelModeAvailable(KernelMode::Avx512))
    return KernelMode::Avx512;
  if (KernelModeAvailable(KernelMode::Avx2)) return KernelMode::Avx2;
  return KernelMode::Scalar;
}

const char* KernelModeName(KernelMode mode) {
  switch (mode) {
    case KernelMode::Auto:
      return "auto";
    case KernelMode::Scalar:
      return "scalar";
    case KernelMode::Avx2:
      return "avx2";
    case KernelMode::Avx512:
      return "avx512";
  }
  return "?";
}

void SetKernelShortcuts(bool on) { g_shortcuts.store(on, std::memory_order_relaxed); }

bool KernelShortcuts() { return g_shortcuts.load(std::memory_order_relaxed); }

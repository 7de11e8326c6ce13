#pragma once

// How the process was started, as far as saving goes.
enum class RunKind {
  Configuration,  // the settings dialog is shown
  Preview,        // drawn inside the host's preview window
  Other,          // the full-screen saver
};

// The Windows saver's snapshot on the real file system: the names claimed
// with CreateFileW, the picture through GDI+ and the location file renamed
// over its claimed name. Both files or neither, and the screen text says
// which, also when the location file cannot be written.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/saver_core.h"
#include "app/win32/saver_shell.h"
#include "base/shared_random.h"
#include "colour/screen_text.h"
#include "persist/memory_settings_store.h"
#include "persist/win32/gdiplus_image.h"
#include "search/search_shared.h"
#include "support/scratch_folder.h"

namespace {

// The Win32 shell's file side (claims and the JPEG writer); a location file,
// once claimed, may be held open by another program, as an indexer or a
// virus scanner does, so it cannot be replaced.
class FileWindow final : public SaverWindow {
 public:
  SaverShell shell;
  std::filesystem::path folder;
  bool holdLocation = false;
  HANDLE held = INVALID_HANDLE_VALUE;

  ~FileWindow() override { Release(); }
  void Release() {
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    held = INVALID_HANDLE_VALUE;
  }

  std::filesystem::path SnapshotFolder() override { return folder; }
  std::string_view PictureExtension() override { return shell.PictureExtension(); }
  bool ClaimNewFile(const std::filesystem::path& path) override {
    if (!shell.ClaimNewFile(path)) return false;
    if (holdLocation && path.extension() == ".kiv") {
      held = CreateFileW(path.wstring().c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    return true;
  }
  bool WritePicture(ImageBitmap& image, const std::filesystem::path& path,
                    const std::u16string& text) override {
    return shell.WritePicture(image, path, text);
  }

  void SetTimer(int, int) override {}
  void KillTimer(int) override {}
  void SetMonitorTimer(int, int) override {}
  void PostCommand(int, std::intptr_t) override {}
  void RepaintNow() override {}
  void InvalidatePicture() override {}
  void ShowWaitCursor(bool) override {}
  void FocusWindow() override {}
  void SetCursor(ViewCursor) override {}
  void CaptureMouse(bool) override {}
  bool AskOkCancel(std::u16string_view, std::u16string_view) override { return false; }
  int ClientWidth() override { return 64; }
  int TopOffset() override { return 0; }
  bool CanAllocate(std::uint64_t) override { return true; }
  TextPainter& ScreenTextPainter() override { return text; }
  void DebugLine(const char*) override {}

  NoTextPainter text;
};

bool Exists(const std::filesystem::path& p) {
  std::error_code e;
  return std::filesystem::exists(p, e);
}

std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

}  // namespace

TEST(SnapshotFiles, BothFilesOrNeitherAndTheScreenTextSaysWhich) {
  GdiplusSession gdiplus;
  ASSERT_TRUE(gdiplus.Started());
  struct Case {
    const char* what;
    bool holdLocation;
    bool folderIsAFile;  // the folder's name is taken by a file
    bool saved;
  };
  const Case cases[] = {
      {"both written", false, false, true},
      {"the location file held open", true, false, false},
      {"no folder can be made", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder scratch;
    FileWindow window;
    window.holdLocation = c.holdLocation;
    window.folder = scratch.Path() / "Kiv Mandelbrot";
    if (c.folderIsAFile) std::ofstream(window.folder) << "not a folder";
    MemorySettingsStore store;
    {
      TheSharedRandom().Seed(99);
      SaverCore core(window, store, SilentDiagnostics());
      core.referenceHeight = kSaverReferenceHeight;
      core.StartEngine(CoreRole{}, 2, 2);
      core.FrameFreshView(64, 48);
      core.SizeFirstPicture({64, 48}, PictureOffset{});
      core.StartPicture();
      core.StartSlideshow();
      core.engineRunning = true;
      for (int i = 0; i < 100000 && !core.FrameComplete(); ++i) core.RenderTick(30);

      EXPECT_EQ(core.Snapshot(), c.saved);
      const std::string text = Narrow(ScreenTextView(core.display.screenText));
      EXPECT_EQ(text.rfind(c.saved ? "Saved image to " : "Could not save the image in ", 0), 0u)
          << text;
      core.ShutDown(nullptr);
    }
    SetSearchClosing(false);
    window.Release();  // the other program lets go
    const std::filesystem::path jpg = window.folder / "KM-0001.jpg";
    const std::filesystem::path kiv = window.folder / "KM-0001.kiv";
    EXPECT_EQ(Exists(jpg), c.saved);
    EXPECT_EQ(Exists(kiv), c.saved);
    if (c.saved) {
      std::error_code e;
      EXPECT_GT(std::filesystem::file_size(jpg, e), 100u);
      EXPECT_GT(std::filesystem::file_size(kiv, e), 100u);
    }
  }
}

// The "&Save..." command: a bitmap or JPEG file where the user chooses, with
// its location file beside it when SaveSettings is on.
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <filesystem>

#include "app/win32/picture_export.h"
#include "app/win32/saver_shell.h"
#include "persist/location_text.h"
#include "persist/snapshot_name.h"

namespace {

constexpr std::u16string_view kStateKey = u"State";
constexpr DWORD kJpegFilter = 2;

}  // namespace

void SaverShell::SaveImageAs() {
  std::u16string folder = ReadRegString(store, kStateKey, u"MRUDir", 254, u"");
  if (folder.empty()) {
    std::wstring docs = KnownFolder(CSIDL_PERSONAL);
    if (docs.empty()) docs = CurrentDirectory();
    folder.assign(docs.begin(), docs.end());
  }
  const std::wstring initial(folder.begin(), folder.end());

  // Rendering pauses while the dialog is open: the loop that would run it
  // is inside the dialog's own.
  wchar_t file[512] = {};
  wchar_t title[512] = {};
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = main;
  ofn.lpstrFilter =
      L"24-bit Color Bitmap (*.bmp)\0*.bmp\0JPEG (*.jpg)\0*.jpg\0All files (*.*)\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = 512;
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = 512;
  ofn.lpstrInitialDir = initial.c_str();
  ofn.lpstrDefExt = L"bmp";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_PATHMUSTEXIST;
  if (GetSaveFileNameW(&ofn)) {
    const std::wstring path(file);
    if (ofn.nFilterIndex == kJpegFilter) {
      // Encoded from memory: no temporary bitmap file is left behind.
      WriteJpegFile(core.display.frameImage, path);
    } else {
      WriteBmpImage(core.display.frameImage, path);
    }
    if (core.settings.app.SaveSettings) {
      const std::filesystem::path kiv = LocationFileFor(std::filesystem::path(path));
      WriteLocationText(core.settings, &kiv, nullptr);
    }
    folder = FolderOfFile(std::u16string(path.begin(), path.end()));
  }
  WriteRegString(store, kStateKey, u"MRUDir", folder);
  InvalidateRect(main, nullptr, FALSE);
}

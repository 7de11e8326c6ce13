/*
 * Tries one font source after another and returns the first usable family name, which needs GDI+
 * to be started already.
 */
#include "app/win32/sans_font_family.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

std::wstring NameOf(GpFontFamily* family) {
  WCHAR name[LF_FACESIZE] = {};
  if (GdipGetFamilyName(family, name, LANG_NEUTRAL) != Ok) return {};
  return name;
}

}  // namespace

std::wstring SansFontFamilyName() {
  GpFontFamily* family = nullptr;
  if (GdipCreateFontFamilyFromName(L"Arial", nullptr, &family) == Ok) {
    // The family was created just to test that the font exists; the name alone is returned.
    GdipDeleteFontFamily(family);
    return L"Arial";
  }
  GpFontFamily* generic = nullptr;
  if (GdipGetGenericFontFamilySansSerif(&generic) == Ok) {
    std::wstring name = NameOf(generic);
    if (!name.empty()) return name;
  }
  GpFontCollection* installed = nullptr;
  if (GdipNewInstalledFontCollection(&installed) != Ok) return {};
  INT count = 0;
  GdipGetFontCollectionFamilyCount(installed, &count);
  if (count <= 0) return {};
  GpFontFamily* first = nullptr;
  INT found = 0;
  // One family is enough, so the list call asks for a single entry and checks that it got it.
  if (GdipGetFontCollectionFamilyList(installed, 1, &first, &found) != Ok || found != 1) {
    return {};
  }
  return NameOf(first);
}

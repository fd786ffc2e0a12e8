/*
 * Shows a modal dialog from a template resource and carries the settings between its controls and
 * load_settings and save_settings. show_settings_dialog finds the template and runs it with
 * dialog_proc, which fills the controls at WM_INITDIALOG and on OK reads them back into a new
 * SaverSettings. The code given to EndDialog comes back as the dialog's result and decides the
 * exit status.
 */
#include "win/settings_dialog.h"

#include <iterator>
#include <string>

#include "win/resource_ids.h"
#include "win/saver_settings.h"
#include "win/ui_language.h"

namespace zav::win {

namespace {

void check(HWND dialog, int id, bool on) {
  CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

INT_PTR CALLBACK dialog_proc(HWND dialog, UINT message, WPARAM w, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      const SaverSettings settings = load_settings();
      check(dialog, IDC_BENCHMARK, settings.benchmark);
      check(dialog, IDC_SPEED_UP, settings.speed_up);
      check(dialog, IDC_ASPECT, settings.crt_aspect);
      check(dialog, IDC_SHOW_FPS, settings.show_fps);
      const HWND scaling = GetDlgItem(dialog, IDC_SCALING);
      // OK reads the selected index back as an index into scaling_choices, so the list must keep
      // this order: "integer" is 1 in both. A sorted combo box would break that.
      for (std::size_t i = 0; i < std::size(scaling_choices); ++i) {
        SendMessageA(scaling, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(scaling_choices[i]));
        if (settings.scaling == scaling_choices[i]) SendMessageA(scaling, CB_SETCURSEL, i, 0);
      }
      return TRUE;  // the focus on the first control
    }
    case WM_COMMAND:
      switch (LOWORD(w)) {
        case IDOK: {
          SaverSettings settings;
          settings.benchmark = checked(dialog, IDC_BENCHMARK);
          settings.speed_up = checked(dialog, IDC_SPEED_UP);
          settings.crt_aspect = checked(dialog, IDC_ASPECT);
          settings.show_fps = checked(dialog, IDC_SHOW_FPS);
          const LRESULT choice = SendDlgItemMessageA(dialog, IDC_SCALING, CB_GETCURSEL, 0, 0);
          // CB_GETCURSEL gives CB_ERR (-1) when nothing is selected; scaling then keeps its
          // default, "sharp".
          if (choice >= 0 && choice < static_cast<LRESULT>(std::size(scaling_choices))) {
            settings.scaling = scaling_choices[choice];
          }
          // IDABORT stands for a failed save, which show_settings_dialog turns into exit status 1.
          EndDialog(dialog, save_settings(settings) ? IDOK : IDABORT);
          return TRUE;
        }
        case IDCANCEL:  // the Cancel button, Escape, and the close box
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default: break;
      }
      break;
    default: break;
  }
  return FALSE;
}

}  // namespace

int show_settings_dialog(HWND owner) {
  // The dialog in the user interface's language, not the one the resource loader would take
  // from the thread's locale.
  const HMODULE module = GetModuleHandleW(nullptr);
  const LPCWSTR dialog_type = MAKEINTRESOURCEW(5);  // RT_DIALOG
  HRSRC found = FindResourceExW(module, dialog_type, MAKEINTRESOURCEW(IDD_SETTINGS),
                                resource_language());
  // Without a template in that language, take the one Windows picks itself. The two calls want
  // type and name in opposite order.
  if (found == nullptr) found = FindResourceW(module, MAKEINTRESOURCEW(IDD_SETTINGS), dialog_type);
  const HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
  // The template stays in the module's memory, so there is nothing to free.
  const auto* dialog = loaded != nullptr ? static_cast<const DLGTEMPLATE*>(LockResource(loaded))
                                         : nullptr;
  if (dialog == nullptr) return 1;
  const INT_PTR result = DialogBoxIndirectParamW(module, dialog, owner, dialog_proc, 0);
  // A dialog that could not be made gives -1 or 0, which ends as 1 along with IDABORT; Cancel
  // counts as success.
  return result == IDOK || result == IDCANCEL ? 0 : 1;
}

}  // namespace zav::win
